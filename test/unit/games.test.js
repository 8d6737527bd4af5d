'use strict';
// The question generators in jsdom, with the real content tables and
// widgets, and a recording stand-in for speech so that what is said, when, and
// which promise is handed over as the hold can all be checked.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, flush, seeded } = require('../helpers/game');
const { solve } = require('../helpers/solver');

// A 2-D context that accepts every call and remembers the text painted, enough
// for the tracing game to build; its pixels are tested in Chromium.
function fakeCanvas(w) {
  w.HTMLCanvasElement.prototype.getContext = function () {
    const canvas = this;
    canvas.painted = canvas.painted || [];
    const state = {};
    return new Proxy(state, {
      get(t, k) {
        if (k in t) return t[k];
        if (k === 'getImageData') return () => ({ data: new Uint8ClampedArray(120 * 120 * 4) });
        return (...args) => { if (k === 'fillText') canvas.painted.push(args[0]); };
      },
      set(t, k, v) { t[k] = v; return true; },
    });
  };
}

function setup(opts = {}) {
  const log = [];
  const said = (op, ...args) => {
    const p = Promise.resolve();
    log.push({ op, args, p });
    return p;
  };
  const audio = {
    micOK: !!opts.micOK,
    stop() {},
    letter: (x) => said('letter', x),
    syllable: (x) => said('syllable', x),
    word: (x) => said('word', x),
    sentence: (x) => said('sentence', x),
    text: (x) => said('text', x),
    blend: (letters, syl) => said('blend', letters.join('+'), syl),
    readWord: (W) => said('readWord', W.w),
    readWords: (words, onWord) => {
      audio.lastOnWord = onWord;
      return said('readWords', words.join(' '));
    },
    sfx: (name) => { log.push({ op: 'sfx', args: [name] }); },
    record: opts.record || ((ms) => said('record', ms)),
    playBlob: (b) => said('playBlob', b),
  };
  const rec = { settings: { lowercase: !!opts.lowercase } };
  const g = loadGame({
    only: ['data', 'ui', 'games'],
    seed: opts.seed,
    before: fakeCanvas,
    fakes: { audio, store: { get: () => rec, save() {} } },
  });
  g.log = log;
  g.audio = audio;
  g.rec = rec;
  // Speech and tones only, as [op, ...args].
  g.spoken = (from = 0) => log.slice(from).map((e) => [e.op, ...e.args]);
  // Building a page is slow; loops over many questions reuse one and reseed it.
  g.reseed = (seed) => { g.window.Math.random = seeded(seed); };
  return g;
}

// Math.random giving these values first, then `rest` for ever.
function sequence(values, rest) {
  let i = 0;
  return () => (i < values.length ? values[i++] : rest);
}

// Plays the round engine's side: counts tries, answers "ok", "retry",
// "reveal" and "closed" as the engine would, and notes when the item came.
function ask(g, game, params = {}, opts = {}) {
  const ease = opts.ease || 0;
  g.document.body.textContent = '';
  const stage = g.document.createElement('div');
  stage.className = 'stage';
  g.document.body.appendChild(stage);
  const spokenBefore = g.log.length;
  const q = { kind: null, key: null, items: 0, itemAt: null, maxTries: 2, tries: 0, closed: false, answers: [], picks: [] };
  const ctx = {
    ease,
    opt: (n) => Math.max(2, n - ease),
    pick(list, kind, keyFn) {
      const key = keyFn || ((x) => x);
      q.picks.push({ list, kind, keyFn });
      if (opts.choose !== undefined) {
        const found = list.find((x) => key(x) === opts.choose);
        assert.ok(found, opts.choose + ' is not in the list handed to pick');
        return found;
      }
      return list[Math.floor(g.window.Math.random() * list.length)];
    },
  };
  const api = {
    item(kind, key) {
      // The round engine refuses a kind the reports do not know.
      assert.ok(g.KZ.data.KINDS.some((k) => k.id === kind), game + ' names the unknown kind ' + kind);
      q.items++;
      q.kind = kind;
      q.key = key;
      q.itemAt = { drawn: stage.childElementCount, spoken: g.log.length - spokenBefore };
    },
    tries(n) { q.maxTries = n; },
    answer(ok, hold) {
      q.answers.push({ ok, hold });
      if (q.closed) return 'closed';
      if (ok) { q.closed = true; return 'ok'; }
      q.tries++;
      if (q.tries >= q.maxTries) { q.closed = true; return 'reveal'; }
      return 'retry';
    },
  };
  g.KZ.games[game](stage, ctx, api, params);
  return { stage, q, ctx };
}

const lowerTr = (s) => s.replace(/I/g, 'ı').replace(/İ/g, 'i').toLowerCase();
const optButtons = (stage) => [...stage.querySelectorAll('.opts .opt')];
const texts = (els) => els.map((e) => e.textContent.trim());

// The question as the shared answer solver reads it (test/helpers/solver.js),
// for the item its game named: each option's value as the child meets it (the
// text on the button, the picture, or what a listen card says, heard through
// the recorder), the right one, the others, and button(i) to press. It fails,
// naming `where`, unless exactly one option stands for the item.
function solved(g, stage, q, where) {
  try {
    return solve(stage, q, (b) => {
      const from = g.log.length;
      b.click();
      return g.log[from].args[0];
    });
  } catch (e) {
    e.message = (where ? where + ': ' : '') + e.message;
    throw e;
  }
}

const rightButton = (g, stage, q) => {
  const s = solved(g, stage, q);
  return s.button(s.right);
};
const wrongButtons = (g, stage, q) => {
  const s = solved(g, stage, q);
  return s.wrong.map(s.button);
};

// game, parameters, item kind, the list the target must be drawn from, the
// number of options asked for (null: an arrangement or tracing game). The list
// is a name in KZ.data, and the game must hand ctx.pick that very array: a
// filtered copy (cumleKur's easier sentences) needs a case of its own below.
// Each row is also answered by the shared solver and the answer must be taken.
const GAMES = [
  ['harfAvcisi', {}, 'harf', 'ALPHABET', 4],
  ['dinleBul', { type: 'harf' }, 'harf', 'ALPHABET', 4],
  ['dinleBul', { type: 'hece2' }, 'hece', 'L2_SYL', 4],
  ['dinleBul', { type: 'hece' }, 'hece', 'L3_SYL', 4],
  ['dinleBul', {}, 'hece', 'L3_SYL', 4],
  ['dinleBul', { type: 'kelime', syl: 2 }, 'kelime', 'WORDS2', 3],
  ['dinleBul', { type: 'kelime', syl: 3 }, 'kelime', 'WORDS3', 3],
  ['sesBirlestir', { n: 2 }, 'hece', 'L2_SYL', 4],
  ['sesBirlestir', { n: 3 }, 'hece', 'CVC', 4],
  ['heceOku', {}, 'hece', 'L3_SYL', 3],
  ['heceOku', { word: true }, 'kelime', 'WORDS2', 3],
  ['kelimeyiBul', { syl: 2 }, 'kelime', 'WORDS2', 3],
  ['kelimeyiBul', { syl: 3 }, 'kelime', 'WORDS3', 3],
  ['eksikHece', { syl: 2 }, 'kelime', 'WORDS2', 4],
  ['eksikHece', { syl: 3 }, 'kelime', 'WORDS3', 4],
  ['cumleOku', {}, 'cumle', 'SENTENCES', 3],
  ['heceTreni', { syl: 2 }, 'kelime', 'WORDS2', null],
  ['heceTreni', { syl: 3 }, 'kelime', 'WORDS3', null],
  ['kelimeYazma', {}, 'kelime', 'WORDS2', null],
  ['kelimeYazma', { syl: 3 }, 'kelime', 'WORDS3', null],
  ['cumleKur', {}, 'cumle', 'SENTENCES', null],
  ['harfYazma', {}, 'yazma', 'ALPHABET', null],
];
const CHOICE = GAMES.filter((r) => r[4]);
const label = (game, p) => game + (Object.keys(p).length ? ' ' + JSON.stringify(p) : '');
const keyOf = (x) => (typeof x === 'string' ? x : x.w || x.t);

