'use strict';
// The rules of a round (KZ.session.model), without a page: the scripts run in
// a bare context with only a storage, a clock and a seeded Math.random. What
// a round did to the record is read back from storage.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { seeded, ROOT } = require('../helpers/game');

const KEY = 'kipraZunto.v1';
const START = Date.UTC(2026, 2, 10, 9);
// Values made in the context have its prototypes: compare them as JSON.
const plain = (v) => JSON.parse(JSON.stringify(v));

function bare(record) {
  const kept = new Map();
  if (record) kept.set(KEY, JSON.stringify(record));
  const clock = { now: START };
  const ctx = vm.createContext({
    console: { warn() {}, error() {}, log() {} },
    localStorage: {
      getItem: (k) => (kept.has(k) ? kept.get(k) : null),
      setItem: (k, v) => { kept.set(k, String(v)); },
      removeItem: (k) => { kept.delete(k); },
    },
    clock,
  });
  ctx.window = ctx;
  vm.runInContext('Date.now = function () { return clock.now; };', ctx);
  vm.runInContext('Math', ctx).random = seeded(1);
  for (const name of ['data', 'storage', 'ui', 'session']) {
    vm.runInContext(fs.readFileSync(path.join(ROOT, 'js', name + '.js'), 'utf8'), ctx, { filename: name + '.js' });
  }
  assert.equal(typeof ctx.document, 'undefined', 'no page');
  return {
    M: ctx.KZ.session.model,
    kinds: ctx.KZ.data.KINDS,
    clock,
    stored: () => (kept.has(KEY) ? JSON.parse(kept.get(KEY)) : null),
  };
}

const PLAN = [{ g: 'harfAvcisi' }, { g: 'dinleBul', p: { type: 'harf' } }];

// One question: names its item (unless item is null), gives the answers in
// turn and moves past it. Returns the replies and the ease it was asked at.
function question(M, r, answers, opts = {}) {
  const { q, ease } = M.ask(r);
  if (opts.item !== null) M.item(r, q, ...(opts.item || ['harf', 'A']));
  if (opts.tries !== undefined) M.tries(r, q, opts.tries);
  const replies = answers.map((ok) => M.answer(r, q, ok).reply);
  M.advance(r, q);
  return { replies, ease };
}

test('one question: replies, the star, and what the first answer counts', () => {
  const cases = [
    // [answers, tries allowed, replies, stars earned, first answer right?]
    [[true], undefined, ['ok'], 1, true],
    [[true, true, false], undefined, ['ok', 'closed', 'closed'], 1, true],
    [[false, true], undefined, ['retry', 'ok'], 1, false],
    [[false, false, true], undefined, ['retry', 'reveal', 'closed'], 0, false],
    [[false, false, false, true], 3, ['retry', 'retry', 'reveal', 'closed'], 0, false],
    [[false, true], 1, ['reveal', 'closed'], 0, false],
    [[false, false], 0, ['retry', 'reveal'], 0, false],
    [[false, false], 'iki', ['retry', 'reveal'], 0, false],
  ];
  for (const [answers, tries, replies, stars, right] of cases) {
    const why = JSON.stringify(answers) + ' with tries ' + tries;
    const { M, stored } = bare();
    const r = M.start({ title: 'x', plan: PLAN, total: 2 });
    assert.deepEqual(question(M, r, answers, { tries, item: ['hece', 'MA'] }).replies, replies, why);
    assert.deepEqual([r.stars, r.firstCorrect, r.firstWrong, plain(r.results)], [stars, +right, +!right, [right]], why);
    const s = stored();
    assert.deepEqual(s.items, { 'hece:MA': { c: +right, w: +!right, last: START } }, why);
    assert.deepEqual([s.stars, s.totalCorrect, s.totalWrong], [stars, +right, +!right], why);
  }
});

test('an answer to a question no longer open counts for nothing; no item named counts under genel:-', () => {
  const { M, stored } = bare();
  const r = M.start({ title: 'x', plan: PLAN, total: 3 });
  const { q } = M.ask(r);
  M.answer(r, q, true);
  M.advance(r, q);
  assert.equal(M.answer(r, q, true).reply, 'closed');
  assert.equal(M.advance(r, q), false, 'a question moves on once');
  M.item(r, q, 'harf', 'Z');
  assert.ok(!r.recent.includes('harf:Z'));
  question(M, r, [false, true], { item: null });
  assert.deepEqual(stored().items['genel:-'], { c: 1, w: 1, last: START }, 'both questions named no item');
  assert.equal(r.idx, 2);
  assert.equal(stored().stars, 2);
});

