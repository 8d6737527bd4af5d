'use strict';
// Plays the game in Chromium the way a child would: finds each question's
// answer with the shared solver (./solver.js, from the item the round's game
// named), hears listen cards through the stand-in speech synthesizer, answers
// with a press, a tap, a drag or a traced letter, and moves the page's stopped
// clock on until the game has moved on. The round player and parent gate of
// every browser test and of the screenshot tool.
const assert = require('node:assert/strict');
const fakeSpeech = require('./fake-speech');
const solver = require('./solver');
const { openGame, until, tick, restStage, rest } = require('./browser');

// Pages whose child plays by touch alone (see useTouch): each holds its
// DevTools session, through which strokes and drags go as finger movements.
const fingers = new WeakMap();

/**
 * From now on the page is played by touch only: every press is a tap, every
 * traced stroke and dragged tile a finger. The browser context needs hasTouch.
 */
async function useTouch(page) {
  if (!fingers.has(page)) fingers.set(page, await page.context().newCDPSession(page));
}

// Chromium takes a tap that comes right after a finger lifted from a stroke as
// part of that gesture and sends no click; a child's hand takes longer anyway.
const TAP_AFTER_STROKE_MS = 350;
// A finger moves at the screen's pace, and rests before it lifts as a child's
// does at a stroke's end: lifted while moving fast, it would start a fling, and
// the next tap would only stop it.
const MOVE_MS = 16;
const REST_MS = 100;

// A press as this page's child makes it: a tap, or a click of the mouse.
async function press(locator) {
  const page = locator.page();
  if (!fingers.has(page)) { await locator.click(); return; }
  await locator.tap();
}

// A finger or the mouse put down at the first point, moved through the others
// (`steps` movements between two points), and lifted.
async function glide(page, pts, steps) {
  const cdp = fingers.get(page);
  if (!cdp) {
    await page.mouse.move(...pts[0]);
    await page.mouse.down();
    for (const p of pts.slice(1)) await page.mouse.move(...p, { steps });
    await page.mouse.up();
    return;
  }
  // The stroke's own times are given with its events, not waited for: it is
  // dated so that it ends a tap's pause before now, so the next tap is its own.
  const moves = (pts.length - 1) * steps;
  let at = Date.now() - TAP_AFTER_STROKE_MS - REST_MS - moves * MOVE_MS;
  const touch = (type, [x, y], ms) => {
    at += ms;
    return cdp.send('Input.dispatchTouchEvent', {
      type, timestamp: at / 1000,
      touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }],
    });
  };
  await touch('touchStart', pts[0], 0);
  let last = pts[0];
  for (const p of pts.slice(1)) {
    for (let k = 1; k <= steps; k++) {
      await touch('touchMove', [last[0] + (p[0] - last[0]) * k / steps, last[1] + (p[1] - last[1]) * k / steps], MOVE_MS);
    }
    last = p;
  }
  await touch('touchMove', last, REST_MS);
  await touch('touchEnd', last, 0);
}

// Speech ends quickly so rounds move on at the pace of their own pauses.
const SPEECH = fakeSpeech.script({ voices: fakeSpeech.VOICES, startDelay: 5, duration: 20 });

/** Opens the game with the stand-in speech. */
async function open(context, opts = {}) {
  return openGame(context, Object.assign({ init: [SPEECH] }, opts));
}

// What the game says first after `fn` runs. Every press starts its own speech
// after cancelling what was said before, so the log is emptied first.
async function hear(page, fn) {
  const since = await page.evaluate(() => { window.__speech.reset(); return Date.now(); });
  await fn();
  return until(page, (t) => {
    const own = window.__speech.log.filter((e) => e.queuedAt >= t);
    return own.length ? own[0].text : null;
  }, since, { what: 'speech after a press' });
}

// Which question of the round is on screen: { idx, total } (idx -1 when none).
function dotsNow() {
  const dots = [...document.querySelectorAll('.dots i, .dots > *')];
  return { idx: dots.findIndex((d) => d.classList.contains('now')), total: dots.length };
}

