'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');

const DAY = 86400000;

/**
 * A page with the real content, store, ui helpers and engine, and recording
 * fakes for the speech, the generators, the screens and the app shell. Every
 * generator names the item given by `item` (or none) and leaves answering to
 * the test.
 */
function setup(opts = {}) {
  const calls = { sfx: [], praise: [], stop: 0, active: [], go: [], end: [], popup: [], gen: [] };
  const env = { calls, popupReply: null };
  const gen = (name) => (stage, ctx, api, p) => {
    const call = { name, stage, ctx, api, p };
    calls.gen.push(call);
    if (opts.games && opts.games[name]) return opts.games[name](stage, ctx, api, p, call);
    const it = opts.item === undefined ? ['harf', 'A'] : opts.item;
    if (it) api.item(it[0], it[1]);
    stage.innerHTML = '<button class="opt">A</button>';
  };
  // Whatever game a plan names gets a stand-in, so a new game needs no entry here.
  const made = Object.assign({}, opts.extraGames);
  const games = new Proxy(made, {
    get(t, name) {
      if (typeof name !== 'string' || (opts.missing || []).includes(name)) return undefined;
      if (!Object.prototype.hasOwnProperty.call(t, name)) t[name] = gen(name);
      return t[name];
    },
  });
  const fakes = {
    audio: {
      stop() { calls.stop++; },
      sfx(n) { calls.sfx.push(n); },
      praise(t) { calls.praise.push(t); return Promise.resolve(); },
      text() { return Promise.resolve(); },
    },
    games,
    screens: {
      sessionEnd(done, r) { calls.end.push({ done, r, at: env.clock.now }); },
      unlockPopup(chars) {
        calls.popup.push(chars);
        return env.popupReply || Promise.resolve();
      },
    },
    app: { setActive(b) { calls.active.push(b); }, go(n) { calls.go.push(n); } },
  };
  const g = loadGame({ only: ['data', 'storage', 'ui', 'session'], fakes, record: opts.record, seed: opts.seed, now: opts.now });
  return Object.assign(env, g, {
    S: g.KZ.session,
    rec: () => g.KZ.store.get(),
    last: () => calls.gen[calls.gen.length - 1],
    bubble: () => g.document.getElementById('bubble').textContent,
    dots: () => [...g.document.querySelectorAll('#app .dots i')].map((d) => d.className),
  });
}

// Answers the current question with the given tries (true = right) and lets
// the engine move on. Returns the engine's replies.
async function play(env, tries) {
  const q = env.last();
  const replies = tries.map((ok) => q.api.answer(ok));
  await env.clock.tickAsync(tries[tries.length - 1] ? 1700 : 3300);
  return replies;
}

// Plays a whole round: `firstRight` questions right at once, the rest right
// on the second try.
async function playRound(env, firstRight) {
  const total = env.S.current().total;
  for (let i = 0; i < total; i++) await play(env, i < firstRight ? [true] : [false, true]);
}

function countGames(seq) {
  const n = {};
  seq.forEach((s) => { n[s.g] = (n[s.g] || 0) + 1; });
  return n;
}

test('level rounds mix their plan: each copy of the plan shuffled, cut at ten questions', () => {
  const seen = new Set();
  for (const seed of [1, 2, 3, 4, 5, 6]) {
    const env = setup({ seed });
    for (let k = 0; k < 12; k++) {
      env.S.startLevel(1);
      const n = countGames(env.S.current().seq);
      assert.equal(env.S.current().seq.length, 10);
      assert.ok(n.harfAvcisi >= 4 && n.harfAvcisi <= 6, 'harfAvcisi ' + n.harfAvcisi);
      assert.ok(n.dinleBul >= 2 && n.dinleBul <= 3 && n.harfYazma >= 2 && n.harfYazma <= 3);
      seen.add(n.harfAvcisi);
      for (const id of [4, 5]) {
        env.S.startLevel(id);
        assert.deepEqual(Object.values(countGames(env.S.current().seq)), [2, 2, 2, 2, 2]);
      }
    }
    assert.equal(env.rec().levelPlays[1], 12);
  }
  // Only a real shuffle of the third copy gives every possible count.
  assert.deepEqual([...seen].sort(), [4, 5, 6]);
});