test('an item is counted under any kind of the table and refused under any other', () => {
  const { M, stored, kinds } = bare();
  const r = M.start({ title: 'x', plan: PLAN, total: 20 });
  const ids = plain(kinds.map((k) => k.id));
  for (const kind of ids) question(M, r, [false], { item: [kind, 'X'] });
  assert.deepEqual(Object.keys(stored().items), ids.map((k) => k + ':X'));
  for (const kind of ['ses', 'genel', 'Harf', '', undefined, null, '__proto__', 'toString']) {
    const { q } = M.ask(r);
    assert.throws(() => M.item(r, q, kind, 'X'), /Bilinmeyen öğe türü/, String(kind));
    assert.equal(q.kind, null, String(kind));
  }
  assert.equal(Object.keys(stored().items).length, ids.length, 'nothing counted for a refused kind');
});

test('a star that reaches a companion says which', () => {
  const { M } = bare({ stars: 19 });
  const r = M.start({ title: 'x', plan: PLAN, total: 3 });
  const { q } = M.ask(r);
  const out = M.answer(r, q, true);
  assert.deepEqual(plain([out.reply, out.star, out.newly.map((c) => c.id)]), ['ok', true, ['tilki']]);
  assert.deepEqual(plain(M.answer(r, q, true)), { reply: 'closed', star: false, newly: [] });
});

test('easing: the level\'s own, one more while the last two questions ended without a right answer', () => {
  const cases = [
    // [level easing, answers of each question, ease offered at each question]
    [0, [[false, false], [false, false], [true], [true]], [0, 0, 1, 0]],
    [1, [[false, false], [false, false], [false, true], [false, false]], [1, 1, 2, 1]],
    [2, [[false, false], [false, false], [false, false]], [2, 2, 2]],
    [0, [[false, false], [true], [false, false], [false, true]], [0, 0, 0, 0]],
    [0, [[false, true], [false, false], [false, false], [false, false]], [0, 0, 0, 1]],
  ];
  for (const [levelEase, questions, eases] of cases) {
    const { M } = bare({ levelEase: { 3: levelEase } });
    const r = M.start({ title: 'x', plan: PLAN, total: 10, levelId: 3 });
    const seen = questions.map((answers) => question(M, r, answers).ease);
    assert.deepEqual(seen, eases, JSON.stringify([levelEase, questions]));
  }
  // A practice round starts from ease 0 whatever the levels' easing.
  const { M } = bare({ levelEase: { 3: 2 } });
  assert.equal(M.ask(M.start({ title: 'x', plan: PLAN, total: 2 })).ease, 0);
  const opts = [[0, 4, 4], [1, 4, 3], [2, 4, 2], [2, 3, 2], [1, 2, 2], [0, 2, 2]];
  for (const [ease, n, want] of opts) assert.equal(M.opt(ease, n), want, 'opt ' + ease + ', ' + n);
});

// Plays a whole round: the first `right` questions right at once, the rest
// right at the second try; `sec` seconds pass.
function playRound(M, clock, r, right, sec) {
  for (let i = 0; i < r.total; i++) question(M, r, i < right ? [true] : [false, true]);
  clock.now += sec * 1000;
  assert.equal(M.done(r), true);
  return M.finish(r);
}