async function question(page) {
  return page.evaluate(dotsNow);
}

// The question on the stage, run in the page: the game of the round's step and
// the item it named (the round model's current question, KZ.session.current()),
// and what the solver reads for that item (heard: what each listen card said).
// { game: null } between rounds.
const READ = `(heard) => {
  const stage = document.getElementById('stage');
  const r = window.KZ && window.KZ.session && window.KZ.session.current();
  if (!stage || !r || !r.q) return { game: null };
  const step = r.seq[r.q.idx] || {};
  const item = { kind: r.q.kind, key: r.q.key };
  try {
    return Object.assign({ game: step.g || null }, item, ${solver.PAGE_READ}(stage, item, heard));
  } catch (e) {
    throw new Error(step.g + ' ' + JSON.stringify(step.p || {}) + ': ' + e.message);
  }
}`;

/** The question on screen as the solver reads it (see solver.read). */
async function readStage(page, heard) {
  return page.evaluate(`(${READ})(${JSON.stringify(heard || null)})`);
}

// The question on screen once the stage has come to rest, in one trip to the page:
// { idx, total } as question gives them, and `stage` as readStage reads it.
async function look(page) {
  return page.evaluate(`(${rest})('#stage'), { ...(${dotsNow})(), stage: (${READ})(null) }`);
}

// ---- Tracing ----------------------------------------------------------------

// Rows across the guide letter (the solver's guideRows, read in the page).
const guideRows = (page) => page.evaluate(solver.guideRows);

// Where the drawing square is on screen, once the stage has come to rest.
async function traceBox(page) {
  await restStage(page);
  return page.evaluate(() => {
    const r = document.querySelector('#stage .trace-draw').getBoundingClientRect();
    return { left: r.left, top: r.top, size: r.width };
  });
}

// Draws with the mouse (or the finger) through points given as fractions of the square.
async function stroke(page, box, pts) {
  const at = ([fx, fy]) => [box.left + fx * box.size, box.top + fy * box.size];
  await glide(page, pts.map(at), 3);
}

// Paints over the guide letter row by row, staying on its pixels.
async function traceLetter(page, box) {
  box = box || await traceBox(page);
  const rows = await guideRows(page);
  assert.ok(rows.length > 3, 'the guide shows the letter');
  for (const [x0, y, x1] of rows) await stroke(page, box, [[x0, y], [x1, y]]);
}

// Traces the letter, then presses "Bitti".
async function trace(page) {
  await traceLetter(page);
  await press(page.locator('#stage .btn.grass'));
}

// ---- Arrangement boards -----------------------------------------------------

