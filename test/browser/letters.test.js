'use strict';
// A class in its first weeks, in Chromium: the teacher chooses the first group
// of the 2024 programme (A N E T İ L) in the panel and opens level 4; the child
// then plays levels 1, 2 and 4 and every practice entry those letters serve,
// each to its end, and meets, hears and is offered nothing of other letters.
// What the letters cannot serve is shown unavailable with the reason. Last,
// the printed syllable table as Chromium prints it to PDF.
const { test, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { freshContext } = require('../helpers/browser');
const P = require('../helpers/play');

const SET = 'AEİLNT';
const NEED_MORE = 'Bu oyun için daha çok harf öğrenilmeli.';
const ABC = 'ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ';
const upper = (s) => String(s).replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase();
const uses = (text) => [...upper(text)].every((c) => !ABC.includes(c) || SET.includes(c));
// The speech rates of free text and of praise: everything else spoken is an item.
const TALK_RATES = [1, 1.05];
const LETTER_RATE = 0.9;

// Each test has a browser context of its own: a page left open by a failure
// would hold the game's lock and cover the next one's screens.
const contexts = [];
async function context() {
  const b = await freshContext({ reducedMotion: 'reduce', clock: true });
  contexts.push(b);
  return b.context;
}
after(async () => { for (const b of contexts) await b.close(); });

// Everything handed to the synthesizer, kept apart from the log the round player empties.
function keepSaid() {
  const speak = window.speechSynthesis.speak;
  window.__said = [];
  window.speechSynthesis.speak = (u) => { window.__said.push({ text: u.text, rate: u.rate }); return speak(u); };
}

// What the stage shows and asks: letters, syllables, words, sentence words, tiles and options.
function shownItems() {
  const st = document.getElementById('stage');
  const round = window.KZ.session.current();
  const texts = [...st.querySelectorAll('.bigcard, .chip, .lc, .merged, .sw, .tile, .opt')].map((n) => n.textContent);
  return texts.concat(round && round.q && round.q.key !== null ? [String(round.q.key)] : []);
}

// Every item spoken so far: a letter's sound is one of the learned letters', any other item
// uses only the learned letters. Returns what broke the rule.
async function strayingSpeech(page) {
  return page.evaluate(({ talk, letterRate, set }) => {
    const D = window.KZ.data;
    const sounds = [...set].map((L) => D.letterSound(L, window.KZ.store.get().settings.ttsMap));
    const up = (s) => String(s).replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase();
    const ok = (t) => [...up(t)].every((c) => !D.ALPHABET.includes(c) || set.includes(c));
    return window.__said.filter((e) => !talk.includes(e.rate))
      .filter((e) => (e.rate === letterRate ? !sounds.includes(e.text) : !ok(e.text)))
      .map((e) => e.rate + ' ' + e.text);
  }, { talk: TALK_RATES, letterRate: LETTER_RATE, set: SET });
}

async function play(page, what) {
  const stray = [];
  const r = await P.playRound(page, {
    companion: 'later',
    bonus: true,
    async onQuestion(q) {
      const bad = (await page.evaluate(shownItems)).filter((t) => !uses(t));
      if (bad.length) stray.push(what + ' question ' + q.idx + ': ' + bad.join(' | '));
    },
  });
  assert.deepEqual(stray, [], what);
  assert.deepEqual(await strayingSpeech(page), [], what + ': spoken');
  return r;
}

// The buttons of a screen: [label, disabled, reason shown].
const buttons = (page, sel) => page.$$eval(sel, (bs) => bs.map((b) => [
  b.querySelector('b').textContent, b.disabled, b.querySelector('.why') ? b.querySelector('.why').textContent : null]));

test('with the first group of the 2024 programme, everything served is played to its end in its letters, and the rest shown unavailable', async () => {
  const { page, errors } = await P.open(await context(), { record: { onboarded: true, child: { name: 'Ela', companion: 'kedi' } }, init: [P.SPEECH, keepSaid] });
  await P.enterPanel(page, 'ayar');
  await page.click('.letters-card [data-prog="2024"][data-groups="1"]');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('kipraZunto.v1')).settings.letters), SET);
  assert.match(await page.textContent('.letters-give'), /^Bu harflerle: \d+ hece, \d+ kelime, \d+ cümle, \d+ hikâye$/);
  await page.selectOption('[data-f="unlocked"]', '4');
  await page.click('.tabs .tab[data-tab="ozet"]');
  assert.equal(await page.textContent('.letters-line'), 'Öğrenilen harfler: A N E T İ L (6/29)');
  await page.click('.topbar [data-act="back"]');

  // "Oyuna Başla": level 4 is the highest open one these letters serve.
  await page.click('.mbtn.m-play');
  await page.waitForSelector('.map');
  const nodes = await buttons(page, '.node');
  const served = await page.evaluate(() => window.KZ.curriculum.LEVELS.map((l) => window.KZ.curriculum.canServe(l)));
  assert.deepEqual(served.slice(0, 4), [true, true, false, true], 'levels 1, 2 and 4 are served, 3 (three-sound syllables) is not');
  nodes.forEach(([, disabled, why], i) => {
    if (!served[i]) assert.deepEqual([disabled, why], [true, NEED_MORE], 'level ' + (i + 1));
  });
  assert.equal(await page.getAttribute('.node.cur', 'data-id'), '4');
  for (const id of ['1', '2', '4']) {
    await page.click('.node[data-id="' + id + '"]');
    const r = await play(page, 'level ' + id);
    assert.equal(r.met.length, 10, 'level ' + id);
    await page.click('.end [data-act="second"]');
    await page.waitForSelector('.map');
  }

  // Every practice menu: each entry served is played to its end, the others show why not.
  const menus = [['m-harf', '.screen .game-grid.small .gbtn'], ['m-hece', '.gbtn'], ['m-kelime', '.gbtn'], ['m-cumle', '.gbtn']];
  let played = 0;
  for (const [menu, sel] of menus) {
    await page.click('[data-back]');
    await page.waitForSelector('.screen.home');
    await page.click('.mbtn.' + menu);
    const entries = await buttons(page, sel);
    for (let i = 0; i < entries.length; i++) {
      const [name, disabled, why] = entries[i];
      if (disabled) {
        assert.equal(why, NEED_MORE, name);
        continue;
      }
      assert.equal(why, null, name);
      await page.locator(sel).nth(i).click();
      if (await page.$('.books')) {
        await page.click('[data-back]');
        continue;
      }
      const r = await play(page, name);
      assert.equal(r.met.length, 8, name);
      played++;
      await page.click('.end [data-act="second"]');
      await page.waitForSelector(sel);
    }
  }
  assert.ok(played >= 10, played + ' practice entries played');

  // The letters: the learned ones as ever, the others marked and still open.
  await page.click('[data-back]');
  await page.click('.mbtn.m-harf');
  const later = await page.$$eval('.abtn', (bs) => bs.filter((b) => b.querySelector('.not-yet')).map((b) => b.dataset.l).join(''));
  assert.equal(later, [...ABC].filter((c) => !SET.includes(c)).join(''));
  await page.evaluate(() => { window.__said.length = 0; });
  await page.click('.abtn[data-l="A"]');
  await P.tick(page, 1000);
  await page.click('.ldetail .exword');
  await P.tick(page, 1000);
  assert.ok(uses(await page.textContent('.ldetail .exword b')));
  assert.deepEqual(await strayingSpeech(page), []);
  assert.ok((await page.evaluate(() => window.__said.length)) >= 2, 'the letter and its word were said');

  // The library: a story the letters cannot serve is closed, with the reason.
  await page.evaluate(() => window.KZ.app.go('stories'));
  const books = await page.$$eval('.book', (bs) => bs.map((b) => [b.disabled, b.querySelector('small').textContent]));
  const storyServed = await page.evaluate(() => window.KZ.data.pools(window.KZ.store.get().settings.letters).shelf
    .map((s) => window.KZ.curriculum.canServe(s)));
  books.forEach(([disabled, label], i) => {
    if (!storyServed[i]) assert.deepEqual([disabled, label], [true, NEED_MORE], 'story ' + i);
  });
  assert.deepEqual(errors, []);
  await page.close();
});

