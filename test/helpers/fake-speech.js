'use strict';
// A speech synthesizer that behaves like the browser's, for tests: voices that
// may arrive late with a "voiceschanged" notification, utterances queued and
// spoken one after another with start/end/error notifications, cancel() that
// ends the current utterance with "interrupted" and the queued ones with
// "canceled", and utterances that fail, never start or never end on request.
//
// jsdom (unit tests):
//   const fakeSpeech = require('../helpers/fake-speech');
//   let speech;
//   const g = loadGame({ before: (w) => { speech = fakeSpeech.install(w, { voices: fakeSpeech.VOICES }); } });
//   ... await g.clock.tickAsync(500); speech.texts() ...
// Installed in `before`, its timers are the fake clock's.
//
// Chromium (browser tests; the real one there has no voices and fails to speak):
//   await openGame(context, { init: [fakeSpeech.script({ voices: fakeSpeech.VOICES })] });
//   await page.evaluate(() => window.__speech.texts());
//
// Options (all optional; in Chromium they must be plain JSON):
//   voices       list of { name, lang, voiceURI (default name; WebKit gives ""), localService (default true),
//                default (default false) }
//   voicesDelay  ms until the voices arrive; before that getVoices() is empty. The
//                arrival fires "voiceschanged". 0 (default): there from the start.
//   startDelay   ms from the turn of an utterance to its "start" (default 10);
//                null: it never starts
//   duration     ms from "start" to "end" (default 50); null: it never ends
//   byVoice      { voice name or voiceURI: { startDelay, duration, error, errorDelay } }
//                overrides for utterances with that voice ('' for utterances without a
//                voice). `error` is an error code ("network", "synthesis-failed", ...)
//                fired instead of "start", after errorDelay (default startDelay).
//   cancelGap    ms after cancel() during which a starting utterance is cut short at
//                once with "interrupted", as Chromium does (default 0: off)
//   name         window member that holds the controller in Chromium (default "__speech")
//
// Controller (returned by install, window.__speech in Chromium):
//   log          one entry per speak(): { text, lang, rate, volume, voice (name or null),
//                voiceURI, state, queuedAt, startedAt, endedAt }; state is "queued",
//                "speaking", "ended", "interrupted", "canceled" or the error code
//   texts()      the texts handed to speak(), in order
//   current()    the log entry of the utterance whose turn it is, or null
//   finish()     ends the current utterance now; fail(code) fails it now
//   setVoices(list)  replaces the voice list and fires "voiceschanged"
//   cancels      number of cancel() calls
//   reset()      empties the log

