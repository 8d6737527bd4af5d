'use strict';
// The whole game in jsdom: every script of the page but speech, which is a
// recorder, started as the app starts. Meant for tests that follow one action
// of a child or an adult through every screen and read what reached storage.
const { loadGame, flush } = require('./game');

const KEY = 'kipraZunto.v1';

/**
 * KZ.audio as a recorder: every call the game makes is pushed to `log` as
 * [name, ...arguments it names], and a speaking call resolves at once. The
 * recordings are a set of keys; a recording ends when the test says so.
 * conf:
 *   info          VoiceInfo reported (merged over: no voice, not natural, no lists)
 *   hasTTS, micOK speech and microphone present (default true and false)
 *   recs          recording keys stored before the start
 *   recordFails   recording refused with this value (an Error, or a name)
 *   setFails      storing a clip fails with an Error of this text
 *   takes         array that receives one entry per recording started:
 *                 { ms, stops, finish(), fail(err) }; the recording ends with
 *                 "clip-{ms}" when finish() is called or the game stops it
 * Logged: voice choices by voiceURI ['testVoice', uri, text], effect tones
 * ['sfx', name], speech by kind ['letter', 'M'], the studio's ['record', ms],
 * ['setRec', key, clip], ['delRec', key], ['playBlob', clip], and ['stop'],
 * ['pickVoice'].
 */
// audio.js's rule (tested there), for the stand-ins of KZ.audio: the key the adult's
// choice of voice stores, a voice without a voiceURI being its name and language.
const voiceKey = (v) => (v.voiceURI ? v.voiceURI : v.name + ' (' + v.lang + ')');

function recorder(log, conf = {}) {
  const said = (kind) => (x) => { log.push([kind, x]); return Promise.resolve(); };
  const info = Object.assign({ available: true, voice: null, natural: false, list: [], tr: [], onlineFailed: false },
    conf.info);
  const keys = new Set(conf.recs || []);
  const takes = conf.takes || [];
  return {
    hasTTS: conf.hasTTS !== false,
    micOK: !!conf.micOK,
    voiceInfo: () => info,
    pickVoice: () => log.push(['pickVoice']),
    voiceKey,
    isNatural: () => !!info.natural,
    testVoice: (v, t) => { log.push(['testVoice', v && v.voiceURI, t]); return Promise.resolve(); },
    stop: () => log.push(['stop']),
    sfx: (n) => log.push(['sfx', n]),
    ac: () => null,
    letter: said('letter'),
    syllable: said('syllable'),
    word: said('word'),
    sentence: said('sentence'),
    text: said('text'),
    blend: said('blend'),
    readWord: said('readWord'),
    readWords: (words) => { log.push(['readWords', words]); return Promise.resolve(); },
    praise: said('praise'),
    hasRec: (k) => keys.has(k),
    setRec: (k, b) => {
      log.push(['setRec', k, b]);
      if (conf.setFails) return Promise.reject(new Error(conf.setFails));
      keys.add(k);
      return Promise.resolve();
    },
    delRec: (k) => { log.push(['delRec', k]); keys.delete(k); return Promise.resolve(); },
    playBlob: (b) => { log.push(['playBlob', b]); return Promise.resolve(); },
    record: (ms, onStart) => {
      log.push(['record', ms]);
      if (conf.recordFails) return Promise.reject(conf.recordFails);
      if (!conf.micOK) return Promise.reject(new Error('no microphone'));
      return new Promise((resolve, reject) => {
        const take = { ms, stops: 0, finish: () => resolve('clip-' + ms), fail: reject };
        takes.push(take);
        onStart(() => { take.stops++; take.finish(); });
      });
    },
    keys,
  };
}

// jsdom has no 2-D canvas; the tracing game only needs one that takes every call.
function quietCanvas(w) {
  w.HTMLCanvasElement.prototype.getContext = function () {
    return new Proxy({}, {
      get(t, k) {
        if (k in t) return t[k];
        if (k === 'getImageData') return () => ({ data: new Uint8ClampedArray(120 * 120 * 4) });
        return () => {};
      },
      set(t, k, v) { t[k] = v; return true; },
    });
  };
}

// The adult's dialogs answered at once: each alert and question is logged in
// `alerts` (a question with "?" before it), and a question is accepted unless
// `confirm` is false. The voice advisory counts as already seen.
function quietDialogs(w, alerts, confirm) {
  w.sessionStorage.setItem('kz-voice-ok', '1');
  w.alert = (m) => alerts.push(String(m));
  w.confirm = (m) => { alerts.push('?' + m); return confirm !== false; };
}

// Sets a field as the user would and fires the event the game listens to.
function setField(win, el, value) {
  if (typeof value === 'boolean') el.checked = value; else el.value = value;
  el.dispatchEvent(new win.Event(el.type === 'range' ? 'input' : 'change', { bubbles: true }));
}

/**
 * opts.record   progress record stored before the start (raw, as a profile would hold it)
 * opts.info     VoiceInfo the speech recorder reports
 * opts.audio    the rest of the recorder's conf (see recorder); its takes are g.takes
 * opts.confirm  false to cancel every confirmation
 * opts.now      start time of the fake clock
 * opts.before   called with the window before the scripts run (e.g. to set the user agent)
 */
function wholePage(opts = {}) {
  const log = [];
  const alerts = [];
  const conf = Object.assign({ takes: [] }, opts.audio);
  if (opts.info) conf.info = opts.info;
  const audio = recorder(log, conf);
  const g = loadGame({
    fakes: { audio },
    record: opts.record,
    now: opts.now,
    before: (w) => {
      quietCanvas(w);
      quietDialogs(w, alerts, opts.confirm);
      if (opts.before) opts.before(w);
    },
  });
  g.KZ.app.init();
  const $ = (sel) => g.document.querySelector(sel);
  const $$ = (sel) => [...g.document.querySelectorAll(sel)];
  return Object.assign(g, {
    log,
    alerts,
    audio,
    takes: conf.takes,
    // The calls of one kind, each with its arguments: of('letter') -> [['M'], ...].
    of: (kind) => log.filter((e) => e[0] === kind).map((e) => e.slice(1)),
    $,
    $$,
    rec: () => g.KZ.store.get(),
    // The stored text, parsed; null when nothing is stored.
    stored: () => JSON.parse(g.window.localStorage.getItem(KEY)),
    storedText: () => g.window.localStorage.getItem(KEY),
    click(sel) {
      const n = typeof sel === 'string' ? $(sel) : sel;
      if (!n) throw new Error('missing ' + sel);
      n.click();
    },
    change(sel, value) {
      const el = typeof sel === 'string' ? $(sel) : sel;
      if (!el) throw new Error('missing ' + sel);
      setField(g.window, el, value);
    },
    // The parent panel at one tab, as the adult reaches it past the gate.
    panel(tab) {
      g.KZ.app.go('parent');
      const b = $$('.tabs .tab').find((x) => x.dataset.tab === tab);
      if (!b) throw new Error('no tab ' + tab);
      b.click();
    },
    flush,
  });
}

// Values made inside the page belong to its realm; compare them as plain data.
const plain = (v) => JSON.parse(JSON.stringify(v));

module.exports = { wholePage, recorder, plain, quietDialogs, setField, voiceKey, KEY };
