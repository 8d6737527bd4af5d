'use strict';
// Loads the game's scripts into a fresh jsdom window, in the order index.html
// gives them, so every unit test starts from a page that knows nothing of the
// tests before it.
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { JSDOM } = require('jsdom');
const { FakeClock } = require('./clock');

const ROOT = path.resolve(__dirname, '..', '..', 'uygulama');
const PAGE = path.join(ROOT, 'index.html');

// Module names in page order, read from index.html ("js/data.js" -> "data").
function pageScripts() {
  const html = fs.readFileSync(PAGE, 'utf8');
  return [...html.matchAll(/<script src="js\/([a-z]+)\.js"><\/script>/g)].map((m) => m[1]);
}

// What each script adds to KZ.
const MEMBERS = {
  storage: ['store'],
  session: ['curriculum', 'session'],
};

// Each script is compiled once and run in every window: V8 then parses it and compiles
// its functions once for the whole run instead of once per test.
const scriptCache = new Map();
function script(name) {
  if (!scriptCache.has(name)) {
    const text = fs.readFileSync(path.join(ROOT, 'js', name + '.js'), 'utf8');
    scriptCache.set(name, new vm.Script(text, { filename: name + '.js' }));
  }
  return scriptCache.get(name);
}

// A deterministic stand-in for Math.random (mulberry32).
function seeded(seed) {
  let a = seed >>> 0;
  return function random() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * opts.upTo      last module to load (inclusive); default: every script of the page
 * opts.only      list of module names to load (in page order); others are skipped
 * opts.fakes     { member: object | (window) => object } put on KZ (KZ.audio, KZ.app,
 *                ...) in place of the script that would add that member; the
 *                script is not run
 * opts.storage   { key: string } placed in localStorage before the scripts run
 * opts.record    a progress record object stored under "kipraZunto.v1"
 * opts.seed      seed for Math.random (default 1); null keeps the real one
 * opts.clock     false to keep jsdom's real timers; default installs a FakeClock
 * opts.now       start time of the fake clock (ms since the epoch)
 * opts.before    (window) => void, runs before the first script
 * opts.start     dispatch DOMContentLoaded after the scripts (app start)
 */
function loadGame(opts = {}) {
  const html = fs.readFileSync(PAGE, 'utf8')
    // jsdom must not try to fetch the page's scripts or style sheet itself.
    .replace(/<script[^>]*><\/script>\s*/g, '')
    .replace(/<link[^>]*>\s*/g, '');
  const dom = new JSDOM(html, {
    url: 'http://localhost/index.html',
    runScripts: 'outside-only',
    pretendToBeVisual: true,
  });
  const window = dom.window;
  const clock = opts.clock === false ? null : new FakeClock(window, opts.now);
  if (opts.seed !== null) window.Math.random = seeded(opts.seed === undefined ? 1 : opts.seed);
  const storage = Object.assign({}, opts.storage);
  if (opts.record) storage['kipraZunto.v1'] = JSON.stringify(opts.record);
  for (const [k, v] of Object.entries(storage)) window.localStorage.setItem(k, v);
  // Warnings are collected rather than printed, so tests can assert on them.
  const logs = { warn: [], error: [] };
  window.console.warn = (...a) => logs.warn.push(a.map(String).join(' '));
  window.console.error = (...a) => logs.error.push(a.map(String).join(' '));
  // jsdom has no scrolling; the game scrolls to the top on every screen.
  window.scrollTo = () => {};
  // jsdom fires its own DOMContentLoaded a moment after parsing; the game
  // starts only when a test asks for it (opts.start), never behind its back.
  window.addEventListener('DOMContentLoaded', (e) => {
    if (e.isTrusted) e.stopImmediatePropagation();
  }, true);
  if (opts.before) opts.before(window);

  const names = pageScripts();
  const last = opts.upTo ? names.indexOf(opts.upTo) : names.length - 1;
  if (last < 0) throw new Error('unknown module ' + opts.upTo);
  const fakes = Object.assign({}, opts.fakes);
  window.eval('window.KZ = window.KZ || {};');
  const place = (member) => {
    const f = fakes[member];
    delete fakes[member];
    window.KZ[member] = typeof f === 'function' ? f(window) : f;
  };
  for (const name of names.slice(0, last + 1)) {
    const members = MEMBERS[name] || [name];
    const faked = members.filter((m) => m in fakes);
    if (faked.length) { faked.forEach(place); continue; }
    if (opts.only && !opts.only.includes(name)) continue;
    script(name).runInContext(dom.getInternalVMContext());
  }
  // Fakes of modules that come later in the page are there for run-time calls.
  Object.keys(fakes).forEach(place);
  if (opts.start) window.document.dispatchEvent(new window.Event('DOMContentLoaded'));
  return { dom, window, KZ: window.KZ, document: window.document, clock, logs };
}

// Makes local storage refuse writes as a full device does (those of the keys
// `which` accepts, all when none is given); returns the call that gives it back.
function failWrites(window, which) {
  const orig = window.Storage.prototype.setItem;
  window.Storage.prototype.setItem = function (k, v) {
    if (!which || which(k)) throw new window.DOMException('Depolama dolu', 'QuotaExceededError');
    return orig.call(this, k, v);
  };
  return () => { window.Storage.prototype.setItem = orig; };
}

// Lets pending promise callbacks of the page run.
function flush(times = 3) {
  let p = Promise.resolve();
  for (let i = 0; i < times; i++) p = p.then(() => new Promise((r) => setImmediate(r)));
  return p;
}

module.exports = { loadGame, pageScripts, flush, seeded, failWrites, ROOT, PAGE };
