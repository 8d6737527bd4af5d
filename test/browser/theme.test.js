'use strict';
// The style sheet's rules that carry behaviour, read back from real Chromium:
// reduced motion, the narrow layout, layering of the dragged tile, the hidden
// attribute, touch and selection, and that no screen scrolls sideways on a
// phone.
const { test, before, after, beforeEach, afterEach, describe } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, openGame, quiet, restStage } = require('../helpers/browser');

const RECORD = {
  onboarded: true,
  child: { name: 'Elif', companion: 'kedi' },
  stars: 64,
  unlocked: 3,
  badges: { 1: 1700000000000, 2: 1700000000000 },
};

// Every test opens the game itself: the voice advice is silenced, so only
// what the test draws lies over the page.
async function open(browser, tab) {
  return openGame(browser.context, {
    ...tab,
    record: RECORD,
    init: [quiet, () => {
      // Flushes style so new classes start their animations, then waits
      // until they end or a second has passed (with reduced motion they end
      // at once).
      window.__settle = (el) => {
        getComputedStyle(el).transform;
        return Promise.race([
          Promise.all(el.getAnimations().map((a) => a.finished.catch(() => {}))),
          new Promise((res) => setTimeout(res, 1000)),
        ]);
      };
    }],
  });
}

// Starts a practice round and waits until its question is on the stage.
async function practice(page, item) {
  await page.evaluate((it) => {
    if (KZ.session.current()) KZ.session.quit();
    KZ.app.go('home');
    KZ.session.practice(it, () => KZ.app.go('home'));
  }, item);
  await page.waitForSelector('#stage .tb-tray .tile, #stage .opt', { timeout: 5000 });
}

// A duration as the browser reports it ("1e-05s", "0.35s") in milliseconds.
const ms = (v) => parseFloat(v) * (/ms$/.test(v) ? 1 : 1000);

// Each test has a page of its own; none starts from what an earlier one left.
const closeAll = async (browser) => { for (const p of browser.context.pages()) await p.close(); };

// One browser for both groups: the motion setting and the window size are each tab's own.
let browser;
before(async () => { browser = await freshContext({ viewport: { width: 1024, height: 800 } }); });
after(async () => { await browser.close(); });

describe('reduced motion', () => {
  let page;
  beforeEach(async () => {
    ({ page } = await open(browser, { reducedMotion: 'reduce', viewport: { width: 1280, height: 800 } }));
  });
  afterEach(() => closeAll(browser));

  test('every animation and transition lasts .01 ms and runs once, pseudo-elements included', async () => {
    const seen = await page.evaluate(() => {
      KZ.app.go('home');
      const pick = (sel, pseudo) => {
        const el = document.querySelector(sel);
        const cs = getComputedStyle(el, pseudo || null);
        return { sel: sel + (pseudo || ''), anim: cs.animationDuration, count: cs.animationIterationCount, trans: cs.transitionDuration };
      };
      return [
        pick('.cloud.c2'), pick('.cloud.c1', '::before'), pick('.screen'), pick('.m-play > span'),
        pick('.buddy-big'), pick('.starbox'), pick('.btn, .parent-link'), pick('.mbtn'),
      ];
    });
    for (const s of seen) {
      assert.ok(Math.abs(ms(s.anim) - 0.01) < 1e-6, s.sel + ' animation ' + s.anim);
      assert.equal(s.count, '1', s.sel + ' iterations');
      assert.ok(s.trans.split(',').every((d) => Math.abs(ms(d) - 0.01) < 1e-6), s.sel + ' transition ' + s.trans);
    }
  });

  test('the clouds rest beyond the left edge and a driving train is at its end at once', async () => {
    await practice(page, { g: 'heceTreni', p: { syl: 2 }, name: 'Hece Treni' });
    const r = await page.evaluate(async () => {
      const train = document.querySelector('.tb.train');
      train.classList.add('go');
      await window.__settle(train);
      const m = new DOMMatrix(getComputedStyle(train).transform);
      const clouds = Array.from(document.querySelectorAll('.cloud')).map((c) => c.getBoundingClientRect().right);
      return { x: m.m41, vw: innerWidth, clouds };
    });
    assert.ok(Math.abs(r.x + 1.1 * r.vw) < 1, 'train moved ' + r.x + ' of ' + -1.1 * r.vw);
    for (const right of r.clouds) assert.ok(right <= 0, 'a cloud shows at ' + right);
  });

  test('a revealed answer shows the correct look at once', async () => {
    await practice(page, { g: 'harfAvcisi', name: 'Harf Avcısı' });
    const look = await page.evaluate(async () => {
      const opt = document.querySelector('#stage .opt');
      opt.classList.add('yes', 'reveal');
      await window.__settle(opt);
      const cs = getComputedStyle(opt);
      return { bg: cs.backgroundColor, shadow: cs.boxShadow, running: opt.getAnimations().filter((a) => a.playState === 'running').length };
    });
    assert.equal(look.bg, 'rgb(229, 255, 232)');
    assert.match(look.shadow, /rgb\(92, 201, 107\) 0px 0px 0px 4px inset/);
    assert.doesNotMatch(look.shadow, /30px 8px/, 'still glowing');
    assert.equal(look.running, 0);
  });
});