test('a round draws its frame and calls the generator with the step parameters', async () => {
  const env = setup({ record: { stars: 12 } });
  env.S.startLevel(2);
  const { document } = env;
  assert.equal(document.querySelector('.gs-title').textContent, 'Seviye 2: İki Sesi Birleştir');
  assert.equal(document.getElementById('starCount').textContent, '12');
  assert.equal(document.querySelector('#gsHome').getAttribute('aria-label'), 'Ana sayfa');
  assert.ok(document.querySelector('.game-screen #stage.stage.enter'));
  assert.equal(env.bubble(), 'Hadi başlayalım, dedektif!');
  assert.deepEqual(env.dots(), ['now', '', '', '', '', '', '', '', '', '']);
  assert.deepEqual(env.calls.active, [true]);
  const first = env.last();
  assert.equal(first.stage, document.getElementById('stage'));
  assert.deepEqual({ ...first.p }, first.name === 'sesBirlestir' ? { n: 2 } : { type: 'hece2' });
  // A practice item without parameters gets an empty parameter record, and
  // a title from outside is shown as text.
  env.S.practice({ g: 'heceOku', name: '<b>Oku</b>' }, null);
  assert.equal(document.querySelector('.gs-title').textContent, '<b>Oku</b>');
  assert.deepEqual({ ...env.last().p }, {});
  assert.equal(env.S.current().total, 8);
  assert.ok(env.S.current().seq.every((s) => s.g === 'heceOku'));
  // After a right answer the counter catches up 700 ms later.
  env.last().api.answer(true);
  assert.equal(document.getElementById('starCount').textContent, '12');
  await env.clock.tickAsync(700);
  assert.equal(document.getElementById('starCount').textContent, '13');
});

test('only the first answer counts in the statistics; a second-try answer still earns a star', async () => {
  const env = setup({ item: ['hece', 'MA'] });
  env.S.practice({ g: 'sesBirlestir', p: { n: 2 }, name: 'Birleştir' });
  const { api } = env.last();
  assert.equal(api.answer(false), 'retry');
  assert.ok(env.KZ.data.MOTIVATE.includes(env.bubble()));
  assert.equal(api.answer(true), 'ok');
  assert.ok(env.KZ.data.PRAISE.map((p) => p + ' ⭐').includes(env.bubble()));
  assert.equal(api.answer(true), 'closed');
  assert.equal(api.answer(false), 'closed');
  const rec = env.rec();
  assert.deepEqual([rec.items['hece:MA'].c, rec.items['hece:MA'].w], [0, 1]);
  assert.deepEqual([rec.totalCorrect, rec.totalWrong, rec.stars], [0, 1, 1]);
  const r = env.S.current();
  assert.deepEqual([r.firstCorrect, r.firstWrong, r.stars], [0, 1, 1]);
  assert.deepEqual(env.calls.sfx, ['yes']);
  await env.clock.tickAsync(250);
  assert.deepEqual(env.calls.sfx, ['yes', 'star']);
  // Without a hold the engine speaks the praise phrase it showed.
  assert.deepEqual(env.calls.praise, [env.bubble().replace(' ⭐', '')]);
  await env.clock.tickAsync(1400);
  assert.equal(env.calls.gen.length, 2);
  assert.deepEqual(env.dots().slice(0, 2), ['try', 'now']);
});

test('a question that names no item is recorded under genel:-', async () => {
  const env = setup({ item: null });
  env.S.practice({ g: 'harfAvcisi', name: 'x', total: 2 });
  await play(env, [true]);
  assert.deepEqual([env.rec().items['genel:-'].c, env.rec().items['genel:-'].w], [1, 0]);
});

test('tries sets the wrong answers allowed before the reveal', async () => {
  const env = setup({ games: { harfYazma: (s, c, api) => { api.item('yazma', 'B'); api.tries(3); } } });
  env.S.practice({ g: 'harfYazma', name: 'B', total: 2 });
  const { api } = env.last();
  assert.deepEqual([false, false, false, true].map((ok) => api.answer(ok)), ['retry', 'retry', 'reveal', 'closed']);
  assert.ok(env.KZ.data.REVEAL.includes(env.bubble()));
  await env.clock.tickAsync(3200);
  assert.equal(env.calls.gen.length, 2);
  assert.equal(env.rec().stars, 0);
  assert.deepEqual(env.dots(), ['try', 'now']);
});

