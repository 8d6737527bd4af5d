'use strict';
// The accessibility audit of the web build as a host serves it: lighthouse on
// the page as it loads, then axe-core's rules on every screen and dialog a child
// or an adult reaches after that. Only the theme's own colours and the page's
// fixed zoom may be found (see KEPT in ../helpers/audit.js).
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { freshContext, openGame, quiet, until } = require('../helpers/browser');
const fakeSpeech = require('../helpers/fake-speech');
const P = require('../helpers/play');
const { lighthouse, axeNow, faults, KEPT, CATEGORIES } = require('../helpers/audit');
const { build } = require('../../web/build');
const { serve } = require('../../web/serve');

const BASE = '/kipra-zunto/';
const DAY = 24 * 3600 * 1000;

let tmp;
let site;
before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-audit-web-'));
  build({ out: path.join(tmp, 'web') });
  site = await serve({ root: path.join(tmp, 'web'), base: BASE, port: 0, host: '127.0.0.1' });
});
after(async () => {
  if (site) await site.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

const kept = Object.keys(KEPT).join(', ');

test('lighthouse on the served page: no accessibility finding but the kept ones, and the page has a description', async (t) => {
  const r = await lighthouse(site.url);
  t.diagnostic('puanlar: ' + CATEGORIES.map((c) => c + ' ' + r.scores[c]).join(', '));
  t.diagnostic('bulgular: ' + r.failing.map((f) => f.id).join(', '));
  // An audit that ran nothing would find nothing.
  assert.ok(r.ran.accessibility >= 10, 'accessibility audits run: ' + r.ran.accessibility);
  const found = faults(r.failing.filter((f) => f.category === 'accessibility'));
  assert.deepEqual(found, [], 'accessibility findings other than ' + kept);
  assert.deepEqual(r.failing.filter((f) => f.id === 'meta-description'), []);
});

// A child some way into the game, so that every report has rows to show.
function playedRecord() {
  const now = Date.now();
  const key = (t) => new Date(t).toISOString().slice(0, 10);
  const days = {};
  for (let i = 0; i < 5; i++) days[key(now - i * DAY)] = { sec: 300 + 60 * i, c: 8 + i, w: i % 3, stars: 5 + i };
  return {
    onboarded: true,
    child: { name: 'Ela', companion: 'kedi' },
    stars: 40,
    unlocked: 3,
    badges: { 1: now - 3 * DAY, 2: now - DAY },
    items: { 'harf:A': { c: 6, w: 1, last: now - DAY }, 'hece:AN': { c: 2, w: 5, last: now - DAY }, 'kelime:MASA': { c: 1, w: 3, last: now } },
    days,
    history: [1, 2, 3].map((i) => ({
      t: now - i * 3600 * 1000, mode: 'Seviye 2: İki Sesi Birleştir', level: 2, c: 7, w: 3, total: 10, sec: 240, passed: i !== 2, stars: 7,
    })),
    storiesRead: { s1: now - DAY },
  };
}

// Runs in the page: draws a screen or opens a dialog through the game's own calls.
const inPage = (fn, arg) => async (page) => { await page.evaluate(fn, arg); };

// The first question of a practice round of `item`, once its game has named what it asks.
const question = (item) => async (page) => {
  await page.evaluate((it) => { KZ.app.go('home'); KZ.session.practice(it, () => KZ.app.go('home')); }, item);
  await until(page, () => {
    const r = KZ.session.current();
    return !!(r && r.q && r.q.key && document.querySelector('#stage').children.length);
  }, null, { what: 'the first question of ' + item.name });
};

const panel = (tab) => async (page) => {
  await page.evaluate(() => KZ.app.go('home'));
  await P.enterPanel(page, tab);
};

// Every screen and dialog, in the order a family meets them: [name, how it is reached].
const SCREENS = [
  ['karşılama', inPage(() => KZ.app.go('onboarding'))],
  ['ana sayfa', inPage(() => KZ.app.go('home'))],
  ['ses önerisi', async (page) => {
    await page.evaluate(() => { KZ.app.go('home'); sessionStorage.removeItem('kz-voice-ok'); KZ.app.voiceCheck(); });
    await page.waitForSelector('.modal .voice-alert');
  }],
  ['harita', inPage(() => KZ.app.go('map'))],
  ['alıştırma menüsü', inPage(() => KZ.app.go('cat:hece'))],
  ['harfler', inPage(() => KZ.app.go('letters'))],
  ['harf penceresi', inPage(() => { KZ.app.go('letters'); KZ.screens.letterDetail('M'); })],
  ['ilerleme', inPage(() => KZ.app.go('progress'))],
  ['kitaplık', inPage(() => KZ.app.go('stories'))],
  ['okuyucu', inPage(() => { KZ.app.go('stories'); KZ.screens.reader(KZ.data.STORIES[0]); })],
  ['hikâye sorusu', async (page) => {
    await page.evaluate(() => {
      KZ.app.go('stories');
      KZ.screens.reader(KZ.data.STORIES[0]);
      for (let i = 0; i < 20 && document.querySelector('[data-act="next"]'); i++) document.querySelector('[data-act="next"]').click();
    });
    await page.waitForSelector('.screen.reader .opts .opt');
  }],
  ['hikâye bitti', async (page) => {
    await page.evaluate(() => {
      const right = document.querySelector('.opt[data-i="' + KZ.data.STORIES[0].quiz.a + '"]');
      right.click();
    });
    await until(page, () => !!document.querySelector('.modal .story-done'), null, { what: 'the story\'s closing dialog' });
  }],
  ['seviye sorusu', async (page) => {
    await page.evaluate(() => { KZ.app.go('map'); KZ.session.startLevel(1); });
    await until(page, () => !!(KZ.session.current() && KZ.session.current().q), null, { what: 'a level\'s first question' });
  }],
  // Here the first question of every game on the practice menus (practiceScreens), then the round's ends.
  ['tur sonu: seviye geçildi', inPage(() => { KZ.session.quit(); KZ.screens.sessionEnd({ levelId: 2, stars: 8, conf: {} }, { passed: true, firstBadge: true, bonus: 3, pct: 80 }); })],
  ['tur sonu: seviye geçilmedi', inPage(() => KZ.screens.sessionEnd({ levelId: 3, stars: 5, conf: {} }, { passed: false, bonus: 0, pct: 50 }))],
  ['tur sonu: alıştırma', inPage(() => KZ.screens.sessionEnd({ levelId: null, stars: 6, conf: {} }, { passed: null, bonus: 0 }))],
  ['yeni arkadaş', inPage(() => { KZ.app.go('home'); KZ.screens.unlockPopup([KZ.data.CHARACTERS[KZ.data.CHARACTERS.length - 1]]); })],
  ['veli kapısı', async (page) => { await page.evaluate(() => KZ.app.go('home')); await P.openGate(page); }],
  ...['ozet', 'zor', 'gunluk', 'gecmis', 'ses', 'ayar'].map((tab) => ['panel: ' + tab, panel(tab)]),
  ['kim oynuyor', inPage(() => { KZ.store.addChild(); KZ.store.useChild(''); KZ.app.go('kim'); })],
  ['panel: iki çocuk', panel('ayar')],
  ['yedek nereye', async (page) => {
    const backup = await page.evaluate(() => KZ.store.exportData());
    await page.setInputFiles('.pbody input[type="file"]', { name: 'yedek.json', mimeType: 'application/json', buffer: Buffer.from(backup) });
    await page.waitForSelector('.modal .restore-where');
  }],
];

// The games of the practice menus, each once, taken from the menus themselves so
// that a new game is audited with nothing to add here.
async function practiceScreens(page) {
  const items = await page.evaluate(() => {
    const seen = new Set();
    const out = [];
    for (const cat of Object.values(KZ.screens.CATS)) {
      for (const it of cat.items) {
        // The library's entry is a screen of its own, audited above.
        if (it.g && !seen.has(it.g)) { seen.add(it.g); out.push(it); }
      }
    }
    return out;
  });
  return items.map((it) => ['soru: ' + it.g, question(it)]);
}

test('axe-core on every screen and dialog: no finding but the kept ones', async (t) => {
  const b = await freshContext({ viewport: { width: 412, height: 823 }, hasTouch: true });
  try {
    // Local voices only: the voice advice has something to say.
    const { page, errors } = await openGame(b.context, {
      url: site.url, record: playedRecord(),
      init: [fakeSpeech.script({ voices: fakeSpeech.LOCAL_VOICES, startDelay: 5, duration: 20 }), quiet],
    });
    const screens = SCREENS.slice();
    screens.splice(screens.findIndex(([n]) => n === 'seviye sorusu') + 1, 0, ...await practiceScreens(page));
    const found = {};
    let passed = 0;
    for (const [name, reach] of screens) {
      await reach(page);
      const r = await axeNow(page);
      passed += r.passed;
      const bad = faults(r.violations);
      if (bad.length) found[name] = bad;
    }
    // Another window of the same profile: its notice is a dialog too.
    const other = await openGame(b.context, { url: site.url });
    await other.page.waitForSelector('.modal-bg.elsewhere');
    const r = await axeNow(other.page);
    if (faults(r.violations).length) found['başka pencere'] = faults(r.violations);
    t.diagnostic(screens.length + 1 + ' ekran, ' + passed + ' kural geçti');
    assert.ok(passed > screens.length * 10, 'rules passed: ' + passed);
    assert.deepEqual(found, {}, 'findings other than ' + kept);
    assert.deepEqual(errors.concat(other.errors), []);
  } finally {
    await b.close();
  }
});
