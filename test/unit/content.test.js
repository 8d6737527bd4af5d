'use strict';
// The content made for a class's letter order: every item well formed and new,
// and enough of it readable at every step of both first-grade programmes.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');

const { KZ } = loadGame({ upTo: 'data' });
const D = KZ.data;

// Written here rather than taken from the page, so that a wrong table of
// vowels in the game cannot make a wrong split look right.
const VOWELS = new Set(Array.from('AEIİOÖUÜ'));
const UPPER_WORD = '[A-ZÇĞİÖŞÜ]+';

// Turkish division: each syllable holds one vowel; the consonant right before
// a vowel starts its syllable (of one consonant between vowels that one, of two
// the second, of three the third); leading and trailing consonants stay.
function syllabify(word) {
  const ch = Array.from(word);
  const vowels = ch.map((c, i) => (VOWELS.has(c) ? i : -1)).filter((i) => i >= 0);
  const starts = [0];
  for (let k = 1; k < vowels.length; k++) {
    starts.push(vowels[k] - vowels[k - 1] > 1 ? vowels[k] - 1 : vowels[k]);
  }
  return starts.map((s, k) => ch.slice(s, starts[k + 1]).join(''));
}

const graphemes = (s) => [...new Intl.Segmenter('tr', { granularity: 'grapheme' }).segment(s)].length;
const trUpper = (s) => s.replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase();

function assertDistinct(list, msg) {
  const seen = new Set();
  for (const x of list) {
    assert.ok(!seen.has(x), msg + ': ' + x + ' twice');
    seen.add(x);
  }
}

// All a child must read to take a story: its title, pages, question and options.
const storyText = (s) => [trUpper(s.title), ...s.pages.map((p) => p.t), s.quiz.q, ...s.quiz.opts.map((o) => o[0])].join(' ');

