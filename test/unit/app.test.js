'use strict';
// Start-up, navigation, the play-time clock and the voice advisory, with the
// screens, store and speech replaced by recorders so each rule is seen alone.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');

const EDGE_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/124.0.0.0 Safari/537.36 Edg/124.0.2478.51';

function setup(opts = {}) {
  const calls = [];
  const state = { record: { onboarded: opts.onboarded !== false, stars: 0, child: { name: '', companion: 'kedi' } } };
  const times = [];
  const store = {
    load: () => { calls.push('load'); return state.record; },
    get: () => state.record,
    save: () => {},
    addTime: (s) => times.push(s),
  };
  const audio = {
    hasTTS: opts.hasTTS !== false,
    stop: () => calls.push('stop'),
    voiceInfo: () => opts.voice || { natural: false, tr: [] },
    word: (w) => calls.push('word:' + w),
    sfx: () => {},
    ac: () => {},
  };
  // Each screen notes what the page looked like when it was asked to draw.
  const screen = (name) => (...args) => {
    calls.push(['screen', name].concat(args).join(':'));
    state.seen = {
      dialogs: state.doc.querySelectorAll('.modal-bg').length,
      stopped: calls.includes('stop'),
      scroll: state.scroll ? state.scroll.slice() : null,
    };
  };
  const screens = {};
  for (const n of ['home', 'map', 'onboarding', 'letters', 'progress', 'stories', 'category']) screens[n] = screen(n);
  const fakes = { store, audio, screens, data: {} };
  if (opts.parent) fakes.parent = { render: () => calls.push('parent.render'), gate: () => {} };
  const g = loadGame({
    only: ['ui', 'app'],
    fakes,
    start: opts.start,
    storage: opts.storage,
    before: (w) => {
      state.doc = w.document;
      w.scrollTo = (x, y) => { state.scroll = [x, y]; };
      if (opts.ua) Object.defineProperty(w.navigator, 'userAgent', { get: () => opts.ua });
      if (opts.visualViewport) Object.defineProperty(w, 'visualViewport', { value: opts.visualViewport(w) });
      if (opts.sessionFlag !== undefined) w.sessionStorage.setItem('kz-voice-ok', opts.sessionFlag);
    },
  });
  return Object.assign(g, { calls, times, state });
}

const lastScreen = (g) => g.calls.filter((c) => c.startsWith('screen:')).pop();

describe('go', () => {
  test('removes open dialogs and stops speech before the next screen is drawn, scrolled to the top', () => {
    const g = setup();
    g.KZ.ui.modal('<p>eski</p>');
    g.KZ.ui.modal('<p>ikinci</p>', { close: false });
    g.state.scroll = [0, 500];
    g.KZ.app.go('map');
    assert.equal(lastScreen(g), 'screen:map');
    assert.deepEqual(g.state.seen, { dialogs: 0, stopped: true, scroll: [0, 0] });
    assert.equal(g.document.querySelectorAll('.modal-bg').length, 0);
  });

  test('routes by name, with the welcome screen until onboarded', () => {
    const cases = [
      [true, 'home', 'screen:home'],
      [true, 'map', 'screen:map'],
      [true, 'letters', 'screen:letters'],
      [true, 'progress', 'screen:progress'],
      [true, 'stories', 'screen:stories'],
      [true, 'onboarding', 'screen:onboarding'],
      [true, 'cat:kelime', 'screen:category:kelime'],
      [true, 'cat:harf', 'screen:category:harf'],
      [true, 'nowhere', 'screen:home'],
      [true, 'parent', 'screen:home'], // the panel script is not loaded here
      [false, 'map', 'screen:onboarding'],
      [false, 'parent', 'screen:onboarding'],
      [false, 'cat:hece', 'screen:onboarding'],
      [false, 'home', 'screen:onboarding'],
    ];
    for (const [onboarded, route, want] of cases) {
      const g = setup({ onboarded });
      g.KZ.app.go(route);
      assert.equal(lastScreen(g), want, `${route} with onboarded ${onboarded}`);
    }
  });

  test('"parent" draws the panel once it exists', () => {
    const g = setup({ parent: true });
    g.KZ.app.go('parent');
    assert.ok(g.calls.includes('parent.render'));
    assert.equal(lastScreen(g), undefined);
  });
});

