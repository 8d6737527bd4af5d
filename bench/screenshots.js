'use strict';
// Renders every screen and dialog of the game at the three window sizes the
// game must look right in, for a person to look at, and reports the plain
// layout faults a machine can see: a sideways scroll, or a visible element
// that sticks out past the window's right edge.
//
//   node bench/screenshots.js [filter]     (filter: part of a shot's name)
//
// Output: .tmp/screenshots/<size>/<nn>-<name>.png (git-ignored).
// Exit status 1 when any shot failed to render or showed a layout fault.
const fs = require('node:fs');
const path = require('node:path');
const { launch, openGame, quiet } = require('../test/helpers/browser');
const fakeSpeech = require('../test/helpers/fake-speech');
const P = require('../test/helpers/play');

const OUT = path.join(__dirname, '..', '.tmp', 'screenshots');
const SIZES = [
  { name: '1280x800', width: 1280, height: 800 },
  { name: '768x1024', width: 768, height: 1024 },
  { name: '360x740', width: 360, height: 740 },
];
// Long enough for every entrance animation (the longest, a pop, is .7 s).
const SETTLE_MS = 800;

const DAY = 24 * 3600 * 1000;

function dayKey(t) {
  const d = new Date(t);
  const p = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + p(d.getMonth() + 1) + '-' + p(d.getDate());
}

// A child well into the game: two badges, level 3 open, a few letters
// mastered, a week of play and some history, so every report has content.
function seededRecord() {
  const now = Date.now();
  const days = {};
  for (let i = 0; i < 7; i++) {
    days[dayKey(now - i * DAY)] = { sec: 120 + 190 * ((i * 3) % 5), c: 8 + i, w: i % 3, stars: 6 + i };
  }
  const items = {};
  ['A', 'E', 'L', 'M', 'K'].forEach((l) => { items['harf:' + l] = { c: 6, w: 1, last: now - DAY }; });
  items['hece:AN'] = { c: 2, w: 5, last: now - DAY };
  items['kelime:MASA'] = { c: 1, w: 3, last: now - DAY };
  items['harf:Ğ'] = { c: 0, w: 4, last: now - 2 * DAY };
  const history = [];
  for (let i = 0; i < 6; i++) {
    history.push({
      t: now - i * 3600 * 1000 * 7, mode: i % 2 ? 'Hece Treni' : 'Seviye 2: İki Sesi Birleştir',
      level: i % 2 ? null : 2, c: 7, w: 3, total: 10, sec: 240 + i * 10, passed: i % 2 ? null : i !== 2, stars: 7,
    });
  }
  return {
    version: 1,
    created: now - 8 * DAY,
    child: { name: 'Elif', companion: 'kedi' },
    onboarded: true,
    stars: 64,
    totalCorrect: 120,
    totalWrong: 31,
    unlocked: 3,
    badges: { 1: now - 5 * DAY, 2: now - 2 * DAY },
    levelEase: { 2: 1 },
    levelPlays: { 1: 2, 2: 3, 3: 1 },
    items,
    days,
    history,
    storiesRead: { s1: now - DAY },
    settings: {},
  };
}

