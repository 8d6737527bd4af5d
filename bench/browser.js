'use strict';
// Game figures measured in headless Chromium, each a median over repeated runs. A timing
// target is a ratio to a floor measured in the same run, runs alternating, so it holds on
// any machine and still catches a regression:
// - navigation start to the home screen drawn, against a static copy of the same home
//   screen (same markup, same style sheet, no scripts) opened the same way: judged on the
//   main thread's CPU time in its tasks over that span (read from traces), which the script
//   files' arrival does not lengthen (the thread waits for them idle) and the machine's other
//   work hardly does (it takes the core away between the thread's slices), while every step
//   the game's own start adds does: ≤ 2.5×; the tasks' duration and the wall time are shown
//   beside it;
// - KZ.store.save with a record of three years of daily use, against the least any save
//   must do: make the same text afresh from the record (the record is written whole, as
//   JSON, after every change, and may have been changed directly) and setItem it: ≤ 1.3×,
//   and its 90th percentile ≤ 3× its median, or, on a machine whose own tail is that long,
//   ≤ 1.3× the floor's 90th percentile;
// - JS heap after whole level rounds (after a full garbage collection);
// - KZ.session.adaptivePick over L3_SYL with every syllable in the statistics.
// Prints each figure and adds it to the bench table; exits 1 when a target is missed.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL, fileURLToPath } = require('node:url');
const { launch, openGame, PAGE_URL } = require('../test/helpers/browser');
const table = require('./table');
const { traced } = require('./main-thread');

const HOME_RUNS = Number(process.env.KZ_BENCH_HOME_RUNS || 40);
const SAVE_RUNS = 200;
const PICK_SAMPLES = 200;
const PICK_BATCH = 50;
const ROUND_LEVELS = [1, 4, 7];
const THREAD_RUNS = Number(process.env.KZ_BENCH_THREAD_RUNS || 40);
const THREAD_BATCH = 5;
const THREAD_RATIO = 2.5;
const SAVE_RATIO = 1.3;
const SAVE_P90_RATIO = 3;

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const p90 = (xs) => xs.slice().sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * 0.9))];
const ms = (x) => x.toFixed(x < 1 ? 3 : 2) + ' ms';
const times = (x) => x.toFixed(2) + '×';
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
      ch.port1.onmessage = () => {
        window.__kzHomeDrawn = performance.now();
        performance.mark('kz-home-drawn');
      };
      ch.port2.postMessage(0);
    });
  });
  obs.observe(document, { childList: true, subtree: true });
}

// The home screen as the game drew it, with every script and script preload taken out:
// what this machine takes to open and draw the same page with no game code at all.
function staticHome() {
  const doc = document.documentElement.cloneNode(true);
  doc.querySelectorAll('script, link[rel="preload"][as="script"]').forEach((e) => e.remove());
  return '<!DOCTYPE html>\n' + doc.outerHTML;
}

// Writes the static copy into a scratch folder that reaches the game's style sheet and
// pictures through links, so both pages read the very same files.
function writeStatic(html) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-bench-'));
  const game = path.dirname(fileURLToPath(PAGE_URL));
  for (const sub of ['css', 'img']) fs.symlinkSync(path.join(game, sub), path.join(dir, sub));
  const file = path.join(dir, 'ana-ekran.html');
  fs.writeFileSync(file, html);
  return { dir, url: pathToFileURL(file).href };
}

// Opens each page in turn, game and copy alternating and which goes first alternating too,
// so both see the same load; returns what measure(which) gave for each.
async function alternate(page, urls, runs, measure) {
  const out = { game: [], copy: [] };
  for (let i = 0; i < runs; i++) {
    for (const which of i % 2 ? ['copy', 'game'] : ['game', 'copy']) {
      await page.goto(urls[which], { waitUntil: 'load' });
      out[which].push(await measure(which));
    }
  }
  return out;
}

