'use strict';
// What a parent sees in real Chromium: the library's lock labels and marks,
// and the table drawing at its own size.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, openGame } = require('../helpers/browser');

let browser;
before(async () => { browser = await freshContext({ reducedMotion: 'reduce' }); });
after(async () => { await browser.close(); });

test('the library names each closed level with its own suffix and keeps the read mark on a story locked again', async () => {
  const { page, errors } = await openGame(browser.context, {
    record: { onboarded: true, unlocked: 5, storiesRead: { kar: Date.now() } },
  });
  await page.evaluate(() => window.KZ.app.go('stories'));
  const books = await page.$$eval('.books .book', (bs) => bs.map((b) => [b.className, b.querySelector('small').textContent]));
  assert.deepEqual(books.slice(3), [
    ['book locked', "Seviye 6'da açılır"],
    ['book locked', "Seviye 6'da açılır"],
    ['book locked read', "Seviye 7'de açılır"],
  ]);
  assert.deepEqual(errors, []);
  await page.close();
});

test('the table drawing in a picture of font size 100 px measures 100 × 80 px', async () => {
  const { page, errors } = await openGame(browser.context, { record: { onboarded: true } });
  const sizes = await page.evaluate(() => {
    const out = [];
    for (const cls of ['', 'big', 'scene']) {
      const host = document.createElement('div');
      host.innerHTML = KZ.ui.pic('svg:masa', cls);
      host.firstElementChild.style.fontSize = '100px';
      document.body.appendChild(host);
      const r = host.querySelector('svg').getBoundingClientRect();
      out.push([cls, Math.round(r.width), Math.round(r.height)]);
      host.remove();
    }
    return out;
  });
  assert.deepEqual(sizes, [['', 100, 80], ['big', 100, 80], ['scene', 100, 80]]);
  assert.deepEqual(errors, []);
  await page.close();
});
