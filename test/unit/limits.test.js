'use strict';
// Limits tested with data on both sides of them, so that the limit cannot be
// told apart from its neighbour only by luck: the history kept on load, the
// cap on wrong answers in the struggle ranking, the reshuffles of the
// arrangement games, and the tracing pass marks.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');
const { wholePage, plain } = require('../helpers/whole-page');

test('history: a stored list is cut to the newest 400 on load, and a new round keeps it at 400', () => {
  const entry = (i) => ({ t: 2e12 - i, mode: 'tur ' + i, level: null, c: 1, w: 0, total: 1, sec: 1, passed: null, stars: 1 });
  for (const n of [399, 400, 401, 402]) {
    const g = loadGame({ only: ['data', 'storage'], record: { history: Array.from({ length: n }, (_, i) => entry(i)) } });
    const S = g.KZ.store;
    const kept = Math.min(n, 400);
    const h = S.get().history;
    assert.equal(h.length, kept, n + ' loaded');
    assert.deepEqual([h[0].mode, h[kept - 1].mode], ['tur 0', 'tur ' + (kept - 1)], n + ': the newest are kept');
    S.addHistory({ mode: 'yeni' });
    const stored = JSON.parse(g.window.localStorage.getItem('kipraZunto.v1')).history;
    assert.equal(stored.length, Math.min(kept + 1, 400), n + ' loaded, one added');
    assert.equal(stored[0].mode, 'yeni');
    assert.equal(stored[stored.length - 1].mode, 'tur ' + (stored.length - 2), n + ': the oldest go');
  }
});

test('struggles: wrong answers count up to five, no fewer and no more', () => {
  // Each pair is recorded in the order opposite to the expected ranking, so
  // keeping the recorded order on a tie cannot pass for the right ranking.
  const cases = [
    {
      name: 'a cap of 3 or 4 would rank the item with four wrong answers first',
      items: { 'harf:K': { c: 0, w: 4, last: 1 }, 'harf:M': { c: 1, w: 9, last: 1 } },
      // 1 × min(4, 5) = 4 against 0.9 × min(9, 5) = 4.5; with a cap of 3: 3 against 2.7.
      kind: 'harf',
      want: ['M', 'K'],
    },
    {
      name: 'a cap of 6 or none would rank the item with eleven wrong answers first',
      items: { 'hece:MA': { c: 1, w: 11, last: 1 }, 'hece:AN': { c: 0, w: 5, last: 1 } },
      // 11/12 × min(11, 5) = 4.58 against 1 × 5 = 5; with a cap of 6: 5.5 against 5.
      kind: 'hece',
      want: ['AN', 'MA'],
    },
  ];
  for (const c of cases) {
    const g = wholePage({ record: { onboarded: true, items: c.items } });
    const got = plain(g.KZ.parent.struggles())[c.kind];
    assert.deepEqual(got.map((e) => e.key), c.want, c.name);
    g.panel('zor');
    const shown = g.$$('.pbody tbody tr').map((tr) => tr.cells[0].textContent);
    assert.deepEqual(shown, c.want, c.name + ' (the struggles tab)');
  }
});

// ---- arrangement games ------------------------------------------------------

// Random numbers near 1 make a Fisher–Yates shuffle keep the order, 0 moves
// every element. The source keeps the order for `keep` shuffles of a list of
// `size`, then mixes.
function orderedShuffles(keep, size) {
  let calls = 0;
  return () => (calls++ < keep * (size - 1) ? 0.9999 : 0);
}

function arrangement(game, choose, random) {
  const noSound = () => Promise.resolve();
  const audio = { word: noSound, sentence: noSound, syllable: noSound, letter: noSound, readWord: noSound, sfx() {}, stop() {} };
  const g = loadGame({ only: ['data', 'ui', 'games'], fakes: { audio, store: { get: () => ({ settings: {} }), save() {} } } });
  g.window.Math.random = random;
  const stage = g.document.createElement('div');
  g.document.body.appendChild(stage);
  const ctx = {
    ease: 0,
    opt: (n) => n,
    pick: (list, kind, keyFn) => list.find((x) => (keyFn ? keyFn(x) : x) === choose),
  };
  const api = { item() {}, tries() {}, answer: () => 'retry' };
  g.KZ.games[game](stage, ctx, api, { syl: 3 });
  return [...stage.querySelectorAll('.tb-tray > .tile')].map((t) => t.textContent.trim());
}

test('arrangement games: after an ordered first shuffle come eight more, and no ninth', () => {
  const games = [
    ['heceTreni', 'KELEBEK', ['KE', 'LE', 'BEK']],
    ['cumleKur', 'ARI ÇİÇEĞE KONDU.', ['ARI', 'ÇİÇEĞE', 'KONDU']],
  ];
  for (const [game, choose, order] of games) {
    // The first shuffle and seven more keep the order: the eighth reshuffle mixes it.
    const ninth = arrangement(game, choose, orderedShuffles(8, order.length));
    assert.notDeepEqual(ninth, order, game + ': the eighth reshuffle is made');
    assert.deepEqual(ninth.slice().sort(), order.slice().sort());
    // Nine ordered shuffles: a tenth would mix, but the order stands.
    assert.deepEqual(arrangement(game, choose, orderedShuffles(9, order.length)), order, game + ': no ninth reshuffle');
  }
});