test('the reveal moves on after 3200 ms, not before', async () => {
  const env = setup();
  env.S.practice({ g: 'harfAvcisi', name: 'x', total: 3 });
  const { api } = env.last();
  assert.deepEqual([api.answer(false), api.answer(false)], ['retry', 'reveal']);
  assert.ok(env.KZ.data.REVEAL.includes(env.bubble()));
  await env.clock.tickAsync(3199);
  assert.equal(env.calls.gen.length, 1);
  await env.clock.tickAsync(1);
  assert.equal(env.calls.gen.length, 2);
});

test('the engine waits for the hold and its minimum pause, then 350 ms more', async () => {
  const env = setup();
  env.S.practice({ g: 'harfAvcisi', name: 'x', total: 3 });
  let speak;
  const hold = new Promise((res) => { speak = res; });
  assert.equal(env.last().api.answer(true, hold), 'ok');
  await env.clock.tickAsync(5000);
  assert.equal(env.calls.gen.length, 1, 'moved on before the hold ended');
  assert.deepEqual(env.calls.praise, [], 'praise spoken over the hold');
  speak();
  await env.clock.tickAsync(349);
  assert.equal(env.calls.gen.length, 1);
  await env.clock.tickAsync(1);
  assert.equal(env.calls.gen.length, 2);
  // A failing hold ends the wait just the same, after the minimum pause.
  env.last().api.answer(true, Promise.reject(new Error('ses yok')));
  await env.clock.tickAsync(1649);
  assert.equal(env.calls.gen.length, 2);
  await env.clock.tickAsync(1);
  assert.equal(env.calls.gen.length, 3);
});

test('the adaptive weights follow the child record', () => {
  const now = Date.UTC(2026, 2, 10, 9);
  const items = {
    'hece:MA': { c: 5, w: 0, last: now },
    'hece:ME': { c: 5, w: 0, last: now - DAY },
    'hece:AN': { c: 1, w: 3, last: now },
    'hece:EN': { c: 1, w: 3, last: now - 3 * DAY },
    'hece:EL': { c: 0, w: 1, last: now },
    'hece:AL': { c: 2, w: 2, last: now - DAY / 2 },
  };
  const env = setup({ record: { items }, now });
  const cases = [
    ['MA', 1.25], ['ME', 1.85], ['AN', 5.8], ['EN', 6.4], ['EL', 5.75],
    ['AL', 1 + 5 * 2.3 / 5 + 0.3], ['OK', 1.8],
  ];
  for (const [key, want] of cases) {
    assert.ok(Math.abs(env.S.itemWeight('hece', key) - want) < 1e-9, key + ': ' + env.S.itemWeight('hece', key));
  }
  // A key named by a question of the running round weighs 3 % as much.
  env.S.practice({ g: 'heceOku', name: 'x' });
  env.last().api.item('hece', 'EL');
  assert.ok(Math.abs(env.S.itemWeight('hece', 'EL') - 5.75 * 0.03) < 1e-9);
  assert.ok(Math.abs(env.S.itemWeight('harf', 'EL') - 1.8) < 1e-9, 'the kind is part of the key');
});

test('the adaptive draw walks the weights in list order', () => {
  const now = Date.UTC(2026, 2, 10, 9);
  const env = setup({ record: { items: { 'kelime:KEDİ': { c: 0, w: 1, last: now } } }, now });
  const list = [{ w: 'ARI' }, { w: 'KEDİ' }, { w: 'MASA' }];
  const byText = (x) => x.w;
  // Weights 1.8, 5.75, 1.8: sum 9.35.
  const cases = [[0, 'ARI'], [1.79 / 9.35, 'ARI'], [1.81 / 9.35, 'KEDİ'], [7.54 / 9.35, 'KEDİ'],
    [7.56 / 9.35, 'MASA'], [0.999999, 'MASA']];
  for (const [r, want] of cases) {
    env.window.Math.random = () => r;
    assert.equal(env.S.adaptivePick(list, 'kelime', byText).w, want, 'r = ' + r);
  }
  env.window.Math.random = () => 0.5;
  assert.equal(env.S.adaptivePick(['A'], 'harf'), 'A');
  // The context's pick is the same rule.
  env.S.practice({ g: 'heceOku', name: 'x' });
  assert.equal(env.last().ctx.pick(list, 'kelime', byText).w, 'KEDİ');
});

