'use strict';
// The parent panel in Chromium, used as an adult would: the gate, the reports
// after real rounds and over prepared records, the settings, a backup carried
// to a fresh profile, a refused backup and the reset.
const { test, before, after, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { freshContext, quiet, restart } = require('../helpers/browser');
const P = require('../helpers/play');

const EMEL = 'Microsoft Emel Online (Natural) - Turkish (Turkey)';

let browser;
// Motion reduced: the home screen's endless drifting and bobbing keeps Chromium
// drawing all the while, and nothing here looks at it.
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });
// Every test opens its own page and leaves none behind for the next.
afterEach(async () => { for (const p of browser.context.pages()) await p.close(); });

// Files other work may not have delivered yet are no concern of the panel.
const ownErrors = (errors) => errors.filter((e) => !/Failed to load resource/.test(e));
const record = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('kipraZunto.v1')));
const onboarded = (extra) => Object.assign({ onboarded: true, child: { name: 'Ela', companion: 'kedi' } }, extra);

// Every alert and confirmation is answered yes and remembered.
function dialogs(page) {
  const seen = [];
  page.on('dialog', (d) => { seen.push(d.message()); d.accept().catch(() => {}); });
  return seen;
}

async function open(context, rec) {
  const g = await P.open(context, { record: rec, init: [P.SPEECH, quiet] });
  g.dialogs = dialogs(g.page);
  await g.page.waitForSelector('.screen.home');
  return g;
}

// The panel's reports are entered as an adult would, answering the gate with Enter.
const enterPanel = (page, tab) => P.enterPanel(page, tab, { key: true });

test('gate: a wrong answer, then the right one with a leading zero; the summary matches the rounds played', async () => {
  const { page, errors } = await open(browser.context, onboarded());
  // Two short rounds: one answered right throughout, one wrong first every time.
  for (const wrong of [false, true]) {
    await page.evaluate(() => KZ.session.start({
      title: 'Deneme', plan: [{ g: 'harfAvcisi' }], total: 3, levelId: null,
      onExit: () => KZ.app.go('home'),
    }));
    await page.waitForSelector('#stage');
    await P.playRound(page, { wrong });
    await page.evaluate(() => KZ.app.go('home'));
  }

  await page.waitForSelector('.screen.home');
  const [a, b] = await P.openGate(page);
  assert.ok(a >= 6 && a <= 9 && b >= 6 && b <= 9);
  await page.keyboard.type(String(a * b + 1));
  await page.click('.modal .btn.grass');
  assert.equal(await page.textContent('.modal .err'), 'Sonuç doğru değil.');
  assert.equal(await page.inputValue('.modal input'), '');
  assert.equal(await page.textContent('.modal .gate-q'), a + ' × ' + b + ' = ?');
  await page.fill('.modal input', '0' + a * b);
  await page.press('.modal input', 'Enter');
  await page.waitForSelector('.screen.parent');
  assert.equal(await page.locator('.modal').count(), 0);

  const rec = await record(page);
  assert.equal(rec.totalCorrect, 3);
  assert.equal(rec.totalWrong, 3);
  const kpis = await page.$$eval('.kpis .kpi', (ks) => ks.map((k) => k.querySelector('b').textContent));
  assert.deepEqual(kpis.slice(0, 7), ['Ela', 'Seviye 1', '0 / 7', '⭐ ' + rec.stars, '3', '3', '%50']);
  assert.equal(kpis.length, 9);
  const harf = Object.keys(rec.items).filter((k) => k.startsWith('harf:') && rec.items[k].w > 0);
  const line = await page.textContent('.pbody .card:last-child p');
  assert.ok(harf.length > 0);
  for (const k of harf) assert.ok(line.includes(k.slice(5)), k + ' named in: ' + line);

  await page.click('.tabs .tab[data-tab="gecmis"]');
  assert.equal(await page.textContent('.pbody h3'), 'Çalışma geçmişi (son 2 oturum)');
  const modes = await page.$$eval('.pbody tbody tr', (rs) => rs.map((r) => [r.cells[1].textContent, r.cells[2].textContent, r.cells[3].textContent]));
  assert.deepEqual(modes, [['Deneme', '0', '3'], ['Deneme', '3', '0']]);
  assert.deepEqual(ownErrors(errors), []);
});

