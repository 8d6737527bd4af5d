'use strict';
// Letter tracing needs real canvas pixels and real pointer events, so it is
// tested in Chromium: the square and its canvases, the mapping of the pointer
// into the square, and the scoring of drawings that should pass or fail.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext } = require('../helpers/browser');
const P = require('../helpers/play');

let browser;
before(async () => { browser = await freshContext({ viewport: { width: 1280, height: 1000 }, clock: true }); });
after(async () => { await browser.close(); });

async function open(context = browser.context) {
  const g = await P.open(context);
  await g.page.waitForFunction(() => window.KZ && window.KZ.games && window.KZ.ui);
  return g;
}

// Builds one tracing question outside any round, with an answer function that
// counts tries as the round engine does, and a watch on every scoring.
async function question(page, letter) {
  await page.evaluate((letter) => {
    const app = document.getElementById('app');
    app.innerHTML = '<div id="stage" class="stage"></div>';
    const stage = document.getElementById('stage');
    const q = window.__q = { tries: 0, maxTries: 2, closed: false, answers: [], item: null, scores: [] };
    if (!window.__realScore) window.__realScore = window.KZ.games.score;
    window.KZ.games.score = (glyph, strokes, s) => {
      const r = window.__realScore(glyph, strokes, s);
      q.scores.push(Object.assign({ glyph, s, strokes: JSON.parse(JSON.stringify(strokes)) }, r));
      return r;
    };
    const ctx = { ease: 0, opt: (n) => Math.max(2, n), pick: (list) => list[0] };
    const api = {
      item: (kind, key) => { q.item = [kind, key]; },
      tries: (n) => { q.maxTries = n; },
      answer(ok) {
        q.answers.push(ok);
        if (q.closed) return 'closed';
        if (ok) { q.closed = true; return 'ok'; }
        q.tries++;
        if (q.tries >= q.maxTries) { q.closed = true; return 'reveal'; }
        return 'retry';
      },
    };
    window.KZ.games.harfYazma(stage, ctx, api, letter ? { letter } : {});
  }, letter);
  return P.traceBox(page);
}

const q = (page) => page.evaluate(() => window.__q);

// A drawing that follows the letter: horizontal strokes over its pixels.
const followLetter = (page, box) => P.traceLetter(page, box);
const stroke = P.stroke;

const done = (page) => page.click('#stage .btn.grass');
// The colour that most of the guide's opaque pixels have: the letter's fill
// (the dashed outline is only a thin line around it).
const guideColour = (page) => page.evaluate(() => {
  const g = document.querySelector('#stage .trace-guide');
  const px = g.getContext('2d').getImageData(0, 0, g.width, g.height).data;
  const seen = new Map();
  for (let i = 0; i < px.length; i += 4) {
    if (px[i + 3] !== 255) continue;
    const k = px[i] + ',' + px[i + 1] + ',' + px[i + 2];
    seen.set(k, (seen.get(k) || 0) + 1);
  }
  const best = [...seen].sort((a, b) => b[1] - a[1])[0];
  return best ? best[0].split(',').map(Number) : null;
});
const inkPixels = (page) => page.evaluate(() => {
  const c = document.querySelector('#stage .trace-draw');
  const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 3; i < px.length; i += 4) if (px[i] > 100) n++;
  return n;
});

