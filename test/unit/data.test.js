'use strict';
// The learning content and the choice of wrong options.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');

// The tables are frozen, so one window serves every test; Math.random keeps
// advancing across calls, which is what the repeated-draw checks need.
const { KZ, window } = loadGame({ upTo: 'data' });
const D = KZ.data;
// Values made in the page's realm have the page's prototypes: compare them as JSON.
const plain = (v) => JSON.parse(JSON.stringify(v));
const same = (actual, expected, msg) => assert.deepEqual(plain(actual), plain(expected), msg);
const REPEAT = 200;

function assertDistinct(list, msg) {
  assert.equal(new Set(list).size, list.length, msg + ': repeated entry in ' + list.join(' '));
}

describe('syllable pools', () => {
  test('L3_SYL is L2, then the new CV, VC and CVC syllables, each once and in order', () => {
    const L3 = D.L3_SYL;
    assert.equal(L3.length, 222);
    assertDistinct(L3, 'L3_SYL');
    same(plain(L3.slice(0, 36)), plain(D.L2_SYL));
    same(plain(L3.slice(-30)), plain(D.CVC));
    // LA LE are level-2 syllables, so the first new CV one is LI; AN AL AT AK AM
    // are too, so the first new VC one is AR.
    same(plain(L3.slice(36, 40)), ['LI', 'LÖ', 'LU', 'LÜ']);
    assert.equal(L3[36 + 102], 'AR');
    assert.equal(L3[36 + 102 - 1], 'PÜ');
    assert.equal(L3[36 + 102 + 54 - 1], 'ÜŞ');
    // Every syllable of every building block is in the pool.
    for (const s of [...D.CV, ...D.VC, ...D.CVC, ...D.L2_SYL]) assert.ok(L3.includes(s), s);
  });

  test('CV and VC are built consonant-major and vowel-major', () => {
    assert.equal(D.CV.length, 120);
    same(plain(D.CV.slice(0, 9)), ['LA', 'LE', 'LI', 'Lİ', 'LO', 'LÖ', 'LU', 'LÜ', 'KA']);
    assert.equal(D.CV[119], 'PÜ');
    assert.equal(D.VC.length, 72);
    same(plain(D.VC.slice(0, 10)), ['AN', 'AL', 'AT', 'AK', 'AM', 'AR', 'AS', 'AZ', 'AŞ', 'EN']);
    assert.equal(D.VC[71], 'ÜŞ');
    // Half of the level-2 syllables are CV, the other half VC.
    assert.equal(D.L2_SYL.filter((s) => D.CV.includes(s)).length, 18);
    assert.equal(D.L2_SYL.filter((s) => D.VC.includes(s)).length, 18);
  });
});