test('reports over a prepared record: struggle ranking, the daily chart and 100 of 250 history rows', async () => {
  const today = new Date();
  const key = (d) => d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
  const yesterday = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1, 12);
  const history = Array.from({ length: 250 }, (_, i) => ({ t: Date.now() - i * 3600e3, mode: 'Tur ' + i, level: null,
    c: 5, w: 5, total: 10, sec: 60, passed: null, stars: 5 }));
  const { page, errors } = await open(browser.context, onboarded({
    items: { 'harf:K': { c: 0, w: 1, last: 1 }, 'harf:B': { c: 5, w: 5, last: 1 }, 'harf:A': { c: 4, w: 0, last: 1 } },
    days: { [key(yesterday)]: { sec: 30, c: 1, w: 1, stars: 1 } },
    history,
  }));
  await enterPanel(page, 'zor');
  const rows = await page.$$eval('.pbody tbody tr', (rs) => rs.map((r) => r.cells[0].textContent));
  assert.deepEqual(rows, ['B', 'K']);

  await page.click('.tabs .tab[data-tab="gunluk"]');
  const cols = await page.$$eval('.chart .col', (cs) => cs.map((c) => ({
    val: c.querySelector('.val').textContent,
    h: c.querySelector('.bar').style.height,
    label: c.querySelector('small').textContent,
  })));
  assert.equal(cols.length, 14);
  assert.deepEqual(cols[12], { val: '1', h: '50%', label: yesterday.getDate() + '.' + (yesterday.getMonth() + 1) });
  assert.deepEqual(cols.filter((c) => c.val !== '').length, 1);

  await page.click('.tabs .tab[data-tab="gecmis"]');
  assert.equal(await page.textContent('.pbody h3'), 'Çalışma geçmişi (son 100 oturum)');
  assert.equal(await page.locator('.pbody tbody tr').count(), 100);
  // The browser's own Turkish layout: two digits each, no year.
  assert.match(await page.textContent('.pbody tbody tr td'), /^\d\d\D\d\d\D+\d\d:\d\d$/);
  assert.deepEqual(ownErrors(errors), []);
});

test('settings: slider ends, automatic voice choice, and the other controls stored at once', async () => {
  const { page, errors } = await open(browser.context, onboarded({ settings: { voiceURI: 'Microsoft Tolga - Turkish (Turkey)' } }));
  await enterPanel(page, 'ayar');
  assert.equal(await page.evaluate(() => KZ.audio.voiceInfo().voice), 'Microsoft Tolga - Turkish (Turkey)');
  for (const [v, shown] of [['0.5', '0.50'], ['1.3', '1.30']]) {
    await page.fill('[data-f="rate"]', v);
    assert.equal(await page.textContent('[data-rate]'), shown);
    assert.equal((await record(page)).settings.rate, Number(v));
  }
  await page.selectOption('[data-f="voiceURI"]', { label: 'Otomatik seç' });
  assert.equal((await record(page)).settings.voiceURI, '');
  assert.equal(await page.evaluate(() => KZ.audio.voiceInfo().voice), EMEL, 'the best-ranked Turkish voice');
  await page.selectOption('[data-f="passPct"]', { label: '%90' });
  await page.check('[data-f="lowercase"]');
  await page.fill('[data-f="name"]', ' Mert ');
  await page.press('[data-f="name"]', 'Tab');
  const s = await record(page);
  assert.equal(s.settings.passPct, 90);
  assert.equal(s.settings.lowercase, true);
  assert.equal(s.child.name, 'Mert');
  const link = await page.$eval('.card.about a', (a) => ({ target: a.target, rel: a.rel }));
  assert.deepEqual(link, { target: '_blank', rel: 'noopener noreferrer' });
  assert.deepEqual(ownErrors(errors), []);
});