async function centre(locator) {
  const b = await locator.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Places the tiles: taps each (it goes to the first empty slot), or drags each
// onto the empty slot it belongs in, measured once the stage is at rest.
async function placeTiles(page, order, drag) {
  const tile = (k) => page.locator('#stage .tb-tray [data-kzt="' + k + '"]');
  if (!drag) {
    for (const k of order) await press(tile(k));
    return;
  }
  const empty = await page.evaluate(() => [...document.querySelectorAll('#stage .tb-slots > .slot')]
    .map((s, i) => (s.querySelector('.tile') ? -1 : i)).filter((i) => i >= 0));
  for (let j = 0; j < order.length; j++) {
    await restStage(page);
    const a = await centre(tile(order[j]));
    const b = await centre(page.locator('#stage .tb-slots > .slot').nth(empty[j]));
    await glide(page, [[a.x, a.y], [b.x, b.y]], 6);
  }
}

// Fills the board of `q` (as readStage read it) wrongly once (when the tiles
// allow a wrong order), then right. Returns whether the first try was wrong.
async function solveTiles(page, q, wrongFirst, drag) {
  let wrong = false;
  let order = q.order;
  if (wrongFirst && order.length >= 2) {
    const bad = order.slice(1).concat(order[0]);
    if (bad.some((k, i) => q.tiles[k] !== q.tiles[order[i]])) {
      await placeTiles(page, bad, drag);
      // The board judges a quarter second after the last tile and shows the wrong slots
      // for three quarters of one: steps of a quarter second see both moments.
      await until(page, () => document.querySelectorAll('#stage .slot.bad').length > 0, null, { step: 250, what: 'the wrong slots marked' });
      await until(page, () => !document.querySelector('#stage .slot.bad'), null, { step: 250, what: 'the wrong tiles back in the tray' });
      order = (await readStage(page)).order;
      wrong = true;
    }
  }
  await placeTiles(page, order, drag);
  return wrong;
}

// ---- Any question -----------------------------------------------------------

/**
 * Answers the question on screen: right at once, or (opts.wrong) one wrong
 * answer first wherever the game lets a child be wrong (tracing is always done
 * right). opts.drag: true, or the name of the game (or a list of names) whose
 * tiles are dragged into their slots rather than tapped. Returns { game, wrong }:
 * the game met and whether the first answer given was wrong.
 */
async function answer(page, opts = {}) {
  // The child answers what has come to rest on the screen (opts.seen: as look read it).
  let q = opts.seen || (await look(page)).stage;
  assert.ok(q.game, 'no question of a round on the stage');
  if (q.how === 'trace') { await trace(page); return { game: q.game, wrong: false }; }
  if (q.how === 'arrange') {
    const drag = opts.drag === true || [].concat(opts.drag || []).includes(q.game);
    return { game: q.game, wrong: await solveTiles(page, q, opts.wrong, drag) };
  }
  if (q.how === 'listen') {
    const heard = [];
    for (let i = 0; i < q.count; i++) heard.push(await hear(page, () => press(page.locator('#stage [data-kzh="' + i + '"]'))));
    q = await readStage(page, heard);
  }
  const choose = (i) => press(page.locator('#stage [data-kzo="' + i + '"]'));
  const wrong = opts.wrong ? q.wrong.find((i) => !q.disabled[i]) : undefined;
  if (wrong !== undefined) await choose(wrong);
  await choose(q.right);
  // A game that turns down the option its own item stands for would otherwise
  // only show as a round that never moves on.
  const refused = await page.evaluate((i) => {
    const b = document.querySelector('#stage [data-kzo="' + i + '"]');
    return !!b && !!b.closest('.nope');
  }, q.right);
  assert.ok(!refused, q.game + ' named ' + q.kind + ':' + q.key + ' but took option ' + q.right + ' (' + q.values[q.right] + ') as wrong');
  return { game: q.game, wrong: wrong !== undefined };
}

const answerRight = (page) => answer(page);

// ---- Rounds -----------------------------------------------------------------

// Moves the clock on until the round shows a later question than `from`, a
// companion pop-up, or its end screen, and returns which: 'question',
// 'companion' or 'end'. The clock moves in steps of half the game's pause
// after praise (1.65 s), so two steps see the round move on: every look and
// step is a trip to the page that runs the timers due, and in smaller steps
// they made up a third of a round's cost.
const NEXT_STEP_MS = 850;
async function nextQuestion(page, from) {
  try {
    return await until(page, (i) => {
      if (document.querySelector('.modal .unlock')) return 'companion';
      if (document.querySelector('.end.card')) return 'end';
      const dots = [...document.querySelectorAll('.dots > *')];
      return dots.findIndex((d) => d.classList.contains('now')) > i && 'question';
    }, from, { step: NEXT_STEP_MS, within: 15000, what: 'the question after ' + from });
  } catch (e) {
    const shown = await page.evaluate(() => (document.getElementById('app') || document.body).innerHTML.slice(0, 1500));
    throw new Error(e.message + '\n' + shown);
  }
}

// Answers a companion pop-up on screen, if any: 'take' ("Benimle gelsin!") or
// 'later'. Returns the pop-up's line, or null when none is shown.
async function companion(page, how = 'take') {
  // Asked in the page, not through an element handle: a handle keeps the
  // closed pop-up and its listeners alive for as long as the page lives.
  if (!(await page.evaluate(() => !!document.querySelector('.modal .unlock')))) return null;
  const line = await page.textContent('.modal .unlock p');
  if (how === 'later') await press(page.locator('.modal-bg [data-act="later"]'));
  else await press(page.locator('text=Benimle gelsin!'));
  return line;
}

/**
 * Plays every remaining question of the running round to its end screen.
 * opts.wrong       true, or (idx) => whether that question gets one wrong answer first
 * opts.drag        whose tiles are dragged (see answer)
 * opts.onQuestion  async (question) => void, before each answer
 * opts.companion   how a companion pop-up is answered: 'take' (default) or 'later'
 * opts.bonus       after the end screen, wait out the moment in which a companion
 *                  earned by the round's bonus is offered, and answer it too
 * Returns { met, right, wrong, companions }: the games met in order, the first
 * answers right and wrong, and the lines of the companions offered.
 */
async function playRound(page, opts = {}) {
  const out = { met: [], right: 0, wrong: 0, companions: [] };
  const meet = async () => {
    const line = await companion(page, opts.companion);
    if (line !== null) out.companions.push(line);
    return line !== null;
  };
  for (;;) {
    let seen = await look(page);
    if (seen.idx < 0) break;
    const q = { idx: seen.idx, total: seen.total };
    if (opts.onQuestion) {
      await opts.onQuestion(q);
      // What it did may have changed the stage.
      seen = await look(page);
    }
    const wrong = typeof opts.wrong === 'function' ? !!opts.wrong(q.idx) : !!opts.wrong;
    const a = await answer(page, { wrong, drag: opts.drag, seen: seen.stage });
    out.met.push(a.game);
    if (a.wrong) out.wrong++; else out.right++;
    let next = await nextQuestion(page, q.idx);
    // A star may bring a new companion: the round waits until the child answers it.
    if (next === 'companion' && await meet()) next = await nextQuestion(page, q.idx);
    if (next === 'end') break;
  }
  await until(page, () => !!document.querySelector('.end.card'), null, { what: 'the round\'s end screen' });
  if (opts.bonus) {
    // A companion earned by the bonus is offered 900 ms after the end screen.
    await tick(page, 1000);
    await meet();
  }
  return out;
}

// Moves the clock on until an element matching `selector` (and showing `text`, when given) is on the page.
async function untilShown(page, selector, text, opts) {
  return until(page, ([sel, t]) => [...document.querySelectorAll(sel)].some((n) => t === null || n.textContent.trim() === t),
    [selector, text === undefined ? null : text], Object.assign({ what: selector + (text ? ' ' + text : '') }, opts));
}

// ---- The parent gate --------------------------------------------------------

// Opens the gate from the home screen; returns its two factors.
async function openGate(page) {
  await page.click('#parentBtn');
  const text = await page.textContent('.modal .gate-q');
  const m = text.match(/^(\d+) × (\d+) = \?$/);
  assert.ok(m, 'gate question: ' + text);
  return [Number(m[1]), Number(m[2])];
}

/**
 * Goes through the parent gate with the right product and opens `tab` of the
 * panel (when given). opts.key: answer with Enter instead of the button.
 */
async function enterPanel(page, tab, opts = {}) {
  await page.waitForSelector('.screen.home');
  const [a, b] = await openGate(page);
  await page.fill('.modal input', String(a * b));
  if (opts.key) await page.press('.modal input', 'Enter');
  else await page.click('.modal .btn.grass');
  await page.waitForSelector('.screen.parent');
  if (tab) {
    await page.click('.tabs .tab[data-tab="' + tab + '"]');
    await page.waitForSelector('.tabs .tab.on[data-tab="' + tab + '"]');
  }
}

module.exports = {
  SPEECH, open, useTouch, press, hear, question, look, readStage, answer, answerRight,
  guideRows, traceBox, stroke, traceLetter, trace, solveTiles,
  nextQuestion, companion, playRound, untilShown, openGate, enterPanel, until, tick, restStage,
};
