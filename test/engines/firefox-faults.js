'use strict';
// What once went wrong in Firefox alone, each a flow of its own beside the
// shared ones (run.js runs both): speech without a voice, the storage
// permission question, and the home menu beside a scroll bar.
const assert = require('node:assert/strict');
const S = require('./scenario');

// Every time-out the game's call set while it ran, with whether it fired before
// the call settled. Run in the page.
async function settleTimers(call, arg) {
  const timers = [];
  const own = window.setTimeout;
  window.setTimeout = function (fn, ms, ...rest) {
    const t = { ms: Number(ms) || 0, fired: false };
    timers.push(t);
    return own.call(window, function () {
      t.fired = true;
      return typeof fn === 'function' ? fn.apply(this, arguments) : undefined;
    }, ms, ...rest);
  };
  try {
    await KZ.audio[call](arg);
  } finally {
    window.setTimeout = own;
  }
  return timers.filter((t) => t.fired).map((t) => t.ms);
}

// Counts the page's storage.persist() calls over every document of the tab, and
// passes them on to Firefox (which would ask the user).
function countPersist() {
  const st = navigator.storage;
  if (!st) return;
  const proto = Object.getPrototypeOf(st);
  const real = proto.persist;
  proto.persist = function () {
    sessionStorage.setItem('kz-persist-calls', String(Number(sessionStorage.getItem('kz-persist-calls') || 0) + 1));
    return real.apply(this, arguments);
  };
}

const persistCalls = (drv) => drv.evaluate(() => Number(sessionStorage.getItem('kz-persist-calls') || 0));
const permission = (drv) => drv.evaluate(() => navigator.permissions.query({ name: 'persistent-storage' }).then((p) => p.state));

// The game's pauses between two utterances are a fraction of a second; a voice
// that takes a second or more to settle was waited out.
const WAITED_OUT_MS = 1000;

const flows = [
  {
    name: 'Firefox without a voice: speech settles at once, not at its time-out',
    async run(drv, ctx) {
      await S.start(drv, ctx, undefined, { aids: false });
      const pre = await drv.evaluate(() => ({ tts: KZ.audio.hasTTS, voices: speechSynthesis.getVoices().length }));
      assert.deepEqual(pre, { tts: true, voices: 0 }, 'this check needs a Firefox that speaks but has no voice installed');
      for (const [call, arg] of [['word', 'MASA'], ['letter', 'M'], ['praise', 'Aferin!'], ['readWord', { w: 'MASA', syl: ['MA', 'SA'] }]]) {
        const fired = await drv.evaluate(settleTimers, call, arg);
        assert.deepEqual(fired.filter((ms) => ms >= WAITED_OUT_MS), [],
          call + ' settled by a time-out (timers fired: ' + fired.join(', ') + ' ms)');
      }
      await S.noErrors(drv);
    },
  },
  {
    name: 'Firefox: no storage permission question in play; the backup card asks',
    only: 'served',
    async run(drv, ctx) {
      await drv.preload(countPersist);
      await S.start(drv, ctx);
      assert.equal(await permission(drv), 'prompt', 'Firefox asks before it keeps a site\'s storage');
      await drv.click('.mbtn.m-play');
      await S.shown(drv, '.node.cur');
      await drv.click('.node.cur');
      await S.shown(drv, '#stage');
      await S.playRound(drv);
      assert.equal(await persistCalls(drv), 0, 'persist() called in front of the child');
      assert.equal(await permission(drv), 'prompt');
      await drv.goto(ctx.url);
      await S.shown(drv, '.screen.home');
      await S.aids(drv);
      assert.equal(await persistCalls(drv), 0, 'persist() called at a second start');
      await S.enterPanel(drv, 'ayar');
      await drv.waitFor(() => Number(sessionStorage.getItem('kz-persist-calls') || 0) > 0, { what: 'the backup card asking' });
      await S.noErrors(drv);
    },
  },
  {
    name: 'Firefox at 768 px with a scroll bar: the home menu in three columns',
    async run(drv, ctx) {
      await drv.setSize(768, 600);
      await S.start(drv, ctx);
      const m = await drv.evaluate(() => ({
        bar: window.innerWidth - document.documentElement.clientWidth,
        columns: getComputedStyle(document.querySelector('.screen.home .menu-grid')).gridTemplateColumns.split(' ').length,
      }));
      assert.ok(m.bar > 0, 'a scroll bar beside the home screen');
      assert.equal(m.columns, 3, 'columns of the home menu');
      await S.noErrors(drv);
    },
  },
];

module.exports = { flows };
