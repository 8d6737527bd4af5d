'use strict';
// Plays the game in Chromium the way a child would: reads each question from
// the page (or hears it through the stand-in speech synthesizer), answers it
// with a press, a tap, a drag or a traced letter, and moves the page's stopped
// clock on until the game has moved on. The one answer solver, round player
// and parent gate of every browser test and of the screenshot tool.
const assert = require('node:assert/strict');
const fakeSpeech = require('./fake-speech');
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

const lowerTr = (s) => String(s).toLocaleLowerCase('tr-TR');
const upperTr = (s) => String(s).toLocaleUpperCase('tr-TR');

// The game on the stage and what answering it needs, read from what the page
// shows: `opt` is the index of the right option where the page alone tells it.
// Where the child would know what a picture shows or what a sentence means,
// the content table stands in for that knowledge.
function readStage() {
  const st = document.getElementById('stage');
  if (!st) return { game: null, html: '' };
  const up = (s) => String(s).trim().toLocaleUpperCase('tr-TR');
  const bare = (el) => {
    const c = el.cloneNode(true);
    c.querySelectorAll('.spk').forEach((s) => s.remove());
    return c.textContent.trim();
  };
  const opts = [...st.querySelectorAll('.opts .opt')];
  const prompt = st.querySelector('.prompt') ? st.querySelector('.prompt').textContent : '';
  const pick = (game, pred) => ({ game, opt: opts.findIndex(pred), of: opts.length });
  if (st.querySelector('.trace-wrap')) return { game: 'harfYazma', trace: true };
  if (st.querySelector('.bigcard.letter')) {
    const L = bare(st.querySelector('.bigcard.letter'));
    const want = prompt.startsWith('Bu harfin küçüğünü bul') ? L.toLocaleLowerCase('tr-TR') : L;
    return pick('harfAvcisi', (o) => o.textContent.trim() === want);
  }
  if (st.querySelector('.speaker')) return { game: 'dinleBul', listen: true, letterSound: /Hangi harfin sesi/.test(prompt) };
  if (st.querySelector('.blend')) {
    const syl = up([...st.querySelectorAll('.blend .lc')].map((b) => b.textContent.trim()).join(''));
    return pick('sesBirlestir', (o) => up(o.textContent) === syl);
  }
  if (st.querySelector('.listen-grid')) {
    return { game: 'heceOku', read: st.querySelector('.bigcard').textContent.trim().toLocaleLowerCase('tr-TR') };
  }
  const board = st.querySelector('.tb');
  if (board) {
    const game = board.classList.contains('train') ? 'heceTreni'
      : board.classList.contains('sentence-board') ? 'cumleKur' : 'kelimeYazma';
    return { game, tiles: true, train: game === 'heceTreni' };
  }
  if (st.querySelector('.chip.result')) {
    const whole = up(st.querySelector('.chip.result').textContent);
    const parts = [...st.querySelectorAll('.chips .chip:not(.result)')].map((c) => (c.classList.contains('q') ? null : up(c.textContent)));
    return pick('eksikHece', (o) => parts.map((p) => (p === null ? up(o.textContent) : p)).join('') === whole);
  }
  if (st.querySelector('.sentence')) {
    const text = [...st.querySelectorAll('.sentence .sw')].map((b) => up(b.textContent)).join(' ');
    // The sentences of the letters the child has learned (all of them unless the adult chose).
    const S = window.KZ.data.pools(window.KZ.store.get().settings.letters).sentences.find((x) => x.t === text);
    const probe = document.createElement('div');
    probe.innerHTML = S ? window.KZ.ui.pic(S.pic, 'scene') : '';
    return pick('cumleOku', (o) => !!S && o.innerHTML.trim() === probe.innerHTML.trim());
  }
  if (st.querySelector('.chips')) {
    const word = [...st.querySelectorAll('.chips button.chip')].map((c) => up(c.textContent)).join('');
    return pick('kelimeyiBul', (o) => up(o.textContent) === word);
  }
  return { game: null, html: st.innerHTML.slice(0, 300) };
}

// The question on screen once the stage has come to rest, in one trip to the page:
// { idx, total } as question gives them, and `stage` as readStage reads it.
async function look(page) {
  return page.evaluate(`(${rest})('#stage'), { ...(${dotsNow})(), stage: (${readStage})() }`);
}

// The game of the question on screen ("harfAvcisi", "heceTreni", ...), or null.
async function gameOf(page) {
  return (await page.evaluate(readStage)).game;
}