test('easing: two questions with a wrong try in a row make the next one easier', async () => {
  const env = setup({ record: { levelEase: { 3: 1 } } });
  env.S.startLevel(3);
  const ease = () => env.last().ctx.ease;
  assert.equal(ease(), 1);
  assert.deepEqual([3, 4, 2].map(env.last().ctx.opt), [2, 3, 2]);
  await play(env, [false, false]);
  await play(env, [false, false]);
  assert.equal(ease(), 2);
  assert.deepEqual([3, 4].map(env.last().ctx.opt), [2, 2]);
  // A question solved on the second try ends the run of wrong answers.
  await play(env, [false, true]);
  assert.equal(ease(), 1);
  await play(env, [false, false]);
  assert.equal(ease(), 1);

  const hard = setup({ record: { levelEase: { 2: 2 } } });
  hard.S.startLevel(2);
  await play(hard, [false, false]);
  await play(hard, [false, false]);
  assert.equal(hard.last().ctx.ease, 2);
  assert.deepEqual([4, 3].map(hard.last().ctx.opt), [2, 2]);
  // Practice rounds start from ease 0 whatever the levels' easing.
  hard.S.practice({ g: 'harfAvcisi', name: 'x' });
  assert.equal(hard.last().ctx.ease, 0);
  assert.deepEqual([4, 3].map(hard.last().ctx.opt), [4, 3]);
});

test('finishing a level: pass mark, easing, badge, unlocked level, history and bonus', async (t) => {
  const cases = [
    { name: '7 of 10 at 70 passes', right: 7, pass: 70, ease: 1, passed: true, pct: 70, newEase: 0 },
    { name: '6 of 10 at 70 fails', right: 6, pass: 70, ease: 1, passed: false, pct: 60, newEase: 2 },
    { name: 'easing never above 2', right: 0, pass: 70, ease: 2, passed: false, pct: 0, newEase: 2 },
    { name: '7 of 10 at 80 fails', right: 7, pass: 80, ease: 0, passed: false, pct: 70, newEase: 1 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const env = setup({ record: { stars: 3, unlocked: 3, levelEase: { 3: c.ease }, settings: { passPct: c.pass } } });
      env.S.startLevel(3);
      const t0 = env.clock.now;
      await playRound(env, c.right);
      const rec = env.rec();
      assert.equal(env.S.current(), null);
      assert.equal(env.calls.end.length, 1);
      const { done, r } = env.calls.end[0];
      assert.equal(r.passed, c.passed);
      assert.equal(r.pct, c.pct);
      assert.equal(rec.levelEase[3], c.newEase);
      assert.equal(done.levelId, 3);
      assert.equal(done.stars, 10);
      const bonus = c.passed ? 5 : 0;
      assert.deepEqual([r.bonus, r.firstBadge], [bonus, c.passed]);
      assert.equal(rec.stars, 3 + 10 + bonus);
      assert.equal(rec.unlocked, c.passed ? 4 : 3);
      assert.equal('3' in rec.badges, c.passed);
      assert.deepEqual(env.calls.active, [true, false]);
      // Ten questions, each moving on 1650 ms after its answer, the next
      // answered 50 ms later: the last one ends 16.95 s after the start.
      assert.equal(env.calls.end[0].at - t0, 9 * 1700 + 1650);
      const h = rec.history[0];
      assert.deepEqual({ ...h, t: 0 }, {
        t: 0, mode: 'Seviye 3: Hece Okuma', level: 3, c: c.right, w: 10 - c.right, total: 10,
        sec: 17, passed: c.passed, stars: 10,
      });
    });
  }
});

test('badges and the unlocked level are written once; later passes earn the smaller bonus', async () => {
  const env = setup({ record: { unlocked: 6 } });
  env.S.startLevel(3);
  await playRound(env, 10);
  const first = env.rec().badges[3];
  assert.equal(typeof first, 'number');
  assert.equal(env.rec().unlocked, 6, 'a pass never lowers the open level');
  env.clock.tick(DAY);
  env.S.startLevel(3);
  await playRound(env, 8);
  assert.equal(env.rec().badges[3], first);
  const r = env.calls.end[1].r;
  assert.deepEqual([r.passed, r.firstBadge, r.bonus], [true, false, 2]);
  assert.equal(env.rec().stars, 10 + 5 + 10 + 2);
  env.S.startLevel(7);
  await playRound(env, 10);
  assert.equal(env.rec().unlocked, 7);
  assert.equal(env.calls.end[2].r.bonus, 5);
});

