'use strict';
// The web build the way a tablet meets it: `make web`'s output on a real static
// server on 127.0.0.1 (a secure context), from a sub-folder as a school's web
// space would serve it; Chromium's own installability check; the browser set
// offline; a second build served in place of the first.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { launch, openGame, quiet, underWorker } = require('../helpers/browser');
const { ROOT } = require('../helpers/game');
const P = require('../helpers/play');
const { build, listFiles } = require('../../web/build');
const { serve } = require('../../web/serve');

const BASE = '/okul/kipra-zunto/';
const onboarded = { onboarded: true, child: { name: 'Ela', companion: 'kedi' } };
// The one script the second build changes: it leaves a mark the page can show.
const CHANGED = 'js/data.js';
const MARK = '\n;window.KZ.testBuild = 2;\n';

let tmp;
let first;
let second;
let workerOnly;
before(() => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-web-'));
  first = build({ out: path.join(tmp, 'b1') });
  const src2 = path.join(tmp, 'src2');
  fs.cpSync(ROOT, src2, { recursive: true });
  fs.appendFileSync(path.join(src2, CHANGED), MARK);
  second = build({ src: src2, out: path.join(tmp, 'b2') });
  // The first build's game files with a worker changed in one comment.
  const tpl = path.join(tmp, 'sw.js');
  fs.writeFileSync(tpl, fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'sw.js'), 'utf8') + '// kz test worker\n');
  workerOnly = build({ out: path.join(tmp, 'bw'), workerFile: tpl });
});
after(() => { fs.rmSync(tmp, { recursive: true, force: true }); });

// A server of one build; `log` holds every path asked of it, in order, and
// `bodies` the paths of the answers that carried a file (not a 304).
async function site(root) {
  const log = [];
  const bodies = [];
  const s = await serve({
    root, base: BASE, port: 0, host: '127.0.0.1',
    onRequest: (m, p, status, sent) => { log.push(p); if (status === 200 && sent.bytes) bodies.push(p); },
  });
  return Object.assign(s, { log, bodies });
}

// How many times each path was answered with its file.
function perPath(paths) {
  const n = {};
  for (const p of paths) n[p] = (n[p] || 0) + 1;
  return n;
}

function seed(rec) {
  if (!sessionStorage.getItem('kz-test-seeded')) {
    localStorage.setItem('kipraZunto.v1', rec);
    sessionStorage.setItem('kz-test-seeded', '1');
  }
}

// The browser's answer to "keep this site's storage?" (persist), given by the test;
// whether the game asked is noted in window.__askedPersist. `unknown`: the browser knows
// no such permission (as WebKit), which it decides alone; otherwise Chromium's own
// state, 'prompt', as in Firefox, which asks through a question.
function storageAnswer(given) {
  const answer = given && typeof given === 'object' ? given.answer : given;
  const unknown = !!(given && given.unknown);
  window.__askedPersist = 0;
  let asked;
  window.__asked = new Promise((r) => { asked = r; });
  const st = navigator.storage;
  st.persisted = () => Promise.resolve(false);
  st.persist = () => { window.__askedPersist++; asked(); return Promise.resolve(answer); };
  if (unknown) {
    const query = navigator.permissions.query.bind(navigator.permissions);
    navigator.permissions.query = (d) => (d && d.name === 'persistent-storage'
      ? Promise.reject(new TypeError('persistent-storage is not a valid permission name')) : query(d));
  }
}

const keptLine = (page) => page.evaluate(() => {
  const p = document.querySelector('[data-kept]');
  return p && !p.hidden ? [p.className, p.textContent] : null;
});

async function open(context, url, opts = {}) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.stack || e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.addInitScript({ content: P.SPEECH });
  await page.addInitScript(quiet);
  await page.addInitScript(seed, JSON.stringify(Object.assign({}, onboarded, opts.record)));
  if (opts.persist !== undefined) {
    await page.addInitScript(storageAnswer, { answer: opts.persist, unknown: !!opts.unknown });
  }
  await page.goto(url, { waitUntil: 'load' });
  return { page, errors };
}

// Until a start of the game (its home screen drawn) runs under the activated worker.
const installed = (page) => underWorker(page, async () => {
  await page.reload();
  await page.waitForSelector('.screen.home');
});

const cacheNames = (page) => page.evaluate(() => caches.keys());
const record = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('kipraZunto.v1')));

