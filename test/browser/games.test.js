'use strict';
// Every game played to the end of a round in Chromium, through the real round
// engine, widgets and speech code, with the synthesizer faked. Each question's
// answer is found by the shared solver from the item its game named (listen
// cards are heard), then given as a child would: pressing, tapping or
// dragging, or tracing the letter.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext } = require('../helpers/browser');
const P = require('../helpers/play');

const RECORD = { onboarded: true, child: { name: 'Ela', companion: 'kedi' } };

let browser;
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });

// Each test has a page of its own, on a stopped clock that only the round player moves.
async function open() {
  const g = await P.open(browser.context, { record: RECORD });
  await g.page.waitForFunction(() => window.KZ && window.KZ.session && window.KZ.games);
  return g;
}

// Plays the running round to its end, every answer right at once, the
// syllable train's wagons dragged into place; a companion offered on the way
// or by the round's bonus is put off. Returns the games met, in order.
async function playRound(page) {
  return (await P.playRound(page, { drag: 'heceTreni', companion: 'later', bonus: true })).met;
}

// Every game entry of the practice menus, each with its own parameters, read
// from the page's catalogue, so that a new game is played here without a word
// added. The level plans' other parameters are played by the level test below.
function catalogue(page) {
  return page.evaluate(() => {
    const seen = new Set();
    const entries = [];
    Object.values(window.KZ.screens.CATS).forEach((c) => c.items.forEach((it) => {
      const step = [it.g, it.p || {}];
      if (it.story || seen.has(JSON.stringify(step))) return;
      seen.add(JSON.stringify(step));
      entries.push(step);
    }));
    return { entries };
  });
}

// A menu entry whose questions the solver (test/helpers/solver.js) cannot
// answer fails here, naming the item its game named.
test('a practice round of every menu entry can be played to its end, every answer right at once', async () => {
  const { page, errors } = await open();
  const { entries } = await catalogue(page);
  assert.ok(entries.length > 0);
  for (const [g, p] of entries) {
    await page.evaluate(([g, p]) => window.KZ.session.practice({ g, p, name: 'Deneme', total: 2 }), [g, p]);
    await P.until(page, () => !!document.querySelector('#stage .prompt'), null, { what: g + ': its first question' });
    const met = await playRound(page);
    assert.deepEqual(met, [g, g]);
    const last = await page.evaluate(() => window.KZ.store.get().history[0]);
    assert.deepEqual([last.c, last.w, last.total, last.stars], [2, 0, 2, 2], g + ' ' + JSON.stringify(p));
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
  await P.answerRight(page);
  await P.until(page, () => !!document.querySelector('#stage .blend.merged'));
  assert.equal(await stars(), before + 1);
  await P.until(page, () => document.querySelector('#app .dots i').className === 'ok');
  await P.until(page, () => document.querySelectorAll('#app .dots i')[1].className === 'now');
  await P.until(page, (n) => document.getElementById('starCount').textContent === String(n), before + 1);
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
    const last = await page.evaluate(() => window.KZ.store.get().history[0]);
    assert.deepEqual([last.level, last.c, last.passed], [Number(id), 10, true], 'level ' + id);
  }
  assert.deepEqual(errors, []);
  await page.close();
});
