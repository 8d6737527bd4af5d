'use strict';
// Every game played to the end of a round in Chromium, through the real round
// engine, widgets and speech code, with the synthesizer faked. Each question is
// answered as a child would: by reading the page or listening, then pressing,
// tapping or dragging, or tracing the letter.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fakeSpeech = require('../helpers/fake-speech');
const { launch, openGame } = require('../helpers/browser');

const SPEECH = fakeSpeech.script({ voices: fakeSpeech.VOICES, startDelay: 5, duration: 20 });
const RECORD = { onboarded: true, child: { name: 'Ela', companion: 'kedi' } };

let browser;
before(async () => { browser = await launch({ reducedMotion: 'reduce' }); });
after(async () => { await browser.close(); });

async function open() {
  const g = await openGame(browser.context, { init: [SPEECH], record: RECORD });
  await g.page.waitForFunction(() => window.KZ && window.KZ.session && window.KZ.games);
  return g;
}

// What the question on screen asks, worked out from what it shows.
function readQuestion() {
  const st = document.getElementById('stage');
  const D = window.KZ.data;
  const up = (s) => s.toLocaleUpperCase('tr');
  const bare = (el) => {
    const c = el.cloneNode(true);
    c.querySelectorAll('.spk').forEach((s) => s.remove());
    return c.textContent.trim();
  };
  const opts = [...st.querySelectorAll('.opts .opt')];
  const option = (pred) => ({ opt: opts.findIndex(pred), of: opts.length });
  const picOf = (span) => (span.querySelector('svg') ? 'svg:masa' : span.textContent.trim());
  if (st.querySelector('.trace-wrap')) return { game: 'harfYazma', trace: true };
  if (st.querySelector('.listen-grid')) return { game: 'heceOku', read: up(st.querySelector('.bigcard.still').textContent.trim()) };
  if (st.querySelector('.speaker')) return { game: 'dinleBul', listen: true };
  if (st.querySelector('.bigcard.letter')) {
    const L = up(bare(st.querySelector('.bigcard.letter')));
    return Object.assign({ game: 'harfAvcisi' }, option((b) => up(b.textContent.trim()) === L));
  }
  if (st.querySelector('.blend')) {
    const syl = up([...st.querySelectorAll('.blend .lc')].map((b) => b.textContent.trim()).join(''));
    return Object.assign({ game: 'sesBirlestir' }, option((b) => up(b.textContent.trim()) === syl));
  }
  const board = st.querySelector('.tb');
  if (board) {
    const pic = picOf(st.querySelector('.picbtn .pic'));
    if (board.classList.contains('sentence-board')) {
      const S = D.SENTENCES.find((x) => x.pic === pic);
      return { game: 'cumleKur', tiles: S.t.replace('.', '').split(' ') };
    }
    const W = D.ALL_WORDS.find((w) => w.pic === pic);
    if (board.classList.contains('train')) return { game: 'heceTreni', tiles: W.syl, drag: true };
    return { game: 'kelimeYazma', tiles: Array.from(W.w) };
  }
  if (st.querySelector('.sentence')) {
    const t = up([...st.querySelectorAll('.sentence .sw')].map((b) => b.textContent).join(' '));
    const S = D.SENTENCES.find((x) => x.t === t);
    return Object.assign({ game: 'cumleOku' }, option((b) => b.textContent.trim() === S.pic));
  }
  const gap = st.querySelector('.chips .chip.q');
  if (gap) {
    const W = D.ALL_WORDS.find((w) => w.w === up(st.querySelector('.chip.result').textContent));
    const i = [...st.querySelectorAll('.chips > .chip:not(.result)')].indexOf(gap);
    return Object.assign({ game: 'eksikHece' }, option((b) => up(b.textContent.trim()) === W.syl[i]));
  }
  if (st.querySelector('.chips')) {
    const w = up([...st.querySelectorAll('.chips .chip')].map((b) => b.textContent).join(''));
    return Object.assign({ game: 'kelimeyiBul' }, option((b) => up(b.textContent.trim()) === w));
  }
  return { game: null, html: st.innerHTML.slice(0, 300) };
}

// The first text spoken after fn runs.
async function hear(page, fn) {
  await page.evaluate(() => window.__speech.reset());
  await fn();
  await page.waitForFunction(() => window.__speech.texts().length > 0);
  return page.evaluate(() => window.__speech.texts()[0]);
}

