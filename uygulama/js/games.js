(function () {
  'use strict';
  window.KZ = window.KZ || {};
  const KZ = window.KZ;

  // Modules are looked up at call time: tests swap them, and the round engine
  // only calls a generator long after every script has loaded.
  const data = () => KZ.data;
  const audio = () => KZ.audio;
  const ui = () => KZ.ui;
  // Speech: each call of KZ.audio that speaks (letter, syllable, word,
  // sentence, text, blend, readWord, readWords, praise) first cuts off
  // whatever is being said, a whole sequence included; the cut call's promise
  // then settles early (speech promises never fail). So a game says one
  // thing at a time: to say several, make it one call (blend, readWord,
  // readWords) or start the next from the previous one's promise. The engine
  // praises after a right answer, which would cut the game's confirming
  // speech: pass that speech's promise as the hold (api.answer(true, hold)).
  // A prompt spoken later must first check that its question is still open
  // (autoPlay below). Tones (sfx) are apart: they cut nothing.
  // Markup is written with html`...`, which escapes every value it is given;
  // fmt and pic give the markup of their own as fragments.
  const { html, fmt, pic } = KZ.ui.markup;
  const el = (fragment) => ui().el(String(fragment));

  function trLower(v) {
    return data().lowerTr(v);
  }
  // Turkish case mapping done by hand: I/ı and İ/i must never meet.
  function trUpper(v) {
    return String(v).replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase();
  }

  function settings() {
    try {
      const rec = KZ.store && KZ.store.get();
      return (rec && rec.settings) || {};
    } catch (e) {
      return {};
    }
  }

  function lowercaseOn() {
    return !!settings().lowercase;
  }

  // What the child may be asked, options included: the content of the letters
  // learned (KZ.data.pools; every letter when the settings name none).
  function pools() {
    return data().pools(settings().letters);
  }

  // The display case as plain text, for textContent (fmt gives markup).
  function disp(v) {
    return lowercaseOn() ? trLower(v) : String(v);
  }

  function onPress(elm, fn) {
    elm.addEventListener('click', fn);
    return elm;
  }

  // Speaks a question's prompt a moment after it is drawn, unless the
  // question has ended by then: answered right, revealed, or gone (replaced
  // by the next one, or the child left the game). A late prompt would cut off
  // the confirming speech of a quick right answer; a child who merely touched
  // a card or started drawing still needs it. Returns the api to answer
  // through, which notes the end.
  function autoPlay(stage, api, ms, fn) {
    const mark = stage.firstElementChild;
    let ended = false;
    const watched = Object.assign({}, api, {
      answer(ok, hold) {
        const reply = api.answer(ok, hold);
        if (ok || reply === 'reveal' || reply === 'closed') ended = true;
        return reply;
      },
    });
    setTimeout(() => {
      if (ended || !mark || mark.parentNode !== stage || !stage.isConnected) return;
      fn();
    }, ms);
    return watched;
  }

  function sameOrder(a, b) {
    return a.length === b.length && a.every((v, i) => v === b[i]);
  }

  // ---- building blocks --------------------------------------------------

  function head(stage, title, sub) {
    const h = el(html`<h2 class="prompt">${title}${sub ? html`<small>${sub}</small>` : ''}</h2>`);
    stage.appendChild(h);
    return h;
  }

  function spk() {
    return html`<span class="spk" aria-hidden="true">🔊</span>`;
  }

  // Appends the pressable picture of a word or sentence; returns its button.
  function picButton(stage, picture, cls, onTap) {
    const row = el(html`<div class="center picrow"><button class="picbtn" aria-label="Dinle">${pic(picture, cls)}${spk()}</button></div>`);
    stage.appendChild(row);
    const btn = row.querySelector('button');
    if (onTap) onPress(btn, onTap);
    return btn;
  }

  function wordPool(P, p) {
    return p && Number(p.syl) === 3 ? P.words3 : P.words2;
  }

  function micButton(stage, label) {
    const a = audio();
    if (!a || !a.micOK) return null;
    const first = '🎤 ' + (label || 'Sen de söyle');
    const btn = el(html`<button class="btn mic"></button>`);
    btn.textContent = first;
    onPress(btn, () => {
      if (btn.disabled) return;
      btn.disabled = true;
      btn.textContent = '🎙️ Dinliyorum…';
      let rec;
      try {
        rec = Promise.resolve(a.record(2200));
      } catch (e) {
        rec = Promise.reject(e);
      }
      rec.then((blob) => {
        btn.textContent = '🔁 Sesini dinle';
        return a.playBlob(blob);
      }, () => {
        btn.textContent = '🎤 Mikrofon açılamadı';
        return ui().wait(1200);
      }).catch(() => {}).then(() => {
        btn.disabled = false;
        btn.textContent = first;
      });
    });
    stage.appendChild(btn);
    return btn;
  }

  // The target first, then count − 1 distractors, shuffled for display.
  function optionList(target, distractors) {
    return ui().shuffle([target].concat(distractors));
  }

  function span(cls, text) {
    return html`<span class="${cls}">${fmt(text)}</span>`;
  }

  // ---- letter and syllable choice games ----------------------------------

  function harfAvcisi(stage, ctx, api) {
    const d = data();
    const a = audio();
    const P = pools();
    const L = ctx.pick(P.letters, d.KIND.harf);
    api.item(d.KIND.harf, L);
    const n = ctx.opt(4);
    const lower = ctx.ease === 0 && trLower(L) !== L && Math.random() < 0.3;
    const opts = optionList(L, P.letterDistractors(L, n - 1));
    head(stage, lower ? 'Bu harfin küçüğünü bul! 🔍' : 'Aynı harfi bul! 🔍', 'Harfe dokun, sesini dinle 👂');
    const card = el(html`<div class="center"><button class="bigcard letter">${fmt(L)}${spk()}</button></div>`);
    stage.appendChild(card);
    onPress(card.querySelector('button'), () => a.letter(L));
    a.letter(L);
    // In lower-case mode the options are the small letters whatever the
    // display setting: finding the small form is the whole exercise.
    ui().options(stage, opts,
      (v) => html`<span class="letter-opt">${lower ? trLower(v) : fmt(v)}</span>`,
      L, api, {
        cls: 'letters',
        onCorrect: () => a.letter(L),
        onWrong: (v) => a.letter(v),
      });
  }

  function dinleBul(stage, ctx, api, p) {
    const d = data();
    const a = audio();
    const P = pools();
    const type = (p && p.type) || 'hece';
    let target, opts, play, spanCls, sub;
    if (type === 'harf') {
      target = ctx.pick(P.letters, d.KIND.harf);
      api.item(d.KIND.harf, target);
      opts = optionList(target, P.letterDistractors(target, ctx.opt(4) - 1));
      play = () => a.letter(target);
      spanCls = 'letter-opt';
      sub = 'Hangi harfin sesi?';
    } else if (type === 'kelime') {
      const pool = wordPool(P, p);
      const W = ctx.pick(pool, d.KIND.kelime, (w) => w.w);
      target = W.w;
      api.item(d.KIND.kelime, target);
      opts = optionList(target, P.wordDistractors(W, ctx.opt(3) - 1, pool).map((w) => w.w));
      play = () => a.word(target);
      spanCls = 'word-opt';
      sub = 'Hangi kelimeyi duydun?';
    } else {
      const pool = type === 'hece2' ? P.syl2 : P.syl;
      target = ctx.pick(pool, d.KIND.hece);
      api.item(d.KIND.hece, target);
      opts = optionList(target, P.sylDistractors(target, ctx.opt(4) - 1, pool));
      play = () => a.syllable(target);
      spanCls = 'syl-opt';
      sub = 'Hangi heceyi duydun?';
    }
    head(stage, 'Dinle ve bul! 👂', sub);
    const box = el(html`<div class="center"><button class="speaker pulse" aria-label="Tekrar dinle">🔊</button></div>`);
    stage.appendChild(box);
    onPress(box.querySelector('button'), play);
    const asked = autoPlay(stage, api, 350, play);
    ui().options(stage, opts, (v) => span(spanCls, v), target, asked, {
      cls: type === 'harf' ? 'letters' : '',
      onCorrect: play,
    });
  }

  function sesBirlestir(stage, ctx, api, p) {
    const d = data();
    const a = audio();
    const P = pools();
    const pool = p && Number(p.n) === 3 ? P.cvc : P.syl2;
    const syl = ctx.pick(pool, d.KIND.hece);
    api.item(d.KIND.hece, syl);
    const letters = Array.from(syl);
    head(stage, 'Sesleri birleştir! 🔗', 'Harflere dokun, seslerini dinle. Birleşince ne olur?');
    const cards = letters.map((l, i) => html`${i ? html`<span class="plus">+</span>` : ''}<button class="lc">${fmt(l)}</button>`);
    const row = el(html`<div class="blend">${cards}<span class="eq">=</span><span class="merged">${fmt(syl)}</span></div>`);
    stage.appendChild(row);
    row.querySelectorAll('.lc').forEach((btn, i) => {
      let timer = null;
      onPress(btn, () => {
        // Take the mark off first so a quick second press replays the bounce.
        btn.classList.remove('ping');
        void btn.offsetWidth;
        btn.classList.add('ping');
        clearTimeout(timer);
        timer = setTimeout(() => btn.classList.remove('ping'), 400);
        a.letter(letters[i]);
      });
    });
    const blend = () => {
      row.classList.add('near');
      return a.blend(letters, syl);
    };
    const merge = () => {
      row.classList.add('near', 'merged');
      return a.blend(letters, syl);
    };
    const btns = el(html`<div class="row center"><button class="btn sun">🔊 Sesleri kaydır ve dinle</button></div>`);
    stage.appendChild(btns);
    onPress(btns.querySelector('button'), blend);
    const asked = ctx.ease >= 1 ? autoPlay(stage, api, 500, blend) : api;
    const opts = optionList(syl, P.sylDistractors(syl, ctx.opt(4) - 1, pool));
    ui().options(stage, opts, (v) => span('syl-opt', v), syl, asked, {
      onCorrect: merge,
      onWrong: (v) => a.syllable(v),
      onReveal: merge,
    });
    micButton(stage, 'Heceyi sen de söyle');
  }

  const FACES = ['🐶', '🐱', '🐰', '🦊', '🐼', '🐸'];

  function heceOku(stage, ctx, api, p) {
    const d = data();
    const a = audio();
    const P = pools();
    const wordMode = !!(p && p.word);
    let target, opts, say;
    if (wordMode) {
      const W = ctx.pick(P.words2, d.KIND.kelime, (w) => w.w);
      target = W.w;
      api.item(d.KIND.kelime, target);
      opts = [target].concat(P.wordDistractors(W, ctx.opt(3) - 1, P.words2).map((w) => w.w));
      say = (v) => a.word(v);
    } else {
      target = ctx.pick(P.syl, d.KIND.hece);
      api.item(d.KIND.hece, target);
      opts = [target].concat(P.sylDistractors(target, ctx.opt(3) - 1, P.syl));
      say = (v) => a.syllable(v);
    }
    head(stage, 'Yazılanı oku! 👀', 'Hayvanların sesini dinle. Hangisi doğru okudu?');
    stage.appendChild(el(html`<div class="center"><div class="bigcard ${wordMode ? 'word' : 'syl'} still">${fmt(target)}</div></div>`));
    const faces = ui().shuffle(FACES);
    opts = ui().shuffle(opts);
    const grid = el(html`<div class="listen-grid">${opts.map((v, i) =>
      html`<div class="listen-card"><button class="lc-play">${faces[i]}<span>🔊 Dinle</span></button><button class="lc-pick">✅ Bu!</button></div>`)}</div>`);
    stage.appendChild(grid);
    const cards = Array.from(grid.querySelectorAll('.listen-card'));
    let complete = false;
    cards.forEach((card, i) => {
      const v = opts[i];
      onPress(card.querySelector('.lc-play'), () => {
        cards.forEach((c) => c.classList.toggle('heard', c === card));
        say(v);
      });
      const pickBtn = card.querySelector('.lc-pick');
      onPress(pickBtn, () => {
        if (complete || card.classList.contains('nope')) return;
        if (v === target) {
          complete = true;
          card.classList.add('yes');
          api.answer(true, say(v));
          return;
        }
        card.classList.add('nope');
        pickBtn.disabled = true;
        a.sfx('no');
        if (api.answer(false) === 'reveal') {
          complete = true;
          cards[opts.indexOf(target)].classList.add('yes', 'reveal');
          say(target);
        }
      });
    });
  }

  // ---- word and sentence choice games ------------------------------------

  function chipRow(syls, gap) {
    return syls.map((s, i) => html`${i ? html`<span class="plus">+</span>` : ''}${
      i === gap ? html`<span class="chip q">?</span>` : html`<button class="chip">${fmt(s)}</button>`}`);
  }

  function kelimeyiBul(stage, ctx, api, p) {
    const d = data();
    const a = audio();
    const P = pools();
    const pool = wordPool(P, p);
    const W = ctx.pick(pool, d.KIND.kelime, (w) => w.w);
    api.item(d.KIND.kelime, W.w);
    head(stage, 'Resimdeki kelimeyi bul! 🖼️', 'Hecelere dokunup dinleyebilirsin');
    stage.appendChild(el(html`<div class="center picrow">${pic(W.pic, 'big')}</div>`));
    const chips = el(html`<div class="chips">${chipRow(W.syl, -1)}</div>`);
    stage.appendChild(chips);
    chips.querySelectorAll('button.chip').forEach((b, i) => onPress(b, () => a.syllable(W.syl[i])));
    const opts = optionList(W, P.wordDistractors(W, ctx.opt(3) - 1, pool));
    ui().options(stage, opts, (w) => span('word-opt', w.w), W, api, {
      onCorrect: () => a.readWord(W),
      onWrong: (w) => a.word(w.w),
      onReveal: () => a.readWord(W),
    });
  }

  function eksikHece(stage, ctx, api, p) {
    const d = data();
    const a = audio();
    const P = pools();
    const pool = wordPool(P, p);
    const W = ctx.pick(pool, d.KIND.kelime, (w) => w.w);
    api.item(d.KIND.kelime, W.w);
    const gap = pool === P.words3
      ? Math.floor(Math.random() * W.syl.length)
      : (Math.random() < 0.7 ? 1 : 0);
    const missing = W.syl[gap];
    head(stage, 'Eksik heceyi bul! ❓', 'Resme bak, kelimeyi dinle');
    picButton(stage, W.pic, '', () => a.word(W.w));
    const chips = el(html`<div class="chips">${chipRow(W.syl, gap)}<span class="plus">=</span><span class="chip result">${fmt(W.w)}</span></div>`);
    stage.appendChild(chips);
    chips.querySelectorAll('button.chip').forEach((b) => onPress(b, () => a.syllable(trUpper(b.textContent))));
    const others = [];
    pool.forEach((w) => w.syl.forEach((s) => {
      if (s !== missing && !others.includes(s)) others.push(s);
    }));
    const cands = P.sylDistractors(missing, 2, others).concat(ui().shuffle(others));
    const distractors = [];
    const want = ctx.opt(4) - 1;
    for (const c of cands) {
      if (distractors.length >= want) break;
      if (c !== missing && !distractors.includes(c)) distractors.push(c);
    }
    const q = chips.querySelector('.chip.q');
    const fill = () => {
      q.textContent = disp(missing);
      q.classList.add('filled');
    };
    ui().options(stage, optionList(missing, distractors), (v) => span('syl-opt', v), missing, api, {
      onCorrect: () => {
        fill();
        return a.readWord(W);
      },
      onWrong: (v) => a.syllable(v),
      onReveal: () => {
        fill();
        a.readWord(W);
      },
    });
  }

  function cumleOku(stage, ctx, api) {
    const d = data();
    const a = audio();
    const P = pools();
    const S = ctx.pick(P.sentences, d.KIND.cumle, (x) => x.t);
    api.item(d.KIND.cumle, S.t);
    head(stage, 'Cümleyi oku, resmini bul! 📖', 'Kelimelere dokunup dinleyebilirsin');
    const words = S.t.split(' ');
    const box = el(html`<div class="sentence">${words.map((w, i) => html`${i ? ' ' : ''}<button class="sw">${fmt(w)}</button>`)}</div>`);
    stage.appendChild(box);
    const btns = Array.from(box.querySelectorAll('.sw'));
    btns.forEach((b, i) => onPress(b, () => a.word(words[i].replace(/[.,!?]/g, ''))));
    const readAlong = () => a.readWords(words, (i) => {
      btns.forEach((b, j) => b.classList.toggle('hl', j === i));
    });
    const row = el(html`<div class="row center"><button class="btn sky">🐢 Birlikte oku</button></div>`);
    stage.appendChild(row);
    onPress(row.querySelector('button'), readAlong);
    // Sentences are told apart by their pictures only, so a look-alike
    // picture would make two options equally right.
    const distractors = ui().shuffle(P.sentences.filter((x) => x !== S && x.pic !== S.pic))
      .slice(0, ctx.opt(3) - 1);
    ui().options(stage, optionList(S, distractors), (x) => pic(x.pic, 'scene'), S, api, {
      cls: 'pics',
      onCorrect: readAlong,
      onReveal: readAlong,
    });
  }

  // ---- arrangement games --------------------------------------------------

  // Shuffles until the order differs from the answer, giving up after eight
  // more tries so a list that cannot differ never loops.
  function mixed(list, retry) {
    let tiles = ui().shuffle(list);
    for (let k = 0; k < 8 && retry && sameOrder(tiles, list); k++) tiles = ui().shuffle(list);
    return tiles;
  }

  // Board plumbing shared by the three arrangement games.
  function arrange(stage, api, conf) {
    const holder = el(html`<div class="board"></div>`);
    stage.appendChild(holder);
    let board = null;
    board = ui().tileBoard(holder, {
      answer: conf.answer,
      tiles: conf.tiles,
      boardClass: conf.boardClass,
      slotClass: conf.slotClass,
      tileClass: conf.tileClass,
      before: conf.before || '',
      prefill: conf.prefill,
      onPlay: conf.onPlay,
      onDone: (ok) => {
        if (ok) {
          if (conf.onSolved) conf.onSolved(holder);
          api.answer(true, conf.confirm());
          return undefined;
        }
        const reply = api.answer(false);
        if (reply === 'reveal') {
          board.reveal();
          conf.confirm();
        }
        return reply;
      },
    });
    return board;
  }

  function heceTreni(stage, ctx, api, p) {
    const a = audio();
    const pool = wordPool(pools(), p);
    const W = ctx.pick(pool, data().KIND.kelime, (w) => w.w);
    api.item(data().KIND.kelime, W.w);
    api.tries(3);
    head(stage, 'Vagonları sırala, kelimeyi kur! 🚂', 'Vagona dokun ya da sürükle');
    picButton(stage, W.pic, '', () => a.word(W.w));
    if (ctx.ease >= 1) a.word(W.w);
    arrange(stage, api, {
      answer: W.syl.slice(),
      tiles: mixed(W.syl, new Set(W.syl).size >= 2),
      boardClass: 'train',
      slotClass: 'wagon-slot',
      tileClass: 'wagon',
      before: html`<div class="loco">🚂</div>`,
      prefill: ctx.ease === 2 ? 1 : 0,
      onPlay: (v) => a.syllable(v),
      onSolved: (holder) => {
        holder.querySelector('.tb').classList.add('go');
        a.sfx('train');
      },
      confirm: () => a.readWord(W),
    });
  }

  function kelimeYazma(stage, ctx, api, p) {
    const d = data();
    const a = audio();
    const P = pools();
    const pool = wordPool(P, p);
    const W = ctx.pick(pool, d.KIND.kelime, (w) => w.w);
    api.item(d.KIND.kelime, W.w);
    api.tries(3);
    head(stage, 'Harfleri dizip kelimeyi yaz! ✏️', 'Harfe dokun ya da sürükle');
    picButton(stage, W.pic, '', () => a.readWord(W));
    const asked = autoPlay(stage, api, 300, () => a.word(W.w));
    const letters = Array.from(W.w);
    const tiles = letters.slice();
    // The extra tile is one more learned letter; a set of one letter has none.
    const extra = ctx.ease === 0 && letters.length <= 5 ? P.letterDistractors(letters[letters.length - 1], 1) : [];
    if (extra.length) tiles.push(extra[0]);
    arrange(stage, asked, {
      answer: letters,
      tiles: mixed(tiles, false),
      boardClass: 'letters-board',
      slotClass: 'letter-slot',
      tileClass: 'letter-tile',
      prefill: ctx.ease >= 1 ? 1 : 0,
      onPlay: (v) => a.letter(v),
      confirm: () => a.readWord(W),
    });
  }

  function cumleKur(stage, ctx, api) {
    const d = data();
    const a = audio();
    const all = pools().sentences;
    const short = ctx.ease >= 1 ? all.filter((x) => x.t.split(' ').length <= 3) : all;
    // The learned letters may make long sentences only; those are still asked.
    const S = ctx.pick(short.length ? short : all, d.KIND.cumle, (x) => x.t);
    api.item(d.KIND.cumle, S.t);
    api.tries(3);
    head(stage, 'Kelimeleri sırala, cümleyi kur! ✍️', 'Resme bak, cümleyi dinle');
    picButton(stage, S.pic, 'scene', () => a.sentence(S.t));
    const asked = autoPlay(stage, api, 300, () => a.sentence(S.t));
    const words = S.t.replace('.', '').split(' ');
    arrange(stage, asked, {
      answer: words,
      tiles: mixed(words, true),
      boardClass: 'sentence-board',
      slotClass: 'word-slot',
      tileClass: 'word-tile',
      prefill: ctx.ease >= 1 ? 1 : 0,
      onPlay: (v) => a.word(v),
      onSolved: (holder) => holder.querySelector('.tb-slots').classList.add('period'),
      confirm: () => a.sentence(S.t),
    });
  }

  // ---- letter tracing -----------------------------------------------------

  // The judging grid is fixed so that a pass means the same on every screen.
  const GRID = 120;

  function squareSize(win) {
    const s = Math.round(Math.min(380, win.innerWidth - 60, win.innerHeight * 0.42));
    // A window too small for any square still gets a usable one; it may
    // overflow, but the child can scroll to it.
    return Math.max(100, s);
  }

  function setGlyphFont(g, s) {
    g.font = '900 ' + (0.78 * s) + 'px "Arial Black", "Segoe UI Black", Arial, sans-serif';
    g.textAlign = 'center';
    g.textBaseline = 'middle';
  }

  function paintStrokes(g, strokes, width, color) {
    g.lineWidth = width;
    g.lineCap = 'round';
    g.lineJoin = 'round';
    g.strokeStyle = color;
    for (const st of strokes) {
      if (!st.length) continue;
      g.beginPath();
      g.moveTo(st[0].x, st[0].y);
      // A lone point gets a hair-long segment so the round caps leave a dot.
      if (st.length === 1) g.lineTo(st[0].x + 0.1, st[0].y);
      for (let i = 1; i < st.length; i++) g.lineTo(st[i].x, st[i].y);
      g.stroke();
    }
  }

  // One scratch canvas serves every scoring: creating canvases costs more
  // than painting them.
  let scratch = null;
  function alphaOf(s, paint) {
    if (!scratch) {
      const c = document.createElement('canvas');
      c.width = c.height = GRID;
      scratch = c.getContext('2d', { willReadFrequently: true });
    }
    const g = scratch;
    g.save();
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, GRID, GRID);
    g.scale(GRID / s, GRID / s);
    paint(g);
    g.restore();
    return g.getImageData(0, 0, GRID, GRID).data;
  }

  // The letter's own masks depend only on the glyph and the square, which stay
  // the same for every press of one question.
  let glyphMasks = { key: '', letter: null, widened: null };
  function masksOf(glyph, s) {
    const key = glyph + '|' + s;
    if (glyphMasks.key === key) return glyphMasks;
    const x = s / 2;
    const y = 0.54 * s;
    const letter = alphaOf(s, (g) => {
      setGlyphFont(g, s);
      g.fillStyle = '#000';
      g.fillText(glyph, x, y);
    });
    const widened = alphaOf(s, (g) => {
      setGlyphFont(g, s);
      g.fillStyle = '#000';
      g.fillText(glyph, x, y);
      g.strokeStyle = '#000';
      g.lineWidth = 0.09 * s;
      g.strokeText(glyph, x, y);
    });
    glyphMasks = { key, letter, widened };
    return glyphMasks;
  }

  // Judges a tracing: how much of the letter the (wide) strokes cover and how
  // much of the drawn ink lies beyond a slightly widened letter.
  function score(glyph, strokes, s) {
    const { letter, widened } = masksOf(glyph, s);
    const wide = alphaOf(s, (g) => paintStrokes(g, strokes, 0.16 * s, '#000'));
    const narrow = alphaOf(s, (g) => paintStrokes(g, strokes, 0.075 * s, '#000'));
    let letterPx = 0;
    let covered = 0;
    let inkPx = 0;
    let outsidePx = 0;
    for (let i = 3; i < letter.length; i += 4) {
      if (letter[i] > 100) {
        letterPx++;
        if (wide[i] > 100) covered++;
      }
      if (narrow[i] > 100) {
        inkPx++;
        if (widened[i] < 100) outsidePx++;
      }
    }
    const coverage = letterPx ? covered / letterPx : 0;
    const outside = inkPx ? outsidePx / inkPx : 1;
    return { coverage, outside, pass: coverage >= 0.55 && outside <= 0.4 };
  }

  // The letter to trace: the one the parameters name, else the picker's.
  function tracingLetter(ctx, p) {
    const d = data();
    if (p && p.letter != null && p.letter !== '') {
      const L = trUpper(p.letter);
      if (!d.ALPHABET.includes(L)) throw new Error('Bilinmeyen harf: ' + p.letter);
      return L;
    }
    return ctx.pick(pools().letters, d.KIND.yazma);
  }

  // The strokes of one tracing and the pointer drawing the current one: the
  // rules of the pad, apart from its canvas and events.
  function strokePad() {
    const strokes = [];
    let active = null;
    return {
      strokes,
      begin(id, pt) {
        active = id;
        strokes.push([pt]);
      },
      // Tells whether the point belongs to the stroke being drawn.
      extend(id, pt) {
        if (active === null || id !== active) return false;
        strokes[strokes.length - 1].push(pt);
        return true;
      },
      end(id) {
        if (id === active) active = null;
      },
      clear() {
        strokes.length = 0;
        active = null;
      },
    };
  }

  // The square with the dotted guide below and the child's ink above, each
  // canvas at the screen's pixel density.
  function tracingSquare(stage, s) {
    const r = window.devicePixelRatio || 1;
    const wrap = el(html`<div class="trace-wrap"><canvas class="trace-guide"></canvas><canvas class="trace-draw"></canvas></div>`);
    wrap.style.width = wrap.style.height = s + 'px';
    const guide = wrap.querySelector('.trace-guide');
    const draw = wrap.querySelector('.trace-draw');
    const [gg, dg] = [guide, draw].map((c) => {
      c.width = c.height = Math.round(s * r);
      c.style.width = c.style.height = s + 'px';
      const g = c.getContext('2d');
      g.scale(r, r);
      return g;
    });
    stage.appendChild(wrap);
    return { draw, gg, dg };
  }

  function paintGuide(gg, glyph, s, solid) {
    gg.clearRect(0, 0, s, s);
    setGlyphFont(gg, s);
    gg.fillStyle = solid ? '#5cc96b' : '#eef0ff';
    gg.fillText(glyph, s / 2, 0.54 * s);
    gg.setLineDash([6, 9]);
    gg.lineWidth = 3;
    gg.strokeStyle = solid ? '#3a9e48' : '#9aa3d9';
    gg.strokeText(glyph, s / 2, 0.54 * s);
    gg.setLineDash([]);
  }

  // Pointer input on the ink canvas, in the square's own coordinates.
  function bindInk(draw, pad, s, redraw) {
    const point = (e) => {
      const b = draw.getBoundingClientRect();
      return {
        x: (e.clientX - b.left) * s / (b.width || s),
        y: (e.clientY - b.top) * s / (b.height || s),
      };
    };
    draw.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      try {
        draw.setPointerCapture(e.pointerId);
      } catch (err) {
        // Drawing goes on without capture; the stroke just ends at the edge.
      }
      pad.begin(e.pointerId, point(e));
      redraw();
    });
    draw.addEventListener('pointermove', (e) => {
      if (pad.extend(e.pointerId, point(e))) redraw();
    });
    const end = (e) => pad.end(e.pointerId);
    draw.addEventListener('pointerup', end);
    draw.addEventListener('pointercancel', end);
  }

  function harfYazma(stage, ctx, api, p) {
    const a = audio();
    const L = tracingLetter(ctx, p);
    api.item(data().KIND.yazma, L);
    api.tries(3);
    const glyph = lowercaseOn() ? trLower(L) : L;
    const s = squareSize(window);
    head(stage, 'Harfi yaz! ✍️', 'Parmağınla ya da fareyle noktalı harfin üstünden geç');
    const { draw, gg, dg } = tracingSquare(stage, s);
    const row = el(html`<div class="row center"><button class="btn sky">🔊 ${fmt(L)}</button><button class="btn ghost-btn">🧽 Sil</button><button class="btn grass">✅ Bitti</button></div>`);
    stage.appendChild(row);
    const [soundBtn, clearBtn, doneBtn] = row.querySelectorAll('button');
    const asked = autoPlay(stage, api, 300, () => a.letter(L));
    const pad = strokePad();
    let finished = false;
    const redraw = () => {
      dg.clearRect(0, 0, s, s);
      paintStrokes(dg, pad.strokes, 0.075 * s, '#ff6b6b');
    };
    const wipe = () => {
      pad.clear();
      redraw();
    };
    const solve = () => {
      finished = true;
      paintGuide(gg, glyph, s, true);
    };
    bindInk(draw, pad, s, redraw);
    onPress(soundBtn, () => a.letter(L));
    onPress(clearBtn, wipe);
    onPress(doneBtn, () => {
      if (finished) return;
      if (!pad.strokes.length) {
        a.text('Önce harfin üstünden geç');
        return;
      }
      // Through the module object, so a benchmark or test can watch it.
      if (games.score(glyph, pad.strokes, s).pass) {
        solve();
        asked.answer(true, a.letter(L));
        return;
      }
      const reply = asked.answer(false);
      wipe();
      if (reply === 'reveal') {
        solve();
        a.letter(L);
      }
    });
    paintGuide(gg, glyph, s, false);
    redraw();
  }

  const games = {
    harfAvcisi,
    dinleBul,
    sesBirlestir,
    heceOku,
    heceTreni,
    kelimeyiBul,
    eksikHece,
    kelimeYazma,
    harfYazma,
    cumleOku,
    cumleKur,
    // Tracing's judge and square size, looked up here so tests and the
    // benchmark can watch or replace them.
    score,
    squareSize,
  };
  KZ.games = games;
})();