describe('every generator', () => {
  test('every game a level plan or a practice menu names is a generator with its rows in GAMES', () => {
    const { KZ } = loadGame({ only: ['data', 'storage', 'ui', 'games', 'session', 'screens'] });
    const steps = [].concat(...Array.from(KZ.curriculum.LEVELS, (l) => Array.from(l.plan)),
      ...Object.values(KZ.screens.CATS).map((c) => Array.from(c.items).filter((it) => !it.story)));
    const named = [...new Set(steps.map((st) => st.g))];
    assert.ok(named.length > 0);
    for (const game of named) {
      assert.equal(typeof KZ.games[game], 'function', game + ' is a generator');
      assert.ok(GAMES.some((r) => r[0] === game), game + ' has its rows in GAMES');
    }
  });

  test('names its target with item, from the right list, before it draws or speaks anything', () => {
    const g = setup();
    for (const [game, p, kind, poolName] of GAMES) {
      for (const ease of [0, 1, 2]) {
        g.reseed(7 + ease);
        const { q, stage } = ask(g, game, p, { ease });
        const where = label(game, p) + ' ease ' + ease;
        assert.equal(q.items, 1, where);
        assert.equal(q.kind, kind, where);
        assert.deepEqual(q.itemAt, { drawn: 0, spoken: 0 }, where);
        assert.equal(q.picks.length, 1, where);
        if (game === 'cumleKur' && ease > 0) {
          // The easier sentence pool is a filtered copy; every sentence has at most three words.
          assert.deepEqual(q.picks[0].list, g.KZ.data.SENTENCES.filter((x) => x.t.split(' ').length <= 3), where);
        } else {
          assert.equal(q.picks[0].list, g.KZ.data[poolName], where);
        }
        assert.equal(q.picks[0].kind, kind, where);
        const picked = g.KZ.data[poolName].map((x) => (q.picks[0].keyFn || keyOf)(x));
        assert.ok(picked.includes(q.key), where + ': key ' + q.key);
        assert.ok(stage.querySelector('h2.prompt'), where);
      }
    }
  });

  test('choice options never repeat, always hold the target, and follow the ease', () => {
    const g = setup();
    for (const [game, p, , , asked] of CHOICE) {
      for (const ease of [0, 1, 2]) {
        for (let seed = 1; seed <= 12; seed++) {
          g.reseed(seed);
          const { q, stage } = ask(g, game, p, { ease });
          const at = label(game, p) + ' ease ' + ease + ' seed ' + seed;
          // solved() fails unless the target is among the options, exactly once.
          const { values } = solved(g, stage, q, at);
          const where = at + ': ' + values;
          assert.equal(values.length, Math.max(2, asked - ease), where);
          assert.equal(new Set(values).size, values.length, where);
        }
      }
    }
  });

  // The statistics count an answer under the item named: a game that names one
  // item and takes another as right would teach one thing and report another.
  test('the answer the solver finds for the named item is the one the game takes, at every ease', async () => {
    const g = setup();
    const judge = g.KZ.games.score;
    for (const [game, p] of GAMES) {
      for (const ease of [0, 1, 2]) {
        for (let seed = 1; seed <= 4; seed++) {
          g.reseed(seed);
          const { q, stage } = ask(g, game, p, { ease });
          const where = label(game, p) + ' ease ' + ease + ' seed ' + seed;
          const s = solved(g, stage, q, where);
          if (s.how === 'choose') {
            s.button(s.right).click();
          } else if (s.how === 'arrange') {
            s.order.forEach((k) => s.tile(k).click());
            await g.clock.tickAsync(250);
          } else {
            assert.equal(s.how, 'trace', where);
            // The drawing passes only if the letter judged is the one named.
            g.KZ.games.score = (glyph) => ({ coverage: 1, outside: 0, pass: glyph === q.key });
            stage.querySelector('canvas.trace-draw').dispatchEvent(new g.window.Event('pointerdown', { bubbles: true }));
            stage.querySelector('button.btn.grass').click();
            g.KZ.games.score = judge;
          }
          assert.deepEqual(q.answers.map((a) => a.ok), [true], where);
        }
      }
    }
  });

  test('arrangement and tracing games allow three tries', () => {
    const g = setup();
    for (const [game, p, , , asked] of GAMES) {
      assert.equal(ask(g, game, p).q.maxTries, asked ? 2 : 3, game);
    }
  });

  test('titles and subtitles', () => {
    const cases = [
      ['harfAvcisi', {}, 1, 'Aynı harfi bul! 🔍', 'Harfe dokun, sesini dinle 👂'],
      ['dinleBul', { type: 'harf' }, 0, 'Dinle ve bul! 👂', 'Hangi harfin sesi?'],
      ['dinleBul', { type: 'kelime' }, 0, 'Dinle ve bul! 👂', 'Hangi kelimeyi duydun?'],
      ['dinleBul', { type: 'hece2' }, 0, 'Dinle ve bul! 👂', 'Hangi heceyi duydun?'],
      ['sesBirlestir', {}, 0, 'Sesleri birleştir! 🔗', 'Harflere dokun, seslerini dinle. Birleşince ne olur?'],
      ['heceOku', {}, 0, 'Yazılanı oku! 👀', 'Hayvanların sesini dinle. Hangisi doğru okudu?'],
      ['kelimeyiBul', {}, 0, 'Resimdeki kelimeyi bul! 🖼️', 'Hecelere dokunup dinleyebilirsin'],
      ['eksikHece', {}, 0, 'Eksik heceyi bul! ❓', 'Resme bak, kelimeyi dinle'],
      ['cumleOku', {}, 0, 'Cümleyi oku, resmini bul! 📖', 'Kelimelere dokunup dinleyebilirsin'],
      ['heceTreni', {}, 0, 'Vagonları sırala, kelimeyi kur! 🚂', 'Vagona dokun ya da sürükle'],
      ['kelimeYazma', {}, 0, 'Harfleri dizip kelimeyi yaz! ✏️', 'Harfe dokun ya da sürükle'],
      ['cumleKur', {}, 0, 'Kelimeleri sırala, cümleyi kur! ✍️', 'Resme bak, cümleyi dinle'],
      ['harfYazma', {}, 0, 'Harfi yaz! ✍️', 'Parmağınla ya da fareyle noktalı harfin üstünden geç'],
    ];
    const g = setup();
    for (const [game, p, ease, title, sub] of cases) {
      const h = ask(g, game, p, { ease }).stage.querySelector('h2.prompt');
      assert.equal(h.querySelector('small').textContent, sub, game);
      assert.equal(h.firstChild.textContent, title, game);
    }
  });
});