// The files of a cache, with the SHA-256 of what it answers for each. In the page.
async function cacheFiles(n) {
  const c = await caches.open(n);
  const out = [];
  for (const req of await c.keys()) {
    const body = await (await c.match(req)).arrayBuffer();
    const sum = Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', body)), (b) => b.toString(16).padStart(2, '0')).join('');
    out.push([req.url, sum]);
  }
  return out.sort();
}
const cached = (page, name) => page.evaluate(cacheFiles, name);

// Resolves once the page's caches hold exactly `want` by `look(arg)` (a page function
// giving the names, or one cache's files), as the worker changes them on its own time;
// fails with `what` and what they held after `ms` ms. waitForFunction takes a promise
// for a yes, so each of its looks starts one reading of the caches (none while one runs)
// and answers with the last that ended. The reading is put in place by an expression
// (the page's policy refuses a predicate given as text).
async function cachesCome(page, look, arg, want, ms, what) {
  const read = `(${look})(${JSON.stringify(arg)})`;
  await page.evaluate(`window.__kzLook = () => ${read}; window.__kzReading = null; window.__kzSame = false;`);
  const same = (text) => {
    if (!window.__kzReading) {
      window.__kzReading = window.__kzLook().then((now) => {
        window.__kzSame = JSON.stringify(now) === text;
        window.__kzReading = null;
      });
    }
    return window.__kzSame;
  };
  const ok = await page.waitForFunction(same, JSON.stringify(want), { timeout: Math.max(1, ms), polling: 100 }).then(() => true, () => false);
  if (!ok) assert.fail(what + ': ' + JSON.stringify(await page.evaluate(read)));
}

const expected = (url, b) => b.files.map(([f, sum]) => [new URL(f, url).href, sum]).sort();

// Asks the browser to look for a newer worker now and returns how its
// installation ends: "installed" (waiting), "activated", or "redundant" when it
// gave up; "no installation" when the server's worker is the running one.
const updateEnd = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  await r.update().catch(() => {});
  const w = r.installing || r.waiting;
  if (!w) return 'no installation';
  const done = () => ['installed', 'activated', 'redundant'].includes(w.state);
  if (done()) return w.state;
  return new Promise((ok) => w.addEventListener('statechange', () => { if (done()) ok(w.state); }));
});

// A copy of a build's folder, changed by `edit(dir)`.
function variant(from, name, edit) {
  const dir = path.join(tmp, name);
  fs.cpSync(from, dir, { recursive: true });
  edit(dir);
  return dir;
}
const crlf = (file) => fs.writeFileSync(file, fs.readFileSync(file, 'latin1').replace(/\r?\n/g, '\r\n'), 'latin1');

// Starts the page offline, as the installed app does on a tablet with no network,
// and returns the stars it shows and the record in storage.
async function offlineStart(browser, page) {
  await browser.context.setOffline(true);
  try {
    try {
      await page.reload();
      await page.waitForSelector('.screen.home', { timeout: 10000 });
    } catch (e) {
      return { failed: e.message.split('\n')[0] };
    }
    return {
      controlled: await page.evaluate(() => !!navigator.serviceWorker.controller),
      shown: await page.textContent('#starCount'),
      stored: (({ stars, unlocked, history }) => ({ stars, unlocked, history: history.length }))(await record(page)),
    };
  } finally {
    await browser.context.setOffline(false);
  }
}