async function homeScreen(context) {
  const wallFigure = 'Açılış → ana ekran çizildi / betiksiz kopyası';
  const figure = 'Açılış → ana ekran çizildi, ana iş parçacığının işlemci süresi / betiksiz kopyası';
  const target = '≤ ' + THREAD_RATIO + '×';
  let copy = null;
  try {
    const { page, errors } = await openGame(context, { init: [markHome], record: CHILD });
    const drawn = async () => {
      await page.waitForFunction(() => typeof window.__kzHomeDrawn === 'number', null, { timeout: 10000 });
      return page.evaluate(() => window.__kzHomeDrawn);
    };
    await drawn(); // the first load warms the disk cache: not counted
    copy = writeStatic(await page.evaluate(staticHome));
    await page.goto(copy.url, { waitUntil: 'load' });
    await drawn();
    const home = await page.evaluate(() => document.querySelectorAll('#app .screen.home *').length);
    if (home < 5) throw new Error('betiksiz kopyada ana ekran yok');
    const urls = { game: PAGE_URL, copy: copy.url };

    // Wall time: what a child waits for, moved as much by the nine script files' arrival and
    // the machine's load as by the game's own code. Shown, not judged.
    const wall = await alternate(page, urls, HOME_RUNS, drawn);

    // The main thread's own work over the same span, from traces of a few openings each (a
    // trace of every opening at once would hold too much).
    const cdp = await context.newCDPSession(page);
    const busy = { game: [], copy: [] };
    const cpu = { game: [], copy: [] };
    for (let done = 0; done < THREAD_RUNS; done += THREAD_BATCH) {
      const runs = Math.min(THREAD_BATCH, THREAD_RUNS - done);
      const seen = await traced(cdp, 'kz-home-drawn', () => alternate(page, urls, runs, drawn));
      for (const which of ['game', 'copy']) {
        const mine = seen.filter((o) => o.url === urls[which]);
        if (mine.length !== runs) {
          throw new Error('iz kaydında ' + runs + ' yerine ' + mine.length + ' açılış var (' + which + ')');
        }
        busy[which].push(...mine.map((o) => o.busyMs));
        cpu[which].push(...mine.map((o) => o.threadMs));
      }
    }
    await cdp.detach();
    await page.close();
    if (errors.length) throw new Error('sayfa hataları: ' + errors.join('; '));

    const m = median(wall.game);
    const f = median(wall.copy);
    report(wallFigure, times(m / f) + ' (oyun medyan ' + ms(m) + ', %90 ' + ms(p90(wall.game)) +
      '; betiksiz kopya medyan ' + ms(f) + '; ' + HOME_RUNS + ' açılış her biri)', 'bilgi', null);
    const cm = median(cpu.game);
    const cf = median(cpu.copy);
    const bm = median(busy.game);
    const bf = median(busy.copy);
    report(figure, times(cm / cf) + ' (oyun medyan ' + ms(cm) + ', %90 ' + ms(p90(cpu.game)) +
      '; betiksiz kopya medyan ' + ms(cf) + ', %90 ' + ms(p90(cpu.copy)) + '; görevlerin süresi oyun ' +
      ms(bm) + ', kopya ' + ms(bf) + ', ' + times(bm / bf) + '; ' + THREAD_RUNS + ' izlenen açılış her biri)',
    target, cm / cf <= THREAD_RATIO);
  } catch (e) {
    unmeasured(figure, target, e);
  } finally {
    if (copy) fs.rmSync(copy.dir, { recursive: true, force: true });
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

  const saveFigure = 'KZ.store.save, 3 yıllık kayıt / aynı metni yapıp setItem';
  const saveTarget = '≤ ' + SAVE_RATIO + '×, %90 ≤ ' + SAVE_P90_RATIO + '× medyan (ya da ≤ ' + SAVE_RATIO + '× tabanın %90\'ı)';
  try {
    const r = await page.evaluate(async (runs) => {
      const S = window.KZ.store;
      const KEY = 'kipraZunto.v1';
      // The text save must write: the whole record as compact JSON, letters beyond ASCII
      // as escapes while that does not more than double it. Made afresh from the record
      // for every write: a caller may change the record directly and then save.
      const escape = (c) => '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4);
      const text = () => {
        const json = JSON.stringify(S.get());
        const ascii = json.replace(/[\u007f-\uffff]/g, escape);
        return ascii.length <= 2 * json.length ? ascii : json;
      };
      for (let i = 0; i < 20; i++) S.save();
      S.get().totalCorrect += 1;
      S.save();
      if (localStorage.getItem(KEY) !== text()) throw new Error('taban metni save\'in yazdığından farklı');
      // Each write follows a change, as an answer makes one, so every write is a new value;
      // single writes, as the game makes them, alternating, and which goes first too. The
      // game writes seconds apart: a short rest before each write lets the browser take in
      // the last one, or back-to-back writes would time the queue between the processes.
      const rest = () => new Promise((resolve) => setTimeout(resolve, 25));
      const once = async (fn) => {
        await rest();
        S.get().totalCorrect += 1;
        const t = performance.now();
        fn();
        return performance.now() - t;
      };
      // The floor writes a key of its own: a text written under the record's key behind
      // the store's back is another window's write, which save takes instead of writing.
      const FLOOR_KEY = 'kz-bench-floor';
      const plain = () => localStorage.setItem(FLOOR_KEY, text());
      const times = [];
      const floor = [];
      for (let i = 0; i < runs; i++) {
        if (i % 2) { floor.push(await once(plain)); times.push(await once(S.save)); }
        else { times.push(await once(S.save)); floor.push(await once(plain)); }
      }
      // What the floor is made of: the setItem alone, and JSON.stringify alone.
      const setOnly = [];
      const json = [];
      for (let i = 0; i < runs; i++) {
        await rest();
        S.get().totalCorrect += 1;
        const value = text();
        let t = performance.now();
        localStorage.setItem(FLOOR_KEY, value);
        setOnly.push(performance.now() - t);
        t = performance.now();
        JSON.stringify(S.get());
        json.push(performance.now() - t);
      }
      S.save();
      const stored = localStorage.getItem(KEY);
      return { times, floor, setOnly, json, stored: stored ? stored.length : 0 };
    }, SAVE_RUNS);
    if (r.stored < shape.bytes * 0.9) throw new Error('kayıt yazılmadı: ' + r.stored + ' karakter');
    const m = median(r.times);
    const f = median(r.floor);
    const tail = p90(r.times);
    const floorTail = p90(r.floor);
    // A long tail of save's own (work that only some saves do) shows against its median;
    // one the floor has as well is the machine's.
    const tailOk = tail <= SAVE_P90_RATIO * m || tail <= SAVE_RATIO * floorTail;
    report(saveFigure, times(m / f) + ', %90 ' + times(tail / m) + ' medyan (save medyan ' + ms(m) +
      ', %90 ' + ms(tail) + '; taban medyan ' + ms(f) + ', %90 ' + ms(floorTail) + '; yalnız setItem ' +
      ms(median(r.setOnly)) + ', yalnız JSON.stringify ' + ms(median(r.json)) + '; ' + shape.days +
      ' gün, 400 geçmiş, ' + shape.keys + ' öğe, ' + Math.round(r.stored / 1024) + ' KB JSON, ' + SAVE_RUNS +
      ' ölçüm)', saveTarget, m / f <= SAVE_RATIO && tailOk);
  } catch (e) {
    unmeasured(saveFigure, saveTarget, e);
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

// `node bench/browser.js start` (or save, heap) takes only that figure.
const FIGURES = { start: homeScreen, save: storeAndPick, heap: levelRounds };

async function main() {
  const only = process.argv.slice(2);
  const unknown = only.filter((name) => !FIGURES[name]);
  if (unknown.length) throw new Error('bilinmeyen ölçüm: ' + unknown.join(', ') + ' (' + Object.keys(FIGURES).join(', ') + ')');
  const browser = await launch();
  try {
    for (const [name, figure] of Object.entries(FIGURES)) {
      if (!only.length || only.includes(name)) await figure(browser.context);
    }
  } finally {
    await browser.close();
  }
  if (failed) process.exitCode = 1;
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
