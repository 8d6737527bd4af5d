'use strict';
// Plays the game in Chromium the way a child would: reads each question from
// the page (or hears it through the stand-in speech synthesizer), answers it
// with a press, a tap or a traced letter, and waits for the game to move on.
const assert = require('node:assert/strict');
const fakeSpeech = require('./fake-speech');
const { openGame } = require('./browser');

// Speech ends quickly so rounds move on at the pace of their own pauses.
const SPEECH = fakeSpeech.script({ voices: fakeSpeech.VOICES, startDelay: 5, duration: 20 });

async function open(context, opts = {}) {
  const g = await openGame(context, Object.assign({ init: [SPEECH] }, opts));
  return g;
}

// What the game last said, once something new is said after `fn` runs.
async function hear(page, fn) {
  await page.evaluate(() => window.__speech.reset());
  await fn();
  // What was queued before the press finished is someone else's speech; the
  // press's own words come after the pause that follows a cancel.
  const since = await page.evaluate(() => Date.now());
  const said = await page.waitForFunction((t) => {
    const own = window.__speech.log.filter((e) => e.queuedAt >= t);
    return own.length ? own[own.length - 1].text : null;
  }, since);
  return said.jsonValue();
}

async function question(page) {
  return page.evaluate(() => {
    const dots = [...document.querySelectorAll('.dots i, .dots > *')];
    return { idx: dots.findIndex((d) => d.classList.contains('now')), total: dots.length };
  });
}

// The game a question belongs to, read from what the stage shows.
async function kind(page) {
  return page.evaluate(() => {
    const st = document.getElementById('stage');
    if (!st) return null;
    if (st.querySelector('.trace-wrap')) return 'trace';
    if (st.querySelector('.bigcard.letter')) return 'letter';
    if (st.querySelector('.speaker')) return 'listen';
    if (st.querySelector('.blend')) return 'blend';
    if (st.querySelector('.listen-grid')) return 'read';
    return 'other';
  });
}

const lowerTr = (s) => s.toLocaleLowerCase('tr-TR');

// The option buttons with the text each shows.
async function options(page) {
  return page.evaluate(() => [...document.querySelectorAll('#stage .opts .opt')].map((b) => ({
    text: b.textContent.trim(), disabled: b.disabled,
  })));
}

async function pressOption(page, i) {
  await page.locator('#stage .opts .opt').nth(i).click();
}

// Index of the right option for the question on screen, found as a child would.
async function rightOption(page) {
  const k = await kind(page);
  const opts = await options(page);
  let want;
  if (k === 'letter') {
    const card = await page.evaluate(() => {
      const b = document.querySelector('#stage .bigcard.letter').cloneNode(true);
      b.querySelectorAll('.spk').forEach((s) => s.remove());
      return { letter: b.textContent.trim(), title: document.querySelector('#stage .prompt').textContent };
    });
    want = card.title.startsWith('Bu harfin küçüğünü bul') ? lowerTr(card.letter) : card.letter;
    return opts.findIndex((o) => o.text === want);
  }
  if (k === 'listen') {
    const said = await hear(page, () => page.locator('#stage .speaker').click());
    const title = await page.textContent('#stage .prompt');
    if (/Hangi harfin sesi/.test(title)) {
      // A letter is heard as its sound; the sound table tells which letter makes it.
      const letter = await page.evaluate((s) => {
        const T = window.KZ.data.TTS_SOUND;
        return Object.keys(T).find((L) => T[L] === s);
      }, said);
      return opts.findIndex((o) => o.text === letter || lowerTr(o.text) === lowerTr(letter));
    }
    return opts.findIndex((o) => lowerTr(o.text) === lowerTr(said));
  }
  if (k === 'blend') {
    const syl = await page.evaluate(() => [...document.querySelectorAll('#stage .blend .lc')].map((b) => b.textContent.trim()).join(''));
    return opts.findIndex((o) => lowerTr(o.text) === lowerTr(syl));
  }
  throw new Error('no choice question on screen: ' + k);
}