test('a downloaded backup restored into a fresh profile gives the same record; a file without stars is refused', async () => {
  const history = [{ t: 1700000000000, mode: 'Seviye 1', level: 1, c: 8, w: 2, total: 10, sec: 300, passed: true, stars: 8 }];
  const { page, errors } = await open(browser.context, onboarded({
    stars: 57, totalCorrect: 40, totalWrong: 9, unlocked: 3, badges: { 1: 1, 2: 2 },
    items: { 'harf:M': { c: 3, w: 1, last: 5 } }, history, settings: { passPct: 80, ttsMap: { M: 'mı' } },
  }));
  await enterPanel(page, 'ayar');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=⬇️ Yedeği indir')]);
  const dateKey = await page.evaluate(() => KZ.store.dateKey());
  assert.equal(download.suggestedFilename(), 'kipra-zunto-yedek-' + dateKey + '.json');
  const file = path.join(browser.dir, download.suggestedFilename());
  await download.saveAs(file);
  const text = fs.readFileSync(file, 'utf8');
  assert.equal(text, await page.evaluate(() => KZ.store.exportData()));
  assert.equal(JSON.parse(text).stars, 57);

  const fresh = await freshContext({ reducedMotion: 'reduce' });
  try {
    const g = await open(fresh.context, onboarded());
    await enterPanel(g.page, 'ayar');
    const before = await g.page.evaluate(() => localStorage.getItem('kipraZunto.v1'));
    await g.page.setInputFiles('.filebtn input[type="file"]', { name: 'eksik.json', mimeType: 'application/json', buffer: Buffer.from('{"version":1,"unlocked":7}') });
    await waitFor(() => g.dialogs.length === 1);
    assert.deepEqual(g.dialogs, ['Dosya okunamadı: Geçersiz yedek dosyası']);
    assert.equal(await g.page.evaluate(() => localStorage.getItem('kipraZunto.v1')), before);

    await g.page.setInputFiles('.filebtn input[type="file"]', file);
    await g.page.click('.modal .restore-where [data-act="replace"]');
    await waitFor(() => g.dialogs.length === 2);
    assert.equal(g.dialogs[1], 'Yedek yüklendi.');
    await g.page.waitForSelector('.screen.parent .tab.on[data-tab="ayar"]');
    assert.deepEqual(await record(g.page), JSON.parse(text));
    assert.equal(await g.page.evaluate(() => KZ.store.exportData()), text);
    assert.deepEqual(ownErrors(g.errors), []);
  } finally {
    await fresh.close();
  }
  assert.deepEqual(ownErrors(errors), []);
});

// Everything in local storage, as text.
const dump = (page) => page.evaluate(() => Object.fromEntries(
  Array.from({ length: localStorage.length }, (_, i) => [localStorage.key(i), localStorage.getItem(localStorage.key(i))])));
// Words of the parser's and the browser's own messages, none of which a parent should see.
const ENGLISH = /JSON|Unexpected|Unterminated|position|token|Failed|execute|Storage|quota|exceeded|setItem|Error/i;
const NOT_BACKUP = 'Dosya okunamadı: Bu dosya bir Kipra Zunto yedeği değil ya da yarım kalmış.';
const INVALID = 'Dosya okunamadı: Geçersiz yedek dosyası';
const FULL = 'Yedek yüklenemedi: cihazda yer yok.';