describe('layout and layers', () => {
  let page;
  let errors;
  beforeEach(async () => { ({ page, errors } = await open(browser)); });
  afterEach(async () => {
    assert.deepEqual(errors, []);
    await closeAll(browser);
  });

  test('at 640 px and below the answers form two columns, whatever their count', async () => {
    const cols = async (width, cls, n) => {
      await page.setViewportSize({ width, height: 800 });
      return page.evaluate(({ cls, n }) => {
        document.querySelectorAll('#kz-opts').forEach((x) => x.remove());
        const host = document.createElement('div');
        host.id = 'kz-opts';
        document.getElementById('app').appendChild(host);
        const vals = Array.from({ length: n }, (_, i) => 'A' + i);
        KZ.ui.options(host, vals, (v) => KZ.ui.esc(v), vals[0], { answer: () => 'ok' }, { cls });
        return getComputedStyle(host.querySelector('.opts')).gridTemplateColumns.split(' ').length;
      }, { cls, n });
    };
    for (const [cls, n] of [['', 2], ['', 3], ['letters', 4], ['pics', 3], ['', 6]]) {
      assert.equal(await cols(640, cls, n), 2, n + ' options of "' + cls + '" at 640 px');
      assert.equal(await cols(360, cls, n), 2, n + ' options of "' + cls + '" at 360 px');
    }
    // Just above the limit the grid fills the width again.
    assert.ok(await cols(641, 'letters', 4) > 2);
    await page.setViewportSize({ width: 1024, height: 800 });
  });

  test('a dragged tile follows the pointer above the dialog layer and below confetti', async () => {
    await practice(page, { g: 'kelimeYazma', p: { syl: 2 }, name: 'Kelime Yazma' });
    // The tile is taken where it comes to rest after the stage's entrance.
    await restStage(page);
    const tile = await page.$('.tb-tray .tile');
    const b = await tile.boundingBox();
    await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
    await page.mouse.down();
    await page.mouse.move(300, 200, { steps: 4 });
    const r = await page.evaluate(() => {
      KZ.ui.modal('<p>x</p>');
      KZ.ui.confetti(3);
      const copy = document.querySelector('body > .tile.dragging');
      const z = (sel) => {
        const cs = getComputedStyle(document.querySelector(sel));
        return { z: Number(cs.zIndex), pos: cs.position, events: cs.pointerEvents };
      };
      const box = copy.getBoundingClientRect();
      return {
        tile: z('body > .tile.dragging'),
        modal: z('.modal-bg'),
        confetti: z('.confetti'),
        centre: [box.left + box.width / 2, box.top + box.height / 2],
        // With the pointer ignored by the copy, the dialog is what a
        // release there lands on: the tile must not hide it from the board.
        under: document.elementFromPoint(300, 200).closest('.modal-bg') !== null,
      };
    });
    await page.mouse.up();
    await page.evaluate(() => document.querySelectorAll('.modal-bg, .confetti').forEach((n) => n.remove()));
    assert.deepEqual(r.tile, { z: 1000, pos: 'fixed', events: 'none' });
    assert.equal(r.modal.z, 900);
    assert.equal(r.confetti.z, 2000);
    assert.equal(r.confetti.events, 'none');
    assert.ok(r.modal.z < r.tile.z && r.tile.z < r.confetti.z);
    assert.ok(Math.abs(r.centre[0] - 300) < 2 && Math.abs(r.centre[1] - 200) < 2, 'copy centred at ' + r.centre);
    assert.ok(r.under);
  });

  test('the hidden attribute wins over every class that displays', async () => {
    const shown = await page.evaluate(() => {
      const out = {};
      for (const [tag, cls] of [['button', 'btn mic'], ['div', 'modal-bg'], ['div', 'center'], ['div', 'row center'],
        ['div', 'opts'], ['button', 'parent-link'], ['label', 'btn sun filebtn'], ['div', 'chart'], ['span', 'pic']]) {
        const el = document.createElement(tag);
        el.className = cls;
        el.hidden = true;
        el.textContent = 'x';
        document.getElementById('app').appendChild(el);
        out[cls] = getComputedStyle(el).display;
        el.remove();
      }
      return out;
    });
    for (const [cls, display] of Object.entries(shown)) assert.equal(display, 'none', cls);
  });

  test('tiles and the tracing area take the finger; only inputs take selection', async () => {
    const r = await page.evaluate(() => {
      KZ.app.go('home');
      const el = (html) => {
        const d = document.createElement('div');
        d.innerHTML = html;
        document.getElementById('app').appendChild(d);
        return d.firstChild;
      };
      const tile = el('<button class="tile letter-tile">A</button>');
      const wrap = el('<div class="trace-wrap"></div>');
      const inp = el('<input class="inp">');
      const sel = (n) => getComputedStyle(n).userSelect;
      return {
        tile: getComputedStyle(tile).touchAction,
        wrap: getComputedStyle(wrap).touchAction,
        body: sel(document.body),
        bubble: sel(document.querySelector('.bubble')),
        inp: sel(inp),
      };
    });
    assert.equal(r.tile, 'none');
    assert.equal(r.wrap, 'none');
    assert.equal(r.body, 'none');
    assert.equal(r.bubble, 'none');
    assert.equal(r.inp, 'text');
  });

  test('no screen scrolls sideways on a 360 px phone', async () => {
    await page.setViewportSize({ width: 360, height: 740 });
    const wide = [];
    const check = async (what) => {
      const r = await page.evaluate(() => ({ sw: document.documentElement.scrollWidth, cw: document.documentElement.clientWidth }));
      if (r.sw > r.cw) wide.push(what + ' ' + r.sw);
    };
    for (const route of ['home', 'map', 'letters', 'progress', 'stories', 'cat:kelime']) {
      await page.evaluate((r) => KZ.app.go(r), route);
      await check(route);
    }
    // The longest rows the content has: a three-wagon train and a
    // seven-letter word, filled, on a real game stage.
    const boards = [
      { answer: ['KA', 'RIN', 'CA'], boardClass: 'train', slotClass: 'wagon-slot', tileClass: 'wagon', before: '<div class="loco">🚂</div>' },
      { answer: Array.from('KARINCA'), boardClass: 'letters-board', slotClass: 'letter-slot', tileClass: 'letter-tile' },
    ];
    await practice(page, { g: 'kelimeYazma', p: { syl: 3 }, name: 'K' });
    for (const conf of boards) {
      const r = await page.evaluate((conf) => {
        const stage = document.getElementById('stage');
        stage.querySelectorAll('.board').forEach((b) => b.remove());
        const holder = document.createElement('div');
        holder.className = 'board';
        stage.appendChild(holder);
        KZ.ui.tileBoard(holder, Object.assign({ tiles: conf.answer.slice().reverse(), onPlay() {}, onDone: () => 'retry' }, conf));
        const slots = () => Array.from(holder.querySelectorAll('.slot'));
        slots().forEach(() => holder.querySelector('.tb-tray .tile').click());
        const box = stage.getBoundingClientRect();
        const pad = parseFloat(getComputedStyle(stage).paddingRight);
        return {
          filled: holder.querySelectorAll('.slot .tile').length,
          out: slots().some((s) => s.getBoundingClientRect().right > box.right - pad + 0.5),
          rows: new Set(slots().map((s) => Math.round(s.getBoundingClientRect().top))).size,
        };
      }, conf);
      assert.equal(r.filled, conf.answer.length, conf.boardClass + ' not filled');
      assert.equal(r.out, false, conf.boardClass + ' runs out of the stage');
      assert.equal(r.rows, 1, conf.boardClass + ' wraps');
      await check(conf.boardClass);
    }
    assert.deepEqual(wide, []);
    assert.deepEqual(errors, []);
  });
});
