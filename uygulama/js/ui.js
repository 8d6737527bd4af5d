(function () {
  'use strict';
  var KZ = window.KZ = window.KZ || {};

  // ---------------------------------------------------------------- lookups

  function $$(sel, root) {
    return Array.prototype.slice.call((root || document).querySelectorAll(sel));
  }

  // A template parses any fragment (table rows included) without running it.
  function el(html) {
    var t = document.createElement('template');
    t.innerHTML = String(html == null ? '' : html).trim();
    var first = t.content.firstElementChild;
    return first ? document.adoptNode(first) : null;
  }

  // ----------------------------------------------------------------- random

  function shuffle(list) {
    return KZ.data.shuffle(list);
  }

  function pick(list) {
    return list[Math.floor(Math.random() * list.length)];
  }

  function wait(ms) {
    return new Promise(function (resolve) { setTimeout(resolve, ms); });
  }

  // ------------------------------------------------------------------- text

  var ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', '\'': '&#39;' };

  // A missing value shows as nothing rather than as the word "undefined".
  function text(v) {
    return v == null ? '' : String(v);
  }

  function esc(v) {
    return text(v).replace(/[&<>"']/g, function (c) { return ENTITIES[c]; });
  }

  // ----------------------------------------------------------------- markup

  // A piece of markup that its maker vouched for: built by html, or marked
  // with trusted where a fixed or already escaped text is made. Builders place
  // a fragment as markup; every other value they get is shown as text.
  function Markup(s) {
    this.html = s;
  }
  Markup.prototype.toString = function () { return this.html; };

  function trusted(s) {
    return s instanceof Markup ? s : new Markup(text(s));
  }

  // One value in markup: a fragment as it is, a list entry by entry, anything
  // else as escaped text.
  function markup(v) {
    if (v instanceof Markup) return v.html;
    if (Array.isArray(v)) return v.map(markup).join('');
    return esc(v);
  }

  // The one way the game writes markup: html`<b>${name}</b>` escapes name.
  function html(strings) {
    var out = strings[0];
    for (var i = 1; i < strings.length; i++) out += markup(arguments[i]) + strings[i];
    return new Markup(out);
  }

  // A dialog's content, the board's lead-in and a choice's label are documented
  // as markup: a bare string stays markup there, as it always was; the game
  // passes fragments.
  function given(v) {
    return typeof v === 'string' ? trusted(v) : v;
  }
  function markupOrString(v) {
    return markup(given(v));
  }

  function record() {
    try {
      return KZ.store && KZ.store.get ? KZ.store.get() : null;
    } catch (e) {
      return null;
    }
  }

  function lowerTr(s) {
    return KZ.data.lowerTr(s);
  }

  function fmt(v) {
    var rec = record();
    var s = text(v);
    if (rec && rec.settings && rec.settings.lowercase) s = lowerTr(s);
    return esc(s);
  }

  // The locative suffix follows the number as it is spoken: "6'da" (altı),
  // "7'de" (yedi), "40'ta" (kırk): the last word said decides, a digit,
  // else a tens word, else yüz or bin ('de'), else milyon or milyar ('da').
  var DIGIT_LOC = ['', 'de', 'de', 'te', 'te', 'te', 'da', 'de', 'de', 'da'];
  var TENS_LOC = ['', 'da', 'de', 'da', 'ta', 'de', 'ta', 'te', 'de', 'da'];
  function locative(n) {
    var s = String(Math.abs(Math.trunc(Number(n))));
    if (!/^\d+$/.test(s)) return String(n);
    var suffix;
    var v = Number(s);
    if (v === 0) suffix = 'da';
    else if (v % 10) suffix = DIGIT_LOC[v % 10];
    else if (v % 100) suffix = TENS_LOC[(v % 100) / 10];
    else if (v % 1e6) suffix = 'de';
    else suffix = 'da';
    return String(n) + '\'' + suffix;
  }

  function pic(p, cls) {
    var s = text(p);
    var inner = s;
    if (s.indexOf('svg:') === 0) {
      // The built-in drawings are the content's own markup.
      var table = (KZ.data && KZ.data.SVG) || {};
      var name = s.slice(4);
      inner = trusted(Object.prototype.hasOwnProperty.call(table, name) ? table[name] : '');
    }
    // Emoji pass through escaping unchanged; anything else cannot become markup.
    return String(html`<span class="${withClass('pic', cls)}">${inner}</span>`);
  }

  // The companion with the given id, else the first one.
  function companionOf(id) {
    var list = (KZ.data && KZ.data.CHARACTERS) || [];
    for (var i = 0; i < list.length; i++) {
      if (list[i].id === id) return list[i];
    }
    return list[0];
  }

  // The current child's companion.
  function companion() {
    var rec = record();
    return companionOf(rec && rec.child ? rec.child.companion : null);
  }

  function sfx(name) {
    try {
      if (KZ.audio && KZ.audio.sfx) KZ.audio.sfx(name);
    } catch (e) { /* a tone is never worth a broken answer */ }
  }

  // A throwing game callback must not leave the question without a report.
  function call(fn) {
    if (typeof fn !== 'function') return undefined;
    try {
      return fn.apply(null, Array.prototype.slice.call(arguments, 1));
    } catch (e) {
      console.error(e);
      return undefined;
    }
  }

  // ---------------------------------------------------------------- effects

  var COLOURS = ['#ff6b6b', '#ffd23f', '#5cc96b', '#2f80ed', '#9b5de5', '#ff9f1c', '#00c2c7'];

  function confetti(n) {
    var count = Number(n) || 90;
    var box = document.createElement('div');
    box.className = 'confetti';
    box.setAttribute('aria-hidden', 'true');
    for (var k = 0; k < count; k++) {
      var piece = document.createElement('i');
      var st = piece.style;
      st.left = (Math.random() * 100) + 'vw';
      st.background = COLOURS[Math.floor(Math.random() * COLOURS.length)];
      st.animationDelay = (Math.random() * 0.6) + 's';
      st.animationDuration = (1.8 + Math.random() * 1.4) + 's';
      st.transform = 'rotate(' + (Math.random() * 360) + 'deg)';
      if (Math.random() < 0.3) st.borderRadius = '50%';
      box.appendChild(piece);
    }
    document.body.appendChild(box);
    setTimeout(function () { box.remove(); }, 3800);
  }

  // Bumps overlap when stars land in quick succession; the mark stays until
  // the last one's 400 ms are over instead of being cut by the first.
  var bumps = new WeakMap();

  function bump(box) {
    bumps.set(box, (bumps.get(box) || 0) + 1);
    box.classList.add('bump');
    setTimeout(function () {
      var left = (bumps.get(box) || 1) - 1;
      bumps.set(box, left);
      if (!left) box.classList.remove('bump');
    }, 400);
  }

  function flyStar(fromEl) {
    var counter = document.getElementById('starCount');
    if (!fromEl || !counter) return;
    var a = fromEl.getBoundingClientRect();
    var b = counter.getBoundingClientRect();
    var x = a.left + a.width / 2;
    var y = a.top + a.height / 2;
    var star = document.createElement('div');
    star.className = 'flystar';
    star.setAttribute('aria-hidden', 'true');
    star.textContent = '⭐';
    star.style.left = x + 'px';
    star.style.top = y + 'px';
    document.body.appendChild(star);
    requestAnimationFrame(function () {
      star.style.transform = 'translate(' + (b.left - x) + 'px, ' + (b.top - y) + 'px) scale(0.6)';
      star.style.opacity = '0.4';
    });
    setTimeout(function () {
      star.remove();
      if (counter.parentElement) bump(counter.parentElement);
    }, 750);
  }

  // ---------------------------------------------------------------- dialogs

  var FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]):not([type="hidden"]), ' +
    'select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

  function focusables(root) {
    return $$(FOCUSABLE, root).filter(function (n) { return !n.hidden; });
  }

  function topDialog() {
    var all = $$('body > .modal-bg');
    return all[all.length - 1];
  }

  // The backdrop and the box: the close button first unless the dialog must
  // be answered, then the caller's content.
  function dialogElements(content, conf, closable) {
    var bg = document.createElement('div');
    bg.className = 'modal-bg';
    var box = document.createElement('div');
    box.className = 'modal' + (conf.cls ? ' ' + conf.cls : '');
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    box.tabIndex = -1;
    var x = null;
    if (closable) {
      x = document.createElement('button');
      x.type = 'button';
      x.className = 'modal-x';
      x.setAttribute('aria-label', 'Kapat');
      x.textContent = '✕';
      box.appendChild(x);
    }
    box.insertAdjacentHTML('beforeend', markupOrString(content));
    nameByHeading(box);
    bg.appendChild(box);
    return { bg: bg, box: box, x: x };
  }

  // A screen reader announces a dialog by its name as it opens; every dialog's
  // name is its own heading, so a caller writes the heading and nothing more.
  var dialogCount = 0;
  function nameByHeading(box) {
    if (box.hasAttribute('aria-labelledby') || box.hasAttribute('aria-label')) return;
    var head = box.querySelector('h1, h2, h3, h4, h5, h6, [role="heading"]');
    if (!head) return;
    if (!head.id) head.id = 'kz-dialog-title-' + (++dialogCount);
    box.setAttribute('aria-labelledby', head.id);
  }

  // Keeps keyboard focus inside the dialog while it is the top one.
  function keepTabInside(e, box) {
    var list = focusables(box);
    if (!list.length) {
      e.preventDefault();
      box.focus({ preventScroll: true });
      return;
    }
    var first = list[0];
    var last = list[list.length - 1];
    var active = document.activeElement;
    if (e.shiftKey && (active === first || !box.contains(active) || active === box)) {
      e.preventDefault();
      last.focus();
    } else if (!e.shiftKey && (active === last || !box.contains(active))) {
      e.preventDefault();
      first.focus();
    }
  }

  function modal(content, conf) {
    conf = conf || {};
    var closable = conf.close !== false;
    var d = dialogElements(content, conf, closable);
    var bg = d.bg;
    var before = document.activeElement;
    var closed = false;
    // A press that began inside the box and was released on the backdrop
    // (selecting text in a field, say) must not throw the dialog away.
    var downInside = false;

    function close() {
      if (closed) return;
      closed = true;
      document.removeEventListener('keydown', onKey, true);
      bg.remove();
      if (before && before !== document.body && before.isConnected && typeof before.focus === 'function') {
        before.focus({ preventScroll: true });
      }
    }

    function onKey(e) {
      if (!bg.isConnected) {
        // Removed by navigation rather than through close.
        document.removeEventListener('keydown', onKey, true);
        return;
      }
      if (topDialog() !== bg) return;
      if (e.key === 'Escape' || e.key === 'Esc') {
        if (closable) {
          e.preventDefault();
          e.stopPropagation();
          close();
        }
      } else if (e.key === 'Tab') {
        keepTabInside(e, d.box);
      }
    }

    bg.addEventListener('pointerdown', function (e) { downInside = e.target !== bg; });
    bg.addEventListener('click', function (e) {
      var inside = downInside;
      downInside = false;
      if (e.target === bg && closable && !inside) close();
    });
    if (d.x) d.x.addEventListener('click', close);
    document.addEventListener('keydown', onKey, true);
    document.body.appendChild(bg);

    // The caller's first control gets the focus; the close button only when
    // the content has none.
    var targets = focusables(d.box).filter(function (n) { return n !== d.x; });
    var target = targets[0] || d.x || d.box;
    target.focus({ preventScroll: true });

    return { el: bg, close: close };
  }

  // ------------------------------------------- a record that cannot be written

  // The child plays on when the record cannot be written; the adult must know
  // that what the child earns now lasts only until the page closes.
  var SAVE_TROUBLE = {
    space: '⚠️ İlerleme kaydedilemiyor: cihazda yer kalmadı. Veli panelinden yedeği indirin.',
    other: '⚠️ İlerleme kaydedilemiyor: tarayıcı kayıt yapılmasına izin vermiyor. Veli panelinden yedeği indirin.'
  };
  // Where an adult looks: below the home screen's top row, the panel's title bar,
  // and the heading of a round's or a story's end.
  var SAVE_WARN_AFTER = ['.screen.home > .home-top', '.screen.parent > .topbar', '.end.card > h1', '.story-done > h2'];

  // Shows or takes away the notice wherever it belongs on the page now.
  function saveWarning() {
    var S = KZ.store;
    var t = S && typeof S.saveTrouble === 'function' ? S.saveTrouble() : null;
    var text = t ? SAVE_TROUBLE[t] || SAVE_TROUBLE.other : '';
    $$('.save-warn').forEach(function (n) {
      if (text) n.textContent = text; else n.remove();
    });
    if (!text) return;
    SAVE_WARN_AFTER.forEach(function (sel) {
      $$(sel).forEach(function (at) {
        var next = at.nextElementSibling;
        if (next && next.classList.contains('save-warn')) return;
        var p = document.createElement('p');
        p.className = 'save-warn';
        p.setAttribute('role', 'status');
        p.textContent = text;
        at.insertAdjacentElement('afterend', p);
      });
    });
  }

  // ----------------------------------------------------------- choice grid

  // The choice widget of every choice game: appends to `area` a grid
  // (div.opts, plus conf.cls) of one button.opt per value of `opts`, in the
  // order given (shuffle them first), and returns the grid.
  //   render(v)   the button's content: a fragment (html`...`) or markup.
  //   correct     the right value, compared with === : give the very value
  //               (the same string, or the same record object, as in
  //               `opts`), never an equal copy, or no press is ever right.
  //   api         the game's QuestionApi; each press calls api.answer once.
  // A right press marks the button `yes`, calls conf.onCorrect(button) and
  // passes what it returns to api.answer(true, hold) as the hold: return the
  // promise of the speech that confirms the answer (the engine waits for it
  // instead of praising), or nothing. A wrong press marks it `nope`, disables
  // it, sounds "no", calls conf.onWrong(value) and api.answer(false); on the
  // reply 'reveal' the right button is marked `yes reveal` and
  // conf.onReveal() is called. After a right press or a reveal the grid
  // takes no more presses. A callback that throws is logged and counts as
  // returning nothing.
  function options(area, opts, render, correct, api, conf) {
    conf = conf || {};
    var grid = document.createElement('div');
    grid.className = 'opts' + (conf.cls ? ' ' + conf.cls : '');
    var complete = false;
    var buttons = [];
    var values = [];

    function rightButton() {
      for (var i = 0; i < values.length; i++) {
        if (values[i] === correct) return buttons[i];
      }
      return null;
    }

    function press(b, v) {
      if (complete || b.disabled) return;
      if (v === correct) {
        complete = true;
        b.classList.add('yes');
        var hold = conf.onCorrect ? call(conf.onCorrect, b) : undefined;
        api.answer(true, hold);
        return;
      }
      b.classList.add('nope');
      b.disabled = true;
      sfx('no');
      if (conf.onWrong) call(conf.onWrong, v);
      var reply = api.answer(false);
      if (reply === 'reveal') {
        complete = true;
        var r = rightButton();
        if (r) r.classList.add('yes', 'reveal');
        if (conf.onReveal) call(conf.onReveal);
      }
    }

    (opts || []).forEach(function (v) {
      var b = document.createElement('button');
      b.type = 'button';
      b.className = 'opt';
      b.innerHTML = markupOrString(render(v));
      b.addEventListener('click', function () { press(b, v); });
      buttons.push(b);
      values.push(v);
      grid.appendChild(b);
    });
    area.appendChild(grid);
    return grid;
  }

  // ------------------------------------------------------------ tile board

  var DRAG_START = 10;

  // Where each tile lies: in a slot, or in the tray in order. The rules of
  // the board only, no elements, timers or sounds: the board below draws what
  // this says.
  function TileState(answer, tiles) {
    this.answer = answer;
    this.tiles = tiles;
    this.slots = answer.map(function () { return null; });
    this.tray = tiles.slice();
  }

  TileState.prototype.slotOf = function (t) { return this.slots.indexOf(t); };
  TileState.prototype.inTray = function (t) { return this.tray.indexOf(t) >= 0; };
  TileState.prototype.firstFree = function () { return this.slots.indexOf(null); };

  TileState.prototype.toTray = function (t) {
    var i = this.slotOf(t);
    if (i >= 0) this.slots[i] = null;
    var k = this.tray.indexOf(t);
    if (k >= 0) this.tray.splice(k, 1);
    this.tray.push(t);
  };

  // Puts t into slot s; a tile already there goes where t came from. A fixed
  // tile never moves. Tells whether anything moved.
  TileState.prototype.place = function (t, s) {
    var slots = this.slots;
    var cur = slots[s];
    if (cur === t || (cur && cur.fixed)) return false;
    var from = this.slotOf(t);
    if (from >= 0) slots[from] = null;
    else this.tray.splice(this.tray.indexOf(t), 1);
    if (cur) {
      if (from >= 0) slots[from] = cur;
      else this.tray.push(cur);
    }
    slots[s] = t;
    return true;
  };

  // The judgement of a full board, kept with the tiles it was made on.
  TileState.prototype.judge = function () {
    var answer = this.answer;
    var sat = this.slots.slice();
    var wrong = sat.map(function (t, i) { return t.value !== answer[i]; });
    return { sat: sat, wrong: wrong, right: wrong.indexOf(true) < 0 };
  };

  // After a wrong try the wrongly placed tiles go back to the tray, unless
  // the child has moved them meanwhile.
  TileState.prototype.takeBack = function (j) {
    var self = this;
    j.sat.forEach(function (t, i) {
      if (j.wrong[i] && !t.fixed && self.slots[i] === t) self.toTray(t);
    });
  };

  TileState.prototype.showAnswer = function () {
    var slots = this.slots;
    var tray = this.tray;
    slots.forEach(function (t, i) { if (t && !t.fixed) slots[i] = null; });
    tray.length = 0;
    this.tiles.forEach(function (t) { if (!t.fixed) tray.push(t); });
    this.answer.forEach(function (v, i) {
      if (slots[i]) return;
      for (var k = 0; k < tray.length; k++) {
        if (tray[k].value === v) {
          slots[i] = tray[k];
          tray.splice(k, 1);
          return;
        }
      }
    });
  };

  // The first n answer values go into their slots from the tray, fixed.
  TileState.prototype.prefill = function (n) {
    var fixed = [];
    for (var i = 0; i < n; i++) {
      for (var k = 0; k < this.tiles.length; k++) {
        var t = this.tiles[k];
        if (this.inTray(t) && t.value === this.answer[i]) {
          this.tray.splice(this.tray.indexOf(t), 1);
          this.slots[i] = t;
          t.fixed = true;
          fixed.push(t);
          break;
        }
      }
    }
    return fixed;
  };

  function withClass(base, extra) {
    return base + (extra ? ' ' + extra : '');
  }

  function boardMarkup(conf, answer) {
    var slots = answer.map(function (v, i) {
      return html`<div class="${withClass('slot', conf.slotClass)}" data-i="${i}"></div>`;
    });
    return html`<div class="${withClass('tb', conf.boardClass)}">${given(conf.before)}<div class="tb-slots">${slots}</div></div><div class="tb-tray"></div>`;
  }

  function newTile(v, tileClass) {
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'tile' + (tileClass ? ' ' + esc(tileClass) : '');
    b.innerHTML = fmt(v);
    return { value: v, btn: b, fixed: false, start: null, copy: null, pointer: null, last: null };
  }

  // Moves the buttons to where the state says, touching only those that are
  // out of place; a moved button loses the keyboard focus, so it gets it back.
  function syncBoard(board) {
    var active = document.activeElement;
    var trayEl = board.trayEl;
    board.state.slots.forEach(function (t, i) {
      if (t && t.btn.parentNode !== board.slotEls[i]) board.slotEls[i].appendChild(t.btn);
    });
    board.state.tray.forEach(function (t, k) {
      if (trayEl.children[k] !== t.btn) trayEl.insertBefore(t.btn, trayEl.children[k] || null);
    });
    if (active && active !== document.activeElement && active.isConnected &&
        board.tiles.some(function (t) { return t.btn === active; })) {
      active.focus({ preventScroll: true });
    }
  }

  function placeTile(board, t, s) {
    if (!board.state.place(t, s)) return;
    syncBoard(board);
    sfx('drop');
  }

  function tapTile(board, t) {
    var st = board.state;
    if (st.inTray(t)) {
      var free = st.firstFree();
      if (free >= 0) placeTile(board, t, free);
    } else {
      st.toTray(t);
      syncBoard(board);
    }
    call(board.conf.onPlay, t.value);
    boardChanged(board);
  }

  // A full board is judged a moment after the last tile lands; a wrong one
  // shows its wrong slots, then gives those tiles back unless it was revealed.
  function boardChanged(board) {
    var st = board.state;
    if (board.locked || st.firstFree() >= 0) return;
    var j = st.judge();
    board.locked = true;
    setTimeout(function () {
      if (j.right) {
        board.slotEls.forEach(function (s) { s.classList.add('good'); });
        call(board.conf.onDone, true);
        return;
      }
      j.wrong.forEach(function (w, i) { if (w) board.slotEls[i].classList.add('bad'); });
      var reply = call(board.conf.onDone, false);
      setTimeout(function () {
        board.slotEls.forEach(function (s) { s.classList.remove('bad'); });
        if (reply === 'reveal') return;
        st.takeBack(j);
        syncBoard(board);
        board.locked = false;
      }, 750);
    }, 250);
  }

  function revealBoard(board) {
    board.locked = true;
    board.state.showAnswer();
    syncBoard(board);
    board.slotEls.forEach(function (s) { s.classList.add('good', 'reveal'); });
  }

  function endDrag(board, t, x, y, canceled) {
    var copy = t.copy;
    t.start = null;
    t.pointer = null;
    t.copy = null;
    followDocument(t, false);
    if (!copy) {
      if (!canceled) tapTile(board, t);
      return;
    }
    copy.remove();
    t.btn.classList.remove('ghost');
    if (!board.root.isConnected) return; // the question is gone; nothing left to play with
    // A drop that lands after the board locked (a second finger, a reveal)
    // leaves the tile where it was: the judgement already read the slots.
    if (!board.locked) {
      var hit = document.elementFromPoint(x, y);
      var slotEl = hit && hit.closest ? hit.closest('.slot') : null;
      var s = board.slotEls.indexOf(slotEl);
      if (s >= 0) placeTile(board, t, s);
      else if (!board.state.inTray(t)) {
        board.state.toTray(t);
        syncBoard(board);
      }
    }
    call(board.conf.onPlay, t.value);
    boardChanged(board);
  }

  // Move and release are followed on the document, so a gesture whose
  // pointer could not be captured still ends wherever the pointer is let go.
  function followDocument(t, on) {
    var change = on ? 'addEventListener' : 'removeEventListener';
    document[change]('pointermove', t.move, true);
    document[change]('pointerup', t.up, true);
    document[change]('pointercancel', t.cancel, true);
  }

  // The floating copy appears once the pointer has moved far enough to mean a drag.
  function dragMove(t, e) {
    t.last = { x: e.clientX, y: e.clientY };
    if (!t.copy) {
      var dx = e.clientX - t.start.x;
      var dy = e.clientY - t.start.y;
      if (Math.sqrt(dx * dx + dy * dy) <= DRAG_START) return;
      var copy = t.btn.cloneNode(true);
      copy.classList.add('dragging');
      copy.setAttribute('aria-hidden', 'true');
      copy.tabIndex = -1;
      document.body.appendChild(copy);
      t.copy = copy;
      t.btn.classList.add('ghost');
    }
    t.copy.style.left = e.clientX + 'px';
    t.copy.style.top = e.clientY + 'px';
  }

  function attachTile(board, t) {
    var b = t.btn;
    var mine = function (e) { return t.start && e.pointerId === t.pointer; };
    t.move = function (e) { if (mine(e)) dragMove(t, e); };
    t.up = function (e) { if (mine(e)) endDrag(board, t, e.clientX, e.clientY, false); };
    t.cancel = function (e) {
      if (!mine(e)) return;
      // A cancel carries no useful point; the last place the pointer was is the drop.
      var p = t.last || t.start;
      endDrag(board, t, p.x, p.y, true);
    };
    b.addEventListener('pointerdown', function (e) {
      if (board.locked || t.fixed || t.start) return;
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      t.start = { x: e.clientX, y: e.clientY };
      t.last = t.start;
      t.pointer = e.pointerId;
      try {
        b.setPointerCapture(e.pointerId);
      } catch (err) { /* the document listeners carry the gesture on */ }
      followDocument(t, true);
    });
    // The button's own click serves the keyboard (Enter, Space) and scripted
    // clicks; a pointer's click (detail 1 and up) was already handled on release.
    b.addEventListener('click', function (e) {
      if (e.detail > 0 || board.locked || t.fixed || t.start) return;
      tapTile(board, t);
    });
  }

  function tileBoard(root, conf) {
    conf = conf || {};
    var answer = (conf.answer || []).slice();
    root.innerHTML = String(boardMarkup(conf, answer));
    var tiles = (conf.tiles || []).map(function (v) { return newTile(v, conf.tileClass); });
    var board = {
      root: root,
      conf: conf,
      tiles: tiles,
      state: new TileState(answer, tiles),
      slotEls: $$('.tb-slots > .slot', root.querySelector('.tb')),
      trayEl: root.querySelector('.tb-tray'),
      locked: false
    };
    tiles.forEach(function (t) { attachTile(board, t); });
    board.state.prefill(Math.min(Number(conf.prefill) || 0, answer.length)).forEach(function (t) {
      t.btn.classList.add('fixed');
      t.btn.setAttribute('aria-disabled', 'true');
    });
    syncBoard(board);
    return { reveal: function () { revealBoard(board); } };
  }

  // What every screen and game writes its markup with: the template, a join of
  // fragments, and fmt and pic as fragments (their markup is made here, so it is
  // marked trusted here, once).
  var writers = {
    html: html,
    join: function () { return html`${Array.prototype.slice.call(arguments)}`; },
    fmt: function (v) { return trusted(fmt(v)); },
    pic: function (p, cls) { return trusted(pic(p, cls)); }
  };

  KZ.ui = {
    $$: $$,
    el: el,
    shuffle: shuffle,
    pick: pick,
    wait: wait,
    esc: esc,
    fmt: fmt,
    html: html,
    trusted: trusted,
    markup: writers,
    locative: locative,
    pic: pic,
    companion: companion,
    companionOf: companionOf,
    confetti: confetti,
    flyStar: flyStar,
    modal: modal,
    saveWarning: saveWarning,
    options: options,
    tileBoard: tileBoard
  };
})();