test('backups that cannot be taken are refused in Turkish and change nothing; one child is asked where a good one goes', async () => {
  const fresh = await freshContext({ reducedMotion: 'reduce' });
  const KEY = 'kipraZunto.v1';
  try {
    const g = await P.open(fresh.context, { storage: { [KEY]: JSON.stringify(onboarded({ stars: 37, unlocked: 5 })) }, init: [P.SPEECH, quiet] });
    const { page } = g;
    g.dialogs = dialogs(page);
    await enterPanel(page, 'ayar');
    await page.evaluate(() => KZ.store.save());
    const mine = JSON.parse(await page.evaluate(() => KZ.store.exportData()));
    const backup = (extra) => JSON.stringify(Object.assign({}, mine, { stars: 12, unlocked: 2, child: { name: 'Can', companion: 'panda' } }, extra), null, 1);
    // Chosen through the real file input: a text, or the path of a file.
    const upload = (file) => page.setInputFiles('.filebtn input[type="file"]', typeof file === 'string' ? file
      : { name: 'yedek.json', mimeType: 'application/json', buffer: Buffer.from(file.text) });
    // The one alert the file gives; `act`: the answer to the question where it goes.
    const alertFor = async (file, act) => {
      const n = g.dialogs.length;
      await upload(file);
      if (act) await page.click('.modal .restore-where [data-act="' + act + '"]');
      await waitFor(() => g.dialogs.length > n, 15000);
      // The handler that showed it runs to its end before the page's next task.
      await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
      assert.equal(g.dialogs.length, n + 1, 'one alert: ' + JSON.stringify(g.dialogs.slice(n)));
      return g.dialogs[n];
    };
    const refused = async (what, file, want, act) => {
      const before = await dump(page);
      const alert = await alertFor(file, act);
      assert.equal(alert, want, what);
      assert.doesNotMatch(alert, ENGLISH, what);
      assert.equal(await page.$('.modal'), null, what + ': no dialog left');
      assert.deepEqual(await dump(page), before, what + ': every record byte-identical');
      assert.equal(await page.evaluate(() => KZ.store.get().stars), 37, what);
    };

    const text = backup();
    await refused('cut short', { text: text.slice(0, 153) }, NOT_BACKUP);
    await refused('empty', { text: '' }, NOT_BACKUP);
    const asText = text.replace(/: (-?[\d.]+)(?=,?\n)/g, ': "$1"');
    assert.ok(asText.includes('"stars": "12"'));
    await refused('numbers as text', { text: asText }, INVALID);
    await refused('stars 1e999', { text: text.replace('"stars": 12', '"stars": 1e999') }, INVALID);
    const junk = path.join(fresh.dir, 'film.json');
    const block = Buffer.from('{"stars": 1, "x": "' + 'ç'.repeat(4000));
    fs.writeFileSync(junk, Buffer.concat(Array(Math.ceil(100 * 1024 * 1024 / block.length)).fill(block)));
    // Refused before it is read: reading it would hold the page and take its memory.
    await page.evaluate(() => {
      const text = Blob.prototype.text;
      window.__reads = 0;
      Blob.prototype.text = function () { window.__reads++; return text.call(this); };
    });
    await refused('a hundred megabytes of junk', junk, NOT_BACKUP);
    assert.equal(await page.evaluate(() => window.__reads), 0, 'the junk was read');
    fs.rmSync(junk);

    // Another page of the same address has taken nearly all the space: a valid
    // backup bigger than what is left cannot be written, in either place.
    const pieces = await page.evaluate(() => {
      const put = (k, n) => { try { localStorage.setItem(k, 'x'.repeat(n)); return true; } catch (e) { return false; } };
      let i = 0;
      for (let n = 1 << 20; n >= 1 << 14; n >>= 1) while (put('doldur.' + i, n)) i++;
      return i;
    });
    assert.ok(pieces > 4, 'storage filled: ' + pieces + ' pieces');
    const big = { text: backup({ notlar: 'n'.repeat(200000) }) };
    await refused('too big for the device, in place of the child', big, FULL, 'replace');
    await refused('too big for the device, as a new child', big, FULL, 'as-new');
    await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('doldur.')).forEach((k) => localStorage.removeItem(k)));

    // One child, a good file: the question first, and "Vazgeç" changes nothing.
    const before = await dump(page);
    assert.deepEqual(Object.keys(before), [KEY]);
    await upload({ text });
    await page.waitForSelector('.modal .restore-where');
    assert.equal(await page.textContent('.modal h2'), 'Yedeği nereye yükleyelim?');
    assert.equal(await page.textContent('.modal p'), 'Yedekteki kayıt: Can, ⭐ 12, Seviye 2');
    assert.deepEqual(await page.$$eval('.modal button', (bs) => bs.map((b) => b.textContent)),
      ['Ela yerine koy', 'Yeni çocuk olarak ekle', 'Vazgeç']);
    const n = g.dialogs.length;
    await page.click('.modal [data-act="cancel"]');
    await page.waitForSelector('.modal', { state: 'detached' });
    await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
    assert.equal(g.dialogs.length, n);
    assert.deepEqual(await dump(page), before);

    // As a new child: Ela's record stays, and the computer has two children.
    assert.equal(await alertFor({ text }, 'as-new'), 'Yedek yüklendi.');
    const two = await dump(page);
    assert.equal(two[KEY], before[KEY]);
    const list = JSON.parse(two['kipraZunto.children']).children;
    assert.deepEqual(list.map((c) => c.name), ['Ela', 'Can']);
    assert.equal(JSON.parse(two[KEY + '.' + list[1].id]).stars, 12);
    await page.waitForSelector('.kid-choose select');

    // In place of the child playing (Ela): her record becomes the file's.
    assert.equal(await alertFor({ text: backup({ stars: 20, child: { name: 'Deniz', companion: 'kedi' } }) }, 'replace'), 'Yedek yüklendi.');
    const now = await dump(page);
    assert.equal(JSON.parse(now[KEY]).stars, 20);
    assert.equal(now[KEY + '.' + list[1].id], two[KEY + '.' + list[1].id]);
    await restart(page);
    await page.waitForSelector('.screen.picker');
    assert.deepEqual(await page.$$eval('.picker .kidbtn b', (bs) => bs.map((b) => b.textContent)), ['Deniz', 'Can']);
    assert.deepEqual(ownErrors(g.errors), []);
  } finally {
    await fresh.close();
  }
});

