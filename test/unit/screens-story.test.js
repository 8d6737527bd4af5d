'use strict';
// Story library, reader and quiz, the new-companion pop-up and the round-end
// screens, over the real content and store.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { setupScreens, plain, texts, click } = require('../helpers/screens-setup');
const { flush } = require('../helpers/game');


// Records KZ.app.setActive calls on top of the real navigation.
function watchActive(g) {
  const seen = [];
  const real = g.KZ.app.setActive;
  g.KZ.app.setActive = (v) => { seen.push(v); real(v); };
  return seen;
}

describe('story library', () => {
  const books = (g) => [...g.document.querySelectorAll('.books .book')].map((b) => ({
    cls: b.className, cover: b.querySelector('.cover').textContent,
    title: b.querySelector('b').textContent, label: b.querySelector('small').textContent, disabled: b.disabled,
  }));

  test('opens a story from its level, or from the badge of the level before', () => {
    let g = setupScreens({ record: { unlocked: 3 } });
    g.KZ.app.go('stories');
    let b = books(g);
    assert.equal(b.length, 6);
    assert.deepEqual(b[0], { cls: 'book locked', cover: '🔒', title: 'Ela ile Kedi', label: 'Seviye 4\'te açılır', disabled: true });
    assert.equal(b[5].label, 'Seviye 7\'de açılır');

    g = setupScreens({ record: { unlocked: 3, badges: { 3: 1 } } });
    g.KZ.app.go('stories');
    b = books(g);
    assert.deepEqual(b[0], { cls: 'book', cover: '👧🐱', title: 'Ela ile Kedi', label: 'Yeni!', disabled: false });
    assert.equal(b[2].disabled, true);

    g = setupScreens({ record: { unlocked: 4, storiesRead: { 'ali-top': 5 } } });
    g.KZ.app.go('stories');
    b = books(g);
    assert.deepEqual(b.slice(0, 3).map((x) => [x.cls, x.label]), [
      ['book', 'Yeni!'], ['book read', '✅ Okundu'], ['book locked', 'Seviye 5\'te açılır'],
    ]);
  });

  test('its back button leads to the sentence menu', () => {
    const g = setupScreens();
    g.KZ.app.go('stories');
    click(g, '.topbar .iconbtn');
    assert.equal(g.text('.gs-title'), '📖 Cümle Okuma');
  });
});

