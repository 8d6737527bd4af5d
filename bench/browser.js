'use strict';
// Game figures measured in headless Chromium, each a median over repeated runs:
// - navigation start to the home screen drawn (target ≤ 100 ms);
// - JS heap after whole level rounds (after a full garbage collection);
// - KZ.store.save with a record of three years of daily use (target ≤ 2 ms);
// - KZ.session.adaptivePick over L3_SYL with every syllable in the statistics.
// Prints each figure and adds it to the bench table; exits 1 when a target is missed.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { launch, openGame, PAGE_URL } = require('../test/helpers/browser');
const table = require('./table');

const HOME_RUNS = Number(process.env.KZ_BENCH_HOME_RUNS || 25);
const SAVE_RUNS = 200;
const PICK_SAMPLES = 200;
const PICK_BATCH = 50;
const ROUND_LEVELS = [1, 4, 7];
const HOME_TARGET_MS = 100;
const SAVE_TARGET_MS = 2;

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const p90 = (xs) => xs.slice().sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.9))];
const ms = (x) => x.toFixed(x < 1 ? 3 : 2) + ' ms';
const mb = (x) => (x / 1048576).toFixed(2) + ' MB';

let failed = false;
function report(figure, value, target, ok) {
  const state = ok === null ? 'info' : ok ? 'ok' : 'miss';
  if (ok === false) failed = true;
  console.log(figure + ': ' + value + (target ? ' (hedef ' + target + ')' : '') +
    (ok === null ? '' : ok ? ' TAMAM' : ' HEDEF AŞILDI'));
  table.add({ figure, value, target, state });
}
function unmeasured(figure, target, err) {
  failed = true;
  console.error(figure + ': ölçülemedi: ' + (err && err.stack || err));
  table.add({ figure, value: 'ölçülemedi', target, state: 'fail' });
}

// An onboarded child, so that the page opens on the home screen; every
// companion already announced, so no pop-up waits for a press during a round;
// spoken praise off, so a round does not wait on a speech engine headless
// Chromium does not have.
const CHILD = {
  version: 1, created: Date.now(), onboarded: true, unlocked: 7,
  child: { name: 'Ada', companion: 'kedi' },
  settings: { praise: false, sfx: false },
};

// Marks the moment the home screen is first painted: the first frame after
// its element appears, and the task that follows that frame's paint.
function markHome() {
  const seen = () => {
    const app = document.getElementById('app');
    return app && app.querySelector('.screen.home');
  };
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

// The same measurement on a page that is nothing but a finished home-screen
// element: what this machine takes to open any local page, with no game code.
const BARE_PAGE = '<!doctype html><meta charset="utf-8"><main id="app"><div class="screen home">Kipra Zunto</div></main>';

async function homeScreen(context) {
  const figure = 'Açılış → ana ekran çizildi';
  const target = '≤ ' + HOME_TARGET_MS + ' ms';
  const bare = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'kz-bench-')), 'bos.html');
  fs.writeFileSync(bare, BARE_PAGE);
  try {
    const { page, errors } = await openGame(context, { init: [markHome], record: CHILD });
    const times = [];
    const bareTimes = [];
    const drawn = async () => {
      await page.waitForFunction(() => typeof window.__kzHomeDrawn === 'number', null, { timeout: 10000 });
      return page.evaluate(() => window.__kzHomeDrawn);
    };
    await drawn(); // the first load warms the disk cache: not counted
    // Game and bare page alternate, so both see the same load on the machine.
    for (let i = 0; i < HOME_RUNS; i++) {
      await page.goto(PAGE_URL, { waitUntil: 'load' });
      times.push(await drawn());
      await page.goto(pathToFileURL(bare).href, { waitUntil: 'load' });
      bareTimes.push(await drawn());
    }
    await page.close();
    if (errors.length) throw new Error('sayfa hataları: ' + errors.join('; '));
    const m = median(times);
    report(figure, 'medyan ' + ms(m) + ' (%90 ' + ms(p90(times)) + ', ' + times.length +
      ' açılış; oyunsuz boş sayfa aynı anda ' + ms(median(bareTimes)) + ')', target, m <= HOME_TARGET_MS);
  } catch (e) {
    unmeasured(figure, target, e);
  } finally {
    fs.rmSync(path.dirname(bare), { recursive: true, force: true });
  }
}

