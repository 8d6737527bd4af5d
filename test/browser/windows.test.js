'use strict';
// Two windows of the game on one profile, as a family meets them: the desktop
// icon opened twice (file://), or the installed web app beside a tab of the same
// address. One plays at a time; the other shows a notice with "Burada oyna".
// Whatever the two do, in turns, everything either earned or changed is in
// storage at the end, read by a new window after both closed.
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { freshContext, quiet } = require('../helpers/browser');
const P = require('../helpers/play');
const { build } = require('../../web/build');
const { serve } = require('../../web/serve');

const KEY = 'kipraZunto.v1';
const NOTICE = 'Kipra Zunto başka bir pencerede açık.';
const ELA = { onboarded: true, stars: 5, child: { name: 'Ela', companion: 'kedi' } };

let tmp;
let site;
before(async () => {
  tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-windows-'));
  build({ out: path.join(tmp, 'web') });
  site = await serve({ root: path.join(tmp, 'web'), base: '/kz/', port: 0, host: '127.0.0.1' });
});
after(async () => {
  if (site) await site.close();
  fs.rmSync(tmp, { recursive: true, force: true });
});

const PLACES = [
  { name: 'file://', url: () => undefined },
  { name: 'the served web build', url: () => site.url },
];

// A window of the game in the context, on the stand-in speech, with whatever
// localStorage holds. `storage` (key → text) is placed before the first window opens.
async function openWindow(ctx, place, storage) {
  const init = [P.SPEECH, quiet];
  if (storage) {
    init.push((items) => {
      if (!localStorage.getItem('kz-test-placed')) {
        for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
        localStorage.setItem('kz-test-placed', '1');
      }
    });
  }
  const w = await P.open(ctx.context, { url: place.url(), init, initArg: storage });
  return w;
}

// Chromium holds a tab behind the front one still (no frames drawn), so the test
// brings forward the window it acts in, as a child's click would.
async function front(w) {
  await w.page.bringToFront();
  return w.page;
}

async function notice(page) {
  await page.waitForSelector('.modal-bg.elsewhere');
  return (await page.textContent('.modal-bg.elsewhere h2')).trim();
}

// Moves play to this window and waits until the other one shows the notice.
async function playHere(page, other) {
  await page.bringToFront();
  await page.click('.modal-bg.elsewhere [data-act="here"]');
  await page.waitForSelector('.modal-bg.elsewhere', { state: 'detached' });
  assert.equal(await notice(other), NOTICE);
}

// Answers n questions of the running round, right at once.
async function answerSome(page, n) {
  for (let i = 0; i < n; i++) {
    const q = await P.question(page);
    await P.answer(page);
    const next = await P.nextQuestion(page, q.idx);
    if (next === 'companion') await P.companion(page, 'later');
  }
}

async function startLevel1(page) {
  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await page.waitForSelector('#stage');
}

// Ela's window answers `answered` questions of a level-1 round; a second window
// opens, shows the notice and takes play over.
async function midRoundTakeOver(ctx, place, answered) {
  const a = await openWindow(ctx, place, { [KEY]: JSON.stringify(ELA) });
  await a.page.waitForSelector('.screen.home');
  await startLevel1(a.page);
  await answerSome(a.page, answered);
  const b = await openWindow(ctx, place);
  assert.equal(await notice(b.page), NOTICE);
  await playHere(b.page, a.page);
  return { a, b };
}

// localStorage as a new window reads it once both are closed.
async function storedAfter(ctx, place, pages) {
  for (const p of pages) await p.close();
  const { page } = await openWindow(ctx, place);
  await page.waitForSelector('#app .screen');
  const all = await page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
  await page.close();
  return all;
}

const record = (all, key = KEY) => JSON.parse(all[key]);
const storedRecord = async (page, key = KEY) => JSON.parse(await page.evaluate((k) => localStorage.getItem(k), key));

// Each case in a context of its own: a profile nobody used before.
function inContext(fn) {
  return async () => {
    const ctx = await freshContext({ reducedMotion: 'reduce', clock: true });
    try { await fn(ctx); } finally { await ctx.close(); }
  };
}