describe('speech', () => {
  // What a question says by itself: [game, params, ease, target, [ms, expected speech so far]...]
  const PROMPTS = [
    ['harfAvcisi', {}, 0, 'M', [0, [['letter', 'M']]]],
    ['dinleBul', { type: 'harf' }, 0, 'M', [349, []], [351, [['letter', 'M']]]],
    ['dinleBul', { type: 'kelime' }, 0, 'KEDİ', [351, [['word', 'KEDİ']]]],
    ['dinleBul', {}, 0, 'KAL', [351, [['syllable', 'KAL']]]],
    ['sesBirlestir', { n: 2 }, 0, 'AN', [3000, []]],
    ['sesBirlestir', { n: 2 }, 1, 'AN', [499, []], [501, [['blend', 'A+N', 'AN']]]],
    ['sesBirlestir', { n: 3 }, 2, 'KAL', [501, [['blend', 'K+A+L', 'KAL']]]],
    ['heceOku', {}, 0, 'MA', [3000, []]],
    ['kelimeyiBul', {}, 0, 'KEDİ', [3000, []]],
    ['eksikHece', {}, 0, 'KEDİ', [3000, []]],
    ['cumleOku', {}, 0, 'KEDİ UYUYOR.', [3000, []]],
    ['heceTreni', {}, 0, 'KEDİ', [3000, []]],
    ['heceTreni', {}, 1, 'KEDİ', [0, [['word', 'KEDİ']]]],
    ['kelimeYazma', {}, 0, 'KEDİ', [299, []], [301, [['word', 'KEDİ']]]],
    ['cumleKur', {}, 1, 'KEDİ UYUYOR.', [299, []], [301, [['sentence', 'KEDİ UYUYOR.']]]],
    ['harfYazma', {}, 0, 'Ş', [299, []], [301, [['letter', 'Ş']]]],
  ];
  test('what each game says by itself, and when', () => {
    for (const [game, p, ease, choose, ...steps] of PROMPTS) {
      const g = setup();
      ask(g, game, p, { ease, choose });
      let at = 0;
      for (const [ms, expected] of steps) {
        g.clock.tick(ms - at);
        at = ms;
        assert.deepEqual(g.spoken(), expected, label(game, p) + ' ease ' + ease + ' at ' + ms + ' ms');
      }
    }
  });

  // The prompts that come late: [game, params, ease, target, when, what, the
  // child's touch, a wrong answer, a right one]. A touch must not cost the
  // child the prompt; only the end of the question may.
  const press = (elm, click) => {
    elm.dispatchEvent(new elm.ownerDocument.defaultView.Event('pointerdown', { bubbles: true }));
    if (click) elm.click();
  };
  const stroke = (stage, pass, g) => {
    g.KZ.games.score = () => ({ coverage: pass ? 1 : 0, outside: 0, pass });
    press(stage.querySelector('canvas.trace-draw'));
    stage.querySelector('button.btn.grass').click();
  };
  const LATE = [
    ['dinleBul', {}, 0, 'KAL', 350, ['syllable', 'KAL'],
      (g, stage) => press(stage.querySelector('.opt')),
      (g, stage, q, i = 0) => wrongButtons(g, stage, q)[i].click(),
      (g, stage, q) => rightButton(g, stage, q).click()],
    ['sesBirlestir', { n: 2 }, 1, 'AN', 500, ['blend', 'A+N', 'AN'],
      (g, stage) => press(stage.querySelector('.lc'), true),
      (g, stage, q, i = 0) => wrongButtons(g, stage, q)[i].click(),
      (g, stage, q) => rightButton(g, stage, q).click()],
    ['kelimeYazma', {}, 0, 'ARI', 300, ['word', 'ARI'],
      (g, stage) => press(trayTiles(stage)[0]),
      (g, stage) => tapTiles(stage, ['R', 'I', 'A']),
      (g, stage) => tapTiles(stage, ['A', 'R', 'I'])],
    ['cumleKur', {}, 0, 'KEDİ UYUYOR.', 300, ['sentence', 'KEDİ UYUYOR.'],
      (g, stage) => press(trayTiles(stage)[0]),
      (g, stage) => tapTiles(stage, ['UYUYOR', 'KEDİ']),
      (g, stage) => tapTiles(stage, ['KEDİ', 'UYUYOR'])],
    ['harfYazma', { letter: 'Ş' }, 0, undefined, 300, ['letter', 'Ş'],
      (g, stage) => press(stage.querySelector('canvas.trace-draw')),
      (g, stage) => stroke(stage, false, g),
      (g, stage) => stroke(stage, true, g)],
  ];
  test('a late prompt still plays after a touch or a wrong answer, and never once its question has ended', async () => {
    for (const [game, p, ease, choose, at, speech, touch, wrong, right] of LATE) {
      const ways = {
        'touched first': [true, touch],
        'keyed first': [true, (g, stage) => stage.lastElementChild.dispatchEvent(
          new g.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))],
        'answered wrong first': [true, wrong],
        'answered right first': [false, right],
        // Arranging a word wrongly three times takes longer than the prompt waits.
        'revealed first': [false, (g, stage, q) => { for (let i = 0; i < q.maxTries; i++) wrong(g, stage, q, i); }],
        'next question drawn': [false, (g, stage) => { stage.innerHTML = '<h2 class="prompt">Sonraki</h2>'; }],
        'game left': [false, (g, stage) => stage.remove()],
      };
      if (game === 'kelimeYazma' || game === 'cumleKur') delete ways['revealed first'];
      for (const [way, [plays, act]] of Object.entries(ways)) {
        const g = setup();
        const { stage, q } = ask(g, game, p, { ease, choose });
        // Early enough that an arrangement's check, 250 ms after the last tile, comes before the prompt.
        await g.clock.tickAsync(10);
        act(g, stage, q);
        if (way === 'revealed first') assert.equal(q.closed, true, label(game, p) + ': revealed');
        await g.clock.tickAsync(at - 11);
        const from = g.log.length;
        await g.clock.tickAsync(2);
        assert.deepEqual(g.spoken(from), plays ? [speech] : [], label(game, p) + ': ' + way);
        if (way === 'answered right first') assert.deepEqual(q.answers.map((x) => x.ok).slice(-1), [true], label(game, p));
        await g.clock.tickAsync(3000);
      }
    }
  });

  test('sound blending at ease 1: a letter card touched at once still gets the blend and the near mark', () => {
    const g = setup();
    const { stage, q } = ask(g, 'sesBirlestir', { n: 2 }, { ease: 1, choose: 'EL' });
    const row = stage.querySelector('.blend');
    g.clock.tick(100);
    press(row.querySelector('.lc'), true);
    assert.deepEqual(g.spoken(), [['letter', 'E']]);
    assert.ok(!row.classList.contains('near'), 'no mark before the prompt');
    g.clock.tick(400);
    assert.deepEqual(g.spoken(), [['letter', 'E'], ['blend', 'E+L', 'EL']]);
    assert.ok(row.classList.contains('near'));
    // A right answer before the prompt's time silences it: the merge's blend is the only one.
    const h = setup();
    const asked = ask(h, 'sesBirlestir', { n: 2 }, { ease: 1, choose: 'EL' });
    h.clock.tick(100);
    rightButton(h, asked.stage, asked.q).click();
    h.clock.tick(3000);
    assert.deepEqual(h.spoken().filter((e) => e[0] === 'blend'), [['blend', 'E+L', 'EL']]);
    assert.ok(q.answers.length === 0 && asked.q.answers[0].ok);
  });

  // What a right answer hands over as the hold: [game, params, target, speech].
  const HOLDS = [
    ['harfAvcisi', {}, 'Ö', ['letter', 'Ö']],
    ['dinleBul', { type: 'harf' }, 'Ö', ['letter', 'Ö']],
    ['dinleBul', { type: 'hece2' }, 'MA', ['syllable', 'MA']],
    ['dinleBul', { type: 'kelime', syl: 3 }, 'ARABA', ['word', 'ARABA']],
    ['sesBirlestir', { n: 2 }, 'EL', ['blend', 'E+L', 'EL']],
    ['heceOku', {}, 'KAL', ['syllable', 'KAL']],
    ['heceOku', { word: true }, 'KEDİ', ['word', 'KEDİ']],
    ['kelimeyiBul', { syl: 3 }, 'ARABA', ['readWord', 'ARABA']],
    ['eksikHece', {}, 'ELMA', ['readWord', 'ELMA']],
    ['cumleOku', {}, 'AYI BAL YİYOR.', ['readWords', 'AYI BAL YİYOR.']],
  ];
  test('a right answer passes the confirming speech as the hold', async () => {
    for (const [game, p, choose, speech] of HOLDS) {
      const g = setup();
      const { q, stage } = ask(g, game, p, { choose });
      g.clock.tick(2000);
      const s = solved(g, stage, q, label(game, p));
      const btn = s.button(s.right);
      const from = g.log.length;
      btn.click();
      assert.equal(q.answers.length, 1, game);
      assert.equal(q.answers[0].ok, true, game);
      const after = g.log.slice(from).filter((e) => e.op !== 'sfx');
      assert.deepEqual(after.map((e) => [e.op, ...e.args]), [speech], label(game, p));
      assert.equal(q.answers[0].hold, after[0].p, label(game, p) + ': the hold is that speech');
      // Done for good: another press reports nothing more.
      btn.click();
      s.wrong.forEach((i) => s.button(i).click());
      assert.equal(q.answers.length, 1, game);
      await flush();
    }
  });

  // Two wrong presses: what each says, and what the reveal says.
  // [game, params, target, speech after a wrong press (given the chosen value), speech at the reveal]
  const MISSES = [
    ['harfAvcisi', {}, 'B', (v) => [['letter', v]], []],
    ['dinleBul', { type: 'harf' }, 'B', () => [], []],
    ['sesBirlestir', { n: 2 }, 'AN', (v) => [['syllable', v]], [['blend', 'A+N', 'AN']]],
    ['heceOku', {}, 'MA', () => [], [['syllable', 'MA']]],
    ['kelimeyiBul', {}, 'KEDİ', (v) => [['word', v]], [['readWord', 'KEDİ']]],
    ['eksikHece', { syl: 3 }, 'ARABA', (v) => [['syllable', v]], [['readWord', 'ARABA']]],
    ['cumleOku', {}, 'GEMİ DENİZDE.', () => [], [['readWords', 'GEMİ DENİZDE.']]],
  ];
  test('a wrong answer, then the reveal', () => {
    for (const [game, p, choose, onWrong, onReveal] of MISSES) {
      const g = setup({ seed: 3 });
      const { q, stage } = ask(g, game, p, { choose });
      g.clock.tick(2000);
      const s = solved(g, stage, q, label(game, p));
      const chosen = (b) => s.values[s.wrong[wrong.indexOf(b)]];
      const wrong = s.wrong.map(s.button);
      assert.ok(wrong.length >= 2, game);
      // Every wrong press sounds "no" first (the grid's tone, or heceOku's own).
      let from = g.log.length;
      wrong[0].click();
      assert.deepEqual(g.spoken(from), [['sfx', 'no']].concat(onWrong(chosen(wrong[0]))), label(game, p) + ' wrong');
      assert.deepEqual(q.answers.map((a) => a.ok), [false]);
      assert.equal(q.closed, false);
      from = g.log.length;
      wrong[1].click();
      assert.deepEqual(g.spoken(from), [['sfx', 'no']].concat(onWrong(chosen(wrong[1])), onReveal), label(game, p) + ' reveal');
      assert.equal(q.closed, true);
      const right = s.button(s.right);
      const marked = right.closest('.listen-card, .opt');
      assert.ok(marked.classList.contains('yes') && marked.classList.contains('reveal'), game);
      right.click();
      assert.equal(q.answers.length, 2, game + ': nothing more after the reveal');
    }
  });
});

