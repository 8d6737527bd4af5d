'use strict';
// The shipped page loads in real Chromium: every module lands on KZ and
// nothing is reported on the console.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { launch, openGame } = require('../helpers/browser');

let browser;
before(async () => { browser = await launch(); });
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