// Paints over the dotted letter row by row, staying on its pixels, then presses "Bitti".
async function trace(page) {
  const plan = await page.evaluate(() => {
    const guide = document.querySelector('#stage .trace-guide');
    const draw = document.querySelector('#stage .trace-draw');
    const ctx = guide.getContext('2d');
    const W = guide.width;
    const H = guide.height;
    const data = ctx.getImageData(0, 0, W, H).data;
    const gr = guide.getBoundingClientRect();
    const dr = draw.getBoundingClientRect();
    const sx = gr.width / W;
    const sy = gr.height / H;
    const strokes = [];
    // Rows 0.1 of the square apart: the judge widens each stroke to 0.16 of it, so rows leave no gap.
    const step = Math.max(2, Math.round(H * 0.1));
    for (let y = 0; y < H; y += step) {
      let start = -1;
      for (let x = 0; x <= W; x++) {
        const on = x < W && data[(y * W + x) * 4 + 3] > 100;
        if (on && start < 0) start = x;
        if (!on && start >= 0) {
          if (x - start > 2) strokes.push([[dr.left + start * sx, dr.top + y * sy], [dr.left + (x - 1) * sx, dr.top + y * sy]]);
          start = -1;
        }
      }
    }
    return strokes;
  });
  assert.ok(plan.length > 3, 'the guide letter is drawn');
  for (const [[x0, y0], [x1, y1]] of plan) {
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 2 });
    await page.mouse.up();
  }
  await page.locator('#stage .btn.grass').click();
}

// Waits until the round shows another question or has ended.
async function nextQuestion(page, from) {
  await page.waitForFunction((i) => {
    if (document.querySelector('.end.card')) return true;
    const dots = [...document.querySelectorAll('.dots > *')];
    const now = dots.findIndex((d) => d.classList.contains('now'));
    return now > i;
  }, from, { timeout: 15000 });
}

// Answers the current question right at the first try.
async function answerRight(page) {
  const k = await kind(page);
  if (k === 'trace') return trace(page);
  if (k === 'read') {
    const target = lowerTr((await page.textContent('#stage .bigcard')).trim());
    const cards = page.locator('#stage .listen-card');
    const n = await cards.count();
    for (let i = 0; i < n; i++) {
      const said = await hear(page, () => cards.nth(i).locator('.lc-play').click());
      if (lowerTr(said) === target) return cards.nth(i).locator('.lc-pick').click();
    }
    throw new Error('no card reads ' + target);
  }
  const i = await rightOption(page);
  assert.ok(i >= 0, 'the right answer is among the options');
  return pressOption(page, i);
}

// Answers wrong first (one wrong option), then right: the first answer counts as wrong.
async function answerWrongThenRight(page) {
  const k = await kind(page);
  const i = await rightOption(page);
  assert.ok(i >= 0, 'the right answer is among the options (' + k + ')');
  const opts = await options(page);
  const wrong = opts.findIndex((o, j) => j !== i && !o.disabled);
  await pressOption(page, wrong);
  await pressOption(page, i);
}

// Plays every remaining question of the round with the given answering.
async function playRound(page, answer, onQuestion) {
  for (;;) {
    const q = await question(page);
    if (q.idx < 0) return;
    if (onQuestion) await onQuestion(q);
    await answer(page);
    await nextQuestion(page, q.idx);
    if (await page.$('.end.card')) return;
    // A pop-up between questions is answered by the test's onQuestion.
  }
}

module.exports = {
  SPEECH, open, hear, question, kind, options, rightOption, trace, answerRight, answerWrongThenRight,
  nextQuestion, playRound, lowerTr,
};

// ---- Every game of the seven levels -----------------------------------------
// The choice games above, plus the picture-word, missing-syllable and sentence
// games and the three arrangement boards, solved from what the page shows and
// what the game says.

const upperTr = (s) => String(s).toLocaleUpperCase('tr-TR');
const lettersOnly = (s) => upperTr(s).replace(/[^A-ZÇĞİÖŞÜÂÎÛ]/g, '');

// Like kind(), but names the games kind() leaves as "other".
async function gameKind(page) {
  const k = await kind(page);
  if (k !== 'other') return k;
  return page.evaluate(() => {
    const st = document.getElementById('stage');
    if (!st) return null;
    if (st.querySelector('.tb')) return 'tiles';
    if (st.querySelector('.chip.result')) return 'missing';
    if (st.querySelector('.sentence')) return 'sentence';
    if (st.querySelector('.chips')) return 'picword';
    return 'other';
  });
}

// The words or sentences an arrangement board may want: those whose picture is
// the one on the board (the child knows what a picture shows; the content table
// stands in for that knowledge, as the spoken form may be spelled differently).
async function tileTargets(page) {
  return page.evaluate(() => {
    const D = window.KZ.data;
    const btn = document.querySelector('#stage .picbtn').cloneNode(true);
    btn.querySelectorAll('.spk').forEach((s) => s.remove());
    const shown = btn.innerHTML.trim();
    const probe = document.createElement('div');
    const same = (pic, cls) => { probe.innerHTML = window.KZ.ui.pic(pic, cls); return probe.innerHTML.trim() === shown; };
    const norm = (s) => s.toLocaleUpperCase('tr-TR').replace(/[^A-ZÇĞİÖŞÜÂÎÛ]/g, '');
    const words = D.WORDS2.concat(D.WORDS3).filter((w) => same(w.pic, '')).map((w) => norm(w.w));
    const sentences = D.SENTENCES.filter((x) => same(x.pic, 'scene')).map((x) => norm(x.t));
    return words.concat(sentences);
  });
}