describe('harfAvcisi', () => {
  test('lower-case mode: only at ease 0, about three times in ten, small options whatever the setting', () => {
    const seen = { 0: 0, 1: 0, 2: 0 };
    const g = setup();
    for (const ease of [0, 1, 2]) {
      for (let seed = 1; seed <= 200; seed++) {
        g.reseed(seed);
        const { q, stage } = ask(g, 'harfAvcisi', {}, { ease });
        const title = stage.querySelector('h2').firstChild.textContent;
        const opts = texts(optButtons(stage));
        const lower = title === 'Bu harfin küçüğünü bul! 🔍';
        if (lower) {
          seen[ease]++;
          assert.ok(opts.every((t) => t === lowerTr(t) && t !== t.toLocaleUpperCase('tr')), opts.join());
          assert.ok(opts.includes(lowerTr(q.key)));
          assert.equal(stage.querySelector('.bigcard').firstChild.textContent, q.key, 'the card keeps the capital');
        } else {
          assert.equal(title, 'Aynı harfi bul! 🔍');
          assert.ok(opts.includes(q.key));
        }
      }
    }
    assert.equal(seen[1], 0);
    assert.equal(seen[2], 0);
    assert.ok(seen[0] > 40 && seen[0] < 80, 'lower-case questions at ease 0: ' + seen[0] + ' of 200');
  });

  test('with the lower-case setting on the card and the options are small too; I and İ stay apart', () => {
    const g = setup({ lowercase: true });
    const { stage } = ask(g, 'harfAvcisi', {}, { ease: 2, choose: 'I' });
    assert.equal(stage.querySelector('.bigcard').firstChild.textContent, 'ı');
    // I and its first look-alike İ: ı and i, never one letter shown twice.
    assert.deepEqual(texts(optButtons(stage)).sort(), ['i', 'ı']);
    const from = g.log.length;
    stage.querySelector('.bigcard').click();
    assert.deepEqual(g.spoken(from), [['letter', 'I']]);
  });

  test('the distractors are the look-alikes of the letter first', () => {
    const g = setup();
    const { stage } = ask(g, 'harfAvcisi', {}, { ease: 2, choose: 'B' });
    assert.deepEqual(texts(optButtons(stage)).sort(), ['B', 'P']);
    assert.ok(stage.querySelector('.opts').classList.contains('letters'));
    assert.equal(stage.querySelectorAll('.opt span.letter-opt').length, 2);
  });
});