test('the printed syllable table of the first group: one A4 portrait page of its own, made offline under file://', async () => {
  const { page, errors } = await P.open(await context(), { record: { onboarded: true, settings: { letters: SET } } });
  assert.match(page.url(), /^file:/);
  await P.enterPanel(page, 'ayar');
  await page.evaluate(() => { window.__printed = 0; window.print = () => { window.__printed++; }; });
  await page.click('[data-act="print-syllables"]');
  assert.equal(await page.evaluate(() => window.__printed), 1);
  // On screen the sheet never shows.
  assert.equal(await page.isVisible('#printSheet'), false);
  await page.emulateMedia({ media: 'print' });
  assert.equal(await page.isVisible('#app'), false, 'in print only the sheet shows');
  assert.equal(await page.isVisible('#printSheet'), true);
  await page.emulateMedia({ media: null });
  const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
  // KZ_PDF_OUT keeps the file for a person to look at.
  if (process.env.KZ_PDF_OUT) {
    fs.mkdirSync(path.dirname(process.env.KZ_PDF_OUT), { recursive: true });
    fs.writeFileSync(process.env.KZ_PDF_OUT, pdf);
  }
  const text = pdf.toString('latin1');
  const pages = text.match(/\/Type\s*\/Page\b/g) || [];
  assert.equal(pages.length, 1, 'one page');
  const box = text.match(/\/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/);
  assert.ok(box && Math.abs(Number(box[1]) - 595.3) < 2 && Math.abs(Number(box[2]) - 841.9) < 2, 'A4 portrait: ' + (box && box[0]));
  // Printing over, the sheet is gone.
  await P.until(page, () => !document.getElementById('printSheet'), null, { what: 'the sheet removed' });
  assert.deepEqual(errors, []);
  await page.close();
});
