'use strict';
// Whole flows in Chromium, played as a child would: from the welcome screen
// through level rounds, practice, letters, stories and companion rewards.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { freshContext, restart } = require('../helpers/browser');
const { ROOT } = require('../helpers/game');
const P = require('../helpers/play');

let browser;
// Reduced motion: pulsing and popping elements settle at once, so presses land where a child would tap.
before(async () => { browser = await freshContext({ reducedMotion: 'reduce', clock: true }); });
after(async () => { await browser.close(); });

// The page names a style sheet and a panel script that other work may not have
// delivered yet; their absence is not this flow's fault, anything else is.
const MISSING = ['css/oyun.css', 'js/parent.js'].filter((f) => !fs.existsSync(path.join(ROOT, f)));
function realErrors(errors) {
  let allowed = MISSING.length;
  return errors.filter((e) => !(/Failed to load resource: net::ERR_FILE_NOT_FOUND/.test(e) && allowed-- > 0));
}

const record = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('kipraZunto.v1')));
const onboarded = (extra) => Object.assign({ onboarded: true, child: { name: 'Ela', companion: 'kedi' } }, extra);

test('a new child: welcome, home, map, a passed level-1 round and the next level', async () => {
  const { page, errors } = await P.open(browser.context);
  await page.waitForSelector('.screen.onboard');
  await page.fill('.inp', '   ');
  await page.click('text=Maceraya Başla! 🚀');
  await page.waitForSelector('.screen.home');
  assert.equal(await page.textContent('.bubble b'), 'dedektif');

  // Once more from the start, with a name that looks like markup.
  await page.evaluate(() => localStorage.clear());
  await restart(page);
  await page.waitForSelector('.screen.onboard');
  await page.fill('.inp', '<b>x</b>');
  await page.click('#obStart');
  await page.waitForSelector('.screen.home');
  assert.equal(await page.textContent('.bubble b'), '<b>x</b>');
  assert.equal(await page.locator('.bubble b b').count(), 0);

  await page.click('.mbtn.m-play');
  await page.waitForSelector('.map');
  const nodes = await page.$$eval('.map .node', (ns) => ns.map((n) => [n.className, n.disabled, n.querySelector('.n-emoji').textContent]));
  assert.deepEqual(nodes[0], ['node open cur', false, '🔤']);
  assert.deepEqual(nodes.slice(1), Array(6).fill(['node locked', true, '🔒']));

  await page.click('.node.cur');
  await page.waitForSelector('#stage');
  assert.equal(await page.textContent('.gs-title'), 'Seviye 1: Harf Sesleri');
  const { met } = await P.playRound(page);
  assert.deepEqual([...new Set(met)].sort(), ['dinleBul', 'harfAvcisi', 'harfYazma']);
  assert.equal(await page.textContent('.end h1'), 'Yeni rozet: Ses Kaşifi!');
  assert.equal(await page.textContent('.end p'), '10 yıldız + 5 bonus yıldız kazandın! ⭐');
  const rec = await record(page);
  assert.equal(rec.stars, 15);
  assert.equal(rec.unlocked, 2);
  assert.ok(rec.badges['1']);
  assert.equal(rec.history[0].c, 10);

  await page.click('text=Sonraki seviye ▶');
  await page.waitForSelector('#stage');
  assert.equal(await page.textContent('.gs-title'), 'Seviye 2: İki Sesi Birleştir');
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});

test('a failed round eases the level and offers it again', async () => {
  const { page, errors } = await P.open(browser.context, { record: onboarded({ unlocked: 2 }) });
  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await page.waitForSelector('#stage');
  await P.playRound(page, { wrong: true });
  assert.equal(await page.textContent('.end h1'), 'Çok güzel çalıştın!');
  const rec = await record(page);
  assert.equal(rec.levelEase['2'], 1);
  assert.equal(rec.badges['2'], undefined);
  assert.equal(rec.history[0].passed, false);
  await page.click('text=Tekrar oynayalım 🔁');
  await page.waitForSelector('#stage');
  assert.equal(await page.textContent('.gs-title'), 'Seviye 2: İki Sesi Birleştir');
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});

test('keyboard reaches a practice round from "Hece Birleştir", and its home button returns there', async () => {
  const { page, errors } = await P.open(browser.context, { record: onboarded() });
  await page.waitForSelector('.screen.home');
  await page.focus('.mbtn.m-hece');
  await page.keyboard.press('Enter');
  await page.waitForSelector('.game-grid');
  assert.equal(await page.textContent('.gs-title'), '🔗 Hece Birleştir');
  await page.focus('.gbtn >> nth=0');
  await page.keyboard.press('Space');
  await page.waitForSelector('#stage .blend');
  assert.equal(await page.textContent('.gs-title'), 'Sesleri Birleştir');
  const q = await P.question(page);
  assert.equal(q.total, 8);
  await P.answerRight(page);
  await P.nextQuestion(page, 0);
  await page.click('#gsHome');
  await page.waitForSelector('.game-grid');
  assert.equal(await page.textContent('.gs-title'), '🔗 Hece Birleştir');
  const rec = await record(page);
  assert.match(rec.history[0].mode, /^Sesleri Birleştir \(yarıda bırakıldı\)$/);
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});