test('a practice round changes no level, badge or easing and gets no bonus', async () => {
  const env = setup({ record: { levelEase: { 1: 1 } } });
  env.S.practice({ g: 'harfAvcisi', name: 'Harf Avcısı', total: 2 });
  await playRound(env, 0);
  const { done, r } = env.calls.end[0];
  assert.deepEqual({ ...r, newly: [...r.newly] }, { passed: null, firstBadge: false, pct: 0, bonus: 0, newly: [] });
  assert.equal(done.levelId, null);
  const rec = env.rec();
  assert.deepEqual([rec.levelEase[1], rec.unlocked, Object.keys(rec.badges).length, rec.stars], [1, 1, 0, 2]);
  assert.deepEqual({ ...rec.history[0], t: 0, sec: 0 },
    { t: 0, mode: 'Harf Avcısı', level: null, c: 0, w: 2, total: 2, sec: 0, passed: null, stars: 2 });
  assert.equal(rec.levelPlays[1], undefined);
});

test('quitting: no history during the first question, a partial entry later', async () => {
  const env = setup();
  env.S.startLevel(2);
  const open = env.last().api;
  env.document.getElementById('gsHome').click();
  assert.equal(env.S.current(), null);
  assert.equal(env.rec().history.length, 0);
  // A press that lands after leaving counts for nothing.
  assert.equal(open.answer(true), 'closed');
  assert.deepEqual([env.rec().stars, Object.keys(env.rec().items).length], [0, 0]);
  assert.deepEqual(env.calls.go, ['map']);
  assert.deepEqual(env.calls.active, [true, false]);
  assert.equal(env.rec().levelPlays[2], 1);

  env.S.startLevel(2);
  await play(env, [true]);
  await play(env, [false, true]);
  await play(env, [false, false]);
  env.clock.tick(4000);
  env.S.quit();
  const h = env.rec().history[0];
  assert.deepEqual({ ...h, t: 0 }, {
    t: 0, mode: 'Seviye 2: İki Sesi Birleştir (yarıda bırakıldı)', level: 2, c: 1, w: 2, total: 3,
    sec: 11, passed: null, stars: 2,
  });
  assert.equal(env.rec().levelEase[2], undefined);
  assert.equal(env.rec().unlocked, 1);
  assert.equal(env.rec().levelPlays[2], 2);
  // A practice round leaves through its own exit.
  let back = 0;
  env.S.practice({ g: 'harfAvcisi', name: 'x' }, () => { back++; });
  env.S.quit();
  assert.equal(back, 1);
  assert.equal(env.calls.stop, 6);
});

test('late timers after quit or a new round do nothing', async (t) => {
  const leave = {
    'quit': (env) => env.S.quit(),
    'a new round': (env) => env.S.practice({ g: 'cumleKur', name: 'yeni' }),
  };
  for (const [how, act] of Object.entries(leave)) {
    await t.test(how + ' after a right answer and after a reveal', async () => {
      for (const tries of [[true], [false, false]]) {
        // 19 stars: the right answer unlocks a companion whose pop-up must not come.
        const env = setup({ record: { stars: 19 } });
        env.S.startLevel(1);
        const old = env.last();
        tries.forEach((ok) => old.api.answer(ok));
        act(env);
        const gens = env.calls.gen.length;
        const r = env.S.current();
        await env.clock.tickAsync(10000);
        assert.equal(env.calls.gen.length, gens, 'a late timer built a question');
        assert.equal(env.calls.end.length, 0);
        assert.equal(env.calls.popup.length, 0);
        if (r) assert.equal(r.idx, 0, 'a late timer moved the new round on');
        assert.equal(old.api.answer(true), 'closed');
        old.api.item('harf', 'Z');
        assert.ok(!r || !r.recent.includes('harf:Z'));
      }
    });
  }
});