// Each shot: a name and the steps that bring the page to it, run inside the
// page (fn) and optionally from outside (act, given the page).
const SHOTS = [
  { name: 'welcome', page: () => { KZ.store.get().onboarded = false; KZ.app.go('onboarding'); } },
  { name: 'home', page: () => KZ.app.go('home') },
  { name: 'voice-advice', page: () => { KZ.app.go('home'); sessionStorage.removeItem('kz-voice-ok'); KZ.app.voiceCheck(); } },
  { name: 'map', page: () => KZ.app.go('map') },
  { name: 'menu-hece', page: () => KZ.app.go('cat:hece') },
  { name: 'menu-kelime', page: () => KZ.app.go('cat:kelime') },
  { name: 'menu-cumle', page: () => KZ.app.go('cat:cumle') },
  { name: 'letters', page: () => KZ.app.go('letters') },
  { name: 'letter-detail', page: () => { KZ.app.go('letters'); KZ.screens.letterDetail('M'); } },
  { name: 'progress', page: () => KZ.app.go('progress') },
  { name: 'stories', page: () => KZ.app.go('stories') },
  { name: 'reader', page: () => KZ.screens.reader(KZ.data.STORIES[0]) },
  {
    name: 'reader-highlight',
    page: () => {
      KZ.screens.reader(KZ.data.STORIES[0]);
      const w = document.querySelectorAll('.sw');
      if (w[1]) w[1].classList.add('hl');
    },
  },
  {
    name: 'story-quiz',
    page: async () => {
      KZ.screens.reader(KZ.data.STORIES[0]);
      for (let i = 0; i < 20; i++) {
        const next = document.querySelector('[data-act="next"]');
        if (!next) break;
        next.click();
        await new Promise((r) => setTimeout(r, 60));
      }
    },
  },
  { name: 'game-harfAvcisi', game: { g: 'harfAvcisi', name: 'Harf Avcısı' } },
  { name: 'game-harfAvcisi-answered', game: { g: 'harfAvcisi', name: 'Harf Avcısı' }, after: 'answer' },
  { name: 'game-dinleBul-harf', game: { g: 'dinleBul', p: { type: 'harf' }, name: 'Sesi Bul' } },
  { name: 'game-dinleBul-kelime', game: { g: 'dinleBul', p: { type: 'kelime', syl: 2 }, name: 'Dinle ve Bul' } },
  { name: 'game-sesBirlestir', game: { g: 'sesBirlestir', p: { n: 2 }, name: 'Sesleri Birleştir' } },
  { name: 'game-sesBirlestir-merged', game: { g: 'sesBirlestir', p: { n: 3 }, name: 'Üç Sesi Birleştir' }, after: 'merge' },
  { name: 'game-heceOku', game: { g: 'heceOku', name: 'Yazılanı Oku' } },
  { name: 'game-heceOku-reveal', game: { g: 'heceOku', name: 'Yazılanı Oku' }, after: 'reveal-listen' },
  { name: 'game-kelimeyiBul', game: { g: 'kelimeyiBul', p: { syl: 2 }, name: 'Kelimeyi Bul' } },
  { name: 'game-eksikHece', game: { g: 'eksikHece', p: { syl: 3 }, name: 'Uzun Eksik Hece' } },
  { name: 'game-heceTreni', game: { g: 'heceTreni', p: { syl: 3 }, name: 'Uzun Tren' } },
  { name: 'game-heceTreni-placed', game: { g: 'heceTreni', p: { syl: 3 }, name: 'Uzun Tren' }, after: 'place-one' },
  { name: 'game-kelimeYazma', game: { g: 'kelimeYazma', p: { syl: 3 }, name: 'Uzun Kelime Yaz' } },
  { name: 'game-kelimeYazma-drag', game: { g: 'kelimeYazma', p: { syl: 2 }, name: 'Kelime Yazma' }, after: 'drag' },
  { name: 'game-harfYazma', game: { g: 'harfYazma', name: 'Harf Yazma' } },
  { name: 'game-cumleOku', game: { g: 'cumleOku', name: 'Cümle Oku' } },
  { name: 'game-cumleKur', game: { g: 'cumleKur', name: 'Cümle Kur' } },
  { name: 'game-cumleKur-solved', game: { g: 'cumleKur', name: 'Cümle Kur' }, after: 'solve-marks' },
  {
    name: 'unlock',
    page: () => { KZ.app.go('home'); KZ.screens.unlockPopup([KZ.data.CHARACTERS[KZ.data.CHARACTERS.length - 1]]); },
      },
  {
    name: 'end-passed',
    page: () => KZ.screens.sessionEnd({ levelId: 2, stars: 8, conf: {} }, { passed: true, firstBadge: true, bonus: 3, pct: 80 }),
    settle: 1200,
    clearConfetti: false,
  },
  {
    name: 'end-failed',
    page: () => KZ.screens.sessionEnd({ levelId: 3, stars: 5, conf: {} }, { passed: false, firstBadge: false, bonus: 0, pct: 50 }),
  },
  {
    name: 'end-practice',
    page: () => KZ.screens.sessionEnd({ levelId: null, stars: 6, conf: {} }, { passed: null, bonus: 0 }),
      },
  { name: 'parent-gate', gate: true },
  { name: 'parent-ozet', parentTab: 'ozet' },
  { name: 'parent-zor', parentTab: 'zor' },
  { name: 'parent-gunluk', parentTab: 'gunluk' },
  { name: 'parent-gecmis', parentTab: 'gecmis' },
  { name: 'parent-ses', parentTab: 'ses' },
  { name: 'parent-ayar', parentTab: 'ayar' },
];

