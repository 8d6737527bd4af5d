'use strict';
// What a family or a class meets in any engine, written once for every engine
// driver: each flow is { name, run(drv, ctx), only?, needs? } where ctx is
// { url, kind: 'served' | 'file', engine, tmp, offline() }, `only` names the one
// kind of address the flow belongs to, and `needs` what it asks of a driver beyond
// the calls below (see `cannot`).
//
// A driver gives these calls, all async (firefox.js, webkit.js):
//   open() goto(url) evaluate(fnSource, ...args) waitFor(fnSource, {timeout, what}, ...args)
//   click(css) tap(css) type(css, text) drag(fromCss, toCss, {touch}) path(css, points, {touch})
//   upload(css, filePath) download() errors() setSize(w, h) close()
// (firefox.js adds preload(source), a script run before the page's own, for its fault flows.)
// evaluate runs `(${fnSource})(...args)` in the page and gives back the JSON value of what
// it returned (a promise is awaited); points are fractions {x, y} of the element's box.
// A call an engine cannot make for real throws an error that says so; a flow that
// needs it then fails, it never passes without having done its work. A flow whose
// `needs` names what a driver lists in its module's `cannot` (with the reason) is not
// run there, and run.js prints it as not possible in that engine, with the reason.
//
// The page's speech is the tests' stand-in synthesizer (../helpers/fake-speech.js),
// put in after each load: an engine's own voices (none, or odd ones) would make the
// flows slow and their listen cards unreadable. The engines' real speech is met in
// their fault flows. Alerts are collected in window.__alerts instead of shown.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const fakeSpeech = require('../helpers/fake-speech');
const solver = require('../helpers/solver');

const KEY = 'kipraZunto.v1';
const CHILD = { name: 'Ela', companion: 'kedi' };
const SPEECH = fakeSpeech.script({ voices: fakeSpeech.LOCAL_VOICES, startDelay: 5, duration: 20 });

// ---- The page ------------------------------------------------------------------

// Stand-ins for what a test must not wait on: alert boxes, and speech (SPEECH, put in
// as a function of its own: the game's page forbids eval, and WebKit holds a driver's
// script to that).
function pageAids() {
  if (!window.__alerts) {
    window.__alerts = [];
    window.alert = (m) => { window.__alerts.push(String(m)); };
    window.confirm = (m) => { window.__alerts.push(String(m)); return true; };
  }
}

async function aids(drv) {
  await drv.evaluate('() => { if (!window.__speech) { ' + SPEECH + ' } }');
  await drv.evaluate(pageAids);
}

/**
 * Opens the game at ctx.url as a child who has been welcomed (or with `storage`,
 * the whole of localStorage), the voice advisory already answered, and the
 * stand-ins in place (opts.aids false: the engine's own speech and alerts). The
 * storage is written by a first load of the address, then the game starts again on it.
 */
async function start(drv, ctx, storage, opts = {}) {
  await drv.goto(ctx.url);
  await drv.evaluate((items) => {
    localStorage.clear();
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    sessionStorage.setItem('kz-voice-ok', '1');
  }, storage || { [KEY]: JSON.stringify({ onboarded: true, child: CHILD }) });
  await drv.goto(ctx.url);
  await shown(drv, '.screen.home');
  if (opts.aids !== false) await aids(drv);
}

async function shown(drv, css, timeout) {
  await drv.waitFor((sel) => !!document.querySelector(sel), { timeout: timeout || 15000, what: css }, css);
}

const record = (drv, key) => drv.evaluate((k) => JSON.parse(localStorage.getItem(k)), key || KEY);

async function noErrors(drv) {
  assert.deepEqual(await drv.errors(), [], 'the page\'s script errors');
}

// ---- A round, answered with the shared solver -----------------------------------

// The question on the stage as the solver reads it, once the stage's animations
// are over: { idx, total, stage }, stage.game null between rounds.
const READ = `(heard) => {
  const root = document.getElementById('stage');
  for (const a of document.getAnimations()) {
    const t = a.effect && a.effect.target;
    if (!root || !t || !(t === root || root.contains(t))) continue;
    if (Number.isFinite(a.effect.getComputedTiming().endTime)) a.finish(); else a.pause();
  }
  const dots = [...document.querySelectorAll('.dots > *')];
  const out = { idx: dots.findIndex((d) => d.classList.contains('now')), total: dots.length, stage: { game: null } };
  const r = window.KZ && KZ.session && KZ.session.current();
  if (!root || !r || !r.q) return out;
  const step = r.seq[r.q.idx] || {};
  const item = { kind: r.q.kind, key: r.q.key };
  out.stage = Object.assign({ game: step.g || null }, item, ${solver.PAGE_READ}(root, item, heard));
  return out;
}`;

const look = (drv, heard) => drv.evaluate(READ, heard || null);