// Paints over the guide letter row by row, staying on its pixels.
async function traceLetter(page) {
  const plan = await page.evaluate(() => {
    const guide = document.querySelector('#stage .trace-guide');
    const box = document.querySelector('#stage .trace-draw').getBoundingClientRect();
    const W = guide.width;
    const px = guide.getContext('2d').getImageData(0, 0, W, W).data;
    const k = box.width / W;
    const strokes = [];
    const step = Math.max(2, Math.round(W * 0.06));
    for (let y = Math.round(step / 2); y < W; y += step) {
      let start = -1;
      for (let x = 0; x <= W; x++) {
        const on = x < W && px[(y * W + x) * 4 + 3] > 100;
        if (on && start < 0) start = x;
        if (!on && start >= 0) {
          strokes.push([box.left + start * k, box.top + y * k, box.left + (x - 1) * k]);
          start = -1;
        }
      }
    }
    return strokes;
  });
  assert.ok(plan.length > 3, 'the guide shows the letter');
  for (const [x0, y, x1] of plan) {
    await page.mouse.move(x0, y);
    await page.mouse.down();
    await page.mouse.move(x1, y, { steps: 3 });
    await page.mouse.up();
  }
}

async function dragTo(page, from, to) {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2, { steps: 6 });
  await page.mouse.up();
}

// Answers the question on screen right at the first try; returns what it was.
async function answerRight(page) {
  const q = await page.evaluate(readQuestion);
  assert.ok(q.game, 'an unknown question: ' + q.html);
  const stage = page.locator('#stage');
  if (q.trace) {
    await traceLetter(page);
    await stage.locator('.btn.grass').click();
  } else if (q.read) {
    const cards = stage.locator('.listen-card');
    const n = await cards.count();
    let found = false;
    for (let i = 0; i < n && !found; i++) {
      const said = await hear(page, () => cards.nth(i).locator('.lc-play').click());
      if (said.toLocaleUpperCase('tr') === q.read) {
        await cards.nth(i).locator('.lc-pick').click();
        found = true;
      }
    }
    assert.ok(found, 'no card reads ' + q.read);
  } else if (q.listen) {
    const said = await hear(page, () => stage.locator('.speaker').click());
    const i = await page.evaluate((s) => {
      const T = window.KZ.data.TTS_SOUND;
      const letter = Object.keys(T).find((L) => T[L] === s);
      return [...document.querySelectorAll('#stage .opts .opt')].findIndex((b) => {
        const t = b.textContent.trim();
        return t === letter || t.toLocaleLowerCase('tr') === s;
      });
    }, said);
    assert.ok(i >= 0, 'heard ' + said);
    await stage.locator('.opts .opt').nth(i).click();
  } else if (q.tiles) {
    for (let i = 0; i < q.tiles.length; i++) {
      const tile = stage.locator('.tb-tray .tile', { hasText: new RegExp('^' + q.tiles[i] + '$') }).first();
      if (q.drag) await dragTo(page, tile, stage.locator('.tb-slots .slot').nth(i));
      else await tile.click();
    }
  } else {
    assert.ok(q.opt >= 0, q.game + ': the right answer is among the options');
    await stage.locator('.opts .opt').nth(q.opt).click();
  }
  return q;
}

// The round-end screen may greet a new companion a little later; the child
// answers that pop-up before starting the next round.
async function leaveEnd(page) {
  await page.waitForSelector('.end.card');
  await page.waitForTimeout(1000);
  while (await page.$('.modal-bg [data-act="later"]')) await page.click('.modal-bg [data-act="later"]');
}

async function dotNow(page) {
  return page.evaluate(() => [...document.querySelectorAll('#app .dots i')].findIndex((d) => d.classList.contains('now')));
}

