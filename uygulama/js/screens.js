(function () {
  'use strict';
  window.KZ = window.KZ || {};
  const KZ = window.KZ;

  // The practice menus, one per kind of item (KZ.data.KIND), each reached
  // by the route 'cat:' + its kind. An entry names a game (g) and its
  // parameters (p) as a step of a level's plan does, or the story library.
  const K = KZ.data.KIND;
  const CATS = {
    [K.harf]: {
      title: 'Harfleri Öğren', emoji: '🔤', items: [
        { g: 'harfAvcisi', name: 'Harf Avcısı', e: '🔍', d: 'Aynı harfi bul' },
        { g: 'dinleBul', p: { type: 'harf' }, name: 'Sesi Bul', e: '👂', d: 'Duyduğun sesin harfi' },
        { g: 'harfYazma', name: 'Harf Yazma', e: '✍️', d: 'Noktalı harfi izle' },
      ],
    },
    [K.hece]: {
      title: 'Hece Birleştir', emoji: '🔗', items: [
        { g: 'sesBirlestir', p: { n: 2 }, name: 'Sesleri Birleştir', e: '🔗', d: 'A + N = AN' },
        { g: 'sesBirlestir', p: { n: 3 }, name: 'Üç Sesi Birleştir', e: '🧲', d: 'K + A + L = KAL' },
        { g: 'heceOku', name: 'Yazılanı Oku', e: '👀', d: 'Heceyi oku, doğru sesi seç' },
        { g: 'dinleBul', p: { type: 'hece' }, name: 'Dinle ve Bul', e: '👂', d: 'Duyduğun heceyi bul' },
        { g: 'heceTreni', p: { syl: 2 }, name: 'Hece Treni', e: '🚂', d: 'MA + SA = MASA' },
        { g: 'eksikHece', p: { syl: 2 }, name: 'Eksik Hece', e: '❓', d: 'MA + ? = MASA' },
      ],
    },
    [K.kelime]: {
      title: 'Kelime Avı', emoji: '🔎', items: [
        { g: 'kelimeyiBul', p: { syl: 2 }, name: 'Kelimeyi Bul', e: '🖼️', d: 'Resmin kelimesini seç' },
        { g: 'dinleBul', p: { type: 'kelime', syl: 2 }, name: 'Dinle ve Bul', e: '👂', d: 'Duyduğun kelime' },
        { g: 'kelimeYazma', p: { syl: 2 }, name: 'Kelime Yazma', e: '✏️', d: 'Harfleri sırala' },
        { g: 'heceTreni', p: { syl: 3 }, name: 'Uzun Tren', e: '🚃', d: 'Üç heceli kelimeler' },
        { g: 'eksikHece', p: { syl: 3 }, name: 'Uzun Eksik Hece', e: '🧩', d: 'A + ? + BA' },
        { g: 'kelimeYazma', p: { syl: 3 }, name: 'Uzun Kelime Yaz', e: '📝', d: 'KELEBEK, ARABA…' },
      ],
    },
    [K.cumle]: {
      title: 'Cümle Okuma', emoji: '📖', items: [
        { g: 'cumleOku', name: 'Cümle Oku', e: '📖', d: 'Oku ve resmini bul' },
        { g: 'cumleKur', name: 'Cümle Kur', e: '✍️', d: 'Kelimeleri sırala' },
        { story: true, name: 'Hikâye Kitaplığı', e: '📚', d: 'Resimli kısa hikâyeler' },
      ],
    },
  };
  // Menus and tests read the catalogue; nobody may change it under a running menu.
  Object.values(CATS).forEach((c) => {
    c.items.forEach((it) => { if (it.p) Object.freeze(it.p); Object.freeze(it); });
    Object.freeze(c.items);
    Object.freeze(c);
  });
  Object.freeze(CATS);

  const MENU = [
    { e: '🚀', label: 'Oyuna Başla', route: 'map', cls: 'm-play' },
    { e: '🔤', label: 'Harfleri Öğren', route: 'letters', cls: 'm-harf' },
    { e: '🔗', label: 'Hece Birleştir', route: 'cat:hece', cls: 'm-hece' },
    { e: '🔎', label: 'Kelime Avı', route: 'cat:kelime', cls: 'm-kelime' },
    { e: '📖', label: 'Cümle Okuma', route: 'cat:cumle', cls: 'm-cumle' },
    { e: '🏆', label: 'Gelişimimi Gör', route: 'progress', cls: 'm-prog' },
  ];
  const BUDDY_LINES = ['Sen harika bir dedektifsin!', 'Haydi oynayalım!', 'Okumak çok eğlenceli!'];
  const QUIZ_WRONG = ['Bir daha düşünelim!', 'Hikâyeyi hatırla, yapabilirsin!'];

  // ---- small helpers ----

  // Markup is written with html`...`, which escapes every value it is given;
  // fmt and pic give the markup of their own as fragments.
  const { html, join, fmt, pic } = KZ.ui.markup;
  const rec = () => KZ.store.get();
  const has = (map, key) => !!map && typeof map === 'object' && Object.prototype.hasOwnProperty.call(map, String(key));
  const lower = (s) => KZ.data.lowerTr(s);

  function draw(view) {
    const root = document.getElementById('app');
    root.innerHTML = String(view);
    return root;
  }

  function onClick(root, selector, fn) {
    root.querySelectorAll(selector).forEach((b) => b.addEventListener('click', (e) => fn(b, e)));
  }

  function tap() {
    KZ.audio.sfx('tap');
    KZ.audio.ac();
  }

  function levels() {
    return (KZ.curriculum && KZ.curriculum.LEVELS) || [];
  }

  function levelById(id) {
    return levels().find((l) => l.id === Number(id));
  }

  // What the learned letters serve (KZ.curriculum); a page without the
  // curriculum serves everything, as the game did before letters were chosen.
  const course = () => KZ.curriculum || {};
  function serves(what) {
    return typeof course().canServe === 'function' ? course().canServe(what) : true;
  }
  const needMore = () => course().NEED_MORE || '';
  // The level "Oyuna Başla" leads to: the highest open one the letters serve.
  function playLevel(unlocked) {
    if (typeof course().playable === 'function') return course().playable(unlocked);
    return levelById(unlocked) || levels()[0];
  }
  // The content of the learned letters (KZ.data.pools).
  function pools() {
    const s = rec().settings;
    return KZ.data.pools(s ? s.letters : undefined);
  }

  function childName(r) {
    const n = r.child && typeof r.child.name === 'string' ? r.child.name : '';
    return n || 'dedektif';
  }

  function starBox() {
    return html`<div class="starbox">⭐ <b id="starCount">${rec().stars}</b></div>`;
  }

  // ---- top bar ----

  // The title is text, or a fragment made with html.
  function backBar(title, to) {
    return join(
      html`<header class="topbar">`,
      html`<button type="button" class="iconbtn" data-back="${to || 'home'}" aria-label="Geri">⬅️</button>`,
      html`<div class="gs-title" role="heading" aria-level="1">${title}</div>`,
      starBox(),
      html`</header>`);
  }

  function bindBack() {
    document.querySelectorAll('[data-back]').forEach((b) => {
      b.addEventListener('click', () => {
        KZ.audio.stop();
        KZ.app.go(b.getAttribute('data-back'));
      });
    });
  }

  // ---- welcome ----

  function companionButton(c, sel) {
    return html`<button type="button" class="charbtn${sel ? ' sel' : ''}" data-id="${c.id}" aria-pressed="${sel}"><span>${c.emoji}</span><b>${c.name}</b></button>`;
  }

  function onboarding() {
    const r = rec();
    const starters = KZ.data.CHARACTERS.filter((c) => c.need === 0);
    let choice = (r.child && r.child.companion) || 'kedi';
    const root = draw(join(
      html`<div class="screen onboard">`,
        html`<div class="logo big" role="heading" aria-level="1">🔍 Kipra Zunto</div>`,
        html`<div class="card">`,
          html`<h2>Merhaba küçük dedektif! 👋</h2>`,
          html`<label class="lbl" for="obName">Adın ne?</label>`,
          html`<input id="obName" class="inp" type="text" maxlength="16" autocomplete="off" autocapitalize="words" `,
            html`autocorrect="off" spellcheck="false" enterkeyhint="done" `,
            html`placeholder="Adını yaz (veli yardım edebilir)">`,
          html`<div class="lbl">Bir yol arkadaşı seç:</div>`,
          html`<div class="char-pick">${starters.map((c) => companionButton(c, c.id === choice))}</div>`,
          html`<button type="button" class="btn grass huge" id="obStart">Maceraya Başla! 🚀</button>`,
        html`</div>`,
      html`</div>`));
    const buttons = root.querySelectorAll('.charbtn');
    onClick(root, '.charbtn', (b) => {
      choice = b.getAttribute('data-id');
      buttons.forEach((x) => {
        x.classList.toggle('sel', x === b);
        x.setAttribute('aria-pressed', String(x === b));
      });
      KZ.audio.sfx('tap');
    });
    const input = root.querySelector('#obName');
    const start = root.querySelector('#obStart');
    // Enter in the name field is the keyboard user's way to the start button.
    input.addEventListener('keydown', (e) => { if (e.key === 'Enter') { e.preventDefault(); start.click(); } });
    start.addEventListener('click', () => {
      const name = input.value.trim().slice(0, 16);
      KZ.store.setChild(name, choice);
      KZ.store.setOnboarded(true);
      KZ.audio.ac();
      KZ.app.go('home');
      KZ.audio.text('Merhaba ' + (name || 'dedektif') + '! Haydi okumayı öğrenelim.');
    });
  }

  // ---- home ----

  function home() {
    const r = rec();
    const buddy = KZ.ui.companion();
    const lvl = playLevel(r.unlocked);
    let natural = false;
    try { natural = !!KZ.audio.isNatural(); } catch (e) { natural = false; }
    const root = draw(join(
      html`<div class="screen home">`,
        html`<div class="home-top"><div class="logo" role="heading" aria-level="1">🔍 Kipra Zunto</div>${starBox()}</div>`,
        html`<div class="hello">`,
          html`<button type="button" class="buddy-big" aria-label="${buddy.name}">${buddy.emoji}</button>`,
          html`<div class="bubble big">Merhaba <b>${childName(r)}</b>! Bugün hangi harf sırrını çözelim?`,
            lvl ? html`<br><small>Seviye ${lvl.id}: ${lvl.name}</small>` : '',
          html`</div>`,
        html`</div>`,
        html`<nav class="menu-grid">${MENU.map((m) =>
          html`<button type="button" class="mbtn ${m.cls}" data-route="${m.route}"><span>${m.e}</span><b>${m.label}</b></button>`)}</nav>`,
        natural ? '' : html`<button type="button" id="voiceTip" class="parent-link voice-tip">🔈 Ses net değil mi? Daha doğal sesi seçin (veli)</button>`,
        html`<button type="button" class="parent-link" id="parentBtn">👨👩👧 Veli / Öğretmen Paneli</button>`,
        html`<footer class="maker"><img src="img/tarvento.png" alt="Tarvento"><span>Bir Tarvento eğitim yazılımıdır</span></footer>`,
      html`</div>`));
    onClick(root, '.mbtn', (b) => { tap(); KZ.app.go(b.getAttribute('data-route')); });
    onClick(root, '.buddy-big', () => { KZ.audio.text(KZ.ui.pick(BUDDY_LINES)); });
    onClick(root, '#voiceTip', () => { openGate('ses'); });
    onClick(root, '#parentBtn', () => { openGate(); });
    childSwitch(root);
  }

  function openGate(tab) {
    if (!KZ.parent || typeof KZ.parent.gate !== 'function') return;
    if (tab) KZ.parent.gate(tab); else KZ.parent.gate();
  }

  // ---- level map ----

  // `target`: the level to play next ("Oyuna Başla"), marked unless already won.
  function mapNode(L, r, unlocked, target) {
    const served = serves(L);
    const open = L.id <= unlocked && served;
    const done = has(r.badges, L.id);
    const cur = !!target && L.id === target.id && !done;
    const cls = 'node ' + (open ? 'open' : 'locked') + (done ? ' done' : '') + (cur ? ' cur' : '') + (served ? '' : ' short');
    const corner = done ? L.badge.e : (cur ? '▶️' : '');
    return join(
      html`<button type="button" class="${cls}" data-id="${L.id}"${open ? '' : html` disabled`}>`,
      html`<span class="n-emoji">${open ? L.emoji : '🔒'}</span>`,
      html`<span class="n-text"><b>Seviye ${L.id}</b><span>${L.name}</span><small>${L.desc}</small>`,
        served ? '' : html`<small class="why">${needMore()}</small>`, html`</span>`,
      html`<span class="n-badge">${corner}</span>`,
      html`</button>`);
  }

  function map() {
    const r = rec();
    const unlocked = Number(r.unlocked) || 1;
    const target = playLevel(unlocked);
    const root = draw(join(
      html`<div class="screen">`,
        backBar('🗺️ Dedektif Haritası', 'home'),
        html`<p class="sub center">Her seviyeyi bitirince bir rozet kazanırsın!</p>`,
        html`<div class="map">${levels().map((L) => mapNode(L, r, unlocked, target))}</div>`,
      html`</div>`));
    bindBack();
    onClick(root, '.node', (b) => {
      if (b.disabled) return;
      tap();
      KZ.session.startLevel(Number(b.getAttribute('data-id')));
    });
  }

  // ---- practice menus ----

  // An entry the learned letters cannot serve stays on the menu, pressed in vain, with the reason.
  function gameGrid(items, cls) {
    return html`<div class="${cls}">${items.map((it, i) => {
      const ok = serves(it);
      return html`<button type="button" class="gbtn${ok ? '' : ' short'}" data-i="${i}"${ok ? '' : html` disabled`}><span>${it.e}</span><b>${it.name}</b><small>${it.d}</small>${
        ok ? '' : html`<small class="why">${needMore()}</small>`}</button>`;
    })}</div>`;
  }

  function category(key) {
    const cat = has(CATS, key) ? CATS[key] : null;
    if (!cat) { home(); return; }
    const root = draw(join(
      html`<div class="screen">`,
        backBar(cat.emoji + ' ' + cat.title, 'home'),
        gameGrid(cat.items, 'game-grid'),
      html`</div>`));
    bindBack();
    onClick(root, '.gbtn', (b) => {
      if (b.disabled) return;
      const item = cat.items[Number(b.getAttribute('data-i'))];
      tap();
      if (item.story) { KZ.app.go('stories'); return; }
      KZ.session.practice(item, () => KZ.app.go('cat:' + key));
    });
  }

  // ---- letters ----

  function mastered(items, L) {
    const key = KZ.data.KIND.harf + ':' + L;
    const s = items && has(items, key) ? items[key] : null;
    if (!s) return false;
    const c = Number(s.c) || 0;
    const w = Number(s.w) || 0;
    return c >= 3 && c > 2 * w;
  }

  // A letter not learned yet is marked so, and opens all the same for a curious child.
  function letterButton(L, r, learned) {
    const later = learned.indexOf(L) < 0;
    return html`<button type="button" class="abtn${later ? ' later' : ''}" data-l="${L}">${L}<small>${lower(L)}</small>${
      mastered(r.items, L) ? html`<span class="mini">⭐</span>` : ''}${later ? html`<em class="not-yet">henüz öğrenilmedi</em>` : ''}</button>`;
  }

  function letters() {
    const r = rec();
    const harf = CATS.harf.items;
    const learned = pools().letters;
    const root = draw(join(
      html`<div class="screen">`,
        backBar('🔤 Harfleri Öğren', 'home'),
        gameGrid(harf, 'game-grid small'),
        html`<p class="sub center">Bir harfe dokun: sesini dinle, örneğini gör, yazmayı dene!</p>`,
        html`<div class="alpha">${KZ.data.ALPHABET.map((L) => letterButton(L, r, learned))}</div>`,
      html`</div>`));
    bindBack();
    onClick(root, '.gbtn', (b) => {
      if (b.disabled) return;
      KZ.audio.ac();
      KZ.session.practice(harf[Number(b.getAttribute('data-i'))], () => KZ.app.go('letters'));
    });
    onClick(root, '.abtn', (b) => {
      KZ.audio.ac();
      letterDetail(b.getAttribute('data-l'));
    });
  }

  function letterDetail(L) {
    const D = KZ.data;
    // The example word uses this letter and the learned ones only.
    const ex = pools().example(L);
    const hint = has(D.LETTER_HINT, L) ? D.LETTER_HINT[L] : '';
    const exWord = ex ? ex.w : '';
    const exPic = ex ? ex.pic : '';
    const marked = Array.from(String(exWord)).map((ch) => ch === L ? html`<em>${ch}</em>` : ch);
    const m = KZ.ui.modal(join(
      html`<div class="ldetail">`,
        // The pair is the dialog's heading, and its name says what it shows.
        html`<div class="lpair" role="heading" aria-level="2" aria-label="${L} harfi"><span>${L}</span><span>${lower(L)}</span></div>`,
        html`<button type="button" class="btn sun huge" data-act="sound">🔊 Sesini Dinle</button>`,
        hint ? html`<p class="hint">💡 ${hint}</p>` : '',
        exWord ? html`<button type="button" class="exword" data-act="word">${pic(exPic)} <b>${marked}</b> 🔊</button>` : '',
        html`<button type="button" class="btn grape" data-act="write">✍️ Yazmayı Dene</button>`,
      html`</div>`));
    const q = (a) => m.el.querySelector('[data-act="' + a + '"]');
    q('sound').addEventListener('click', () => { KZ.audio.letter(L); });
    if (q('word')) q('word').addEventListener('click', () => { KZ.audio.word(exWord); });
    q('write').addEventListener('click', () => {
      m.close();
      KZ.session.start({
        title: L + ' harfini yaz',
        plan: [{ g: 'harfYazma', p: { letter: L } }],
        total: 3,
        onExit: () => KZ.app.go('letters'),
      });
    });
    KZ.audio.letter(L);
  }

  // ---- progress ----

  function progressGoal(stars, next) {
    if (!next) return html`<p>Bütün arkadaşları topladın! 🎉</p>`;
    const pct = Math.min(100, Math.round(100 * stars / next.need));
    return html`<div class="bar"><i style="width:${pct}%"></i></div><p>${next.emoji} ${next.name} için ${next.need - stars} yıldız kaldı</p>`;
  }

  function progressBadge(r, L) {
    return has(r.badges, L.id)
      ? html`<div class="badge got"><span>${L.badge.e}</span><b>${L.badge.n}</b></div>`
      : html`<div class="badge"><span>❔</span><b>Seviye ${L.id}</b></div>`;
  }

  function progressCompanion(c, stars, buddyId) {
    if (stars < c.need) return html`<button type="button" class="charbtn locked" disabled><span>🔒</span><b>⭐ ${c.need}</b></button>`;
    return companionButton(c, c.id === buddyId);
  }

  function progress() {
    const r = rec();
    const D = KZ.data;
    const stars = Number(r.stars) || 0;
    const today = (r.days && has(r.days, KZ.store.dateKey()) && r.days[KZ.store.dateKey()]) || {};
    const next = D.CHARACTERS.find((c) => c.need > stars);
    const buddyId = KZ.ui.companion().id;
    const read = r.storiesRead && typeof r.storiesRead === 'object' ? Object.keys(r.storiesRead).length : 0;
    const root = draw(join(
      html`<div class="screen">`,
        backBar('🏆 Gelişimim', 'home'),
        html`<div class="prog-hero card">`,
          html`<div class="bigstars">⭐ ${stars}</div>`,
          html`<p>Bugün <b>${Number(today.c) || 0}</b> doğru cevap, <b>${Number(today.stars) || 0}</b> yıldız!</p>`,
          progressGoal(stars, next),
        html`</div>`,
        html`<h2 class="sec">🏅 Rozetlerim</h2>`,
        html`<div class="badges">${levels().map((L) => progressBadge(r, L))}</div>`,
        html`<h2 class="sec">🐾 Arkadaşlarım <small>(birini seç, seninle oynasın)</small></h2>`,
        html`<div class="chars">${D.CHARACTERS.map((c) => progressCompanion(c, stars, buddyId))}</div>`,
        html`<h2 class="sec">📚 Okuduğum hikâyeler: ${read} / ${pools().shelf.length}</h2>`,
      html`</div>`));
    bindBack();
    const open = root.querySelectorAll('.charbtn:not(.locked)');
    open.forEach((b) => b.addEventListener('click', () => {
      KZ.store.setCompanion(b.getAttribute('data-id'));
      KZ.audio.sfx('star');
      open.forEach((x) => {
        x.classList.toggle('sel', x === b);
        x.setAttribute('aria-pressed', String(x === b));
      });
    }));
  }

  // ---- stories ----

  function storyOpen(r, s) {
    return (Number(r.unlocked) || 1) >= s.needLevel || has(r.badges, s.needLevel - 1);
  }

  function book(r, s, i) {
    const served = serves(s);
    const open = served && storyOpen(r, s);
    // A story the adult locked again stays marked as read on its shelf.
    const read = has(r.storiesRead, s.id);
    const label = !served ? needMore() : !open ? 'Seviye ' + KZ.ui.locative(s.needLevel) + ' açılır' : (read ? '✅ Okundu' : 'Yeni!');
    const cls = 'book' + (open ? '' : ' locked') + (read ? ' read' : '') + (served ? '' : ' short');
    return html`<button type="button" class="${cls}" data-i="${i}"${open ? '' : ' disabled'}><span class="cover">${open ? s.cover : '🔒'}</span><b>${s.title}</b><small>${label}</small></button>`;
  }

  // The shelf holds every story the content has for the learned letters' kind
  // of set; those the letters cannot serve are shown closed with the reason.
  function stories() {
    const r = rec();
    const list = pools().shelf;
    const root = draw(join(
      html`<div class="screen">`,
        backBar('📚 Hikâye Kitaplığı', 'cat:cumle'),
        html`<div class="books">${list.map((s, i) => book(r, s, i))}</div>`,
      html`</div>`));
    bindBack();
    onClick(root, '.book', (b) => {
      if (b.disabled) return;
      KZ.audio.ac();
      reader(list[Number(b.getAttribute('data-i'))]);
    });
  }

  // Words are spoken without the marks that would make the voice pause or read them aloud.
  function bare(word) {
    return String(word).replace(/[.,!?'’]/g, '');
  }

  // A story being read: the story, when it was opened, and the page shown.
  function reader(story) {
    KZ.app.setActive(true);
    showPage({ story, opened: Date.now(), page: 0 });
  }

  function leaveReader() {
    KZ.audio.stop();
    KZ.app.setActive(false);
    KZ.app.go('stories');
  }

  function pageView(rd, words) {
    const pages = rd.story.pages;
    const p = pages[rd.page];
    const last = rd.page === pages.length - 1;
    const wordButtons = words.map((w, i) => join(i ? ' ' : '', html`<button type="button" class="sw" data-i="${i}">${fmt(w)}</button>`));
    return join(
      html`<div class="screen reader">`,
        html`<header class="topbar">`,
          html`<button type="button" class="iconbtn" data-act="back" aria-label="Geri">⬅️</button>`,
          html`<div class="gs-title" role="heading" aria-level="1">📖 ${rd.story.title}</div>`,
          html`<div class="pg">${rd.page + 1} / ${pages.length}</div>`,
        html`</header>`,
        html`<div class="page card">${pic(p.pic, 'scene')}`,
          html`<div class="sentence big">${wordButtons}</div>`,
        html`</div>`,
        html`<div class="row center">`,
          html`<button type="button" class="btn sky" data-act="slow">🐢 Kelime kelime oku</button>`,
          html`<button type="button" class="btn sun" data-act="read">🔊 Oku</button>`,
        html`</div>`,
        html`<div class="row center nav">`,
          html`<button type="button" class="btn ghost-btn" data-act="prev"${rd.page === 0 ? ' disabled' : ''}>◀ Geri</button>`,
          html`<button type="button" class="btn grass" data-act="next">${last ? 'Soruya geç ❓' : 'İleri ▶'}</button>`,
        html`</div>`,
      html`</div>`);
  }

  function showPage(rd) {
    KZ.audio.stop();
    const pages = rd.story.pages;
    const p = pages[rd.page];
    const last = rd.page === pages.length - 1;
    const words = String(p.t).split(' ');
    const root = draw(pageView(rd, words));
    const sw = Array.from(root.querySelectorAll('.sw'));
    sw.forEach((b) => b.addEventListener('click', () => {
      KZ.audio.word(bare(words[Number(b.getAttribute('data-i'))]));
    }));
    onClick(root, '[data-act="slow"]', () => {
      KZ.audio.readWords(words, (i) => { sw.forEach((b, j) => b.classList.toggle('hl', j === i)); });
    });
    onClick(root, '[data-act="read"]', () => { KZ.audio.sentence(p.t); });
    onClick(root, '[data-act="prev"]', () => { if (rd.page > 0) { rd.page -= 1; showPage(rd); } });
    onClick(root, '[data-act="next"]', () => {
      if (last) showQuiz(rd); else { rd.page += 1; showPage(rd); }
    });
    onClick(root, '[data-act="back"]', leaveReader);
  }

  function quizView(Q) {
    return join(
      html`<div class="screen reader">`,
        html`<header class="topbar">`,
          html`<button type="button" class="iconbtn" data-act="back" aria-label="Geri">⬅️</button>`,
          html`<div class="gs-title" role="heading" aria-level="1">❓ Hikâye sorusu</div>`,
          starBox(),
        html`</header>`,
        html`<div class="card center">`,
          html`<div class="sentence big">${fmt(Q.q)}</div>`,
          html`<button type="button" class="btn sun" data-act="listen">🔊 Soruyu dinle</button>`,
        html`</div>`,
        html`<div class="opts pics">${Q.opts.map((o, i) =>
          html`<button type="button" class="opt" data-i="${i}">${pic(o.pic, 'scene')}<span class="word-opt">${fmt(o.w)}</span></button>`)}</div>`,
      html`</div>`);
  }

  function showQuiz(rd) {
    KZ.audio.stop();
    const Q = rd.story.quiz;
    let firstTry = true;
    let closed = false;
    const root = draw(quizView(Q));
    const screenEl = root.firstElementChild;
    onClick(root, '[data-act="listen"]', () => { KZ.audio.sentence(Q.q); });
    onClick(root, '[data-act="back"]', () => {
      KZ.app.setActive(false);
      KZ.app.go('stories');
    });
    onClick(root, '.opt', (b) => {
      if (closed || b.disabled) return;
      const i = Number(b.getAttribute('data-i'));
      if (i !== Q.a) {
        firstTry = false;
        b.classList.add('nope');
        b.disabled = true;
        KZ.audio.sfx('no');
        KZ.audio.text(KZ.ui.pick(QUIZ_WRONG));
        return;
      }
      closed = true;
      b.classList.add('yes');
      storySolved(rd, firstTry, screenEl);
    });
    KZ.audio.sentence(Q.q);
  }

  // The reward: the answer and the read mark kept, stars, history, then the
  // closing dialog.
  async function storySolved(rd, right, screenEl) {
    const story = rd.story;
    const S = KZ.store;
    S.recordAnswer(KZ.data.KIND.hikaye, story.id, right);
    const first = S.markStoryRead(story.id);
    const won = first ? 3 : 1;
    const newly = S.addStars(won) || [];
    const still = sameChild();
    KZ.audio.sfx('win');
    KZ.ui.confetti(60);
    S.addHistory({
      mode: 'Hikâye: ' + story.title,
      c: right ? 1 : 0,
      w: right ? 0 : 1,
      total: 1,
      sec: Math.round((Date.now() - rd.opened) / 1000),
      stars: won,
    });
    KZ.app.setActive(false);
    await KZ.audio.praise('Harika okudun!');
    if (newly.length && still()) await unlockPopup(newly);
    // The reward is already kept; if the child has left the quiz meanwhile, the
    // closing dialog would only cover the screen they chose.
    if (!screenEl.isConnected || !still()) return;
    storyDoneDialog(won);
  }

  function storyDoneDialog(won) {
    const m = KZ.ui.modal(join(
      html`<div class="center story-done">`,
        html`<div class="huge-emoji">📚⭐</div>`,
        html`<h2>Hikâyeyi bitirdin!</h2>`,
        html`<p>${won} yıldız kazandın.</p>`,
        html`<button type="button" class="btn grass huge" data-act="lib">Kitaplığa dön</button>`,
      html`</div>`), { close: false });
    m.el.querySelector('[data-act="lib"]').addEventListener('click', () => {
      m.close();
      KZ.app.go('stories');
    });
    KZ.ui.saveWarning();
  }

  // ---- rewards ----

  // A reward shown later belongs to the child who earned it: once another
  // child is playing, it is dropped (taking a companion would change that
  // other child's record).
  function sameChild() {
    const S = KZ.store;
    const who = typeof S.currentChild === 'function' ? S.currentChild() : '';
    return () => (typeof S.currentChild === 'function' ? S.currentChild() : '') === who;
  }

  function unlockPopup(chars) {
    const c = chars[0];
    KZ.audio.sfx('win');
    KZ.ui.confetti(70);
    return new Promise((resolve) => {
      const m = KZ.ui.modal(join(
        html`<div class="center unlock">`,
          html`<div class="huge-emoji pop">${c.emoji}</div>`,
          html`<h2>Yeni arkadaş!</h2>`,
          html`<p><b>${c.name}</b> seninle oynamak istiyor!</p>`,
          html`<div class="row center">`,
            html`<button type="button" class="btn grass" data-act="take">Benimle gelsin!</button>`,
            html`<button type="button" class="btn ghost-btn" data-act="later">Sonra</button>`,
          html`</div>`,
        html`</div>`), { close: false, cls: 'glow' });
      KZ.audio.text('Yeni arkadaş! ' + c.name);
      m.el.querySelector('[data-act="take"]').addEventListener('click', () => {
        KZ.store.setCompanion(c.id);
        m.close();
        document.querySelectorAll('.buddy-face').forEach((f) => { f.textContent = c.emoji; });
        resolve();
      });
      m.el.querySelector('[data-act="later"]').addEventListener('click', () => {
        m.close();
        resolve();
      });
    });
  }

  // The round-end view as data: texts, and the two sentences with a bold part
  // as fragments made here.
  function endView(done, result) {
    const L = done.levelId ? levelById(done.levelId) : null;
    const buddy = KZ.ui.companion();
    const stars = Number(done.stars) || 0;
    if (L && result.passed) {
      const last = L.id >= 7;
      const nextL = last ? null : levelById(L.id + 1);
      return {
        sfx: 'win', confetti: 120, emoji: L.badge.e, pop: true,
        head: result.firstBadge ? 'Yeni rozet: ' + L.badge.n + '!' : 'Seviye ' + L.id + ' tamam!',
        stars: stars + ' yıldız + ' + (Number(result.bonus) || 0) + ' bonus yıldız kazandın! ⭐',
        more: last
          ? html`Bütün seviyeleri bitirdin! Artık bir <b>Baş Dedektif</b>sin! 🏆`
          : html`Seviye ${L.id + 1} açıldı: <b>${nextL ? nextL.name : ''}</b> ${nextL ? nextL.emoji : ''}`,
        // A next level the learned letters cannot serve waits on the map, with the reason.
        first: last || !serves(nextL) ? null : { label: 'Sonraki seviye ▶', run: () => KZ.session.startLevel(L.id + 1) },
        second: { label: '🗺️ Haritaya dön', run: () => KZ.app.go('map') },
        speak: result.firstBadge ? 'Tebrikler! ' + L.badge.n + ' rozetini kazandın!' : 'Tebrikler!',
      };
    }
    if (L) {
      return {
        sfx: 'star', confetti: 0, emoji: buddy.emoji + '💪', pop: false,
        head: 'Çok güzel çalıştın!',
        stars: stars + ' yıldız topladın! ⭐',
        more: 'Biraz daha alıştırma yapıp bu seviyenin rozetini birlikte alacağız. Sıradaki tur biraz daha kolay olacak!',
        first: { label: 'Tekrar oynayalım 🔁', run: () => KZ.session.startLevel(L.id) },
        second: { label: '🗺️ Harita', run: () => KZ.app.go('map') },
        speak: 'Çok güzel çalıştın! Haydi bir tur daha oynayalım.',
      };
    }
    return {
      sfx: 'win', confetti: 50, emoji: buddy.emoji + '⭐', pop: true,
      head: 'Tur bitti!',
      stars: stars + ' yıldız kazandın!',
      more: '',
      first: { label: 'Bir tur daha 🔁', run: () => KZ.session.start(done.conf) },
      second: {
        label: '⬅️ Geri',
        run: () => { if (typeof done.onExit === 'function') done.onExit(); else KZ.app.go('home'); },
      },
      speak: 'Aferin! Tur bitti.',
    };
  }

  function sessionEnd(done, result) {
    const v = endView(done, result);
    KZ.audio.sfx(v.sfx);
    if (v.confetti) KZ.ui.confetti(v.confetti);
    KZ.audio.text(v.speak);
    const root = draw(join(
      html`<div class="screen center-screen">`,
        html`<div class="end card">`,
          html`<div class="huge-emoji${v.pop ? ' pop' : ''}">${v.emoji}</div>`,
          html`<h1>${v.head}</h1>`,
          html`<p>${v.stars}</p>`,
          v.more ? html`<p>${v.more}</p>` : '',
          html`<div class="row center">`,
            v.first ? html`<button type="button" class="btn grass huge" data-act="first">${v.first.label}</button>` : '',
            html`<button type="button" class="btn sky" data-act="second">${v.second.label}</button>`,
          html`</div>`,
        html`</div>`,
      html`</div>`));
    if (v.first) onClick(root, '[data-act="first"]', v.first.run);
    onClick(root, '[data-act="second"]', v.second.run);
    // The stars are the child's either way; the adult must know they were not kept.
    KZ.ui.saveWarning();
    const newly = (result && result.newly) || [];
    const still = sameChild();
    if (newly.length) window.setTimeout(() => { if (still()) unlockPopup(newly); }, 900);
  }

  // ---- who is playing ----
  // Shown at start and from the home screen when the computer keeps more than
  // one child; choosing loads that child's record.

  // The buttons keep the parent's order: a child who cannot read yet finds
  // their own by its place. The last player's is marked and has the focus.
  function picker() {
    const kids = KZ.store.children();
    const buttons = kids.map((c) => html`<button type="button" class="charbtn kidbtn${c.current ? ' last' : ''}" data-id="${c.id}"${c.current ? html` aria-current="true"` : ''}><span>${(KZ.ui.companionOf(c.companion) || { emoji: '' }).emoji}</span><b>${c.name || 'İsimsiz çocuk'}</b></button>`);
    const root = draw(html`<div class="screen picker"><div class="logo big">🔍 Kipra Zunto</div><h1 class="pick-title">Kim oynuyor?</h1><div class="char-pick kids">${buttons}</div></div>`);
    onClick(root, '.kidbtn', (b) => {
      tap();
      try {
        KZ.store.useChild(b.getAttribute('data-id'));
      } catch (e) {
        window.alert(e.message);
        return;
      }
      // Each child's record carries its own voice choice.
      try { KZ.audio.pickVoice(); } catch (e) { /* the next utterance chooses again */ }
      KZ.app.go('home');
    });
    const last = root.querySelector('.kidbtn.last') || root.querySelector('.kidbtn');
    if (last) last.focus();
  }

  // "👥 Değiştir" beside the greeting, only where there is someone to change to.
  function childSwitch(root) {
    const hello = root.querySelector('.hello');
    if (!hello || typeof KZ.store.children !== 'function' || KZ.store.children().length < 2) return;
    const b = document.createElement('button');
    b.type = 'button';
    b.id = 'kimBtn';
    b.className = 'kid-switch';
    b.textContent = '👥 Değiştir';
    b.addEventListener('click', () => { tap(); KZ.app.go('kim'); });
    hello.appendChild(b);
  }

  KZ.screens = {
    CATS, onboarding, home, map, category, backBar, bindBack,
    letters, letterDetail, progress, stories, reader, unlockPopup, sessionEnd, picker,
  };
})();