test('a generator that throws or is missing gives the notice and the round moves on', async (t) => {
  const broken = {
    throws: { extraGames: { harfAvcisi: () => { throw new Error('çizilemedi'); } } },
    missing: { missing: ['harfAvcisi'] },
    // Its answers would be counted where no report shows them.
    'names a kind no report knows': { item: ['ses', 'KEDİ'] },
  };
  for (const [how, opts] of Object.entries(broken)) {
    await t.test(how, async () => {
      const env = setup(opts);
      env.S.start({ title: 'Karışık', plan: [{ g: 'harfAvcisi' }], total: 2 });
      const stage = env.document.getElementById('stage');
      assert.equal(stage.textContent, 'Bu soru açılamadı, bir sonrakine geçiyoruz…');
      assert.ok(stage.querySelector('p.center'));
      assert.equal(env.logs.error.length, 1);
      assert.equal(env.S.current().idx, 0);
      await env.clock.tickAsync(1199);
      assert.equal(env.S.current().idx, 0);
      await env.clock.tickAsync(1);
      assert.equal(env.S.current().idx, 1);
      assert.deepEqual(env.dots(), ['try', 'now']);
      await env.clock.tickAsync(1200);
      // Failed questions count against the percentage and in no statistic.
      const { r, done } = env.calls.end[0];
      assert.deepEqual([r.pct, done.firstCorrect, done.firstWrong], [0, 0, 0]);
      assert.deepEqual(Object.keys(env.rec().items), []);
    });
  }
});

test('a failed question is skipped after quit only if the round is still there', async () => {
  const env = setup({ missing: ['harfAvcisi'] });
  env.S.start({ title: 'x', plan: [{ g: 'harfAvcisi' }], total: 3 });
  env.S.quit();
  await env.clock.tickAsync(5000);
  assert.equal(env.calls.end.length, 0);
  assert.equal(env.rec().history.length, 0);
});

test('a companion unlocked by an answer is offered before the next question', async () => {
  const env = setup({ record: { stars: 19 } });
  env.S.practice({ g: 'harfAvcisi', name: 'x', total: 2 });
  let close;
  env.popupReply = new Promise((res) => { close = res; });
  env.last().api.answer(true);
  await env.clock.tickAsync(1650);
  assert.deepEqual(env.calls.popup.map((l) => [...l].map((c) => c.id)), [['tilki']]);
  await env.clock.tickAsync(10000);
  assert.equal(env.calls.gen.length, 1, 'the next question came over the pop-up');
  close();
  await env.clock.tickAsync(0);
  assert.equal(env.calls.gen.length, 2);
  // A pop-up closed after the child left the round does not start a question.
  env.popupReply = new Promise((res) => { close = res; });
  env.rec().stars = 44;
  env.rec().seenChars = env.rec().seenChars.filter((id) => id !== 'panda');
  env.last().api.answer(true);
  await env.clock.tickAsync(1650);
  assert.equal(env.calls.popup.length, 2);
  env.S.quit();
  close();
  await env.clock.tickAsync(5000);
  assert.equal(env.calls.gen.length, 2);
  assert.equal(env.calls.end.length, 0);
});

test('a companion unlocked by the bonus goes to the round-end screen', async () => {
  const env = setup({ record: { stars: 5 } });
  env.S.startLevel(1);
  await playRound(env, 10);
  assert.equal(env.rec().stars, 20);
  assert.equal(env.calls.popup.length, 0);
  assert.deepEqual([...env.calls.end[0].r.newly].map((c) => c.id), ['tilki']);
  assert.equal(env.rec().history[0].stars, 10);
});

test('a round cannot start without a plan or a question', () => {
  const env = setup();
  for (const conf of [{ title: 'x', plan: [], total: 3 }, { title: 'x', total: 3 }, { title: 'x', plan: [{ g: 'heceOku' }], total: 0 }]) {
    assert.throws(() => env.S.start(conf), /Tur başlatılamadı/);
  }
  assert.throws(() => env.S.startLevel(8), /seviye/);
  assert.equal(env.S.current(), null);
  assert.deepEqual(env.calls.active, []);
  assert.equal(env.KZ.curriculum.level(8), undefined);
  assert.equal(env.KZ.curriculum.level('4').name, 'İki Heceli Kelimeler');
});
