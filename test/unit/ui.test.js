'use strict';
// KZ.ui in jsdom: text helpers, effects, dialogs, the choice grid and the
// tile board, with the fake clock driving every delay.
const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, flush } = require('../helpers/game');

const CHARACTERS = [
  { id: 'kedi', name: 'Pamuk Kedi', emoji: '🐱', need: 0 },
  { id: 'kopek', name: 'Fındık Köpek', emoji: '🐶', need: 0 },
  { id: 'tilki', name: 'Turuncu Tilki', emoji: '🦊', need: 20 },
];
const MASA = '<svg viewBox="0 0 100 80" role="img" aria-label="masa"><rect x="8" y="22"/></svg>';

// ui.js on the content module, with the other modules it reads replaced by
// small fakes that record what the widgets ask of them.
function setup(opts = {}) {
  const rec = { child: { name: '', companion: 'kedi' }, settings: { lowercase: false } };
  if (opts.rec) Object.assign(rec, opts.rec);
  const tones = [];
  const g = loadGame({
    upTo: 'ui',
    only: ['data', 'ui'],
    fakes: {
      store: { get: () => rec },
      audio: { sfx: (n) => tones.push(n) },
    },
  });
  // The content's shared helpers stay; its tables are the small ones above.
  g.KZ.data = Object.assign({}, g.KZ.data, { SVG: { masa: MASA }, CHARACTERS });
  return Object.assign(g, { rec, tones, ui: g.KZ.ui });
}

describe('text helpers', () => {
  test('esc replaces exactly the five markup characters', () => {
    const { ui } = setup();
    const cases = [
      [42, '42'],
      [`a & b < c > d " e ' f`, 'a &amp; b &lt; c &gt; d &quot; e &#39; f'],
      ['  İki  boşluk  ', '  İki  boşluk  '],
      ['&amp;', '&amp;amp;'],
      [null, ''],
      [undefined, ''],
    ];
    for (const [input, want] of cases) assert.equal(ui.esc(input), want, String(input));
  });

  test('fmt follows the lower-case setting by Turkish rules, read at every call', () => {
    const { ui, rec } = setup();
    const cases = [
      ['IŞIK', 'IŞIK', 'ışık'],
      ['İNEK', 'İNEK', 'inek'],
      ['ÇİÇEK', 'ÇİÇEK', 'çiçek'],
      ['ALİ <TOP>', 'ALİ &lt;TOP&gt;', 'ali &lt;top&gt;'],
      [7, '7', '7'],
    ];
    for (const [input, off, on] of cases) {
      rec.settings.lowercase = false;
      assert.equal(ui.fmt(input), off);
      rec.settings.lowercase = true;
      assert.equal(ui.fmt(input), on);
    }
  });

  test('el builds the first element of trimmed markup without attaching it', () => {
    const { ui, document } = setup();
    const b = ui.el('  \n <button class="x">a</button><p>dropped</p> ');
    assert.equal(b.tagName, 'BUTTON');
    assert.equal(b.className, 'x');
    assert.equal(b.nextSibling, null);
    assert.equal(document.querySelector('.x'), null);
    assert.equal(ui.el('<tr><td>1</td></tr>').tagName, 'TR');
    assert.equal(ui.el('just text'), null);
  });

  test('$$ looks up in the page or below a root and gives a real list', () => {
    const { ui, document } = setup();
    document.body.insertAdjacentHTML('beforeend', '<div id="r"><i class="q">1</i><i class="q">2</i></div><i class="q">3</i>');
    const all = ui.$$('.q');
    assert.ok(Array.isArray(all));
    assert.deepEqual([...all].map((n) => n.textContent), ['1', '2', '3']);
    assert.deepEqual([...ui.$$('.q', document.getElementById('r'))].map((n) => n.textContent), ['1', '2']);
    assert.equal(ui.$$('.none').length, 0);
  });

  test('shuffle returns a new permutation, never touches its input, and is uniform', () => {
    const { ui } = setup();
    for (const list of [[], ['A'], ['A', 'B', 'C', 'D', 'E']]) {
      const copy = list.slice();
      const out = ui.shuffle(list);
      assert.notEqual(out, list);
      assert.deepEqual(list, copy);
      assert.deepEqual([...out].sort(), copy.slice().sort());
    }
    // Each of the six orders of three entries must come up about equally often;
    // a swap with any index (not 0..i) skews this far beyond the bound.
    const counts = {};
    for (let k = 0; k < 6000; k++) {
      const key = ui.shuffle(['a', 'b', 'c']).join('');
      counts[key] = (counts[key] || 0) + 1;
    }
    assert.equal(Object.keys(counts).length, 6);
    for (const [order, n] of Object.entries(counts)) assert.ok(Math.abs(n - 1000) < 120, order + ': ' + n);
  });

  test('pick draws every entry of a list', () => {
    const { ui } = setup();
    const seen = new Set();
    for (let k = 0; k < 200; k++) seen.add(ui.pick(['x', 'y', 'z']));
    assert.deepEqual([...seen].sort(), ['x', 'y', 'z']);
  });

  test('wait settles only when its time has passed', async () => {
    const { ui, clock } = setup();
    let done = false;
    ui.wait(500).then(() => { done = true; });
    await clock.tickAsync(499);
    assert.equal(done, false);
    await clock.tickAsync(1);
    assert.equal(done, true);
  });

  test('pic wraps the built-in drawing or the emoji in a span', () => {
    const { ui } = setup();
    assert.equal(ui.pic('svg:masa', 'big'), '<span class="pic big">' + MASA + '</span>');
    assert.equal(ui.pic('🐱'), '<span class="pic">🐱</span>');
    assert.equal(ui.pic('🌸', 'scene'), '<span class="pic scene">🌸</span>');
    // An unknown drawing shows an empty picture, never the raw name.
    assert.equal(ui.pic('svg:yok'), '<span class="pic"></span>');
  });

  test('with the real content tables: the table drawing and the fallback companion', () => {
    const rec = { child: { companion: 'ejderha' }, settings: {} };
    const { KZ, document } = loadGame({ upTo: 'ui', only: ['data', 'ui'], fakes: { store: { get: () => rec }, audio: {} } });
    const span = KZ.ui.el(KZ.ui.pic('svg:masa', 'big'));
    assert.equal(span.className, 'pic big');
    const svg = span.firstElementChild;
    assert.equal(svg.tagName.toLowerCase(), 'svg');
    assert.equal(svg.getAttribute('aria-label'), 'masa');
    assert.equal(svg.getAttribute('viewBox'), '0 0 100 80');
    assert.equal(span.children.length, 1);
    assert.equal(document.querySelector('svg'), null);
    assert.equal(KZ.ui.companion().id, 'kedi');
    rec.child.companion = 'panda';
    assert.equal(KZ.ui.companion().name, 'Bambu Panda');
  });

  test('companion is the chosen one, else the first of the list', () => {
    const { ui, rec } = setup();
    const cases = [['tilki', 'tilki'], ['kopek', 'kopek'], ['ejderha', 'kedi'], ['', 'kedi'], [undefined, 'kedi']];
    for (const [id, want] of cases) {
      rec.child.companion = id;
      assert.equal(ui.companion().id, want, String(id));
    }
    rec.child = undefined;
    assert.equal(ui.companion().id, 'kedi');
  });
});

