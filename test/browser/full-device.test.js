'use strict';
// A device whose storage another page of the same address filled: the child
// plays on, the adult is told on the home screen, in the panel and at the round
// end, the backup holds what was earned meanwhile, and once there is room again
// the next save keeps everything and the notice goes.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { pathToFileURL } = require('node:url');
const path = require('node:path');
const { freshContext, quiet } = require('../helpers/browser');
const P = require('../helpers/play');

const KEY = 'kipraZunto.v1';
const WARN = '⚠️ İlerleme kaydedilemiyor: cihazda yer kalmadı. Veli panelinden yedeği indirin.';
const ELA = { onboarded: true, stars: 5, child: { name: 'Ela', companion: 'kedi' } };
const OTHER_PAGE = pathToFileURL(path.join(__dirname, '..', 'helpers', 'empty.html')).href;

let ctx;
before(async () => { ctx = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await ctx.close(); });

// Run in the other page: fills what is left of the origin's quota.
function fill() {
  let chunk = 'x'.repeat(1 << 20);
  let i = 0;
  while (chunk.length >= 1) {
    try { localStorage.setItem('fill' + i++, chunk); } catch (e) { chunk = chunk.slice(0, chunk.length >> 1); }
  }
}

function empty() {
  Object.keys(localStorage).filter((k) => k.startsWith('fill')).forEach((k) => localStorage.removeItem(k));
}

const warnings = (page) => page.$$eval('.save-warn', (ns) => ns.map((n) => n.textContent));
const stored = (page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), KEY);

test('storage filled by another page: told until a save succeeds again, and nothing earned meanwhile is lost', async () => {
  const { page, errors } = await P.open(ctx.context, { record: ELA, init: [P.SPEECH, quiet] });
  await page.waitForSelector('.screen.home');
  assert.deepEqual(await warnings(page), []);
  const other = await ctx.context.newPage();
  await other.goto(OTHER_PAGE);
  await other.evaluate(fill);
  await page.bringToFront();

  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await P.playRound(page, { companion: 'later' });
  assert.match(await page.textContent('.end.card'), /yıldız/);
  assert.deepEqual(await warnings(page), [WARN], 'the round end does not leave the stars seemingly kept');
  const earned = await page.evaluate(() => KZ.store.get().stars);
  assert.ok(earned > ELA.stars);
  assert.equal((await stored(page)).stars, ELA.stars, 'storage still holds the record before the round');

  await page.evaluate(() => KZ.app.go('home'));
  assert.deepEqual(await warnings(page), [WARN], 'on the home screen');
  await P.enterPanel(page);
  assert.deepEqual(await warnings(page), [WARN], 'at the top of the panel');
  await page.click('.tabs .tab[data-tab="ayar"]');
  assert.deepEqual(await warnings(page), [WARN], 'on every tab');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=⬇️ Yedeği indir')]);
  const saved = path.join(ctx.dir, 'yedek.json');
  await download.saveAs(saved);
  const backup = JSON.parse(fs.readFileSync(saved, 'utf8'));
  assert.equal(backup.stars, earned, 'the backup holds the stars earned while full');
  assert.equal(backup.history.length, 1);

  await other.evaluate(empty);
  await other.close();
  await page.click('[data-act="back"]');
  await page.waitForSelector('.screen.home');
  await page.click('.mbtn.m-prog');
  await page.click('.chars .charbtn[data-id="kopek"]');
  await page.evaluate(() => KZ.app.go('home'));
  assert.deepEqual(await warnings(page), [], 'the notice goes once a save succeeds');
  const rec = await stored(page);
  assert.equal(rec.stars, earned);
  assert.equal(rec.history.length, 1);
  assert.equal(rec.child.companion, 'kopek');
  assert.deepEqual(errors, []);
});