test('a drawing that follows the letter passes, and the guide turns solid', async () => {
  const { page, errors } = await open();
  for (const letter of ['A', 'Ş', 'M']) {
    const box = await question(page, letter);
    assert.deepEqual(await guideColour(page), [0xee, 0xf0, 0xff], 'plain guide');
    await followLetter(page, box);
    await done(page);
    const st = await q(page);
    assert.deepEqual(st.item, ['yazma', letter]);
    assert.equal(st.maxTries, 3);
    assert.equal(st.scores.length, 1);
    const sc = st.scores[0];
    assert.ok(sc.pass && sc.coverage >= 0.55 && sc.outside <= 0.4, letter + ': ' + JSON.stringify([sc.coverage, sc.outside]));
    assert.deepEqual(st.answers, [true]);
    assert.deepEqual(await guideColour(page), [0x5c, 0xc9, 0x6b], 'solid guide');
    // Finished: another press judges nothing.
    await done(page);
    assert.equal((await q(page)).scores.length, 1);
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('a scribble outside the letter fails with outside share 1; three failures reveal the letter', async () => {
  const { page, errors } = await open();
  const box = await question(page, 'I');
  for (let i = 0; i < 3; i++) {
    await stroke(page, box, [[0.05, 0.1], [0.12, 0.5], [0.05, 0.9], [0.9, 0.95]]);
    assert.ok(await inkPixels(page) > 0);
    if (i === 2) await page.evaluate(() => window.__speech.reset());
    await done(page);
    assert.equal(await inkPixels(page), 0, 'a failed drawing is wiped');
  }
  const st = await q(page);
  assert.deepEqual(st.answers, [false, false, false]);
  assert.ok(st.scores.every((s) => s.outside === 1 && !s.pass), JSON.stringify(st.scores.map((s) => s.outside)));
  assert.deepEqual(await guideColour(page), [0x5c, 0xc9, 0x6b], 'the reveal paints the guide solid');
  await P.until(page, () => window.__speech.texts().length > 0);
  assert.deepEqual(await page.evaluate(() => window.__speech.texts()), ['ı'], 'the letter sound follows the reveal');
  assert.deepEqual(errors, []);
  await page.close();
});

test('a short stroke inside the letter fails on coverage alone', async () => {
  const { page } = await open();
  const box = await question(page, 'O');
  // The left side of the O's ring, a little way down.
  const spot = await page.evaluate(() => {
    const g = document.querySelector('#stage .trace-guide');
    const W = g.width;
    const px = g.getContext('2d').getImageData(0, 0, W, W).data;
    const y = Math.round(W * 0.54);
    for (let x = 0; x < W; x++) if (px[(y * W + x) * 4 + 3] > 200) return [(x + W * 0.06) / W, y / W];
    return null;
  });
  await stroke(page, box, [[spot[0], spot[1] - 0.04], [spot[0], spot[1] + 0.04]]);
  await done(page);
  const sc = (await q(page)).scores[0];
  assert.ok(!sc.pass && sc.coverage < 0.55 && sc.outside <= 0.4, JSON.stringify([sc.coverage, sc.outside]));
  assert.deepEqual((await q(page)).answers, [false]);
  await page.close();
});

test('a tap leaves a dot and counts as a stroke; an empty drawing only gets the spoken hint', async () => {
  const { page } = await open();
  const box = await question(page, 'L');
  // The letter's own sound comes first, by itself.
  await P.until(page, () => window.__speech.texts().includes('lll'));
  await page.evaluate(() => window.__speech.reset());
  await done(page);
  await P.until(page, () => window.__speech.texts().length > 0);
  assert.deepEqual(await page.evaluate(() => window.__speech.texts()), ['Önce harfin üstünden geç']);
  assert.deepEqual((await q(page)).answers, [], 'no try used');
  assert.equal((await q(page)).scores.length, 0);

  await page.mouse.click(box.left + box.size * 0.3, box.top + box.size * 0.3);
  assert.ok(await inkPixels(page) > 0, 'a dot is drawn');
  await done(page);
  const st = await q(page);
  assert.equal(st.scores.length, 1);
  assert.equal(st.scores[0].strokes.length, 1);
  assert.equal(st.scores[0].strokes[0].length, 1);
  assert.deepEqual(st.answers, [false]);

  // "🧽 Sil" wipes the drawing.
  await stroke(page, box, [[0.2, 0.2], [0.8, 0.8]]);
  await page.click('#stage .btn.ghost-btn');
  assert.equal(await inkPixels(page), 0);
  await page.close();
});

test('the pointer lands in square coordinates even when the square is shown at another size', async () => {
  const { page } = await open();
  await question(page, 'A');
  await page.evaluate(() => { document.querySelector('#stage .trace-wrap').style.transform = 'scale(0.5)'; });
  const box = await P.traceBox(page);
  await stroke(page, box, [[0.5, 0.25], [0.75, 0.75]]);
  await done(page);
  const sc = (await q(page)).scores[0];
  const pts = sc.strokes[0];
  const first = pts[0];
  const last = pts[pts.length - 1];
  assert.ok(Math.abs(first.x - sc.s * 0.5) <= 1 && Math.abs(first.y - sc.s * 0.25) <= 1, JSON.stringify(first));
  assert.ok(Math.abs(last.x - sc.s * 0.75) <= 1 && Math.abs(last.y - sc.s * 0.75) <= 1, JSON.stringify(last));
  await page.close();
});

test('the square follows the window, and a ratio-2 screen doubles the canvas pixels', async () => {
  const { page } = await open();
  for (const [w, h, s] of [[440, 1000, 380], [360, 800, 300], [1200, 700, 294]]) {
    await page.setViewportSize({ width: w, height: h });
    await question(page, 'K');
    const size = await page.evaluate(() => {
      const wrap = document.querySelector('#stage .trace-wrap').getBoundingClientRect();
      return [wrap.width, wrap.height].concat(...[...document.querySelectorAll('#stage canvas')].map((c) => [c.width, c.height]));
    });
    assert.deepEqual(size, [s, s, s, s, s, s], w + '×' + h);
  }
  await page.close();

  const hi = await freshContext({ viewport: { width: 440, height: 1000 }, deviceScaleFactor: 2 });
  try {
    const g = await open(hi.context);
    await question(g.page, 'K');
    const size = await g.page.evaluate(() => [...document.querySelectorAll('#stage canvas')].map((c) => [c.width, c.height, c.getBoundingClientRect().width]));
    assert.deepEqual(size, [[760, 760, 380], [760, 760, 380]]);
    // The drawing still maps to the square: a followed letter passes.
    const box = await P.traceBox(g.page);
    await followLetter(g.page, box);
    await done(g.page);
    assert.deepEqual((await q(g.page)).answers, [true]);
  } finally {
    await hi.close();
  }
});
