'use strict';
// Hostile stored records and backups, markup in every text a person or a file
// can bring in, and storage that refuses to work: the game must start, play a
// round and show the panel's reports, with nothing injected into the page.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, restart } = require('../helpers/browser');
const P = require('../helpers/play');

let browser;
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });

const KEY = 'kipraZunto.v1';
const TABS = ['ozet', 'zor', 'gunluk', 'gecmis', 'ses', 'ayar'];

// Watches for what an injection would leave behind: a policy violation, a
// script that ran, or a global assigned by injected code.
function watch() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__violations.push(e.violatedDirective + ' ' + e.blockedURI);
  });
  window.__warnings = [];
  const warn = console.warn;
  console.warn = function (...a) { window.__warnings.push(a.map(String).join(' ')); return warn.apply(this, a); };
  sessionStorage.setItem('kz-voice-ok', '1');
}

// The markup a hostile text carries; each piece names itself with class "inj".
const HOSTILE = '<img class="inj" src="x" onerror="window.__pwned=1">' +
  '<script class="inj">window.__pwned=2</script><b class="inj">x</b>"\'><i class=inj>';

async function injected(page) {
  return page.evaluate(() => ({
    nodes: document.querySelectorAll('.inj, script:not([src]), img[src="x"], [onerror], [onload]').length,
    pwned: window.__pwned === undefined ? null : window.__pwned,
    violations: window.__violations,
  }));
}

async function openWith(init, extra = {}) {
  const alerts = [];
  const g = await P.open(browser.context, Object.assign({ init: [P.SPEECH, watch].concat(init || []) }, extra));
  g.page.on('dialog', (d) => { alerts.push(d.message()); d.accept().catch(() => {}); });
  g.alerts = alerts;
  return g;
}

// Gets past the welcome screen when the record did not say the child was welcomed.
async function toHome(page) {
  await page.waitForSelector('.screen.home, .screen.onboard');
  if (await page.$('.screen.onboard')) {
    await page.fill('.inp', 'Ela');
    await page.click('#obStart');
  }
  await page.waitForSelector('.screen.home');
}

// Opens every tab of the panel; each must draw its body.
async function everyTab(page) {
  for (const t of TABS) {
    await page.click('.tabs .tab[data-tab="' + t + '"]');
    await page.waitForSelector('.tabs .tab.on[data-tab="' + t + '"]');
    const body = await page.evaluate(() => document.querySelector('.pbody').children.length);
    assert.ok(body > 0, 'tab ' + t + ' drew nothing');
  }
}

// Enters the panel and opens every tab; none may show an injected element.
async function everyTabClean(page) {
  await P.enterPanel(page);
  for (const t of TABS) {
    await page.click('.tabs .tab[data-tab="' + t + '"]');
    assert.deepEqual(await injected(page), { nodes: 0, pwned: null, violations: [] }, 'tab ' + t);
  }
}

// A whole practice round of "Harf Avcısı", played right.
async function playPracticeRound(page) {
  await page.click('.mbtn.m-harf');
  await page.click('.gbtn:has-text("Harf Avcısı")');
  await page.waitForSelector('#stage .bigcard');
  await P.playRound(page);
}

const pageErrors = (errors) => errors.filter((e) => !/Failed to load resource/.test(e));