describe('content tables', () => {
  test('every letter has a sound text following the phonics rule, an example and confusables', () => {
    const held = 'MNLRSŞFVZYJH';
    const stops = 'BCÇDGKPT';
    assert.equal(D.ALPHABET.length, 29);
    for (const L of D.ALPHABET) {
      const lower = L.toLocaleLowerCase('tr');
      let want;
      if (D.VOWELS.includes(L)) want = lower;
      else if (held.includes(L)) want = lower.repeat(3);
      else if (stops.includes(L)) want = lower + 'ı';
      else want = 'aaa';
      assert.equal(D.TTS_SOUND[L], want, L);
      const ex = D.LETTER_EXAMPLE[L];
      assert.ok(ex[0].includes(L), L + ' not in ' + ex[0]);
      assert.equal(ex.w, ex[0]);
      assert.equal(ex.pic, ex[1]);
      assert.ok(D.SIMILAR[L].length > 0 && !D.SIMILAR[L].includes(L), L);
      for (const c of D.SIMILAR[L]) assert.ok(D.ALPHABET.includes(c), c);
    }
    assert.equal(D.TTS_SOUND.M, 'mmm');
    assert.equal(D.TTS_SOUND.I, 'ı');
    assert.equal(D.TTS_SOUND['İ'], 'i');
    same(Object.keys(D.LETTER_HINT).sort(), ['B', 'K', 'M', 'N', 'P', 'R', 'S', 'T', 'Z', 'Ğ', 'Ş'].sort());
  });

  test('words are split at their syllables, MASA alone is drawn', () => {
    assert.equal(D.WORDS2.length, 45);
    assert.equal(D.WORDS3.length, 18);
    assert.equal(D.ALL_WORDS.length, 63);
    assertDistinct(D.ALL_WORDS.map((w) => w.w), 'ALL_WORDS');
    for (const [list, n] of [[D.WORDS2, 2], [D.WORDS3, 3]]) {
      for (const w of list) {
        assert.equal(w.syl.length, n, w.w);
        assert.equal(w.syl.join(''), w.w);
        assert.ok(!w.w.includes('-'), w.w);
        if (w.w === 'MASA') assert.equal(w.pic, 'svg:masa');
        else assert.ok(!w.pic.startsWith('svg:') && w.pic.length > 0, w.w);
      }
    }
    same(plain(D.WORDS3.find((w) => w.w === 'KARINCA').syl), ['KA', 'RIN', 'CA']);
  });

  test('the masa drawing has the table, legs and apple in order', () => {
    const doc = new window.DOMParser().parseFromString(D.SVG.masa, 'image/svg+xml');
    const svg = doc.documentElement;
    assert.equal(svg.getAttribute('viewBox'), '0 0 100 80');
    assert.equal(svg.getAttribute('aria-label'), 'masa');
    assert.equal(svg.getAttribute('width'), '1em');
    assert.equal(svg.getAttribute('height'), '0.8em');
    const shapes = [...svg.children].map((e) => e.tagName + ' ' + e.getAttribute('fill'));
    same(shapes, ['rect #c97b3d', 'rect #e09a5a', 'rect #a8602b', 'rect #a8602b',
      'circle #ff6b6b', 'rect #5cc96b']);
  });

  test('sentences have 2-3 words and pictures that tell them apart', () => {
    assert.equal(D.SENTENCES.length, 18);
    assertDistinct(D.SENTENCES.map((s) => s.pic), 'sentence pictures');
    for (const s of D.SENTENCES) {
      assert.match(s.t, /^[A-ZÇĞİÖŞÜ]+( [A-ZÇĞİÖŞÜ]+){1,2}\.$/u, s.t);
    }
  });

  test('stories: five sentence pages and a quiz whose first option is told in the story', () => {
    same(D.STORIES.map((s) => s.id), ['ela-kedi', 'ali-top', 'ari', 'yagmur', 'tosbi', 'kar']);
    same(D.STORIES.map((s) => s.needLevel), [4, 4, 5, 6, 6, 7]);
    let commas = 0;
    for (const s of D.STORIES) {
      assert.equal(s.pages.length, 5, s.id);
      for (const p of s.pages) {
        assert.match(p.t, /^[A-ZÇĞİÖŞÜ]+,?( [A-ZÇĞİÖŞÜ]+,?)*\.$/u, p.t);
        assert.ok(!p.t.includes('\''), p.t);
        commas += (p.t.match(/,/g) || []).length;
        assert.ok(p.pic.length > 0);
      }
      assert.match(s.quiz.q, /\?$/);
      assert.equal(s.quiz.opts.length, 3);
      assert.equal(s.quiz.a, 0);
      const right = s.quiz.opts[s.quiz.a];
      assert.equal(right.w, right[0]);
      assert.ok(s.pages.some((p) => p.t.includes(right[0])), s.id + ': answer ' + right[0] + ' never told');
    }
    assert.equal(commas, 1);
    assert.ok(D.STORIES.find((s) => s.id === 'kar').pages[0].t.includes(','));
  });

  test('each programme teaches every letter of the alphabet once, in five groups', () => {
    same(D.PROGRAMMES.map((p) => [p.id, p.name]), [['2024', '2024 programı'], ['2017', '2017 programı']]);
    for (const p of D.PROGRAMMES) {
      assert.equal(p.groups.length, 5, p.id);
      const all = [].concat(...p.groups);
      same([...all].sort(), [...D.ALPHABET].sort(), p.id);
    }
    same(D.PROGRAMMES[0].groups[0], ['A', 'N', 'E', 'T', 'İ', 'L']);
  });

  test('companions: three free ones first, thresholds rising', () => {
    assert.equal(D.CHARACTERS.length, 12);
    same(D.CHARACTERS.slice(0, 3).map((c) => [c.id, c.need]), [['kedi', 0], ['kopek', 0], ['tavsan', 0]]);
    for (let i = 1; i < 12; i++) assert.ok(D.CHARACTERS[i].need >= D.CHARACTERS[i - 1].need);
    assert.equal(D.CHARACTERS.find((c) => c.id === 'tilki').need, 20);
    assert.equal(D.CHARACTERS.find((c) => c.id === 'panda').need, 45);
  });

  test('the item kinds, in the order and with the headings the reports show them', () => {
    same(D.KINDS, [
      { id: 'harf', title: 'Harf sesleri', say: 'letter' },
      { id: 'yazma', title: 'Harf yazma', say: 'letter' },
      { id: 'hece', title: 'Heceler', say: 'syllable' },
      { id: 'kelime', title: 'Kelimeler', say: null },
      { id: 'cumle', title: 'Cümleler', say: null },
      { id: 'hikaye', title: 'Hikâyeler', say: null },
    ]);
    same(D.KIND, { harf: 'harf', yazma: 'yazma', hece: 'hece', kelime: 'kelime', cumle: 'cumle', hikaye: 'hikaye' });
    assert.throws(() => { D.KINDS[0].title = 'x'; }, { name: 'TypeError' });
  });

  test('no caller can change a table, however deep', () => {
    assert.throws(() => { D.L2_SYL.push('XX'); }, { name: 'TypeError' });
    assert.throws(() => { D.WORDS2[0].syl[0] = 'XX'; }, { name: 'TypeError' });
    assert.throws(() => { D.STORIES[0].quiz.opts[0][0] = 'XX'; }, { name: 'TypeError' });
    assert.throws(() => { D.CHARACTERS[3].need = 0; }, { name: 'TypeError' });
    assert.throws(() => { D.TTS_SOUND.M = 'me'; }, { name: 'TypeError' });
    assert.throws(() => { D.ALPHABET = []; }, { name: 'TypeError' });
    assert.equal(D.WORDS2[0].syl[0], 'MA');
  });
});

