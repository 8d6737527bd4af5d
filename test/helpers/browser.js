'use strict';
// Drives Debian's Chromium with playwright-core. Every browser gets its own
// scratch HOME and profile, so tests never touch the real home folder.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { chromium } = require('playwright-core');
const { PAGE } = require('./game');

const EXECUTABLE = process.env.KZ_CHROMIUM || '/usr/bin/chromium';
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

/**
 * Starts Chromium with a persistent scratch profile (so IndexedDB and
 * localStorage behave as in the installed game). opts: viewport,
 * deviceScaleFactor, reducedMotion, args (extra switches).
 * Returns { context, dir, close }.
 */
async function launch(opts = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-chromium-'));
  const home = path.join(dir, 'home');
  fs.mkdirSync(home);
  const context = await chromium.launchPersistentContext(path.join(dir, 'profil'), {
    executablePath: EXECUTABLE,
    headless: true,
    args: FLAGS.concat(opts.args || []),
    env: Object.assign({}, process.env, { HOME: home, TMPDIR: dir }),
    viewport: opts.viewport || { width: 1280, height: 800 },
    deviceScaleFactor: opts.deviceScaleFactor || 1,
    reducedMotion: opts.reducedMotion || 'no-preference',
    hasTouch: !!opts.hasTouch,
  });
  return {
    context,
    dir,
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

/**
 * Opens the game page in a new tab and collects every console error and
 * uncaught exception. opts.init: scripts (source strings or functions) run
 * before the page's own scripts; opts.record: a progress record placed in
 * localStorage first; opts.query: text appended to the URL.
 */
async function openGame(context, opts = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e && e.stack || e)));
  for (const s of opts.init || []) {
    if (typeof s === 'function') await page.addInitScript(s, opts.initArg);
    else await page.addInitScript({ content: s });
  }
  if (opts.record) {
    await page.addInitScript((rec) => {
      if (!sessionStorage.getItem('kz-test-seeded')) {
        localStorage.setItem('kipraZunto.v1', rec);
        sessionStorage.setItem('kz-test-seeded', '1');
      }
    }, JSON.stringify(opts.record));
  }
  await page.goto(PAGE_URL + (opts.query || ''), { waitUntil: 'load' });
  return { page, errors };
}

module.exports = { launch, openGame, PAGE_URL, EXECUTABLE };
