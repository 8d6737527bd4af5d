'use strict';
// The content made for a class's letter order: every item well formed and new,
// and enough of it readable at every step of both first-grade programmes.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');

const { KZ } = loadGame({ upTo: 'data' });
const D = KZ.data;

describe('onlyLetters', () => {
  test('every letter must be learned; what is not a letter passes', () => {
    const cases = [
      ['ANNE, NANE AL.', 'AEİLNT', true],
      ['KEDİ', 'AEİLNT', false],
      ['ALİ\'NİN TOPU', 'AİLNTOPU', true],
      ['ELA\'NIN', 'AEİLN', false], // I and İ are two letters
      ['İNEK', 'EIKN', false],
      ['IŞIK', 'IŞK', true],
      ['🐱 2 KEDİ?', 'DEİK', true],
      ['', 'A', true],
      ['A', '', false],
    ];
    for (const [text, letters, want] of cases) {
      assert.equal(D.onlyLetters(text, letters), want, text + ' / ' + letters);
    }
  });

  test('normal case, decomposed letters and circumflex vowels read as the letters they are', () => {
    const cases = [
      ['Ela ile Kedi', 'AEİLKD', true],
      ['ılık', 'ILK', true],
      ['ılık', 'İLK', false],
      ['I\u0307NE', 'İNE', true], // İ written as I and a combining dot
      ['I\u0307NE', 'INE', false],
      ['HİKÂYE', 'EHİKAY', true],
      ['ÇİÇEK', 'çiek', true], // learned letters given in lower case
    ];
    for (const [text, letters, want] of cases) {
      assert.equal(D.onlyLetters(text, letters), want, text + ' / ' + letters);
    }
  });

  test('learned letters as a programme\'s groups, a list, a set or nothing', () => {
    const g12 = [].concat(...D.PROGRAMMES[0].groups.slice(0, 2));
    assert.equal(D.onlyLetters('KOLTUK', g12), true);
    assert.equal(D.onlyLetters('YATAK', g12), false);
    assert.equal(D.onlyLetters('YATAK', new Set(['Y', 'A', 'T', 'K'])), true);
    assert.equal(D.onlyLetters('YATAK', ['YA', 'TK']), true);
    assert.equal(D.onlyLetters('A', null), false);
    assert.equal(D.onlyLetters(null, 'A'), true);
    assert.equal(D.onlyLetters('ANNE', D.ALPHABET), true);
  });
});
