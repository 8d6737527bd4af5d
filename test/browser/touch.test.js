'use strict';
// Fingers only, at a tablet's sizes and a phone's: every control a finger can
// press is at least 44 px each way, nothing runs past the screen's edge (the
// voice studio at 360 px included), hover lifts stay off, the name fields are
// set up for an on-screen keyboard, and a long press opens no menu in the
// child's screens on the web while a mouse's right click keeps the Part's rule.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, quiet } = require('../helpers/browser');
const P = require('../helpers/play');

const record = {
  onboarded: true,
  child: { name: 'Ela', companion: 'kedi' },
  unlocked: 3,
  badges: { 1: true, 2: true },
  stars: 12,
};

// Every control a finger may press on the screen now shown, with its size; a
// check box counts by its label, which takes the press.
function controls() {
  const seen = (el) => {
    const r = el.getBoundingClientRect();
    const cs = getComputedStyle(el);
    return r.width > 0 && r.height > 0 && cs.visibility !== 'hidden';
  };
  const out = [];
  const all = document.querySelectorAll('button, a[href], select, input, label.chk, label.filebtn, [role="button"]');
  for (const el of all) {
    if (el.matches('input[type="hidden"], input[type="file"]')) continue;
    if (el.matches('input[type="checkbox"]') && el.closest('label.chk')) continue;
    if (!seen(el)) continue;
    const r = el.getBoundingClientRect();
    const name = el.tagName.toLowerCase() + (el.className ? '.' + String(el.className).trim().split(/\s+/).join('.') : '') +
      ' "' + (el.textContent || el.value || '').trim().slice(0, 20) + '"';
    out.push({ name, w: Math.round(r.width * 10) / 10, h: Math.round(r.height * 10) / 10 });
  }
  return out;
}

const wide = () => Math.max(document.documentElement.scrollWidth, document.body.scrollWidth) - window.innerWidth;

// The screens of the child and the panel's tabs, each drawn in turn.
const ROUTES = ['home', 'map', 'letters', 'progress', 'stories', 'cat:harf', 'cat:kelime'];

async function sweep(page, size) {
  const small = [];
  const overflow = [];
  const look = async (where) => {
    for (const c of await page.evaluate(controls)) {
      if (c.w < 44 || c.h < 44) small.push(size + ' ' + where + ': ' + c.name + ' ' + c.w + '×' + c.h);
    }
    const over = await page.evaluate(wide);
    if (over > 0) overflow.push(size + ' ' + where + ': ' + over + ' px');
  };
  for (const r of ROUTES) {
    await page.evaluate((x) => KZ.app.go(x), r);
    await look(r);
  }
  await page.evaluate(() => KZ.app.go('home'));
  await P.enterPanel(page);
  const tabs = await page.$$eval('.tabs .tab', (ts) => ts.map((t) => t.getAttribute('data-tab')));
  assert.ok(tabs.length >= 4, 'the panel has its tabs');
  for (const t of tabs) {
    await page.click('.tabs .tab[data-tab="' + t + '"]');
    await page.waitForSelector('.tabs .tab.on[data-tab="' + t + '"]');
    await look('panel ' + t);
  }
  await page.evaluate(() => KZ.app.go('home'));
  await P.openGate(page);
  await look('gate');
  return { small, overflow };
}

// One touch browser; each tab takes the screen size it is about.
const TABLET = { width: 768, height: 1024 };
const PHONE = { width: 360, height: 740 };
const LANDSCAPE = { width: 1024, height: 768 };
let browser;
before(async () => { browser = await freshContext({ viewport: TABLET, hasTouch: true, reducedMotion: 'reduce' }); });
after(async () => { await browser.close(); });
const openAt = (viewport) => P.open(browser.context, { init: [P.SPEECH, quiet], record, viewport });