const deep = (n) => '['.repeat(n) + ']'.repeat(n);
const bigText = 'ş'.repeat(1 << 20);
const STORED = [
  ['not JSON', '{"stars": 3, "child": {"name": "Ela"'],
  ['a JSON array', '[1, 2, {"stars": 5}]'],
  ['a JSON string', '"kipra"'],
  ['null', 'null'],
  ['every member of the wrong type', JSON.stringify({
    version: 'bir', created: 'dün', child: 'Ela', onboarded: 'evet', stars: '999', totalCorrect: [],
    totalWrong: {}, unlocked: '7', badges: [1, 2], levelEase: { 1: 'x', 2: [] }, levelPlays: 'çok',
    items: [1, 2], days: 5, history: { a: 1 }, storiesRead: true, seenChars: 'kedi', settings: 'z',
  })],
  ['members holding wrong types inside', JSON.stringify({
    onboarded: true, child: { name: 42, companion: { id: 'tilki' } },
    items: { 'harf:A': 'x', 'harf:B': { c: '3', w: null, last: 'dün' }, 'hece:': [] },
    days: { '2024-01-01': 'x', 'yarın': { sec: 5 } },
    history: [null, 3, 'x', { t: 'dün', mode: 7, level: 'bir', c: '2', passed: 'evet' }],
    settings: { passPct: 'yetmiş', rate: null, ttsMap: { A: 5, B: 'bee' }, lowercase: 'evet', voiceURI: [] },
  })],
  ['huge and infinite numbers', '{"onboarded":true,"stars":1e999,"totalCorrect":-1e999,"totalWrong":1e308,' +
    '"unlocked":1e300,"created":-1e999,"levelEase":{"1":1e308},"levelPlays":{"1":1e999},' +
    '"items":{"harf:A":{"c":1e999,"w":1e308,"last":1e999}},"days":{"2024-01-01":{"sec":1e999,"c":1e308}},' +
    '"history":[{"t":1e999,"mode":"x","level":1e308,"c":1e999,"w":-1e999,"total":1e308,"sec":1e999}],' +
    '"settings":{"passPct":1e999,"rate":1e999}}'],
  ['deep nesting', '{"onboarded":true,"stars":2,"extra":' + deep(50000) + ',"child":{"name":' + deep(5000) +
    ',"pet":' + deep(5000) + '},"items":{"harf:A":{"c":1,"x":' + deep(5000) + '}},"history":[' + deep(5000) + ']}'],
  ['prototype keys', '{"__proto__":{"onboarded":true,"stars":5,"polluted":1},' +
    '"constructor":{"prototype":{"polluted":2}},"onboarded":true,' +
    '"items":{"__proto__":{"c":1,"w":1},"constructor":{"c":1,"w":9}},' +
    '"child":{"__proto__":{"polluted":3},"name":"Ela"},"days":{"__proto__":{"sec":1}},' +
    '"settings":{"__proto__":{"polluted":4},"ttsMap":{"__proto__":"x","constructor":"y"}},' +
    '"history":[{"__proto__":{"polluted":5},"mode":"x"}],"badges":{"__proto__":1}}'],
  ['megabytes of text', JSON.stringify({
    onboarded: true, child: { name: bigText, companion: bigText.slice(0, 1000) },
    history: [{ t: 1, mode: bigText, c: 1, w: 0 }], items: { ['kelime:' + bigText.slice(0, 100000)]: { c: 0, w: 3 } },
  })],
];

test('hostile stored records: the game starts, plays a round, and every panel tab renders', async () => {
  for (const [name, text] of STORED) {
    await test(name, async () => {
      // The stored text exactly as given, before the page's scripts run.
      const { page, errors } = await openWith([], { record: text });
      await toHome(page);
      assert.equal(await page.evaluate(() => ({}).polluted), undefined, 'Object.prototype untouched');
      await playPracticeRound(page);
      await page.evaluate(() => KZ.app.go('home'));
      await page.waitForSelector('.screen.home');
      await P.enterPanel(page);
      await everyTab(page);
      // Play went on top of the repaired record and was written back as JSON.
      const rec = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)), KEY);
      assert.equal(typeof rec.stars, 'number');
      assert.ok(rec.stars >= 8, 'the round\'s stars are kept: ' + rec.stars);
      assert.ok(Array.isArray(rec.history) && rec.history.length >= 1);
      assert.equal(Object.getPrototypeOf(rec), Object.prototype);
      assert.deepEqual(pageErrors(errors), []);
      await page.close();
    });
  }
});