test('the web build installs: manifest, icons and worker pass Chromium\'s check, the page is then served from the cache', async () => {
  const srv = await site(first.out);
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context, srv.url);
    await page.waitForSelector('.screen.home');
    await installed(page);
    // The installation took what the page had loaded from the browser's HTTP cache:
    // every file of the build came over the network once, and nothing else did.
    const once = Object.fromEntries(first.files.map(([f]) => [BASE + f, 1]));
    // The page, opened by its folder's address, is index.html.
    const got = perPath(srv.bodies.map((p) => (p === BASE ? BASE + 'index.html' : p)));
    assert.ok(got[BASE + 'sw.js'] >= 1, 'the worker itself');
    delete got[BASE + 'sw.js'];
    assert.deepEqual(got, once);

    const cdp = await browser.context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const man = await cdp.send('Page.getAppManifest');
    assert.deepEqual(man.errors, []);
    const data = JSON.parse(man.data);
    assert.equal(data.name, 'Kipra Zunto');
    assert.equal(data.lang, 'tr');
    assert.equal(data.display, 'standalone');
    assert.equal(new URL(data.start_url, man.url).href, srv.url);
    assert.equal(new URL(data.scope, man.url).href, srv.url);
    assert.equal(data.theme_color, '#8fd3ff');

    // Every icon decodes at the size the manifest states; one is maskable.
    const sizes = await page.evaluate(async (icons) => Promise.all(icons.map(async (i) => {
      const img = new Image();
      img.src = i.src;
      await img.decode();
      return [i.sizes, img.naturalWidth + 'x' + img.naturalHeight, i.purpose];
    })), data.icons);
    assert.deepEqual(sizes, [['192x192', '192x192', 'any'], ['512x512', '512x512', 'any'], ['512x512', '512x512', 'maskable']]);

    // The policy still forbids connections; it allows the manifest and the worker from the page's own origin.
    const csp = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
    assert.match(csp, /connect-src 'none'/);
    assert.match(csp, /manifest-src 'self'/);
    assert.match(csp, /worker-src 'self'/);

    // The cache holds exactly the build's files, under the build's name.
    assert.deepEqual(await cacheNames(page), [first.cache]);
    assert.deepEqual(await cached(page, first.cache), expected(srv.url, first));

    // Next start, online: the game's files come from the cache; only the worker's own update check reaches the server.
    srv.log.length = 0;
    await page.reload();
    await page.waitForSelector('.screen.home');
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller));
    assert.deepEqual([...new Set(srv.log)].filter((p) => p !== BASE + 'sw.js'), []);
    assert.deepEqual(errors, []);

    // The game asks the browser to keep its storage, and the backup card says in one line what it answered.
    // A browser that would ask through a question in front of the child is asked only when the adult opens
    // the backup card; one that decides alone is asked at the start.
    // Each time in a window of its own, this one closed first: a second window would wait for it.
    await page.close();
    for (const [answer, unknown, line] of [
      [true, false, ['muted', 'Bu cihaz kaydı kalıcı olarak saklıyor.']],
      [false, false, ['warn', 'Tarayıcı yer darlığında kaydı silebilir: düzenli yedek alın.']],
      [true, true, ['muted', 'Bu cihaz kaydı kalıcı olarak saklıyor.']],
    ]) {
      const o = await open(browser.context, srv.url, { persist: answer, unknown });
      await o.page.waitForSelector('.screen.home');
      // The start's own question, settled: the answer it gave, or none asked.
      assert.equal(await o.page.evaluate(() => KZ.app.storageKept().then(() => window.__askedPersist)), unknown ? 1 : 0,
        unknown ? 'asked at the start' : 'no question at the start');
      await P.enterPanel(o.page, 'ayar');
      await o.page.waitForSelector('[data-kept]:not([hidden])');
      assert.deepEqual(await keptLine(o.page), line);
      assert.equal(await o.page.evaluate(() => window.__askedPersist), 1, 'asked once');
      await o.page.close();
    }
  } finally {
    await browser.close();
    await srv.close();
  }
});

test('offline after installation: a reload draws home, a level round is played by touch at 768×1024, its result is stored, nothing goes out', async () => {
  const srv = await site(first.out);
  const browser = await launch({ viewport: { width: 768, height: 1024 }, hasTouch: true, clock: true, reducedMotion: 'reduce' });
  try {
    const { page, errors } = await open(browser.context, srv.url);
    await page.waitForSelector('.screen.home');
    await installed(page);
    const heard = srv.log.length;

    await browser.context.setOffline(true);
    const requests = [];
    page.on('request', (r) => requests.push(r));
    const failed = [];
    page.on('requestfailed', (r) => failed.push(r.url()));
    await page.reload();
    await page.waitForSelector('.screen.home');

    await P.useTouch(page);
    await P.press(page.locator('.mbtn.m-play'));
    await P.press(page.locator('.node.cur'));
    await page.waitForSelector('#stage');
    const r = await P.playRound(page);
    assert.equal(r.right, 10);
    assert.ok(r.met.includes('harfYazma'), 'a letter was traced by finger: ' + r.met.join(', '));
    assert.ok(await page.$('.end.card'));

    const rec = await record(page);
    assert.equal(rec.badges['1'] > 0 || rec.badges['1'] === true || !!rec.badges['1'], true);
    assert.equal(rec.history.length, 1);
    assert.equal(rec.history[0].level, 1);

    // Every request the page made was answered by the worker. The browser's own
    // check for a newer worker (sent on a start, carrying nothing of the child) is
    // not held back by an emulated offline state, so the server may see that alone.
    assert.deepEqual(srv.log.slice(heard).filter((p) => p !== BASE + 'sw.js'), []);
    assert.deepEqual(failed, []);
    assert.deepEqual(requests.filter((q) => !/^(data|blob):/.test(q.url()) && !q.url().startsWith(srv.url)).map((q) => q.url()), []);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await srv.close();
  }
});