// ---- tracing score --------------------------------------------------------------

const GRID = 120;

// Alpha values on the 120 × 120 grid: runs of [first pixel, count, alpha].
function mask(runs) {
  const data = new Uint8ClampedArray(GRID * GRID * 4);
  for (const [from, n, alpha] of runs) {
    for (let p = from; p < from + n; p++) data[p * 4 + 3] = alpha;
  }
  return data;
}

// A 2-D context whose pixels are the prepared masks: the scorer's four
// paintings are told apart by what they draw (the glyph, the glyph with its
// outline, strokes of the wide or the narrow width).
function preparedCanvas(w, s, current) {
  w.HTMLCanvasElement.prototype.getContext = function () {
    let painted = [];
    const ctx = {
      lineWidth: 1,
      clearRect() { painted = []; },
      fillText() { painted.push('glyph'); },
      strokeText() { painted.push('outline'); },
      stroke() { painted.push(ctx.lineWidth); },
      getImageData() {
        const m = current();
        const near = (x) => painted.some((v) => typeof v === 'number' && Math.abs(v - x) < 1e-9);
        let runs = [];
        if (painted.includes('outline')) runs = m.widened;
        else if (painted.includes('glyph')) runs = m.letter;
        else if (near(0.16 * s)) runs = m.wide;
        else if (near(0.075 * s)) runs = m.narrow;
        else if (painted.length) throw new Error('unknown painting ' + painted);
        return { data: mask(runs) };
      },
    };
    return new Proxy(ctx, {
      get: (t, k) => (k in t ? t[k] : () => {}),
      set: (t, k, v) => { t[k] = v; return true; },
    });
  };
}

test('tracing passes at coverage 0.55 and an outside share of 0.4, and not a pixel beyond', () => {
  // 100 letter pixels (0–99) inside a widened letter of 300 (0–299); ink from
  // 300 on lies outside it.
  const LETTER = [[0, 100, 255]];
  const WIDENED = [[0, 300, 255]];
  const ALL = [[0, 100, 255]];
  const INSIDE = [[0, 60, 255]];
  const cases = [
    { name: 'coverage exactly 0.55', wide: [[0, 55, 255]], narrow: INSIDE, coverage: 0.55, outside: 0, pass: true },
    { name: 'coverage 0.54', wide: [[0, 54, 255]], narrow: INSIDE, coverage: 0.54, outside: 0, pass: false },
    { name: 'coverage 0.56', wide: [[0, 56, 255]], narrow: INSIDE, coverage: 0.56, outside: 0, pass: true },
    { name: 'outside exactly 0.4', wide: ALL, narrow: [[0, 60, 255], [300, 40, 255]], coverage: 1, outside: 0.4, pass: true },
    { name: 'outside 0.41', wide: ALL, narrow: [[0, 59, 255], [300, 41, 255]], coverage: 1, outside: 0.41, pass: false },
    { name: 'outside 0.39', wide: ALL, narrow: [[0, 61, 255], [300, 39, 255]], coverage: 1, outside: 0.39, pass: true },
    { name: 'a wide-stroke alpha of 100 covers nothing', wide: [[0, 54, 255], [54, 1, 100]], narrow: INSIDE,
      coverage: 0.54, outside: 0, pass: false },
    { name: 'a letter alpha of 100 is no letter pixel', letter: [[0, 100, 255], [100, 10, 100]], wide: [[0, 55, 255]],
      narrow: INSIDE, coverage: 0.55, outside: 0, pass: true },
    { name: 'a widened alpha of exactly 100 is inside', widened: [[0, 300, 255], [300, 1, 100]], wide: ALL,
      narrow: [[0, 60, 255], [300, 41, 255]], coverage: 1, outside: 40 / 101, pass: true },
    { name: 'a narrow alpha of 100 is no ink', wide: ALL, narrow: [[0, 60, 255], [300, 40, 255], [400, 10, 100]],
      coverage: 1, outside: 0.4, pass: true },
    { name: 'no ink: outside share 1', wide: ALL, narrow: [], coverage: 1, outside: 1, pass: false },
    { name: 'no letter pixels: coverage 0', letter: [], wide: ALL, narrow: INSIDE, coverage: 0, outside: 0, pass: false },
  ];
  const s = 300;
  let cur = null;
  const g = loadGame({
    only: ['data', 'ui', 'games'],
    fakes: { audio: {}, store: { get: () => ({ settings: {} }), save() {} } },
    before: (w) => preparedCanvas(w, s, () => cur),
  });
  cases.forEach((c, i) => {
    cur = Object.assign({ letter: LETTER, widened: WIDENED }, c);
    // A glyph of its own per case: the scorer keeps a glyph's masks while it stays the same.
    const res = plain(g.KZ.games.score('case' + i, [[{ x: 10, y: 10 }, { x: 20, y: 20 }]], s));
    assert.deepEqual(res, { coverage: c.coverage, outside: c.outside, pass: c.pass }, c.name);
  });
});