// The option buttons with the text each shows.
async function options(page) {
  return page.evaluate(() => [...document.querySelectorAll('#stage .opts .opt')].map((b) => ({
    text: b.textContent.trim(), disabled: b.disabled,
  })));
}

async function pressOption(page, i) {
  await press(page.locator('#stage .opts .opt').nth(i));
}

// Index of the right option of a choice question, found as a child would:
// by looking, or by pressing the speaker and listening.
async function rightOption(page, q) {
  q = q || await page.evaluate(readStage);
  if (!q.listen) return q.opt === undefined ? -1 : q.opt;
  const said = await hear(page, () => press(page.locator('#stage .speaker')));
  const opts = await options(page);
  if (q.letterSound) {
    // A letter is heard as its sound; the sound table tells which letter makes it.
    const letter = await page.evaluate((s) => {
      const T = window.KZ.data.TTS_SOUND;
      return Object.keys(T).find((L) => T[L] === s);
    }, said);
    return opts.findIndex((o) => o.text === letter || lowerTr(o.text) === lowerTr(letter));
  }
  return opts.findIndex((o) => lowerTr(o.text) === lowerTr(said));
}

// ---- Tracing ----------------------------------------------------------------

// Rows across the guide letter, as fractions of the square: [x0, y, x1], one
// every 0.06 of the square (the judge widens a stroke to 0.16, so rows leave no gap).
async function guideRows(page) {
  return page.evaluate(() => {
    const guide = document.querySelector('#stage .trace-guide');
    const W = guide.width;
    const px = guide.getContext('2d').getImageData(0, 0, W, W).data;
    const step = Math.max(2, Math.round(W * 0.06));
    const out = [];
    for (let y = Math.round(step / 2); y < W; y += step) {
      let start = -1;
      for (let x = 0; x <= W; x++) {
        const on = x < W && px[(y * W + x) * 4 + 3] > 100;
        if (on && start < 0) start = x;
        if (!on && start >= 0) { out.push([start / W, y / W, (x - 1) / W]); start = -1; }
      }
    }
    return out;
  });
}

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

// The words or sentences a board may want: those whose picture is the one on
// the board (the spoken form may be spelled differently).
async function tileTargets(page) {
  return page.evaluate(() => {
    const D = window.KZ.data;
    const btn = document.querySelector('#stage .picbtn').cloneNode(true);
    btn.querySelectorAll('.spk').forEach((s) => s.remove());
    const shown = btn.innerHTML.trim();
    const probe = document.createElement('div');
    const same = (pic, cls) => { probe.innerHTML = window.KZ.ui.pic(pic, cls); return probe.innerHTML.trim() === shown; };
    const norm = (s) => s.toLocaleUpperCase('tr-TR').replace(/[^A-ZÇĞİÖŞÜÂÎÛ]/g, '');
    // The content of the letters the child has learned (all of them unless the adult chose).
    const P = D.pools(window.KZ.store.get().settings.letters);
    const words = P.words.filter((w) => same(w.pic, '')).map((w) => norm(w.w));
    const sentences = P.sentences.filter((x) => same(x.pic, 'scene')).map((x) => norm(x.t));
    return words.concat(sentences);
  });
}

// Tray tiles to place, in order, one for each empty slot from the left, so the
// slots spell `target`; null when no order does. Tiles are marked data-kzt.
async function tileOrder(page, target) {
  return page.evaluate(({ target }) => {
    const norm = (s) => s.toLocaleUpperCase('tr-TR').replace(/[^A-ZÇĞİÖŞÜÂÎÛ]/g, '');
    const slots = [...document.querySelectorAll('#stage .tb-slots > .slot')].map((s) => {
      const b = s.querySelector('.tile');
      return b ? norm(b.textContent) : null;
    });
    const tray = [...document.querySelectorAll('#stage .tb-tray .tile')];
    tray.forEach((b, k) => b.setAttribute('data-kzt', String(k)));
    const texts = tray.map((b) => norm(b.textContent));
    const used = new Set();
    const order = [];
    const dfs = (i, rest) => {
      if (i === slots.length) return rest === '';
      if (slots[i] !== null) return rest.startsWith(slots[i]) && dfs(i + 1, rest.slice(slots[i].length));
      for (let k = 0; k < texts.length; k++) {
        if (used.has(k) || !texts[k] || !rest.startsWith(texts[k])) continue;
        used.add(k); order.push(k);
        if (dfs(i + 1, rest.slice(texts[k].length))) return true;
        used.delete(k); order.pop();
      }
      return false;
    };
    return dfs(0, target) ? order : null;
  }, { target });
}

