'use strict';
// The answer widgets and dialogs in real Chromium: pointer capture, the
// element under the release point, real mouse and keyboard input.
const { test, before, after, beforeEach, afterEach, describe } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, openGame, until, restStage, quiet } = require('../helpers/browser');

let browser;
let page;
// Every error any test's page reported.
const errors = [];

before(async () => { browser = await freshContext({ clock: true }); });
after(async () => { await browser.close(); });

// Each test gets a page of its own, on a stopped clock; the voice advisory
// would lie over the test's stage, so the adult has seen it.
async function fresh(context) {
  const g = await openGame(context, { init: [quiet] });
  g.page.on('close', () => errors.push(...g.errors));
  page = g.page;
}
const closeAll = async (context) => { for (const p of context.pages()) await p.close(); };

// A stage of the test's own over the whole window, above anything the game
// may have drawn, with sizes that do not depend on the style sheet. Tones,
// plays and judgements are recorded on window.__log.
async function stage(kind, conf) {
  await page.evaluate(({ kind, conf }) => {
    document.querySelectorAll('.modal-bg, #kz-test').forEach((n) => n.remove());
    if (!document.getElementById('kz-test-style')) {
      const st = document.createElement('style');
      st.id = 'kz-test-style';
      st.textContent = [
        '#kz-test{position:fixed;inset:0;z-index:950;background:#fff;padding:20px;margin:0}',
        '#kz-test .tb-slots{display:flex;gap:20px}',
        '#kz-test .slot{width:100px;height:90px;border:2px dashed #99f;display:flex;align-items:center;justify-content:center}',
        '#kz-test .tb-tray{display:flex;gap:20px;margin-top:40px;min-height:90px}',
        '#kz-test .tile{width:88px;height:80px;touch-action:none;font-size:24px;margin:0}',
        '.tile.dragging{position:fixed;pointer-events:none;z-index:1000;transform:translate(-50%,-50%)}',
        '.modal-bg{position:fixed;inset:0;z-index:960;display:flex;align-items:center;justify-content:center}',
        '.modal{background:#fff;padding:30px}',
      ].join('\n');
      document.head.appendChild(st);
    }
    const host = document.createElement('div');
    host.id = 'kz-test';
    document.body.appendChild(host);
    const log = window.__log = { tones: [], plays: [], done: [], answers: [] };
    // Only the effect tone is faked; the rest of the sound module stays.
    window.KZ.audio = Object.assign({}, window.KZ.audio, { sfx: (n) => log.tones.push(n) });
    if (kind === 'board') {
      const replies = (conf.replies || []).slice();
      window.__tb = window.KZ.ui.tileBoard(host, Object.assign({}, conf, {
        onPlay: (v) => log.plays.push(v),
        onDone: (ok) => { log.done.push(ok); return ok ? undefined : replies.shift() || 'retry'; },
      }));
    } else {
      const replies = (conf.replies || []).slice();
      window.KZ.ui.options(host, conf.opts, (v) => window.KZ.ui.esc(v), conf.correct, {
        answer: (ok) => { log.answers.push(ok); return ok ? 'ok' : replies.shift(); },
      });
    }
  }, { kind, conf });
  // Positions are measured where the pieces come to rest.
  await restStage(page, '#kz-test');
}

const log = () => page.evaluate(() => window.__log);
const state = () => page.evaluate(() => ({
  slots: [...document.querySelectorAll('#kz-test .slot')].map((s) => (s.firstElementChild ? s.firstElementChild.textContent : null)),
  tray: [...document.querySelectorAll('#kz-test .tb-tray > .tile')].map((t) => t.textContent),
}));
async function centre(selector) {
  const box = await page.locator(selector).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}
const tile = (label) => `#kz-test .tile:text-is("${label}")`;
const slot = (i) => `#kz-test .slot[data-i="${i}"]`;