test('a second build with one changed script waits out the round, takes over on the home screen, and the old cache goes', async () => {
  const srv = await site(first.out);
  const browser = await launch({ clock: true, reducedMotion: 'reduce' });
  try {
    const { page, errors } = await open(browser.context, srv.url);
    await installed(page);
    await page.reload();
    await page.waitForSelector('.screen.home');
    assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the second start runs under the worker');

    await page.click('.mbtn.m-play');
    await page.click('.node.cur');
    await page.waitForSelector('#stage');
    await page.evaluate(() => { window.__sameDocument = true; });

    // The host now serves the second build; the browser finds it in the background.
    srv.setRoot(second.out);
    srv.bodies.length = 0;
    // The new worker's installation ends in the page's own events, on the worker's clock.
    assert.equal(await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update();
      const w = r.installing || r.waiting;
      if (!w || w.state === 'installed') return w && w.state;
      return new Promise((ok) => w.addEventListener('statechange', () => {
        if (w.state === 'installed' || w.state === 'redundant') ok(w.state);
      }));
    }), 'installed', 'the new build installed');
    // The browser's HTTP cache still holds the first build's copy of the changed
    // script: it is fetched again and checked; every file the update left as it
    // was is taken from that cache. Only the worker and that script come down.
    assert.deepEqual(perPath(srv.bodies), { [BASE + 'sw.js']: 1, [BASE + CHANGED]: 1 });

    // Inside the round nothing changes, however long it lasts.
    await P.tick(page, 12000);
    assert.equal(await page.evaluate(() => window.__sameDocument), true);
    assert.ok(await page.$('#stage'), 'still in the round');
    assert.equal(await page.evaluate(() => window.KZ.testBuild), undefined);
    assert.deepEqual((await cacheNames(page)).sort(), [first.cache, second.cache].sort());

    // Leaving the round leads to the level map: still no change there.
    await page.click('#gsHome');
    await page.waitForSelector('.screen .map');
    await P.tick(page, 6000);
    assert.equal(await page.evaluate(() => window.__sameDocument), true);

    // On the home screen the new build takes over, and the page starts again whole.
    const started = page.waitForEvent('load');
    await page.click('[data-back="home"]');
    await started;
    await page.waitForSelector('.screen.home');
    assert.equal(await page.evaluate(() => !window.__sameDocument && window.KZ.testBuild), 2, 'the new build running');
    assert.deepEqual(await cacheNames(page), [second.cache]);
    // What the page runs is the new build's, file by file.
    assert.deepEqual(await cached(page, second.cache), expected(srv.url, second));
    assert.notDeepEqual(expected(srv.url, first), expected(srv.url, second));
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await srv.close();
  }
});