describe('effects', () => {
  const COLOURS = ['#ff6b6b', '#ffd23f', '#5cc96b', '#2f80ed', '#9b5de5', '#ff9f1c', '#00c2c7'];

  test('confetti makes the asked number of pieces (90 for none) and removes them after 3800 ms', () => {
    const { ui, document, clock, window } = setup();
    for (const [n, want] of [[0, 90], [undefined, 90], [60, 60]]) {
      ui.confetti(n);
      const box = document.body.lastElementChild;
      assert.equal(box.className, 'confetti');
      const pieces = [...box.children];
      assert.equal(pieces.length, want);
      assert.ok(pieces.every((p) => p.tagName === 'I'));
      clock.tick(3799);
      assert.ok(box.isConnected);
      clock.tick(1);
      assert.equal(box.isConnected, false);
    }
    ui.confetti(400);
    const pieces = [...document.querySelector('.confetti').children];
    const hex = (c) => '#' + c.match(/\d+/g).map((x) => Number(x).toString(16).padStart(2, '0')).join('');
    const colours = new Set(pieces.map((p) => hex(window.getComputedStyle(p).backgroundColor || p.style.background)));
    assert.deepEqual([...colours].sort(), COLOURS.slice().sort());
    for (const p of pieces) {
      const left = parseFloat(p.style.left);
      const delay = parseFloat(p.style.animationDelay);
      const dur = parseFloat(p.style.animationDuration);
      const rot = parseFloat(p.style.transform.match(/rotate\(([\d.]+)deg\)/)[1]);
      assert.ok(p.style.left.endsWith('vw') && left >= 0 && left <= 100);
      assert.ok(delay >= 0 && delay <= 0.6);
      assert.ok(dur >= 1.8 && dur <= 3.2);
      assert.ok(rot >= 0 && rot <= 360);
    }
    const round = pieces.filter((p) => p.style.borderRadius === '50%').length;
    assert.ok(round > 80 && round < 160, 'about 30 % round pieces: ' + round);
  });

  test('flyStar does nothing without a start element or a star counter', () => {
    const { ui, document, clock } = setup();
    const from = document.createElement('button');
    document.body.appendChild(from);
    const before = document.body.children.length;
    ui.flyStar(from);
    document.body.insertAdjacentHTML('beforeend', '<span class="starbox"><b id="starCount">3</b></span>');
    ui.flyStar(null);
    assert.equal(document.body.children.length, before + 1);
    assert.equal(document.querySelector('.flystar'), null);
    clock.tick(2000);
  });

  test('flyStar flies from the centre of its start to the counter, then bumps the star box', () => {
    const { ui, document, clock } = setup();
    document.body.insertAdjacentHTML('beforeend', '<span class="starbox"><b id="starCount">3</b></span><button id="f">x</button>');
    const rect = (left, top, width, height) => () => ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top });
    document.getElementById('f').getBoundingClientRect = rect(100, 400, 200, 100);
    document.getElementById('starCount').getBoundingClientRect = rect(900, 20, 40, 30);
    ui.flyStar(document.getElementById('f'));
    const star = document.querySelector('.flystar');
    assert.equal(star.textContent, '⭐');
    assert.equal(star.style.left, '200px');
    assert.equal(star.style.top, '450px');
    assert.equal(star.style.transform, '');
    clock.tick(16);
    assert.equal(star.style.transform, 'translate(700px, -430px) scale(0.6)');
    assert.equal(star.style.opacity, '0.4');
    clock.tick(733);
    assert.ok(star.isConnected);
    const box = document.querySelector('.starbox');
    clock.tick(1);
    assert.equal(star.isConnected, false);
    assert.ok(box.classList.contains('bump'));
    clock.tick(399);
    assert.ok(box.classList.contains('bump'));
    clock.tick(1);
    assert.equal(box.classList.contains('bump'), false);
  });

  test('overlapping bumps keep the mark until the last one is over', () => {
    const { ui, document, clock } = setup();
    document.body.insertAdjacentHTML('beforeend', '<span class="starbox"><b id="starCount">3</b></span><button id="f">x</button>');
    const from = document.getElementById('f');
    const box = document.querySelector('.starbox');
    ui.flyStar(from);
    clock.tick(200);
    ui.flyStar(from);
    clock.tick(550 + 400); // first bump over, second one 200 ms in
    assert.ok(box.classList.contains('bump'));
    clock.tick(200);
    assert.equal(box.classList.contains('bump'), false);
  });
});