describe('sesBirlestir', () => {
  test('the blend row, letter cards that ping and speak, the blend button, and the merge on a right press', () => {
    const g = setup({ seed: 2 });
    const { q, stage } = ask(g, 'sesBirlestir', { n: 3 }, { ease: 0, choose: 'KUŞ' });
    const row = stage.querySelector('.blend');
    assert.deepEqual([...row.children].map((c) => c.className + ':' + c.textContent),
      ['lc:K', 'plus:+', 'lc:U', 'plus:+', 'lc:Ş', 'eq:=', 'merged:KUŞ']);
    const cards = row.querySelectorAll('button.lc');
    cards[2].click();
    assert.deepEqual(g.spoken(), [['letter', 'Ş']]);
    assert.ok(cards[2].classList.contains('ping'));
    g.clock.tick(399);
    assert.ok(cards[2].classList.contains('ping'));
    g.clock.tick(1);
    assert.ok(!cards[2].classList.contains('ping'));
    const sun = stage.querySelector('.row.center button.btn.sun');
    assert.equal(sun.textContent, '🔊 Sesleri kaydır ve dinle');
    sun.click();
    assert.ok(row.classList.contains('near') && !row.classList.contains('merged'));
    assert.deepEqual(g.spoken(1), [['blend', 'K+U+Ş', 'KUŞ']]);
    assert.equal(stage.querySelector('.opts').className, 'opts');
    rightButton(g, stage, q).click();
    assert.ok(row.classList.contains('near') && row.classList.contains('merged'));
  });

  test('say-it-too: hidden without a microphone, records 2200 ms and plays it back, ignores presses meanwhile', async () => {
    assert.equal(ask(setup({ micOK: false }), 'sesBirlestir').stage.querySelector('.mic'), null);

    let finish;
    const g = setup({ micOK: true, record: (ms) => { g.log.push({ op: 'record', args: [ms] }); return new Promise((r) => { finish = r; }); } });
    const { stage } = ask(g, 'sesBirlestir');
    const mic = stage.querySelector('button.btn.mic');
    assert.equal(mic.textContent, '🎤 Heceyi sen de söyle');
    mic.click();
    assert.equal(mic.textContent, '🎙️ Dinliyorum…');
    assert.equal(mic.disabled, true);
    mic.click();
    assert.deepEqual(g.spoken().filter((e) => e[0] === 'record'), [['record', 2200]]);
    const blob = { clip: 1 };
    finish(blob);
    await flush();
    assert.deepEqual(g.spoken().filter((e) => e[0] === 'playBlob'), [['playBlob', blob]]);
    await flush();
    assert.equal(mic.textContent, '🎤 Heceyi sen de söyle');
    assert.equal(mic.disabled, false);
  });

  test('say-it-too: a refused microphone shows the notice for 1200 ms', async () => {
    const g = setup({ micOK: true, record: () => Promise.reject(new Error('NotAllowedError')) });
    const mic = ask(g, 'sesBirlestir').stage.querySelector('.mic');
    mic.click();
    await flush();
    assert.equal(mic.textContent, '🎤 Mikrofon açılamadı');
    await g.clock.tickAsync(1199);
    assert.equal(mic.textContent, '🎤 Mikrofon açılamadı');
    await g.clock.tickAsync(1);
    assert.equal(mic.textContent, '🎤 Heceyi sen de söyle');
    assert.equal(mic.disabled, false);
  });
});

describe('heceOku', () => {
  test('the written card, one distinct animal per card, and a faded card that can be heard but not chosen', () => {
    const g = setup({ seed: 5 });
    const { q, stage } = ask(g, 'heceOku', { word: true }, { ease: 0, choose: 'KAPI' });
    const card = stage.querySelector('.bigcard');
    assert.deepEqual([...card.classList], ['bigcard', 'word', 'still']);
    assert.equal(card.textContent, 'KAPI');
    card.click();
    assert.deepEqual(g.spoken(), []);
    const cards = [...stage.querySelectorAll('.listen-grid > .listen-card')];
    assert.equal(cards.length, 3);
    const faces = cards.map((c) => c.querySelector('.lc-play').firstChild.textContent);
    assert.equal(new Set(faces).size, 3);
    faces.forEach((f) => assert.ok(['🐶', '🐱', '🐰', '🦊', '🐼', '🐸'].includes(f)));
    assert.ok(cards.every((c) => c.querySelector('.lc-pick').textContent === '✅ Bu!'));

    const { values } = solved(g, stage, q);
    cards[0].querySelector('.lc-play').click();
    cards[1].querySelector('.lc-play').click();
    assert.deepEqual(cards.map((c) => c.classList.contains('heard')), [false, true, false]);

    const wrong = cards.find((c, i) => values[i] !== 'KAPI');
    wrong.querySelector('.lc-pick').click();
    assert.ok(wrong.classList.contains('nope'));
    wrong.querySelector('.lc-pick').click();
    assert.equal(q.answers.length, 1, 'a faded card cannot be chosen again');
    const from = g.log.length;
    wrong.querySelector('.lc-play').click();
    assert.deepEqual(g.spoken(from), [['word', values[cards.indexOf(wrong)]]]);
  });
});