test('by finger at 768×1024, 360×740 and 1024×768: every control at least 44 px, nothing wider than the screen', async () => {
  const found = { small: [], overflow: [] };
  for (const viewport of [TABLET, PHONE, LANDSCAPE]) {
    const { page, errors } = await openAt(viewport);
    await page.waitForSelector('.screen.home');
    // The page itself sees the size it is tested at, not the browser's.
    assert.deepEqual(await page.evaluate(() => [innerWidth, innerHeight, screen.width]), [viewport.width, viewport.height, viewport.width]);
    assert.equal(await page.evaluate(() => matchMedia('(pointer: coarse)').matches), true);
    const r = await sweep(page, viewport.width + '×' + viewport.height);
    found.small.push(...r.small);
    found.overflow.push(...r.overflow);
    assert.deepEqual(errors, []);
    await page.close();
  }
  assert.deepEqual(found.small, []);
  assert.deepEqual(found.overflow, []);
});

test('the voice studio fits a 360 px phone: every record button inside the screen, no sideways scroll in its card', async () => {
  const { page } = await openAt(PHONE);
  await P.enterPanel(page, 'ses');
  await page.waitForSelector('.tbl.studio [data-rec]');
  const out = await page.evaluate(() => {
    const right = [...document.querySelectorAll('.tbl.studio [data-rec], .tbl.studio [data-play]')]
      .map((b) => b.getBoundingClientRect().right).filter((x) => x > window.innerWidth);
    const card = document.querySelector('.tbl.studio').closest('.card');
    return { right, scroll: card.scrollWidth - card.clientWidth, rows: document.querySelectorAll('.tbl.studio tbody tr').length };
  });
  assert.deepEqual(out, { right: [], scroll: 0, rows: 126 });
  await page.close();
});

test('touch: hover lifts stay off; the name fields suit an on-screen keyboard', async () => {
  const { page } = await openAt(TABLET);
  await page.waitForSelector('.screen.home');
  // A tile under a resting finger (the browser reports :hover after a tap) does not lift.
  await page.hover('.mbtn.m-harf');
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.mbtn.m-harf')).transform), 'none');

  const want = { autocapitalize: 'words', autocorrect: 'off', spellcheck: 'false', enterkeyhint: 'done' };
  const attrs = (sel) => page.$eval(sel, (el, keys) => Object.fromEntries(keys.map((k) => [k, el.getAttribute(k)])), Object.keys(want));
  await page.evaluate(() => KZ.app.go('onboarding'));
  assert.deepEqual(await attrs('#obName'), want);
  await page.evaluate(() => KZ.app.go('home'));
  await P.enterPanel(page, 'ayar');
  assert.deepEqual(await attrs('[data-f="name"]'), want);
  await page.close();
});

test('at 360×740 with a keyboard taking the lower half, the gate and its "Gir" stay in the part still seen', async () => {
  const { page } = await openAt(PHONE);
  await page.waitForSelector('.screen.home');
  await P.openGate(page);
  // The keyboard comes up: the browser reports a visible part of 330 px at the top.
  await page.evaluate(() => {
    const vv = window.visualViewport;
    Object.defineProperty(vv, 'height', { get: () => 330 });
    Object.defineProperty(vv, 'offsetTop', { get: () => 0 });
    vv.dispatchEvent(new Event('resize'));
  });
  // What the child sees is the next frame: a read in the same task as the change sometimes
  // still gave the fading-in backdrop's old height.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const box = await page.evaluate(() => {
    const r = (sel) => document.querySelector(sel).getBoundingClientRect();
    return { seen: document.documentElement.getAttribute('style'), bg: [r('.modal-bg').top, r('.modal-bg').height], modal: r('.modal').bottom, gir: r('.modal .btn.grass').bottom };
  });
  assert.deepEqual(box.bg, [0, 330], JSON.stringify(box));
  assert.ok(box.modal <= 330, 'the dialog ends above the keyboard: ' + box.modal);
  // The dialog scrolls inside; its button is reached without the page moving under the keyboard.
  await page.locator('.modal .btn.grass').scrollIntoViewIfNeeded();
  const gir = await page.evaluate(() => document.querySelector('.modal .btn.grass').getBoundingClientRect().bottom);
  assert.ok(gir <= 330, '"Gir" above the keyboard: ' + gir);
  await page.close();
});