// Tray tiles to press, in order, so the slots spell `target`; null when no order does.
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

async function tapTiles(page, order) {
  for (const k of order) await page.locator('#stage .tb-tray .tile[data-kzt="' + k + '"]').click();
}

// Fills the board wrongly once (when the tiles allow a wrong order), then right.
// Returns whether the first try was wrong.
async function solveTiles(page, wrongFirst) {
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
      await tapTiles(page, bad);
      await page.waitForFunction(() => document.querySelectorAll('#stage .slot.bad').length > 0);
      await page.waitForFunction(() => !document.querySelector('#stage .slot.bad'));
      order = await tileOrder(page, target);
      assert.ok(order, 'the tiles spell ' + target + ' after a wrong try');
      wrong = true;
    }
  }
  await tapTiles(page, order);
  return wrong;
}

// Index of the right option in the picture-word, missing-syllable and sentence games.
async function rightChoice(page, k) {
  return page.evaluate((k) => {
    const st = document.getElementById('stage');
    const up = (s) => s.trim().toLocaleUpperCase('tr-TR');
    const opts = [...st.querySelectorAll('.opts .opt')];
    if (k === 'picword') {
      const word = [...st.querySelectorAll('.chips button.chip')].map((c) => up(c.textContent)).join('');
      return opts.findIndex((o) => up(o.textContent) === word);
    }
    if (k === 'missing') {
      const whole = up(st.querySelector('.chip.result').textContent);
      const parts = [...st.querySelectorAll('.chips .chip:not(.result)')].map((c) => (c.classList.contains('q') ? null : up(c.textContent)));
      return opts.findIndex((o) => parts.map((p) => (p === null ? up(o.textContent) : p)).join('') === whole);
    }
    if (k === 'sentence') {
      // The child reads the sentence and knows its picture; the content table stands in for that knowledge.
      const text = [...st.querySelectorAll('.sentence .sw')].map((b) => up(b.textContent)).join(' ');
      const S = window.KZ.data.SENTENCES.find((x) => x.t === text);
      if (!S) return -1;
      const want = window.KZ.ui.pic(S.pic, 'scene');
      const probe = document.createElement('div');
      probe.innerHTML = want;
      return opts.findIndex((o) => o.innerHTML.trim() === probe.innerHTML.trim());
    }
    return -1;
  }, k);
}

// Answers any question of the game: right at once, or (wrongFirst) one wrong
// answer first wherever the game lets a child be wrong (tracing is always done
// right). Returns whether the first answer given was wrong.
async function answerAny(page, wrongFirst) {
  const k = await gameKind(page);
  if (k === 'tiles') return solveTiles(page, wrongFirst);
  if (k === 'trace') { await trace(page); return false; }
  if (k === 'read') {
    let wrong = false;
    if (wrongFirst) {
      const target = lowerTr((await page.textContent('#stage .bigcard')).trim());
      const cards = page.locator('#stage .listen-card');
      const n = await cards.count();
      for (let i = 0; i < n; i++) {
        const said = await hear(page, () => cards.nth(i).locator('.lc-play').click());
        if (lowerTr(said) !== target) { await cards.nth(i).locator('.lc-pick').click(); wrong = true; break; }
      }
    }
    await answerRight(page);
    return wrong;
  }
  let i;
  if (k === 'picword' || k === 'missing' || k === 'sentence') i = await rightChoice(page, k);
  else i = await rightOption(page);
  assert.ok(i >= 0, 'the right answer is among the options (' + k + ')');
  if (wrongFirst) {
    const opts = await options(page);
    const wrong = opts.findIndex((o, j) => j !== i && !o.disabled);
    await pressOption(page, wrong);
  }
  await pressOption(page, i);
  return !!wrongFirst;
}

module.exports.gameKind = gameKind;
module.exports.tileTargets = tileTargets;
module.exports.tileOrder = tileOrder;
module.exports.solveTiles = solveTiles;
module.exports.rightChoice = rightChoice;
module.exports.answerAny = answerAny;
module.exports.upperTr = upperTr;