// Every generator answers its own question right a moment after drawing it, as
// a child would, so the engine runs the whole round: stars, pauses, history,
// round-end screen.
function autoAnswer() {
  window.__kzAutoAnswer = () => {
    const G = window.KZ.games;
    Object.keys(G).forEach((k) => {
      const gen = G[k];
      if (typeof gen !== 'function' || gen.__kzAuto) return;
      const wrapped = function (stage, ctx, api, p) {
        const out = gen.apply(this, arguments);
        setTimeout(() => api.answer(true), 150);
        return out;
      };
      wrapped.__kzAuto = true;
      G[k] = wrapped;
    });
  };
}

async function heapUsed(cdp) {
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return usedSize;
}

async function levelRounds(context) {
  const figure = 'JS yığını, tam seviye turundan sonra';
  try {
    const { page, errors } = await openGame(context, { init: [autoAnswer], record: CHILD });
    await page.waitForSelector('#app .screen.home');
    await page.evaluate(() => {
      const rec = window.KZ.store.get();
      rec.seenChars = window.KZ.data.CHARACTERS.map((c) => c.id);
      window.KZ.store.save();
      window.__kzAutoAnswer();
    });
    const cdp = await context.newCDPSession(page);
    const before = await heapUsed(cdp);
    const after = [];
    for (const lvl of ROUND_LEVELS) {
      await page.evaluate((n) => { window.KZ.session.startLevel(n); }, lvl);
      await page.waitForFunction(() => window.KZ.session.current() === null, null,
        { timeout: 120000, polling: 200 });
      after.push(await heapUsed(cdp));
    }
    const history = await page.evaluate(() => window.KZ.store.get().history.length);
    await page.close();
    if (history !== ROUND_LEVELS.length) throw new Error('tur geçmişi eksik: ' + history + ' kayıt');
    if (errors.length) throw new Error('sayfa hataları: ' + errors.join('; '));
    report(figure, 'medyan ' + mb(median(after)) + ' (ana ekranda ' + mb(before) + '; seviye ' +
      ROUND_LEVELS.join(', ') + ' sonrası ' + after.map(mb).join(' / ') + ')', '', null);
  } catch (e) {
    unmeasured(figure, '', e);
  }
}

// Three years of daily play, 400 history entries and a statistic for every item
// key the content can produce.
function bigRecord() {
  const D = window.KZ.data;
  const S = window.KZ.store;
  const rec = S.get();
  const now = Date.now();
  const DAY = 86400000;
  rec.days = {};
  for (let i = 0; i < 3 * 365 + 1; i++) {
    rec.days[S.dateKey(now - i * DAY)] = { sec: 600 + (i % 7) * 35, c: 40 + (i % 11), w: 7 + (i % 5), stars: 45 + (i % 9) };
  }
  rec.history = [];
  for (let i = 0; i < 400; i++) {
    rec.history.push({
      t: now - i * 3 * 3600000, mode: 'Seviye ' + (1 + (i % 7)) + ': Hece Okuma', level: 1 + (i % 7),
      c: 8, w: 2, total: 10, sec: 143, passed: i % 3 !== 0, stars: 8,
    });
  }
  const keys = [];
  D.ALPHABET.forEach((l) => { keys.push('harf:' + l, 'yazma:' + l); });
  D.L3_SYL.forEach((s) => keys.push('hece:' + s));
  D.ALL_WORDS.forEach((w) => keys.push('kelime:' + w.w));
  D.SENTENCES.forEach((s) => keys.push('cumle:' + s.t));
  D.STORIES.forEach((s) => keys.push('hikaye:' + s.id));
  keys.push('genel:-');
  rec.items = {};
  keys.forEach((k, i) => { rec.items[k] = { c: 3 + (i % 17), w: i % 6, last: now - (i % 40) * 3600000 }; });
  rec.stars = 12000;
  rec.totalCorrect = 60000;
  rec.totalWrong = 9000;
  D.STORIES.forEach((s) => { rec.storiesRead[s.id] = now - DAY; });
  return { keys: keys.length, days: Object.keys(rec.days).length, bytes: JSON.stringify(rec).length };
}