describe('story reader', () => {
  function openStory(opts = {}) {
    const g = setupScreens(Object.assign({}, opts, { record: Object.assign({ unlocked: 7, stars: 0 }, opts.record) }));
    const active = watchActive(g);
    g.KZ.app.go('stories');
    const i = g.KZ.data.STORIES.findIndex((s) => s.id === (opts.id || 'ela-kedi'));
    g.document.querySelectorAll('.book')[i].click();
    return Object.assign(g, { active, story: g.KZ.data.STORIES[i] });
  }

  test('pages forward and back with the counter and the quiz at the end', () => {
    const g = openStory();
    assert.deepEqual(g.active, [true]);
    assert.ok(g.of('ac').length >= 1);
    assert.equal(g.text('.gs-title'), '📖 Ela ile Kedi');
    assert.equal(g.text('.pg'), '1 / 5');
    assert.equal(g.document.querySelector('[data-act="prev"]').disabled, true);
    assert.equal(g.text('.page .pic.scene'), g.story.pages[0].pic);
    assert.deepEqual(g.of('word').concat(g.of('sentence'), g.of('text')), [], 'nothing is read when a page opens');
    for (let p = 2; p <= 5; p++) {
      click(g, '[data-act="next"]');
      assert.equal(g.text('.pg'), p + ' / 5');
    }
    assert.equal(g.text('[data-act="next"]'), 'Soruya geç ❓');
    click(g, '[data-act="prev"]');
    assert.equal(g.text('.pg'), '4 / 5');
    assert.equal(g.text('[data-act="next"]'), 'İleri ▶');
    const stops = g.of('stop').length;
    click(g, '[data-act="next"]');
    assert.ok(g.of('stop').length > stops, 'every page draw stops speech');
    click(g, '[data-act="next"]');
    assert.equal(g.text('.gs-title'), '❓ Hikâye sorusu');
  });

  test('words speak without their marks; the reading marks the spoken word', () => {
    const g = openStory();
    const words = g.story.pages[0].t.split(' ');
    const sw = [...g.document.querySelectorAll('.sentence.big .sw')];
    assert.deepEqual(sw.map((b) => b.textContent), words);
    sw[sw.length - 1].click();
    assert.deepEqual(g.of('word'), [words[words.length - 1].replace('.', '')]);
    assert.ok(!g.of('word')[0].includes('.'));
    click(g, '[data-act="read"]');
    assert.deepEqual(g.of('sentence'), [g.story.pages[0].t]);
    click(g, '[data-act="slow"]');
    assert.deepEqual(plain(g.of('readWords')), [words]);
    g.KZ.audio.onWord(1);
    assert.deepEqual(sw.map((b) => b.classList.contains('hl')), words.map((_, i) => i === 1));
    g.KZ.audio.onWord(-1);
    assert.equal(g.document.querySelectorAll('.sw.hl').length, 0);
  });

  test('page and quiz words follow the lower-case setting', () => {
    const g = openStory({ record: { settings: { lowercase: true } } });
    const first = g.story.pages[0].t.split(' ')[0];
    assert.equal(g.text('.sw'), first.toLocaleLowerCase('tr-TR'));
    for (let p = 0; p < 5; p++) click(g, '[data-act="next"]');
    assert.equal(g.text('.card .sentence'), 'ela kediye ne verdi?');
    assert.deepEqual(texts(g, '.word-opt'), ['süt', 'elma', 'top']);
  });

  test('the back button stops speech, ends the play time and returns to the library', () => {
    const g = openStory();
    click(g, '[data-act="next"]');
    click(g, '.topbar .iconbtn');
    assert.deepEqual(g.active, [true, false]);
    assert.equal(g.text('.gs-title'), '📚 Hikâye Kitaplığı');
    assert.equal(g.rec().history.length, 0);
  });

  function toQuiz(g) {
    for (let p = 0; p < 5; p++) click(g, '[data-act="next"]');
  }

  test('the quiz reads its question, shows options in stored order, and its back records nothing', () => {
    const g = openStory();
    toQuiz(g);
    assert.deepEqual(g.of('sentence'), ['ELA KEDİYE NE VERDİ?']);
    assert.equal(g.text('#starCount'), '0');
    const opts = [...g.document.querySelectorAll('.opts.pics .opt')];
    assert.deepEqual(opts.map((o) => [o.querySelector('.pic.scene').textContent, o.querySelector('.word-opt').textContent]),
      [['🥛', 'SÜT'], ['🍎', 'ELMA'], ['⚽', 'TOP']]);
    click(g, '[data-act="listen"]');
    assert.equal(g.of('sentence').length, 2);
    click(g, '.topbar .iconbtn');
    assert.deepEqual(g.active, [true, false]);
    assert.equal(g.rec().stars, 0);
    assert.deepEqual(plain(g.rec().items), {});
  });

  test('first reading right at once: 3 stars, one right answer, history and the finished dialog', async () => {
    let release;
    const g = openStory({ praise: () => new Promise((r) => { release = r; }) });
    g.clock.tick(4000);
    toQuiz(g);
    g.document.querySelectorAll('.opt')[0].click();
    const r = g.rec();
    assert.ok(g.document.querySelector('.opt.yes'));
    assert.deepEqual(r.items['hikaye:ela-kedi'] && [r.items['hikaye:ela-kedi'].c, r.items['hikaye:ela-kedi'].w], [1, 0]);
    assert.equal(r.stars, 3);
    assert.equal(typeof r.storiesRead['ela-kedi'], 'number');
    const h = r.history[0];
    assert.deepEqual({ mode: h.mode, c: h.c, w: h.w, total: h.total, sec: h.sec, stars: h.stars },
      { mode: 'Hikâye: Ela ile Kedi', c: 1, w: 0, total: 1, sec: 4, stars: 3 });
    assert.ok(!('level' in h) && !('passed' in h));
    assert.deepEqual(g.active, [true, false]);
    assert.deepEqual(g.of('sfx'), ['win']);
    assert.ok(g.document.querySelector('.confetti'));
    assert.deepEqual(g.of('praise'), ['Harika okudun!']);
    // The finished dialog waits for the praise to end.
    await flush();
    assert.equal(g.document.querySelector('.modal-bg'), null);
    release();
    await flush();
    assert.equal(g.document.querySelector('.modal-x'), null, 'no close button');
    assert.equal(g.text('.modal h2'), 'Hikâyeyi bitirdin!');
    assert.equal(g.text('.modal p'), '3 yıldız kazandın.');
    g.document.querySelector('.modal-bg').click();
    assert.ok(g.document.querySelector('.modal-bg'), 'the backdrop does not close it');
    click(g, '.modal .btn.grass.huge');
    assert.equal(g.document.querySelector('.modal-bg'), null);
    assert.deepEqual(texts(g, '.book small')[0], '✅ Okundu');
  });

  test('a wrong option first: recorded once as wrong, still 3 stars; later presses change nothing', async () => {
    const g = openStory();
    toQuiz(g);
    const opts = g.document.querySelectorAll('.opt');
    opts[2].click();
    assert.ok(opts[2].classList.contains('nope'));
    assert.equal(opts[2].disabled, true);
    assert.deepEqual(g.of('sfx'), ['no']);
    assert.ok(['Bir daha düşünelim!', 'Hikâyeyi hatırla, yapabilirsin!'].includes(g.of('text')[0]));
    assert.deepEqual(plain(g.rec().items), {}, 'nothing is recorded before the right answer');
    opts[0].click();
    opts[0].click();
    opts[1].click();
    await flush();
    const r = g.rec();
    assert.deepEqual([r.items['hikaye:ela-kedi'].c, r.items['hikaye:ela-kedi'].w], [0, 1]);
    assert.equal(r.totalWrong, 1);
    assert.equal(r.stars, 3);
    assert.equal(r.history.length, 1);
    assert.deepEqual([r.history[0].c, r.history[0].w], [0, 1]);
    assert.equal(opts[1].classList.contains('nope'), false);
    assert.equal(g.document.querySelectorAll('.modal-bg').length, 1);
  });

  test('leaving while the praise is spoken keeps the reward but opens no dialog over the library', async () => {
    let release;
    const g = openStory({ praise: () => new Promise((r) => { release = r; }) });
    toQuiz(g);
    g.document.querySelectorAll('.opt')[0].click();
    click(g, '.topbar .iconbtn');
    release();
    await flush();
    assert.equal(g.text('.gs-title'), '📚 Hikâye Kitaplığı');
    assert.equal(g.document.querySelector('.modal-bg'), null);
    assert.equal(g.rec().stars, 3);
  });

  test('a later reading gives 1 star', async () => {
    const g = openStory({ record: { storiesRead: { 'ela-kedi': 1 } } });
    toQuiz(g);
    g.document.querySelectorAll('.opt')[0].click();
    await flush();
    assert.equal(g.rec().stars, 1);
    assert.equal(g.text('.modal p'), '1 yıldız kazandın.');
  });

  test('a companion unlocked by the story is offered before the finished dialog', async () => {
    const g = openStory({ record: { stars: 18 } });
    toQuiz(g);
    g.document.querySelectorAll('.opt')[0].click();
    await flush();
    assert.equal(g.text('.modal.glow h2'), 'Yeni arkadaş!');
    assert.equal(g.document.querySelectorAll('.modal-bg').length, 1);
    click(g, '.unlock .ghost-btn');
    await flush();
    assert.equal(g.text('.modal h2'), 'Hikâyeyi bitirdin!');
    assert.equal(g.rec().child.companion, 'kedi');
  });
});