describe('init', () => {
  test('loads the record, then shows the first screen', () => {
    const g = setup({ start: true, onboarded: false });
    assert.equal(g.calls[0], 'load');
    assert.equal(lastScreen(g), 'screen:onboarding');
  });

  test('suppresses the context menu only on tiles and the tracing area', () => {
    const g = setup({ start: true });
    const doc = g.document;
    doc.getElementById('app').innerHTML =
      '<div class="board"><button class="tile"><span>MA</span></button></div>' +
      '<div class="trace-wrap"><canvas class="trace-draw"></canvas></div><p class="other">x</p>';
    const fire = (sel) => {
      const ev = new g.window.MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      doc.querySelector(sel).dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    assert.equal(fire('.tile span'), true);
    assert.equal(fire('.trace-draw'), true);
    assert.equal(fire('.other'), false);
    assert.equal(fire('.board'), false);
  });

  test('dialogs cover the part of the page seen above an on-screen keyboard, following it as it moves', () => {
    let vv;
    const g = setup({ start: true, visualViewport: (w) => {
      vv = Object.assign(new w.EventTarget(), { height: 740, offsetTop: 0 });
      return vv;
    } });
    const root = g.document.documentElement.style;
    assert.deepEqual([root.getPropertyValue('--seen-h'), root.getPropertyValue('--seen-top')], ['740px', '0px']);
    // The keyboard comes up: the visible part shrinks and the page scrolls under it.
    Object.assign(vv, { height: 412.6, offsetTop: 120 });
    vv.dispatchEvent(new g.window.Event('resize'));
    assert.deepEqual([root.getPropertyValue('--seen-h'), root.getPropertyValue('--seen-top')], ['413px', '120px']);
    Object.assign(vv, { offsetTop: 80 });
    vv.dispatchEvent(new g.window.Event('scroll'));
    assert.equal(root.getPropertyValue('--seen-top'), '80px');
  });

  // The page of these tests is served over http, as the web app is.
  test('on the web a finger\'s long press opens no menu in the child\'s screens; the panel, fields and the mouse keep theirs', () => {
    const g = setup({ start: true });
    const doc = g.document;
    doc.getElementById('app').innerHTML =
      '<div class="screen home"><p class="pic">x</p><input class="inp"></div>' +
      '<div class="screen parent"><p class="note">y</p></div>';
    const fire = (sel, pointerType) => {
      const ev = new g.window.MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      if (pointerType) Object.defineProperty(ev, 'pointerType', { value: pointerType });
      doc.querySelector(sel).dispatchEvent(ev);
      return ev.defaultPrevented;
    };
    const cases = [
      ['.pic', 'touch', true],
      ['.pic', 'pen', true],
      ['.pic', 'mouse', false],
      ['.inp', 'touch', false],
      ['.note', 'touch', false],
    ];
    assert.deepEqual(cases.map(([sel, kind]) => fire(sel, kind)), cases.map((c) => c[2]));
  });
});

describe('play-time clock', () => {
  // Each case: when the last press happens (ms after start) and which tick is looked at.
  const cases = [
    { name: 'a tick 89 s after the last press adds 5 s', press: 1000, tick: 90000, want: [5] },
    { name: 'a tick 90 s after the last press adds nothing', press: 5000, tick: 95000, want: [] },
    { name: 'a key press counts as a press', press: 1000, key: true, tick: 90000, want: [5] },
    { name: 'nothing is added while the window is hidden', press: 1000, tick: 10000, hidden: true, want: [] },
    { name: 'nothing is added outside a round or story', press: 1000, tick: 10000, inactive: true, want: [] },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const g = setup({ start: true });
      if (!c.inactive) g.KZ.app.setActive(true);
      if (c.hidden) Object.defineProperty(g.document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      g.clock.tick(c.press);
      const ev = c.key
        ? new g.window.KeyboardEvent('keydown', { key: 'a', bubbles: true })
        : new g.window.Event('pointerdown', { bubbles: true });
      g.document.body.dispatchEvent(ev);
      g.clock.tick(c.tick - 5000 - c.press);
      const before = g.times.length;
      g.clock.tick(5000);
      assert.deepEqual(g.times.slice(before), c.want);
    });
  }

  test('counts in 5 s steps only while active', () => {
    const g = setup({ start: true });
    g.KZ.app.setActive(true);
    g.clock.tick(20000);
    g.KZ.app.setActive(false);
    g.clock.tick(20000);
    assert.deepEqual(g.times, [5, 5, 5, 5]);
  });
});