async function storeAndPick(context) {
  const { page, errors } = await openGame(context, { record: CHILD });
  await page.waitForSelector('#app .screen.home');
  const shape = await page.evaluate(bigRecord);

  const saveFigure = 'KZ.store.save, 3 yıllık kayıt';
  try {
    const r = await page.evaluate((runs) => {
      const S = window.KZ.store;
      for (let i = 0; i < 20; i++) S.save();
      const times = [];
      const json = [];
      const floor = [];
      // Each run changes the record as an answer does, so every write is new.
      for (let i = 0; i < runs; i++) {
        S.get().totalCorrect += 1;
        let t = performance.now();
        S.save();
        times.push(performance.now() - t);
        // The share of the time that is turning the record into text.
        t = performance.now();
        JSON.stringify(S.get());
        json.push(performance.now() - t);
        // The browser's share: handing local storage a text just like the one
        // save wrote, with one figure changed (so it is a new value), in the
        // one-byte form the browser reads it back in: the floor for a record
        // this long.
        const text = localStorage.getItem('kipraZunto.v1')
          .replace(/"totalCorrect":(\d+)/, (m, n) => '"totalCorrect":' + (Number(n) + 1));
        t = performance.now();
        localStorage.setItem('kipraZunto.v1', text);
        floor.push(performance.now() - t);
      }
      const stored = localStorage.getItem('kipraZunto.v1');
      return { times, json, floor, stored: stored ? stored.length : 0 };
    }, SAVE_RUNS);
    if (r.stored < shape.bytes * 0.9) throw new Error('kayıt yazılmadı: ' + r.stored + ' karakter');
    const m = median(r.times);
    report(saveFigure, 'medyan ' + ms(m) + ' (%90 ' + ms(p90(r.times)) + ', bunun JSON.stringify payı ' +
      ms(median(r.json)) + ', localStorage.setItem payı ' + ms(median(r.floor)) + '; ' + shape.days + ' gün, 400 geçmiş, ' +
      shape.keys + ' öğe, ' + Math.round(r.stored / 1024) + ' KB JSON)', '≤ ' + SAVE_TARGET_MS + ' ms', m <= SAVE_TARGET_MS);
  } catch (e) {
    unmeasured(saveFigure, '≤ ' + SAVE_TARGET_MS + ' ms', e);
  }

  const pickFigure = 'adaptivePick, L3_SYL, dolu istatistik';
  try {
    const r = await page.evaluate(({ samples, batch }) => {
      const D = window.KZ.data;
      const pick = window.KZ.session.adaptivePick;
      const items = window.KZ.store.get().items;
      const missing = D.L3_SYL.filter((s) => !items['hece:' + s]).length;
      const hits = new Set();
      for (let i = 0; i < 200; i++) hits.add(pick(D.L3_SYL, 'hece'));
      const times = [];
      for (let i = 0; i < samples; i++) {
        const t = performance.now();
        for (let j = 0; j < batch; j++) pick(D.L3_SYL, 'hece');
        times.push((performance.now() - t) / batch);
      }
      return { times, missing, distinct: hits.size, size: D.L3_SYL.length };
    }, { samples: PICK_SAMPLES, batch: PICK_BATCH });
    if (r.missing) throw new Error(r.missing + ' hece istatistikte yok');
    if (r.distinct < 20) throw new Error('seçimler çeşitlenmiyor: ' + r.distinct + ' farklı hece');
    report(pickFigure, 'medyan ' + ms(r.times.length ? median(r.times) : NaN) + ' (' + r.size + ' hece, ' +
      PICK_SAMPLES + ' × ' + PICK_BATCH + ' çağrı)', '', null);
  } catch (e) {
    unmeasured(pickFigure, '', e);
  }
  if (errors.length) unmeasured('Sayfa hataları (kayıt/seçim ölçümü)', '', errors.join('; '));
  await page.close();
}

async function main() {
  const browser = await launch();
  try {
    await homeScreen(browser.context);
    await storeAndPick(browser.context);
    await levelRounds(browser.context);
  } finally {
    await browser.close();
  }
  if (failed) process.exitCode = 1;
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