describe('new companion pop-up', () => {
  function popup(chars, record) {
    const g = setupScreens({ record });
    g.document.getElementById('app').innerHTML = '<div class="buddy"><span class="buddy-face">🐱</span></div>';
    let done = false;
    const C = g.KZ.data.CHARACTERS;
    const p = g.KZ.screens.unlockPopup(chars.map((id) => C.find((c) => c.id === id))).then(() => { done = true; });
    return Object.assign(g, { p, isDone: () => done });
  }

  test('offers only the first companion; "Benimle gelsin!" takes it at once', async () => {
    const g = popup(['tilki', 'panda']);
    assert.equal(g.document.querySelectorAll('.modal-bg').length, 1);
    const m = g.document.querySelector('.modal.glow');
    assert.equal(m.querySelector('.modal-x'), null);
    assert.equal(m.querySelector('.huge-emoji.pop').textContent, '🦊');
    assert.equal(m.querySelector('p').innerHTML, '<b>Turuncu Tilki</b> seninle oynamak istiyor!');
    assert.deepEqual(g.of('text'), ['Yeni arkadaş! Turuncu Tilki']);
    assert.deepEqual(g.of('sfx'), ['win']);
    assert.equal(g.document.querySelectorAll('.confetti i').length, 70);
    g.document.querySelector('.modal-bg').click();
    await flush();
    assert.equal(g.isDone(), false, 'the backdrop does not answer it');
    click(g, '.unlock .btn.grass');
    await g.p;
    assert.equal(g.rec().child.companion, 'tilki');
    assert.equal(JSON.parse(g.window.localStorage.getItem('kipraZunto.v1')).child.companion, 'tilki');
    assert.equal(g.text('.buddy-face'), '🦊');
    assert.equal(g.document.querySelector('.modal-bg'), null);
  });

  test('"Sonra" keeps the companion', async () => {
    const g = popup(['panda'], { child: { name: '', companion: 'kopek' } });
    click(g, '.unlock .ghost-btn');
    await g.p;
    assert.equal(g.rec().child.companion, 'kopek');
    assert.equal(g.text('.buddy-face'), '🐱');
  });
});