test('markup in the name, history, item keys and settings never runs or changes the page', async () => {
  const today = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  const day = today.getFullYear() + '-' + pad(today.getMonth() + 1) + '-' + pad(today.getDate());
  const record = {
    onboarded: true, unlocked: 7, stars: 500,
    child: { name: HOSTILE, companion: HOSTILE },
    items: {
      ['harf:' + HOSTILE]: { c: 0, w: 9, last: 1 }, ['hece:' + HOSTILE]: { c: 1, w: 9, last: 1 },
      ['kelime:' + HOSTILE]: { c: 1, w: 9, last: 1 }, ['cumle:' + HOSTILE]: { c: 0, w: 5, last: 1 },
      ['yazma:' + HOSTILE]: { c: 0, w: 5, last: 1 }, ['hikaye:' + HOSTILE]: { c: 0, w: 5, last: 1 },
      [HOSTILE]: { c: 0, w: 5, last: 1 },
    },
    days: { [day]: { sec: 600, c: 3, w: 2, stars: 4 } },
    history: [{ t: Date.now(), mode: HOSTILE, level: 2, c: 3, w: 7, total: 10, sec: 60, passed: false, stars: 3 }],
    storiesRead: { [HOSTILE]: 1 }, seenChars: ['kedi', HOSTILE],
    settings: { voiceURI: HOSTILE, ttsMap: { A: HOSTILE } },
    [HOSTILE]: HOSTILE,
  };
  const { page, errors } = await openWith([], { record });
  await page.waitForSelector('.screen.home');
  for (const go of ['home', 'map', 'letters', 'progress', 'cat:hece', 'cat:kelime', 'cat:cumle', 'stories']) {
    await page.evaluate((r) => KZ.app.go(r), go);
    assert.deepEqual(await injected(page), { nodes: 0, pwned: null, violations: [] }, 'screen ' + go);
  }
  // The name is shown as text, exactly as typed.
  await page.evaluate(() => KZ.app.go('home'));
  assert.equal(await page.textContent('.bubble b'), HOSTILE);
  await everyTabClean(page);
  // The reports show the hostile texts as text.
  await page.click('.tabs .tab[data-tab="gecmis"]');
  assert.equal(await page.textContent('.pbody tbody tr td:nth-child(2)'), HOSTILE);
  await page.click('.tabs .tab[data-tab="zor"]');
  assert.ok((await page.textContent('.pbody')).includes(HOSTILE));
  await page.click('.tabs .tab[data-tab="ayar"]');
  assert.equal(await page.inputValue('.pbody input[type="text"] >> nth=0'), HOSTILE);
  assert.deepEqual(pageErrors(errors), []);
  await page.close();
});