test('finishing a round: pass mark, badge, bonus, easing, open level and history', () => {
  const cases = [
    { name: '7 of 10 at 70 passes with the first badge', level: 3, right: 7,
      before: { unlocked: 3, levelEase: { 3: 1 } },
      out: { passed: true, firstBadge: true, pct: 70, bonus: 5, ease: 0 }, unlocked: 4, badge: true },
    { name: '6 of 10 at 70 fails and eases the level', level: 3, right: 6,
      before: { unlocked: 3, levelEase: { 3: 1 } },
      out: { passed: false, firstBadge: false, pct: 60, bonus: 0, ease: 2 }, unlocked: 3, badge: false },
    { name: 'easing stays at 2', level: 3, right: 0, before: { unlocked: 3, levelEase: { 3: 2 } },
      out: { passed: false, firstBadge: false, pct: 0, bonus: 0, ease: 2 }, unlocked: 3, badge: false },
    { name: '7 of 10 at 80 fails', level: 2, right: 7, before: { settings: { passPct: 80 } },
      out: { passed: false, firstBadge: false, pct: 70, bonus: 0, ease: 1 }, unlocked: 1, badge: false },
    { name: 'a later pass earns the smaller bonus and keeps the badge time', level: 2, right: 10,
      before: { unlocked: 5, badges: { 2: 7 } },
      out: { passed: true, firstBadge: false, pct: 100, bonus: 2, ease: 0 }, unlocked: 5, badge: 7 },
    { name: 'with only the first group of letters, a pass opens past the level they cannot serve yet', level: 2,
      right: 10, before: { unlocked: 2, settings: { letters: 'AEİLNT' } },
      out: { passed: true, firstBadge: true, pct: 100, bonus: 5, ease: 0 }, unlocked: 4, badge: true },
    { name: 'the last level opens nothing more', level: 7, right: 9, before: { unlocked: 7 },
      out: { passed: true, firstBadge: true, pct: 90, bonus: 5, ease: 0 }, unlocked: 7, badge: true },
    { name: 'a practice round changes no level', level: null, right: 10, before: { unlocked: 2, levelEase: { 1: 1 } },
      out: { passed: null, firstBadge: false, pct: 100, bonus: 0, ease: null }, unlocked: 2, badge: false },
  ];
  for (const c of cases) {
    const { M, clock, stored } = bare(Object.assign({ stars: 3 }, c.before));
    const r = M.start({ title: 'Tur', plan: PLAN, total: 10, levelId: c.level });
    const out = playRound(M, clock, r, c.right, 17);
    assert.deepEqual(plain(Object.assign({}, out, { newly: undefined })), c.out, c.name);
    const s = stored();
    assert.equal(s.stars, 3 + 10 + c.out.bonus, c.name);
    assert.equal(s.unlocked, c.unlocked, c.name);
    const badge = c.level === null ? undefined : s.badges[c.level];
    if (c.badge === true) assert.equal(badge, START + 17000, c.name);
    else assert.equal(badge, c.badge === false ? undefined : c.badge, c.name);
    if (c.level !== null) assert.equal(s.levelEase[c.level], c.out.ease, c.name);
    else assert.deepEqual(s.levelEase, c.before.levelEase, c.name);
    assert.deepEqual(s.history, [{ t: START + 17000, mode: 'Tur', level: c.level, c: c.right, w: 10 - c.right,
      total: 10, sec: 17, passed: c.out.passed, stars: 10 }], c.name);
  }
  // The bonus that reaches a companion says which.
  const { M, clock } = bare({ stars: 5 });
  const out = playRound(M, clock, M.start({ title: 'x', plan: PLAN, total: 10, levelId: 1 }), 10, 1);
  assert.deepEqual(plain(out.newly.map((ch) => ch.id)), ['tilki']);
});

test('starting: the plan is checked first, every copy of it is shuffled, a level round is counted', () => {
  const { M, stored } = bare({ levelPlays: { 4: 2 }, levelEase: { 4: 1 } });
  const bad = [null, { plan: [], total: 3 }, { total: 3 }, { plan: PLAN, total: 0 }, { plan: PLAN, total: 'x' }];
  for (const conf of bad) assert.throws(() => M.start(conf), /^(TypeError|RangeError): Tur başlatılamadı/);
  assert.equal(stored().levelPlays[4], 2, 'a refused round is not counted');
  const plan = [{ g: 'a' }, { g: 'b' }, { g: 'c' }];
  const r = M.start({ title: 7, plan, total: 7, levelId: '4' });
  assert.deepEqual([r.title, r.levelId, r.total, r.idx, r.baseEase, r.t0], ['7', 4, 7, 0, 1, START]);
  const names = r.seq.map((x) => x.g);
  for (const part of [names.slice(0, 3), names.slice(3, 6)]) assert.deepEqual([...part].sort(), ['a', 'b', 'c']);
  assert.ok(['a', 'b', 'c'].includes(names[6]));
  assert.equal(stored().levelPlays[4], 3);
  M.start({ title: 'x', plan, total: 2 });
  assert.equal(stored().levelPlays[4], 3, 'a practice round is not counted');
  assert.deepEqual(plain(M.ask(r)).step, plain(r.seq[0]));
});

test('quitting leaves a partial history entry once a question is behind', () => {
  const { M, clock, stored } = bare();
  const r = M.start({ title: 'Seviye 2', plan: PLAN, total: 10, levelId: 2 });
  question(M, r, [false, false], { item: null });
  M.ask(r);
  assert.equal(M.quit(Object.assign({}, r, { idx: 0 })), false);
  assert.deepEqual(stored().history, []);
  question(M, r, [true]);
  question(M, r, [false, true]);
  clock.now += 11000;
  assert.equal(M.quit(r), true);
  assert.deepEqual(stored().history, [{ t: START + 11000, mode: 'Seviye 2 (yarıda bırakıldı)', level: 2, c: 1, w: 2,
    total: 3, sec: 11, passed: null, stars: 2 }]);
  assert.deepEqual([stored().levelEase, stored().badges, stored().unlocked], [{}, {}, 1], 'quitting judges nothing');
});

test('a question whose game failed is closed without counting', () => {
  const { M, stored } = bare();
  const r = M.start({ title: 'x', plan: PLAN, total: 2 });
  const { q } = M.ask(r);
  M.skip(r, q);
  assert.equal(M.answer(r, q, true).reply, 'closed');
  M.advance(r, q);
  question(M, r, [true]);
  const out = M.finish(r);
  assert.deepEqual([out.pct, r.firstCorrect, r.firstWrong, r.stars], [50, 1, 0, 1]);
  assert.deepEqual(Object.keys(stored().items), ['harf:A']);
});