// Presses as the child of this flow does: a tap of the finger, or a click.
const press = (drv, css, touch) => (touch ? drv.tap(css) : drv.click(css));

// What the stand-in synthesizer said first after a press.
async function hear(drv, css, touch) {
  await drv.evaluate(() => { window.__speech.reset(); });
  await press(drv, css, touch);
  return drv.waitFor(() => (window.__speech.log[0] || {}).text, { what: 'speech after ' + css });
}

/** Answers the question on the stage right; returns the solver's reading of it. */
async function answer(drv, opts = {}) {
  let q = (await look(drv)).stage;
  assert.ok(q.game, 'no question on the stage');
  if (q.how === 'trace') {
    const rows = await drv.evaluate(solver.guideRows);
    assert.ok(rows.length > 3, 'the guide shows the letter');
    for (const [x0, y, x1] of rows) {
      await drv.path('#stage .trace-draw', [{ x: x0, y }, { x: x1, y }], { touch: opts.touch });
    }
    await press(drv, '#stage .btn.grass', opts.touch);
    return q;
  }
  if (q.how === 'arrange') {
    for (const k of q.order) await press(drv, '#stage .tb-tray [data-kzt="' + k + '"]', opts.touch);
    return q;
  }
  if (q.how === 'listen') {
    const heard = [];
    for (let i = 0; i < q.count; i++) heard.push(await hear(drv, '#stage [data-kzh="' + i + '"]', opts.touch));
    q = (await look(drv, heard)).stage;
  }
  await press(drv, '#stage [data-kzo="' + q.right + '"]', opts.touch);
  return q;
}

// Waits until the round shows a later question than `from`, a companion, or its end.
function nextQuestion(drv, from) {
  return drv.waitFor((i) => {
    if (document.querySelector('.modal .unlock')) return 'companion';
    if (document.querySelector('.end.card')) return 'end';
    const dots = [...document.querySelectorAll('.dots > *')];
    return dots.findIndex((d) => d.classList.contains('now')) > i && 'question';
  }, { timeout: 20000, what: 'the question after ' + from }, from);
}

/** Plays the running round to its end screen, every answer right; returns the games met. */
async function playRound(drv, opts = {}) {
  const met = [];
  for (;;) {
    const { idx } = await look(drv);
    if (idx < 0) break;
    met.push((await answer(drv, opts)).game);
    let next = await nextQuestion(drv, idx);
    if (next === 'companion') {
      await press(drv, '.modal [data-act="take"]', opts.touch);
      next = await nextQuestion(drv, idx);
    }
    if (next === 'end') break;
  }
  await shown(drv, '.end.card');
  return met;
}

// ---- The parent panel -----------------------------------------------------------

async function enterPanel(drv, tab) {
  await drv.click('#parentBtn');
  const q = await drv.waitFor(() => (document.querySelector('.modal .gate-q') || {}).textContent, { what: 'the gate' });
  const m = q.match(/^(\d+) × (\d+) = \?$/);
  assert.ok(m, 'gate question: ' + q);
  await drv.type('.modal input', String(m[1] * m[2]));
  await drv.click('.modal .btn.grass');
  await shown(drv, '.screen.parent');
  if (tab) await openTab(drv, tab);
}

async function openTab(drv, tab) {
  await drv.click('.tabs .tab[data-tab="' + tab + '"]');
  await shown(drv, '.tabs .tab.on[data-tab="' + tab + '"]');
}

// ---- The flows --------------------------------------------------------------------