async function drag(from, to) {
  const a = await centre(from);
  const b = await centre(to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  // By way of a point well away, so a drop back on the start is still a drag.
  await page.mouse.move(a.x + 60, a.y + 60, { steps: 3 });
  await page.mouse.move(b.x, b.y, { steps: 3 });
  await page.mouse.up();
}

describe('tile board with a real pointer', () => {
  beforeEach(() => fresh(browser.context));
  afterEach(() => closeAll(browser.context));
  test('a drag shows a captured floating copy that follows the pointer and lands in the slot under it', async () => {
    await stage('board', { answer: ['MA', 'SA'], tiles: ['SA', 'MA', 'KA'] });
    const a = await centre(tile('SA'));
    const target = await centre(slot(1));
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(a.x + 5, a.y);
    assert.equal(await page.locator('.dragging').count(), 0, 'no drag within 10 px');
    await page.mouse.move(a.x + 40, a.y + 30);
    const mid = await page.evaluate(() => {
      const copy = document.querySelector('.dragging');
      const t = [...document.querySelectorAll('#kz-test .tile')].find((n) => n.textContent === 'SA');
      return {
        parent: copy && copy.parentNode === document.body,
        cls: copy && copy.className,
        left: copy && copy.style.left,
        top: copy && copy.style.top,
        ghost: t.classList.contains('ghost'),
        captured: t.hasPointerCapture(1),
      };
    });
    assert.deepEqual(mid, {
      parent: true, cls: 'tile dragging', left: (a.x + 40) + 'px', top: (a.y + 30) + 'px', ghost: true, captured: true,
    });
    await page.mouse.move(target.x, target.y, { steps: 4 });
    await page.mouse.up();
    assert.equal(await page.locator('.dragging').count(), 0);
    assert.equal(await page.locator('#kz-test .ghost').count(), 0);
    assert.deepEqual(await state(), { slots: [null, 'SA'], tray: ['MA', 'KA'] });
    const l = await log();
    assert.deepEqual(l.tones, ['drop']);
    assert.deepEqual(l.plays, ['SA']);
  });

  test('a release after exactly 10 px is a tap; after 11 px it is a drag', async () => {
    for (const [dx, drag] of [[10, false], [11, true]]) {
      await stage('board', { answer: ['A', 'B'], tiles: ['A', 'B'] });
      const a = await centre(tile('A'));
      await page.mouse.move(a.x, a.y);
      await page.mouse.down();
      await page.mouse.move(a.x + dx, a.y);
      assert.equal(await page.locator('.dragging').count(), drag ? 1 : 0, dx + ' px');
      await page.mouse.up();
      // Released over the tile's own place in the tray: a tap fills slot 0.
      assert.deepEqual(await state(), drag ? { slots: [null, null], tray: ['A', 'B'] } : { slots: ['A', null], tray: ['B'] }, dx + ' px');
      assert.deepEqual((await log()).plays, ['A'], 'one play per gesture, the click adds none');
    }
  });

  test('slot to occupied slot swaps, tray to occupied slot displaces, a drop outside returns to the tray', async () => {
    await stage('board', { answer: ['A', 'B', 'C'], tiles: ['A', 'B', 'C', 'D'] });
    await drag(tile('A'), slot(1));
    await drag(tile('B'), slot(0));
    assert.deepEqual(await state(), { slots: ['B', 'A', null], tray: ['C', 'D'] });
    await drag(tile('A'), tile('B'));
    assert.deepEqual(await state(), { slots: ['A', 'B', null], tray: ['C', 'D'] });
    await drag(tile('D'), slot(1));
    assert.deepEqual(await state(), { slots: ['A', 'D', null], tray: ['C', 'B'] });
    // Onto its own slot: no tone, but played.
    await drag(tile('D'), slot(1));
    assert.deepEqual(await state(), { slots: ['A', 'D', null], tray: ['C', 'B'] });
    const before = await log();
    assert.deepEqual(before.tones, ['drop', 'drop', 'drop', 'drop']);
    assert.deepEqual(before.plays, ['A', 'B', 'A', 'D', 'D']);
    await page.mouse.move(5, 5);
    const a = await centre(tile('A'));
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(700, 700, { steps: 5 });
    await page.mouse.up();
    assert.deepEqual(await state(), { slots: [null, 'D', null], tray: ['C', 'B', 'A'] });
  });

  test('a wrong board returns only its wrong tiles; a fixed tile stays put', async () => {
    await stage('board', { answer: ['KE', 'Dİ', 'Mİ'], tiles: ['Mİ', 'KE', 'Dİ'], prefill: 1 });
    assert.equal(await page.locator(tile('KE')).getAttribute('class'), 'tile fixed');
    await drag(tile('KE'), slot(2));
    assert.deepEqual(await state(), { slots: ['KE', null, null], tray: ['Mİ', 'Dİ'] });
    await drag(tile('Mİ'), slot(1));
    await drag(tile('Dİ'), slot(0)); // the fixed slot: stays in the tray
    assert.deepEqual(await state(), { slots: ['KE', 'Mİ', null], tray: ['Dİ'] });
    await page.locator(tile('Dİ')).click();
    await until(page, () => window.__log.done.length === 1);
    await until(page, () => !document.querySelector('#kz-test .bad'));
    assert.deepEqual(await state(), { slots: ['KE', null, null], tray: ['Mİ', 'Dİ'] });
    assert.deepEqual((await log()).done, [false]);
  });

  test('keyboard: Enter and Space move the focused tile and the focus stays on it', async () => {
    await stage('board', { answer: ['A', 'B'], tiles: ['B', 'A'] });
    await page.locator(tile('A')).focus();
    await page.keyboard.press('Enter');
    assert.deepEqual(await state(), { slots: ['A', null], tray: ['B'] });
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'A');
    await page.keyboard.press('Space');
    assert.deepEqual(await state(), { slots: [null, null], tray: ['B', 'A'] });
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'A');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'B');
    await page.keyboard.press('Enter');
    await until(page, () => window.__log.done.length === 1);
    assert.deepEqual((await log()).done, [true]);
  });
});

