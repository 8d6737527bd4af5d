'use strict';
// Drives Debian's Chromium with playwright-core. Every browser gets its own
// scratch HOME, and every test file a fresh context or profile, so tests never
// touch the real home folder or see what another file stored.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { PAGE } = require('./game');

const EXECUTABLE = process.env.KZ_CHROMIUM || '/usr/bin/chromium';
// Starts EXECUTABLE with a few more of Chromium's own features switched off.
const STARTER = path.join(__dirname, 'chromium.sh');
const FLAGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
  '--use-fake-device-for-media-stream',
  '--use-fake-ui-for-media-stream',
];

const PAGE_URL = pathToFileURL(PAGE).href;

// How Chromium is started, for a browser of its own (launch) and for the one a whole
// test run shares (shared-browser.js): its scratch HOME and temporary folder are in dir.
function startOptions(dir, args) {
  const home = path.join(dir, 'home');
  fs.mkdirSync(home, { recursive: true });
  return {
    executablePath: STARTER,
    headless: true,
    args: FLAGS.concat(args || []),
    env: Object.assign({}, process.env, { HOME: home, TMPDIR: dir, KZ_CHROMIUM: EXECUTABLE }),
  };
}

const contextOptions = (opts) => ({
  viewport: opts.viewport || { width: 1280, height: 800 },
  deviceScaleFactor: opts.deviceScaleFactor || 1,
  reducedMotion: opts.reducedMotion || 'no-preference',
  hasTouch: !!opts.hasTouch,
});

