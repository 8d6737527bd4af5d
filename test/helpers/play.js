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
  await page.waitForFunction(() => window.__speech.texts().length > 0);
  return page.evaluate(() => window.__speech.texts().slice(-1)[0]);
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