test('a backup with markup and hostile values is restored as text; a broken one changes nothing', async () => {
  const { page, errors, alerts } = await openWith([], { record: { onboarded: true, stars: 7, child: { name: 'Ela' } } });
  await page.waitForSelector('.screen.home');
  await P.enterPanel(page);
  await page.click('.tabs .tab[data-tab="ayar"]');
  const before = await page.evaluate((k) => localStorage.getItem(k), KEY);

  const broken = [
    ['not JSON', '{"stars": 1,'],
    ['no stars', JSON.stringify({ child: { name: 'X' } })],
    ['an array', '[{"stars":1}]'],
    // A value of the wrong kind would be repaired into 0 stars or a default setting.
    ['infinite stars', '{"stars":1e999,"onboarded":true}'],
    ['a setting as text', '{"stars":3,"settings":{"passPct":"x"}}'],
  ];
  for (const [name, text] of broken) {
    alerts.length = 0;
    await page.setInputFiles('.pbody input[type="file"]', { name: 'yedek.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    for (let i = 0; i < 100 && !alerts.length; i++) await page.waitForTimeout(50);
    assert.equal(alerts.length, 1, name + ': one message');
    assert.match(alerts[0], /^Dosya okunamadı: /, name);
    assert.equal(await page.evaluate((k) => localStorage.getItem(k), KEY), before, name + ': stored record unchanged');
    assert.equal(await page.evaluate(() => KZ.store.get().stars), 7, name + ': record in use unchanged');
  }

  alerts.length = 0;
  const h = JSON.stringify(HOSTILE);
  const hostile = '{"stars":1e308,"__proto__":{"polluted":1},"onboarded":true,' +
    '"child":{"name":' + h + ',"companion":' + h + '},"items":{' + JSON.stringify('hece:' + HOSTILE) + ':{"c":0,"w":4}},' +
    '"history":[{"t":1,"mode":' + h + ',"level":3,"c":1,"w":9,"total":10,"passed":false}],' +
    '"settings":{"voiceURI":' + h + ',"passPct":250},"deep":' + deep(100000) + '}';
  await page.setInputFiles('.pbody input[type="file"]', { name: 'yedek.json', mimeType: 'application/json', buffer: Buffer.from(hostile) });
  // The question where it goes names the file's child as text too.
  await page.waitForSelector('.modal .restore-where');
  assert.equal(await page.textContent('.modal p'), 'Yedekteki kayıt: ' + HOSTILE + ', ⭐ 1000000000, Seviye 1');
  await page.click('.modal [data-act="replace"]');
  for (let i = 0; i < 100 && !alerts.length; i++) await page.waitForTimeout(50);
  assert.deepEqual(alerts, ['Yedek yüklendi.']);
  assert.equal(await page.evaluate(() => ({}).polluted), undefined);
  const rec = await page.evaluate(() => KZ.store.get());
  assert.equal(rec.child.name, HOSTILE);
  assert.ok(Number.isFinite(rec.stars));
  assert.equal(rec.settings.passPct, 100);
  await page.evaluate(() => KZ.app.go('home'));
  await page.waitForSelector('.screen.home');
  assert.equal(await page.textContent('.bubble b'), HOSTILE);
  await everyTabClean(page);
  await page.click('.tabs .tab[data-tab="gecmis"]');
  assert.equal(await page.textContent('.pbody tbody tr td:nth-child(2)'), HOSTILE);
  assert.deepEqual(pageErrors(errors), []);
  await page.close();
});

// Chromium refuses the storage objects themselves when the user blocks site data.
function storageDenied() {
  for (const name of ['localStorage', 'sessionStorage']) {
    Object.defineProperty(window, name, {
      configurable: true,
      get() { throw new DOMException("Failed to read the '" + name + "' property from 'Window': Access is denied for this document.", 'SecurityError'); },
    });
  }
}

// Fills the origin's real quota with other data, so only the game's own writes fail.
function storageFull() {
  if (sessionStorage.getItem('kz-filled')) return;
  sessionStorage.setItem('kz-filled', '1');
  // The file's tests share one context: start from an empty origin, as a new child would.
  localStorage.clear();
  let chunk = 'x'.repeat(1 << 20);
  let i = 0;
  while (chunk.length >= 1) {
    try { localStorage.setItem('fill' + i++, chunk); } catch (e) { chunk = chunk.slice(0, chunk.length >> 1); }
  }
}

for (const [name, init] of [['disabled', storageDenied], ['full', storageFull]]) {
  test('storage ' + name + ': a new child plays a whole level round; each failed write is only a warning', async () => {
    const { page, errors } = await openWith([init]);
    await page.waitForSelector('.screen.onboard');
    await page.fill('.inp', 'Ela');
    await page.click('#obStart');
    await page.waitForSelector('.screen.home');
    assert.equal(await page.textContent('.bubble b'), 'Ela');
    await page.click('.mbtn.m-play');
    await page.click('.node.cur');
    await page.waitForSelector('#stage');
    await P.playRound(page);
    assert.equal(await page.textContent('.end h1'), 'Yeni rozet: Ses Kaşifi!');
    // The record in memory carries on even though none of it could be written.
    const rec = await page.evaluate(() => KZ.store.get());
    assert.deepEqual([rec.stars, rec.unlocked, rec.history.length], [15, 2, 1]);
    const warnings = await page.evaluate(() => window.__warnings);
    assert.ok(warnings.length > 10 && warnings.every((w) => w.startsWith('Kayıt yapılamadı')), warnings.slice(0, 3).join(' | '));
    if (name === 'full') {
      assert.equal(await page.evaluate(() => localStorage.getItem('kipraZunto.v1')), null);
    }
    await page.click('text=Sonraki seviye ▶');
    await page.waitForSelector('#stage');
    assert.equal(await page.textContent('.gs-title'), 'Seviye 2: İki Sesi Birleştir');
    await page.evaluate(() => KZ.app.go('home'));
    await P.enterPanel(page);
    await everyTab(page);
    assert.deepEqual(pageErrors(errors), []);
    if (name === 'full') await page.evaluate(() => localStorage.clear());
    await page.close();
  });
}

// Every request the page makes, and the media it really plays.
function mediaSpy() {
  // Clips need not be in the document, so their own promise tells that they really play.
  window.__playing = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    const p = play.call(this);
    p.then(() => window.__playing.push(this.src), () => {});
    return p;
  };
  window.__recStarts = 0;
  const start = MediaRecorder.prototype.start;
  MediaRecorder.prototype.start = function (...a) { window.__recStarts++; return start.apply(this, a); };
}

test('no network: rounds, a story, the panel and a recorded clip load only the game\'s own files', async () => {
  const { pathToFileURL } = require('node:url');
  const { ROOT } = require('../helpers/game');
  const own = pathToFileURL(ROOT).href + '/';
  const { page, errors } = await openWith([mediaSpy], { record: { onboarded: true, unlocked: 4, child: { name: 'Ela' } } });
  const requests = [];
  const outside = [];
  await restart(page, { async before() {
    page.on('request', (r) => requests.push(r.url()));
    // Anything leaving the machine is stopped here and shows up in the list.
    await page.route(/^(https?|wss?|ftp):/, (route) => { outside.push(route.request().url()); route.abort(); });
  } });
  await page.waitForSelector('.screen.home');

  // The adult records the sound of A; the letter then plays as a clip from a blob: address.
  await P.enterPanel(page);
  await page.click('.tabs .tab[data-tab="ses"]');
  const row = page.locator('.tbl.studio tbody tr').first();
  await row.locator('[data-rec]').click();
  await page.waitForFunction(() => window.__recStarts === 1);
  await page.waitForTimeout(700);
  await row.locator('[data-rec]').click({ force: true });
  await row.locator('.ok').waitFor({ state: 'visible', timeout: 10000 });
  await page.waitForFunction(() => window.__playing.length >= 1, null, { timeout: 10000 });
  await row.locator('[data-play]').click();
  // The letter's clip starts after the short pause that follows a cancel.
  await P.until(page, () => window.__playing.length >= 2);
  assert.ok((await page.evaluate(() => window.__playing)).every((s) => s.startsWith('blob:')));
  await everyTab(page);

  // A level round, a practice round with pictures, and a story with its quiz.
  await page.evaluate(() => KZ.app.go('map'));
  await page.click('.node[data-level="2"], .map .node >> nth=1');
  await page.waitForSelector('#stage');
  await P.playRound(page);
  await page.evaluate(() => KZ.app.go('stories'));
  await page.click('.book >> nth=0');
  while (await page.$('[data-act="next"]')) await page.click('[data-act="next"]');
  await page.waitForSelector('.opts.pics');

  assert.deepEqual(outside, []);
  const foreign = requests.filter((u) => !u.startsWith(own) && !/^(data|blob):/.test(u));
  assert.deepEqual(foreign, []);
  assert.ok(requests.some((u) => u.endsWith('/js/app.js')), 'file requests are seen: ' + requests.length);
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(pageErrors(errors), []);
  await page.close();
});