describe('content for a class\'s letter order', () => {
  test('the split rule itself divides as Turkish does', () => {
    for (const [w, want] of [['MASA', 'MA SA'], ['KOALA', 'KO A LA'], ['KALKAN', 'KAL KAN'],
      ['UÇURTMA', 'U ÇURT MA'], ['AMBULANS', 'AM BU LANS'], ['SAAT', 'SA AT'], ['TREN', 'TREN']]) {
      assert.deepEqual(syllabify(w), want.split(' '), w);
    }
  });

  test('words: two or three syllables, one vowel each, split by the Turkish rule', () => {
    assert.ok(D.CLASS_WORDS.length > 0);
    for (const W of D.CLASS_WORDS) {
      assert.match(W.w, new RegExp('^' + UPPER_WORD + '$', 'u'), W.w);
      assert.equal(W.w, W.w.normalize('NFC'), W.w);
      assert.ok(W.syl.length === 2 || W.syl.length === 3, W.w + ': ' + W.syl.join('-'));
      assert.equal(W.syl.join(''), W.w, W.w);
      for (const s of W.syl) {
        assert.equal(Array.from(s).filter((c) => VOWELS.has(c)).length, 1, W.w + ': ' + s);
      }
      assert.deepEqual([...W.syl], syllabify(W.w), W.w);
    }
  });

  test('every word has one emoji of its own; a letter\'s example picture only for that word', () => {
    const all = D.ALL_WORDS.concat(D.CLASS_WORDS);
    assertDistinct(all.map((w) => w.pic), 'word picture');
    const example = new Map(D.ALPHABET.map((L) => [D.LETTER_EXAMPLE[L].pic, D.LETTER_EXAMPLE[L].w]));
    for (const W of D.CLASS_WORDS) {
      assert.ok(!W.pic.startsWith('svg:'), W.w);
      assert.equal(graphemes(W.pic), 1, W.w + ': ' + W.pic);
      if (example.has(W.pic)) assert.equal(W.w, example.get(W.pic), W.pic);
    }
  });

  test('sentences: two to four words ending with "." and a picture no other sentence has', () => {
    assert.ok(D.CLASS_SENTENCES.length > 0);
    const shape = new RegExp('^' + UPPER_WORD + ',?( ' + UPPER_WORD + ',?){1,3}\\.$', 'u');
    for (const S of D.CLASS_SENTENCES) {
      assert.match(S.t, shape, S.t);
      const n = graphemes(S.pic);
      assert.ok(n >= 1 && n <= 2, S.t + ': ' + S.pic);
    }
    assertDistinct(D.SENTENCES.concat(D.CLASS_SENTENCES).map((s) => s.pic), 'sentence picture');
  });

  test('stories: five pictured pages and a quiz of three whose first answer the story tells', () => {
    assert.ok(D.CLASS_STORIES.length > 0);
    const page = new RegExp('^' + UPPER_WORD + ',?( ' + UPPER_WORD + ',?)*\\.$', 'u');
    for (const s of D.CLASS_STORIES) {
      assert.match(s.id, /^[a-z][a-z-]*$/, s.id);
      assert.ok(s.title.length > 0 && s.cover.length > 0, s.id);
      assert.ok(Number.isInteger(s.needLevel) && s.needLevel >= 1 && s.needLevel <= 7, s.id);
      assert.equal(s.pages.length, 5, s.id);
      for (const p of s.pages) {
        assert.match(p.t, page, p.t);
        assert.ok(p.pic.length > 0, p.t);
      }
      assert.match(s.quiz.q, new RegExp('^' + UPPER_WORD + '( ' + UPPER_WORD + ')*\\?$', 'u'), s.quiz.q);
      assert.equal(s.quiz.opts.length, 3, s.id);
      assert.equal(s.quiz.a, 0, s.id);
      assertDistinct(s.quiz.opts.map((o) => o[0]), s.id + ' option');
      assertDistinct(s.quiz.opts.map((o) => o[1]), s.id + ' option picture');
      for (const o of s.quiz.opts) {
        assert.match(o[0], new RegExp('^' + UPPER_WORD + '$', 'u'), s.id);
        assert.equal(o.w, o[0]);
        assert.equal(o.pic, o[1]);
      }
      const right = s.quiz.opts[0][0];
      assert.ok(s.pages.some((p) => p.t.includes(right)), s.id + ': answer ' + right + ' never told');
    }
  });

  test('no new item repeats one of the tables beside it, nor another new one', () => {
    const words = D.ALL_WORDS.concat(D.CLASS_WORDS).map((w) => w.w);
    assertDistinct(words, 'word');
    const lines = D.SENTENCES.map((s) => s.t).concat(D.CLASS_SENTENCES.map((s) => s.t));
    for (const s of D.STORIES.concat(D.CLASS_STORIES)) s.pages.forEach((p) => lines.push(p.t));
    assertDistinct(lines, 'sentence or page');
    const stories = D.STORIES.concat(D.CLASS_STORIES);
    assertDistinct(stories.map((s) => s.id), 'story id');
    assertDistinct(stories.map((s) => s.title), 'story title');
  });

  // Cumulative groups learned → at least so many picture words, sentences and
  // five-page stories, each with every letter among those learned.
  const TARGETS = [
    { groups: 1, words: 6, sentences: 3, stories: 0 },
    { groups: 2, words: 25, sentences: 8, stories: 1 },
    { groups: 3, words: 45, sentences: 14, stories: 2 },
    { groups: 4, words: 60, sentences: 18, stories: 3 },
  ];
  function readable(letters) {
    const ok = (t) => D.onlyLetters(t, letters);
    return {
      words: D.ALL_WORDS.concat(D.CLASS_WORDS).filter((w) => w.syl.length >= 2 && w.syl.length <= 3 && ok(w.w)).length,
      sentences: D.SENTENCES.concat(D.CLASS_SENTENCES).filter((s) => ok(s.t)).length,
      stories: D.STORIES.concat(D.CLASS_STORIES).filter((s) => s.pages.length === 5 && ok(storyText(s))).length,
    };
  }

  for (const P of D.PROGRAMMES) {
    test('enough to play at every step of the ' + P.id + ' programme', () => {
      for (const T of TARGETS) {
        const letters = [].concat(...P.groups.slice(0, T.groups));
        const got = readable(letters);
        for (const kind of ['words', 'sentences', 'stories']) {
          assert.ok(got[kind] >= T[kind], P.id + ', groups 1–' + T.groups + ': ' + got[kind] + ' ' + kind + ', want ' + T[kind]);
        }
      }
      // With every group, every item of both kinds of table is readable.
      const all = readable([].concat(...P.groups));
      assert.deepEqual(all, {
        words: D.ALL_WORDS.length + D.CLASS_WORDS.length,
        sentences: D.SENTENCES.length + D.CLASS_SENTENCES.length,
        stories: D.STORIES.length + D.CLASS_STORIES.length,
      });
    });
  }

  test('the new tables are frozen like the others', () => {
    assert.throws(() => { D.CLASS_WORDS.push(D.CLASS_WORDS[0]); }, { name: 'TypeError' });
    assert.throws(() => { D.CLASS_SENTENCES[0].t = 'X.'; }, { name: 'TypeError' });
    assert.throws(() => { D.CLASS_STORIES[0].quiz.opts[0][0] = 'X'; }, { name: 'TypeError' });
  });
});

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