// Wraps a context with its scratch folder (downloads are saved there) and the one call
// that ends both.
async function opened(context, dir, opts, end) {
  if (opts.clock) await stopClock(context, Date.now());
  return {
    context,
    dir,
    async close() {
      await context.close().catch(() => {});
      await end();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

/**
 * Starts a Chromium of its own with a persistent scratch profile, for what needs
 * a profile kept on disk as the installed game has one (the web app's
 * installation, its worker and caches; the bench). opts: viewport,
 * deviceScaleFactor, reducedMotion, hasTouch, args (extra switches), clock
 * (true: every page of the browser runs on a stopped clock that only the test
 * moves; see tick and until). Returns { context, dir, close }.
 */
async function launch(opts = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-chromium-'));
  const context = await chromium.launchPersistentContext(path.join(dir, 'profil'),
    Object.assign(startOptions(dir, opts.args), contextOptions(opts)));
  return opened(context, dir, opts, async () => {});
}

// ---- One browser for many tests ---------------------------------------------
// Each start of Chromium costs some 2.5 CPU-seconds, and a test file needs a new
// browser only for a clean slate: a fresh browser context is just as clean (its
// own storage, cookies, workers and clock, nothing written to disk) and costs a
// tenth of that. So the tests' contexts come from one browser: the run's shared
// one when `make test` started it (KZ_BROWSER_WS, see shared-browser.js),
// otherwise one this process starts and ends with its last context.
let browserOnce = null;
let contextsOpen = 0;

async function startBrowser() {
  const ws = process.env.KZ_BROWSER_WS;
  if (ws) {
    try {
      return { browser: await chromium.connect(ws), dir: null };
    } catch (e) {
      console.warn('the shared browser did not answer (' + e.message.split('\n')[0] + '); starting one here');
    }
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-chromium-'));
  return { browser: await chromium.launch(startOptions(dir)), dir };
}

/**
 * A fresh browser context: a clean slate as a new profile is, in the shared
 * browser. Takes launch's opts except args. Returns { context, dir, close }.
 */
async function freshContext(opts = {}) {
  if (opts.args) throw new Error('extra switches need a browser of their own: use launch');
  contextsOpen++;
  if (!browserOnce) browserOnce = startBrowser();
  const starting = browserOnce;
  // The browser ends with the last context, also when this one was never made.
  const release = async () => {
    if (--contextsOpen > 0) return;
    if (browserOnce === starting) browserOnce = null;
    const own = await starting.catch(() => null);
    if (!own) return;
    await own.browser.close().catch(() => {});
    if (own.dir) fs.rmSync(own.dir, { recursive: true, force: true });
  };
  let context;
  try {
    context = await (await starting).browser.newContext(
      Object.assign({ acceptDownloads: true }, contextOptions(opts)));
  } catch (e) {
    await release();
    throw e;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-context-'));
  return opened(context, dir, opts, release);
}

/**
 * Opens the game page in a new tab and collects every console error and
 * uncaught exception. opts.init: scripts (source strings or functions) run
 * before the page's own scripts; opts.record: a progress record (or the stored
 * text itself, exactly as given) placed in localStorage before the first opening;
 * opts.storage: the whole of localStorage (key -> text) instead, the same way;
 * opts.url: the page's address instead of the game folder's file:// page (a served
 * build); opts.query: text appended to the URL; opts.viewport, opts.reducedMotion: this
 * tab's own window size and motion setting instead of the browser's; opts.clock: true
 * (or a start time in ms) to run the page on a stopped clock that only the
 * test moves (see tick and until).
 */
async function openGame(context, opts = {}) {
  const page = await context.newPage();
  if (opts.viewport) await page.setViewportSize(opts.viewport);
  if (opts.reducedMotion) await page.emulateMedia({ reducedMotion: opts.reducedMotion });
  if (opts.clock) await stopClock(context, opts.clock === true ? Date.now() : opts.clock);
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e && e.stack || e)));
  for (const s of opts.init || []) {
    if (typeof s === 'function') await page.addInitScript(s, opts.initArg);
    else await page.addInitScript({ content: s });
  }
  // The record is placed by the first document only and the script then removed, so a
  // reload opens whatever the game stored. A flag in sessionStorage cannot say "already
  // placed": read at the very start of a reloaded document on a busy machine, it is
  // sometimes not there yet, and the test's record would replace what the game wrote.
  const items = opts.storage ||
    (opts.record && { 'kipraZunto.v1': typeof opts.record === 'string' ? opts.record : JSON.stringify(opts.record) });
  const seed = items && await page.addInitScript((st) => {
    if (st.clear) localStorage.clear();
    for (const [k, v] of Object.entries(st.items)) localStorage.setItem(k, v);
  }, { clear: !!opts.storage, items });
  await page.goto((opts.url || PAGE_URL) + (opts.query || ''), { waitUntil: 'load' });
  if (seed) await seed.dispose();
  return { page, errors };
}

// ---- Restarts ------------------------------------------------------------------
// Here a reload brings the page up in a new renderer process, which reads web
// storage from the browser's storage service, and a change the old document made
// a moment before can still be on its way there: the new document then starts
// from the old value (a reset child back on the home screen, a deleted record
// back in storage; seen once in a few dozen runs on a loaded machine). A real
// restart comes seconds later, after the browser has written everything down.
const EMPTY_URL = pathToFileURL(path.join(__dirname, 'empty.html')).href;

// Both web storages of the document, as one comparable text.
function storedNow() {
  const all = (s) => Object.keys(s).sort().map((k) => [k, s.getItem(k)]);
  return JSON.stringify([all(localStorage), all(sessionStorage)]);
}

// What differs between two storedNow texts, one line per key: the page's value, then the
// browser's (each cut to 200 characters).
function storageDiff(want, got) {
  const cut = (v) => (v === undefined ? '(none)' : JSON.stringify(v).slice(0, 200));
  const [wl, ws] = JSON.parse(want);
  const [gl, gs] = JSON.parse(got);
  const lines = [];
  for (const [kind, w, g] of [['local', wl, gl], ['session', ws, gs]]) {
    const wm = new Map(w), gm = new Map(g);
    for (const k of new Set([...wm.keys(), ...gm.keys()])) {
      if (wm.get(k) !== gm.get(k)) lines.push(`  ${kind} ${k}: page ${cut(wm.get(k))}, browser ${cut(gm.get(k))}`);
    }
  }
  return lines.join('\n');
}

/**
 * Opens the game page again as a restart would, once the browser holds what the
 * page has stored: an empty page of the same origin, in the same tab, is loaded
 * afresh until it reads the same local and session storage. opts.before: run
 * after that, just before the game opens again (a request watcher set there sees
 * the game's own start and nothing of the wait).
 */
async function restart(page, opts = {}) {
  const url = page.url();
  if (!url.startsWith('file:')) throw new Error('restart waits on file:// storage only, not ' + url);
  const want = await page.evaluate(storedNow);
  const end = Date.now() + 10000;
  await page.goto(EMPTY_URL);
  let got;
  while ((got = await page.evaluate(storedNow)) !== want) {
    if (Date.now() > end) {
      throw new Error('the browser did not take the page\'s storage within 10 s:\n' + storageDiff(want, got));
    }
    await page.reload();
  }
  if (opts.before) await opts.before();
  await page.goto(url, { waitUntil: 'load' });
}

// ---- The page's clock ---------------------------------------------------------
// The game's own pauses (feedback, pop-ups, the voice advisory, round ends) are
// timers. On a stopped clock they fire only when a test moves the clock, so a
// test waits no real time for them and a check made before a deadline cannot
// race it. The clock belongs to the whole browser context: every tab opened in
// it later starts on the same stopped clock.
const stopped = new WeakSet();

async function stopClock(context, time) {
  if (stopped.has(context)) return;
  // Installed a minute early: between the two calls the fake time runs on, and
  // stopping it must move it forward.
  await context.clock.install({ time: time - 60000 });
  await context.clock.pauseAt(time);
  stopped.add(context);
}

const hasClock = (page) => stopped.has(page.context());

/** Moves the page's stopped clock on by ms, firing every timer due on the way. */
async function tick(page, ms) {
  if (!hasClock(page)) throw new Error('tick needs a page opened with { clock: true }');
  await page.clock.runFor(ms);
}

/**
 * Returns fn(arg)'s value in the page once it is truthy, moving the page's
 * clock on by `step` ms between looks. It fails (naming `what`) once `within`
 * ms of page time have gone by without it, and at least `real` ms of real time
 * too: real browser services (storage, files, media playback) run on their own
 * time, and a clip the page waits for must get the time to play. On a page
 * with a real clock it waits in real time instead.
 */
async function until(page, fn, arg, opts = {}) {
  const within = opts.within === undefined ? 10000 : opts.within;
  const step = opts.step || 100;
  const real = opts.real === undefined ? 5000 : opts.real;
  if (!hasClock(page)) {
    const h = await page.waitForFunction(fn, arg, { timeout: Math.max(within, real) + 5000 });
    return h.jsonValue();
  }
  const started = Date.now();
  for (let spent = 0; ; spent += step) {
    const v = await page.evaluate(fn, arg);
    if (v) return v;
    if (spent >= within && Date.now() - started >= real) {
      throw new Error('not within ' + spent + ' ms of page time: ' + (opts.what || String(fn).slice(0, 200)));
    }
    await page.clock.runFor(step);
  }
}

/**
 * Brings every finite animation of the stage (its entry, pops, shakes) to its
 * end at once, so positions measured next are where the child sees things come
 * to rest. Endless ones are held still, so a press is not kept waiting for an
 * element that never stops moving.
 */
async function restStage(page, selector = '#stage') {
  await page.evaluate(rest, selector);
}

// restStage's work, run in the page.
function rest(sel) {
  const root = document.querySelector(sel);
  if (!root) return;
  for (const a of document.getAnimations()) {
    const t = a.effect && a.effect.target;
    if (!t || !(t === root || root.contains(t))) continue;
    if (Number.isFinite(a.effect.getComputedTiming().endTime)) a.finish();
    else a.pause();
  }
}

// The voice advisory belongs to the app's own tests; elsewhere it would only cover the screen.
function quiet() {
  sessionStorage.setItem('kz-voice-ok', '1');
}

/**
 * Waits in real time (the offline worker runs on its own clock, also when the page's
 * is held) until the page's worker is activated, then starts the page again with
 * `start()` until a start runs under it: Chromium writes the registration down just
 * after it reports it active, and a navigation in that moment still goes past the
 * worker. Fails after ms of each.
 */
async function underWorker(page, start, ms = 20000) {
  await page.evaluate(() => {
    window.__kzActivated = false;
    navigator.serviceWorker.ready.then((r) => {
      const w = r.active;
      const seen = () => { if (w.state === 'activated') window.__kzActivated = true; };
      w.addEventListener('statechange', seen);
      seen();
    });
  });
  await page.waitForFunction(() => window.__kzActivated === true, null, { timeout: ms, polling: 100 })
    .catch(() => { throw new Error('the worker was not activated within ' + ms + ' ms'); });
  const end = Date.now() + ms;
  while (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) {
    if (Date.now() > end) throw new Error('no start under the worker within ' + ms + ' ms');
    await start();
  }
}

module.exports = {
  launch, freshContext, startOptions, openGame, restart, PAGE_URL, EXECUTABLE, tick, until, restStage, rest, hasClock,
  quiet, underWorker,
};