describe('round end', () => {
  function end(done, r, record) {
    const g = setupScreens({ record });
    g.KZ.screens.sessionEnd(Object.assign({ stars: 0, conf: { title: 'x' } }, done),
      Object.assign({ bonus: 0, newly: [] }, r));
    const card = g.document.querySelector('.screen.center-screen .end.card');
    assert.ok(card);
    return Object.assign(g, {
      card,
      emoji: card.querySelector('.huge-emoji'),
      lines: [...card.querySelectorAll('h1, p')].map((n) => n.textContent),
      buttons: [...card.querySelectorAll('button')],
    });
  }

  const variants = [
    {
      name: 'first pass of level 1',
      done: { levelId: 1, stars: 8 }, r: { passed: true, firstBadge: true, bonus: 5 },
      emoji: ['🔍', true], sfx: 'win', confetti: 120,
      lines: ['Yeni rozet: Ses Kaşifi!', '8 yıldız + 5 bonus yıldız kazandın! ⭐', 'Seviye 2 açıldı: İki Sesi Birleştir 🔗'],
      buttons: ['Sonraki seviye ▶', '🗺️ Haritaya dön'],
      said: 'Tebrikler! Ses Kaşifi rozetini kazandın!',
    },
    {
      name: 'repeated pass of level 3',
      done: { levelId: 3, stars: 9 }, r: { passed: true, firstBadge: false, bonus: 2 },
      emoji: ['🧩', true], sfx: 'win', confetti: 120,
      lines: ['Seviye 3 tamam!', '9 yıldız + 2 bonus yıldız kazandın! ⭐', 'Seviye 4 açıldı: İki Heceli Kelimeler 🚂'],
      buttons: ['Sonraki seviye ▶', '🗺️ Haritaya dön'],
      said: 'Tebrikler!',
    },
    {
      name: 'pass of level 7',
      done: { levelId: 7, stars: 10 }, r: { passed: true, firstBadge: true, bonus: 5 },
      emoji: ['🏆', true], sfx: 'win', confetti: 120,
      lines: ['Yeni rozet: Baş Dedektif!', '10 yıldız + 5 bonus yıldız kazandın! ⭐', 'Bütün seviyeleri bitirdin! Artık bir Baş Dedektifsin! 🏆'],
      buttons: ['🗺️ Haritaya dön'],
      said: 'Tebrikler! Baş Dedektif rozetini kazandın!',
    },
    {
      name: 'level not passed',
      done: { levelId: 2, stars: 5 }, r: { passed: false, firstBadge: false, bonus: 0 },
      emoji: ['🐶💪', false], sfx: 'star', confetti: 0,
      lines: ['Çok güzel çalıştın!', '5 yıldız topladın! ⭐',
        'Biraz daha alıştırma yapıp bu seviyenin rozetini birlikte alacağız. Sıradaki tur biraz daha kolay olacak!'],
      buttons: ['Tekrar oynayalım 🔁', '🗺️ Harita'],
      said: 'Çok güzel çalıştın! Haydi bir tur daha oynayalım.',
    },
    {
      name: 'practice round',
      done: { levelId: null, stars: 7 }, r: { passed: null, firstBadge: false, bonus: 0 },
      emoji: ['🐶⭐', true], sfx: 'win', confetti: 50,
      lines: ['Tur bitti!', '7 yıldız kazandın!'],
      buttons: ['Bir tur daha 🔁', '⬅️ Geri'],
      said: 'Aferin! Tur bitti.',
    },
  ];
  for (const v of variants) {
    test(v.name, () => {
      const g = end(v.done, v.r, { child: { name: '', companion: 'kopek' } });
      assert.deepEqual([g.emoji.textContent, g.emoji.classList.contains('pop')], v.emoji);
      assert.deepEqual(g.lines, v.lines);
      assert.deepEqual(g.buttons.map((b) => b.textContent), v.buttons);
      assert.deepEqual(g.buttons.map((b) => b.className), v.buttons.length === 2 ? ['btn grass huge', 'btn sky'] : ['btn sky']);
      assert.deepEqual(g.of('sfx'), [v.sfx]);
      assert.deepEqual(g.of('text'), [v.said]);
      assert.equal(g.document.querySelectorAll('.confetti i').length, v.confetti);
    });
  }

  test('level buttons start the next level, the same level again, or the map', () => {
    let g = end({ levelId: 1 }, { passed: true, firstBadge: true, bonus: 5 });
    g.buttons[0].click();
    assert.deepEqual(g.of('startLevel'), [2]);
    g = end({ levelId: 4 }, { passed: false });
    g.buttons[0].click();
    assert.deepEqual(g.of('startLevel'), [4]);
    g.buttons[1].click();
    assert.ok(g.document.querySelector('.map'));
  });

  test('practice buttons replay the same configuration or run the round\'s exit', () => {
    const conf = { title: 'Ğ harfini yaz', plan: [{ g: 'harfYazma', p: { letter: 'Ğ' } }], total: 3 };
    let exits = 0;
    let g = end({ conf, onExit: () => { exits++; } }, { passed: null });
    g.buttons[0].click();
    assert.equal(g.of('start')[0], conf);
    g.buttons[1].click();
    assert.equal(exits, 1);
    g = end({ conf }, { passed: null });
    g.buttons[1].click();
    assert.ok(g.document.querySelector('.screen.home'));
  });

  test('companions unlocked by the bonus are offered 900 ms later, even over the next screen', () => {
    const g = setupScreens();
    const tilki = g.KZ.data.CHARACTERS.find((c) => c.id === 'tilki');
    g.KZ.ui.modal('<p>açık</p>');
    g.KZ.screens.sessionEnd({ levelId: 1, stars: 8, conf: {} }, { passed: true, firstBadge: true, bonus: 5, newly: [tilki] });
    assert.equal(g.document.querySelectorAll('.modal-bg').length, 1, 'open dialogs stay');
    g.clock.tick(899);
    assert.equal(g.document.querySelector('.unlock'), null);
    g.document.querySelector('.end .btn.sky').click(); // leave early, to the map
    g.clock.tick(1);
    assert.ok(g.document.querySelector('.map'));
    assert.equal(g.text('.unlock h2'), 'Yeni arkadaş!');
    click(g, '.unlock .btn.grass');
    g.KZ.app.go('home');
    assert.equal(g.text('.buddy-big'), '🦊');
  });
});
