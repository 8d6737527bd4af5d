// The parent / teacher panel: the multiplication gate that keeps the child
// out, the progress reports, the voice studio and the settings with backup
// and reset. Everything here is for the adult; the reports only read the
// record, the studio and settings change it through the store, which saves at once.
(function () {
  'use strict';
  window.KZ = window.KZ || {};
  const KZ = window.KZ;

  const FACTORS = [6, 7, 8, 9];
  const TABS = [
    ['ozet', '📊 Özet'],
    ['zor', '🧩 Zorlanılanlar'],
    ['gunluk', '📅 Günlük'],
    ['gecmis', '🕘 Geçmiş'],
    ['ses', '🎙️ Ses Stüdyosu'],
    ['ayar', '⚙️ Ayarlar'],
  ];
  const HISTORY_ROWS = 100;
  const STRUGGLE_ROWS = 12;
  const STUDIO_SYLLABLES = 16;
  // Longer items need longer takes; a letter sound is over in a moment.
  const REC_LIMIT = { L: 2500, S: 2500, W: 3000, T: 5000 };
  const VOICE_TEST_CHOSEN = 'Bu sesi seçtiniz. Ma, me, masa.';
  const SETTINGS_TEST = 'Merhaba! Ben Kipra Zunto. Haydi birlikte okuyalım.';
  const PASS_CHOICES = [60, 70, 80, 90];
  const VERSION = '1.1.0'; // a copy of setup/product.txt; setup/tools/check_product.py compares
  const MAKER_URL = 'https://www.tarvento.com'; // the same: a copy, compared
  const BLOB_KEEP_MS = 2000;
  const READ_FAILED = 'okuma hatası';
  // The store's words for a text that is not JSON, given here to a file too big to be one.
  const NOT_BACKUP = 'Bu dosya bir Kipra Zunto yedeği değil ya da yarım kalmış.';
  // Far above any real backup, which stays under a megabyte: all the records
  // of a computer together live in the browser's local storage, about five
  // million characters for the game's address, and a backup is one record, or
  // all of them, written indented. A bigger file is some other file chosen by
  // mistake; it is refused before it is read, so that reading a hundred
  // megabytes neither holds the page nor fills a tablet's memory.
  const BACKUP_MAX_BYTES = 32 * 1024 * 1024;

  let tab = 'ozet';

  // ---- several children -------------------------------------------------
  // With one child the panel is as it always was; with more, it names the
  // child it shows and lets the adult change to another without leaving.

  const NAMELESS = 'İsimsiz çocuk';
  const REPORT_TABS = ['ozet', 'zor', 'gunluk', 'gecmis'];
  const kidName = (c) => (c && c.name) || NAMELESS;
  const kids = () => (typeof KZ.store.children === 'function' ? KZ.store.children() : []);
  const manyKids = () => kids().length > 1;
  const currentKid = () => kids().find((c) => c.current) || (KZ.store.get().child);

  // Markup is written with html`...`, which escapes every value it is given.
  const { html, join, pic } = KZ.ui.markup;
  const rec = () => KZ.store.get();
  const own = (o, k) => !!o && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k);
  const lowerTr = (s) => KZ.data.lowerTr(s);
  const isTab = (k) => TABS.some((t) => t[0] === k);
  const levels = () => (KZ.curriculum && KZ.curriculum.LEVELS) || [];
  // The item kinds the reports know, in their order (KZ.data.KINDS).
  const kinds = () => KZ.data.KINDS;

  function levelName(id) {
    const l = levels().find((x) => x.id === Number(id));
    return l ? l.name : '';
  }

  function say(p) {
    // Speaking never fails by contract; a stand-in that does must not break a click.
    if (p && typeof p.catch === 'function') p.catch(() => {});
  }

  function errText(e) {
    return (e && e.message) || String(e);
  }

  // ---- formats ----------------------------------------------------------

  function fmtMin(sec) {
    const s = Number(sec);
    if (!isFinite(s) || s <= 0) return '0 dk';
    if (s < 60) return '<1 dk';
    return Math.floor(s / 60 + 0.5) + ' dk';
  }

  function fmtDate(t) {
    return new Date(t).toLocaleString('tr-TR', {
      day: '2-digit', month: '2-digit', hour: '2-digit', minute: '2-digit',
    });
  }

  // The day keys of today and the n-1 days before, today first. Stepping by
  // calendar day from noon keeps a daylight-saving change from skipping a day.
  function lastDays(n) {
    const now = new Date(Date.now());
    const out = [];
    for (let i = 0; i < n; i++) {
      const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - i, 12);
      out.push({ date: d, key: KZ.store.dateKey(d.getTime()) });
    }
    return out;
  }

  function dayStat(key) {
    const days = rec().days;
    const d = own(days, key) ? days[key] : null;
    return {
      sec: d ? Number(d.sec) || 0 : 0,
      c: d ? Number(d.c) || 0 : 0,
      w: d ? Number(d.w) || 0 : 0,
      stars: d ? Number(d.stars) || 0 : 0,
    };
  }

  // ---- struggles --------------------------------------------------------

  function struggles() {
    const out = {};
    kinds().forEach((k) => { out[k.id] = []; });
    const items = rec().items || {};
    Object.keys(items).forEach((full) => {
      const at = full.indexOf(':');
      if (at < 0) return;
      const kind = full.slice(0, at);
      if (!own(out, kind)) return;
      const st = items[full] || {};
      const c = Number(st.c) || 0;
      const w = Number(st.w) || 0;
      if (!(w > 0)) return;
      out[kind].push({ key: full.slice(at + 1), c: c, w: w, rate: w / (c + w) });
    });
    // A single slip counts for little; five or more wrong answers weigh fully.
    const score = (e) => e.rate * Math.min(e.w, 5);
    Object.keys(out).forEach((k) => {
      out[k] = out[k]
        .map((e, i) => ({ e: e, i: i, s: score(e) }))
        .sort((a, b) => b.s - a.s || a.i - b.i)
        .map((x) => x.e);
    });
    return out;
  }

  // ---- gate -------------------------------------------------------------

  function gate(openTab) {
    const draw = () => FACTORS[Math.floor(Math.random() * FACTORS.length)];
    const a = draw();
    const b = draw();
    const m = KZ.ui.modal(join(
      html`<div class="center">`,
        html`<h2>👨👩👧 Veli Kapısı</h2>`,
        html`<p>Bu bölüm büyükler içindir.<br>Devam etmek için işlemi çözün:</p>`,
        html`<div class="gate-q">${a} × ${b} = ?</div>`,
        html`<input class="inp center" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="3" `,
          html`autocomplete="off" enterkeyhint="go" aria-label="Sonuç">`,
        html`<div class="err" aria-live="polite"></div>`,
        html`<button type="button" class="btn grass">Gir</button>`,
      html`</div>`));
    const inp = m.el.querySelector('input');
    const err = m.el.querySelector('.err');
    const check = () => {
      const v = inp.value.trim();
      if (/^[0-9]+$/.test(v) && parseInt(v, 10) === a * b) {
        m.close();
        if (openTab && isTab(openTab)) tab = openTab;
        KZ.app.go('parent');
        return;
      }
      err.textContent = 'Sonuç doğru değil.';
      inp.value = '';
      inp.focus();
    };
    m.el.querySelector('.btn.grass').addEventListener('click', check);
    inp.addEventListener('keydown', (e) => {
      if (e.key === 'Enter') { e.preventDefault(); check(); }
    });
    inp.focus();
    return m;
  }

  // ---- frame ------------------------------------------------------------

  const DRAW = {};

  function render() {
    if (!isTab(tab)) tab = 'ozet';
    const root = document.getElementById('app');
    root.innerHTML = String(join(
      html`<div class="screen parent">`,
        html`<header class="topbar">`,
          html`<button type="button" class="iconbtn" data-act="back" aria-label="Geri">⬅️</button>`,
          html`<div class="gs-title">👨👩👧 Veli / Öğretmen Paneli</div>`,
          html`<div></div>`,
        html`</header>`,
        kidChooser(),
        html`<nav class="tabs">${TABS.map((t) =>
          html`<button type="button" class="tab${t[0] === tab ? ' on' : ''}" data-tab="${t[0]}">${t[1]}</button>`)}</nav>`,
        html`<div class="pbody"></div>`,
      html`</div>`));
    root.querySelector('[data-act="back"]').addEventListener('click', () => {
      KZ.audio.stop();
      KZ.app.go('home');
    });
    root.querySelectorAll('.tab').forEach((b) => b.addEventListener('click', () => {
      tab = b.getAttribute('data-tab');
      render();
    }));
    bindKidChooser(root);
    KZ.ui.saveWarning();
    const body = root.querySelector('.pbody');
    DRAW[tab](body);
    if (REPORT_TABS.indexOf(tab) >= 0 && manyKids()) {
      body.insertAdjacentHTML('afterbegin', String(html`<p class="kid-shown">Gösterilen çocuk: <b>${kidName(currentKid())}</b></p>`));
    }
  }

  // ---- summary ----------------------------------------------------------

  function voiceInfo() {
    const A = KZ.audio;
    if (!A || typeof A.voiceInfo !== 'function') return { available: false, voice: null, tr: [], list: [] };
    try { return A.voiceInfo() || {}; } catch (e) { return { available: false, voice: null, tr: [], list: [] }; }
  }

  // The Windows settings' way to a Turkish voice, in the one wording the game has for it.
  function windowsWay() {
    return KZ.app.windowsVoiceWay();
  }

  // This system's way to a Turkish voice when it is not Windows (the web app on a
  // tablet, a Chromebook, ...); null where the Windows advice holds.
  function voiceWay() {
    return KZ.app && typeof KZ.app.voiceWay === 'function' ? KZ.app.voiceWay() : null;
  }

  function noVoiceWarning() {
    const way = voiceWay();
    if (!way) return html`<div class="warn">⚠️ Bu bilgisayarda Türkçe otomatik ses bulunamadı. Harf seslerini <b>Ses Stüdyosu</b> sekmesinde kendi sesinizle kaydedin ya da Windows ayarlarından Türkçe bir ses ekleyin: ${windowsWay()}.</div>`;
    return html`<div class="warn">⚠️ Bu cihazda Türkçe otomatik ses bulunamadı. Harf seslerini <b>Ses Stüdyosu</b> sekmesinde kendi sesinizle kaydedin ya da cihazın ayarlarından Türkçe bir ses ekleyin: ${way}.</div>`;
  }

  function kpi(v, label) {
    return html`<div class="kpi"><b>${v}</b><span>${label}</span></div>`;
  }

  function kpis(r) {
    const tc = Number(r.totalCorrect) || 0;
    const tw = Number(r.totalWrong) || 0;
    const acc = tc + tw > 0 ? Math.round((100 * tc) / (tc + tw)) : 0;
    const days = lastDays(7);
    const week = days.reduce((s, d) => s + dayStat(d.key).sec, 0);
    return html`<div class="kpis">${[
      kpi(r.child && r.child.name ? r.child.name : manyKids() ? NAMELESS : '—', 'Çocuk'),
      kpi(html`Seviye ${r.unlocked}`, levelName(r.unlocked)),
      kpi(Object.keys(r.badges || {}).length + ' / 7', 'Rozet'),
      kpi(html`⭐ ${r.stars}`, 'Yıldız'),
      kpi(tc, 'Doğru (ilk deneme)'),
      kpi(tw, 'Yanlış (ilk deneme)'),
      kpi('%' + acc, 'Genel başarı'),
      kpi(fmtMin(days[0] ? dayStat(days[0].key).sec : 0), 'Bugünkü çalışma'),
      kpi(fmtMin(week), 'Son 7 gün'),
    ]}</div>`;
  }

  function levelRow(l, r) {
    const badges = r.badges || {};
    const plays = r.levelPlays || {};
    const ease = r.levelEase || {};
    const done = own(badges, String(l.id));
    const open = l.id <= Number(r.unlocked);
    const n = own(plays, String(l.id)) ? Number(plays[l.id]) || 0 : 0;
    const e = own(ease, String(l.id)) ? Number(ease[l.id]) || 0 : 0;
    let extra = n ? n + ' tur' : '';
    if (e) extra += (extra ? ' · ' : '') + 'kolaylaştırılmış mod ' + e;
    return join(
      html`<div class="lvl-row${done ? ' done' : open ? ' open' : ''}">`,
      html`<span>${done ? '✅' : open ? '▶️' : '🔒'}</span> `,
      html`<b>Seviye ${l.id}: ${l.name}</b>`,
      extra ? html` <small>${extra}</small>` : '',
      html`</div>`);
  }

  function ozet(el) {
    const r = rec();
    const info = voiceInfo();
    const noVoice = !KZ.audio.hasTTS || info.available === false || !info.voice;
    const st = struggles();
    const top = (k) => st[k].slice(0, 5).map((e) => e.key).join(', ') || '—';
    el.innerHTML = String(join(
      noVoice ? noVoiceWarning() : '',
      kpis(r),
      html`<div class="card"><h3>Seviye ilerlemesi</h3><div class="lvl-list">${levels().map((l) => levelRow(l, r))}</div></div>`,
      html`<div class="card"><h3>Kısa değerlendirme</h3>`,
        html`<p>En çok zorlandığı harf sesleri: <b>${top(KZ.data.KIND.harf)}</b></p>`,
        html`<p>En çok zorlandığı heceler: <b>${top(KZ.data.KIND.hece)}</b></p>`,
        html`<p class="muted">Uygulama bu öğeleri oyunlarda otomatik olarak daha sık gösterir (uyarlanabilir tekrar).</p>`,
        html`<p class="letters-line">${lettersLine(learnedKey())}</p>`,
      html`</div>`));
  }

  // ---- struggles tab ----------------------------------------------------

  function struggleRow(e, i, speaks) {
    return join(
      html`<tr><td><b>${e.key}</b></td><td>${e.c}</td><td>${e.w}</td>`,
      html`<td><div class="hbar"><i style="width:${Math.round(e.rate * 100)}%"></i></div></td>`,
      html`<td>${speaks ? html`<button type="button" class="mini-btn" data-i="${i}" aria-label="Dinle">🔊</button>` : ''}</td></tr>`);
  }

  function zor(el) {
    const st = struggles();
    const shown = kinds().filter((k) => st[k.id].length);
    if (!shown.length) {
      el.innerHTML = String(html`<div class="card">Henüz zorlanılan bir öğe yok. Çocuk oynadıkça burada raporlanacak. 👍</div>`);
      return;
    }
    el.innerHTML = String(join(shown.map((k) => {
      const list = st[k.id].slice(0, STRUGGLE_ROWS);
      return join(
        html`<div class="card" data-kind="${k.id}"><h3>${k.title}</h3>`,
        html`<table class="tbl"><thead><tr><th>Öğe</th><th>Doğru</th><th>Yanlış</th><th>Zorlanma</th><th></th></tr></thead>`,
        html`<tbody>${list.map((e, i) => struggleRow(e, i, !!k.say))}</tbody></table></div>`);
    })));
    shown.forEach((k) => {
      const list = st[k.id];
      const card = el.querySelector('[data-kind="' + k.id + '"]');
      card.querySelectorAll('[data-i]').forEach((b) => b.addEventListener('click', () => {
        const key = list[Number(b.getAttribute('data-i'))].key;
        say(KZ.audio[k.say](key));
      }));
    });
  }

  // ---- daily tab --------------------------------------------------------

  function dayColumn(d, maxSec) {
    const pct = Math.round((100 * d.sec) / maxSec);
    return join(
      html`<div class="col" title="${fmtMin(d.sec)}">`,
      html`<span class="val">${d.sec > 0 ? Math.max(1, Math.round(d.sec / 60)) : ''}</span>`,
      html`<i class="bar" style="height:${pct}%"></i>`,
      html`<small>${d.date.getDate()}.${d.date.getMonth() + 1}</small>`,
      html`</div>`);
  }

  function dayRow(d) {
    const day = d.date.toLocaleDateString('tr-TR', { weekday: 'short', day: '2-digit', month: '2-digit' });
    return html`<tr><td>${day}</td><td>${fmtMin(d.sec)}</td><td>${d.c}</td><td>${d.w}</td><td>${d.stars}</td></tr>`;
  }

  function gunluk(el) {
    const days = lastDays(14).map((d) => Object.assign({ date: d.date, key: d.key }, dayStat(d.key)));
    const maxSec = Math.max(60, ...days.map((d) => d.sec));
    el.innerHTML = String(join(
      html`<div class="card"><h3>Son 14 gün – çalışma süresi</h3>`,
        html`<div class="chart">${days.slice().reverse().map((d) => dayColumn(d, maxSec))}</div>`,
        html`<p class="muted">Sütunlar dakika olarak çalışma süresini gösterir. Önerilen: günde 10–15 dakika.</p>`,
      html`</div>`,
      html`<div class="card"><table class="tbl"><thead><tr><th>Gün</th><th>Süre</th><th>Doğru</th><th>Yanlış</th>`,
        html`<th>Yıldız</th></tr></thead><tbody>${days.map(dayRow)}</tbody></table></div>`));
  }

  // ---- history tab ------------------------------------------------------

  function historyRow(h) {
    h = h || {};
    const result = h.passed === true ? '🏅 Geçti' : h.passed === false ? '🔁 Tekrar' : '—';
    return join(
      html`<tr><td>${fmtDate(h.t)}</td><td>${h.mode}</td><td>${h.c}</td>`,
      html`<td>${h.w}</td><td>${fmtMin(h.sec)}</td><td>${result}</td></tr>`);
  }

  function gecmis(el) {
    const hist = Array.isArray(rec().history) ? rec().history : [];
    const n = Math.min(hist.length, HISTORY_ROWS);
    el.innerHTML = String(join(
      html`<div class="card"><h3>Çalışma geçmişi (son ${n} oturum)</h3>`,
      hist.length ? join(
        html`<table class="tbl"><thead><tr><th>Tarih</th><th>Etkinlik</th><th>Doğru</th><th>Yanlış</th>`,
        html`<th>Süre</th><th>Sonuç</th></tr></thead><tbody>${hist.slice(0, HISTORY_ROWS).map(historyRow)}</tbody></table>`)
        : html`<p class="muted">Henüz oturum yok.</p>`,
      html`</div>`));
  }

  // ---- voice studio -----------------------------------------------------

  function studioRows() {
    const D = KZ.data;
    const rows = [];
    D.ALPHABET.forEach((l) => rows.push({ kind: 'L', key: l, label: l }));
    D.L2_SYL.slice(0, STUDIO_SYLLABLES).forEach((s) => rows.push({ kind: 'S', key: s, label: s }));
    D.ALL_WORDS.forEach((w) => rows.push({ kind: 'W', key: w.w, label: w.w }));
    D.SENTENCES.forEach((s) => rows.push({ kind: 'T', key: s.t.replace(/[.!?]/g, ''), label: s.t }));
    rows.forEach((r) => { r.rk = r.kind + ':' + r.key; });
    return rows;
  }

  function voiceName(name) {
    return String(name || '').replace(/ - turkish[\s\S]*$/i, '');
  }

  function voiceLabel(v) {
    if (/natural|neural/i.test(String(v.name || ''))) return '⭐ Doğal ses (en net)';
    if (v.localService === false) return 'İnternet sesi';
    return 'Bilgisayardaki ses (internetsiz)';
  }

  // The text the speech voice reads for the letter, by the same rule as the voice.
  function soundText(letter) {
    return KZ.data.letterSound(letter, rec().settings.ttsMap);
  }

  // Stores only what differs from the built-in sound, so a later change of
  // the built-in text reaches letters the adult never really changed.
  function commitSound(letter, value) {
    const t = String(value == null ? '' : value).trim();
    KZ.store.setLetterSound(letter, !t || t === KZ.data.TTS_SOUND[letter] ? '' : t);
    return soundText(letter);
  }

  function voiceRow(v, i, info) {
    const sel = v.name === info.voice;
    return join(
      html`<div class="voice${sel ? ' sel' : ''}">`,
      html`<div><b>${voiceName(v.name)}</b> <small>${voiceLabel(v)}</small></div>`,
      html`<button type="button" class="mini-btn" data-listen="${i}">▶️ Dinle</button>`,
      html`<button type="button" class="mini-btn" data-use="${i}">${sel ? '✓ Seçili' : 'Bunu kullan'}</button>`,
      html`</div>`);
  }

  function windowsNoTurkishVoice() {
    return join(
      html`<div class="warn">Bu bilgisayarda hiç Türkçe ses yok; Türkçe kelimeler yabancı bir aksanla okunur.`,
      html`<p><b>Çözüm 1:</b> Programı <b>Kurulum.bat</b> ile kurun ve Microsoft Edge ile açın; Edge'in `,
      html`doğal Türkçe sesleri o zaman gelir (internet gerekir).</p>`,
      html`<p><b>Çözüm 2:</b> Windows ayarlarından Türkçe bir ses ekleyin: ${windowsWay()}. İnternetsiz de çalışır.</p>`,
      html`<p><b>Çözüm 3:</b> Aşağıdan harf seslerini kendi sesinizle kaydedin.</p>`,
      html`</div>`);
  }

  function noTurkishVoice(way) {
    if (!way) return windowsNoTurkishVoice();
    return join(
      html`<div class="warn">Bu cihazda hiç Türkçe ses yok; Türkçe kelimeler yabancı bir aksanla okunur.`,
      html`<p><b>Çözüm 1:</b> Cihazın ayarlarından Türkçe bir ses ekleyin: ${way}. İnternetsiz de çalışır; `,
      html`sonra oyunu yeniden açın.</p>`,
      html`<p><b>Çözüm 2:</b> Aşağıdan harf seslerini kendi sesinizle kaydedin.</p>`,
      html`</div>`);
  }

  function voiceCard(info) {
    const tr = info.tr || [];
    const way = voiceWay();
    if (!tr.length) return join(html`<div class="card"><h3>🔈 Otomatik ses seçimi</h3>`, noTurkishVoice(way), html`</div>`);
    const why = info.onlineFailed
      ? html`İnternet bağlantısı olmadığı için doğal ses kullanılamıyor.`
      : way ? html`Daha net bir ses için cihazın ayarlarından Türkçe bir ses ekleyin: ${way}.`
        : html`Programı Microsoft Edge ile açarsanız doğal Türkçe sesler (Emel, Ahmet) listede görünür.`;
    const note = way
      ? html`işaretli sesler en nettir; bunlar internet bağlantısı varken çalışır. İnternet yokken oyun kendiliğinden cihazdaki Türkçe sese geçer.</p>`
      : join(html`işaretli sesler en nettir; bunlar program Microsoft Edge ile açıldığında ve internet `,
        html`bağlantısı varken çalışır. İnternet yokken oyun kendiliğinden bilgisayardaki Türkçe sese geçer.</p>`);
    return join(
      html`<div class="card"><h3>🔈 Otomatik ses seçimi</h3>`,
      html`<p class="muted">Sesleri dinleyin ve en net olanı seçin. <b>Natural / Doğal</b> olarak `,
      note,
      html`<div class="voices">${tr.map((v, i) => voiceRow(v, i, info))}</div>`,
      info.natural ? '' : html`<div class="warn">Şu an kullanılan ses doğal (net) bir ses değil. ${why}</div>`,
      html`</div>`);
  }

  function studioAuto(r, i) {
    if (r.kind === 'L') {
      return html`<input class="inp sm" type="text" data-letter="${i}" value="${soundText(r.key)}" autocomplete="off" aria-label="${r.key} sesi">`;
    }
    if (r.kind === 'S') return html`<span class="muted">${lowerTr(r.key)}</span>`;
    return html`<span class="muted">${r.kind === 'W' ? 'kelime' : 'cümle'}</span>`;
  }

  function studioRow(r, i, mic) {
    const has = !!KZ.audio.hasRec(r.rk);
    return join(
      html`<tr data-row="${i}">`,
      html`<td class="big-cell"><b>${r.label}</b></td>`,
      html`<td>${studioAuto(r, i)}</td>`,
      html`<td><button type="button" class="mini-btn" data-play aria-label="Dinle">▶️</button></td>`,
      html`<td class="rec-cell">`,
        mic ? html`<button type="button" class="mini-btn rec" data-rec>⏺ Kaydet</button> ` : '',
        html`<button type="button" class="mini-btn" data-del aria-label="Kaydı sil"${has ? '' : ' hidden'}>🗑</button> `,
        html`<span class="ok"${has ? '' : ' hidden'}>✓ kayıtlı</span>`,
      html`</td></tr>`);
  }

  const SPEAK = { L: 'letter', S: 'syllable', W: 'word', T: 'sentence' };

  function bindStudioRow(tr, r) {
    const A = KZ.audio;
    const del = tr.querySelector('[data-del]');
    const ok = tr.querySelector('.ok');
    const showStored = (on) => { del.hidden = !on; ok.hidden = !on; };
    tr.querySelector('[data-play]').addEventListener('click', () => say(A[SPEAK[r.kind]](r.key)));
    const field = tr.querySelector('[data-letter]');
    if (field) field.addEventListener('change', () => { field.value = commitSound(r.key, field.value); });
    del.addEventListener('click', () => {
      Promise.resolve().then(() => A.delRec(r.rk)).then(
        () => showStored(false),
        (e) => window.alert('Kayıt silinemedi: ' + errText(e))
      );
    });
    const btn = tr.querySelector('[data-rec]');
    if (!btn) return;
    let live = false;
    let stopNow = null;
    btn.addEventListener('click', () => {
      if (live) {
        // The microphone may still be opening; the press then has nothing to stop yet.
        if (stopNow) stopNow();
        return;
      }
      live = true;
      stopNow = null;
      btn.textContent = '⏹ Durdur';
      btn.classList.add('live');
      // A recording that worked but could not be kept is not the microphone's fault.
      const keep = (blob) => A.setRec(r.rk, blob).then(() => {
        showStored(true);
        say(A.playBlob(blob));
      }, (e) => { window.alert('Kayıt saklanamadı: ' + errText(e)); });
      Promise.resolve()
        .then(() => A.record(REC_LIMIT[r.kind], (fn) => { stopNow = fn; }))
        .then(keep, (e) => { window.alert('Mikrofon açılamadı: ' + errText(e)); })
        .then(() => {
          live = false;
          stopNow = null;
          btn.textContent = '⏺ Kaydet';
          btn.classList.remove('live');
        });
    });
  }

  function ses(el) {
    const A = KZ.audio;
    const info = voiceInfo();
    const tr = info.tr || [];
    const mic = !!A.micOK;
    const rows = studioRows();
    el.innerHTML = String(join(
      voiceCard(info),
      html`<div class="card"><h3>🎙️ Ses Stüdyosu</h3>`,
        html`<p>Otomatik ses: <b>${info.voice ? info.voice : 'Türkçe ses bulunamadı'}</b></p>`,
        html`<p class="muted">Bilgisayar sesleri bir harfi çoğu zaman adıyla okur (M için “me”). Ses temelli okuma `,
          html`öğretiminde en iyisi harf seslerini kendi sesinizle kaydetmektir: M için dudaklarınız kapalıyken kısa `,
          html`bir /mmm/, B için çok kısa, patlayan bir /b/. Kayıt varsa her yerde o kullanılır; yoksa `,
          html`aşağıdaki tablodaki düzenlenebilir ses metni okunur.</p>`,
        mic ? '' : html`<div class="warn">Bu ortamda mikrofon kullanılamıyor.</div>`,
      html`</div>`,
      html`<div class="card"><table class="tbl studio"><thead><tr><th>Ses</th><th>Otomatik ses metni</th>`,
        html`<th>Dinle</th><th>Kendi sesim</th></tr></thead><tbody>${rows.map((r, i) => studioRow(r, i, mic))}</tbody></table></div>`));
    el.querySelectorAll('[data-listen]').forEach((b) => b.addEventListener('click', () => {
      say(A.testVoice(tr[Number(b.getAttribute('data-listen'))]));
    }));
    el.querySelectorAll('[data-use]').forEach((b) => b.addEventListener('click', () => {
      const v = tr[Number(b.getAttribute('data-use'))];
      KZ.store.setSetting('voiceURI', A.voiceKey(v));
      A.pickVoice();
      say(A.testVoice(v, VOICE_TEST_CHOSEN));
      render();
    }));
    el.querySelectorAll('tr[data-row]').forEach((tr) => bindStudioRow(tr, rows[Number(tr.getAttribute('data-row'))]));
  }

  // ---- learned letters ----------------------------------------------------
  // The letters the child has learned to read: the game asks nothing else
  // (KZ.data.pools). A class's programme sets them a group at a time.

  const ALL_LETTERS = () => KZ.data.ALPHABET.join('');
  const groupLabel = (g) => (g === 1 ? '1. grup' : '1–' + g + '. gruplar');
  const learnedKey = () => KZ.data.learnedLetters(rec().settings.letters) || ALL_LETTERS();
  const groupsKey = (prog, g) => KZ.data.learnedLetters(prog.groups.slice(0, g).flat().join(''));

  // The programme whose first groups are exactly these letters, all of them
  // excepted: { prog, groups }, or null.
  function programmeOf(key) {
    if (key === ALL_LETTERS()) return null;
    for (const prog of KZ.data.PROGRAMMES) {
      for (let g = 1; g <= prog.groups.length; g++) {
        if (groupsKey(prog, g) === key) return { prog, groups: g };
      }
    }
    return null;
  }

  // The letters as the class met them: in its programme's order when they are
  // a programme's first groups, else in alphabet order.
  function letterOrder(key) {
    const m = programmeOf(key);
    return m ? m.prog.groups.slice(0, m.groups).flat() : Array.from(key);
  }

  function lettersLine(key) {
    return 'Öğrenilen harfler: ' + letterOrder(key).join(' ') + ' (' + Array.from(key).length + '/' + KZ.data.ALPHABET.length + ')';
  }

  function lettersGive(key) {
    const P = KZ.data.pools(key);
    return 'Bu harflerle: ' + P.syl.length + ' hece, ' + P.words.length + ' kelime, ' +
      P.sentences.length + ' cümle, ' + P.stories.length + ' hikâye';
  }

  function pressed(cls, on) {
    return html` class="${cls}${on ? ' on' : ''}" aria-pressed="${on}"`;
  }

  function lettersCard(key) {
    const toggles = KZ.data.ALPHABET.map((L) => html`<button type="button"${pressed('ltog', key.indexOf(L) >= 0)} data-learn="${L}">${L}</button>`);
    const rows = KZ.data.PROGRAMMES.map((prog) => html`<div class="prog-row"><b>${prog.name}</b>${prog.groups.map((_, i) =>
      html`<button type="button"${pressed('mini-btn', groupsKey(prog, i + 1) === key)} data-prog="${prog.id}" data-groups="${i + 1}">${groupLabel(i + 1)}</button>`)}</div>`);
    return join(
      html`<div class="card settings letters-card"><h3>🔤 Öğrenilen harfler</h3>`,
        html`<div class="ltogs">${toggles}</div>`,
        rows,
        html`<div class="prog-row"><button type="button"${pressed('mini-btn', key === ALL_LETTERS())} data-act="letters-all">Tüm harfler</button></div>`,
        html`<p class="letters-give">${lettersGive(key)}</p>`,
        html`<p class="warn" data-letters-note hidden>En az bir harf seçili kalmalı.</p>`,
        html`<button type="button" class="btn sky" data-act="print-syllables">🖨️ Hece tablosu yazdır</button>`,
      html`</div>`);
  }

  // The card is drawn again after each change, in its place.
  function bindLetters(el) {
    const card = el.querySelector('.letters-card');
    const use = (key) => {
      KZ.store.setSetting('letters', key);
      card.insertAdjacentHTML('beforebegin', String(lettersCard(learnedKey())));
      card.remove();
      bindLetters(el);
    };
    card.querySelectorAll('[data-learn]').forEach((b) => b.addEventListener('click', () => {
      const L = b.getAttribute('data-learn');
      const key = learnedKey();
      const next = key.indexOf(L) >= 0 ? key.replace(L, '') : key + L;
      if (!KZ.data.learnedLetters(next)) {
        card.querySelector('[data-letters-note]').hidden = false;
        return;
      }
      use(next);
    }));
    card.querySelectorAll('[data-prog]').forEach((b) => b.addEventListener('click', () => {
      const prog = KZ.data.PROGRAMMES.find((x) => x.id === b.getAttribute('data-prog'));
      use(groupsKey(prog, Number(b.getAttribute('data-groups'))));
    }));
    card.querySelector('[data-act="letters-all"]').addEventListener('click', () => use(ALL_LETTERS()));
    card.querySelector('[data-act="print-syllables"]').addEventListener('click', () => printSyllables(learnedKey()));
  }

  // One table of the two-sound syllables: a row for each consonant that makes
  // one, a column for each vowel; `make` puts the two letters in order.
  function syllableGrid(two, cons, vowels, make) {
    const rows = cons.filter((c) => vowels.some((v) => two.indexOf(make(c, v)) >= 0));
    if (!rows.length) return html`<p>—</p>`;
    return html`<table class="ps-grid"><tbody>${rows.map((c) => html`<tr>${vowels.map((v) =>
      html`<td>${two.indexOf(make(c, v)) >= 0 ? make(c, v) : ''}</td>`)}</tr>`)}</tbody></table>`;
  }

  // The class's syllable table, for the board or to send home: the letters,
  // their open and closed two-sound syllables and the picture words.
  function sheetMarkup(key) {
    const P = KZ.data.pools(key);
    const order = letterOrder(key);
    const isVowel = (L) => KZ.data.VOWELS.indexOf(L) >= 0;
    const vowels = order.filter(isVowel);
    const cons = order.filter((L) => !isVowel(L));
    const two = P.syl.filter((x) => Array.from(x).length === 2);
    const m = programmeOf(key);
    return join(
      html`<h1>🔤 Hece tablosu</h1>`,
      m ? html`<p class="ps-prog">${m.prog.name}: ${groupLabel(m.groups)}</p>` : '',
      html`<div class="ps-letters">${order.map((L) => html`<span>${L}<small>${lowerTr(L)}</small></span>`)}</div>`,
      html`<h2>Açık heceler</h2>`,
      syllableGrid(two, cons, vowels, (c, v) => c + v),
      html`<h2>Kapalı heceler</h2>`,
      syllableGrid(two, cons, vowels, (c, v) => v + c),
      html`<h2>Resimli kelimeler</h2>`,
      html`<div class="ps-words">${P.words.map((w) => html`<div class="ps-word">${pic(w.pic)}<b>${w.w}</b><small>${w.syl.join(' - ')}</small></div>`)}</div>`);
  }

  // The sheet is made in the page itself (no window or file of its own, so it
  // prints offline and under file://); the style sheet's print rules show it
  // alone, on A4, and nothing else. It goes once the printing is over.
  function printSyllables(key) {
    const old = document.getElementById('printSheet');
    if (old) old.remove();
    const sheet = document.createElement('section');
    sheet.id = 'printSheet';
    sheet.className = 'print-sheet';
    sheet.innerHTML = String(sheetMarkup(key));
    document.body.appendChild(sheet);
    window.addEventListener('afterprint', () => sheet.remove(), { once: true });
    window.print();
  }

  // ---- settings ---------------------------------------------------------

  function option(value, label, selected) {
    return html`<option value="${value}"${selected ? ' selected' : ''}>${label}</option>`;
  }

  function settingsVoices(info) {
    const list = Array.isArray(info.list) ? info.list : [];
    const tr = list.filter((v) => /^tr/i.test(String(v.lang || '')));
    return tr.length ? tr : list;
  }

  function checkbox(s, f, label) {
    return html`<label class="chk"><input type="checkbox" data-f="${f}"${s[f] ? ' checked' : ''}> <span>${label}</span></label>`;
  }

  function settingsCard(r, info) {
    const s = r.settings;
    const voices = settingsVoices(info);
    const rate = Number(s.rate) || 1;
    const pass = PASS_CHOICES.slice();
    // A threshold set elsewhere (an older backup) is shown as it is, not as the first choice.
    if (pass.indexOf(Number(s.passPct)) < 0) pass.push(Number(s.passPct));
    // The stored key, not the voiceURI: WebKit's voices have none.
    const key = KZ.audio.voiceKey;
    const voiceKnown = voices.some((v) => key(v) === s.voiceURI);
    return join(
      html`<div class="card settings"><h3>⚙️ Ayarlar</h3>`,
        html`<label>Çocuğun adı<input class="inp" type="text" data-f="name" maxlength="16" autocomplete="off" autocapitalize="words" autocorrect="off" spellcheck="false" enterkeyhint="done" value="${r.child.name}"></label>`,
        html`<label>Seviye geçme eşiği (ilk denemede doğru oranı)<select class="inp" data-f="passPct">${
          pass.map((p) => option(p, '%' + p, p === Number(s.passPct)))}</select></label>`,
        html`<label>Konuşma hızı: <b data-rate>${rate.toFixed(2)}</b>`,
          html`<input type="range" data-f="rate" min="0.5" max="1.3" step="0.05" value="${rate}"></label>`,
        html`<label>Türkçe ses<select class="inp" data-f="voiceURI">${option('', 'Otomatik seç', !voiceKnown)}${
          voices.map((v) => option(key(v), v.name + ' (' + v.lang + ')', voiceKnown && key(v) === s.voiceURI))}</select></label>`,
        checkbox(s, 'lowercase', html`Oyunlarda <b>küçük harf</b> kullan (dik temel harf çalışan sınıflar için)`),
        checkbox(s, 'sfx', 'Efekt sesleri'),
        checkbox(s, 'praise', 'Doğru cevapta sesli övgü'),
        html`<label>Açık seviye (öğretmen ayarı)<select class="inp" data-f="unlocked">${
          levels().map((l) => option(l.id, 'Seviye ' + l.id + ': ' + l.name, l.id === Number(r.unlocked)))}</select></label>`,
        html`<button type="button" class="btn sky" data-act="test">🔊 Sesi dene</button>`,
        manyKids() ? html` <button type="button" class="btn sky" data-act="apply-all">Bu ayarları bütün çocuklara uygula</button>` : '',
      html`</div>`);
  }

  // Fixed texts only, escaped where they are put together.
  function aboutCard() {
    const esc = KZ.ui.esc;
    return KZ.ui.trusted(
      '<div class="card about">' +
        '<img src="img/tarvento.png" alt="Tarvento">' +
        '<div><div><b>Kipra Zunto</b> sürüm ' + VERSION + '</div>' +
        '<div>Yapımcı: <b>Tarvento</b> – Teknoloji • Yazılım • Eğitim</div>' +
        '<div><a href="' + esc(MAKER_URL) + '" target="_blank" rel="noopener noreferrer">' +
          esc(new URL(MAKER_URL).hostname) + '</a></div></div>' +
      '</div>');
  }

  const backupCard = (many) => join(
    html`<div class="card settings">`,
      html`<h3>💾 Yedekleme</h3>`,
      html`<p class="muted">Çocuğun ilerlemesi bu bilgisayarda saklanır. Yedek dosyasıyla ilerlemeyi başka `,
        html`bir bilgisayara taşıyabilirsiniz. Ses kayıtları yedeğe dâhil değildir.</p>`,
      html`<p data-kept hidden></p>`,
      html`<div class="row">`,
        html`<button type="button" class="btn grass" data-act="export">⬇️ Yedeği indir</button>`,
        many ? html`<button type="button" class="btn grass" data-act="export-all">⬇️ Tüm çocukları yedekle</button>` : '',
        html`<label class="btn sun filebtn">⬆️ Yedeği yükle<input type="file" accept=".json,application/json" hidden></label>`,
      html`</div>`,
      html`<h3>🗑️ Sıfırlama</h3>`,
      html`<button type="button" class="btn coral" data-act="reset">İlerlemeyi sıfırla</button>`,
    html`</div>`);

  function bindSettings(el) {
    const field = (f) => el.querySelector('[data-f="' + f + '"]');
    const name = field('name');
    name.addEventListener('change', () => {
      const v = name.value.trim().slice(0, 16);
      KZ.store.setChild(v);
      name.value = v;
    });
    field('passPct').addEventListener('change', (e) => { KZ.store.setSetting('passPct', Number(e.target.value)); });
    const rateOut = el.querySelector('[data-rate]');
    field('rate').addEventListener('input', (e) => {
      // The slider's steps are binary fractions; keep the stored value to two decimals.
      const v = Math.round(Number(e.target.value) * 100) / 100;
      KZ.store.setSetting('rate', v);
      rateOut.textContent = v.toFixed(2);
    });
    field('voiceURI').addEventListener('change', (e) => {
      KZ.store.setSetting('voiceURI', e.target.value);
      KZ.audio.pickVoice();
    });
    ['lowercase', 'sfx', 'praise'].forEach((f) => field(f).addEventListener('change', (e) => {
      KZ.store.setSetting(f, !!e.target.checked);
    }));
    field('unlocked').addEventListener('change', (e) => { KZ.store.setUnlocked(Number(e.target.value)); });
    el.querySelector('[data-act="test"]').addEventListener('click', () => say(KZ.audio.text(SETTINGS_TEST)));
    const all = el.querySelector('[data-act="apply-all"]');
    if (all) all.addEventListener('click', () => {
      try {
        KZ.store.applySettingsToAll();
      } catch (e) {
        window.alert(errText(e));
        return;
      }
      window.alert('Ayarlar bütün çocuklara uygulandı.');
    });
  }

  const STORAGE_KEPT = 'Bu cihaz kaydı kalıcı olarak saklıyor.';
  const STORAGE_MAY_CLEAR = 'Tarayıcı yer darlığında kaydı silebilir: düzenli yedek alın.';

  // On the web the browser may clear a site's storage when space runs short; the
  // adult learns whether this one is kept for good. Under file:// nothing is shown.
  function showKept(el) {
    const line = el.querySelector('[data-kept]');
    if (!line || !KZ.app || typeof KZ.app.storageKept !== 'function') return;
    KZ.app.storageKept(true).then((kept) => {
      if (kept === null || !line.isConnected) return;
      line.textContent = kept ? STORAGE_KEPT : STORAGE_MAY_CLEAR;
      line.className = kept ? 'muted' : 'warn';
      line.hidden = false;
    }, () => {});
  }

  function bindBackup(el) {
    showKept(el);
    el.querySelector('[data-act="export"]').addEventListener('click', download);
    const all = el.querySelector('[data-act="export-all"]');
    if (all) all.addEventListener('click', downloadFamily);
    const file = el.querySelector('input[type="file"]');
    file.addEventListener('change', () => {
      const f = file.files && file.files[0];
      if (!f) return;
      restore(f).then(() => { file.value = ''; });
    });
    el.querySelector('[data-act="reset"]').addEventListener('click', () => {
      const ask = manyKids()
        ? kidName(currentKid()) + ' adlı çocuğun tüm ilerlemesi, yıldızları ve istatistikleri silinecek. Emin misiniz?'
        : 'Tüm ilerleme, yıldızlar ve istatistikler silinecek. Emin misiniz?';
      if (!window.confirm(ask)) return;
      KZ.store.reset();
      window.alert('İlerleme sıfırlandı.');
      KZ.app.go('onboarding');
    });
    childrenCard(el);
  }

  // One function per card: the settings, the maker, the backup and reset.
  function ayar(el) {
    el.innerHTML = String(join(settingsCard(rec(), voiceInfo()), lettersCard(learnedKey()), aboutCard(), backupCard(manyKids())));
    bindSettings(el);
    bindLetters(el);
    bindBackup(el);
  }

  // With several children each one's backup carries the name, so a teacher's
  // files can be told apart; letters and digits only, in ASCII lower case.
  function fileName(name) {
    // Decomposed, the Turkish letters leave their base letter and a mark the
    // filter drops; the dotless ı has no base letter of its own.
    return lowerTr(String(name || '')).replace(/ı/g, 'i').normalize('NFD').replace(/[^a-z0-9]/g, '');
  }

  function download() {
    const name = manyKids() ? fileName(rec().child && rec().child.name) : '';
    saveFile(KZ.store.exportData(), 'kipra-zunto-yedek-' + (name ? name + '-' : '') + KZ.store.dateKey() + '.json');
  }

  function downloadFamily() {
    saveFile(KZ.store.exportFamily(), 'kipra-zunto-aile-yedek-' + KZ.store.dateKey() + '.json');
  }

  function saveFile(text, name) {
    const blob = new Blob([text], { type: 'application/json' });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    window.setTimeout(() => URL.revokeObjectURL(url), BLOB_KEEP_MS);
  }

  // The browser's own words for a file it could not read mean nothing to a
  // parent; a text that is read but refused keeps its reason.
  function readText(f) {
    if (f.size > BACKUP_MAX_BYTES) return Promise.reject(new Error(NOT_BACKUP));
    const reading = typeof f.text === 'function' ? Promise.resolve().then(() => f.text()) : new Promise((resolve, reject) => {
      const fr = new FileReader();
      fr.onload = () => resolve(String(fr.result));
      fr.onerror = () => reject(fr.error);
      fr.readAsText(f);
    });
    return reading.catch(() => { throw new Error(READ_FAILED); });
  }

  // A household's file adds its children; for one child's backup the adult
  // first says where it goes. A file that cannot be read, or is no backup, is
  // "Dosya okunamadı"; a good one that cannot be taken (the device full, too
  // many children) is told in the store's own words.
  function restore(f) {
    const unread = (e) => { window.alert('Dosya okunamadı: ' + errText(e)); };
    return readText(f).then((text) => {
      let b;
      try {
        b = KZ.store.readBackup(text);
      } catch (e) {
        unread(e);
        return null;
      }
      if (!b.family) return whereTo(text, b.record);
      KZ.store.importFamily(text);
      restored();
      return null;
    }, unread).catch((e) => {
      window.alert(errText(e));
    });
  }

  function restored() {
    // The voice choice may have changed with the restored settings.
    try { KZ.audio.pickVoice(); } catch (e) { /* the next utterance chooses again */ }
    window.alert('Yedek yüklendi.');
    tab = 'ayar';
    render();
  }

  // Resolves once the adult has chosen; a refused write rejects with its reason.
  function whereTo(text, r) {
    const full = KZ.store.children().length >= KZ.store.CHILD_MAX;
    return new Promise((resolve, reject) => {
      const m = KZ.ui.modal(join(
        html`<div class="center restore-where">`,
          html`<h2>Yedeği nereye yükleyelim?</h2>`,
          html`<p>Yedekteki kayıt: ${kidName(r.child)}, ⭐ ${r.stars}, Seviye ${r.unlocked}</p>`,
          html`<div class="row center">`,
            html`<button type="button" class="btn coral" data-act="replace">${kidName(currentKid())} yerine koy</button>`,
            html`<button type="button" class="btn grass" data-act="as-new"${full ? html` disabled` : ''}>Yeni çocuk olarak ekle</button>`,
            html`<button type="button" class="btn sky" data-act="cancel">Vazgeç</button>`,
          html`</div>`,
        html`</div>`), { close: false });
      const choose = (act, fn) => m.el.querySelector('[data-act="' + act + '"]').addEventListener('click', () => {
        m.close();
        try {
          if (fn) { fn(); restored(); }
          resolve();
        } catch (e) {
          reject(e);
        }
      });
      choose('replace', () => KZ.store.importData(text));
      choose('as-new', () => KZ.store.importAsChild(text));
      choose('cancel', null);
    });
  }

  // ---- children ----------------------------------------------------------
  // The card at the top of the settings: every child kept on this computer,
  // with adding, switching and deleting. Everything else in the panel acts on
  // the child now playing.


  function childrenCard(el) {
    if (typeof KZ.store.children !== 'function') return;
    const kids = KZ.store.children();
    const full = kids.length >= KZ.store.CHILD_MAX;
    const face = (c) => (KZ.ui.companionOf(c.companion) || { emoji: '' }).emoji;
    const rows = kids.map((c) => {
      const st = KZ.store.childStats(c.id);
      const now = c.current ? html` <small>(şimdi oynuyor)</small>` : '';
      const acts = c.current ? '' : html`<button type="button" class="mini-btn" data-act="kid-play">Bu çocukla oyna</button> <button type="button" class="mini-btn" data-act="kid-del">Sil</button>`;
      const cells = html`<td class="kid-face">${face(c)}</td><td><b>${kidName(c)}</b>${now}</td><td>⭐ ${st.stars}</td><td>Seviye ${st.unlocked}</td><td>${acts}</td>`;
      return html`<tr data-id="${c.id}"${c.current ? html` class="on"` : ''}>${cells}</tr>`;
    });
    const add = html`<button type="button" class="btn grass" data-act="kid-add"${full ? html` disabled` : ''}>➕ Çocuk ekle</button>`;
    const note = full ? html`<p class="muted">En fazla ${KZ.store.CHILD_MAX} çocuk eklenebilir.</p>` : '';
    el.insertAdjacentHTML('afterbegin', String(html`<div class="card settings kids-card"><h3>👧👦 Çocuklar</h3><table class="tbl"><tbody>${rows}</tbody></table>${add}${note}</div>`));
    const card = el.querySelector('.kids-card');
    const act = (name, fn) => card.querySelectorAll('[data-act="' + name + '"]').forEach((b) => {
      b.addEventListener('click', () => {
        const row = b.closest('tr');
        const kid = row ? kids.find((c) => c.id === row.getAttribute('data-id')) : null;
        try {
          fn(kid);
        } catch (e) {
          window.alert(errText(e));
        }
      });
    });
    act('kid-add', () => {
      KZ.store.addChild();
      KZ.app.go('onboarding');
    });
    act('kid-play', (kid) => {
      KZ.store.useChild(kid.id);
      try { KZ.audio.pickVoice(); } catch (e) { /* the next utterance chooses again */ }
      KZ.app.go('home');
    });
    act('kid-del', (kid) => {
      if (!window.confirm(kidName(kid) + ' ve tüm ilerlemesi silinsin mi?')) return;
      KZ.store.removeChild(kid.id);
      render();
    });
  }

  function kidChooser() {
    const list = kids();
    if (list.length < 2) return '';
    return html`<label class="kid-choose">Çocuk: <select class="inp" data-act="kid-choose">${
      list.map((c) => option(c.id, kidName(c), c.current))}</select></label>`;
  }

  // Changing the child here redraws the same tab for the chosen one.
  function bindKidChooser(root) {
    const sel = root.querySelector('[data-act="kid-choose"]');
    if (!sel) return;
    sel.addEventListener('change', () => {
      try {
        KZ.store.useChild(sel.value);
      } catch (e) {
        window.alert(errText(e));
        sel.value = KZ.store.currentChild();
        return;
      }
      // Each child's record carries its own voice choice.
      try { KZ.audio.pickVoice(); } catch (e) { /* the next utterance chooses again */ }
      render();
    });
  }

  Object.assign(DRAW, { ozet: ozet, zor: zor, gunluk: gunluk, gecmis: gecmis, ses: ses, ayar: ayar });

  KZ.parent = {
    gate: gate,
    render: render,
    struggles: struggles,
    fmtMin: fmtMin,
    fmtDate: fmtDate,
  };
})();