// The steps after a game has drawn its first question, showing the states
// the scripts set at run time.
async function afterGame(page, what) {
  if (what === 'answer') {
    // The marks a wrong and then a right press leave, set directly: a real
    // right press moves the round on before the look can be caught.
    await page.evaluate(() => {
      const opts = Array.from(document.querySelectorAll('#stage .opt'));
      if (opts[0]) { opts[0].classList.add('nope'); opts[0].disabled = true; }
      if (opts[1]) opts[1].classList.add('yes');
    });
  } else if (what === 'merge') {
    await page.evaluate(() => {
      const b = document.querySelector('.blend');
      b.classList.add('near');
      setTimeout(() => b.classList.add('merged'), 300);
    });
    await page.waitForTimeout(400);
  } else if (what === 'reveal-listen') {
    await page.evaluate(() => {
      const cards = document.querySelectorAll('.listen-card');
      if (cards[0]) cards[0].classList.add('nope');
      if (cards[1]) cards[1].classList.add('yes', 'reveal');
      if (cards[2]) cards[2].classList.add('heard');
    });
  } else if (what === 'place-one') {
    await page.evaluate(() => {
      const t = document.querySelector('.tb-tray .tile');
      if (t) t.click();
    });
  } else if (what === 'drag') {
    const tile = await page.$('.tb-tray .tile');
    const modal = await page.$('.stage');
    if (tile && modal) {
      const b = await tile.boundingBox();
      await page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
      await page.mouse.down();
      await page.mouse.move(b.x + b.width / 2 + 30, b.y - 60, { steps: 5 });
      // Left held: the floating copy is what this shot is for.
    }
  } else if (what === 'solve-marks') {
    await page.evaluate(() => {
      document.querySelectorAll('.slot').forEach((s) => s.classList.add('good'));
      const row = document.querySelector('.tb-slots');
      if (row) row.classList.add('period');
    });
  }
}

async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const doc = document.documentElement;
    if (doc.scrollWidth > doc.clientWidth + 1) faults.push('yatay kaydırma: ' + doc.scrollWidth + ' > ' + doc.clientWidth);
    const vw = doc.clientWidth;
    const skip = (el) => el.closest('.skybg, .confetti, .flystar, .tile.dragging, .train.go');
    for (const el of document.querySelectorAll('#app *, .modal-bg *')) {
      if (skip(el)) continue;
      const r = el.getBoundingClientRect();
      if (!r.width || !r.height) continue;
      const st = getComputedStyle(el);
      if (st.visibility === 'hidden' || st.position === 'fixed') continue;
      // Scrolling boxes may hold wide content on purpose.
      const scroller = el.parentElement && el.parentElement.closest('.chart, .card');
      if (scroller && getComputedStyle(scroller).overflowX === 'auto') continue;
      if (r.right > vw + 1) {
        faults.push('taşıyor: ' + el.tagName.toLowerCase() + '.' + String(el.className).replace(/ /g, '.') +
          ' sağ kenar ' + Math.round(r.right) + ' > ' + vw);
        if (faults.length > 5) break;
      }
    }
    return faults;
  });
}

// The panel is reached as an adult reaches it: through the gate, from home.
async function openParent(page, tab) {
  if (!(await page.evaluate(() => !!(KZ.parent && typeof KZ.parent.render === 'function')))) return false;
  await P.enterPanel(page, tab);
  return true;
}

