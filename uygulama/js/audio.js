/* Kipra Zunto: speech, the adult's voice recordings, microphone and effect tones. */
(function () {
  'use strict';
  var KZ = window.KZ = window.KZ || {};

  var BASE_RATE = { L: 0.9, S: 0.88, W: 0.95, T: 0.92 };
  var RATE_SLOW_SYL = 0.72;
  var RATE_PRAISE = 1.05;
  var RATE_FREE = 1;
  var RATE_MIN = 0.6;
  var RATE_MAX = 1.5;
  // Chromium cuts short an utterance started right after a cancel.
  var AFTER_CANCEL_MS = 180;
  var ONLINE_WAIT_MS = 3000;
  // How long the browser may take at the start to tell of its voices (Chromium fills
  // its list a moment after the page asks, and says so with "voiceschanged").
  var VOICES_WAIT_MS = 1000;
  var TEST_TEXT = 'Merhaba! Ma, me, masa. Ali topu at.';
  var DB_NAME = 'kipra-zunto-ses';
  var DB_STORE = 'kayit';

  function noop() {}
  function wait(ms) {
    return new Promise(function (resolve) { window.setTimeout(resolve, ms); });
  }
  function settings() {
    try {
      var rec = KZ.store && KZ.store.get();
      return (rec && rec.settings) || {};
    } catch (e) {
      return {};
    }
  }
  // Turkish rules whatever locale data the browser carries: I → ı, İ → i.
  function lowerTr(s) {
    return KZ.data.lowerTr(s);
  }

  /* ---------- Speech ---------- */

  var hasTTS = false;
  try {
    hasTTS = !!window.speechSynthesis && typeof window.SpeechSynthesisUtterance === 'function';
  } catch (e) {
    hasTTS = false;
  }
  var current = null;
  var onlineFailed = false;
  var generation = 0;
  var clip = null; // { audio, settle } of the recording being played
  // Chromium may drop events of utterances nobody holds on to.
  var live = [];

  function synth() { return window.speechSynthesis; }
  function allVoices() {
    if (!hasTTS) return [];
    try { return Array.prototype.slice.call(synth().getVoices() || []); } catch (e) { return []; }
  }
  function isTurkish(v) { return /^tr/i.test(String(v && v.lang || '')); }
  function isNetwork(v) {
    return !!v && (v.localService === false || /online|natural|google/i.test(String(v.name || '')));
  }
  function score(v) {
    var n = String(v && v.name || '').toLowerCase();
    var s = 0;
    if (/natural|neural/.test(n)) s += 100;
    if (n.indexOf('online') >= 0) s += 40;
    if (n.indexOf('google') >= 0) s += 30;
    if (/emel|ahmet/.test(n)) s += 10;
    return s;
  }
  function ranked() {
    return allVoices().filter(isTurkish)
      .map(function (v, i) { return { v: v, i: i, s: score(v) }; })
      .sort(function (a, b) { return b.s - a.s || a.i - b.i; })
      .map(function (x) { return x.v; });
  }

  // What the adult's choice of voice stores. WebKit's voices all have an empty
  // voiceURI, so there a voice is told apart by its name and language.
  function voiceKey(v) {
    if (!v) return '';
    if (v.voiceURI) return String(v.voiceURI);
    return String(v.name || '') + ' (' + String(v.lang || '') + ')';
  }

  function pickVoice() {
    var tr = ranked();
    var usable = onlineFailed ? tr.filter(function (v) { return !isNetwork(v); }) : tr;
    var key = settings().voiceURI;
    var chosen = null;
    if (key) usable.some(function (v) { if (voiceKey(v) === key) { chosen = v; return true; } return false; });
    current = chosen || usable[0] || tr[0] || null;
    return current;
  }
  function isNatural() { return !!current && score(current) >= 30; }

  function voiceInfo() {
    pickVoice();
    return {
      available: hasTTS,
      voice: current ? current.name : null,
      natural: isNatural(),
      list: allVoices(),
      tr: ranked(),
      onlineFailed: onlineFailed,
    };
  }

  // A browser with no voice at all (Firefox without a speech engine) takes an
  // utterance and keeps it pending for ever, with no event. Once the browser has
  // had its time to tell of its voices and has none, nothing is handed to it: each
  // utterance settles at once, as spoken. Until then the utterances wait (`mute`),
  // and are let go when the wait ends with the list still empty.
  // A browser that has spoken with an empty list (its default voice) is left to speak.
  var voicesKnown = false;
  var spokeAnyway = false;
  var mute = [];
  function voicesSettled() {
    voicesKnown = true;
    var waiting = mute.splice(0);
    if (!noVoiceAtAll()) return;
    cancelSpeech();
    waiting.forEach(settle);
  }
  function noVoiceAtAll() { return voicesKnown && !spokeAnyway && !allVoices().length; }

  function onVoicesChanged() {
    voicesSettled();
    pickVoice();
    var tip = document.getElementById('voiceTip');
    if (tip && isNatural() && tip.parentNode) tip.parentNode.removeChild(tip);
  }

  function rateFor(base) {
    var f = Number(settings().rate);
    if (!isFinite(f) || f <= 0) f = 1;
    var r = Math.min(RATE_MAX, Math.max(RATE_MIN, base * f));
    // base × factor in binary floating point drifts (1.3 × 1.05 = 1.3650000000000002).
    return Math.round(r * 10000) / 10000;
  }

  // The synthesizer takes only its own voice objects; a copy (from a saved
  // report, say) is mapped back to the live one.
  function liveVoice(v) {
    if (!v) return null;
    var list = allVoices();
    if (list.indexOf(v) >= 0) return v;
    for (var i = 0; i < list.length; i++) {
      if (voiceKey(list[i]) === voiceKey(v) && list[i].name === v.name) return list[i];
    }
    return v;
  }

  function cancelSpeech() {
    if (!hasTTS) return;
    try { synth().cancel(); } catch (e) { /* nothing to cut off */ }
  }

  // One utterance in flight is a job: its text, rate, voice and whether it is
  // already the local voice's second try, with what has happened to it so far.
  function settle(job) {
    if (job.settled) return;
    job.settled = true;
    window.clearTimeout(job.onlineTimer);
    window.clearTimeout(job.overallTimer);
    var i = live.indexOf(job.u);
    if (i >= 0) live.splice(i, 1);
    i = mute.indexOf(job);
    if (i >= 0) mute.splice(i, 1);
    job.resolve();
  }

  // Network voice gave up: the best local Turkish voice takes over, for this
  // text and all later ones. Returns false when there is none.
  function fallBack(job, cancelFirst) {
    onlineFailed = true;
    pickVoice();
    if (!current || isNetwork(current)) return false;
    job.handedOver = true;
    window.clearTimeout(job.onlineTimer);
    if (cancelFirst) cancelSpeech();
    speak(job.text, job.base, current, true).then(function () { settle(job); });
    return true;
  }

  // The browser's utterance for the job, or nothing when it refuses to make one.
  function newUtterance(job) {
    try {
      var u = new window.SpeechSynthesisUtterance(job.text);
      if (job.voice) {
        try { u.voice = job.voice; } catch (e) { job.voice = null; }
      }
      u.lang = (job.voice && job.voice.lang) || 'tr-TR';
      u.volume = 1;
      u.rate = rateFor(job.base); // not the record
      return u;
    } catch (e) {
      return null;
    }
  }

  function listen(job, u) {
    u.onstart = function () {
      job.started = true;
      if (!allVoices().length) spokeAnyway = true;
    };
    u.onend = function () { if (!job.handedOver) settle(job); };
    u.onerror = function (e) {
      if (job.handedOver || job.settled) return;
      var code = e && e.error;
      if (!job.started && !job.retry && isNetwork(job.voice) && code !== 'interrupted' && code !== 'canceled') {
        if (fallBack(job, false)) return;
      }
      settle(job);
    };
  }

  // One utterance; the promise settles once, on end, error or time-out, never rejects.
  function speak(text, base, voiceGiven, retry) {
    return new Promise(function (resolve) {
      text = text == null ? '' : String(text);
      if (!hasTTS || !text || noVoiceAtAll()) { resolve(); return; }
      var job = {
        text: text, base: base, voice: liveVoice(voiceGiven || current), retry: retry, resolve: resolve,
        settled: false, started: false, handedOver: false, u: null, onlineTimer: null, overallTimer: null
      };
      var u = job.u = newUtterance(job);
      if (!u) {
        settle(job);
        return;
      }
      listen(job, u);
      live.push(u);
      try {
        synth().speak(u);
      } catch (e) {
        settle(job);
        return;
      }
      if (!retry && isNetwork(job.voice)) {
        job.onlineTimer = window.setTimeout(function () {
          if (!job.started && !job.settled && !job.handedOver) fallBack(job, true);
        }, ONLINE_WAIT_MS);
      }
      if (!voicesKnown && !allVoices().length) mute.push(job);
      // The utterance itself is left alone: some voices never report their end.
      job.overallTimer = window.setTimeout(function () { settle(job); }, 4000 + 250 * text.length);
    });
  }

  function letterSound(letter) {
    return KZ.data.letterSound(letter, settings().ttsMap);
  }

  function speakKind(kind, text) {
    if (kind === 'L') return speak(letterSound(text), BASE_RATE.L);
    return speak(lowerTr(text), BASE_RATE[kind] || BASE_RATE.T);
  }

  // The recording of the item when there is one, else synthetic speech.
  // `fallback` speaks when there is no usable recording.
  function playRecordingOr(key, fallback) {
    if (!hasRec(key)) return fallback();
    var gen = generation;
    return getRec(key).then(function (blob) {
      // Cut off while the clip was being read: stay silent.
      if (gen !== generation) return undefined;
      return blob ? playBlob(blob) : fallback();
    });
  }

  function sayOne(kind, text) {
    text = text == null ? '' : String(text);
    return playRecordingOr(kind + ':' + text, function () { return speakKind(kind, text); });
  }

  function stop() {
    generation++;
    cancelSpeech();
    if (clip) {
      var c = clip;
      clip = null;
      try { c.audio.pause(); } catch (e) { /* already gone */ }
      c.settle();
    }
  }

  // Steps run one after another while no newer request has cut them off.
  function seq(steps) {
    stop();
    var gen = generation;
    var p = wait(AFTER_CANCEL_MS);
    steps.forEach(function (step) {
      p = p.then(function () {
        if (gen !== generation) return undefined;
        return step();
      });
    });
    return p.then(noop, noop);
  }
  function pause(ms) { return function () { return wait(ms); }; }

  function stripSentence(t) { return String(t == null ? '' : t).replace(/[.!?]/g, ''); }

  function letter(l) { return seq([function () { return sayOne('L', l); }]); }
  function syllable(s) { return seq([function () { return sayOne('S', s); }]); }
  function word(w) { return seq([function () { return sayOne('W', w); }]); }
  function sentence(t) { return seq([function () { return sayOne('T', stripSentence(t)); }]); }
  function text(t) { return seq([function () { return speak(t, RATE_FREE); }]); }

  function praise(t) {
    if (settings().praise === false) return Promise.resolve();
    return seq([function () { return speak(t, RATE_PRAISE); }]);
  }

  function listOf(x) {
    if (Array.isArray(x)) return x;
    if (typeof x === 'string') return Array.from(x);
    return [];
  }

  function blend(letters, syl) {
    syl = String(syl == null ? '' : syl);
    var steps = [];
    listOf(letters).forEach(function (l) {
      steps.push(function () { return sayOne('L', l); }, pause(120));
    });
    steps.push(pause(200));
    // A recording has no slower version: it is played as it is.
    steps.push(function () {
      return playRecordingOr('S:' + syl, function () { return speak(lowerTr(syl), RATE_SLOW_SYL); });
    });
    steps.push(pause(250));
    steps.push(function () { return sayOne('S', syl); });
    return seq(steps);
  }

  function readWord(W) {
    var w = W && typeof W === 'object' ? W : { w: String(W == null ? '' : W), syl: [] };
    var steps = [];
    listOf(w.syl).forEach(function (s) {
      steps.push(function () { return sayOne('S', s); }, pause(150));
    });
    steps.push(pause(150));
    steps.push(function () { return sayOne('W', w.w); });
    return seq(steps);
  }

  function readWords(words, onWord) {
    var list = typeof words === 'string' ? words.split(/\s+/).filter(Boolean) : listOf(words);
    var tell = typeof onWord === 'function' ? onWord : noop;
    var steps = [];
    list.forEach(function (wd, i) {
      steps.push(function () {
        tell(i);
        return sayOne('W', String(wd).replace(/[.,!?]/g, ''));
      }, pause(140));
    });
    steps.push(function () { tell(-1); });
    return seq(steps);
  }

  // No sequence: a later stop() cancels the speech but not the short wait.
  function testVoice(v, t) {
    stop();
    return wait(150).then(function () { return speak(t || TEST_TEXT, RATE_FREE, v || null, true); });
  }

  /* ---------- Recordings ---------- */

  var keys = new Set();
  var dbPromise = null;

  function openDb() {
    if (dbPromise) return dbPromise;
    dbPromise = new Promise(function (resolve, reject) {
      var idb = null;
      try { idb = window.indexedDB; } catch (e) { idb = null; }
      if (!idb) throw new Error('IndexedDB yok');
      var req = idb.open(DB_NAME, 1);
      req.onupgradeneeded = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains(DB_STORE)) db.createObjectStore(DB_STORE);
      };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { reject(req.error || new Error('IndexedDB açılamadı')); };
    });
    // Remembered for the page's life; callers see the failure through their own chain.
    dbPromise.catch(noop);
    return dbPromise;
  }

  function transact(mode, work) {
    return openDb().then(function (db) {
      return new Promise(function (resolve, reject) {
        var tx = db.transaction(DB_STORE, mode);
        var req = work(tx.objectStore(DB_STORE));
        tx.oncomplete = function () { resolve(req.result); };
        tx.onerror = function () { reject(tx.error || req.error || new Error('IndexedDB hatası')); };
        tx.onabort = function () { reject(tx.error || req.error || new Error('IndexedDB işlemi iptal edildi')); };
      });
    });
  }

  function loadKeys() {
    transact('readonly', function (st) { return st.getAllKeys(); }).then(function (list) {
      (list || []).forEach(function (k) { keys.add(String(k)); });
    }, noop);
  }

  function hasRec(key) { return keys.has(String(key)); }

  // WebKit refuses a Blob in the database (Safari's private windows, its automation
  // session), so a clip is kept as its bytes and its type, which every engine
  // stores. Clips kept as a Blob by earlier versions are read as they are.
  function clipOf(r) {
    if (!r) return null;
    if (r.bytes && typeof r.bytes.byteLength === 'number') {
      return new window.Blob([r.bytes], { type: typeof r.type === 'string' ? r.type : '' });
    }
    return typeof r.size === 'number' && typeof r.type === 'string' ? r : null;
  }

  function bytesOf(blob) {
    if (typeof blob.arrayBuffer === 'function') return blob.arrayBuffer();
    return new Promise(function (resolve, reject) {
      var reader = new window.FileReader();
      reader.onload = function () { resolve(reader.result); };
      reader.onerror = function () { reject(reader.error || new Error('Kayıt okunamadı')); };
      reader.readAsArrayBuffer(blob);
    });
  }

  function getRec(key) {
    return transact('readonly', function (st) { return st.get(String(key)); })
      .then(clipOf, function () { return null; });
  }

  function setRec(key, blob) {
    if (typeof key !== 'string' || !key) return Promise.reject(new Error('Geçersiz kayıt anahtarı'));
    if (!blob || typeof blob.size !== 'number' || typeof blob.type !== 'string') {
      return Promise.reject(new Error('Geçersiz ses kaydı'));
    }
    return Promise.resolve().then(function () { return bytesOf(blob); }).then(function (bytes) {
      return transact('readwrite', function (st) { return st.put({ type: blob.type, bytes: bytes }, key); });
    }).then(function () { keys.add(key); });
  }

  function delRec(key) {
    key = String(key);
    return transact('readwrite', function (st) { return st.delete(key); })
      .then(function () { keys.delete(key); });
  }

  function playBlob(blob) {
    return new Promise(function (resolve) {
      var url = null;
      var audio = null;
      var over = false;
      function settle() {
        if (over) return;
        over = true;
        if (clip && clip.audio === audio) clip = null;
        if (url) {
          try { window.URL.revokeObjectURL(url); } catch (e) { /* released already */ }
        }
        resolve();
      }
      try {
        url = window.URL.createObjectURL(blob);
        audio = new window.Audio();
        audio.addEventListener('ended', settle);
        audio.addEventListener('error', settle);
        audio.addEventListener('pause', settle);
        audio.src = url;
        clip = { audio: audio, settle: settle };
        var p = audio.play();
        if (p && typeof p.then === 'function') p.then(null, settle);
      } catch (e) {
        settle();
      }
    });
  }

  /* ---------- Microphone ---------- */

  var micOK = false;
  try {
    micOK = !!(window.navigator.mediaDevices && typeof window.navigator.mediaDevices.getUserMedia === 'function' &&
      typeof window.MediaRecorder === 'function');
  } catch (e) {
    micOK = false;
  }

  function record(ms, onStart) {
    if (!micOK) return Promise.reject(new Error('Mikrofon desteklenmiyor'));
    stop();
    return window.navigator.mediaDevices.getUserMedia({ audio: true, video: false }).then(function (stream) {
      return new Promise(function (resolve, reject) {
        var chunks = [];
        var rec;
        function release() {
          stream.getTracks().forEach(function (t) {
            try { t.stop(); } catch (e) { /* already stopped */ }
          });
        }
        function halt() {
          if (rec && rec.state !== 'inactive') {
            try { rec.stop(); } catch (e) { /* stopped meanwhile */ }
          }
        }
        try {
          rec = new window.MediaRecorder(stream);
          rec.ondataavailable = function (e) {
            if (e.data && e.data.size > 0) chunks.push(e.data);
          };
          rec.onstop = function () {
            release();
            resolve(new window.Blob(chunks, { type: rec.mimeType || 'audio/webm' }));
          };
          rec.onerror = function (e) {
            release();
            reject((e && e.error) || new Error('Kayıt hatası'));
          };
          rec.start();
        } catch (e) {
          release();
          reject(e);
          return;
        }
        if (typeof onStart === 'function') {
          try { onStart(halt); } catch (e) { /* the caller's trouble must not leave the mic open */ }
        }
        window.setTimeout(halt, Math.max(0, Number(ms) || 0));
      });
    });
  }

  /* ---------- Effect tones ---------- */

  var context = null;

  function ac() {
    if (!context) {
      var Ctor = window.AudioContext || window.webkitAudioContext;
      if (!Ctor) return null;
      try { context = new Ctor(); } catch (e) { return null; }
    }
    if (context.state === 'suspended' && typeof context.resume === 'function') {
      try {
        var p = context.resume();
        if (p && typeof p.catch === 'function') p.catch(noop);
      } catch (e) { /* stays suspended */ }
    }
    return context;
  }

  // [frequency Hz, offset s, duration s, waveform, peak volume]
  function train() {
    var out = [];
    [0, 0.25, 0.5].forEach(function (t) {
      out.push([220, t, 0.12, 'square', 0.05], [180, t + 0.12, 0.1, 'square', 0.04]);
    });
    return out;
  }
  var SFX = {
    yes: [[523, 0, 0.25, 'triangle', 0.18], [659, 0.09, 0.25, 'triangle', 0.18], [784, 0.18, 0.25, 'triangle', 0.18]],
    no: [[330, 0, 0.18, 'sine', 0.12], [294, 0.15, 0.25, 'sine', 0.1]],
    tap: [[880, 0, 0.06, 'sine', 0.06]],
    star: [[1047, 0, 0.12, 'triangle', 0.12], [1319, 0.08, 0.18, 'triangle', 0.12]],
    win: [523, 659, 784, 1047, 784, 1047].map(function (f, i) { return [f, i * 0.12, 0.3, 'triangle', 0.16]; }),
    drop: [[600, 0, 0.08, 'square', 0.04]],
    train: train(),
  };

  function tone(c, now, f, t0, d, type, v) {
    var osc = c.createOscillator();
    var gain = c.createGain();
    osc.type = type || 'sine';
    osc.frequency.value = f;
    var peak = v === undefined ? 0.18 : v;
    gain.gain.setValueAtTime(0.0001, now + t0);
    gain.gain.exponentialRampToValueAtTime(peak, now + t0 + 0.02);
    gain.gain.exponentialRampToValueAtTime(0.0001, now + t0 + d);
    osc.connect(gain);
    gain.connect(c.destination);
    osc.start(now + t0);
    osc.stop(now + t0 + d + 0.05);
  }

  function sfx(name) {
    if (settings().sfx === false) return;
    if (!Object.prototype.hasOwnProperty.call(SFX, name)) return;
    try {
      var c = ac();
      if (!c) return;
      var now = c.currentTime;
      SFX[name].forEach(function (t) { tone(c, now, t[0], t[1], t[2], t[3], t[4]); });
    } catch (e) { /* a missing tone must never disturb play */ }
  }

  /* ---------- Start ---------- */

  if (hasTTS) {
    pickVoice();
    try {
      var s = synth();
      if (typeof s.addEventListener === 'function') s.addEventListener('voiceschanged', onVoicesChanged);
      else s.onvoiceschanged = onVoicesChanged;
    } catch (e) { /* the voice list then stays as first seen */ }
    if (allVoices().length) voicesKnown = true;
    else window.setTimeout(voicesSettled, VOICES_WAIT_MS);
  }
  loadKeys();

  KZ.audio = {
    hasTTS: hasTTS,
    micOK: micOK,
    voiceInfo: voiceInfo,
    pickVoice: pickVoice,
    voiceKey: voiceKey,
    isNatural: isNatural,
    testVoice: testVoice,
    stop: stop,
    letter: letter,
    syllable: syllable,
    word: word,
    sentence: sentence,
    text: text,
    blend: blend,
    readWord: readWord,
    readWords: readWords,
    praise: praise,
    hasRec: hasRec,
    getRec: getRec,
    setRec: setRec,
    delRec: delRec,
    playBlob: playBlob,
    record: record,
    ac: ac,
    sfx: sfx,
  };
})();
