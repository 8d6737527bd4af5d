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

  function setActive(v) {
    active = !!v;
  }

  function go(name) {
    name = String(name == null ? '' : name);
    try { KZ.audio.stop(); } catch (e) { /* silence is best effort */ }
    // Close callbacks are deliberately skipped: a dialog belongs to the screen being left.
    document.querySelectorAll('.modal-bg').forEach((bg) => bg.remove());
    const rec = KZ.store.get();
    try { window.scrollTo(0, 0); } catch (e) { /* not every host can scroll */ }
    const S = KZ.screens;
    // The picker comes before the welcome screen: it chooses whose record that is.
    if (name === 'kim' && typeof S.picker === 'function' && manyChildren()) { S.picker(); return; }
    if (name === 'onboarding' || !rec.onboarded) { S.onboarding(); return; }
    if (name.indexOf('cat:') === 0) { S.category(name.slice(4)); return; }
    if (name === 'parent') {
      // The panel script may be missing from a partial install; the child still gets a screen.
      if (KZ.parent && typeof KZ.parent.render === 'function') KZ.parent.render();
      else S.home();
      return;
    }
    if (SCREEN_ROUTES.indexOf(name) >= 0) S[name]();
    else S.home();
  }

  // With one child the game starts as it always has; with more, on the picker.
  function manyChildren() {
    return typeof KZ.store.children === 'function' && KZ.store.children().length > 1;
  }

  function touched() {
    lastInteract = Date.now();
  }

  function clockTick() {
    if (!active) return;
    if (document.visibilityState !== 'visible') return;
    if (Date.now() - lastInteract >= IDLE_MS) return;
    KZ.store.addTime(5);
  }

  // A long press on a movable tile or the tracing board must drag or draw, not open a menu.
  function onContextMenu(e) {
    const t = e.target;
    if (t && typeof t.closest === 'function' && t.closest('.tile, .trace-wrap')) e.preventDefault();
  }

  function readFlag() {
    try { return window.sessionStorage.getItem(VOICE_FLAG) === '1'; } catch (e) { return false; }
  }

  function writeFlag() {
    try { window.sessionStorage.setItem(VOICE_FLAG, '1'); } catch (e) { /* comes back next load */ }
  }

  function adviceItems(isEdge) {
    const html = KZ.ui.html;
    const first = isEdge
      ? html`İnternete bağlanın, sonra programı kapatıp yeniden açın: Edge'in doğal Türkçe sesleri (<b>Emel</b>, <b>Ahmet</b>) internet üzerinden gelir ve çok nettir.`
      : html`Programı <b>Microsoft Edge</b> ile açın: ZIP klasöründeki <b>Kurulum.bat</b> ile kurun ya da kurmadan denemek için <b>Kurmadan_Dene.bat</b> ile açın. Edge'in doğal Türkçe sesleri (<b>Emel</b>, <b>Ahmet</b>) çok nettir. İnternet gerekir.`;
    return [
      first,
      html`Windows'a Türkçe ses ekleyin (internetsiz de çalışır): <b>Ayarlar</b> → <b>Saat ve dil</b> → <b>Konuşma</b> → <b>Ses ekle</b> → <b>Türkçe</b>. Sonra programı yeniden açın.`,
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

  function init() {
    if (started) return;
    started = true;
    KZ.store.load();
    document.addEventListener('pointerdown', touched, { passive: true });
    document.addEventListener('keydown', touched, { passive: true });
    window.setInterval(clockTick, CLOCK_MS);
    document.addEventListener('contextmenu', onContextMenu);
    go(manyChildren() ? 'kim' : 'home');
    window.setTimeout(voiceCheck, ADVISORY_DELAY_MS);
  }

  KZ.app = { go, setActive, init, voiceCheck };
  document.addEventListener('DOMContentLoaded', init);
})();