describe('kelimeyiBul and eksikHece', () => {
  test('kelimeyiBul: a still picture, syllable chips that speak, Word records as options', () => {
    const g = setup();
    const { q, stage } = ask(g, 'kelimeyiBul', { syl: 3 }, { choose: 'KELEBEK' });
    const pic = stage.querySelector('.center.picrow > span.pic.big');
    assert.equal(pic.textContent, '🦋');
    assert.equal(stage.querySelector('.picrow button'), null);
    const chips = stage.querySelector('.chips');
    assert.deepEqual([...chips.children].map((c) => c.tagName + ':' + c.textContent),
      ['BUTTON:KE', 'SPAN:+', 'BUTTON:LE', 'SPAN:+', 'BUTTON:BEK']);
    chips.querySelectorAll('button.chip')[2].click();
    assert.deepEqual(g.spoken(), [['syllable', 'BEK']]);
    assert.equal(stage.querySelectorAll('.opt span.word-opt').length, 3);
    assert.equal(q.key, 'KELEBEK');
  });

  test('eksikHece hides the second syllable of a two-syllable word about seven times in ten', () => {
    let second = 0;
    const N = 300;
    const g = setup();
    for (let seed = 1; seed <= N; seed++) {
      g.reseed(seed);
      const { stage } = ask(g, 'eksikHece', { syl: 2 });
      const kids = [...stage.querySelector('.chips').children].map((c) => c.className);
      assert.deepEqual(kids.filter((c) => c.startsWith('chip')).length, 3);
      if (kids[2] === 'chip q') second++;
      else assert.equal(kids[0], 'chip q');
    }
    assert.ok(second > 0.62 * N && second < 0.78 * N, 'second syllable hidden ' + second + ' of ' + N);
  });

  test('eksikHece with three syllables can hide each of them', () => {
    const seen = new Set();
    const g = setup();
    for (let seed = 1; seed <= 40; seed++) {
      g.reseed(seed);
      const { stage } = ask(g, 'eksikHece', { syl: 3 });
      const chips = [...stage.querySelectorAll('.chips > .chip:not(.result)')];
      seen.add(chips.findIndex((c) => c.classList.contains('q')));
    }
    assert.deepEqual([...seen].sort(), [0, 1, 2]);
  });

  test('eksikHece never offers the missing syllable as a distractor, even when the word repeats it', () => {
    const g = setup();
    for (let seed = 1; seed <= 60; seed++) {
      for (const choose of ['BABA', 'KELEBEK', 'ANNE', undefined]) {
        const syl = choose === 'KELEBEK' ? 3 : 2;
        g.reseed(seed);
        const { stage } = ask(g, 'eksikHece', { syl }, { choose, ease: seed % 3 });
        const W = g.KZ.data.ALL_WORDS.find((w) => w.w === (choose || stage.querySelector('.chip.result').textContent));
        const gap = [...stage.querySelectorAll('.chips > .chip:not(.result)')].findIndex((c) => c.classList.contains('q'));
        const opts = texts(optButtons(stage));
        const where = W.w + ' seed ' + seed + ': ' + opts;
        assert.equal(opts.filter((o) => o === W.syl[gap]).length, 1, where);
        assert.equal(new Set(opts).size, opts.length, where);
      }
    }
  });

  test('eksikHece with a small pool, where the missing syllable would often be drawn, still leaves it out', () => {
    const g = setup();
    const W = (syl, pic) => ({ w: syl.join(''), syl, pic });
    const pool = [W(['BA', 'BA'], '👨'), W(['AN', 'NE'], '👩'), W(['KA', 'PI'], '🚪'), W(['Nİ', 'NE'], '👵')];
    g.KZ.data = Object.assign({}, g.KZ.data, { WORDS2: pool });
    for (let seed = 1; seed <= 40; seed++) {
      g.reseed(seed);
      const { q, stage } = ask(g, 'eksikHece', { syl: 2 });
      const s = solved(g, stage, q, q.key + ' seed ' + seed);
      const missing = s.values[s.right];
      const opts = texts(optButtons(stage));
      assert.equal(opts.length, 4);
      assert.equal(opts.filter((o) => o === missing).length, 1, q.key + ' seed ' + seed + ': ' + opts);
      assert.equal(new Set(opts).size, 4, opts.join());
    }
  });

  test('eksikHece: the picture speaks the word, chips speak in upper case, the gap fills as text', () => {
    const g = setup({ lowercase: true });
    const { q, stage } = ask(g, 'eksikHece', { syl: 3 }, { choose: 'KARINCA', ease: 2 });
    stage.querySelector('.picrow button.picbtn').click();
    assert.deepEqual(g.spoken(), [['word', 'KARINCA']]);
    assert.ok(stage.querySelector('.picbtn .spk'));
    const chips = [...stage.querySelectorAll('.chips button.chip')];
    chips.forEach((c) => c.click());
    const shown = chips.map((c) => c.textContent);
    assert.deepEqual(g.spoken(1).map((e) => e[1]), shown.map((t) => t.toLocaleUpperCase('tr')));
    assert.ok(shown.every((t) => t === lowerTr(t)));
    assert.ok(g.spoken(1).every((e) => ['KA', 'RIN', 'CA'].includes(e[1])), JSON.stringify(g.spoken(1)));
    assert.equal(stage.querySelector('.chip.result').textContent, 'karınca');
    rightButton(g, stage, q);
    const gap = stage.querySelector('.chip.q');
    const missing = ['KA', 'RIN', 'CA'][[...stage.querySelectorAll('.chips > .chip:not(.result)')].indexOf(gap)];
    optButtons(stage).find((b) => b.textContent === lowerTr(missing)).click();
    assert.equal(gap.textContent, lowerTr(missing));
    assert.ok(gap.classList.contains('filled'));
  });
});

describe('cumleOku', () => {
  test('the sentence words speak without punctuation and the read-along marks one word at a time', () => {
    const g = setup();
    const { stage } = ask(g, 'cumleOku', {}, { choose: 'ARI ÇİÇEĞE KONDU.' });
    const words = [...stage.querySelectorAll('.sentence > button.sw')];
    assert.deepEqual(texts(words), ['ARI', 'ÇİÇEĞE', 'KONDU.']);
    words[2].click();
    assert.deepEqual(g.spoken(), [['word', 'KONDU']]);
    stage.querySelector('.row.center button.btn.sky').click();
    assert.deepEqual(g.spoken(1), [['readWords', 'ARI ÇİÇEĞE KONDU.']]);
    g.audio.lastOnWord(1);
    assert.deepEqual(words.map((w) => w.classList.contains('hl')), [false, true, false]);
    g.audio.lastOnWord(2);
    assert.deepEqual(words.map((w) => w.classList.contains('hl')), [false, false, true]);
    g.audio.lastOnWord(-1);
    assert.deepEqual(words.map((w) => w.classList.contains('hl')), [false, false, false]);
    const grid = stage.querySelector('.opts');
    assert.ok(grid.classList.contains('pics'));
    assert.equal(grid.querySelectorAll('.opt > span.pic.scene').length, 3);
  });

  test('never offers a picture equal to the target\'s, even when other sentences share it', () => {
    const shared = '🐱💤';
    const fixture = [
      { t: 'KEDİ UYUYOR.', pic: shared },
      { t: 'KEDİ YATIYOR.', pic: shared },
      { t: 'PİSİ UYUYOR.', pic: shared },
      { t: 'AYI BAL YİYOR.', pic: '🐻🍯' },
      { t: 'GEMİ DENİZDE.', pic: '🚢🌊' },
    ];
    const g = setup();
    g.KZ.data = Object.assign({}, g.KZ.data, { SENTENCES: fixture });
    for (let seed = 1; seed <= 30; seed++) {
      g.reseed(seed);
      const { stage } = ask(g, 'cumleOku', {}, { choose: 'KEDİ UYUYOR.' });
      const pics = texts(optButtons(stage));
      assert.equal(pics.length, 3);
      assert.equal(pics.filter((p) => p === shared).length, 1, 'seed ' + seed + ': ' + pics);
    }
  });
});

