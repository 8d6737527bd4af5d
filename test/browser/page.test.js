'use strict';
// The shipped page loads in real Chromium: every module lands on KZ and
// nothing is reported on the console.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, openGame } = require('../helpers/browser');

let browser;
before(async () => { browser = await freshContext(); });
after(async () => { await browser.close(); });

test('index.html creates every module with no console error', async () => {
  const { page, errors } = await openGame(browser.context);
  const members = await page.evaluate(() => Object.keys(window.KZ || {}));
  for (const m of ['data', 'store', 'audio', 'ui', 'games', 'curriculum', 'session', 'screens', 'parent', 'app']) {
    assert.ok(members.includes(m), 'KZ.' + m + ' missing');
  }
  assert.equal(await page.title(), 'Kipra Zunto');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'tr');
  assert.deepEqual(errors, []);
  await page.close();
});

test('every script is announced for early fetching, in page order, before the security policy', async () => {
  const { page, errors } = await openGame(browser.context);
  const head = await page.evaluate(() => [...document.head.children].map((e) =>
    e.rel === 'preload' ? 'preload ' + e.getAttribute('href') : e.httpEquiv ? 'policy' : ''));
  const scripts = await page.evaluate(() => [...document.scripts].map((s) => s.getAttribute('src')));
  const preloads = head.filter((h) => h.startsWith('preload ')).map((h) => h.slice(8));
  assert.deepEqual(preloads, scripts);
  assert.ok(head.lastIndexOf('preload ' + scripts[scripts.length - 1]) < head.indexOf('policy'));
  assert.deepEqual(errors, []);
  await page.close();
});