async function shoot(page, shot, file) {
  // Each shot starts from a clean page: dialogs, floating pieces, a round.
  await page.mouse.up().catch(() => {});
  await page.evaluate(() => {
    document.querySelectorAll('.modal-bg, .confetti, .flystar, .tile.dragging').forEach((n) => n.remove());
    try { if (KZ.session.current()) KZ.session.quit(); } catch (e) { /* no round */ }
    KZ.store.load();
    KZ.app.go('home');
    window.scrollTo(0, 0);
  });
  if (shot.game) {
    await page.evaluate((item) => KZ.session.practice(item, () => KZ.app.go('home')), shot.game);
    await page.waitForSelector('#stage .prompt, #stage .opts, #stage .tb', { timeout: 4000 }).catch(() => {});
    await page.waitForTimeout(700);
    if (shot.after) await afterGame(page, shot.after);
  } else if (shot.parentTab) {
    if (!(await openParent(page, shot.parentTab))) return 'yok (KZ.parent henüz yok)';
  } else if (shot.gate) {
    await P.openGate(page);
  } else {
    await page.evaluate(shot.page);
  }
  await page.waitForTimeout(shot.settle || SETTLE_MS);
  // A loaded machine runs behind: wait for every entrance animation to end
  // (endless ones excepted) so no shot catches a screen half faded in.
  await page.evaluate(() => Promise.race([
    Promise.all(document.getAnimations()
      .filter((a) => a.effect && isFinite(a.effect.getComputedTiming().endTime) && !a.effect.target.closest('.confetti'))
      .map((a) => a.finished.catch(() => {}))),
    new Promise((r) => setTimeout(r, 3000)),
  ]));
  if (shot.clearConfetti !== false) await page.evaluate(() => document.querySelectorAll('.confetti').forEach((n) => n.remove()));
  const faults = await layoutFaults(page);
  // The backdrop is fixed to the window, so a full-page capture would show
  // blank page below the first screen; the window is shot as the child sees
  // it while scrolling instead, one file per screenful.
  const { total, view, dialog } = await page.evaluate(() => ({
    total: document.documentElement.scrollHeight,
    view: window.innerHeight,
    dialog: !!document.querySelector('.modal-bg'),
  }));
  const parts = dialog ? 1 : Math.min(4, Math.ceil((total - 4) / view));
  for (let i = 0; i < parts; i++) {
    await page.evaluate((y) => window.scrollTo(0, y), i * view);
    await page.waitForTimeout(80);
    await page.screenshot({ path: parts > 1 ? file.replace(/\.png$/, '-' + (i + 1) + '.png') : file });
  }
  return faults;
}

async function main() {
  const filter = process.argv[2] || '';
  const shots = SHOTS.filter((s) => s.name.includes(filter));
  let bad = 0;
  for (const size of SIZES) {
    const dir = path.join(OUT, size.name);
    fs.mkdirSync(dir, { recursive: true });
    const browser = await launch({ viewport: { width: size.width, height: size.height } });
    try {
      const { page, errors } = await openGame(browser.context, {
        record: seededRecord(),
        init: [
          fakeSpeech.script({ voices: fakeSpeech.LOCAL_VOICES }),
          // Only the shot that shows the advice opens it.
          quiet,
        ],
      });
      await page.waitForTimeout(300);
      for (const shot of shots) {
        const n = String(SHOTS.indexOf(shot) + 1).padStart(2, '0');
        const file = path.join(dir, n + '-' + shot.name + '.png');
        let result;
        try {
          result = await shoot(page, shot, file);
        } catch (e) {
          result = ['çizilemedi: ' + (e && e.message ? e.message.split('\n')[0] : e)];
        }
        if (typeof result === 'string') {
          console.log('  -  ' + size.name + ' ' + shot.name + ': ' + result);
        } else if (result.length) {
          bad++;
          console.log('  !! ' + size.name + ' ' + shot.name + ':\n       ' + result.join('\n       '));
        } else {
          console.log('  ok ' + size.name + ' ' + shot.name);
        }
      }
      if (errors.length) {
        console.log('  konsol hataları (' + size.name + '):\n       ' + errors.slice(0, 8).join('\n       '));
      }
    } finally {
      await browser.close();
    }
  }
  console.log('Ekran görüntüleri: ' + OUT);
  if (bad) {
    console.log(bad + ' görüntüde yerleşim sorunu var.');
    process.exitCode = 1;
  }
}

if (require.main === module) main().catch((e) => { console.error(e); process.exitCode = 1; });

module.exports = { main };
