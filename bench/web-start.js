'use strict';
// Start → home screen drawn of the installed web app with the network off, next to
// the same figure of the game opened from its folder (file://, as the Windows program
// opens it), both in headless Chromium, in the same tab, runs alternating and which
// goes first alternating too. The web app's every file comes from the offline
// worker's cache; the folder's from the disk. Target: the web app takes at most
// WEB_RATIO times the file:// start. Prints the figure and adds it to the bench table;
// exits 1 when the target is missed or the figure could not be taken.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, PAGE_URL, underWorker } = require('../test/helpers/browser');
const { build } = require('../web/build');
const { serve } = require('../web/serve');
const table = require('./table');

const RUNS = Number(process.env.KZ_BENCH_HOME_RUNS || 40);
const WEB_RATIO = 1.3;
const FIGURE = 'Çevrimdışı web uygulaması: açılış → ana ekran / file://';
const TARGET = '≤ ' + WEB_RATIO + '×';

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const p90 = (xs) => xs.slice().sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.9))];
const ms = (x) => x.toFixed(2) + ' ms';

// An onboarded child, so both pages open on the home screen, with no voice advisory.
const CHILD = {
  version: 1, created: Date.now(), onboarded: true, unlocked: 7,
  child: { name: 'Ada', companion: 'kedi' },
  settings: { praise: false, sfx: false },
};

function prepare(rec) {
  if (!localStorage.getItem('kipraZunto.v1')) localStorage.setItem('kipraZunto.v1', rec);
  sessionStorage.setItem('kz-voice-ok', '1');
}

// The first frame after the home screen's element appears, and the task after its paint.
function markHome() {
  const seen = () => document.querySelector('#app .screen.home');
  const obs = new MutationObserver(() => {
    if (!seen()) return;
    obs.disconnect();
    requestAnimationFrame(() => {
      const ch = new MessageChannel();
      ch.port1.onmessage = () => { window.__kzHomeDrawn = performance.now(); };
      ch.port2.postMessage(0);
    });
  });
  obs.observe(document, { childList: true, subtree: true });
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-bench-web-'));
  let srv = null;
  let browser = null;
  try {
    const out = build({ out: path.join(tmp, 'web') }).out;
    srv = await serve({ root: out, base: '/kipra-zunto/', port: 0, host: '127.0.0.1' });
    browser = await launch();
    const page = await browser.context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.addInitScript(prepare, JSON.stringify(CHILD));
    await page.addInitScript(markHome);
    const drawn = async (url) => {
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => typeof window.__kzHomeDrawn === 'number', null, { timeout: 10000 });
      return page.evaluate(() => window.__kzHomeDrawn);
    };
    // Installed once over the network, then the network is cut.
    await drawn(srv.url);
    await underWorker(page, () => drawn(srv.url));
    await browser.context.setOffline(true);
    // One uncounted start of each warms the caches.
    await drawn(srv.url);
    await drawn(PAGE_URL);
    if (!(await page.goto(srv.url).then(() => page.evaluate(() => !!navigator.serviceWorker.controller)))) {
      throw new Error('web uygulaması çevrimdışı işçiden açılmadı');
    }
    const web = [];
    const file = [];
    for (let i = 0; i < RUNS; i++) {
      for (const which of i % 2 ? ['file', 'web'] : ['web', 'file']) {
        (which === 'web' ? web : file).push(await drawn(which === 'web' ? srv.url : PAGE_URL));
      }
    }
    if (errors.length) throw new Error('sayfa hataları: ' + errors.join('; '));
    const w = median(web);
    const f = median(file);
    const ok = w / f <= WEB_RATIO;
    const value = (w / f).toFixed(2) + '× (web medyan ' + ms(w) + ', %90 ' + ms(p90(web)) +
      '; file:// medyan ' + ms(f) + ', %90 ' + ms(p90(file)) + '; ' + RUNS + ' açılış her biri)';
    table.report(FIGURE, value, TARGET, ok);
  } catch (e) {
    table.unmeasured(FIGURE, TARGET, e && e.stack || e);
  } finally {
    if (browser) await browser.close();
    if (srv) await srv.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main();
