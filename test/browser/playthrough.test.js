'use strict';
// A new child plays the whole game in Chromium: welcome, all seven levels with
// right and wrong answers, a failed round played again eased, companions
// taken along, a story; then an adult checks the panel against what was
// played. Speech is the stand-in synthesizer; everything else is real.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { pathToFileURL } = require('node:url');
const { freshContext, restart } = require('../helpers/browser');
const { ROOT } = require('../helpers/game');
const P = require('../helpers/play');

let browser;
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });

function watch() {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__violations.push(e.violatedDirective + ' ' + e.blockedURI);
  });
}

const record = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('kipraZunto.v1')));

test('a new child plays all seven levels and a story; the panel reports what was played', async () => {
  const { page, errors } = await P.open(browser.context, { init: [P.SPEECH, watch] });
  const requests = [];
  const outside = [];
  await page.evaluate(() => localStorage.clear());
  await restart(page, { async before() {
    page.on('request', (r) => requests.push(r.url()));
    await page.route(/^(https?|wss?|ftp):/, (route) => { outside.push(route.request().url()); route.abort(); });
  } });
  await page.waitForSelector('.screen.onboard');
  await page.fill('.inp', 'Deniz');
  await page.click('.screen.onboard [data-id="kopek"]');
  await page.click('#obStart');
  await page.waitForSelector('.screen.home');
  assert.equal(await page.textContent('.bubble b'), 'Deniz');

  const tally = { right: 0, wrong: 0, rounds: 0, companions: [] };
  // Plays one round; wrong(idx) says which questions get a wrong first answer.
  // Every companion offered, on the way or by the round's bonus, is taken along.
  const playRound = async (wrong) => {
    const r = await P.playRound(page, { wrong, bonus: true });
    tally.right += r.right;
    tally.wrong += r.wrong;
    tally.companions.push(...r.companions);
    tally.rounds++;
    return page.textContent('.end h1');
  };

  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  const titles = [];
  for (let level = 1; level <= 7; level++) {
    await page.waitForSelector('#stage');
    titles.push(await page.textContent('.gs-title'));
    if (level === 2) {
      // Every first answer wrong: the round fails and the level comes back eased.
      assert.equal(await playRound(() => true), 'Çok güzel çalıştın!');
      assert.equal((await record(page)).levelEase['2'], 1);
      await page.click('text=Tekrar oynayalım 🔁');
      await page.waitForSelector('#stage');
    }
    // Two wrong first answers in ten still pass.
    const h2 = await playRound((i) => i === 2 || i === 7);
    assert.match(h2, /^Yeni rozet: /, 'level ' + level);
    if (level < 7) await page.click('text=Sonraki seviye ▶');
  }
  assert.deepEqual(titles.map((t) => t.split(':')[0]), [1, 2, 3, 4, 5, 6, 7].map((n) => 'Seviye ' + n));

  const rec = await record(page);
  assert.equal(rec.unlocked, 7);
  assert.deepEqual(Object.keys(rec.badges).sort(), ['1', '2', '3', '4', '5', '6', '7']);
  assert.ok(tally.companions.length >= 2, 'companions offered: ' + tally.companions.join(' | '));
  assert.deepEqual([rec.totalCorrect, rec.totalWrong], [tally.right, tally.wrong]);

  // A story read to its end, its quiz answered.
  await page.evaluate(() => KZ.app.go('stories'));
  await page.click('.book >> nth=0');
  while (await page.$('[data-act="next"]')) await page.click('[data-act="next"]');
  await page.waitForSelector('.opts.pics');
  const storyId = await page.evaluate(() => KZ.data.STORIES[0].id);
  // The quiz is answered by trying options in turn, as a child who guesses would.
  const n = await page.locator('.opts.pics .opt').count();
  for (let i = 0; i < n && !(await page.$('text=Hikâyeyi bitirdin!')); i++) {
    const b = page.locator('.opts.pics .opt').nth(i);
    if (!(await b.isDisabled())) await b.click();
    // Time for the praise that comes before the closing dialog.
    await P.tick(page, 1000);
  }
  await P.untilShown(page, '.modal h2', 'Hikâyeyi bitirdin!');
  const after = await record(page);
  assert.ok(after.storiesRead[storyId]);

  // The adult checks the panel against the play.
  await page.evaluate(() => KZ.app.go('home'));
  await P.enterPanel(page);
  const kpis = await page.$$eval('.kpi', (ks) => Object.fromEntries(ks.map((k) => [k.querySelector('span').textContent, k.querySelector('b').textContent])));
  const q = after.items['hikaye:' + storyId];
  assert.equal(kpis['Çocuk'], 'Deniz');
  assert.equal(kpis['Rozet'], '7 / 7');
  assert.equal(kpis['Yıldız'], '⭐ ' + after.stars);
  assert.equal(kpis['Doğru (ilk deneme)'], String(tally.right + q.c));
  assert.equal(kpis['Yanlış (ilk deneme)'], String(tally.wrong + q.w));
  await page.click('.tabs .tab[data-tab="gecmis"]');
  assert.equal(await page.locator('.pbody tbody tr').count(), tally.rounds + 1);
  await page.click('.tabs .tab[data-tab="gunluk"]');
  const firstRow = await page.$$eval('.pbody tbody tr', (rs) => [...rs[0].children].map((c) => c.textContent));
  assert.deepEqual(firstRow.slice(2, 5), [String(tally.right + q.c), String(tally.wrong + q.w), String(after.stars)]);

  // Nothing but the game's own files was loaded, and the page's policy was never broken.
  const own = pathToFileURL(ROOT).href + '/';
  assert.deepEqual(outside, []);
  assert.deepEqual(requests.filter((u) => !u.startsWith(own) && !/^(data|blob):/.test(u)), []);
  assert.deepEqual(await page.evaluate(() => window.__violations), []);
  assert.deepEqual(errors.filter((e) => !/Failed to load resource/.test(e)), []);
  await page.close();
});