// ---- arrangement games ------------------------------------------------------

const trayTiles = (stage) => [...stage.querySelectorAll('.tb-tray > .tile')];
const slotValues = (stage) => [...stage.querySelectorAll('.tb-slots > .slot')].map((s) => (s.firstElementChild ? s.firstElementChild.textContent : null));

// Taps tray tiles by label, in order, as a child filling the slots would.
function tapTiles(stage, labels) {
  for (const l of labels) {
    const t = trayTiles(stage).find((b) => b.textContent === l);
    assert.ok(t, 'no tile ' + l + ' in the tray: ' + texts(trayTiles(stage)));
    t.click();
  }
}

describe('arrangement games', () => {
  test('tile lists: the train and the sentence are reshuffled while in order, at most eight more times; letters never', () => {
    const g = setup();
    for (let seed = 1; seed <= 30; seed++) {
      g.reseed(seed);
      const t = ask(g, 'heceTreni', { syl: 3 }, { choose: 'KELEBEK' }).stage;
      assert.notDeepEqual(texts(trayTiles(t)), ['KE', 'LE', 'BEK'], 'seed ' + seed);
      assert.deepEqual(texts(trayTiles(t)).sort(), ['BEK', 'KE', 'LE']);
      const c = ask(g, 'cumleKur', {}, { choose: 'ARI ÇİÇEĞE KONDU.' }).stage;
      assert.notDeepEqual(texts(trayTiles(c)), ['ARI', 'ÇİÇEĞE', 'KONDU'], 'seed ' + seed);
      assert.deepEqual(texts(trayTiles(c)).sort(), ['ARI', 'KONDU', 'ÇİÇEĞE']);
    }
    // Random numbers near 1 make every Fisher–Yates shuffle keep the order.
    const IDENTITY = 0.9999;
    g.window.Math.random = sequence([IDENTITY, IDENTITY], 0);
    assert.deepEqual(texts(trayTiles(ask(g, 'heceTreni', { syl: 3 }, { choose: 'KELEBEK' }).stage)), ['LE', 'BEK', 'KE'],
      'an ordered first shuffle is shuffled again');
    g.window.Math.random = () => IDENTITY;
    assert.deepEqual(texts(trayTiles(ask(g, 'heceTreni', { syl: 3 }, { choose: 'KELEBEK' }).stage)), ['KE', 'LE', 'BEK'],
      'after eight more shuffles the order stands');
    g.window.Math.random = () => IDENTITY;
    assert.deepEqual(texts(trayTiles(ask(g, 'cumleKur', {}, { choose: 'AYI BAL YİYOR.' }).stage)), ['AYI', 'BAL', 'YİYOR']);
    g.window.Math.random = sequence([IDENTITY, IDENTITY, IDENTITY, IDENTITY, IDENTITY], 0);
    assert.deepEqual(texts(trayTiles(ask(g, 'kelimeYazma', {}, { choose: 'KARPUZ' }).stage)), ['K', 'A', 'R', 'P', 'U', 'Z'],
      'letters are shuffled once and may come out in order');
  });

  test('BABA and DEDE start in the right order and take either tile in either slot', async () => {
    for (const word of ['BABA', 'DEDE']) {
      const g = setup({ seed: 4 });
      const { q, stage } = ask(g, 'heceTreni', {}, { choose: word });
      const tiles = trayTiles(stage);
      assert.deepEqual(texts(tiles), [word.slice(0, 2), word.slice(0, 2)]);
      tiles[1].click();
      tiles[0].click();
      await g.clock.tickAsync(250);
      assert.deepEqual(q.answers.map((a) => a.ok), [true], word);
    }
  });

  test('kelimeYazma adds the first look-alike of the last letter at ease 0 for short words only', async () => {
    const cases = [
      ['ELMA', 0, ['A', 'E', 'E', 'L', 'M']],
      ['ELMA', 1, ['A', 'E', 'L', 'M']],
      ['ELMA', 2, ['A', 'E', 'L', 'M']],
      ['KEDİ', 0, ['D', 'E', 'I', 'K', 'İ']],
      ['KARPUZ', 0, ['A', 'K', 'P', 'R', 'U', 'Z']],
    ];
    for (const [word, ease, tiles] of cases) {
      const { stage } = ask(setup(), 'kelimeYazma', { syl: 2 }, { choose: word, ease });
      const all = texts([...stage.querySelectorAll('.tile')]);
      assert.deepEqual(all.sort(), tiles, word + ' ease ' + ease);
    }
    // Either E may take the first slot; the spare one stays in the tray.
    const g = setup({ seed: 9 });
    const { q, stage } = ask(g, 'kelimeYazma', {}, { choose: 'ELMA', ease: 0 });
    const es = trayTiles(stage).filter((b) => b.textContent === 'E');
    es[1].click();
    tapTiles(stage, ['L', 'M', 'A']);
    await g.clock.tickAsync(250);
    assert.deepEqual(q.answers.map((a) => a.ok), [true]);
    assert.deepEqual(trayTiles(stage), [es[0]]);
    assert.deepEqual(g.spoken().filter((e) => e[0] === 'letter').map((e) => e[1]), ['E', 'L', 'M', 'A']);
  });

  test('board classes, the locomotive, and prefilled fixed tiles by ease', () => {
    const cases = [
      ['heceTreni', { syl: 3 }, 'ARABA', ['train', 'wagon-slot', 'wagon'], [0, 0, 1]],
      ['kelimeYazma', {}, 'KEDİ', ['letters-board', 'letter-slot', 'letter-tile'], [0, 1, 1]],
      ['cumleKur', {}, 'AYI BAL YİYOR.', ['sentence-board', 'word-slot', 'word-tile'], [0, 1, 1]],
    ];
    for (const [game, p, choose, [board, slot, tile], prefill] of cases) {
      for (const ease of [0, 1, 2]) {
        const g = setup();
        const { stage } = ask(g, game, p, { choose, ease });
        const tb = stage.querySelector('div.board > .tb');
        assert.ok(tb.classList.contains(board), game);
        assert.ok([...stage.querySelectorAll('.slot')].every((s) => s.classList.contains(slot)), game);
        assert.ok([...stage.querySelectorAll('.tile')].every((s) => s.classList.contains(tile)), game);
        assert.equal(!!tb.querySelector(':scope > .loco'), game === 'heceTreni', game);
        const fixed = [...stage.querySelectorAll('.slot .tile.fixed')];
        assert.equal(fixed.length, prefill[ease], game + ' ease ' + ease);
        if (fixed.length) assert.equal(fixed[0].parentNode.dataset.i, '0');
      }
    }
    const g = setup();
    const pic = ask(g, 'cumleKur', {}, { choose: 'AYI BAL YİYOR.' }).stage.querySelector('.picrow .picbtn');
    assert.ok(pic.querySelector('span.pic.scene') && pic.querySelector('.spk'));
    pic.click();
    assert.deepEqual(g.spoken(), [['sentence', 'AYI BAL YİYOR.']]);
  });

  test('a right arrangement on the third try still counts as solved, with the train leaving', async () => {
    const g = setup();
    const { q, stage } = ask(g, 'heceTreni', {}, { choose: 'KEDİ' });
    for (let i = 0; i < 2; i++) {
      tapTiles(stage, ['Dİ', 'KE']);
      await g.clock.tickAsync(1000);
      assert.deepEqual(slotValues(stage), [null, null], 'wrong tiles are back in the tray');
    }
    assert.deepEqual(q.answers.map((a) => a.ok), [false, false]);
    const from = g.log.length;
    tapTiles(stage, ['KE', 'Dİ']);
    await g.clock.tickAsync(250);
    assert.deepEqual(q.answers.map((a) => a.ok), [false, false, true]);
    assert.ok(stage.querySelector('.tb').classList.contains('go'));
    const after = g.log.slice(from);
    assert.deepEqual(after.map((e) => [e.op, ...e.args]).filter((e) => e[0] !== 'syllable' && e[1] !== 'drop'),
      [['sfx', 'train'], ['readWord', 'KEDİ']]);
    assert.equal(q.answers[2].hold, after.find((e) => e.op === 'readWord').p);
  });

  test('after a reveal: the right order shown, the confirming speech, and no train or full stop', async () => {
    const cases = [
      ['heceTreni', 'KEDİ', ['Dİ', 'KE'], ['KE', 'Dİ'], ['readWord', 'KEDİ']],
      ['cumleKur', 'KEDİ UYUYOR.', ['UYUYOR', 'KEDİ'], ['KEDİ', 'UYUYOR'], ['sentence', 'KEDİ UYUYOR.']],
      ['kelimeYazma', 'ARI', ['R', 'I', 'A'], ['A', 'R', 'I'], ['readWord', 'ARI']],
    ];
    for (const [game, choose, wrong, right, speech] of cases) {
      const g = setup();
      const { q, stage } = ask(g, game, {}, { choose, ease: 0 });
      await g.clock.tickAsync(400);
      let from = 0;
      for (let i = 0; i < 3; i++) {
        from = g.log.length;
        tapTiles(stage, wrong);
        await g.clock.tickAsync(1000);
      }
      assert.deepEqual(q.answers.map((a) => a.ok), [false, false, false], game);
      assert.deepEqual(slotValues(stage), right, game);
      const slots = [...stage.querySelectorAll('.slot')];
      assert.ok(slots.every((s) => s.classList.contains('good') && s.classList.contains('reveal')), game);
      assert.ok(!stage.querySelector('.tb').classList.contains('go'), game);
      assert.ok(!stage.querySelector('.tb-slots').classList.contains('period'), game);
      const after = g.spoken(from);
      assert.ok(!after.some((e) => e[1] === 'train'), game);
      assert.deepEqual(after[after.length - 1], speech, game);
      // The extra letter of a short word stays in the tray after the reveal.
      if (game === 'kelimeYazma') assert.deepEqual(texts(trayTiles(stage)), ['İ']);
    }
  });

  test('cumleKur marks the full stop on success and confirms with the sentence', async () => {
    const g = setup();
    const { q, stage } = ask(g, 'cumleKur', {}, { choose: 'BU BİR ELMA.', ease: 0 });
    await g.clock.tickAsync(300);
    const from = g.log.length;
    tapTiles(stage, ['BU', 'BİR', 'ELMA']);
    assert.deepEqual(g.spoken(from).filter((e) => e[0] === 'word').map((e) => e[1]), ['BU', 'BİR', 'ELMA']);
    await g.clock.tickAsync(250);
    assert.ok(stage.querySelector('.tb-slots').classList.contains('period'));
    assert.deepEqual(q.answers.map((a) => a.ok), [true]);
    assert.equal(q.answers[0].hold, g.log[g.log.length - 1].p);
    assert.deepEqual(g.spoken(g.log.length - 1), [['sentence', 'BU BİR ELMA.']]);
  });
});