const flows = [
  {
    name: 'starts with no script error',
    // An error thrown while the page's scripts first run is seen only by a driver that
    // listens from before them.
    needs: 'startErrors',
    async run(drv, ctx) {
      await drv.goto(ctx.url);
      await shown(drv, '.screen.onboard');
      // The voice advisory comes after a moment where no clear voice is found; the
      // start is over once it is up, or at once where the voice needs no advice.
      await drv.waitFor(() => !!document.querySelector('.modal .voice-alert') || KZ.audio.voiceInfo().natural,
        { what: 'the voice advisory' });
      await noErrors(drv);
    },
  },
  {
    name: 'the welcome',
    async run(drv, ctx) {
      await drv.goto(ctx.url);
      await drv.evaluate(() => { sessionStorage.setItem('kz-voice-ok', '1'); });
      await drv.goto(ctx.url);
      await aids(drv);
      await shown(drv, '.screen.onboard');
      await drv.type('.screen.onboard .inp', 'Deniz');
      await drv.click('.screen.onboard [data-id="kopek"]');
      await drv.click('#obStart');
      await shown(drv, '.screen.home');
      assert.equal(await drv.evaluate(() => document.querySelector('.bubble b').textContent), 'Deniz');
      const rec = await record(drv);
      assert.deepEqual([rec.onboarded, rec.child.name, rec.child.companion], [true, 'Deniz', 'kopek']);
      await noErrors(drv);
    },
  },
  {
    name: 'a level-1 round to its end, its result stored',
    async run(drv, ctx) {
      await start(drv, ctx);
      await drv.click('.mbtn.m-play');
      await shown(drv, '.node.cur');
      await drv.click('.node.cur');
      await shown(drv, '#stage');
      const met = await playRound(drv);
      assert.ok(met.length >= 5, 'questions answered: ' + met.join(' '));
      const rec = await record(drv);
      assert.equal(rec.badges['1'] > 0, true, 'the level\'s badge');
      assert.equal(rec.totalCorrect, met.length);
      assert.equal(rec.totalWrong, 0);
      assert.deepEqual(rec.history.map((h) => [h.level, h.c, h.total]), [[1, met.length, met.length]]);
      await noErrors(drv);
    },
  },
  ...byHand(true),
  ...byHand(false),
  {
    name: 'the parent gate and each panel tab',
    async run(drv, ctx) {
      await start(drv, ctx);
      await enterPanel(drv);
      const tabs = await drv.evaluate(() => [...document.querySelectorAll('.tabs .tab')].map((t) => t.getAttribute('data-tab')));
      assert.deepEqual(tabs, ['ozet', 'zor', 'gunluk', 'gecmis', 'ses', 'ayar']);
      for (const tab of tabs) {
        await openTab(drv, tab);
        const body = await drv.evaluate(() => document.querySelector('.pbody').textContent.trim().length);
        assert.ok(body > 20, 'the tab ' + tab + ' shows ' + body + ' characters');
      }
      await drv.click('.screen.parent [data-act="back"]');
      await shown(drv, '.screen.home');
      await noErrors(drv);
    },
  },
  {
    name: 'the voice studio: record, keep, play',
    async run(drv, ctx) {
      await start(drv, ctx);
      await clipSpy(drv);
      await enterPanel(drv, 'ses');
      const row = '.tbl.studio tbody tr:nth-child(16)';
      assert.equal(await drv.evaluate((r) => document.querySelector(r + ' td').textContent, row), 'M');
      await drv.click(row + ' [data-rec]');
      // The take ends at the letter's own limit; the studio then keeps it and plays it back.
      await drv.waitFor((r) => {
        const ok = document.querySelector(r + ' .ok');
        return (ok && ok.offsetParent !== null) || window.__alerts.length;
      }, { timeout: 20000, what: 'the take kept' }, row);
      assert.deepEqual(await drv.evaluate(() => window.__alerts), []);
      await drv.waitFor(() => window.__played.length === 1, { what: 'the take played back' });
      const size = () => drv.evaluate(() => KZ.audio.getRec('L:M').then((b) => (b ? b.size : 0)));
      assert.ok(await size() > 0, 'a clip with sound in it');

      // Kept: after a restart the studio has it and plays it instead of the speech.
      await drv.goto(ctx.url);
      await shown(drv, '.screen.home');
      await aids(drv);
      await clipSpy(drv);
      await enterPanel(drv, 'ses');
      await drv.waitFor((r) => document.querySelector(r + ' .ok').offsetParent !== null, { what: 'the kept mark' }, row);
      assert.ok(await size() > 0, 'the clip after a restart');
      await drv.evaluate(() => window.__speech.reset());
      await drv.click(row + ' [data-play]');
      await drv.waitFor(() => window.__played.length === 1, { what: 'the kept clip played' });
      assert.deepEqual(await drv.evaluate(() => window.__speech.texts()), []);
      await noErrors(drv);
    },
  },
  {
    name: 'a backup downloaded and restored',
    async run(drv, ctx) {
      const mine = { onboarded: true, child: CHILD, stars: 12, unlocked: 2, badges: { 1: 1 }, totalCorrect: 9 };
      await start(drv, ctx, { [KEY]: JSON.stringify(mine) });
      await enterPanel(drv, 'ayar');
      await drv.click('[data-act="export"]');
      const got = await drv.download();
      const [dateKey, exported] = await drv.evaluate(() => [KZ.store.dateKey(), KZ.store.exportData()]);
      assert.equal(got.name, 'kipra-zunto-yedek-' + dateKey + '.json');
      assert.equal(got.text, exported);
      assert.equal(JSON.parse(got.text).stars, 12);

      // Another child's progress on this device; the backup puts Ela's back.
      await start(drv, ctx, { [KEY]: JSON.stringify({ onboarded: true, child: { name: 'Can', companion: 'kopek' }, stars: 3 }) });
      await enterPanel(drv, 'ayar');
      const file = path.join(ctx.tmp, ctx.engine + '-' + ctx.kind + '-' + got.name);
      fs.writeFileSync(file, got.text);
      await drv.upload('.filebtn input[type="file"]', file);
      await shown(drv, '.modal .restore-where [data-act="replace"]');
      await drv.click('.modal .restore-where [data-act="replace"]');
      await drv.waitFor(() => window.__alerts.length, { what: 'the restore\'s message' });
      assert.deepEqual(await drv.evaluate(() => window.__alerts), ['Yedek yüklendi.']);
      assert.deepEqual(await record(drv), JSON.parse(got.text));
      await noErrors(drv);
    },
  },
  {
    name: 'the worker in control, then a reload with the server stopped',
    only: 'served',
    async run(drv, ctx) {
      await start(drv, ctx);
      await drv.waitFor(() => navigator.serviceWorker.getRegistration()
        .then((r) => !!(r && r.active && r.active.state === 'activated')), { timeout: 30000, what: 'the worker active' });
      // The first start ran before the worker; a later one is served by it.
      await drv.waitFor(async (url) => {
        if (navigator.serviceWorker.controller) return true;
        location.href = url;
        return false;
      }, { timeout: 30000, step: 500, what: 'a start under the worker' }, ctx.url);
      await shown(drv, '.screen.home');
      await ctx.offline();
      await drv.goto(ctx.url);
      await shown(drv, '.screen.home');
      assert.equal(await drv.evaluate(() => !!navigator.serviceWorker.controller), true);
      assert.equal(await drv.evaluate(() => document.querySelector('.bubble b').textContent), CHILD.name);
      await noErrors(drv);
    },
  },
];