describe('voice advisory', () => {
  const shown = (g) => g.document.querySelector('.modal.wide .voice-alert');

  test('is not shown with a natural voice, without speech synthesis, or with the flag "1"', () => {
    const cases = [
      { voice: { natural: true, tr: [{ name: 'Microsoft Emel Online (Natural)' }] } },
      { hasTTS: false },
      { sessionFlag: '1' },
    ];
    for (const c of cases) {
      const g = setup(Object.assign({ start: true }, c));
      g.clock.tick(5000);
      assert.equal(shown(g), null, JSON.stringify(c));
    }
  });

  test('comes 1800 ms after start; another stored flag value does not silence it', () => {
    const g = setup({ start: true, sessionFlag: 'true' });
    g.clock.tick(1799);
    assert.equal(shown(g), null);
    g.clock.tick(1);
    assert.ok(shown(g));
    assert.equal(g.document.querySelectorAll('.modal-bg').length, 1);
  });

  test('names the missing Turkish voice, or a clearer one when a Turkish voice exists', () => {
    let g = setup({ start: true });
    g.clock.tick(1800);
    assert.equal(shown(g).querySelector('h2').textContent, 'Bu bilgisayarda Türkçe ses yok');
    assert.match(shown(g).textContent, /GEMİ/);
    g = setup({ start: true, voice: { natural: false, tr: [{ name: 'Microsoft Tolga' }] } });
    g.clock.tick(1800);
    assert.equal(shown(g).querySelector('h2').textContent, 'Daha net bir ses kullanılabilir');
    assert.match(shown(g).querySelector('p').textContent, /^Şu anki Türkçe ses robotik olabilir\./);
  });

  test('first advice depends on the browser being Edge', () => {
    let g = setup({ start: true, ua: EDGE_UA });
    g.clock.tick(1800);
    let items = [...shown(g).querySelectorAll('ol li')].map((li) => li.textContent);
    assert.equal(items.length, 3);
    assert.match(items[0], /İnternet/);
    assert.doesNotMatch(items[0], /Kurulum\.bat/);
    g = setup({ start: true });
    g.clock.tick(1800);
    items = [...shown(g).querySelectorAll('ol li')].map((li) => li.textContent);
    assert.match(items[0], /Microsoft Edge.*Kurulum\.bat.*Kurmadan_Dene\.bat/);
    assert.match(items[1], /Ayarlar.*Saat ve dil.*Konuşma.*Ses ekle.*Türkçe/);
    assert.match(items[2], /Veli Paneli.*Ses Stüdyosu/);
  });

  // The web app on another system names that system's way to a Turkish voice; on
  // Windows (and whatever cannot be told apart from it) the advice stays as it was.
  test('on the web the advice names the device\'s own way to a Turkish voice', () => {
    const cases = [
      ['Mozilla/5.0 (Linux; Android 14; SM-X200) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36', /Metin okuma çıkışı.*Konuşma hizmetleri.*Ses verilerini yükle.*Türkçe/],
      ['Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36', /Erişilebilirlik.*Metin okuma.*Türkçe/],
      ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36', /metin okuma \(konuşma sentezi\).*Türkçe/],
    ];
    for (const [ua, way] of cases) {
      const g = setup({ start: true, ua });
      g.clock.tick(1800);
      const items = [...shown(g).querySelectorAll('ol li')].map((li) => li.textContent);
      assert.equal(items.length, 2, ua);
      assert.match(items[0], way, ua);
      assert.match(items[0], /^Bu cihaza Türkçe bir ses ekleyin \(internetsiz de çalışır\): .*\. Sonra oyunu yeniden açın\.$/);
      assert.doesNotMatch(shown(g).textContent, /Edge|Kurulum\.bat|Kurmadan_Dene|Windows|Saat ve dil/, ua);
      assert.match(items[1], /Veli Paneli.*Ses Stüdyosu/);
    }
    const win = setup({ start: true, ua: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36' });
    win.clock.tick(1800);
    const items = [...shown(win).querySelectorAll('ol li')].map((li) => li.textContent);
    assert.equal(items.length, 3);
    assert.match(items[0], /Microsoft Edge.*Kurulum\.bat/);
  });

  test('"Sesi dene" speaks GEMİ and stays; "Tamam" sets the flag; ✕ does not', () => {
    let g = setup({ start: true });
    g.clock.tick(1800);
    const buttons = [...shown(g).querySelectorAll('button')];
    assert.deepEqual(buttons.map((b) => b.textContent), ['🔊 Sesi dene: “GEMİ”', 'Tamam']);
    buttons[0].click();
    assert.ok(g.calls.includes('word:GEMİ'));
    assert.ok(shown(g));
    buttons[1].click();
    assert.equal(shown(g), null);
    assert.equal(g.window.sessionStorage.getItem('kz-voice-ok'), '1');

    g = setup({ start: true });
    g.clock.tick(1800);
    g.document.querySelector('.modal-x').click();
    assert.equal(shown(g), null);
    assert.equal(g.window.sessionStorage.getItem('kz-voice-ok'), null);
  });

  test('an unreadable session storage counts as not dismissed', () => {
    const g = setup({ start: true });
    Object.defineProperty(g.window, 'sessionStorage', { configurable: true, get: () => { throw new Error('blocked'); } });
    g.clock.tick(1800);
    assert.ok(shown(g));
    shown(g).querySelector('.btn.grass').click(); // the failed write is ignored
    assert.equal(shown(g), null);
  });
});