for (const place of PLACES) {
  describe('two windows, ' + place.name, () => {
    test('the second window shows the notice; a round won in one and a companion chosen in the other both stay', inContext(async (ctx) => {
      const a = await openWindow(ctx, place, { [KEY]: JSON.stringify(ELA) });
      await a.page.waitForSelector('.screen.home');
      const b = await openWindow(ctx, place);
      assert.equal(await notice(b.page), NOTICE);
      assert.equal(await a.page.$('.modal-bg.elsewhere'), null, 'the first window plays on');

      await front(a);
      await startLevel1(a.page);
      const round = await P.playRound(a.page, { companion: 'later' });
      const won = await storedRecord(a.page);
      assert.ok(won.stars > ELA.stars, 'the round earned stars');

      await playHere(b.page, a.page);
      await b.page.waitForSelector('.screen.home');
      assert.equal((await b.page.textContent('.starbox')).trim(), '⭐ ' + won.stars, 'the home screen drawn again from the newest record');
      await b.page.click('.mbtn.m-prog');
      await b.page.click('.chars .charbtn[data-id="kopek"]');

      const rec = record(await storedAfter(ctx, place, [a.page, b.page]));
      assert.equal(rec.child.companion, 'kopek');
      assert.equal(rec.stars, won.stars);
      assert.equal(rec.totalCorrect, round.right);
      assert.equal(rec.history.length, 1);
      assert.deepEqual(rec.items, won.items);
      assert.deepEqual([...a.errors, ...b.errors], []);
    }));

    test('two rounds played at once, the second after "Burada oyna": the answers and stars of both are kept', inContext(async (ctx) => {
      const { a, b } = await midRoundTakeOver(ctx, place, 4);
      await b.page.waitForSelector('.screen.home');
      await startLevel1(b.page);
      const second = await P.playRound(b.page, { companion: 'later' });
      const afterB = await storedRecord(b.page);

      await playHere(a.page, b.page);
      const first = await P.playRound(a.page, { companion: 'later' });
      const rec = record(await storedAfter(ctx, place, [a.page, b.page]));
      assert.equal(rec.totalCorrect, 4 + first.right + second.right);
      assert.equal(rec.history.length, 2, 'both rounds are in the history');
      assert.ok(rec.stars >= afterB.stars + first.right, 'the first round\'s stars came on top of the second\'s');
      assert.equal(rec.levelPlays['1'], 2);
      assert.deepEqual([...a.errors, ...b.errors], []);
    }));

    test('panel settings changed in one window while the child plays in the other are kept, and so is the play', inContext(async (ctx) => {
      const { a, b } = await midRoundTakeOver(ctx, place, 3);
      await P.enterPanel(b.page, 'ayar');
      await b.page.selectOption('.pbody [data-f="passPct"]', '80');
      await b.page.check('.pbody [data-f="lowercase"]');

      await playHere(a.page, b.page);
      const rest = await P.playRound(a.page, { companion: 'later' });
      const rec = record(await storedAfter(ctx, place, [a.page, b.page]));
      assert.equal(rec.settings.passPct, 80);
      assert.equal(rec.settings.lowercase, true);
      assert.equal(rec.totalCorrect, 3 + rest.right);
      assert.equal(rec.history.length, 1);
      assert.equal(rec.history[0].passed, true);
      assert.deepEqual([...a.errors, ...b.errors], []);
    }));

    test('a child switched in one window after the other finished a round: that round stays with its child', inContext(async (ctx) => {
      const list = { version: 1, last: '', children: [{ id: '', name: 'Ela', companion: 'kedi' }, { id: 'can001', name: 'Can', companion: 'kopek' }] };
      const can = { onboarded: true, stars: 2, child: { name: 'Can', companion: 'kopek' } };
      const a = await openWindow(ctx, place, {
        [KEY]: JSON.stringify(ELA), [KEY + '.can001']: JSON.stringify(can), 'kipraZunto.children': JSON.stringify(list),
      });
      await a.page.click('.kidbtn[data-id=""]');
      await a.page.waitForSelector('.screen.home');
      const b = await openWindow(ctx, place);
      await notice(b.page);
      await front(a);
      await startLevel1(a.page);
      const round = await P.playRound(a.page, { companion: 'later' });
      const ela = await storedRecord(a.page);

      await playHere(b.page, a.page);
      await b.page.click('.kidbtn[data-id="can001"]');
      await b.page.waitForSelector('.screen.home');
      await b.page.click('.mbtn.m-prog');
      await b.page.click('.chars .charbtn[data-id="tavsan"]');

      const all = await storedAfter(ctx, place, [a.page, b.page]);
      assert.equal(record(all).stars, ela.stars);
      assert.equal(record(all).totalCorrect, round.right);
      assert.equal(record(all).history.length, 1);
      assert.equal(record(all, KEY + '.can001').stars, 2);
      assert.equal(record(all, KEY + '.can001').child.companion, 'tavsan');
      assert.equal(JSON.parse(all['kipraZunto.children']).last, 'can001');
      assert.deepEqual([...a.errors, ...b.errors], []);
    }));
  });
}