describe('letterDistractors', () => {
  test('confusable letters come first; the rest are other letters, never the target', () => {
    const seen = new Set();
    for (let i = 0; i < REPEAT; i++) {
      same(plain(D.letterDistractors('A', 1)), ['E']);
      same(plain(D.letterDistractors('B', 1)), ['P']);
      const three = D.letterDistractors('A', 3);
      assert.equal(three.length, 3);
      assertDistinct(three, 'A/3');
      assert.ok(three.includes('E') && three.includes('H') && !three.includes('A'), three.join(''));
      seen.add(three.indexOf('E'));
    }
    // Which slots the confusable letters take is random.
    assert.equal(seen.size, 3);
  });

  test('every letter, every count: distinct letters of the alphabet, never the target', () => {
    for (const L of D.ALPHABET) {
      for (const n of [0, 1, 2, 3, 5, 28, 40]) {
        const out = D.letterDistractors(L, n);
        assert.equal(out.length, Math.min(n, 28), L + '/' + n);
        assertDistinct(out, L + '/' + n);
        assert.ok(!out.includes(L), L + '/' + n);
        for (const c of out) assert.ok(D.ALPHABET.includes(c), c);
      }
    }
  });
});

describe('sylDistractors', () => {
  const vowelSwaps = (s, i) => D.VOWELS.filter((v) => v !== s[i]).map((v) => s.slice(0, i) + v + s.slice(i + 1));

  test('reversal and one vowel swap lead for a two-letter syllable', () => {
    for (let i = 0; i < REPEAT; i++) {
      const out = D.sylDistractors('AN', 2, D.L2_SYL);
      assert.equal(out[0], 'NA');
      assert.ok(['EN', 'IN', 'İN', 'ON', 'ÖN', 'UN', 'ÜN'].includes(out[1]), out[1]);
    }
  });

  test('two different vowel swaps lead for one- and three-letter syllables', () => {
    for (let i = 0; i < REPEAT; i++) {
      const kal = D.sylDistractors('KAL', 3, D.CVC);
      assert.equal(kal.length, 3);
      assert.notEqual(kal[0], kal[1]);
      for (const s of kal.slice(0, 2)) assert.ok(vowelSwaps('KAL', 1).includes(s), s);
      assert.ok(!kal.includes('KAL'));
      const a = D.sylDistractors('A', 2);
      assert.equal(a.length, 2);
      assertDistinct(a, 'A');
      for (const s of a) assert.ok(D.VOWELS.includes(s) && s !== 'A', s);
    }
  });

  test('never the target, never twice, cut to n, from the default pool when none is given', () => {
    const extra = new Set();
    for (const s of D.L3_SYL) {
      const out = D.sylDistractors(s, 6);
      assert.equal(out.length, 6, s);
      assertDistinct(out, s);
      assert.ok(!out.includes(s), s);
      out.slice(2).forEach((x) => extra.add(x));
    }
    // The later options reach well beyond the swap candidates into the pool.
    assert.ok(extra.size > 150, String(extra.size));
    // A pool smaller than n gives what there is, still without the target.
    const few = D.sylDistractors('MA', 50, ['MA', 'ME', 'MA']);
    assertDistinct(few, 'small pool');
    assert.ok(!few.includes('MA') && few.includes('ME'));
    same(plain(D.sylDistractors('MA', 0)), []);
  });
});

describe('wordDistractors', () => {
  const byText = (...ws) => ws.map((t) => D.ALL_WORDS.find((w) => w.w === t));

  test('look-alike words are taken before any other', () => {
    // KUZU shares the first letter with KEDİ; ARABA and AYI start with ARI's first syllable.
    const pool = byText('KEDİ', 'KUZU', 'ELMA', 'ARI', 'BALIK', 'ARABA', 'AYI', 'MASA');
    for (let i = 0; i < REPEAT; i++) {
      same(D.wordDistractors(pool[0], 1, pool).map((w) => w.w), ['KUZU']);
      same(D.wordDistractors(pool[3], 2, pool).map((w) => w.w).sort(), ['ARABA', 'AYI']);
    }
  });

  test('never the target, never twice; a small pool gives every other word', () => {
    for (const W of D.ALL_WORDS) {
      const out = D.wordDistractors(W, 4, D.ALL_WORDS);
      assert.equal(out.length, 4);
      assertDistinct(out.map((w) => w.w), W.w);
      assert.ok(out.every((w) => w.w !== W.w), W.w);
    }
    const pool = byText('MASA', 'KAPI', 'BABA');
    // The same word twice in a pool, or a copy of the target, must not leak through.
    const dup = pool.concat(pool, [{ w: 'MASA', syl: ['MA', 'SA'], pic: 'x' }]);
    for (let i = 0; i < 20; i++) {
      same(D.wordDistractors(pool[0], 3, dup).map((w) => w.w).sort(), ['BABA', 'KAPI']);
    }
  });
});
