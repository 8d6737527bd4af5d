'use strict';
// The child's screens outside a round: welcome, home, map, practice menus,
// letters and progress, drawn by the real screens over the real store.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { setupScreens, plain, texts, click } = require('../helpers/screens-setup');


describe('welcome screen', () => {
  function welcome(name, record) {
    const g = setupScreens({ record: Object.assign({ onboarded: false }, record) });
    g.KZ.app.go('home');
    assert.ok(g.document.querySelector('.screen.onboard'));
    if (name !== undefined) g.document.querySelector('.inp').value = name;
    return g;
  }

  test('shows the three starter companions with the stored one selected', () => {
    const g = welcome();
    assert.equal(g.text('.logo.big'), '🔍 Kipra Zunto');
    assert.deepEqual(texts(g, '.char-pick .charbtn b'), ['Pamuk Kedi', 'Fındık Köpek', 'Zıpzıp Tavşan']);
    assert.deepEqual(texts(g, '.charbtn.sel b'), ['Pamuk Kedi']);
    const inp = g.document.querySelector('input.inp');
    assert.equal(inp.maxLength, 16);
    assert.equal(inp.placeholder, 'Adını yaz (veli yardım edebilir)');
    assert.equal(inp.value, '');
  });

  test('a name of blanks is stored empty and greeted as "dedektif"', () => {
    const g = welcome('   ');
    click(g, '.btn.grass.huge');
    const r = g.rec();
    assert.equal(r.child.name, '');
    assert.equal(r.onboarded, true);
    assert.equal(r.child.companion, 'kedi');
    assert.deepEqual(g.of('text'), ['Merhaba dedektif! Haydi okumayı öğrenelim.']);
    assert.ok(g.document.querySelector('.screen.home'));
    assert.equal(g.text('.bubble b'), 'dedektif');
    // Stored for good: a reload reads the same record.
    assert.equal(JSON.parse(g.window.localStorage.getItem('kipraZunto.v1')).onboarded, true);
  });

  test('a name with markup is shown as typed; a long one is cut to 16 characters', () => {
    let g = welcome('  <b>x</b> ');
    click(g, '#obStart');
    assert.equal(g.rec().child.name, '<b>x</b>');
    const bubble = g.document.querySelector('.bubble');
    assert.equal(bubble.querySelectorAll('b').length, 1);
    assert.equal(bubble.querySelector('b').textContent, '<b>x</b>');

    g = welcome('Abdurrahmangazi Mehmet');
    click(g, '#obStart');
    assert.equal(g.rec().child.name, 'Abdurrahmangazi ');
    assert.equal(g.rec().child.name.length, 16);
  });

  test('a chosen companion is marked alone, sounds "tap" and is stored', () => {
    const g = welcome('Ela');
    const btns = g.document.querySelectorAll('.charbtn');
    btns[2].click();
    assert.deepEqual(texts(g, '.charbtn.sel b'), ['Zıpzıp Tavşan']);
    assert.deepEqual(g.of('sfx'), ['tap']);
    click(g, '#obStart');
    assert.equal(g.rec().child.companion, 'tavsan');
    assert.equal(g.text('.buddy-big'), '🐰');
    assert.deepEqual(g.of('text'), ['Merhaba Ela! Haydi okumayı öğrenelim.']);
  });

  test('Enter in the name field starts like the button', () => {
    const g = welcome('Can');
    const inp = g.document.querySelector('.inp');
    inp.dispatchEvent(new g.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    assert.equal(g.rec().child.name, 'Can');
    assert.ok(g.document.querySelector('.screen.home'));
  });
});

describe('home screen', () => {
  test('greets the child, shows the open level and six menu tiles that navigate', () => {
    const g = setupScreens({ record: { child: { name: 'Ela', companion: 'kopek' }, stars: 12, unlocked: 3 } });
    g.KZ.app.go('home');
    assert.equal(g.text('#starCount'), '12');
    assert.equal(g.text('.buddy-big'), '🐶');
    assert.equal(g.text('.bubble'), 'Merhaba Ela! Bugün hangi harf sırrını çözelim?Seviye 3: Hece Okuma');
    const tiles = [...g.document.querySelectorAll('.menu-grid .mbtn')];
    assert.deepEqual(tiles.map((t) => [t.className, t.textContent]), [
      ['mbtn m-play', '🚀Oyuna Başla'],
      ['mbtn m-harf', '🔤Harfleri Öğren'],
      ['mbtn m-hece', '🔗Hece Birleştir'],
      ['mbtn m-kelime', '🔎Kelime Avı'],
      ['mbtn m-cumle', '📖Cümle Okuma'],
      ['mbtn m-prog', '🏆Gelişimimi Gör'],
    ]);
    assert.ok(tiles.every((t) => t.tagName === 'BUTTON'));
    const landing = [
      [0, '.map'], [1, '.alpha'], [2, '.game-grid'], [3, '.game-grid'], [4, '.game-grid'], [5, '.prog-hero'],
    ];
    for (const [i, sel] of landing) {
      g.KZ.app.go('home');
      g.document.querySelectorAll('.mbtn')[i].click();
      assert.ok(g.document.querySelector(sel), 'tile ' + i);
    }
    assert.equal(g.of('sfx').filter((s) => s === 'tap').length, 6);
    g.KZ.app.go('cat:hece');
    assert.equal(g.text('.gs-title'), '🔗 Hece Birleştir');
  });

  test('the voice tip shows only with a voice that is not natural', () => {
    let g = setupScreens({ natural: false });
    g.KZ.app.go('home');
    const tip = g.document.getElementById('voiceTip');
    assert.equal(tip.textContent, '🔈 Ses net değil mi? Daha doğal sesi seçin (veli)');
    assert.equal(tip.className, 'parent-link voice-tip');
    g = setupScreens({ natural: true });
    g.KZ.app.go('home');
    assert.equal(g.document.getElementById('voiceTip'), null);
  });

  test('the voice tip and the parent button open the gate once the panel exists', () => {
    const g = setupScreens();
    g.KZ.app.go('home');
    click(g, '#voiceTip'); // no panel yet: nothing breaks
    const gates = [];
    g.KZ.parent = { gate: (...a) => gates.push(a), render: () => {} };
    click(g, '#voiceTip');
    const btns = [...g.document.querySelectorAll('.parent-link')];
    const parentBtn = btns.find((b) => b.textContent === '👨👩👧 Veli / Öğretmen Paneli');
    parentBtn.click();
    assert.deepEqual(gates, [['ses'], []]);
  });

  test('the companion speaks one of its lines; the maker shows in the footer', () => {
    const g = setupScreens();
    g.KZ.app.go('home');
    for (let i = 0; i < 12; i++) click(g, '.buddy-big');
    const said = new Set(g.of('text'));
    assert.deepEqual([...said].sort(), ['Haydi oynayalım!', 'Okumak çok eğlenceli!', 'Sen harika bir dedektifsin!']);
    const img = g.document.querySelector('.maker img');
    assert.equal(img.getAttribute('src'), 'img/tarvento.png');
    assert.equal(img.alt, 'Tarvento');
    assert.equal(g.text('.maker span'), 'Bir Tarvento eğitim yazılımıdır');
  });
});

describe('top bar', () => {
  test('back button stops speech and goes to its route', () => {
    const g = setupScreens({ record: { stars: 7 } });
    g.document.getElementById('app').innerHTML = g.KZ.screens.backBar('<i>T</i>', 'cat:kelime');
    g.KZ.screens.bindBack();
    const back = g.document.querySelector('.topbar .iconbtn');
    assert.equal(back.getAttribute('aria-label'), 'Geri');
    assert.equal(g.text('.topbar .starbox #starCount'), '7');
    back.click();
    assert.deepEqual(g.log.slice(0, 1), [['stop']]);
    assert.equal(g.text('.gs-title'), '🔎 Kelime Avı');
    g.document.getElementById('app').innerHTML = g.KZ.screens.backBar('x');
    g.KZ.screens.bindBack();
    click(g, '.iconbtn');
    assert.ok(g.document.querySelector('.screen.home'));
  });
});

describe('level map', () => {
  const nodes = (g) => [...g.document.querySelectorAll('.map .node')].map((n) => ({
    cls: n.className, emoji: n.querySelector('.n-emoji').textContent,
    corner: n.querySelector('.n-badge').textContent, disabled: n.disabled,
  }));

  test('a fresh child has level 1 current and the rest locked', () => {
    const g = setupScreens();
    g.KZ.app.go('map');
    assert.equal(g.text('.gs-title'), '🗺️ Dedektif Haritası');
    assert.equal(g.text('.sub.center'), 'Her seviyeyi bitirince bir rozet kazanırsın!');
    const n = nodes(g);
    assert.equal(n.length, 7);
    assert.deepEqual(n[0], { cls: 'node open cur', emoji: '🔤', corner: '▶️', disabled: false });
    for (const x of n.slice(1)) assert.deepEqual(x, { cls: 'node locked', emoji: '🔒', corner: '', disabled: true });
    const first = g.document.querySelector('.node');
    assert.equal(first.querySelector('.n-text').textContent, 'Seviye 1Harf SesleriHarflerin seslerini tanı');
  });

  test('node states follow open level and badges', () => {
    // Level 5 was passed before the adult set the open level back to 3; level 2 open without badge.
    const g = setupScreens({ record: { unlocked: 3, badges: { 1: 1, 5: 2 } } });
    g.KZ.app.go('map');
    const n = nodes(g);
    assert.deepEqual(n[0], { cls: 'node open done', emoji: '🔤', corner: '🔍', disabled: false });
    assert.deepEqual(n[1], { cls: 'node open', emoji: '🔗', corner: '', disabled: false });
    assert.deepEqual(n[2], { cls: 'node open cur', emoji: '🧩', corner: '▶️', disabled: false });
    assert.deepEqual(n[4], { cls: 'node locked done', emoji: '🔒', corner: '🦋', disabled: true });

    const all = setupScreens({ record: { unlocked: 7, badges: { 1: 1, 2: 1, 3: 1, 4: 1, 5: 1, 6: 1, 7: 1 } } });
    all.KZ.app.go('map');
    assert.deepEqual(nodes(all).map((x) => x.corner), ['🔍', '🧲', '🧩', '🚂', '🦋', '📖', '🏆']);
    assert.equal(all.document.querySelector('.node.cur'), null);
  });

  test('pressing an open node starts that level; a locked one does nothing', () => {
    const g = setupScreens({ record: { unlocked: 2 } });
    g.KZ.app.go('map');
    const n = g.document.querySelectorAll('.node');
    n[1].click();
    n[3].click();
    assert.deepEqual(g.of('startLevel'), [2]);
    assert.deepEqual(g.of('sfx'), ['tap']);
    assert.ok(g.of('ac').length >= 1);
  });
});

describe('practice menus', () => {
  // Read from the catalogue, so that a new entry is tested here without a word added.
  test('each menu of CATS is a kind of item and shows its entries in order, each a game or the library', () => {
    const g = setupScreens();
    const C = g.KZ.screens.CATS;
    const kinds = Array.from(g.KZ.data.KINDS, (k) => k.id);
    assert.ok(Object.keys(C).length > 0);
    for (const [key, cat] of Object.entries(C)) {
      assert.ok(kinds.includes(key), key + ' is a kind of item');
      g.KZ.app.go('cat:' + key);
      assert.equal(g.text('.gs-title'), cat.emoji + ' ' + cat.title);
      assert.deepEqual(texts(g, '.game-grid .gbtn b'), Array.from(cat.items, (it) => it.name), key);
      for (const it of cat.items) {
        const where = key + ': ' + it.name;
        assert.ok(it.story === true ? !('g' in it) : typeof it.g === 'string' && it.g !== '', where);
        assert.ok(!('total' in it), where + ' leaves the round length to the engine');
        assert.ok(Object.isFrozen(it) && (!it.p || Object.isFrozen(it.p)), where + ' is frozen');
      }
    }
    // Where the catalogue places two entries the rest of the game relies on.
    assert.deepEqual(plain(C.kelime.items[1]), { g: 'dinleBul', p: { type: 'kelime', syl: 2 }, name: 'Dinle ve Bul', e: '👂', d: 'Duyduğun kelime' });
    assert.equal(C.cumle.items.filter((it) => it.story).length, 1);
  });

  test('every game entry starts its practice round, whose exit returns to the same menu', () => {
    const g = setupScreens();
    for (const [key, cat] of Object.entries(g.KZ.screens.CATS)) {
      cat.items.forEach((it, i) => {
        if (it.story) return;
        g.KZ.app.go('cat:' + key);
        g.log.length = 0;
        g.document.querySelectorAll('.gbtn')[i].click();
        const [item, back] = g.of('practice')[0];
        assert.equal(item, it, key + ': ' + it.name);
        g.KZ.app.go('home');
        back();
        assert.equal(g.text('.gs-title'), cat.emoji + ' ' + cat.title, key + ': back from ' + it.name);
      });
    }
  });

  test('the story item opens the library without a round; an unknown key shows home', () => {
    const g = setupScreens();
    g.KZ.app.go('cat:cumle');
    g.document.querySelectorAll('.gbtn')[2].click();
    assert.equal(g.text('.gs-title'), '📚 Hikâye Kitaplığı');
    assert.deepEqual(g.of('practice'), []);
    g.KZ.app.go('cat:yok');
    assert.ok(g.document.querySelector('.screen.home'));
    g.KZ.app.go('cat:__proto__');
    assert.ok(g.document.querySelector('.screen.home'));
  });
});

describe('letters', () => {
  test('the board shows every letter with its Turkish small form and the mastery star', () => {
    const items = {
      'harf:A': { c: 3, w: 1, last: 1 }, // star
      'harf:B': { c: 3, w: 2, last: 1 }, // 3 is not more than 4
      'harf:C': { c: 2, w: 0, last: 1 }, // too few
      'yazma:D': { c: 9, w: 0, last: 1 }, // tracing never counts
      'harf:E': { c: 7, w: 3, last: 1 }, // star
      'harf:F': { c: 4, w: 2, last: 1 }, // 4 is not more than 4
    };
    const g = setupScreens({ record: { items } });
    g.KZ.app.go('letters');
    const keys = [...g.document.querySelectorAll('.alpha .abtn')];
    assert.equal(keys.length, 29);
    const byL = Object.fromEntries(keys.map((k) => [k.getAttribute('data-l'), k]));
    assert.equal(byL.I.querySelector('small').textContent, 'ı');
    assert.equal(byL['İ'].querySelector('small').textContent, 'i');
    const starred = keys.filter((k) => k.querySelector('.mini')).map((k) => k.getAttribute('data-l'));
    assert.deepEqual(starred, ['A', 'E']);
    assert.equal(g.text('.sub.center'), 'Bir harfe dokun: sesini dinle, örneğini gör, yazmayı dene!');
  });

  test('the letter games start practice rounds that exit to the letters, without a tap tone', () => {
    const g = setupScreens();
    g.KZ.app.go('letters');
    assert.ok(g.document.querySelector('.game-grid.small'));
    const btns = g.document.querySelectorAll('.game-grid .gbtn');
    assert.equal(btns.length, g.KZ.screens.CATS[g.KZ.data.KIND.harf].items.length, 'one button a letter game of the menu');
    assert.ok(btns.length >= 2);
    btns[1].click();
    const [item, back] = g.of('practice')[0];
    assert.deepEqual(plain([item.g, item.p]), ['dinleBul', { type: 'harf' }]);
    assert.deepEqual(g.of('sfx'), []);
    g.KZ.app.go('home');
    back();
    assert.ok(g.document.querySelector('.alpha'));
  });

  test('letter details: sound at once, hint, example with the letter marked, and the tracing round', () => {
    const g = setupScreens();
    g.KZ.app.go('letters');
    g.document.querySelector('.abtn[data-l="Ğ"]').click();
    const d = g.document.querySelector('.modal .ldetail');
    assert.ok(d);
    assert.ok(g.document.querySelector('.modal .modal-x'), 'the details can be closed');
    assert.deepEqual(g.of('letter'), ['Ğ']);
    assert.deepEqual(texts(g, '.lpair span'), ['Ğ', 'ğ']);
    assert.equal(g.text('.ldetail .hint'), '💡 Ğ tek başına okunmaz; önündeki sesi uzatır: DAĞ');
    assert.equal(g.text('.exword b'), 'DAĞ');
    assert.deepEqual(texts(g, '.exword em'), ['Ğ']);
    click(g, '.exword');
    assert.deepEqual(g.of('word'), ['DAĞ']);
    click(g, '.ldetail .btn.sun.huge');
    assert.deepEqual(g.of('letter'), ['Ğ', 'Ğ']);
    click(g, '.ldetail .btn.grape');
    assert.equal(g.document.querySelector('.modal-bg'), null);
    const conf = g.of('start')[0];
    assert.equal(conf.title, 'Ğ harfini yaz');
    assert.deepEqual(plain(conf.plan), [{ g: 'harfYazma', p: { letter: 'Ğ' } }]);
    assert.equal(conf.total, 3);
    g.KZ.app.go('home');
    conf.onExit();
    assert.ok(g.document.querySelector('.alpha'));
  });

  test('a letter without a hint shows none; every equal letter of the example is marked', () => {
    const g = setupScreens();
    g.KZ.app.go('letters');
    g.document.querySelector('.abtn[data-l="I"]').click();
    assert.equal(g.document.querySelector('.ldetail .hint'), null);
    assert.equal(g.document.querySelector('.exword b').innerHTML, '<em>I</em>Ş<em>I</em>K');
  });
});

describe('progress screen', () => {
  test('stars, today, the next companion and its bar', () => {
    const g = setupScreens({ record: { stars: 30 } });
    const day = g.KZ.store.dateKey();
    g.rec().days[day] = { sec: 0, c: 4, w: 1, stars: 6 };
    g.KZ.app.go('progress');
    assert.equal(g.text('.gs-title'), '🏆 Gelişimim');
    assert.equal(g.text('.bigstars'), '⭐ 30');
    assert.equal(g.document.querySelector('.prog-hero p').innerHTML, 'Bugün <b>4</b> doğru cevap, <b>6</b> yıldız!');
    assert.equal(g.document.querySelector('.bar i').style.width, '67%');
    assert.match(g.text('.prog-hero'), /🐼 Bambu Panda için 15 yıldız kaldı/);
  });

  test('no day record reads as zero; with every companion open the bar gives way', () => {
    const g = setupScreens({ record: { stars: 420 } });
    g.KZ.app.go('progress');
    assert.equal(g.document.querySelector('.prog-hero p').innerHTML, 'Bugün <b>0</b> doğru cevap, <b>0</b> yıldız!');
    assert.equal(g.document.querySelector('.bar'), null);
    assert.match(g.text('.prog-hero'), /Bütün arkadaşları topladın! 🎉/);
  });

  test('badges, companions and the stories read', () => {
    const g = setupScreens({
      record: { stars: 50, badges: { 2: 5 }, child: { name: '', companion: 'tilki' }, storiesRead: { ari: 1, kar: 2 } },
    });
    g.KZ.app.go('progress');
    const badges = [...g.document.querySelectorAll('.badges .badge')];
    assert.equal(badges.length, 7);
    assert.deepEqual([badges[0].className, badges[0].textContent], ['badge', '❔Seviye 1']);
    assert.deepEqual([badges[1].className, badges[1].textContent], ['badge got', '🧲Ses Mıknatısı']);
    const chars = [...g.document.querySelectorAll('.chars .charbtn')];
    assert.equal(chars.length, 12);
    assert.deepEqual(chars.slice(0, 6).map((c) => [c.textContent, c.disabled]), [
      ['🐱Pamuk Kedi', false], ['🐶Fındık Köpek', false], ['🐰Zıpzıp Tavşan', false],
      ['🦊Turuncu Tilki', false], ['🐼Bambu Panda', false], ['🔒⭐ 75', true],
    ]);
    assert.ok(chars[5].classList.contains('locked'));
    assert.deepEqual(texts(g, '.charbtn.sel b'), ['Turuncu Tilki']);
    assert.ok(texts(g, 'h2.sec').includes('📚 Okuduğum hikâyeler: 2 / 6'));

    chars[4].click(); // a companion that was never offered by a pop-up can still be chosen
    assert.equal(g.rec().child.companion, 'panda');
    assert.deepEqual(texts(g, '.charbtn.sel b'), ['Bambu Panda']);
    assert.deepEqual(g.of('sfx'), ['star']);
    chars[5].click();
    assert.equal(g.rec().child.companion, 'panda');
  });
});