describe('choice grid and dialogs with real input', () => {
  beforeEach(() => fresh(browser.context));
  afterEach(() => closeAll(browser.context));
  test('keyboard and mouse presses on the grid', async () => {
    await stage('grid', { opts: ['LA', 'LE', 'Lİ'], correct: 'LE', replies: ['retry'] });
    await page.locator('#kz-test .opt').first().focus();
    await page.keyboard.press('Enter');
    await page.locator('#kz-test .opt:text-is("LE")').click();
    await page.locator('#kz-test .opt:text-is("Lİ")').click();
    const res = await page.evaluate(() => [...document.querySelectorAll('#kz-test .opt')].map((b) => [b.className, b.disabled]));
    assert.deepEqual(res, [['opt nope', true], ['opt yes', false], ['opt', false]]);
    const l = await log();
    assert.deepEqual(l.answers, [false, true]);
    assert.deepEqual(l.tones, ['no']);
  });

  test('a dialog takes the focus, keeps Tab inside, closes on Escape and gives the focus back', async () => {
    await stage('grid', { opts: ['A'], correct: 'A' });
    await page.locator('#kz-test .opt').focus();
    await page.evaluate(() => { window.__m = window.KZ.ui.modal('<p>Merhaba</p><button class="ok">Tamam</button>'); });
    assert.equal(await page.evaluate(() => document.activeElement.className), 'ok');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.className), 'modal-x');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.modal-bg').count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'opt');

    await page.evaluate(() => { window.__m = window.KZ.ui.modal('<p>Bekle</p>', { close: false }); });
    await page.keyboard.press('Escape');
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('.modal-bg').count(), 1, 'close false keeps it open');
    await page.evaluate(() => window.__m.close());

    await page.evaluate(() => { window.KZ.ui.modal('<p>Dışarı bas</p>'); });
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('.modal-bg').count(), 0);
  });

  test('nothing in the widgets reports an error', () => {
    assert.deepEqual(errors.filter((e) => /ui\.js/.test(e)), []);
  });
});

describe('tile board with touch', () => {
  let touch;
  before(async () => { touch = await freshContext({ hasTouch: true, clock: true }); });
  after(async () => { await touch.close(); });
  beforeEach(() => fresh(touch.context));
  afterEach(() => closeAll(touch.context));

  // Touch points go straight to the browser's input pipeline, as a finger would.
  async function finger(points) {
    const cdp = await page.context().newCDPSession(page);
    const [first, ...rest] = points;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [first] });
    for (const p of rest) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  test('a finger drags a tile into a slot and a short touch taps it', async () => {
    await stage('board', { answer: ['EL', 'MA'], tiles: ['MA', 'EL'] });
    const ma = await centre(tile('MA'));
    const target = await centre(slot(1));
    const path = [ma, { x: ma.x + 20, y: ma.y - 20 }, { x: (ma.x + target.x) / 2, y: (ma.y + target.y) / 2 }, target];
    await finger(path);
    assert.equal(await page.locator('.dragging').count(), 0);
    assert.deepEqual(await state(), { slots: [null, 'MA'], tray: ['EL'] });
    const el = await centre(tile('EL'));
    await finger([el, { x: el.x + 3, y: el.y + 2 }]);
    await until(page, () => window.__log.done.length === 1);
    const l = await log();
    assert.deepEqual(l.plays, ['MA', 'EL'], 'the tap is played once, its click adds nothing');
    assert.deepEqual(l.tones, ['drop', 'drop']);
    assert.deepEqual(l.done, [true]);
  });
});
