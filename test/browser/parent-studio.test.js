'use strict';
// The voice studio in Chromium with its fake microphone: an adult records the
// sound of M, stops it early, hears it back, finds it used in a game round,
// and deletes it again, after which the speech voice takes over.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext } = require('../helpers/browser');
const P = require('../helpers/play');

let browser;
// Motion reduced: the home screen's endless drifting and bobbing keeps Chromium
// drawing all the while, and nothing here looks at it.
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });

const ownErrors = (errors) => errors.filter((e) => !/Failed to load resource/.test(e));

// Counts clips started by the page and recordings that have really begun.
function clipSpy() {
  window.__recStarts = 0;
  const start = MediaRecorder.prototype.start;
  MediaRecorder.prototype.start = function (...a) {
    window.__recStarts++;
    return start.apply(this, a);
  };
  window.__played = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    window.__played.push(this.src);
    return play.call(this);
  };
  sessionStorage.setItem('kz-voice-ok', '1');
}

const enterPanel = P.enterPanel;

const played = (page) => page.evaluate(() => window.__played.length);
const said = (page) => page.evaluate(() => window.__speech.texts());

test('record M, stop after a second, hear it in a tracing round; delete it and the speech voice returns', async () => {
  const { page, errors } = await P.open(browser.context, {
    init: [P.SPEECH, clipSpy],
    record: { onboarded: true, child: { name: 'Ela', companion: 'kedi' } },
  });
  await enterPanel(page, 'ses');
  const rows = page.locator('.tbl.studio tbody tr');
  assert.equal(await rows.count(), 126);
  const m = rows.nth(15);
  assert.equal(await m.locator('td').first().textContent(), 'M');
  assert.equal(await m.locator('input').inputValue(), 'mmm');
  assert.equal(await m.locator('.ok').isVisible(), false);
  assert.equal(await m.locator('[data-del]').isVisible(), false);

  const rec = m.locator('[data-rec]');
  await rec.click();
  assert.equal(await rec.textContent(), '⏹ Durdur');
  assert.match(await rec.getAttribute('class'), /\blive\b/);
  // The microphone may take a while to open on a busy machine; the second starts then.
  await page.waitForFunction(() => window.__recStarts === 1);
  await page.waitForTimeout(1000);
  // The live button pulses without end; waiting for it to stand still would outlast the take.
  await rec.click({ force: true });
  await m.locator('.ok').waitFor({ state: 'visible', timeout: 10000 });
  assert.equal(await m.locator('.ok').textContent(), '✓ kayıtlı');
  assert.equal(await m.locator('[data-del]').textContent(), '🗑');
  await page.waitForFunction(() => !document.querySelector('.live'));
  assert.equal(await rec.textContent(), '⏺ Kaydet');
  assert.doesNotMatch(await rec.getAttribute('class'), /\blive\b/);
  await page.waitForFunction(() => window.__played.length === 1);
  assert.equal(await page.evaluate(() => window.__recStarts), 1, 'the second press stopped, not restarted');

  // Stopped early: about a second of sound, well short of the 2.5 s limit for a letter.
  const seconds = await page.evaluate(async () => {
    const blob = await KZ.audio.getRec('L:M');
    const ctx = new OfflineAudioContext(1, 44100, 44100);
    const buf = await ctx.decodeAudioData(await blob.arrayBuffer());
    return buf.duration;
  });
  assert.ok(seconds > 0.5 && seconds < 2.2, 'clip of ' + seconds + ' s');

  // In a game round, the letter's sound button plays the clip, not the speech voice.
  await page.click('.iconbtn');
  await page.waitForSelector('.screen.home');
  await page.click('.mbtn.m-harf');
  await page.click('.abtn[data-l="M"]');
  await page.click('.modal [data-act="write"]');
  await page.waitForSelector('#stage .trace-wrap');
  // The round says the letter by itself first: the clip, not the speech voice.
  await P.until(page, () => window.__played.length === 2, null, { what: 'the letter\'s own clip on entry' });
  let clips = await played(page);
  await page.evaluate(() => window.__speech.reset());
  await page.click('#stage .btn.sky');
  await P.until(page, (n) => window.__played.length > n, clips);
  assert.ok(!(await said(page)).includes('mmm'));

  await page.evaluate(() => KZ.app.go('home'));
  await enterPanel(page, 'ses');
  const row = page.locator('.tbl.studio tbody tr').nth(15);
  assert.equal(await row.locator('.ok').isVisible(), true);
  await row.locator('[data-del]').click();
  await row.locator('.ok').waitFor({ state: 'hidden' });
  assert.equal(await row.locator('[data-del]').isVisible(), false);
  assert.equal(await page.evaluate(() => KZ.audio.hasRec('L:M')), false);
  clips = await played(page);
  await page.evaluate(() => window.__speech.reset());
  await row.locator('[data-play]').click();
  await P.until(page, () => window.__speech.texts().includes('mmm'));
  assert.equal(await played(page), clips);
  assert.deepEqual(ownErrors(errors), []);
  // A window of the game left open would play, and the next test's would wait behind it.
  await page.close();
});

test('a refused microphone is reported and nothing is stored', async () => {
  const { page, errors } = await P.open(browser.context, {
    init: [P.SPEECH, clipSpy, () => {
      navigator.mediaDevices.getUserMedia = () => Promise.reject(new DOMException('Permission denied', 'NotAllowedError'));
    }],
    record: { onboarded: true },
  });
  const alerts = [];
  page.on('dialog', (d) => { alerts.push(d.message()); d.accept().catch(() => {}); });
  await enterPanel(page, 'ses');
  const row = page.locator('.tbl.studio tbody tr').nth(108);
  assert.equal(await row.locator('td').first().textContent(), 'BU BİR ELMA.');
  await row.locator('[data-rec]').click();
  await page.waitForFunction(() => document.querySelectorAll('.live').length === 0);
  assert.deepEqual(alerts, ['Mikrofon açılamadı: Permission denied']);
  assert.equal(await page.evaluate(() => KZ.audio.hasRec('T:BU BİR ELMA')), false);
  assert.equal(await row.locator('.ok').isVisible(), false);
  assert.deepEqual(ownErrors(errors), []);
});