describe('dialogs', () => {
  const key = (window, target, k, extra = {}) =>
    target.dispatchEvent(new window.KeyboardEvent('keydown', Object.assign({ key: k, bubbles: true, cancelable: true }, extra)));
  const press = (window, target) => {
    target.dispatchEvent(new window.PointerEvent('pointerdown', { bubbles: true }));
    target.dispatchEvent(new window.MouseEvent('click', { bubbles: true }));
  };

  test('a default dialog has a close button and closes by it, the backdrop or Escape', () => {
    const { ui, document, window } = setup();
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();

    const m = ui.modal('<h2>Başlık</h2><button class="ok">Tamam</button>', { cls: 'glow' });
    assert.equal(m.el.className, 'modal-bg');
    assert.equal(m.el.parentNode, document.body);
    const box = m.el.firstElementChild;
    assert.equal(box.className, 'modal glow');
    const x = box.firstElementChild;
    assert.equal(x.className, 'modal-x');
    assert.equal(x.getAttribute('aria-label'), 'Kapat');
    assert.equal(x.textContent, '✕');
    assert.equal(x.nextElementSibling.tagName, 'H2');
    // Focus goes to the caller's first control.
    assert.equal(document.activeElement, box.querySelector('.ok'));

    press(window, box.querySelector('h2'));
    assert.ok(m.el.isConnected, 'a press inside the box leaves it open');
    press(window, x);
    assert.equal(m.el.isConnected, false);
    assert.equal(document.activeElement, opener, 'focus returns to where it was');
    m.close();

    const m2 = ui.modal('<p>a</p>');
    press(window, m2.el);
    assert.equal(m2.el.isConnected, false);

    const m3 = ui.modal('<p>b</p>');
    assert.equal(document.activeElement, m3.el.querySelector('.modal-x'));
    key(window, document.activeElement, 'Escape');
    assert.equal(m3.el.isConnected, false);
  });

  test('each dialog is named by its own first heading, also with several open; a heading\'s own id is kept', () => {
    const { ui, document } = setup();
    // The element that names the dialog, as its box's aria-labelledby points to it.
    const namer = (m) => {
      const by = m.el.querySelector('.modal').getAttribute('aria-labelledby');
      return by === null ? null : document.getElementById(by);
    };
    const cases = [
      ['<p>önce</p><h2>Yeni arkadaş!</h2><h3>alt</h3>', 'h2'],
      ['<div class="lpair" role="heading" aria-level="2" aria-label="M harfi">M m</div>', '.lpair'],
      ['<h2 id="ownTitle">Kendi adı</h2>', '#ownTitle'],
      ['<h3>Bir</h3>', 'h3'],
    ];
    const open = cases.map(([markup]) => ui.modal(markup));
    open.forEach((m, i) => assert.equal(namer(m), m.el.querySelector(cases[i][1]), cases[i][0]));
    assert.equal(namer(ui.modal('<p>başlıksız</p>')), null);
  });

  test('a dialog with close false has no close button and stays open on backdrop and Escape', () => {
    const { ui, document, window } = setup();
    const m = ui.modal('<p>Bekle</p>', { close: false });
    assert.equal(m.el.querySelector('.modal-x'), null);
    press(window, m.el);
    key(window, document.body, 'Escape');
    assert.ok(m.el.isConnected);
    assert.ok(m.el.contains(document.activeElement), 'focus is inside the dialog');
    m.close();
    m.close();
    assert.equal(document.querySelector('.modal-bg'), null);
  });

  test('a press begun in the box and released on the backdrop does not close', () => {
    const { ui, window } = setup();
    const m = ui.modal('<input class="inp">');
    m.el.querySelector('.inp').dispatchEvent(new window.PointerEvent('pointerdown', { bubbles: true }));
    m.el.dispatchEvent(new window.MouseEvent('click', { bubbles: true }));
    assert.ok(m.el.isConnected);
  });

  test('Escape closes only the top dialog; a dialog removed by navigation stops listening', () => {
    const { ui, document, window } = setup();
    const a = ui.modal('<p>a</p>');
    const b = ui.modal('<p>b</p>');
    key(window, document.body, 'Escape');
    assert.equal(b.el.isConnected, false);
    assert.ok(a.el.isConnected);
    // Navigation removes backdrops directly.
    document.querySelectorAll('.modal-bg').forEach((n) => n.remove());
    const c = ui.modal('<p>c</p>', { close: false });
    key(window, document.body, 'Escape');
    assert.ok(c.el.isConnected);
  });

  test('Tab keeps the focus inside the top dialog', () => {
    const { ui, document, window } = setup();
    const m = ui.modal('<button class="a">A</button><button class="b">B</button>');
    const x = m.el.querySelector('.modal-x');
    const b = m.el.querySelector('.b');
    b.focus();
    key(window, b, 'Tab');
    assert.equal(document.activeElement, x);
    key(window, x, 'Tab', { shiftKey: true });
    assert.equal(document.activeElement, b);
  });
});