test('a confirmed reset shows the welcome screen and keeps the settings and the recordings', async () => {
  const { page, errors, dialogs: seen } = await open(browser.context, onboarded({
    stars: 30, totalCorrect: 12,
    settings: { passPct: 60, rate: 1.2, lowercase: true, sfx: false, praise: false, voiceURI: 'Microsoft Tolga - Turkish (Turkey)', ttsMap: { M: 'mı' } },
  }));
  await page.evaluate(() => KZ.audio.setRec('L:A', new Blob([new Uint8Array(64)], { type: 'audio/wav' })));
  await enterPanel(page, 'ayar');
  const settings = await page.evaluate(() => JSON.parse(JSON.stringify(KZ.store.get().settings)));
  assert.equal(settings.passPct, 60);
  await page.click('text=İlerlemeyi sıfırla');
  await page.waitForSelector('.screen.onboard');
  assert.deepEqual(seen, ['Tüm ilerleme, yıldızlar ve istatistikler silinecek. Emin misiniz?', 'İlerleme sıfırlandı.']);
  const rec = await record(page);
  assert.equal(rec.stars, 0);
  assert.equal(rec.totalCorrect, 0);
  assert.equal(rec.onboarded, false);
  assert.deepEqual(rec.settings, settings);
  await restart(page);
  await page.waitForSelector('.screen.onboard');
  await page.waitForFunction(() => KZ.audio.hasRec('L:A'));
  assert.ok(await page.evaluate(() => KZ.audio.getRec('L:A').then((b) => !!b && b.size === 64)));
  assert.deepEqual(ownErrors(errors), []);
});

async function waitFor(fn, ms = 5000) {
  const end = Date.now() + ms;
  while (!fn()) {
    if (Date.now() > end) throw new Error('timed out waiting');
    await new Promise((r) => setTimeout(r, 25));
  }
}