// Tracing and a tile game, by the finger (needs: 'touch'; run.js reports such a flow as not
// possible with a driver whose `cannot.touch` says why) or by the mouse.
function byHand(touch) {
  return [
    {
      name: 'a tracing question answered by ' + (touch ? 'a finger' : 'the mouse'),
      needs: touch ? 'touch' : undefined,
      async run(drv, ctx) {
        await start(drv, ctx);
        await drv.click('.mbtn.m-harf');
        await shown(drv, '.abtn[data-l="M"]');
        await drv.click('.abtn[data-l="M"]');
        await shown(drv, '.modal [data-act="write"]');
        await drv.click('.modal [data-act="write"]');
        await shown(drv, '#stage .trace-draw');
        const q = await answer(drv, { touch });
        assert.equal(q.how, 'trace');
        // The guide turns solid once the drawing has passed.
        await nextQuestion(drv, 0);
        const rec = await record(drv);
        assert.deepEqual([rec.items['yazma:M'].c, rec.items['yazma:M'].w], [1, 0]);
        await noErrors(drv);
      },
    },
    {
      name: touch ? 'a tile game by touch: tiles tapped, then dragged' : 'a tile game by the mouse: tiles clicked, then dragged',
      needs: touch ? 'touch' : undefined,
      async run(drv, ctx) {
        await start(drv, ctx);
        await press(drv, '.mbtn.m-hece', touch);
        const train = await drv.waitFor(() => {
          const b = [...document.querySelectorAll('.gbtn')].find((g) => /Hece Treni/.test(g.textContent));
          return b && b.getAttribute('data-i');
        }, { what: 'the Hece Treni button' });
        await press(drv, '.gbtn[data-i="' + train + '"]', touch);
        await shown(drv, '#stage .tb-tray .tile');
        const first = await answer(drv, { touch });
        assert.equal(first.how, 'arrange');
        await nextQuestion(drv, 0);
        // The second board: each tile dragged (by the finger or the mouse) onto the empty slot it belongs in.
        const q = (await look(drv)).stage;
        assert.equal(q.how, 'arrange');
        const empty = await drv.evaluate(() => [...document.querySelectorAll('#stage .tb-slots > .slot')]
          .map((sl, i) => (sl.querySelector('.tile') ? -1 : i)).filter((i) => i >= 0));
        for (let j = 0; j < q.order.length; j++) {
          await drv.drag('#stage .tb-tray [data-kzt="' + q.order[j] + '"]',
            '#stage .tb-slots > .slot:nth-child(' + (empty[j] + 1) + ')', { touch });
        }
        await nextQuestion(drv, 1);
        const rec = await record(drv);
        // The two boards may ask the same word.
        const asked = {};
        for (const x of [first, q]) asked[x.kind + ':' + x.key] = (asked[x.kind + ':' + x.key] || 0) + 1;
        for (const [k, n] of Object.entries(asked)) assert.equal(rec.items[k].c, n, k);
        assert.equal(rec.totalCorrect, 2);
        await noErrors(drv);
      },
    },
  ];
}

// Counts the takes that really began and the clips the page played.
async function clipSpy(drv) {
  await drv.evaluate(() => {
    window.__played = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      window.__played.push(this.src);
      return play.call(this);
    };
  });
}

module.exports = { flows, start, aids, shown, record, noErrors, look, answer, playRound, enterPanel, openTab, press, KEY, CHILD, SPEECH };