describe('harfYazma in jsdom', () => {
  test('a given letter is used as it is; the lower-case setting changes the glyph, not the item', () => {
    const g = setup({ lowercase: true });
    const { q, stage } = ask(g, 'harfYazma', { letter: 'İ' });
    assert.equal(q.picks.length, 0, 'no adaptive pick for a given letter');
    assert.deepEqual([q.kind, q.key], ['yazma', 'İ']);
    const guide = stage.querySelector('.trace-wrap > canvas.trace-guide');
    assert.ok(guide.painted.includes('i'), 'guide painted with ' + guide.painted);
    assert.ok(!guide.painted.includes('İ'));
    assert.ok(stage.querySelector('.trace-wrap > canvas.trace-guide + canvas.trace-draw'));
    assert.deepEqual(texts([...stage.querySelectorAll('.row.center > button')]), ['🔊 i', '🧽 Sil', '✅ Bitti']);
  });

  test('a letter outside the alphabet is refused with a clear error', () => {
    assert.throws(() => ask(setup(), 'harfYazma', { letter: 'W' }), /Bilinmeyen harf: W/);
  });

  test('"✅ Bitti" on an empty drawing speaks the hint and reports nothing', () => {
    const g = setup();
    const { q, stage } = ask(g, 'harfYazma', { letter: 'A' });
    g.clock.tick(400);
    const done = stage.querySelector('button.btn.grass');
    done.click();
    done.click();
    assert.deepEqual(g.spoken(1), [['text', 'Önce harfin üstünden geç'], ['text', 'Önce harfin üstünden geç']]);
    assert.equal(q.answers.length, 0);
    assert.equal(q.tries, 0);
  });

  test('the square follows the window', () => {
    const g = setup();
    const cases = [[440, 1000, 380], [360, 800, 300], [1200, 700, 294], [1920, 1080, 380]];
    for (const [w, h, s] of cases) {
      assert.equal(g.KZ.games.squareSize({ innerWidth: w, innerHeight: h }), s, w + '×' + h);
    }
  });
});
