(function () {
  'use strict';
  // The seven levels and the round engine: a round is a fixed sequence of
  // questions, each built by one generator of KZ.games into the stage. The
  // engine is a model of a round's rules and a driver that draws and speaks.
  const KZ = window.KZ = window.KZ || {};

  function lvl(id, name, emoji, desc, badgeE, badgeN, plan) {
    return { id: id, name: name, emoji: emoji, desc: desc, badge: { e: badgeE, n: badgeN }, plan: plan };
  }

  const LEVELS = [
    lvl(1, 'Harf Sesleri', '🔤', 'Harflerin seslerini tanı', '🔍', 'Ses Kaşifi', [
      { g: 'harfAvcisi' }, { g: 'dinleBul', p: { type: 'harf' } }, { g: 'harfAvcisi' }, { g: 'harfYazma' },
    ]),
    lvl(2, 'İki Sesi Birleştir', '🔗', 'A + N = AN', '🧲', 'Ses Mıknatısı', [
      { g: 'sesBirlestir', p: { n: 2 } }, { g: 'dinleBul', p: { type: 'hece2' } }, { g: 'sesBirlestir', p: { n: 2 } },
    ]),
    lvl(3, 'Hece Okuma', '🧩', 'Açık ve kapalı heceler', '🧩', 'Hece Ustası', [
      { g: 'heceOku' }, { g: 'dinleBul', p: { type: 'hece' } }, { g: 'sesBirlestir', p: { n: 3 } },
    ]),
    lvl(4, 'İki Heceli Kelimeler', '🚂', 'MA + SA = MASA', '🚂', 'Tren Kaptanı', [
      { g: 'heceTreni', p: { syl: 2 } }, { g: 'kelimeyiBul', p: { syl: 2 } }, { g: 'eksikHece', p: { syl: 2 } },
      { g: 'dinleBul', p: { type: 'kelime', syl: 2 } }, { g: 'kelimeYazma', p: { syl: 2 } },
    ]),
    lvl(5, 'Üç Heceli Kelimeler', '🐛', 'A + RA + BA = ARABA', '🦋', 'Kelime Kelebeği', [
      { g: 'heceTreni', p: { syl: 3 } }, { g: 'kelimeyiBul', p: { syl: 3 } }, { g: 'eksikHece', p: { syl: 3 } },
      { g: 'dinleBul', p: { type: 'kelime', syl: 3 } }, { g: 'kelimeYazma', p: { syl: 3 } },
    ]),
    lvl(6, 'Cümle Okuma', '📖', 'Basit cümleleri oku', '📖', 'Kitap Kurdu', [
      { g: 'cumleOku' }, { g: 'heceOku', p: { word: true } }, { g: 'cumleOku' },
    ]),
    lvl(7, 'Cümle Yazma', '✍️', 'Kelimelerle cümle kur', '🏆', 'Baş Dedektif', [
      { g: 'cumleKur' }, { g: 'kelimeYazma', p: { syl: 2 } }, { g: 'cumleKur' },
    ]),
  ];
  // Screens and generators share these objects; nobody may change a level.
  (function freeze(o) {
    Object.freeze(o);
    Object.keys(o).forEach(function (k) { if (o[k] && typeof o[k] === 'object') freeze(o[k]); });
  })(LEVELS);

  function level(id) {
    const n = Number(id);
    return LEVELS.find(function (l) { return l.id === n; });
  }

  // --- What the learned letters can serve ----------------------------------
  // The child is asked only what the letters learned make (KZ.data.pools). A
  // level, a practice entry or a story whose pools run short is shown
  // unavailable with NEED_MORE and never started.
  const NEED_MORE = 'Bu oyun için daha çok harf öğrenilmeli.';
  // Each game's pool, as the game itself chooses it from its parameters, and
  // the least it must hold: a choice needs a wrong option beside the right one,
  // and a round of a single item would ask the same thing every time. A new
  // game needs its row here.
  const MIN_ITEMS = 2;
  function wordsOf(p) { return Number(p.syl) === 3 ? 'words3' : 'words2'; }
  const NEEDS = {
    harfAvcisi: function () { return 'letters'; },
    dinleBul: function (p) {
      if (p.type === 'harf') return 'letters';
      if (p.type === 'hece2') return 'syl2';
      return p.type === 'kelime' ? wordsOf(p) : 'syl';
    },
    sesBirlestir: function (p) { return Number(p.n) === 3 ? 'cvc' : 'syl2'; },
    heceOku: function (p) { return p.word ? 'words2' : 'syl'; },
    heceTreni: wordsOf,
    kelimeyiBul: wordsOf,
    eksikHece: wordsOf,
    kelimeYazma: wordsOf,
    // A letter the step names is traced whatever is learned: the child chose it.
    harfYazma: function (p) { return p.letter ? null : 'letters'; },
    cumleOku: function () { return 'sentences'; },
    cumleKur: function () { return 'sentences'; },
  };

  // The pools of the current child's learned letters.
  function pools() {
    const rec = KZ.store && typeof KZ.store.get === 'function' ? KZ.store.get() : null;
    return KZ.data.pools(rec && rec.settings ? rec.settings.letters : undefined);
  }

  // The pool a step draws from (null: none), or undefined for a game the table does not know.
  function poolOf(step) {
    const need = step && Object.prototype.hasOwnProperty.call(NEEDS, step.g) ? NEEDS[step.g] : null;
    return need ? need(Object.assign({}, step.p)) : undefined;
  }

  function servesStep(step, P) {
    if (step && step.story) return P.stories.length > 0;
    const pool = poolOf(step);
    return !pool || P[pool].length >= MIN_ITEMS;
  }

  // Whether the learned letters (the current child's unless P is given) serve
  // a level, a step, a practice entry (the story library: any story) or a story.
  function canServe(what, P) {
    P = P || pools();
    if (!what) return false;
    if (Array.isArray(what.pages)) return P.stories.indexOf(what) >= 0;
    if (Array.isArray(what.plan)) return what.plan.every(function (step) { return servesStep(step, P); });
    return servesStep(what, P);
  }

  // Where "Oyuna Başla" leads: the highest open level the letters serve (null: none).
  function playable(unlocked, P) {
    P = P || pools();
    const open = LEVELS.filter(function (l) { return l.id <= Number(unlocked) && canServe(l, P); });
    return open.length ? open[open.length - 1] : null;
  }

  KZ.curriculum = {
    LEVELS: LEVELS, level: level, NEEDS: NEEDS, MIN_ITEMS: MIN_ITEMS, NEED_MORE: NEED_MORE,
    pools: pools, poolOf: poolOf, canServe: canServe, playable: playable,
  };

  const START_LINE = 'Hadi başlayalım, dedektif!';
  const NEXT_LINES = ['Sıradaki ipucu geliyor!', 'Bunu da çözelim!', 'Dikkatli bak, dedektif!', 'Haydi bakalım!'];
  const FAIL_NOTICE = 'Bu soru açılamadı, bir sonrakine geçiyoruz…';
  const DAY_MS = 86400000;
  const RECENT_MAX = 5;
  const MIN_PAUSE = 1300;
  const AFTER_PAUSE = 350;
  const REVEAL_PAUSE = 3200;
  const FAIL_PAUSE = 1200;

  let round = null;

  // --- Calls to other modules -------------------------------------------
  // KZ.audio, KZ.app and KZ.screens may be missing (or faulty) while the page
  // is still being assembled; a round must go on without them.
  function call(mod, fn) {
    const m = KZ[mod];
    if (!m || typeof m[fn] !== 'function') return undefined;
    try {
      return m[fn].apply(m, Array.prototype.slice.call(arguments, 2));
    } catch (e) {
      console.error(e);
      return undefined;
    }
  }

  // KZ.ui is created before this module, so its helpers are always there.
  // Markup is written with html`...`, which escapes every value it is given.
  const { html, join } = KZ.ui.markup;
  const shuffle = KZ.ui.shuffle;
  const pick = KZ.ui.pick;
  const wait = KZ.ui.wait;

  // Resolves when p has settled either way: a failed hold only ends the wait.
  function settled(p) {
    return Promise.resolve(p).then(function () {}, function () {});
  }

  function companionEmoji() {
    const c = call('ui', 'companion') || (KZ.data && KZ.data.CHARACTERS && KZ.data.CHARACTERS[0]);
    return c ? c.emoji : '';
  }

  function store() { return KZ.store; }
  function record() { return KZ.store.get(); }

  function num(v) {
    const n = Number(v);
    return isFinite(n) ? n : 0;
  }

  function clampEase(e) { return Math.max(0, Math.min(2, Math.floor(num(e)))); }

  // --- Adaptive pick -------------------------------------------------------
  function itemWeight(kind, key, at) {
    const itemKey = kind + ':' + key;
    const items = record().items || {};
    const st = Object.prototype.hasOwnProperty.call(items, itemKey) ? items[itemKey] : null;
    let w = 1;
    if (!st || typeof st !== 'object') {
      w += 0.8;
    } else {
      const c = Math.max(0, num(st.c));
      const wr = Math.max(0, num(st.w));
      w += 5 * ((wr + 0.3) / (c + wr + 1));
      if (wr > c) w += 1.5;
      // A clock set back must not make an item weigh less than one just seen.
      const days = Math.max(0, ((at === undefined ? Date.now() : at) - num(st.last)) / DAY_MS);
      w += 0.6 * Math.min(days, 1);
    }
    if (round && round.recent.indexOf(itemKey) >= 0) w *= 0.03;
    return w;
  }

  // Only items of the learned letters are ever chosen, whatever list a game hands over.
  function adaptivePick(list, kind, keyFn) {
    const keyOf = typeof keyFn === 'function' ? keyFn : function (x) { return x; };
    const P = pools();
    if (list && !P.all) list = Array.prototype.filter.call(list, function (x) { return P.allows(String(keyOf(x))); });
    if (!list || !list.length) return undefined;
    const at = Date.now();
    const weights = list.map(function (x) { return itemWeight(kind, keyOf(x), at); });
    const sum = weights.reduce(function (a, b) { return a + b; }, 0);
    let r = Math.random() * sum;
    for (let i = 0; i < list.length; i++) {
      r -= weights[i];
      if (r <= 0) return list[i];
    }
    return list[list.length - 1];
  }

  // --- The game contract -------------------------------------------------
  // A game is a function KZ.games[name](stage, ctx, api, p), named by a step
  // { g: name, p: params } of a level's plan (LEVELS above) or of a practice
  // menu entry (CATS in screens.js). It draws one question into `stage`, an
  // empty element, and reports the child's answers; the engine does the rest:
  // statistics, the star, praise, the pass mark and moving on. `p` is a copy
  // of the step's parameters ({} when it has none).
  //
  // What the engine tells the game:
  //   ctx.ease        0, 1 or 2: how much easier to make this question. The
  //                   level's easing (0 in practice rounds), one step more
  //                   while the last two questions ended without a right
  //                   answer.
  //   ctx.opt(n)      how many choices to offer where the game would offer n:
  //                   n - ease, never fewer than 2.
  //   ctx.pick(list, kind, keyFn)
  //                   one entry of the list, drawn with more weight for items
  //                   the child often gets wrong or has not met lately, and
  //                   little for those asked in this round, and never one
  //                   outside the learned letters; kind and keyFn(entry)
  //                   (default: the entry) name the item as api.item does.
  //   The game takes its items and options from the learned letters' pools
  //   (KZ.data.pools), the pool its row of NEEDS above names.
  //
  // What the game tells the engine:
  //   api.item(kind, key)  the item the question asks about (KIND.harf, 'A').
  //                   The kind is an id of KZ.data.KINDS, the one table the
  //                   reports read; any other throws. Call it before the first
  //                   answer: that answer is recorded under it, or under
  //                   'genel:-' when no item was named.
  //   api.tries(n)    n wrong answers end the question (default 2); call it
  //                   before the first answer.
  //   api.answer(ok, hold)  an answer, right or not. The reply says what the
  //                   game may still do:
  //     'ok'      right: the question is closed and earns a star (from the
  //               stage's element with class `yes` or `good`, else from the
  //               stage). The engine praises, waits for the praise and at
  //               least 1.3 s, then 0.35 s more, and moves on. A `hold`
  //               promise stands in for the spoken praise: the engine waits
  //               for it instead (a failed hold ends the wait just the same).
  //     'retry'   wrong, and another try is allowed.
  //     'reveal'  wrong for the last time: the game shows the right answer;
  //               the engine moves on 3.2 s later.
  //     'closed'  the question was closed already, or the child has left the
  //               round: the answer counts for nothing, and the game does
  //               nothing more with it.
  //   Only the first answer of a question counts in the statistics and the
  //   pass mark; a right answer at a later try still earns the star.
  // A game that throws (or is missing) is replaced by a notice, and the round
  // moves on 1.2 s later without counting the question.
  //
  // Speech: every speaking call of KZ.audio cuts off the one before it, and
  // so does the engine's praise; games.js says at its top what that asks of
  // a game. A choice game's grid is KZ.ui.options, whose comment gives its
  // contract (equality of the right value, what onCorrect returns).
  //
  // A new game needs its function in KZ.games, its row in NEEDS, a step
  // naming it in a level's plan or a practice menu entry, its styles and its
  // test rows; nothing else here (docs/architecture.md, "How to add a
  // mini-game").

  // --- Round model -----------------------------------------------------------
  // The rules of a round, apart from drawing, timers and speech: which
  // question comes, what an answer counts for, and what a finished round
  // earns. Its state is the RoundState that KZ.session.current() shows; the
  // record is changed only through the store. Each step returns what happened,
  // for the driver below to show and say.
  const model = {
    // A new round; counts a level round as played. Throws on a plan that
    // cannot make a question, before anything happens.
    start: function (conf) {
      if (!conf || !Array.isArray(conf.plan) || !conf.plan.length) {
        throw new TypeError('Tur başlatılamadı: oyun planı boş.');
      }
      const total = Math.floor(num(conf.total));
      if (total < 1) throw new RangeError('Tur başlatılamadı: soru sayısı en az 1 olmalı.');
      if (!canServe(conf)) throw new RangeError('Tur başlatılamadı: ' + NEED_MORE);
      const levelId = conf.levelId === undefined || conf.levelId === null ? null : Number(conf.levelId);
      const baseEase = levelId === null ? 0 : clampEase((record().levelEase || {})[levelId]);
      let seq = [];
      while (seq.length < total) seq = seq.concat(shuffle(conf.plan));
      const r = {
        conf: conf,
        title: String(conf.title === undefined ? '' : conf.title),
        levelId: levelId,
        total: total,
        seq: seq.slice(0, total),
        onExit: typeof conf.onExit === 'function' ? conf.onExit : null,
        idx: 0,
        firstCorrect: 0,
        firstWrong: 0,
        stars: 0,
        recent: [],
        consecWrong: 0,
        baseEase: baseEase,
        t0: Date.now(),
        q: null,
        results: [],
      };
      if (levelId !== null) store().countLevelPlay(levelId);
      return r;
    },

    // Whether every question has been asked.
    done: function (r) { return r.idx >= r.total; },

    // Opens the next question: { q, step, ease, first }.
    ask: function (r) {
      const q = { kind: null, key: null, tries: 0, maxTries: 2, closed: false, first: null, idx: r.idx };
      r.q = q;
      return {
        q: q,
        step: r.seq[r.idx] || {},
        ease: clampEase(r.baseEase + (r.consecWrong >= 2 ? 1 : 0)),
        first: r.idx === 0,
      };
    },

    // How many choices to offer at this ease where a game would offer n.
    opt: function (ease, n) { return Math.max(2, n - ease); },

    // Throws on a kind missing from KZ.data.KINDS: its answers would be
    // counted where no report ever shows them.
    item: function (r, q, kind, key) {
      if (!knownKind(kind)) throw new TypeError('Bilinmeyen öğe türü: ' + kind);
      if (!asked(r, q)) return;
      q.kind = kind;
      q.key = key;
      r.recent.push(kind + ':' + key);
      if (r.recent.length > RECENT_MAX) r.recent.shift();
    },

    tries: function (r, q, n) {
      const t = Math.floor(num(n));
      if (asked(r, q) && t >= 1) q.maxTries = t;
    },

    // { reply: 'ok' | 'retry' | 'reveal' | 'closed', star, newly }: newly
    // lists the companions the star made available.
    answer: function (r, q, ok) {
      if (!asked(r, q) || q.closed) return { reply: 'closed', star: false, newly: [] };
      ok = !!ok;
      if (q.first === null) firstAnswer(r, q, ok);
      if (ok) {
        q.closed = true;
        r.consecWrong = 0;
        const newly = store().addStars(1) || [];
        r.stars += 1; // not the record
        return { reply: 'ok', star: true, newly: newly };
      }
      q.tries += 1;
      if (q.tries === 1) r.consecWrong += 1;
      if (q.tries < q.maxTries) return { reply: 'retry', star: false, newly: [] };
      q.closed = true;
      return { reply: 'reveal', star: false, newly: [] };
    },

    // A question whose game failed: closed without counting.
    skip: function (r, q) {
      if (asked(r, q)) q.closed = true;
    },

    // Moves past the open question q; false when q is no longer open.
    advance: function (r, q) {
      if (!asked(r, q)) return false;
      r.idx += 1;
      return true;
    },

    // { passed, firstBadge, pct, bonus, newly, ease }: passed and ease are
    // null for a practice round; ease is the level's easing for next time.
    finish: function (r) {
      const pct = Math.round(100 * r.firstCorrect / r.total);
      const level = r.levelId === null ? null : levelResult(r, pct);
      const passed = level ? level.passed : null;
      const firstBadge = level ? level.firstBadge : false;
      store().addHistory(historyEntry(r, r.title, r.total, passed));
      const bonus = passed ? (firstBadge ? 5 : 2) : 0;
      const newly = bonus ? (store().addStars(bonus) || []) : [];
      return { passed: passed, firstBadge: firstBadge, pct: pct, bonus: bonus, newly: newly, ease: level ? level.ease : null };
    },

    // A round left early; returns whether it left a history entry (only
    // once the first question is behind).
    quit: function (r) {
      if (r.idx < 1) return false;
      store().addHistory(historyEntry(r, r.title + ' (yarıda bırakıldı)', r.idx, null));
      return true;
    },
  };

  function knownKind(kind) {
    return KZ.data.KINDS.some(function (k) { return k.id === kind; });
  }

  // Whether q is the question the round is at.
  function asked(r, q) {
    return r.q === q && q.idx === r.idx;
  }

  function firstAnswer(r, q, ok) {
    q.first = ok;
    const key = q.kind ? (q.key === null || q.key === undefined ? '-' : q.key) : '-';
    store().recordAnswer(q.kind || 'genel', key, ok);
    if (ok) r.firstCorrect += 1; else r.firstWrong += 1;
    r.results[q.idx] = ok;
  }

  function levelResult(r, pct) {
    const rec = record();
    const passPct = rec.settings && isFinite(Number(rec.settings.passPct)) ? Number(rec.settings.passPct) : 70;
    const passed = pct >= passPct;
    const done = store().recordLevelResult(r.levelId, passed);
    if (passed) openPastUnservable(r.levelId);
    return { passed: passed, firstBadge: done.firstBadge, ease: done.ease };
  }

  // A pass opens the next level; when the learned letters cannot serve it yet,
  // the one after opens too, so that a class with few letters goes on to the
  // levels it can play (the skipped one stays open for when the letters come).
  // With every letter learned every level is served and nothing more opens.
  function openPastUnservable(levelId) {
    const P = pools();
    let next = Number(levelId) + 1;
    while (next < LEVELS.length && !canServe(level(next), P)) next++;
    if (next > Number(levelId) + 1 && next <= LEVELS.length && Number(record().unlocked) < next) {
      store().setUnlocked(next);
    }
  }

  function seconds(r) {
    return Math.round((Date.now() - r.t0) / 1000);
  }

  function historyEntry(r, mode, total, passed) {
    return {
      mode: mode,
      level: r.levelId,
      c: r.firstCorrect,
      w: r.firstWrong,
      total: total,
      sec: seconds(r),
      passed: passed,
      stars: r.stars,
    };
  }

  // --- Frame driver ------------------------------------------------------------
  // Draws the round, runs its timers and speaks for it; the model decides.
  function app() { return document.getElementById('app'); }
  function stageEl() { return document.getElementById('stage'); }

  function drawFrame(r) {
    const root = app();
    if (!root) return;
    const dots = [];
    for (let i = 0; i < r.total; i++) dots.push(html`<i></i>`);
    root.innerHTML = String(join(
      html`<div class="screen game-screen">`,
        html`<header class="topbar">`,
          html`<button id="gsHome" class="iconbtn" type="button" aria-label="Ana sayfa">🏠</button>`,
          html`<div class="gs-title" role="heading" aria-level="1">${r.title}</div>`,
          html`<div class="starbox">⭐ <b id="starCount">${num(record().stars)}</b></div>`,
        html`</header>`,
        html`<div class="dots">${dots}</div>`,
        html`<div class="buddy">`,
          html`<div class="buddy-face">${companionEmoji()}</div>`,
          html`<div id="bubble" class="bubble">${START_LINE}</div>`,
        html`</div>`,
        html`<div id="stage" class="stage"></div>`,
      html`</div>`));
    document.getElementById('gsHome').addEventListener('click', function () { quit(); });
  }

  function say(text, mood) {
    const bubble = document.getElementById('bubble');
    const face = document.querySelector('#app .buddy-face');
    if (!bubble || !face) return;
    bubble.textContent = text;
    face.className = 'buddy-face' + (mood ? ' ' + mood : '');
    void face.offsetWidth; // restyle, so the mood's animation starts over
    face.classList.add('anim');
  }

  function markDots(r) {
    const dots = document.querySelectorAll('#app .dots i');
    for (let i = 0; i < dots.length; i++) {
      dots[i].className = i < r.idx ? (r.results[i] === true ? 'ok' : 'try') : (i === r.idx ? 'now' : '');
    }
  }

  function current(r, q) {
    return round === r && (q === undefined || r.q === q);
  }

  function start(conf) {
    const r = model.start(conf);
    call('audio', 'stop');
    round = r;
    call('app', 'setActive', true);
    drawFrame(r);
    next(r);
    return r;
  }

  function startLevel(id) {
    const l = level(id);
    if (!l) throw new RangeError('Böyle bir seviye yok: ' + id);
    return start({
      title: 'Seviye ' + l.id + ': ' + l.name,
      plan: l.plan,
      total: 10,
      levelId: l.id,
      onExit: function () { call('app', 'go', 'map'); },
    });
  }

  function practice(item, back) {
    if (!item || !item.g) throw new TypeError('Tur başlatılamadı: oyun seçilmedi.');
    const step = item.p ? { g: item.g, p: item.p } : { g: item.g };
    return start({
      title: item.name,
      plan: [step],
      total: item.total || 8,
      levelId: null,
      onExit: typeof back === 'function' ? back : function () { call('app', 'go', 'home'); },
    });
  }

  function advance(r, q) {
    if (current(r) && model.advance(r, q)) next(r);
  }

  function next(r) {
    if (!current(r)) return;
    if (model.done(r)) { finish(r); return; }
    const stage = stageEl();
    if (!stage) {
      // The frame is gone (the page moved on without quit): nothing can be
      // drawn any more, so the round ends here without a history entry.
      round = null;
      call('app', 'setActive', false);
      return;
    }
    markDots(r);
    stage.innerHTML = '';
    stage.classList.remove('enter');
    void stage.offsetWidth; // restyle, so the entry animation replays
    stage.classList.add('enter');
    const turn = model.ask(r);
    const ctx = gameContext(turn.ease);
    const api = gameApi(r, turn.q);
    say(turn.first ? START_LINE : pick(NEXT_LINES));
    runGame(r, turn, stage, ctx, api);
  }

  function gameContext(ease) {
    return {
      ease: ease,
      opt: function (n) { return model.opt(ease, n); },
      pick: function (list, kind, keyFn) { return adaptivePick(list, kind, keyFn); },
    };
  }

  function gameApi(r, q) {
    return {
      item: function (kind, key) { if (current(r)) model.item(r, q, kind, key); },
      tries: function (n) { if (current(r)) model.tries(r, q, n); },
      answer: function (ok, hold) { return answer(r, q, ok, hold); },
    };
  }

  function runGame(r, turn, stage, ctx, api) {
    const q = turn.q;
    try {
      const gen = KZ.games && KZ.games[turn.step.g];
      if (typeof gen !== 'function') throw new Error('Oyun bulunamadı: ' + turn.step.g);
      gen(stage, ctx, api, Object.assign({}, turn.step.p));
    } catch (e) {
      console.error(e);
      if (!current(r, q)) return;
      model.skip(r, q);
      stage.innerHTML = String(html`<p class="center">${FAIL_NOTICE}</p>`);
      setTimeout(function () { advance(r, q); }, FAIL_PAUSE);
    }
  }

  function answer(r, q, ok, hold) {
    if (!current(r)) return 'closed';
    const out = model.answer(r, q, ok);
    if (out.reply === 'ok') {
      reward(r, q, hold, out.newly);
    } else if (out.reply === 'reveal') {
      say(pick(KZ.data.REVEAL), 'think');
      setTimeout(function () { advance(r, q); }, REVEAL_PAUSE);
    } else if (out.reply === 'retry') {
      say(pick(KZ.data.MOTIVATE), 'think');
    }
    return out.reply;
  }

  // The star flies, the praise is said, and the round moves on once it has
  // been heard, after the new companion's pop-up if the star earned one.
  function reward(r, q, hold, newly) {
    call('audio', 'sfx', 'yes');
    setTimeout(function () { call('audio', 'sfx', 'star'); }, 250);
    const stage = stageEl();
    const from = stage && (stage.querySelector('.yes') || stage.querySelector('.good') || stage);
    if (from) call('ui', 'flyStar', from);
    setTimeout(function () {
      const counter = document.getElementById('starCount');
      if (counter) counter.textContent = String(num(record().stars));
    }, 700);
    const phrase = pick(KZ.data.PRAISE);
    say(phrase + ' ⭐', 'happy');
    const spoken = hold ? hold : call('audio', 'praise', phrase);
    Promise.all([settled(spoken), wait(MIN_PAUSE)])
      .then(function () { return wait(AFTER_PAUSE); })
      .then(function () {
        if (!current(r, q)) return false;
        if (!newly.length) return true;
        return settled(call('screens', 'unlockPopup', newly)).then(function () { return current(r, q); });
      })
      .then(function (go) { if (go) advance(r, q); })
      .catch(function (e) { console.error(e); });
  }

  function finish(r) {
    const out = model.finish(r);
    round = null;
    call('app', 'setActive', false);
    const result = { passed: out.passed, firstBadge: out.firstBadge, pct: out.pct, bonus: out.bonus, newly: out.newly };
    if (KZ.screens && typeof KZ.screens.sessionEnd === 'function') {
      call('screens', 'sessionEnd', r, result);
    } else if (r.onExit) {
      r.onExit();
    } else {
      call('app', 'go', 'home');
    }
    return result;
  }

  function quit() {
    call('audio', 'stop');
    const r = round;
    const exit = r ? r.onExit : null;
    if (r) model.quit(r);
    round = null;
    call('app', 'setActive', false);
    if (exit) exit(); else call('app', 'go', 'home');
  }

  KZ.session = {
    start: start,
    startLevel: startLevel,
    practice: practice,
    quit: quit,
    adaptivePick: adaptivePick,
    itemWeight: itemWeight,
    // The running RoundState, or null between rounds.
    current: function () { return round; },
    // The rules of a round without drawing (see the game contract above).
    model: model,
  };
})();