function setupFakeSpeech(win, opts) {
  opts = opts || {};
  const num = (v, d) => (v === undefined ? d : v);
  const now = () => win.Date.now();
  const later = (fn, ms) => win.setTimeout(fn, ms);
  const never = (id) => { if (id) win.clearTimeout(id); };
  const soon = (fn) => Promise.resolve().then(fn);

  class Listeners {
    constructor() { this.map = {}; }
    addEventListener(type, fn) {
      if (typeof fn !== 'function' && !(fn && fn.handleEvent)) return;
      (this.map[type] = this.map[type] || []).push(fn);
    }
    removeEventListener(type, fn) {
      const l = this.map[type];
      if (l) this.map[type] = l.filter((f) => f !== fn);
    }
    emit(type, extra) {
      const ev = Object.assign({ type, target: this, currentTarget: this, timeStamp: now() }, extra);
      const own = this['on' + type];
      if (typeof own === 'function') own.call(this, ev);
      for (const f of (this.map[type] || []).slice()) {
        if (typeof f === 'function') f.call(this, ev); else f.handleEvent(ev);
      }
      return ev;
    }
  }

  class FakeVoice {
    constructor(v) {
      this.name = String(v.name);
      this.lang = String(v.lang || '');
      this.voiceURI = String(v.voiceURI === undefined ? v.name : v.voiceURI);
      this.localService = v.localService !== false;
      this.default = !!v.default;
    }
  }

  const voiceTag = Symbol('voice');
  class FakeUtterance extends Listeners {
    constructor(text) {
      super();
      this.text = text === undefined ? '' : String(text);
      this.lang = '';
      this[voiceTag] = null;
      this.volume = 1;
      this.rate = 1;
      this.pitch = 1;
      for (const k of ['start', 'end', 'error', 'pause', 'resume', 'boundary', 'mark']) this['on' + k] = null;
    }
    get voice() { return this[voiceTag]; }
    // The platform accepts only its own voice objects here.
    set voice(v) {
      if (v !== null && !(v instanceof FakeVoice)) {
        throw new TypeError("Failed to set the 'voice' property on 'SpeechSynthesisUtterance': " +
          "The provided value is not of type 'SpeechSynthesisVoice'.");
      }
      this[voiceTag] = v;
    }
  }

  let all = (opts.voices || []).map((v) => new FakeVoice(v));
  let visible = opts.voicesDelay > 0 ? [] : all;
  const queue = [];
  let turn = null; // { u, entry, timers, started }
  let lastCancel = -Infinity;

  const synth = new Listeners();
  synth.onvoiceschanged = null;
  Object.defineProperty(synth, 'speaking', { get: () => !!turn, enumerable: true });
  Object.defineProperty(synth, 'pending', { get: () => queue.length > 0, enumerable: true });
  Object.defineProperty(synth, 'paused', { get: () => false, enumerable: true });
  synth.getVoices = () => visible.slice();
  synth.pause = () => {};
  synth.resume = () => {};

  const ctl = {
    log: [],
    cancels: 0,
    texts: () => ctl.log.map((e) => e.text),
    current: () => (turn ? turn.entry : null),
    finish() { if (turn) end(turn, null); },
    fail(code) { if (turn) end(turn, code || 'synthesis-failed'); },
    setVoices(list) {
      all = (list || []).map((v) => (v instanceof FakeVoice ? v : new FakeVoice(v)));
      visible = all;
      synth.emit('voiceschanged');
    },
    get voices() { return visible.slice(); },
    reset() { ctl.log.length = 0; },
  };

  function rules(u) {
    const v = u.voice;
    const by = opts.byVoice || {};
    const r = (v && (by[v.name] || (v.voiceURI && by[v.voiceURI]))) || (!v && by['']) || {};
    return {
      startDelay: num(r.startDelay, num(opts.startDelay, 10)),
      duration: num(r.duration, num(opts.duration, 50)),
      error: r.error || null,
      errorDelay: num(r.errorDelay, num(r.startDelay, num(opts.startDelay, 10))),
    };
  }

  function end(t, code) {
    if (turn !== t) return;
    t.timers.forEach(never);
    turn = null;
    t.entry.endedAt = now();
    t.entry.state = code || 'ended';
    if (code) t.u.emit('error', { utterance: t.u, error: code, charIndex: 0, elapsedTime: 0 });
    else t.u.emit('end', { utterance: t.u, charIndex: t.u.text.length, elapsedTime: 0 });
    next();
  }

  function next() {
    if (turn || !queue.length) return;
    const { u, entry } = queue.shift();
    const t = { u, entry, timers: [], started: false };
    turn = t;
    const r = rules(u);
    if (r.error) {
      t.timers.push(later(() => end(t, r.error), r.errorDelay));
      return;
    }
    if (r.startDelay === null) return;
    t.timers.push(later(() => {
      if (turn !== t) return;
      t.started = true;
      entry.state = 'speaking';
      entry.startedAt = now();
      u.emit('start', { utterance: u, charIndex: 0, elapsedTime: 0 });
      if (turn !== t) return;
      if (now() - lastCancel < (opts.cancelGap || 0)) { end(t, 'interrupted'); return; }
      if (r.duration !== null) t.timers.push(later(() => end(t, null), r.duration));
    }, r.startDelay));
  }

  synth.speak = (u) => {
    if (!(u instanceof FakeUtterance)) {
      throw new TypeError("Failed to execute 'speak' on 'SpeechSynthesis': " +
        "parameter 1 is not of type 'SpeechSynthesisUtterance'.");
    }
    const v = u.voice;
    const entry = {
      text: u.text, lang: u.lang, rate: u.rate, volume: u.volume,
      voice: v ? v.name : null, voiceURI: v ? v.voiceURI : null,
      state: 'queued', queuedAt: now(), startedAt: null, endedAt: null,
    };
    ctl.log.push(entry);
    queue.push({ u, entry });
    next();
  };

  synth.cancel = () => {
    ctl.cancels++;
    lastCancel = now();
    const gone = [];
    if (turn) {
      turn.timers.forEach(never);
      turn.entry.state = 'interrupted';
      turn.entry.endedAt = now();
      gone.push([turn.u, 'interrupted']);
      turn = null;
    }
    while (queue.length) {
      const q = queue.shift();
      q.entry.state = 'canceled';
      q.entry.endedAt = now();
      gone.push([q.u, 'canceled']);
    }
    // The platform reports these after cancel() has returned.
    soon(() => gone.forEach(([u, code]) => u.emit('error', { utterance: u, error: code, charIndex: 0, elapsedTime: 0 })));
  };

  if (opts.voicesDelay > 0) {
    later(() => { visible = all; synth.emit('voiceschanged'); }, opts.voicesDelay);
  }

  const define = (name, value) => Object.defineProperty(win, name, { value, configurable: true, writable: true });
  define('speechSynthesis', synth);
  define('SpeechSynthesisUtterance', FakeUtterance);
  define('SpeechSynthesisVoice', FakeVoice);
  return ctl;
}

/** Installs the fake on a jsdom window; returns its controller. */
function install(window, opts) {
  return setupFakeSpeech(window, opts);
}

/** Source for page.addInitScript / openGame's `init`; the controller lands on window[opts.name || '__speech']. */
function script(opts) {
  const o = opts || {};
  return '(function () { var ctl = (' + setupFakeSpeech.toString() + ')(window, ' + JSON.stringify(o) + ');\n' +
    'Object.defineProperty(window, ' + JSON.stringify(o.name || '__speech') +
    ', { value: ctl, configurable: true }); })();';
}

// Voice lists as browsers report them. VOICES: a Windows Edge-like list with
// network and local Turkish voices among others.
const VOICES = [
  { name: 'Microsoft Zira - English (United States)', lang: 'en-US', localService: true, default: true },
  { name: 'Microsoft Tolga - Turkish (Turkey)', lang: 'tr-TR', localService: true },
  { name: 'Microsoft Emel Online (Natural) - Turkish (Turkey)', lang: 'tr-TR', localService: false },
  { name: 'Microsoft Ahmet Online (Natural) - Turkish (Turkey)', lang: 'tr-TR', localService: false },
  { name: 'Google Türkçe', lang: 'tr-TR', localService: false },
];
// Only local voices, one of them Turkish.
const LOCAL_VOICES = [
  { name: 'Microsoft Zira - English (United States)', lang: 'en-US', localService: true, default: true },
  { name: 'Microsoft Tolga - Turkish (Turkey)', lang: 'tr-TR', localService: true },
];

module.exports = { install, script, setupFakeSpeech, VOICES, LOCAL_VOICES };
