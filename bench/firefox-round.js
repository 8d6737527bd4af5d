'use strict';
// A level-1 round in Firefox without any voice, next to the same round in
// Chromium: each engine's own speech (Chromium here has no voice either and
// says so at once), the same questions in both (the page's Math.random seeded
// alike before the round), played by the engine lanes' round player from the
// press on the level to the end screen, runs alternating and which engine goes
// first alternating too. Target: Firefox's median at most RATIO times
// Chromium's. Prints the figure and adds it to the bench table; exits 1 when the
// target is missed or the figure could not be taken.
//
//   node bench/firefox-round.js        (KZ_BENCH_ROUND_RUNS rounds of each, default 3)
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { startOptions, PAGE_URL } = require('../test/helpers/browser');
const { seeded } = require('../test/helpers/game');
const { FirefoxDriver } = require('../test/engines/firefox');
const S = require('../test/engines/scenario');
const table = require('./table');

const RUNS = Number(process.env.KZ_BENCH_ROUND_RUNS || 3);
const RATIO = 1.3;
const FIGURE = 'Seviye 1 turu: Firefox (sessiz) / Chromium';
const TARGET = '≤ ' + RATIO + '×';

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

// The Firefox driver's calls over Chromium: both pages take the same expressions
// and the same mouse calls, so the round is played by the very same steps.
class ChromiumDriver extends FirefoxDriver {
  async open() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-bench-round-'));
    this.chromium = await chromium.launch(startOptions(this.dir));
    const context = await this.chromium.newContext({ viewport: { width: 1280, height: 800 } });
    this.page = await context.newPage();
    this.page.on('pageerror', (e) => this.pageErrors.push(String(e && e.message || e)));
    return this;
  }

  async close() {
    if (this.chromium) await this.chromium.close().catch(() => {});
    if (this.dir) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

// One round from the press on level 1 to its end screen, in ms.
async function round(drv, seed) {
  const ctx = { url: PAGE_URL };
  await S.start(drv, ctx, undefined, { aids: false });
  await drv.evaluate(`(seed) => { Math.random = (${seeded})(seed); }`, seed);
  await drv.click('.mbtn.m-play');
  await S.shown(drv, '.node.cur');
  const t0 = Date.now();
  await drv.click('.node.cur');
  await S.shown(drv, '#stage');
  const met = await S.playRound(drv);
  const ms = Date.now() - t0;
  await S.noErrors(drv);
  return { ms, met };
}

async function main() {
  const engines = { firefox: new FirefoxDriver(), chromium: new ChromiumDriver() };
  const times = { firefox: [], chromium: [] };
  try {
    await engines.firefox.open();
    await engines.chromium.open();
    const voices = await Promise.all(Object.values(engines).map(async (d) => {
      await d.goto(PAGE_URL);
      return d.evaluate(() => speechSynthesis.getVoices().length);
    }));
    if (voices[0] !== 0) throw new Error('Firefox has ' + voices[0] + ' voices here: this figure is of a Firefox without any');
    let games = null;
    for (let i = 0; i < RUNS; i++) {
      const order = i % 2 ? ['chromium', 'firefox'] : ['firefox', 'chromium'];
      for (const name of order) {
        const r = await round(engines[name], 1000 + i);
        times[name].push(r.ms);
        if (games && i === 0 && games.join() !== r.met.join()) {
          throw new Error('the two engines met other questions: ' + games.join(' ') + ' / ' + r.met.join(' '));
        }
        games = games || r.met;
      }
    }
    const f = median(times.firefox);
    const c = median(times.chromium);
    const ratio = f / c;
    const ok = ratio <= RATIO;
    const value = ratio.toFixed(2) + '× (Firefox ' + (f / 1000).toFixed(1) + ' s, Chromium ' + (c / 1000).toFixed(1) + ' s, ' + RUNS + ' tur)';
    table.report(FIGURE, value, TARGET, ok);
    console.log('  Firefox: ' + times.firefox.map((x) => (x / 1000).toFixed(1)).join(' ') + ' s; Chromium: ' +
      times.chromium.map((x) => (x / 1000).toFixed(1)).join(' ') + ' s');
  } catch (e) {
    table.unmeasured(FIGURE, TARGET, e.stack || e);
  } finally {
    for (const d of Object.values(engines)) await d.close().catch(() => {});
  }
}

main();