// A stand-in for the question's answer function: the replies are given in
// order, the calls are recorded.
function fakeApi(replies, log) {
  const calls = [];
  return {
    calls,
    answer(ok, hold) {
      calls.push([ok, hold]);
      if (log) log.push('answer:' + ok);
      return ok ? 'ok' : replies.shift();
    },
  };
}

describe('choice grid', () => {
  test('builds one button per option, in order, with the caller markup', () => {
    const { ui, document } = setup();
    const area = document.createElement('div');
    const grid = ui.options(area, ['MA', 'SA', 'KA'], (v) => '<b>' + ui.esc(v) + '</b>', 'SA', fakeApi([]), { cls: 'syls' });
    assert.equal(grid.parentNode, area);
    assert.equal(grid.className, 'opts syls');
    const btns = [...grid.children];
    assert.deepEqual(btns.map((b) => [b.tagName, b.type, b.className, b.innerHTML]), [
      ['BUTTON', 'button', 'opt', '<b>MA</b>'],
      ['BUTTON', 'button', 'opt', '<b>SA</b>'],
      ['BUTTON', 'button', 'opt', '<b>KA</b>'],
    ]);
  });

  test('two options, two tries: after one wrong press only the right button is enabled', () => {
    const { ui, document, tones } = setup();
    const area = document.createElement('div');
    const api = fakeApi(['retry']);
    const wrong = [];
    const hold = Promise.resolve();
    const grid = ui.options(area, ['LA', 'LE'], (v) => v, 'LE', api, {
      onWrong: (v) => wrong.push(v),
      onCorrect: (b) => { assert.ok(b.classList.contains('yes'), 'marked before the report'); return hold; },
    });
    const [la, le] = grid.children;
    la.click();
    assert.ok(la.classList.contains('nope'));
    assert.equal(la.disabled, true);
    assert.equal(le.disabled, false);
    assert.deepEqual(tones, ['no']);
    assert.deepEqual(wrong, ['LA']);
    assert.deepEqual(api.calls, [[false, undefined]]);

    le.click();
    assert.ok(le.classList.contains('yes'));
    assert.equal(api.calls.length, 2);
    assert.equal(api.calls[1][0], true);
    assert.equal(api.calls[1][1], hold);
    assert.deepEqual(tones, ['no'], 'a right press sounds nothing');

    // Complete: nothing reacts any more.
    la.disabled = false;
    la.click();
    le.click();
    assert.equal(api.calls.length, 2);
    assert.deepEqual(tones, ['no']);
  });

  test('a wrong last try fades, sounds, calls onWrong, reports, marks the right one, then onReveal', () => {
    const { ui, document, tones } = setup();
    const log = [];
    tones.push = (n) => log.push('tone:' + n);
    const area = document.createElement('div');
    const api = fakeApi(['reveal'], log);
    let grid;
    grid = ui.options(area, ['A', 'E', 'I'], (v) => v, 'E', api, {
      onWrong: (v) => log.push('wrong:' + v + ':' + grid.children[0].className),
      onReveal: (...args) => log.push('reveal:' + args.length + ':' + grid.children[1].className),
    });
    grid.children[0].click();
    assert.deepEqual(log, ['tone:no', 'wrong:A:opt nope', 'answer:false', 'reveal:0:opt yes reveal']);
    grid.children[2].click();
    assert.equal(grid.children[2].className, 'opt', 'complete after a reveal');
    assert.equal(api.calls.length, 1);
  });

  test('a closed question changes nothing beyond the faded button; values compare strictly', () => {
    const { ui, document } = setup();
    const area = document.createElement('div');
    const api = fakeApi(['closed', 'retry']);
    let revealed = 0;
    const grid = ui.options(area, ['1', 1, 2], (v) => String(v), 1, api, { onReveal: () => revealed++ });
    grid.children[0].click();
    assert.deepEqual([...grid.children].map((b) => b.className), ['opt nope', 'opt', 'opt']);
    assert.equal(revealed, 0);
    grid.children[2].click();
    assert.equal(api.calls.length, 2, 'still open after a closed reply');
    grid.children[1].click();
    assert.ok(grid.children[1].classList.contains('yes'));
    assert.equal(api.calls[2][0], true);
  });

  test('a throwing game callback still lets the answer be reported', () => {
    const { ui, document, logs } = setup();
    const area = document.createElement('div');
    const api = fakeApi(['retry']);
    const grid = ui.options(area, ['A', 'B'], (v) => v, 'B', api, {
      onWrong: () => { throw new Error('konuşma'); },
      onCorrect: () => { throw new Error('konuşma'); },
    });
    grid.children[0].click();
    grid.children[1].click();
    assert.deepEqual(api.calls, [[false, undefined], [true, undefined]]);
    assert.equal(logs.error.length, 2);
  });
});

