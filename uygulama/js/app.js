(function () {
  'use strict';
  window.KZ = window.KZ || {};
  const KZ = window.KZ;

  const CLOCK_MS = 5000;
  const IDLE_MS = 90000;
  const ADVISORY_DELAY_MS = 1800;
  const VOICE_FLAG = 'kz-voice-ok';

  // Routes whose screen is an operation of KZ.screens with the same name.
  const SCREEN_ROUTES = ['home', 'map', 'onboarding', 'letters', 'progress', 'stories'];

  let active = false;
  let lastInteract = Date.now();
  let started = false;
  let interacted = false;
  // The route on screen, as go drew it, and the element it drew (a round or its
  // end screen replaces it).
  let shown = '';
  let drawn = null;

  function setActive(v) {
    active = !!v;
  }

  function go(name) {
    name = String(name == null ? '' : name);
    try { KZ.audio.stop(); } catch (e) { /* silence is best effort */ }
    // Close callbacks are deliberately skipped: a dialog belongs to the screen being left.
    // The notice that another window plays is not this screen's to take away.
    document.querySelectorAll('.modal-bg:not(.elsewhere)').forEach((bg) => bg.remove());
    const rec = KZ.store.get();
    try { window.scrollTo(0, 0); } catch (e) { /* not every host can scroll */ }
    shown = draw(name, rec);
    drawn = document.querySelector('#app > *');
    KZ.ui.saveWarning();
    web.idle();
  }

  // Draws the screen of a route; returns the route actually shown.
  function draw(name, rec) {
    const S = KZ.screens;
    // The picker comes before the welcome screen: it chooses whose record that is.
    if (name === 'kim' && typeof S.picker === 'function' && manyChildren()) { S.picker(); return 'kim'; }
    if (name === 'onboarding' || !rec.onboarded) { S.onboarding(); return 'onboarding'; }
    if (name.indexOf('cat:') === 0) { S.category(name.slice(4)); return name; }
    if (name === 'parent') {
      // The panel script may be missing from a partial install; the child still gets a screen.
      if (KZ.parent && typeof KZ.parent.render === 'function') { KZ.parent.render(); return 'parent'; }
      S.home();
      return 'home';
    }
    if (SCREEN_ROUTES.indexOf(name) >= 0) { S[name](); return name; }
    S.home();
    return 'home';
  }

  // With one child the game starts as it always has; with more, on the picker.
  function manyChildren() {
    return typeof KZ.store.children === 'function' && KZ.store.children().length > 1;
  }

  function touched() {
    lastInteract = Date.now();
    interacted = true;
  }

  function clockTick() {
    web.idle();
    if (!active) return;
    if (document.visibilityState !== 'visible') return;
    if (Date.now() - lastInteract >= IDLE_MS) return;
    KZ.store.addTime(5);
  }

  // A long press on a movable tile or the tracing board must drag or draw, not open a menu.
  // On a tablet (the web app) a finger's long press opens none anywhere in the child's
  // screens either: the system's menu over a picture is no place for a child. The
  // panel and the text fields keep theirs, and so does a mouse's right click.
  function onContextMenu(e) {
    const t = e.target;
    if (!t || typeof t.closest !== 'function') return;
    if (t.closest('.tile, .trace-wrap')) { e.preventDefault(); return; }
    if (onWeb && byFinger(e) && !t.closest('.screen.parent, input, textarea, select')) e.preventDefault();
  }

  function byFinger(e) {
    if (e.pointerType) return e.pointerType === 'touch' || e.pointerType === 'pen';
    return !!(e.sourceCapabilities && e.sourceCapabilities.firesTouchEvents);
  }

  // A dialog is laid over the part of the page that can be seen: above a phone's
  // keyboard, not behind it. Browsers that shrink the page for the keyboard need
  // nothing of this; the others report the visible part only here.
  function fitDialogs() {
    const vv = window.visualViewport;
    if (!vv || typeof vv.addEventListener !== 'function') return;
    const root = document.documentElement;
    const fit = () => {
      root.style.setProperty('--seen-h', Math.round(vv.height) + 'px');
      root.style.setProperty('--seen-top', Math.round(vv.offsetTop) + 'px');
    };
    vv.addEventListener('resize', fit);
    vv.addEventListener('scroll', fit);
    fit();
  }

  function readFlag() {
    try { return window.sessionStorage.getItem(VOICE_FLAG) === '1'; } catch (e) { return false; }
  }

  function writeFlag() {
    try { window.sessionStorage.setItem(VOICE_FLAG, '1'); } catch (e) { /* comes back next load */ }
  }

  // ---- Where a Turkish voice comes from on this device --------------------------
  // The advice of the Windows program (Edge, the ZIP's start files, the Windows
  // settings) holds under file:// and on Windows. The web app on any other system
  // names that system's own way to add a Turkish voice instead.
  function deviceSystem() {
    if (!onWeb) return 'windows';
    const uad = navigator.userAgentData;
    const p = String((uad && uad.platform) || '');
    const ua = String(navigator.userAgent || '');
    if (/Windows/.test(p + ' ' + ua)) return 'windows';
    if (/Android/.test(p + ' ' + ua)) return 'android';
    if (/Chrome ?OS/.test(p) || /\bCrOS\b/.test(ua)) return 'chromeos';
    // An iPad asks for the desktop site and says Macintosh; its touch screen tells.
    if (/iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && navigator.maxTouchPoints > 1)) return 'ios';
    if (/macOS/.test(p) || /Macintosh/.test(ua)) return 'mac';
    if (/Linux/.test(p) || /\bX11\b|Linux (x86_64|aarch64|armv|i686)/.test(ua)) return 'linux';
    return 'windows';
  }

  // The steps to a Turkish voice in the Windows settings, as a fragment: the one
  // wording of it that the advisory, the summary and the studio all show.
  function windowsVoiceWay() {
    const html = KZ.ui.html;
    return html`<b>Ayarlar</b> → <b>Saat ve dil</b> → <b>Konuşma</b> → <b>Ses ekle</b> → <b>Türkçe</b>`;
  }

  // The steps to a Turkish voice on this system, as a fragment; null on Windows.
  function voiceWay() {
    const html = KZ.ui.html;
    switch (deviceSystem()) {
      case 'android':
        return html`<b>Ayarlar</b> → <b>Erişilebilirlik</b> → <b>Metin okuma çıkışı</b> → tercih edilen motorun (<b>Konuşma hizmetleri</b>) ayarları → <b>Ses verilerini yükle</b> → <b>Türkçe</b>`;
      case 'chromeos':
        return html`<b>Ayarlar</b> → <b>Erişilebilirlik</b> → <b>Metin okuma</b> → <b>Metin okuma sesi ayarları</b> → <b>Türkçe</b>`;
      case 'linux':
        return html`sistemin <b>metin okuma (konuşma sentezi)</b> ayarlarından <b>Türkçe</b> bir ses kurun`;
      case 'mac':
        return html`<b>Sistem Ayarları</b> → <b>Erişilebilirlik</b> → <b>Sesli İçerik</b> → <b>Sistem sesi</b> → <b>Sesleri Yönet</b> → <b>Türkçe</b>`;
      case 'ios':
        return html`<b>Ayarlar</b> → <b>Erişilebilirlik</b> → <b>Sesli İçerik</b> → <b>Sesler</b> → <b>Türkçe</b>`;
      default:
        return null;
    }
  }

  function adviceItems(isEdge) {
    const html = KZ.ui.html;
    const way = voiceWay();
    if (way) {
      return [
        html`Bu cihaza Türkçe bir ses ekleyin (internetsiz de çalışır): ${way}. Sonra oyunu yeniden açın.`,
        html`Harfleri, heceleri ve kelimeleri kendi sesinizle kaydedin: <b>Veli Paneli</b> → <b>Ses Stüdyosu</b>.`,
      ];
    }
    const first = isEdge
      ? html`İnternete bağlanın, sonra programı kapatıp yeniden açın: Edge'in doğal Türkçe sesleri (<b>Emel</b>, <b>Ahmet</b>) internet üzerinden gelir ve çok nettir.`
      : html`Programı <b>Microsoft Edge</b> ile açın: ZIP klasöründeki <b>Kurulum.bat</b> ile kurun ya da kurmadan denemek için <b>Kurmadan_Dene.bat</b> ile açın. Edge'in doğal Türkçe sesleri (<b>Emel</b>, <b>Ahmet</b>) çok nettir. İnternet gerekir.`;
    return [
      first,
      html`Windows'a Türkçe ses ekleyin (internetsiz de çalışır): ${windowsVoiceWay()}. Sonra programı yeniden açın.`,
      html`Harfleri, heceleri ve kelimeleri kendi sesinizle kaydedin: <b>Veli Paneli</b> → <b>Ses Stüdyosu</b>.`,
    ];
  }

  function voiceCheck() {
    const A = KZ.audio;
    if (!A || !A.hasTTS) return;
    let info;
    try { info = A.voiceInfo() || {}; } catch (e) { return; }
    if (readFlag() || info.natural) return;
    const noTurkish = !(info.tr && info.tr.length);
    const isEdge = /Edg\//.test(navigator.userAgent || '');
    const headline = noTurkish ? 'Bu bilgisayarda Türkçe ses yok' : 'Daha net bir ses kullanılabilir';
    const line = (noTurkish
      ? 'Türkçe ses olmadığı için kelimeler (örneğin “GEMİ”) yabancı bir sesle okunur ve anlaşılmaz.'
      : 'Şu anki Türkçe ses robotik olabilir.') + ' Düzeltmek için şunlardan birini yapın:';
    const html = KZ.ui.html;
    const m = KZ.ui.modal(html`${[
      html`<div class="voice-alert">`,
        html`<div class="huge-emoji">🔈</div>`,
        html`<h2>${headline}</h2>`,
        html`<p>${line}</p>`,
        html`<ol>${adviceItems(isEdge).map((t) => html`<li>${t}</li>`)}</ol>`,
        html`<div class="row center">`,
          html`<button type="button" class="btn sky" data-act="test">🔊 Sesi dene: “GEMİ”</button>`,
          html`<button type="button" class="btn grass" data-act="ok">Tamam</button>`,
        html`</div>`,
      html`</div>`,
    ]}`, { cls: 'wide' });
    m.el.querySelector('[data-act="test"]').addEventListener('click', () => { A.word('GEMİ'); });
    m.el.querySelector('[data-act="ok"]').addEventListener('click', () => { writeFlag(); m.close(); });
  }

  // ---- Another window of the game -------------------------------------------------
  // Only one window of a profile plays (the store decides which). The others
  // show this notice over whatever they showed, and write nothing until the
  // child presses "Burada oyna" there, which moves play to that window.
  const ELSEWHERE = 'Kipra Zunto başka bir pencerede açık.';

  function elsewhere() {
    try { KZ.audio.stop(); } catch (e) { /* silence is best effort */ }
    if (document.querySelector('.modal-bg.elsewhere')) return;
    const html = KZ.ui.html;
    const m = KZ.ui.modal(html`<div class="center"><div class="huge-emoji">🪟</div><h2 id="elsewhereTitle">${ELSEWHERE}</h2><button type="button" class="btn grass huge" data-act="here">Burada oyna</button></div>`, { close: false });
    m.el.classList.add('elsewhere');
    const box = m.el.querySelector('.modal');
    if (box) box.setAttribute('aria-labelledby', 'elsewhereTitle');
    m.el.querySelector('[data-act="here"]').addEventListener('click', () => {
      KZ.store.playHere();
      m.close();
      // The voice is a setting of the record, which the other window may have changed.
      try { KZ.audio.pickVoice(); } catch (e) { /* the next utterance chooses again */ }
      // A screen drawn from the record may be behind what the other window did;
      // a round (or its end) goes on as it was, its changes added to the newest record.
      if (drawn && drawn.isConnected) go(shown);
    });
  }

  // ---- The web app (served over http or https; never under file://) -------------
  // The offline worker keeps one build of the game's files. A newer build, fetched
  // by the browser in the background, takes over only at a quiet moment: before the
  // child has touched anything since the start, or on the home screen with no dialog
  // open, never inside a round. The page then loads again whole, so it never runs
  // scripts of two builds.
  const onWeb = /^https?:$/.test(window.location.protocol);

  // Whether the browser keeps this device's storage for good (an installed app
  // usually gets it without a question). Firefox answers the request only through a
  // permission question, which must never come up in front of the child: at the start
  // only a browser whose permission is not still to be asked is asked (WebKit knows no
  // such permission and decides alone); the others are asked when the adult opens the
  // backup card. Chromium reports the permission as still to be asked too, though it
  // decides alone, and is asked there as well. Resolves to true or false on the web,
  // to null where the question does not arise (under file://).
  let kept = null;
  let asked = false;
  function permissionState() {
    try {
      return navigator.permissions.query({ name: 'persistent-storage' }).then((p) => p.state, () => 'unknown');
    } catch (e) {
      return Promise.resolve('unknown');
    }
  }
  function keepStorage(adult) {
    const st = navigator.storage;
    if (!st || typeof st.persisted !== 'function') return Promise.resolve(null);
    return st.persisted()
      .then((yes) => {
        if (yes || typeof st.persist !== 'function') return yes;
        const mayAsk = adult ? Promise.resolve(true) : permissionState().then((state) => state !== 'prompt');
        return mayAsk.then((may) => {
          if (!may) return false;
          asked = true;
          return st.persist();
        });
      })
      .then((yes) => !!yes, () => null);
  }

  // adult: the adult is there (the backup card), so a question may come up.
  function storageKept(adult) {
    if (!onWeb) return Promise.resolve(null);
    if (adult && !asked) {
      asked = true;
      kept = keepStorage(true);
    }
    if (!kept) kept = keepStorage(false);
    return kept;
  }

  const web = (function () {
    let reg = null;
    let reloading = false;
    let reloadDue = false;

    function quiet() {
      if (active || document.querySelector('.modal-bg')) return false;
      return !interacted || shown === 'home';
    }

    function idle() {
      if (!reg || reloading || !quiet()) return;
      if (reloadDue) {
        reloading = true;
        window.location.reload();
      } else if (reg.waiting && navigator.serviceWorker.controller) {
        reg.waiting.postMessage({ type: 'kz-take-over' });
      }
    }

    function watch(r) {
      reg = r;
      r.addEventListener('updatefound', () => {
        const w = r.installing;
        if (w) w.addEventListener('statechange', () => { if (w.state === 'installed') idle(); });
      });
      idle();
    }

    function start() {
      if (!onWeb) return;
      storageKept(false);
      const sw = navigator.serviceWorker;
      if (!sw || typeof sw.register !== 'function') return;
      // Only a page that ran under a worker reloads for a new one; the first visit
      // already has the files of the build the worker just stored.
      if (sw.controller) {
        sw.addEventListener('controllerchange', () => { reloadDue = true; idle(); });
      }
      sw.register('sw.js', { scope: './', updateViaCache: 'none' }).then(watch, (e) => {
        console.warn('Çevrimdışı çalışma kurulamadı', e);
      });
    }

    return { start, idle };
  })();

  function init() {
    if (started) return;
    started = true;
    KZ.store.load();
    if (typeof KZ.store.watchWindows === 'function') KZ.store.watchWindows(elsewhere, () => KZ.ui.saveWarning());
    document.addEventListener('pointerdown', touched, { passive: true });
    document.addEventListener('keydown', touched, { passive: true });
    window.setInterval(clockTick, CLOCK_MS);
    document.addEventListener('contextmenu', onContextMenu);
    fitDialogs();
    go(manyChildren() ? 'kim' : 'home');
    window.setTimeout(voiceCheck, ADVISORY_DELAY_MS);
    web.start();
  }

  KZ.app = { go, setActive, init, voiceCheck, voiceWay, windowsVoiceWay, storageKept };
  document.addEventListener('DOMContentLoaded', init);
})();
