'use strict';
// What a parent reads on the child's screens: suffixes after the numbers the
// game fills in, and the library's marks on stories the adult locked again.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');
const { setupScreens } = require('../helpers/screens-setup');

describe('the locative suffix after a number', () => {
  test('follows the number as it is spoken', () => {
    const ui = loadGame({ only: ['ui'], fakes: { store: { get: () => null } } }).KZ.ui;
    const CASES = [
      [1, "1'de"], [2, "2'de"], [3, "3'te"], [4, "4'te"], [5, "5'te"], [6, "6'da"], [7, "7'de"],
      [8, "8'de"], [9, "9'da"], [0, "0'da"],
      // Round numbers take the suffix of their last word: on, yirmi, otuz, kırk, elli, altmış, yetmiş, seksen, doksan.
      [10, "10'da"], [20, "20'de"], [30, "30'da"], [40, "40'ta"], [50, "50'de"],
      [60, "60'ta"], [70, "70'te"], [80, "80'de"], [90, "90'da"],
      [100, "100'de"], [1000, "1000'de"], [2000000, "2000000'da"],
      [16, "16'da"], [43, "43'te"], [250, "250'de"], ['7', "7'de"],
    ];
    for (const [n, want] of CASES) assert.equal(ui.locative(n), want, String(n));
  });
});

describe('story library labels and marks', () => {
  const books = (g) => [...g.document.querySelectorAll('.books .book')].map((b) => ({
    cls: b.className, label: b.querySelector('small').textContent, disabled: b.disabled,
  }));

  test('a closed book names its level with the suffix the number takes', () => {
    const g = setupScreens({ record: { unlocked: 1 } });
    g.KZ.app.go('stories');
    assert.deepEqual(books(g).map((b) => b.label), [
      "Seviye 4'te açılır", "Seviye 4'te açılır", "Seviye 5'te açılır",
      "Seviye 6'da açılır", "Seviye 6'da açılır", "Seviye 7'de açılır",
    ]);
  });

  test('a read story the adult locked again keeps its read mark, under the lock label', () => {
    const g = setupScreens({ record: { unlocked: 3, storiesRead: { 'ela-kedi': 5, kar: 9 } } });
    g.KZ.app.go('stories');
    const b = books(g);
    assert.deepEqual(b[0], { cls: 'book locked read', label: "Seviye 4'te açılır", disabled: true });
    assert.deepEqual(b[1], { cls: 'book locked', label: "Seviye 4'te açılır", disabled: true });
    assert.deepEqual(b[5], { cls: 'book locked read', label: "Seviye 7'de açılır", disabled: true });
  });
});