describe('tile board', () => {
  // A board in the page with recorded plays and judgements. replies: what
  // onDone returns for wrong arrangements, in order.
  function board(conf, opts = {}) {
    const g = setup(opts);
    const root = g.document.createElement('div');
    root.className = 'board';
    g.document.body.appendChild(root);
    const plays = [];
    const done = [];
    const replies = (opts.replies || []).slice();
    const tb = g.ui.tileBoard(root, Object.assign({
      onPlay: (v) => plays.push(v),
      onDone: (ok) => {
        done.push(ok);
        const r = ok ? undefined : replies.shift() || 'retry';
        if (r === 'reveal' && opts.revealOnDone !== false) tb.reveal();
        return r;
      },
    }, conf));
    const slots = () => [...root.querySelectorAll('.slot')];
    const tray = () => root.querySelector('.tb-tray');
    const tilesEls = () => [...root.querySelectorAll('.tile')];
    // The n-th tile (in page order) that bears a label.
    const tile = (label, n = 0) => tilesEls().filter((t) => t.textContent === label)[n];
    // What stands where: each slot's label (or null), then the tray's labels.
    const state = () => ({
      slots: slots().map((s) => (s.firstElementChild ? s.firstElementChild.textContent : null)),
      tray: [...tray().children].map((t) => t.textContent),
    });
    return Object.assign(g, { root, tb, plays, done, slots, tray, tilesEls, tile, state });
  }

  // Pointer gestures as jsdom can give them; elementFromPoint answers from a
  // map of points to elements, as the layout would.
  function pointer(g) {
    const targets = new Map();
    g.document.elementFromPoint = (x, y) => targets.get(x + ',' + y) || g.document.body;
    const fire = (node, type, x, y, extra = {}) =>
      node.dispatchEvent(new g.window.PointerEvent(type, Object.assign({
        bubbles: true, cancelable: true, clientX: x, clientY: y, pointerId: 1, pointerType: 'mouse', button: 0,
      }, extra)));
    return {
      at(x, y, node) { targets.set(x + ',' + y, node); },
      down: (node, x, y, extra) => fire(node, 'pointerdown', x, y, extra),
      move: (node, x, y, extra) => fire(node, 'pointermove', x, y, extra),
      up: (node, x, y, extra) => fire(node, 'pointerup', x, y, extra),
      cancel: (node, x, y, extra) => fire(node, 'pointercancel', x, y, extra),
      // Picks up a tile, moves it well past the threshold and lets go over `target`.
      drag(tile, target) {
        this.at(500, 500, target);
        this.down(tile, 10, 10);
        this.move(tile, 40, 40);
        this.move(tile, 500, 500);
        this.up(tile, 500, 500);
      },
    };
  }

  test('markup: board with its content before the slots, then the tray with every tile in order', () => {
    const g = board({ answer: ['KE', 'Dİ'], tiles: ['Dİ', 'KE', 'LA'], boardClass: 'train', slotClass: 'wagon-slot', tileClass: 'wagon', before: '<span class="loco">🚂</span>' },
      { rec: { settings: { lowercase: true } } });
    const [tb, tray] = g.root.children;
    assert.equal(g.root.children.length, 2);
    assert.equal(tb.className, 'tb train');
    assert.equal(tb.firstElementChild.className, 'loco');
    assert.equal(tb.children[1].className, 'tb-slots');
    assert.deepEqual(g.slots().map((s) => [s.className, s.dataset.i]), [['slot wagon-slot', '0'], ['slot wagon-slot', '1']]);
    assert.equal(tray.className, 'tb-tray');
    assert.deepEqual(g.tilesEls().map((t) => [t.tagName, t.type, t.className, t.textContent]),
      [['BUTTON', 'button', 'tile wagon', 'di'], ['BUTTON', 'button', 'tile wagon', 'ke'], ['BUTTON', 'button', 'tile wagon', 'la']]);
    // Labels are in display case, judging is on the values.
    const [di, ke] = g.tilesEls();
    ke.click();
    di.click();
    g.clock.tick(250);
    assert.deepEqual(g.done, [true]);
  });

  test('taps fill the first empty slot with a drop tone and send a placed tile back without one', () => {
    const g = board({ answer: ['A', 'B', 'C'], tiles: ['C', 'A', 'B'] });
    const [c, a] = g.tilesEls();
    a.click();
    assert.deepEqual(g.state(), { slots: ['A', null, null], tray: ['C', 'B'] });
    c.click();
    assert.deepEqual(g.state(), { slots: ['A', 'C', null], tray: ['B'] });
    assert.deepEqual(g.tones, ['drop', 'drop']);
    a.click();
    assert.deepEqual(g.state(), { slots: [null, 'C', null], tray: ['B', 'A'] });
    assert.deepEqual(g.tones, ['drop', 'drop']);
    assert.deepEqual(g.plays, ['A', 'C', 'A']);
    assert.deepEqual(g.done, []);
  });

  test('equal-valued tiles are interchangeable; a right board locks for good after 250 ms', () => {
    const g = board({ answer: ['BA', 'BA', 'NA'], tiles: ['NA', 'BA', 'BA'] });
    const [na, ba1, ba2] = g.tilesEls();
    ba2.click();
    ba1.click();
    na.click();
    g.clock.tick(249);
    assert.deepEqual(g.done, []);
    assert.ok(g.slots().every((s) => !s.classList.contains('good')));
    g.clock.tick(1);
    assert.deepEqual(g.done, [true]);
    assert.ok(g.slots().every((s) => s.classList.contains('good')));
    g.clock.tick(5000);
    na.click();
    assert.deepEqual(g.state().slots, ['BA', 'BA', 'NA'], 'locked after success');
    assert.deepEqual(g.plays, ['BA', 'BA', 'NA']);
  });

  test('a wrong arrangement: bad marks for 750 ms, then only the wrong tiles go back, in slot order', () => {
    const g = board({ answer: ['MA', 'SA', 'KA', 'LA'], tiles: ['KA', 'SA', 'LA', 'MA', 'XX'] }, { replies: ['retry'] });
    const [ka, sa, la, ma] = g.tilesEls();
    for (const t of [ka, sa, ma, la]) t.click();
    assert.deepEqual(g.state().slots, ['KA', 'SA', 'MA', 'LA']);
    g.clock.tick(100);
    ka.click(); // locked: ignored
    assert.deepEqual(g.plays, ['KA', 'SA', 'MA', 'LA']);
    g.clock.tick(150);
    assert.deepEqual(g.done, [false]);
    assert.deepEqual(g.slots().map((s) => s.classList.contains('bad')), [true, false, true, false]);
    g.clock.tick(749);
    assert.deepEqual(g.state().slots, ['KA', 'SA', 'MA', 'LA']);
    g.clock.tick(1);
    assert.deepEqual(g.state(), { slots: [null, 'SA', null, 'LA'], tray: ['XX', 'KA', 'MA'] });
    assert.ok(g.slots().every((s) => !s.classList.contains('bad')));
    ma.click();
    assert.deepEqual(g.state().slots, ['MA', 'SA', null, 'LA'], 'unlocked again');
  });

  test('a closed reply to a wrong arrangement still sends the wrong tiles back and unlocks', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['B', 'A'] }, { replies: ['closed'] });
    const [b, a] = g.tilesEls();
    b.click();
    a.click();
    g.clock.tick(1000);
    assert.deepEqual(g.state(), { slots: [null, null], tray: ['B', 'A'] });
    a.click();
    assert.deepEqual(g.state().slots, ['A', null]);
  });

  test('reveal: fixed tile kept, right tiles in order, extras left in the tray, no tone, locked for good', () => {
    const g = board({ answer: ['KA', 'LE', 'M'], tiles: ['M', 'LE', 'KA', 'KA', 'Z'], prefill: 1 }, { replies: ['reveal'] });
    const fixedKa = g.tile('KA');
    assert.ok(fixedKa.classList.contains('fixed'));
    const [m, ka2, z] = [g.tile('M'), g.tile('KA', 1), g.tile('Z')];
    z.click();
    m.click();
    assert.deepEqual(g.state().slots, ['KA', 'Z', 'M']);
    g.tones.length = 0;
    g.clock.tick(250);
    // onDone got "reveal" and the game revealed at once.
    assert.deepEqual(g.done, [false]);
    assert.deepEqual(g.state(), { slots: ['KA', 'LE', 'M'], tray: ['KA', 'Z'] });
    assert.ok(g.slots().every((s) => s.classList.contains('good') && s.classList.contains('reveal')));
    assert.deepEqual(g.tones, []);
    g.clock.tick(750);
    assert.deepEqual(g.state(), { slots: ['KA', 'LE', 'M'], tray: ['KA', 'Z'] }, 'the reveal stays');
    assert.ok(g.slots().every((s) => !s.classList.contains('bad')));
    ka2.click();
    m.click();
    assert.deepEqual(g.state(), { slots: ['KA', 'LE', 'M'], tray: ['KA', 'Z'] });
    assert.equal(g.slots()[0].firstElementChild, fixedKa);
    assert.equal(g.plays.length, 2);
  });

  test('reveal called on an untouched board fills every slot from the tile list', () => {
    const g = board({ answer: ['O', 'KUL'], tiles: ['KUL', 'XA', 'O'] });
    g.tb.reveal();
    assert.deepEqual(g.state(), { slots: ['O', 'KUL'], tray: ['XA'] });
    assert.deepEqual(g.done, []);
    assert.deepEqual(g.plays, []);
  });

  test('a fixed tile cannot be tapped, picked up, displaced or sent back', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['B', 'A', 'A'], prefill: 1 }, { replies: ['retry'] });
    const p = pointer(g);
    const [fixedA, b, a2] = g.tilesEls();
    assert.ok(fixedA.classList.contains('fixed'));
    assert.deepEqual(g.state(), { slots: ['A', null], tray: ['B', 'A'] });
    fixedA.click();
    p.down(fixedA, 0, 0);
    p.move(fixedA, 50, 50);
    p.up(fixedA, 50, 50);
    assert.equal(g.document.querySelector('.dragging'), null);
    assert.deepEqual(g.plays, []);
    // Dropping on the fixed slot leaves the dragged tile where it was.
    p.drag(b, g.slots()[0]);
    assert.deepEqual(g.state(), { slots: ['A', null], tray: ['B', 'A'] });
    assert.deepEqual(g.plays, ['B']);
    assert.deepEqual(g.tones, []);
    // A wrong board sends back only the movable tiles.
    a2.click();
    g.clock.tick(1000);
    assert.deepEqual(g.state(), { slots: ['A', null], tray: ['B', 'A'] });
    assert.equal(g.slots()[0].firstElementChild, fixedA);
  });

  test('prefill with no matching tile leaves the slot empty', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['B'], prefill: 2 });
    assert.deepEqual(g.state(), { slots: [null, 'B'], tray: [] });
  });

  test('a move of exactly 10 px is a tap, 11 px begins a drag', () => {
    const cases = [
      { dx: 6, dy: 8, drag: false }, // 10 px
      { dx: 10, dy: 0, drag: false },
      { dx: 11, dy: 0, drag: true },
      { dx: 8, dy: 8, drag: true }, // 11.3 px
    ];
    for (const c of cases) {
      const g = board({ answer: ['A', 'B'], tiles: ['A', 'B'] });
      const p = pointer(g);
      const [a] = g.tilesEls();
      p.down(a, 100, 100);
      p.move(a, 100 + c.dx, 100 + c.dy);
      const copy = g.document.querySelector('.dragging');
      assert.equal(!!copy, c.drag, JSON.stringify(c));
      if (c.drag) {
        assert.equal(copy.parentNode, g.document.body);
        assert.equal(copy.className, 'tile dragging');
        assert.equal(copy.textContent, 'A');
        assert.ok(a.classList.contains('ghost'));
        assert.equal(copy.style.left, (100 + c.dx) + 'px');
        p.move(a, 300, 260);
        assert.equal(copy.style.left, '300px');
        assert.equal(copy.style.top, '260px');
      }
      // Released over nothing: a tap fills slot 0, a drag returns to the tray.
      p.up(a, 100 + c.dx, 100 + c.dy);
      assert.equal(g.document.querySelector('.dragging'), null);
      assert.equal(a.classList.contains('ghost'), false);
      assert.deepEqual(g.state().slots, c.drag ? [null, null] : ['A', null], JSON.stringify(c));
      assert.deepEqual(g.plays, ['A']);
    }
  });

  test('dragging: onto the own slot is silent but plays; between slots swaps; from the tray displaces', () => {
    const g = board({ answer: ['A', 'B', 'C'], tiles: ['A', 'B', 'C', 'D'] });
    const p = pointer(g);
    const [a, b, c, d] = g.tilesEls();
    p.drag(a, g.slots()[2]);
    p.drag(b, g.slots()[0]);
    assert.deepEqual(g.state(), { slots: ['B', null, 'A'], tray: ['C', 'D'] });
    assert.deepEqual(g.tones, ['drop', 'drop']);

    // Onto its own slot, released over the tile itself.
    p.drag(a, a);
    assert.deepEqual(g.state().slots, ['B', null, 'A']);
    assert.deepEqual(g.tones, ['drop', 'drop']);
    assert.deepEqual(g.plays, ['A', 'B', 'A']);

    // Slot to occupied slot: the two swap.
    p.drag(a, g.slots()[0].firstElementChild);
    assert.deepEqual(g.state(), { slots: ['A', null, 'B'], tray: ['C', 'D'] });

    // Tray to occupied slot: the occupant goes to the end of the tray.
    p.drag(c, g.slots()[2]);
    assert.deepEqual(g.state(), { slots: ['A', null, 'C'], tray: ['D', 'B'] });

    // A slot's tile dropped outside every slot goes back to the tray.
    p.drag(a, g.document.body);
    assert.deepEqual(g.state(), { slots: [null, null, 'C'], tray: ['D', 'B', 'A'] });
    // A tray tile dropped outside stays in its place in the tray.
    p.drag(d, g.root.querySelector('.tb-tray'));
    assert.deepEqual(g.state().tray, ['D', 'B', 'A']);
    assert.deepEqual(g.tones, ['drop', 'drop', 'drop', 'drop']);
  });

  test('a slot of another board is no target', () => {
    const g = board({ answer: ['A'], tiles: ['A'] });
    const other = g.document.createElement('div');
    g.document.body.appendChild(other);
    g.ui.tileBoard(other, { answer: ['A'], tiles: [] });
    const p = pointer(g);
    p.drag(g.tilesEls()[0], other.querySelector('.slot'));
    assert.deepEqual(g.state(), { slots: [null], tray: ['A'] });
  });

  test('a completed drag runs the judgement like a tap', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['B', 'A'] });
    const p = pointer(g);
    const [b, a] = g.tilesEls();
    p.drag(b, g.slots()[1]);
    p.drag(a, g.slots()[0]);
    g.clock.tick(250);
    assert.deepEqual(g.done, [true]);
    // A locked board refuses new gestures.
    p.down(a, 0, 0);
    p.move(a, 40, 40);
    assert.equal(g.document.querySelector('.dragging'), null);
  });

  test('pointer cancel: nothing without a drag, a drop at the last point during one', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['A', 'B'] });
    const p = pointer(g);
    const [a] = g.tilesEls();
    p.down(a, 0, 0);
    p.cancel(a, 0, 0);
    assert.deepEqual(g.state().slots, [null, null]);
    assert.deepEqual(g.plays, []);
    p.at(300, 300, g.slots()[1]);
    p.down(a, 0, 0);
    p.move(a, 300, 300);
    p.cancel(a, 0, 0);
    assert.equal(g.document.querySelector('.dragging'), null);
    assert.deepEqual(g.state().slots, [null, 'A']);
    assert.deepEqual(g.plays, ['A']);
  });

  test('a second pointer neither starts a second gesture on the tile nor ends the first', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['A', 'B'] });
    const p = pointer(g);
    const [a] = g.tilesEls();
    p.at(300, 300, g.slots()[1]);
    p.down(a, 0, 0);
    p.down(a, 5, 5, { pointerId: 2 });
    p.move(a, 300, 300);
    p.up(a, 5, 5, { pointerId: 2 });
    assert.ok(g.document.querySelector('.dragging'));
    p.up(a, 300, 300);
    assert.deepEqual(g.state().slots, [null, 'A']);
    assert.deepEqual(g.plays, ['A']);
  });

  test('a drop that lands after the board locked leaves the tile where it was', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['A', 'B', 'C'] }, { replies: ['retry'] });
    const p = pointer(g);
    const [a, b, c] = g.tilesEls();
    p.at(300, 300, g.slots()[0]);
    p.down(c, 0, 0, { pointerId: 7 });
    p.move(c, 300, 300, { pointerId: 7 });
    b.click();
    a.click(); // complete: locks
    p.up(c, 300, 300, { pointerId: 7 });
    assert.equal(g.document.querySelector('.dragging'), null);
    assert.deepEqual(g.state(), { slots: ['B', 'A'], tray: ['C'] });
    g.clock.tick(250);
    assert.deepEqual(g.done, [false]);
  });

  test('a drag whose board is taken away mid-gesture leaves no floating copy behind', () => {
    const g = board({ answer: ['A'], tiles: ['A'] });
    const p = pointer(g);
    const [a] = g.tilesEls();
    p.down(a, 0, 0);
    p.move(a, 50, 50);
    g.root.remove();
    p.up(g.document.body, 50, 50);
    assert.equal(g.document.querySelector('.dragging'), null);
    assert.deepEqual(g.plays, []);
  });

  test('a scripted or keyboard click taps; a mouse click after a pointer release does not tap twice', () => {
    const g = board({ answer: ['A', 'B'], tiles: ['A', 'B'] });
    const p = pointer(g);
    const [a, b] = g.tilesEls();
    p.down(a, 5, 5);
    p.up(a, 5, 5);
    a.dispatchEvent(new g.window.MouseEvent('click', { bubbles: true, detail: 1 }));
    assert.deepEqual(g.state().slots, ['A', null]);
    b.focus();
    b.dispatchEvent(new g.window.MouseEvent('click', { bubbles: true, detail: 0 }));
    assert.deepEqual(g.state().slots, ['A', 'B']);
    assert.equal(g.document.activeElement, b, 'the moved tile keeps the keyboard focus');
  });

  test('a throwing onPlay does not stop the judgement', async () => {
    const g = board({ answer: ['A'], tiles: ['A'], onPlay: () => { throw new Error('ses'); } });
    g.tilesEls()[0].click();
    g.clock.tick(250);
    await flush();
    assert.deepEqual(g.done, [true]);
  });
});
