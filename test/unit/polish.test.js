'use strict';
// What a parent reads on the child's screens: suffixes after the numbers the
// game fills in, and the library's marks on stories the adult locked again.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');
const { voiceKey } = require('../helpers/whole-page');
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

describe('words a parent reads', () => {
  // The parent panel and the voice advisory over a speech stand-in with one
  // plain Turkish voice, so both voice notes are drawn.
  function adult() {
    const alerts = [];
    const voice = { name: 'Microsoft Tolga', lang: 'tr-TR', voiceURI: 'tolga', localService: true };
    const info = { available: true, voice: voice.name, natural: false, list: [voice], tr: [voice], onlineFailed: false };
    const audio = {
      hasTTS: true, micOK: true, voiceInfo: () => info, isNatural: () => false, pickVoice() {}, voiceKey, stop() {}, sfx() {},
      ac: () => null, hasRec: () => false, text: () => Promise.resolve(), word: () => Promise.resolve(),
    };
    const g = loadGame({
      only: ['data', 'storage', 'ui', 'session', 'screens', 'parent', 'app'],
      fakes: { audio },
      record: { onboarded: true },
      before: (w) => { w.scrollTo = () => {}; w.alert = (m) => alerts.push(String(m)); },
    });
    g.KZ.app.init();
    g.alerts = alerts;
    g.tab = (name) => {
      g.KZ.app.go('parent');
      g.document.querySelector('.tabs .tab[data-tab="' + name + '"]').click();
      return g.document.querySelector('#app').textContent.replace(/\s+/g, ' ');
    };
    return g;
  }

  test('the advisory, the studio and the backup card read as a Turkish editor wrote them', () => {
    const g = adult();
    g.KZ.app.voiceCheck();
    const advice = [...g.document.querySelectorAll('.voice-alert li')].map((li) => li.textContent);
    assert.equal(advice[advice.length - 1], 'Harfleri, heceleri ve kelimeleri kendi sesinizle kaydedin: Veli Paneli → Ses Stüdyosu.');
    g.document.querySelector('.voice-alert [data-act="ok"]').click();
    const studio = g.tab('ses');
    for (const words of [
      'olarak işaretli sesler en nettir; bunlar program Microsoft Edge ile açıldığında ve internet bağlantısı varken çalışır.',
      'Ses temelli okuma öğretiminde en iyisi harf seslerini kendi sesinizle kaydetmektir: M için dudaklarınız kapalıyken kısa bir /mmm/',
    ]) assert.ok(studio.includes(words), words);
    assert.ok(!/seslerdir|Sesle okuma/.test(studio));
    assert.ok(g.tab('ayar').includes('Ses kayıtları yedeğe dâhil değildir.'));
  });

  test('a backup file that cannot be read is reported as a read error, and nothing changes', async () => {
    const g = adult();
    g.tab('ayar');
    const before = g.window.localStorage.getItem('kipraZunto.v1');
    const input = g.document.querySelector('.filebtn input[type="file"]');
    const unreadable = [
      // The browser's own failure, as File.text gives it when the file is gone.
      { name: 'yedek.json', text: () => Promise.reject(new g.window.DOMException('A requested file or directory could not be found', 'NotFoundError')) },
      { name: 'yedek.json', text: () => { throw new Error('Dosya okunamadı'); } },
      // No text(): the older reader, which fails on what is not a file.
      { name: 'yedek.json' },
    ];
    for (const file of unreadable) {
      Object.defineProperty(input, 'files', { value: [file], configurable: true });
      input.dispatchEvent(new g.window.Event('change'));
      for (let i = 0; i < 5; i++) await new Promise((r) => setImmediate(r));
    }
    assert.deepEqual(g.alerts, Array(3).fill('Dosya okunamadı: okuma hatası'));
    assert.equal(g.window.localStorage.getItem('kipraZunto.v1'), before);
  });
});