test('a new build never takes over during a round, even when its worker activates in real time while the page\'s clock is held', async () => {
  const srv = await site(first.out);
  const browser = await launch({ viewport: { width: 768, height: 1024 }, hasTouch: true, clock: true, reducedMotion: 'reduce' });
  try {
    const { page, errors } = await open(browser.context, srv.url);
    await installed(page);
    await P.useTouch(page);
    await P.press(page.locator('.mbtn.m-play'));
    await P.press(page.locator('.node.cur'));
    await page.waitForSelector('#stage');
    await page.evaluate(() => {
      window.__sameDocument = true;
      window.__changes = 0;
      navigator.serviceWorker.addEventListener('controllerchange', () => { window.__changes++; });
    });
    let starts = 0;
    page.on('load', () => { starts++; });

    srv.setRoot(second.out);
    assert.equal(await updateEnd(page), 'installed', 'the new build waits');
    // Another tab of the site lets the new build take over, as a tab of the game
    // on its home screen does. A bare page: at the game's own start the browser
    // fetches the manifest's icon through the old worker, and an activation asked
    // for at that moment was seen to stay pending, however often asked again.
    const other = await browser.context.newPage();
    await other.goto(srv.url + 'bos-sayfa', { waitUntil: 'load' });
    await other.evaluate(() => navigator.serviceWorker.getRegistration(location.href)
      .then((r) => r.waiting.postMessage({ type: 'kz-take-over' })));
    // The worker activates on its own clock; the round's page hears of it in real time.
    const end = Date.now() + 20000;
    const changed = await page.waitForFunction(() => window.__changes > 0, null, { timeout: 20000, polling: 100 })
      .then(() => true, () => false);
    assert.equal(starts, 0, 'no start again at the change');
    assert.ok(changed, 'the new worker did not take over the round\'s page within 20 s');
    assert.equal(await page.evaluate(() => window.__sameDocument), true);
    // The new worker's activation ends on its own clock too.
    await cachesCome(page, () => caches.keys(), null, [second.cache], end - Date.now(), 'the old cache still there');
    // The child's tab is the one in front again.
    await other.close();
    await page.bringToFront();

    // The round goes on to its end on the page as it was, and its result is stored.
    await P.tick(page, 12000);
    const r = await P.playRound(page);
    assert.equal(r.right, 10);
    assert.equal(await page.evaluate(() => window.__sameDocument === true && window.KZ.testBuild === undefined), true);
    assert.equal((await record(page)).history.length, 1);
    // The level map is no quiet place either.
    await P.press(page.locator('.end.card [data-act="second"]'));
    await page.waitForSelector('.screen .map');
    await P.tick(page, 6000);
    assert.equal(starts, 0, 'no start again in the round or on the map');
    assert.equal(await page.evaluate(() => window.__sameDocument), true);

    // Back home, the page starts again under the new build, the round kept.
    const started = page.waitForEvent('load');
    await P.press(page.locator('[data-back="home"]'));
    await started;
    await page.waitForSelector('.screen.home');
    assert.equal(starts, 1);
    assert.equal(await page.evaluate(() => !window.__sameDocument && window.KZ.testBuild), 2, 'the new build running');
    assert.equal((await record(page)).history.length, 1);
    assert.deepEqual(await cacheNames(page), [second.cache]);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await srv.close();
  }
});

test('a host caught halfway through an upload (new worker, old script) changes nothing on the device', async () => {
  const half = path.join(tmp, 'half');
  fs.cpSync(first.out, half, { recursive: true });
  fs.copyFileSync(path.join(second.out, 'sw.js'), path.join(half, 'sw.js'));
  const srv = await site(first.out);
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context, srv.url);
    await installed(page);
    srv.setRoot(half);
    srv.log.length = 0;
    // How the new worker's installation ends: "redundant" when it gave up.
    const end = await page.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      await r.update().catch(() => {});
      const w = r.installing;
      if (!w) return 'no installation';
      const done = () => ['installed', 'activated', 'redundant'].includes(w.state);
      if (done()) return w.state;
      return new Promise((ok) => w.addEventListener('statechange', () => { if (done()) ok(w.state); }));
    });
    assert.equal(end, 'redundant');
    assert.ok(srv.log.includes(BASE + CHANGED), 'the new worker fetched the changed script: ' + srv.log.join(' '));
    assert.equal(await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)), false);
    assert.deepEqual(await cacheNames(page), [first.cache]);

    await page.reload();
    await page.waitForSelector('.screen.home');
    assert.equal(await page.evaluate(() => window.KZ.testBuild), undefined);
    assert.deepEqual(errors.filter((e) => !/another build|Failed to load resource/.test(e)), []);
  } finally {
    await browser.close();
    await srv.close();
  }
});

// A child's progress on the device, as the failed updates below must leave it.
const progress = {
  stars: 37,
  unlocked: 3,
  history: [{ date: '2026-03-09T09:00:00.000Z', mode: 'Seviye 2', c: 8, w: 2, total: 10, sec: 300, stars: 8 }],
};
const progressKept = { controlled: true, shown: '37', stored: { stars: 37, unlocked: 3, history: 1 } };

