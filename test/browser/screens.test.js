'use strict';
// The shell in Chromium: every level and practice item opens its first
// question and returns where it came from; the voice advisory and its session flag.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, openGame, restart } = require('../helpers/browser');
const fakeSpeech = require('../helpers/fake-speech');
const P = require('../helpers/play');

let browser;
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });

const ALL_OPEN = { onboarded: true, unlocked: 7, child: { name: 'Ela', companion: 'kedi' } };

// A question counts as open when its stage holds a heading and no failure notice.
async function firstQuestionOpens(page) {
  await page.waitForSelector('#stage .prompt, #stage p', { timeout: 5000 });
  const stage = await page.textContent('#stage');
  assert.doesNotMatch(stage, /Bu soru açılamadı/);
}

test('every level round opens its first question and quits to the map', async () => {
  const { page, errors } = await P.open(browser.context, { record: ALL_OPEN });
  for (let id = 1; id <= 7; id++) {
    await page.evaluate(() => window.KZ.app.go('map'));
    await page.click('.node[data-id="' + id + '"]');
    await firstQuestionOpens(page);
    assert.match(await page.textContent('.gs-title'), new RegExp('^Seviye ' + id + ': '));
    await page.click('#gsHome');
    await page.waitForSelector('.map');
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('every practice item opens its round and its home button returns to its menu', async () => {
  const { page, errors } = await P.open(browser.context, { record: ALL_OPEN });
  const menus = [['cat:hece', '🔗 Hece Birleştir'], ['cat:kelime', '🔎 Kelime Avı'], ['cat:cumle', '📖 Cümle Okuma'], ['letters', '🔤 Harfleri Öğren']];
  for (const [route, title] of menus) {
    await page.evaluate((r) => window.KZ.app.go(r), route);
    const names = await page.$$eval('.game-grid .gbtn b', (bs) => bs.map((b) => b.textContent));
    for (const name of names) {
      if (name === 'Hikâye Kitaplığı') continue;
      await page.click('.gbtn:has-text("' + name + '")');
      await firstQuestionOpens(page);
      assert.equal(await page.textContent('.gs-title'), name);
      await page.click('#gsHome');
      await page.waitForSelector('.game-grid');
      assert.equal(await page.textContent('.gs-title'), title, 'back from ' + name);
    }
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('the voice advisory comes without a Turkish voice and stays away after "Tamam" for the session', async () => {
  // Times the advisory from the page's start, inside the page, so a slow test machine cannot blur it.
  const timing = () => {
    document.addEventListener('DOMContentLoaded', () => {
      window.__start = performance.now();
      new MutationObserver(() => {
        if (!window.__advised && document.querySelector('.voice-alert')) window.__advised = performance.now();
      }).observe(document.body, { childList: true, subtree: true });
    });
  };
  const init = [fakeSpeech.script({ voices: [{ name: 'English', lang: 'en-US' }] }), timing];
  const { page, errors } = await openGame(browser.context, { init, record: ALL_OPEN });
  await page.waitForSelector('.screen.home');
  assert.equal(await page.locator('#voiceTip').count(), 1);
  // The page's clock stands still until moved: just short of its moment the advisory is not there yet.
  await P.tick(page, 1700);
  assert.equal(await page.locator('.voice-alert').count(), 0, 'no advisory before its time');
  await P.untilShown(page, '.modal.wide .voice-alert', null, { step: 50 });
  const after = await page.evaluate(() => window.__advised - window.__start);
  assert.ok(after >= 1750 && after <= 1900, 'advisory after ' + after + ' ms');
  assert.equal(await page.textContent('.voice-alert h2'), 'Bu bilgisayarda Türkçe ses yok');
  assert.match(await page.textContent('.voice-alert ol li >> nth=0'), /Microsoft Edge/);
  await page.evaluate(() => window.__speech.reset());
  await page.click('text=🔊 Sesi dene: “GEMİ”');
  await P.until(page, () => window.__speech.texts().includes('gemi'));
  await page.click('.voice-alert >> text=Tamam');
  assert.equal(await page.locator('.modal-bg').count(), 0);
  await restart(page);
  await page.waitForSelector('.screen.home');
  // Well past the advisory's moment.
  await P.tick(page, 5000);
  assert.equal(await page.locator('.voice-alert').count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test('with a natural voice there is neither advisory nor voice tip', async () => {
  const { page, errors } = await P.open(browser.context, { record: ALL_OPEN });
  await page.waitForSelector('.screen.home');
  // Well past the moment the advisory would come.
  await P.tick(page, 5000);
  assert.equal(await page.locator('.voice-alert').count(), 0);
  assert.equal(await page.locator('#voiceTip').count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});
