// The parent / teacher panel: the multiplication gate that keeps the child
// out, the progress reports, the voice studio and the settings with backup
// and reset. Everything here is for the adult; the reports only read the
// record, the studio and settings write it and save at once.
(function () {
  'use strict';
  window.KZ = window.KZ || {};
  const KZ = window.KZ;

  const FACTORS = [6, 7, 8, 9];
  const KIND = [
    ['harf', 'Harf sesleri'],
    ['yazma', 'Harf yazma'],
    ['hece', 'Heceler'],
    ['kelime', 'Kelimeler'],
    ['cumle', 'Cümleler'],
    ['hikaye', 'Hikâyeler'],
  ];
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
  const VERSION = '1.1.0';
  const MAKER_URL = 'https://www.tarvento.com';
  const BLOB_KEEP_MS = 2000;
  const READ_FAILED = 'okuma hatası';

  let tab = 'ozet';

  const esc = (v) => KZ.ui.esc(v);
  const rec = () => KZ.store.get();
  const own = (o, k) => !!o && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k);
  const lowerTr = (s) => KZ.data.lowerTr(s);
  const isTab = (k) => TABS.some((t) => t[0] === k);
  const levels = () => (KZ.curriculum && KZ.curriculum.LEVELS) || [];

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
    KIND.forEach((k) => { out[k[0]] = []; });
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
    const m = KZ.ui.modal(
      '<div class="center">' +
        '<h2>👨👩👧 Veli Kapısı</h2>' +
        '<p>Bu bölüm büyükler içindir.<br>Devam etmek için işlemi çözün:</p>' +
        '<div class="gate-q">' + a + ' × ' + b + ' = ?</div>' +
        '<input class="inp center" type="text" inputmode="numeric" pattern="[0-9]*" maxlength="3" ' +
          'autocomplete="off" aria-label="Sonuç">' +
        '<div class="err" aria-live="polite"></div>' +
        '<button type="button" class="btn grass">Gir</button>' +
      '</div>'
    );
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
    root.innerHTML =
      '<div class="screen parent">' +
        '<header class="topbar">' +
          '<button type="button" class="iconbtn" data-act="back" aria-label="Geri">⬅️</button>' +
          '<div class="gs-title">👨👩👧 Veli / Öğretmen Paneli</div>' +
          '<div></div>' +
        '</header>' +
        '<nav class="tabs">' + TABS.map((t) =>
          '<button type="button" class="tab' + (t[0] === tab ? ' on' : '') + '" data-tab="' + t[0] + '">' +
            t[1] + '</button>').join('') +
        '</nav>' +
        '<div class="pbody"></div>' +
      '</div>';
    root.querySelector('[data-act="back"]').addEventListener('click', () => {
      KZ.audio.stop();
      KZ.app.go('home');
    });
    root.querySelectorAll('.tab').forEach((b) => b.addEventListener('click', () => {
      tab = b.getAttribute('data-tab');
      render();
    }));
    DRAW[tab](root.querySelector('.pbody'));
  }

  // ---- summary ----------------------------------------------------------

  function voiceInfo() {
    const A = KZ.audio;
    if (!A || typeof A.voiceInfo !== 'function') return { available: false, voice: null, tr: [], list: [] };
    try { return A.voiceInfo() || {}; } catch (e) { return { available: false, voice: null, tr: [], list: [] }; }
  }

  function ozet(el) {
    const r = rec();
    const info = voiceInfo();
    const noVoice = !KZ.audio.hasTTS || info.available === false || !info.voice;
    const tc = Number(r.totalCorrect) || 0;
    const tw = Number(r.totalWrong) || 0;
    const acc = tc + tw > 0 ? Math.round((100 * tc) / (tc + tw)) : 0;
    const days = lastDays(7);
    const week = days.reduce((s, d) => s + dayStat(d.key).sec, 0);
    const badges = r.badges || {};
    const kpi = (v, label) => '<div class="kpi"><b>' + v + '</b><span>' + label + '</span></div>';
    const st = struggles();
    const top = (k) => st[k].slice(0, 5).map((e) => esc(e.key)).join(', ') || '—';
    let html = '';
    if (noVoice) {
      html += '<div class="warn">⚠️ Bu bilgisayarda Türkçe otomatik ses bulunamadı. ' +
        'Harf seslerini <b>Ses Stüdyosu</b> sekmesinde kendi sesinizle kaydedin ya da Windows ' +
        'ayarlarından (<b>Saat ve dil</b> → <b>Konuşma</b>) Türkçe bir ses ekleyin.</div>';
    }
    html += '<div class="kpis">' +
      kpi(r.child && r.child.name ? esc(r.child.name) : '—', 'Çocuk') +
      kpi('Seviye ' + esc(r.unlocked), esc(levelName(r.unlocked))) +
      kpi(Object.keys(badges).length + ' / 7', 'Rozet') +
      kpi('⭐ ' + esc(r.stars), 'Yıldız') +
      kpi(esc(tc), 'Doğru (ilk deneme)') +
      kpi(esc(tw), 'Yanlış (ilk deneme)') +
      kpi('%' + acc, 'Genel başarı') +
      kpi(esc(fmtMin(days[0] ? dayStat(days[0].key).sec : 0)), 'Bugünkü çalışma') +
      kpi(esc(fmtMin(week)), 'Son 7 gün') +
      '</div>';
    const plays = r.levelPlays || {};
    const ease = r.levelEase || {};
    html += '<div class="card"><h3>Seviye ilerlemesi</h3><div class="lvl-list">' +
      levels().map((l) => {
        const done = own(badges, String(l.id));
        const open = l.id <= Number(r.unlocked);
        const n = own(plays, String(l.id)) ? Number(plays[l.id]) || 0 : 0;
        const e = own(ease, String(l.id)) ? Number(ease[l.id]) || 0 : 0;
        let extra = n ? n + ' tur' : '';
        if (e) extra += (extra ? ' · ' : '') + 'kolaylaştırılmış mod ' + e;
        return '<div class="lvl-row' + (done ? ' done' : open ? ' open' : '') + '">' +
          '<span>' + (done ? '✅' : open ? '▶️' : '🔒') + '</span> ' +
          '<b>Seviye ' + l.id + ': ' + esc(l.name) + '</b>' +
          (extra ? ' <small>' + esc(extra) + '</small>' : '') +
          '</div>';
      }).join('') +
      '</div></div>';
    html += '<div class="card"><h3>Kısa değerlendirme</h3>' +
      '<p>En çok zorlandığı harf sesleri: <b>' + top('harf') + '</b></p>' +
      '<p>En çok zorlandığı heceler: <b>' + top('hece') + '</b></p>' +
      '<p class="muted">Uygulama bu öğeleri oyunlarda otomatik olarak daha sık gösterir ' +
        '(uyarlanabilir tekrar).</p>' +
      '</div>';
    el.innerHTML = html;
  }

  // ---- struggles tab ----------------------------------------------------

  function zor(el) {
    const st = struggles();
    const kinds = KIND.filter((k) => st[k[0]].length);
    if (!kinds.length) {
      el.innerHTML = '<div class="card">Henüz zorlanılan bir öğe yok. Çocuk oynadıkça burada raporlanacak. 👍</div>';
      return;
    }
    el.innerHTML = kinds.map((k) => {
      const list = st[k[0]].slice(0, STRUGGLE_ROWS);
      const speaks = k[0] === 'harf' || k[0] === 'yazma' || k[0] === 'hece';
      return '<div class="card" data-kind="' + k[0] + '"><h3>' + k[1] + '</h3>' +
        '<table class="tbl"><thead><tr><th>Öğe</th><th>Doğru</th><th>Yanlış</th><th>Zorlanma</th><th></th></tr></thead>' +
        '<tbody>' + list.map((e, i) =>
          '<tr><td><b>' + esc(e.key) + '</b></td><td>' + e.c + '</td><td>' + e.w + '</td>' +
          '<td><div class="hbar"><i style="width:' + Math.round(e.rate * 100) + '%"></i></div></td>' +
          '<td>' + (speaks ? '<button type="button" class="mini-btn" data-i="' + i + '" aria-label="Dinle">🔊</button>' : '') +
          '</td></tr>').join('') +
        '</tbody></table></div>';
    }).join('');
    kinds.forEach((k) => {
      const list = st[k[0]];
      const card = el.querySelector('[data-kind="' + k[0] + '"]');
      card.querySelectorAll('[data-i]').forEach((b) => b.addEventListener('click', () => {
        const key = list[Number(b.getAttribute('data-i'))].key;
        say(k[0] === 'hece' ? KZ.audio.syllable(key) : KZ.audio.letter(key));
      }));
    });
  }

  // ---- daily tab --------------------------------------------------------

  function gunluk(el) {
    const days = lastDays(14).map((d) => Object.assign({ date: d.date, key: d.key }, dayStat(d.key)));
    const maxSec = Math.max(60, ...days.map((d) => d.sec));
    const cols = days.slice().reverse().map((d) => {
      const pct = Math.round((100 * d.sec) / maxSec);
      return '<div class="col" title="' + esc(fmtMin(d.sec)) + '">' +
        '<span class="val">' + (d.sec > 0 ? Math.max(1, Math.round(d.sec / 60)) : '') + '</span>' +
        '<i class="bar" style="height:' + pct + '%"></i>' +
        '<small>' + d.date.getDate() + '.' + (d.date.getMonth() + 1) + '</small>' +
        '</div>';
    }).join('');
    const rows = days.map((d) =>
      '<tr><td>' + esc(d.date.toLocaleDateString('tr-TR', { weekday: 'short', day: '2-digit', month: '2-digit' })) +
      '</td><td>' + esc(fmtMin(d.sec)) + '</td><td>' + d.c + '</td><td>' + d.w + '</td><td>' + d.stars + '</td></tr>'
    ).join('');
    el.innerHTML =
      '<div class="card"><h3>Son 14 gün – çalışma süresi</h3>' +
        '<div class="chart">' + cols + '</div>' +
        '<p class="muted">Sütunlar dakika olarak çalışma süresini gösterir. Önerilen: günde 10–15 dakika.</p>' +
      '</div>' +
      '<div class="card"><table class="tbl"><thead><tr><th>Gün</th><th>Süre</th><th>Doğru</th><th>Yanlış</th>' +
        '<th>Yıldız</th></tr></thead><tbody>' + rows + '</tbody></table></div>';
  }

  // ---- history tab ------------------------------------------------------

  function gecmis(el) {
    const hist = Array.isArray(rec().history) ? rec().history : [];
    const n = Math.min(hist.length, HISTORY_ROWS);
    let html = '<div class="card"><h3>Çalışma geçmişi (son ' + n + ' oturum)</h3>';
    if (!hist.length) {
      html += '<p class="muted">Henüz oturum yok.</p>';
    } else {
      html += '<table class="tbl"><thead><tr><th>Tarih</th><th>Etkinlik</th><th>Doğru</th><th>Yanlış</th>' +
        '<th>Süre</th><th>Sonuç</th></tr></thead><tbody>' +
        hist.slice(0, HISTORY_ROWS).map((h) => {
          h = h || {};
          const result = h.passed === true ? '🏅 Geçti' : h.passed === false ? '🔁 Tekrar' : '—';
          return '<tr><td>' + esc(fmtDate(h.t)) + '</td><td>' + esc(h.mode) + '</td><td>' + esc(h.c) +
            '</td><td>' + esc(h.w) + '</td><td>' + esc(fmtMin(h.sec)) + '</td><td>' + result + '</td></tr>';
        }).join('') +
        '</tbody></table>';
    }
    el.innerHTML = html + '</div>';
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
    const s = rec().settings;
    if (!s.ttsMap || typeof s.ttsMap !== 'object' || Array.isArray(s.ttsMap)) s.ttsMap = {};
    const t = String(value == null ? '' : value).trim();
    if (!t || t === KZ.data.TTS_SOUND[letter]) delete s.ttsMap[letter];
    else s.ttsMap[letter] = t;
    KZ.store.save();
    return soundText(letter);
  }

  function voiceCard(info) {
    const tr = info.tr || [];
    let html = '<div class="card"><h3>🔈 Otomatik ses seçimi</h3>';
    if (tr.length) {
      html += '<p class="muted">Sesleri dinleyin ve en net olanı seçin. <b>Natural / Doğal</b> olarak ' +
        'işaretli sesler en nettir; bunlar program Microsoft Edge ile açıldığında ve internet ' +
        'bağlantısı varken çalışır. İnternet yokken oyun kendiliğinden bilgisayardaki Türkçe sese geçer.</p>' +
        '<div class="voices">' + tr.map((v, i) => {
          const sel = v.name === info.voice;
          return '<div class="voice' + (sel ? ' sel' : '') + '">' +
            '<div><b>' + esc(voiceName(v.name)) + '</b> <small>' + voiceLabel(v) + '</small></div>' +
            '<button type="button" class="mini-btn" data-listen="' + i + '">▶️ Dinle</button>' +
            '<button type="button" class="mini-btn" data-use="' + i + '">' + (sel ? '✓ Seçili' : 'Bunu kullan') + '</button>' +
            '</div>';
        }).join('') + '</div>';
      if (!info.natural) {
        html += '<div class="warn">Şu an kullanılan ses doğal (net) bir ses değil. ' +
          (info.onlineFailed
            ? 'İnternet bağlantısı olmadığı için doğal ses kullanılamıyor.'
            : 'Programı Microsoft Edge ile açarsanız doğal Türkçe sesler (Emel, Ahmet) listede görünür.') +
          '</div>';
      }
    } else {
      html += '<div class="warn">Bu bilgisayarda hiç Türkçe ses yok; Türkçe kelimeler yabancı bir ' +
        'aksanla okunur.' +
        '<p><b>Çözüm 1:</b> Programı <b>Kurulum.bat</b> ile kurun ve Microsoft Edge ile açın; Edge\'in ' +
        'doğal Türkçe sesleri o zaman gelir (internet gerekir).</p>' +
        '<p><b>Çözüm 2:</b> Windows ayarlarından Türkçe bir ses ekleyin: <b>Ayarlar</b> → <b>Saat ve dil</b> → ' +
        '<b>Konuşma</b> → <b>Ses ekle</b> → <b>Türkçe</b>. İnternetsiz de çalışır.</p>' +
        '<p><b>Çözüm 3:</b> Aşağıdan harf seslerini kendi sesinizle kaydedin.</p>' +
        '</div>';
    }
    return html + '</div>';
  }

  function studioRow(r, i, mic) {
    const A = KZ.audio;
    let auto;
    if (r.kind === 'L') {
      auto = '<input class="inp sm" type="text" data-letter="' + i + '" value="' + esc(soundText(r.key)) + '" ' +
        'autocomplete="off" aria-label="' + esc(r.key) + ' sesi">';
    } else if (r.kind === 'S') {
      auto = '<span class="muted">' + esc(lowerTr(r.key)) + '</span>';
    } else {
      auto = '<span class="muted">' + (r.kind === 'W' ? 'kelime' : 'cümle') + '</span>';
    }
    const has = !!A.hasRec(r.rk);
    return '<tr data-row="' + i + '">' +
      '<td class="big-cell"><b>' + esc(r.label) + '</b></td>' +
      '<td>' + auto + '</td>' +
      '<td><button type="button" class="mini-btn" data-play aria-label="Dinle">▶️</button></td>' +
      '<td class="rec-cell">' +
        (mic ? '<button type="button" class="mini-btn rec" data-rec>⏺ Kaydet</button> ' : '') +
        '<button type="button" class="mini-btn" data-del aria-label="Kaydı sil"' + (has ? '' : ' hidden') + '>🗑</button> ' +
        '<span class="ok"' + (has ? '' : ' hidden') + '>✓ kayıtlı</span>' +
      '</td></tr>';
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
      Promise.resolve()
        .then(() => A.record(REC_LIMIT[r.kind], (fn) => { stopNow = fn; }))
        .then((blob) => A.setRec(r.rk, blob).then(() => {
          showStored(true);
          say(A.playBlob(blob));
        }))
        .catch((e) => { window.alert('Mikrofon açılamadı: ' + errText(e)); })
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
    el.innerHTML =
      voiceCard(info) +
      '<div class="card"><h3>🎙️ Ses Stüdyosu</h3>' +
        '<p>Otomatik ses: <b>' + (info.voice ? esc(info.voice) : 'Türkçe ses bulunamadı') + '</b></p>' +
        '<p class="muted">Bilgisayar sesleri bir harfi çoğu zaman adıyla okur (M için “me”). Ses temelli okuma ' +
          'öğretiminde en iyisi harf seslerini kendi sesinizle kaydetmektir: M için dudaklarınız kapalıyken kısa ' +
          'bir /mmm/, B için çok kısa, patlayan bir /b/. Kayıt varsa her yerde o kullanılır; yoksa ' +
          'aşağıdaki tablodaki düzenlenebilir ses metni okunur.</p>' +
        (mic ? '' : '<div class="warn">Bu ortamda mikrofon kullanılamıyor.</div>') +
      '</div>' +
      '<div class="card"><table class="tbl studio"><thead><tr><th>Ses</th><th>Otomatik ses metni</th>' +
        '<th>Dinle</th><th>Kendi sesim</th></tr></thead><tbody>' +
        rows.map((r, i) => studioRow(r, i, mic)).join('') +
      '</tbody></table></div>';
    el.querySelectorAll('[data-listen]').forEach((b) => b.addEventListener('click', () => {
      say(A.testVoice(tr[Number(b.getAttribute('data-listen'))]));
    }));
    el.querySelectorAll('[data-use]').forEach((b) => b.addEventListener('click', () => {
      const v = tr[Number(b.getAttribute('data-use'))];
      rec().settings.voiceURI = String(v.voiceURI || '');
      KZ.store.save();
      A.pickVoice();
      say(A.testVoice(v, VOICE_TEST_CHOSEN));
      render();
    }));
    el.querySelectorAll('tr[data-row]').forEach((tr) => bindStudioRow(tr, rows[Number(tr.getAttribute('data-row'))]));
  }

  // ---- settings ---------------------------------------------------------

  function option(value, label, selected) {
    return '<option value="' + esc(value) + '"' + (selected ? ' selected' : '') + '>' + esc(label) + '</option>';
  }

  function settingsVoices(info) {
    const list = Array.isArray(info.list) ? info.list : [];
    const tr = list.filter((v) => /^tr/i.test(String(v.lang || '')));
    return tr.length ? tr : list;
  }

  function ayar(el) {
    const r = rec();
    const s = r.settings;
    const info = voiceInfo();
    const voices = settingsVoices(info);
    const rate = Number(s.rate) || 1;
    const pass = PASS_CHOICES.slice();
    // A threshold set elsewhere (an older backup) is shown as it is, not as the first choice.
    if (pass.indexOf(Number(s.passPct)) < 0) pass.push(Number(s.passPct));
    const voiceKnown = voices.some((v) => v.voiceURI === s.voiceURI);
    const chk = (f, label) => '<label class="chk"><input type="checkbox" data-f="' + f + '"' +
      (s[f] ? ' checked' : '') + '> <span>' + label + '</span></label>';
    el.innerHTML =
      '<div class="card settings"><h3>⚙️ Ayarlar</h3>' +
        '<label>Çocuğun adı<input class="inp" type="text" data-f="name" maxlength="16" autocomplete="off" value="' +
          esc(r.child.name) + '"></label>' +
        '<label>Seviye geçme eşiği (ilk denemede doğru oranı)<select class="inp" data-f="passPct">' +
          pass.map((p) => option(p, '%' + p, p === Number(s.passPct))).join('') + '</select></label>' +
        '<label>Konuşma hızı: <b data-rate>' + rate.toFixed(2) + '</b>' +
          '<input type="range" data-f="rate" min="0.5" max="1.3" step="0.05" value="' + rate + '"></label>' +
        '<label>Türkçe ses<select class="inp" data-f="voiceURI">' +
          option('', 'Otomatik seç', !voiceKnown) +
          voices.map((v) => option(v.voiceURI, v.name + ' (' + v.lang + ')', voiceKnown && v.voiceURI === s.voiceURI)).join('') +
        '</select></label>' +
        chk('lowercase', 'Oyunlarda <b>küçük harf</b> kullan (dik temel harf çalışan sınıflar için)') +
        chk('sfx', 'Efekt sesleri') +
        chk('praise', 'Doğru cevapta sesli övgü') +
        '<label>Açık seviye (öğretmen ayarı)<select class="inp" data-f="unlocked">' +
          levels().map((l) => option(l.id, 'Seviye ' + l.id + ': ' + l.name, l.id === Number(r.unlocked))).join('') +
        '</select></label>' +
        '<button type="button" class="btn sky" data-act="test">🔊 Sesi dene</button>' +
      '</div>' +
      '<div class="card about">' +
        '<img src="img/tarvento.png" alt="Tarvento">' +
        '<div><div><b>Kipra Zunto</b> sürüm ' + VERSION + '</div>' +
        '<div>Yapımcı: <b>Tarvento</b> – Teknoloji • Yazılım • Eğitim</div>' +
        '<div><a href="' + esc(MAKER_URL) + '" target="_blank" rel="noopener noreferrer">' +
          esc(new URL(MAKER_URL).hostname) + '</a></div></div>' +
      '</div>' +
      '<div class="card settings">' +
        '<h3>💾 Yedekleme</h3>' +
        '<p class="muted">Çocuğun ilerlemesi bu bilgisayarda saklanır. Yedek dosyasıyla ilerlemeyi başka ' +
          'bir bilgisayara taşıyabilirsiniz. Ses kayıtları yedeğe dâhil değildir.</p>' +
        '<div class="row">' +
          '<button type="button" class="btn grass" data-act="export">⬇️ Yedeği indir</button>' +
          '<label class="btn sun filebtn">⬆️ Yedeği yükle' +
            '<input type="file" accept=".json,application/json" hidden></label>' +
        '</div>' +
        '<h3>🗑️ Sıfırlama</h3>' +
        '<button type="button" class="btn coral" data-act="reset">İlerlemeyi sıfırla</button>' +
      '</div>';

    const field = (f) => el.querySelector('[data-f="' + f + '"]');
    const save = () => KZ.store.save();
    const name = field('name');
    name.addEventListener('change', () => {
      const v = name.value.trim().slice(0, 16);
      rec().child.name = v;
      name.value = v;
      save();
    });
    field('passPct').addEventListener('change', (e) => { rec().settings.passPct = Number(e.target.value); save(); });
    const rateOut = el.querySelector('[data-rate]');
    field('rate').addEventListener('input', (e) => {
      // The slider's steps are binary fractions; keep the stored value to two decimals.
      const v = Math.round(Number(e.target.value) * 100) / 100;
      rec().settings.rate = v;
      rateOut.textContent = v.toFixed(2);
      save();
    });
    field('voiceURI').addEventListener('change', (e) => {
      rec().settings.voiceURI = e.target.value;
      save();
      KZ.audio.pickVoice();
    });
    ['lowercase', 'sfx', 'praise'].forEach((f) => field(f).addEventListener('change', (e) => {
      rec().settings[f] = !!e.target.checked;
      save();
    }));
    field('unlocked').addEventListener('change', (e) => { rec().unlocked = Number(e.target.value); save(); });
    el.querySelector('[data-act="test"]').addEventListener('click', () => say(KZ.audio.text(SETTINGS_TEST)));
    el.querySelector('[data-act="export"]').addEventListener('click', download);
    const file = el.querySelector('input[type="file"]');
    file.addEventListener('change', () => {
      const f = file.files && file.files[0];
      if (!f) return;
      restore(f).then(() => { file.value = ''; });
    });
    el.querySelector('[data-act="reset"]').addEventListener('click', () => {
      if (!window.confirm('Tüm ilerleme, yıldızlar ve istatistikler silinecek. Emin misiniz?')) return;
      KZ.store.reset();
      window.alert('İlerleme sıfırlandı.');
      KZ.app.go('onboarding');
    });
  }

  function download() {
    const blob = new Blob([KZ.store.exportData()], { type: 'application/json' });
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = 'kipra-zunto-yedek-' + KZ.store.dateKey() + '.json';
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    window.setTimeout(() => URL.revokeObjectURL(url), BLOB_KEEP_MS);
  }

  // The browser's own words for a file it could not read mean nothing to a
  // parent; a text that is read but refused keeps its reason.
  function readText(f) {
    const reading = typeof f.text === 'function' ? Promise.resolve().then(() => f.text()) : new Promise((resolve, reject) => {
      const fr = new FileReader();
      fr.onload = () => resolve(String(fr.result));
      fr.onerror = () => reject(fr.error);
      fr.readAsText(f);
    });
    return reading.catch(() => { throw new Error(READ_FAILED); });
  }

  function restore(f) {
    return readText(f).then((text) => {
      KZ.store.importData(text);
      // The voice choice may have changed with the restored settings.
      try { KZ.audio.pickVoice(); } catch (e) { /* the next utterance chooses again */ }
      window.alert('Yedek yüklendi.');
      tab = 'ayar';
      render();
    }).catch((e) => {
      window.alert('Dosya okunamadı: ' + errText(e));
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