// Plays the running round to its end; returns the games met, in order.
async function playRound(page) {
  const met = [];
  for (;;) {
    const idx = await dotNow(page);
    if (idx < 0) break;
    await page.waitForSelector('#stage .prompt');
    const q = await answerRight(page);
    met.push(q.game);
    // A star may bring a new companion: the child answers its pop-up first.
    await page.waitForFunction((i) => !!document.querySelector('.end.card, .modal-bg') ||
      [...document.querySelectorAll('#app .dots i')].findIndex((d) => d.classList.contains('now')) > i, idx, { timeout: 20000 })
      .then(async () => {
        if (!(await page.$('.modal-bg [data-act="later"]'))) return;
        await page.click('.modal-bg [data-act="later"]');
        await page.waitForFunction((i) => !!document.querySelector('.end.card') ||
          [...document.querySelectorAll('#app .dots i')].findIndex((d) => d.classList.contains('now')) > i, idx, { timeout: 20000 });
      })
      .catch(async (e) => {
        const shown = await page.evaluate(() => document.getElementById('app').innerHTML.slice(0, 1500));
        throw new Error('no next question after ' + JSON.stringify(q) + ': ' + e.message + '\n' + shown);
      });
    if (await page.$('.end.card')) break;
  }
  return met;
}

const PRACTICE = [
  ['harfAvcisi', {}],
  ['dinleBul', { type: 'harf' }],
  ['dinleBul', { type: 'kelime', syl: 3 }],
  ['sesBirlestir', { n: 3 }],
  ['heceOku', { word: true }],
  ['kelimeyiBul', { syl: 2 }],
  ['eksikHece', { syl: 3 }],
  ['cumleOku', {}],
  ['heceTreni', { syl: 2 }],
  ['kelimeYazma', { syl: 2 }],
  ['cumleKur', {}],
  ['harfYazma', {}],
];

test('a practice round of every game can be played to its end, every answer right at once', async () => {
  const { page, errors } = await open();
  for (const [g, p] of PRACTICE) {
    await page.evaluate(([g, p]) => window.KZ.session.practice({ g, p, name: 'Deneme', total: 3 }), [g, p]);
    const met = await playRound(page);
    assert.deepEqual(met, [g, g, g]);
    await leaveEnd(page);
    const last = await page.evaluate(() => window.KZ.store.get().history[0]);
    assert.deepEqual([last.c, last.w, last.total, last.stars], [3, 0, 3, 3], g + ' ' + JSON.stringify(p));
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('sesBirlestir in the page: the frame, the blend row and grid, and a right press earns a star and moves on', async () => {
  const { page, errors } = await open();
  await page.evaluate(() => window.KZ.session.practice({ g: 'sesBirlestir', p: { n: 2 }, name: 'Sesleri Birleştir' }));
  await page.waitForSelector('#stage .blend');
  assert.equal(await page.textContent('.topbar .gs-title'), 'Sesleri Birleştir');
  assert.equal(await page.locator('#app .dots i').count(), 8);
  assert.equal(await page.locator('#stage .blend .lc').count(), 2);
  assert.equal(await page.locator('#stage .opts .opt .syl-opt').count(), 4);
  const stars = () => page.evaluate(() => window.KZ.store.get().stars);
  const before = await stars();
  await answerRight(page);
  await page.waitForFunction(() => document.querySelector('#stage .blend.merged'));
  assert.equal(await stars(), before + 1);
  await page.waitForFunction(() => document.querySelector('#app .dots i').className === 'ok');
  await page.waitForFunction(() => document.querySelectorAll('#app .dots i')[1].className === 'now');
  await page.waitForFunction((n) => document.getElementById('starCount').textContent === String(n), before + 1);
  assert.deepEqual(errors, []);
  await page.close();
});

test('level 1 and the word and sentence levels play through with every game of their plans', async () => {
  const { page, errors } = await open();
  const plans = {
    1: ['dinleBul', 'harfAvcisi', 'harfYazma'],
    4: ['dinleBul', 'eksikHece', 'heceTreni', 'kelimeYazma', 'kelimeyiBul'],
    5: ['dinleBul', 'eksikHece', 'heceTreni', 'kelimeYazma', 'kelimeyiBul'],
    6: ['cumleOku', 'heceOku'],
    7: ['cumleKur', 'kelimeYazma'],
  };
  for (const [id, games] of Object.entries(plans)) {
    await page.evaluate((id) => window.KZ.session.startLevel(Number(id)), id);
    const met = await playRound(page);
    assert.equal(met.length, 10, 'level ' + id);
    assert.deepEqual([...new Set(met)].sort(), games, 'level ' + id);
    await leaveEnd(page);
    const last = await page.evaluate(() => window.KZ.store.get().history[0]);
    assert.deepEqual([last.level, last.c, last.passed], [Number(id), 10, true], 'level ' + id);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