// Uploads whose worker differs from the running one while its files are the
// running build's, and whose installation fails; each is followed by a good one.
// The installation would take the good copies the browser's HTTP cache still
// holds, so each is met by a browser that has let that cache go, as a phone
// does long before it lets the worker's go.
const failedUploads = [
  {
    what: 'the same build uploaded again with CR LF line ends',
    // Every text file converted, the worker too: its list and cache name are the
    // running build's, and the game's files on the host no longer match that list.
    broken: () => variant(first.out, 'crlf', (dir) => {
      for (const f of listFiles(dir)) if (/\.(js|html|css|webmanifest)$/.test(f)) crlf(path.join(dir, f));
    }),
    // Then uploaded again with the worker alone converted: a good build that shares the running build's cache.
    good: () => ({ dir: variant(first.out, 'crlf-good', (dir) => crlf(path.join(dir, 'sw.js'))), cache: first.cache, build: first }),
  },
  {
    what: 'a worker-only change beside a 404 index.html',
    broken: () => variant(workerOnly.out, 'no-index', (dir) => fs.rmSync(path.join(dir, 'index.html'))),
    good: () => ({ dir: workerOnly.out, cache: workerOnly.cache, build: workerOnly }),
  },
];

test('a failed update leaves the installed app starting offline with its progress; a good build served after it takes over', async () => {
  assert.notEqual(workerOnly.cache, first.cache, 'a worker-only change has a cache of its own');
  for (const c of failedUploads) {
    const srv = await site(first.out);
    const browser = await launch();
    try {
      const { page, errors } = await open(browser.context, srv.url, { record: progress });
      await installed(page);

      srv.setRoot(c.broken());
      await (await browser.context.newCDPSession(page)).send('Network.clearBrowserCache');
      assert.equal(await updateEnd(page), 'redundant', c.what + ': the installation failed');
      assert.deepEqual(await offlineStart(browser, page), progressKept, c.what + ': offline start after the failure');
      assert.deepEqual(await cacheNames(page), [first.cache], c.what);
      assert.deepEqual(await cached(page, first.cache), expected(srv.url, first), c.what + ': the running cache whole');

      // The host serves a good build: it installs, and takes over at the page's quiet start.
      const good = c.good();
      srv.setRoot(good.dir);
      await page.evaluate(() => { window.__sameDocument = true; });
      // The page's own evaluation may end with the document it ran in.
      await Promise.all([page.waitForEvent('load'), updateEnd(page).catch(() => null)]);
      await page.waitForSelector('.screen.home');
      assert.equal(await page.evaluate(() => window.__sameDocument), undefined, c.what + ': the page started again');
      assert.deepEqual(await cacheNames(page), [good.cache], c.what);
      assert.deepEqual(await cached(page, good.cache), expected(srv.url, good.build), c.what);
      assert.deepEqual(await offlineStart(browser, page), progressKept, c.what + ': offline start after the update');
      assert.deepEqual(errors.filter((e) => !/another build|HTTP 404|Failed to load resource/.test(e)), [], c.what);
    } finally {
      await browser.close();
      await srv.close();
    }
  }
});

test('a worker whose cache lost files, or went whole, answers them from the network and stores them again', async () => {
  const srv = await site(first.out);
  const browser = await launch();
  try {
    const { page, errors } = await open(browser.context, srv.url, { record: progress });
    await installed(page);
    const losses = [
      ['one script', ({ n, url }) => caches.open(n).then((c) => c.delete(url + 'js/games.js'))],
      ['the whole cache', ({ n }) => caches.delete(n)],
    ];
    for (const [what, lose] of losses) {
      assert.equal(await page.evaluate(lose, { n: first.cache, url: srv.url }), true, what + ' deleted');
      // A start online: what the cache lacks comes from the host, and goes into the cache.
      await page.reload();
      await page.waitForSelector('.screen.home');
      await cachesCome(page, cacheFiles, first.cache, expected(srv.url, first), 10000,
        what + ': the cache was not filled again within 10 s');
      assert.deepEqual(await offlineStart(browser, page), progressKept, what);
    }
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    await srv.close();
  }
});

test('under file:// no worker is registered and nothing is asked of the storage', async () => {
  const browser = await launch();
  try {
    const { page } = await openGame(browser.context, { init: [quiet, storageAnswer], initArg: true, record: onboarded });
    await page.waitForSelector('.screen.home');
    const state = await page.evaluate(async () => ({
      protocol: location.protocol,
      workers: navigator.serviceWorker && navigator.serviceWorker.getRegistrations
        ? await navigator.serviceWorker.getRegistrations().then((r) => r.length, () => 0) : 0,
      kept: await KZ.app.storageKept(),
    }));
    assert.deepEqual(state, { protocol: 'file:', workers: 0, kept: null });
    await P.enterPanel(page, 'ayar');
    assert.equal(await keptLine(page), null);
    assert.equal(await page.evaluate(() => window.__askedPersist || 0), 0);
  } finally {
    await browser.close();
  }
});