test('a letter\'s details lead to a three-question tracing round that ends on the letters screen', async () => {
  const { page, errors } = await P.open(browser.context, { record: onboarded() });
  await page.click('.mbtn.m-harf');
  await page.click('.abtn[data-l="Ğ"]');
  await page.waitForSelector('.modal .ldetail');
  assert.equal(await page.textContent('.ldetail .hint'), '💡 Ğ tek başına okunmaz; önündeki sesi uzatır: DAĞ');
  // The dialog takes the focus and closes with Escape.
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.modal-bg').count(), 0);
  await page.click('.abtn[data-l="Ğ"]');
  await page.click('text=✍️ Yazmayı Dene');
  await page.waitForSelector('#stage .trace-wrap');
  assert.equal(await page.textContent('.gs-title'), 'Ğ harfini yaz');
  assert.equal((await P.question(page)).total, 3);
  await P.playRound(page);
  assert.equal(await page.textContent('.end h1'), 'Tur bitti!');
  const rec = await record(page);
  assert.deepEqual([rec.items['yazma:Ğ'].c, rec.items['yazma:Ğ'].w], [3, 0]);
  await page.click('text=⬅️ Geri');
  await page.waitForSelector('.alpha');
  assert.equal(await page.textContent('.gs-title'), '🔤 Harfleri Öğren');
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});

test('a story read to its end and its quiz solved after a wrong option', async () => {
  const { page, errors } = await P.open(browser.context, { record: onboarded({ unlocked: 4 }) });
  await page.click('.mbtn.m-cumle');
  await page.click('text=Hikâye Kitaplığı');
  await page.waitForSelector('.books');
  await page.click('.book:has-text("Ela ile Kedi")');
  for (let p = 1; p <= 5; p++) {
    assert.equal(await page.textContent('.pg'), p + ' / 5');
    await page.click('[data-act="next"]');
  }
  await page.waitForSelector('.opts.pics');
  await page.click('.opt:has-text("ELMA")');
  await page.click('.opt:has-text("SÜT")');
  await P.untilShown(page, '.modal h2', 'Hikâyeyi bitirdin!');
  assert.equal(await page.textContent('.modal p'), '3 yıldız kazandın.');
  const rec = await record(page);
  assert.deepEqual([rec.items['hikaye:ela-kedi'].c, rec.items['hikaye:ela-kedi'].w], [0, 1]);
  assert.equal(rec.stars, 3);
  assert.deepEqual([rec.history.length, rec.history[0].c, rec.history[0].w, rec.history[0].stars], [1, 0, 1, 3]);
  await page.click('text=Kitaplığa dön');
  await page.waitForSelector('.book.read');
  assert.equal(await page.textContent('.book.read small'), '✅ Okundu');
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});

test('a companion unlocked by a right answer is offered before the next question', async () => {
  const { page, errors } = await P.open(browser.context, { record: onboarded({ stars: 19 }) });
  await page.click('.mbtn.m-harf');
  await page.click('.gbtn:has-text("Harf Avcısı")');
  await page.waitForSelector('#stage .bigcard');
  await P.answerRight(page);
  await P.untilShown(page, '.modal.glow .unlock');
  assert.equal(await page.textContent('.unlock h2'), 'Yeni arkadaş!');
  assert.equal(await page.textContent('.unlock p'), 'Turuncu Tilki seninle oynamak istiyor!');
  // Well past every pause of the round: only the child's answer moves it on.
  await P.tick(page, 5000);
  assert.equal((await P.question(page)).idx, 0, 'the round waits for the pop-up');
  await page.click('text=Benimle gelsin!');
  assert.equal(await page.textContent('.buddy-face'), '🦊');
  await P.nextQuestion(page, 0);
  assert.equal((await P.question(page)).idx, 1);
  assert.equal((await record(page)).child.companion, 'tilki');
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});

test('a companion unlocked by the bonus is offered 900 ms after the round-end screen', async () => {
  const { page, errors } = await P.open(browser.context, { record: onboarded({ unlocked: 2, stars: 32 }) });
  await page.click('.mbtn.m-play');
  await page.click('.node.cur');
  await page.waitForSelector('#stage');
  await page.evaluate(() => {
    window.__seen = {};
    new MutationObserver(() => {
      const t = performance.now();
      if (document.querySelector('.end.card') && !window.__seen.end) window.__seen.end = t;
      if (document.querySelector('.unlock') && !window.__seen.unlock) window.__seen.unlock = t;
    }).observe(document.body, { childList: true, subtree: true });
  });
  await P.playRound(page);
  // The page's clock, stopped between steps, times both moments exactly.
  await P.untilShown(page, '.unlock', null, { step: 50 });
  const seen = await page.evaluate(() => window.__seen);
  const gap = seen.unlock - seen.end;
  assert.ok(gap >= 900 && gap <= 950, 'pop-up came ' + gap + ' ms after the round end');
  assert.equal(await page.textContent('.unlock p'), 'Bambu Panda seninle oynamak istiyor!');
  assert.equal(await page.textContent('.end h1'), 'Yeni rozet: Ses Mıknatısı!');
  await page.click('text=Benimle gelsin!');
  await page.click('text=🗺️ Haritaya dön');
  await page.click('.topbar .iconbtn');
  await page.waitForSelector('.screen.home');
  assert.equal(await page.textContent('.buddy-big'), '🐼');
  assert.deepEqual(realErrors(errors), []);
  await page.close();
});
