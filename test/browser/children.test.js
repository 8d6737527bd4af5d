'use strict';
// Several children on one computer, in Chromium: one child starts as it always
// has; with two, the picker chooses whose record the game plays; the parent's
// card adds, switches and deletes children without touching the others.
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { launch, quiet } = require('../helpers/browser');
const P = require('../helpers/play');

const KEY = 'kipraZunto.v1';
const LIST = 'kipraZunto.children';

let browser;
// Motion reduced: the current level's node pulses without end and could never be pressed.
before(async () => { browser = await launch({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });
afterEach(async () => { for (const p of browser.context.pages()) await p.close(); });

const ownErrors = (errors) => errors.filter((e) => !/Failed to load resource/.test(e));
const rec = (name, companion, extra) => JSON.stringify(Object.assign({
  onboarded: true, stars: 7, child: { name, companion },
}, extra));

// Puts `storage` (key → text) in place once, before the page's scripts run.
function seed(storage) {
  if (sessionStorage.getItem('kz-test-seeded')) return;
  localStorage.clear();
  for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
  sessionStorage.setItem('kz-test-seeded', '1');
}

async function open(storage, answers = []) {
  const g = await P.open(browser.context, { init: [P.SPEECH, quiet, seed], initArg: storage });
  // Confirmations are answered from `answers` (default yes) and remembered.
  g.dialogs = [];
  g.page.on('dialog', (d) => {
    g.dialogs.push(d.message());
    (answers.length && answers.shift() === false ? d.dismiss() : d.accept()).catch(() => {});
  });
  return g;
}

const dump = (page) => page.evaluate(() => {
  const out = {};
  for (let i = 0; i < localStorage.length; i++) out[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
  return out;
});
const greeting = (page) => page.textContent('.screen.home .bubble b');
const pickerNames = (page) => page.$$eval('.picker .kidbtn', (bs) => bs.map((b) => b.querySelector('b').textContent));

test('one child under the first key opens the home screen as before, and a round writes no list', async () => {
  const { page, errors } = await open({ [KEY]: rec('Ela', 'kedi') });
  await page.waitForSelector('.screen.home');
  assert.equal(await greeting(page), 'Ela');
  assert.equal(await page.$('#kimBtn'), null);
  await page.evaluate(() => KZ.app.go('kim'));
  await page.waitForSelector('.screen.home');
  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await page.waitForSelector('#stage');
  await P.playRound(page);
  const after = await dump(page);
  assert.deepEqual(Object.keys(after), [KEY]);
  assert.equal(JSON.parse(after[KEY]).totalCorrect, 10);
  assert.deepEqual(ownErrors(errors), []);
});

test('two children: the picker lists both, the second plays a round on its own record, "👥 Değiştir" returns', async () => {
  const storage = {
    [KEY]: rec('Ela', 'kedi'),
    [KEY + '.ab12cd']: rec('Ege', 'tavsan', { stars: 2 }),
    [LIST]: JSON.stringify({ version: 1, last: '', children: [
      { id: '', name: 'Ela', companion: 'kedi' }, { id: 'ab12cd', name: 'Ege', companion: 'tavsan' }] }),
  };
  const { page, errors } = await open(storage);
  await page.waitForSelector('.screen.picker');
  assert.equal(await page.textContent('.picker h1'), 'Kim oynuyor?');
  assert.deepEqual(await pickerNames(page), ['Ela', 'Ege']);
  assert.deepEqual(await page.$$eval('.picker .kidbtn span', (s) => s.map((x) => x.textContent)), ['🐱', '🐰']);
  // The last player's button has the focus; Tab goes on to the other.
  assert.equal(await page.evaluate(() => document.activeElement.textContent), '🐱Ela');

  await page.click('.kidbtn:has-text("Ege")');
  await page.waitForSelector('.screen.home');
  assert.equal(await greeting(page), 'Ege');
  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await page.waitForSelector('#stage');
  // Wrong first wherever the game allows it (a traced letter cannot be).
  const played = await P.playRound(page, { wrong: true });
  assert.ok(played.wrong > 0);
  const after = await dump(page);
  assert.equal(after[KEY], storage[KEY]);
  const ege = JSON.parse(after[KEY + '.ab12cd']);
  assert.deepEqual([ege.totalCorrect, ege.totalWrong, ege.history.length], [played.right, played.wrong, 1]);
  assert.equal(JSON.parse(after[LIST]).last, 'ab12cd');

  await page.evaluate(() => KZ.app.go('home'));
  await page.click('#kimBtn');
  await page.waitForSelector('.screen.picker');
  assert.deepEqual(await pickerNames(page), ['Ege', 'Ela']);
  await page.click('.kidbtn:has-text("Ela")');
  await page.waitForSelector('.screen.home');
  assert.equal(await greeting(page), 'Ela');
  assert.equal(await page.textContent('#starCount'), '7');
  assert.deepEqual(ownErrors(errors), []);
});

test('the parent\'s card adds a child who is welcomed, switches, and deletes one after the confirmation', async () => {
  const storage = {
    [KEY]: rec('Ela', 'kedi', { unlocked: 3 }),
    [KEY + '.ab12cd']: rec('Ege', 'tavsan', { stars: 2 }),
    [LIST]: JSON.stringify({ version: 1, last: '', children: [
      { id: '', name: 'Ela', companion: 'kedi' }, { id: 'ab12cd', name: 'Ege', companion: 'tavsan' }] }),
  };
  // The first deletion asked is refused, the second confirmed.
  const { page, errors, dialogs } = await open(storage, [false, true]);
  await page.click('.kidbtn:has-text("Ela")');
  await P.enterPanel(page, 'ayar');
  const card = '.pbody > .card:first-child';
  assert.equal(await page.textContent(card + ' h3'), '👧👦 Çocuklar');
  const rows = () => page.$$eval(card + ' tr', (rs) => rs.map((r) => [...r.cells].map((c) => c.textContent.trim())));
  assert.deepEqual(await rows(), [
    ['🐱', 'Ela (şimdi oynuyor)', '⭐ 7', 'Seviye 3', ''],
    ['🐰', 'Ege', '⭐ 2', 'Seviye 1', 'Bu çocukla oyna Sil'],
  ]);

  // A new child gets the welcome screen; the others stay as they were.
  await page.click(card + ' [data-act="kid-add"]');
  await page.waitForSelector('.screen.onboard');
  await page.fill('#obName', 'Can');
  await page.click('#obStart');
  await page.waitForSelector('.screen.home');
  assert.equal(await greeting(page), 'Can');
  let now = await dump(page);
  assert.equal(now[KEY], storage[KEY]);
  assert.equal(now[KEY + '.ab12cd'], storage[KEY + '.ab12cd']);
  const canKey = Object.keys(now).find((k) => k.startsWith(KEY + '.') && k !== KEY + '.ab12cd');
  assert.equal(JSON.parse(now[canKey]).child.name, 'Can');

  // Switching from the card.
  await P.enterPanel(page, 'ayar');
  await page.click(card + ' tr:has-text("Ege") [data-act="kid-play"]');
  await page.waitForSelector('.screen.home');
  assert.equal(await greeting(page), 'Ege');

  // Deleting: refused first, then confirmed; the others are byte-identical.
  await P.enterPanel(page, 'ayar');
  assert.equal(await page.$(card + ' tr:has-text("Ege") [data-act="kid-del"]'), null);
  const before = await dump(page);
  await page.click(card + ' tr:has-text("Can") [data-act="kid-del"]');
  assert.deepEqual(await dump(page), before);
  await page.click(card + ' tr:has-text("Can") [data-act="kid-del"]');
  await page.waitForFunction(() => document.querySelectorAll('.kids-card tr').length === 2);
  assert.deepEqual(dialogs, ['Can ve tüm ilerlemesi silinsin mi?', 'Can ve tüm ilerlemesi silinsin mi?']);
  now = await dump(page);
  assert.equal(now[canKey], undefined);
  for (const k of [KEY, KEY + '.ab12cd']) assert.equal(now[k], before[k], k);
  assert.deepEqual(JSON.parse(now[LIST]).children.map((c) => c.name), ['Ela', 'Ege']);
  assert.deepEqual(ownErrors(errors), []);
});