async function centre(locator) {
  const b = await locator.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Places the tiles: taps each (it goes to the first empty slot), or drags each
// onto the empty slot it belongs in, measured once the stage is at rest.
async function placeTiles(page, order, drag) {
  const tile = (k) => page.locator('#stage .tb-tray .tile[data-kzt="' + k + '"]');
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

// Fills the board wrongly once (when the tiles allow a wrong order), then right.
// Returns whether the first try was wrong.
async function solveTiles(page, wrongFirst, drag) {
  let wrong = false;
  let target = null;
  let order = null;
  for (const t of await tileTargets(page)) {
    order = await tileOrder(page, t);
    if (order) { target = t; break; }
  }
  assert.ok(order, 'the tiles spell the picture\'s word or sentence');
  if (wrongFirst && order.length >= 2) {
    const texts = await page.$$eval('#stage .tb-tray .tile', (bs) => bs.map((b) => b.textContent));
    const bad = order.slice(1).concat(order[0]);
    if (bad.some((k, i) => texts[k] !== texts[order[i]])) {
      await placeTiles(page, bad, drag);
      // The board judges a quarter second after the last tile and shows the wrong slots
      // for three quarters of one: steps of a quarter second see both moments.
      await until(page, () => document.querySelectorAll('#stage .slot.bad').length > 0, null, { step: 250, what: 'the wrong slots marked' });
      await until(page, () => !document.querySelector('#stage .slot.bad'), null, { step: 250, what: 'the wrong tiles back in the tray' });
      order = await tileOrder(page, target);
      assert.ok(order, 'the tiles spell ' + target + ' after a wrong try');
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
 * right). opts.drag: wagons of the syllable train are dragged into their slots
 * rather than tapped. Returns { game, wrong }: the game met and whether the
 * first answer given was wrong.
 */
async function answer(page, opts = {}) {
  // The child answers what has come to rest on the screen (opts.seen: as look read it).
  const q = opts.seen || (await look(page)).stage;
  assert.ok(q.game, 'an unknown question: ' + q.html);
  if (q.trace) { await trace(page); return { game: q.game, wrong: false }; }
  if (q.tiles) return { game: q.game, wrong: await solveTiles(page, opts.wrong, opts.drag && q.train) };
  if (q.read) {
    const cards = page.locator('#stage .listen-card');
    const n = await cards.count();
    const heard = [];
    for (let i = 0; i < n; i++) heard.push(lowerTr(await hear(page, () => press(cards.nth(i).locator('.lc-play')))));
    const right = heard.indexOf(q.read);
    assert.ok(right >= 0, 'no card reads ' + q.read + ': ' + heard.join(', '));
    const wrong = opts.wrong ? heard.findIndex((h) => h !== q.read) : -1;
    if (wrong >= 0) await press(cards.nth(wrong).locator('.lc-pick'));
    await press(cards.nth(right).locator('.lc-pick'));
    return { game: q.game, wrong: wrong >= 0 };
  }
  const i = await rightOption(page, q);
  assert.ok(i >= 0, 'the right answer is among the options (' + q.game + ')');
  if (opts.wrong) {
    const list = await options(page);
    await pressOption(page, list.findIndex((o, j) => j !== i && !o.disabled));
  }
  await pressOption(page, i);
  return { game: q.game, wrong: !!opts.wrong };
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
  if (!(await page.$('.modal .unlock'))) return null;
  const line = await page.textContent('.modal .unlock p');
  if (how === 'later') await press(page.locator('.modal-bg [data-act="later"]'));
  else await press(page.locator('text=Benimle gelsin!'));
  return line;
}

/**
 * Plays every remaining question of the running round to its end screen.
 * opts.wrong       true, or (idx) => whether that question gets one wrong answer first
 * opts.drag        drag the syllable train's wagons (see answer)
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
  SPEECH, open, useTouch, press, hear, question, look, readStage, gameOf, options, rightOption, answer, answerRight,
  guideRows, traceBox, stroke, traceLetter, trace, tileTargets, tileOrder, solveTiles,
  nextQuestion, companion, playRound, untilShown, openGate, enterPanel, lowerTr, upperTr, until, tick, restStage,
};
