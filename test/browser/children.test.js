'use strict';
// Several children on one computer, in Chromium: one child starts as it always
// has; with two, the picker chooses whose record the game plays; the parent's
// card adds, switches and deletes children without touching the others.
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { freshContext, quiet, restart } = require('../helpers/browser');
const P = require('../helpers/play');

const KEY = 'kipraZunto.v1';
const LIST = 'kipraZunto.children';

let browser;
// Motion reduced: the current level's node pulses without end and could never be pressed.
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });
afterEach(async () => { for (const p of browser.context.pages()) await p.close(); });

const ownErrors = (errors) => errors.filter((e) => !/Failed to load resource/.test(e));
const rec = (name, companion, extra) => JSON.stringify(Object.assign({
  onboarded: true, stars: 7, child: { name, companion },
}, extra));

// Puts `storage` (key → text) in place once, before the page's scripts run.
async function open(storage, answers = []) {
  const g = await P.open(browser.context, { init: [P.SPEECH, quiet], storage });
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
  // Leaving Ela wrote her record as the game keeps it; Ege's round never touches it.
  const ela = (await dump(page))[KEY];
  assert.deepEqual([JSON.parse(ela).stars, JSON.parse(ela).child.name], [7, 'Ela']);
  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await page.waitForSelector('#stage');
  // Wrong first wherever the game allows it (a traced letter cannot be).
  const played = await P.playRound(page, { wrong: true });
  assert.ok(played.wrong > 0);
  const after = await dump(page);
  assert.equal(after[KEY], ela);
  const ege = JSON.parse(after[KEY + '.ab12cd']);
  assert.deepEqual([ege.totalCorrect, ege.totalWrong, ege.history.length], [played.right, played.wrong, 1]);
  assert.equal(JSON.parse(after[LIST]).last, 'ab12cd');

  // The order stays the parent's after Ege played; his button is the marked one.
  await page.evaluate(() => KZ.app.go('home'));
  await page.click('#kimBtn');
  await page.waitForSelector('.screen.picker');
  assert.deepEqual(await pickerNames(page), ['Ela', 'Ege']);
  assert.equal(await page.evaluate(() => document.activeElement.textContent), '🐰Ege');
  assert.deepEqual(await page.$$eval('.picker .kidbtn.last b', (bs) => bs.map((b) => b.textContent)), ['Ege']);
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

// ---- Backups, the panel's chooser, refused writes ------------------------------

const HIST = (mode, stars) => ({ t: 1700000000000, mode, level: 1, c: 8, w: 2, total: 10, sec: 300, passed: true, stars });
const TWO = () => ({
  [KEY]: rec('Çağrı', 'kedi', { stars: 30, unlocked: 3, history: [HIST('Seviye 1: Ela', 8)], settings: { passPct: 80 } }),
  [KEY + '.ab12cd']: rec('Ege', 'tavsan', { stars: 2, history: [HIST('Seviye 1: Ege', 2)] }),
  [LIST]: JSON.stringify({ version: 1, last: '', children: [
    { id: '', name: 'Çağrı', companion: 'kedi' }, { id: 'ab12cd', name: 'Ege', companion: 'tavsan' }] }),
});
// Waits for the dialogs themselves (up to 5 s for each one still to come).
const waitDialogs = async (page, dialogs, n) => {
  while (dialogs.length < n) {
    if (!await page.waitForEvent('dialog', { timeout: 5000 }).then(() => true, () => false)) break;
  }
  assert.equal(dialogs.length, n, 'dialogs: ' + JSON.stringify(dialogs));
};
const upload = (page, text) => page.setInputFiles('.filebtn input[type="file"]',
  { name: 'yedek.json', mimeType: 'application/json', buffer: Buffer.from(text) });
const choose = (page, name) => page.selectOption('.kid-choose select', { label: name });

test('a restore with two children asks where: "Vazgeç" changes nothing, a new child is added, or the current one replaced', async () => {
  const storage = TWO();
  const { page, errors, dialogs } = await open(storage);
  await page.click('.kidbtn:has-text("Çağrı")');
  await P.enterPanel(page, 'ayar');
  const before = await dump(page);
  const backup = JSON.stringify({ stars: 12, unlocked: 4, onboarded: true, child: { name: 'Can', companion: 'panda' } });

  await upload(page, backup);
  await page.waitForSelector('.modal .restore-where');
  assert.equal(await page.textContent('.modal h2'), 'Yedeği nereye yükleyelim?');
  assert.equal(await page.textContent('.modal p'), 'Yedekteki kayıt: Can, ⭐ 12, Seviye 4');
  assert.deepEqual(await page.$$eval('.modal button', (bs) => bs.map((b) => [b.textContent, b.disabled])),
    [['Çağrı yerine koy', false], ['Yeni çocuk olarak ekle', false], ['Vazgeç', false]]);
  await page.click('.modal [data-act="cancel"]');
  await page.waitForSelector('.modal', { state: 'detached' });
  assert.deepEqual(await dump(page), before);
  assert.deepEqual(dialogs, []);

  await upload(page, backup);
  await page.click('.modal [data-act="as-new"]');
  await waitDialogs(page, dialogs, 1);
  assert.deepEqual(dialogs, ['Yedek yüklendi.']);
  await page.waitForFunction(() => document.querySelectorAll('.kids-card tr').length === 3);
  let now = await dump(page);
  for (const k of [KEY, KEY + '.ab12cd']) assert.equal(now[k], before[k], k);
  const canKey = Object.keys(now).find((k) => !(k in before));
  assert.equal(JSON.parse(now[canKey]).stars, 12);
  assert.deepEqual(JSON.parse(now[LIST]).children.map((c) => c.name), ['Çağrı', 'Ege', 'Can']);
  assert.equal(await page.$eval('.kid-choose select', (s) => s.selectedOptions[0].textContent), 'Çağrı');

  await upload(page, JSON.stringify({ stars: 44, child: { name: 'Deniz' } }));
  await page.click('.modal [data-act="replace"]');
  await waitDialogs(page, dialogs, 2);
  now = await dump(page);
  assert.equal(JSON.parse(now[KEY]).stars, 44);
  assert.equal(now[KEY + '.ab12cd'], before[KEY + '.ab12cd']);
  assert.deepEqual(JSON.parse(now[LIST]).children.map((c) => c.name), ['Deniz', 'Ege', 'Can']);
  assert.deepEqual(ownErrors(errors), []);
});

test('the household backup, restored on a fresh profile that was only welcomed, gives the same children and records', async () => {
  const { page, errors } = await open(TWO());
  await page.click('.kidbtn:has-text("Çağrı")');
  await P.enterPanel(page, 'ayar');
  // Through the panel's chooser: each switch writes the record being left, as the game keeps it.
  await choose(page, 'Ege');
  await page.waitForFunction(() => KZ.store.currentChild() === 'ab12cd');
  await choose(page, 'Çağrı');
  await page.waitForFunction(() => KZ.store.currentChild() === '');
  const dateKey = await page.evaluate(() => KZ.store.dateKey());
  const [one] = await Promise.all([page.waitForEvent('download'), page.click('[data-act="export"]')]);
  assert.equal(one.suggestedFilename(), 'kipra-zunto-yedek-cagri-' + dateKey + '.json');
  const [all] = await Promise.all([page.waitForEvent('download'), page.click('text=⬇️ Tüm çocukları yedekle')]);
  assert.equal(all.suggestedFilename(), 'kipra-zunto-aile-yedek-' + dateKey + '.json');
  const file = path.join(browser.dir, all.suggestedFilename());
  await all.saveAs(file);
  const here = await dump(page);
  const records = (st) => JSON.parse(st[LIST]).children.map((c) => [c.name, JSON.parse(st[KEY + (c.id ? '.' + c.id : '')])]);

  const fresh = await freshContext({ reducedMotion: 'reduce' });
  try {
    const g = await P.open(fresh.context, { init: [P.SPEECH, quiet] });
    await g.page.waitForSelector('.screen.onboard');
    await g.page.click('#obStart');
    await P.enterPanel(g.page, 'ayar');
    const dialogs = [];
    g.page.on('dialog', (d) => { dialogs.push(d.message()); d.accept().catch(() => {}); });
    await g.page.setInputFiles('.filebtn input[type="file"]', file);
    await waitDialogs(g.page, dialogs, 1);
    assert.deepEqual(dialogs, ['Yedek yüklendi.']);
    const there = await dump(g.page);
    assert.deepEqual(records(there), records(here));
    assert.equal(Object.keys(there).filter((k) => k.startsWith(KEY)).length, 2, 'no empty extra child');
    // A restart finds the same children, on the picker.
    await restart(g.page);
    await g.page.waitForSelector('.screen.picker');
    assert.deepEqual(await pickerNames(g.page), ['Çağrı', 'Ege']);
    assert.deepEqual(ownErrors(g.errors), []);
  } finally {
    await fresh.close();
  }
  assert.deepEqual(ownErrors(errors), []);
});

test('the panel serves both children after one gate; a switch whose write is refused keeps the progress and says so', async () => {
  // The alert is accepted, the reset's confirmation refused.
  const { page, errors, dialogs } = await open(TWO(), [true, false]);
  await page.click('.kidbtn:has-text("Çağrı")');
  await P.enterPanel(page, 'gecmis');
  const shown = () => page.textContent('.kid-shown');
  assert.equal(await shown(), 'Gösterilen çocuk: Çağrı');
  assert.match(await page.textContent('.pbody table'), /Seviye 1: Ela/);
  await choose(page, 'Ege');
  await page.waitForFunction(() => document.querySelector('.kid-shown').textContent.endsWith('Ege'));
  assert.equal(await page.getAttribute('.tab.on', 'data-tab'), 'gecmis');
  assert.match(await page.textContent('.pbody table'), /Seviye 1: Ege/);
  assert.equal(await page.$('.modal'), null, 'no second gate');
  for (const t of ['ozet', 'zor', 'gunluk']) {
    await page.click('.tab[data-tab="' + t + '"]');
    assert.equal(await shown(), 'Gösterilen çocuk: Ege', t);
  }

  // The settings of Ege, given to every child.
  await page.click('.tab[data-tab="ayar"]');
  await page.selectOption('[data-f="passPct"]', '90');
  await page.check('[data-f="lowercase"]');
  await page.click('text=Bu ayarları bütün çocuklara uygula');
  await waitDialogs(page, dialogs, 1);
  assert.equal(dialogs[0], 'Ayarlar bütün çocuklara uygulandı.');
  for (const [k, v] of Object.entries(await dump(page))) {
    if (k === LIST) continue;
    const s = JSON.parse(v).settings;
    assert.deepEqual([s.passPct, s.lowercase], [90, true], k);
  }
  // The reset names whom it would clear (answered no).
  await page.click('[data-act="reset"]');
  await waitDialogs(page, dialogs, 2);
  assert.equal(dialogs[1], 'Ege adlı çocuğun tüm ilerlemesi, yıldızları ve istatistikleri silinecek. Emin misiniz?');

  // Storage is full: Ege earns stars the store cannot write, and the switch must not lose them.
  await page.evaluate(() => {
    window.__setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function () { throw new DOMException('dolu', 'QuotaExceededError'); };
    KZ.store.addStars(50);
  });
  await choose(page, 'Çağrı');
  await waitDialogs(page, dialogs, 3);
  assert.equal(dialogs[2], 'Çocuk değiştirilemedi: kayıt yapılamadı.');
  assert.equal(await page.$eval('.kid-choose select', (s) => s.selectedOptions[0].textContent), 'Ege');
  assert.equal(await page.evaluate(() => KZ.store.currentChild()), 'ab12cd');
  await page.evaluate(() => { Storage.prototype.setItem = window.__setItem; });
  await choose(page, 'Çağrı');
  await page.waitForFunction(() => KZ.store.currentChild() === '');
  assert.equal(JSON.parse((await dump(page))[KEY + '.ab12cd']).stars, 52);
  assert.deepEqual(ownErrors(errors), []);
});

test('a refused record removal leaves the child fully there, or, when it cannot be put back, fully gone, after a restart', async () => {
  const cases = [
    // [what, the fault planted in the page, Ege's name expected after the restart, message]
    ['the record cannot be removed', () => {
      Storage.prototype.removeItem = function () { throw new DOMException('kilitli', 'SecurityError'); };
    }, ['Çağrı', 'Ege'], ['Ege ve tüm ilerlemesi silinsin mi?', 'Çocuk silinemedi: kayıt yapılamadı.']],
    ['the list and the record\'s return are refused', () => {
      Storage.prototype.setItem = function () { throw new DOMException('dolu', 'QuotaExceededError'); };
    }, ['Çağrı'], ['Ege ve tüm ilerlemesi silinsin mi?']],
  ];
  for (const [what, fault, names, said] of cases) {
    const { page, errors, dialogs } = await open(TWO());
    await page.click('.kidbtn:has-text("Çağrı")');
    await P.enterPanel(page, 'ayar');
    await page.evaluate(fault);
    await page.click('.kids-card tr:has-text("Ege") [data-act="kid-del"]');
    await waitDialogs(page, dialogs, said.length);
    assert.deepEqual(dialogs, said, what);
    await restart(page);
    const st = await dump(page);
    const listed = st[LIST] ? JSON.parse(st[LIST]).children.map((c) => c.id) : [];
    assert.equal(st[KEY + '.ab12cd'] !== undefined, names.includes('Ege'), what + ': the record');
    if (names.length > 1) {
      await page.waitForSelector('.screen.picker');
      assert.deepEqual(await pickerNames(page), names, what);
      assert.ok(listed.includes('ab12cd'), what);
    } else {
      await page.waitForSelector('.screen.home');
      assert.deepEqual(await page.evaluate(() => KZ.store.children().map((c) => c.name)), names, what);
    }
    assert.deepEqual(ownErrors(errors), [], what);
    await page.close();
  }
});
