'use strict';
// KZ.audio in jsdom: speech against a synthesizer that behaves like the
// platform's, recordings in an in-memory IndexedDB, clips and tones through
// small stand-ins for the media element and the audio context.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { Blob } = require('node:buffer');
const { IDBFactory, IDBObjectStore } = require('fake-indexeddb');
const { loadGame, flush } = require('../helpers/game');
const fakeSpeech = require('../helpers/fake-speech');

const { VOICES, LOCAL_VOICES } = fakeSpeech;
const EMEL = 'Microsoft Emel Online (Natural) - Turkish (Turkey)';
const TOLGA = 'Microsoft Tolga - Turkish (Turkey)';
const GOOGLE = 'Google Türkçe';

const TTS_SOUND = { A: 'a', M: 'mmm', K: 'kı', 'Ğ': 'aaa', E: 'e', L: 'lll' };

// The media element: records what it was asked to play, ends on its own after
// clipMs of the page's clock unless told otherwise.
function installMedia(w, opts) {
  const media = { played: [], plays: 0, revoked: [], refuse: false, clipMs: 300, fail: false };
  const urls = new Map();
  let n = 0;
  w.URL.createObjectURL = (b) => { const u = 'blob:kz/' + (++n); urls.set(u, b); return u; };
  w.URL.revokeObjectURL = (u) => { media.revoked.push(u); };
  w.Audio = class {
    constructor() { this.l = {}; this.src = ''; this.paused = true; }
    addEventListener(t, f) { (this.l[t] = this.l[t] || []).push(f); }
    emit(t) { (this.l[t] || []).forEach((f) => f({ type: t })); }
    get blob() { return urls.get(this.src); }
    play() {
      media.played.push(this);
      media.plays++;
      if (media.refuse) return Promise.reject(new Error('NotAllowedError'));
      this.paused = false;
      if (media.fail) { w.setTimeout(() => this.emit('error'), 5); return Promise.resolve(); }
      if (media.clipMs !== null) w.setTimeout(() => { if (!this.paused) { this.paused = true; this.emit('ended'); } }, media.clipMs);
      return Promise.resolve();
    }
    pause() { if (!this.paused) { this.paused = true; this.emit('pause'); } }
  };
  return media;
}

// An audio context that records every oscillator and gain call.
function installAudioContext(w, state = 'running') {
  const made = { contexts: [], tones: [] };
  w.AudioContext = class {
    constructor() { this.state = state; this.currentTime = 10; this.destination = { dest: true }; this.resumed = 0; made.contexts.push(this); }
    resume() { this.resumed++; this.state = 'running'; return Promise.resolve(); }
    createOscillator() {
      const o = { type: 'sine', frequency: { value: 0 }, connect: (n) => { o.to = n; }, start: (t) => { o.startAt = t; }, stop: (t) => { o.stopAt = t; } };
      const tone = { osc: o };
      made.tones.push(tone);
      return o;
    }
    createGain() {
      const calls = [];
      const g = {
        gain: {
          setValueAtTime: (v, t) => calls.push(['set', v, t]),
          exponentialRampToValueAtTime: (v, t) => calls.push(['exp', v, t]),
        },
        connect: (n) => { g.to = n; },
        calls,
      };
      made.tones[made.tones.length - 1].gain = g;
      return g;
    }
  };
  return made;
}

async function seedDb(idb, entries) {
  await new Promise((resolve, reject) => {
    const req = idb.open('kipra-zunto-ses', 1);
    req.onupgradeneeded = () => req.result.createObjectStore('kayit');
    req.onerror = () => reject(req.error);
    req.onsuccess = () => {
      const db = req.result;
      const tx = db.transaction('kayit', 'readwrite');
      for (const [k, v] of Object.entries(entries)) tx.objectStore('kayit').put(v, k);
      tx.oncomplete = () => { db.close(); resolve(); };
      tx.onerror = () => reject(tx.error);
    };
  });
}

/**
 * opts.speech: fake synthesizer options (false: no speech synthesis at all);
 * opts.settings: merged into the adult's settings; opts.idb: an IDBFactory
 * (null: the browser has none); opts.audioContext: false for none.
 */
function setup(opts = {}) {
  let speech = null;
  let media = null;
  let tones = null;
  const settings = Object.assign({ rate: 1, sfx: true, praise: true, voiceURI: '', ttsMap: {} }, opts.settings);
  const idb = opts.idb === undefined ? new IDBFactory() : opts.idb;
  const g = loadGame({
    upTo: 'audio',
    fakes: {
      store: { get: () => ({ settings }), save() {} },
    },
    before(w) {
      // jsdom's Blob does not survive the structured clone of the in-memory database.
      w.Blob = Blob;
      if (idb) w.indexedDB = idb;
      if (opts.speech !== false) speech = fakeSpeech.install(w, Object.assign({ voices: LOCAL_VOICES }, opts.speech));
      media = installMedia(w);
      if (opts.audioContext !== false) tones = installAudioContext(w, opts.contextState);
      if (opts.before) opts.before(w);
    },
  });
  // The content's shared helpers stay; the sound table is the small one above.
  g.KZ.data = Object.assign({}, g.KZ.data, { TTS_SOUND });
  const A = g.KZ.audio;
  // Advances the page clock in small steps, letting the database's own
  // (real-time) callbacks run between them.
  async function advance(ms, step = 10) {
    for (let t = 0; t < ms; t += step) {
      await g.clock.tickAsync(Math.min(step, ms - t));
      await flush(4);
    }
  }
  function track(p) {
    const s = { done: false, at: null };
    p.then(() => { s.done = true; s.at = g.clock.now; }, (e) => { s.error = e; });
    return s;
  }
  return { g, A, w: g.window, settings, speech: () => speech, media: () => media, tones: () => tones, advance, track };
}

const clip = (text) => new Blob([text], { type: 'audio/webm' });

describe('voice choice', () => {
  test('ranks Turkish voices by quality, keeping the browser order for equal scores', () => {
    const voices = [
      { name: 'Yerel Türkçe A', lang: 'tr-TR' },
      { name: 'Microsoft Tolga - Turkish (Turkey)', lang: 'tr-TR' },
      { name: 'English Natural', lang: 'en-US' },
      { name: GOOGLE, lang: 'TR-tr', localService: false },
      { name: 'Yerel Türkçe B', lang: 'tr' },
      { name: 'Ahmet', lang: 'tr-TR' },
      { name: 'Microsoft Ahmet Online (Natural) - Turkish (Turkey)', lang: 'tr-TR', localService: false },
      { name: 'Acme Neural Türkçe', lang: 'tr-TR' },
    ];
    const { A } = setup({ speech: { voices } });
    const info = A.voiceInfo();
    assert.deepEqual(Array.from(info.tr, (v) => v.name), [
      'Microsoft Ahmet Online (Natural) - Turkish (Turkey)', // 100 + 40 + 10
      'Acme Neural Türkçe', // 100
      GOOGLE, // 30
      'Ahmet', // 10
      'Yerel Türkçe A', 'Microsoft Tolga - Turkish (Turkey)', 'Yerel Türkçe B', // 0, browser order
    ]);
    assert.equal(info.list.length, voices.length);
    assert.equal(info.voice, 'Microsoft Ahmet Online (Natural) - Turkish (Turkey)');
    assert.equal(info.natural, true);
    assert.equal(info.available, true);
    assert.equal(info.onlineFailed, false);
  });

  test('natural means a score of at least 30', () => {
    const cases = [
      [{ name: 'Contoso Natural Türkçe', lang: 'tr-TR' }, true],
      [{ name: 'Emel', lang: 'tr-TR' }, false],
      [{ name: 'Google Türkçe', lang: 'tr-TR' }, true],
      [{ name: 'Yerel Türkçe', lang: 'tr-TR', localService: false }, false],
    ];
    for (const [voice, natural] of cases) {
      const { A } = setup({ speech: { voices: [voice] } });
      assert.equal(A.voiceInfo().voice, voice.name);
      assert.equal(A.isNatural(), natural, voice.name);
    }
  });

  test('the adult’s voice wins while it is usable; pickVoice takes a changed setting', () => {
    const { A, settings } = setup({ speech: { voices: VOICES }, settings: { voiceURI: TOLGA } });
    assert.equal(A.voiceInfo().voice, TOLGA);
    settings.voiceURI = GOOGLE;
    assert.equal(A.isNatural(), false, 'no new choice without pickVoice');
    A.pickVoice();
    assert.equal(A.isNatural(), true);
    assert.equal(A.voiceInfo().voice, GOOGLE);
    settings.voiceURI = 'yok-böyle-bir-ses';
    assert.equal(A.voiceInfo().voice, EMEL);
  });

  test('no Turkish voice: utterances go out as tr-TR with no voice', async () => {
    const { A, speech, advance } = setup({ speech: { voices: [{ name: 'Zira', lang: 'en-US' }] } });
    assert.equal(A.voiceInfo().voice, null);
    A.word('ELMA');
    await advance(300);
    assert.deepEqual(speech().log.map((e) => [e.text, e.lang, e.voice]), [['elma', 'tr-TR', null]]);
  });

  test('voices arriving late are chosen, and the voice tip goes only for a natural voice', async () => {
    for (const [voices, tipStays] of [[VOICES, false], [LOCAL_VOICES, true]]) {
      const { A, g, speech } = setup({ speech: { voices, voicesDelay: 500 } });
      g.document.getElementById('app').innerHTML = '<button id="voiceTip">ipucu</button>';
      assert.equal(A.isNatural(), false);
      assert.equal(A.voiceInfo().voice, null);
      await g.clock.tickAsync(500);
      assert.equal(A.voiceInfo().voice, voices === VOICES ? EMEL : TOLGA);
      assert.equal(!!g.document.getElementById('voiceTip'), tipStays);
      // A later change of the list is followed too.
      speech().setVoices([{ name: 'Yeni Türkçe', lang: 'tr-TR' }]);
      assert.equal(A.voiceInfo().voice, 'Yeni Türkçe');
    }
  });
});

describe('voices without an identifier', () => {
  // WebKit gives every voice an empty voiceURI.
  const WEBKIT = [
    { name: 'Yelda', lang: 'tr-TR', voiceURI: '' },
    { name: 'Yelda', lang: 'tr-CY', voiceURI: '' },
    { name: 'Cem', lang: 'tr-TR', voiceURI: '' },
  ];
  test('are told apart by name and language: the chosen one is used, no choice is automatic', async () => {
    const { A, settings, speech, advance } = setup({ speech: { voices: WEBKIT } });
    assert.deepEqual(WEBKIT.map((v) => A.voiceKey(v)), ['Yelda (tr-TR)', 'Yelda (tr-CY)', 'Cem (tr-TR)']);
    assert.equal(A.voiceKey({ name: 'X', lang: 'tr', voiceURI: 'urn:x' }), 'urn:x', 'a voice with an identifier keeps it');
    assert.equal(A.voiceInfo().voice, 'Yelda', 'automatic: the first');
    settings.voiceURI = 'Cem (tr-TR)';
    A.pickVoice();
    A.word('MASA');
    await advance(300);
    assert.deepEqual(speech().log.map((e) => [e.voice, e.lang]), [['Cem', 'tr-TR']]);
    settings.voiceURI = 'Yelda (tr-CY)';
    A.pickVoice();
    A.word('MASA');
    await advance(300);
    assert.deepEqual(speech().log[1].lang, 'tr-CY', 'the second voice of the same name');
  });
});

describe('a browser with no voice at all', () => {
  // Firefox without a speech engine: an empty list, and utterances that never start.
  const MUTE = { voices: [], startDelay: null };
  test('an utterance waits only until the browser has had its time to tell of voices', async () => {
    const { A, advance, track } = setup({ speech: MUTE });
    const first = track(A.word('MASA'));
    await advance(990);
    assert.equal(first.done, false, 'the voices may still come');
    await advance(20);
    assert.ok(first.done, 'settled once the list stayed empty, not after the 5 s time-out');
    const next = track(A.word('ELMA'));
    await advance(180 + 10);
    assert.ok(next.done, 'later ones settle at once');
  });
  test('nothing more is handed to a browser that would keep it pending', async () => {
    const { A, speech, advance } = setup({ speech: MUTE });
    await advance(1000);
    A.word('ELMA');
    A.praise('Aferin');
    await advance(400);
    assert.deepEqual(speech().texts(), []);
  });
  test('voices that come late, or a browser that speaks with an empty list, are still heard', async () => {
    const late = setup({ speech: { voices: LOCAL_VOICES, voicesDelay: 600, duration: 2000 } });
    const p = late.track(late.A.word('MASA'));
    await late.advance(1500);
    assert.equal(p.done, false, 'the word is still being spoken');
    await late.advance(1000);
    assert.ok(p.done);
    const plain = setup({ speech: { voices: [], duration: 1500 } });
    const q = plain.track(plain.A.word('MASA'));
    await plain.advance(1200);
    assert.equal(q.done, false, 'speaking with its default voice');
    await plain.advance(700);
    assert.ok(q.done);
    plain.A.word('ELMA');
    await plain.advance(300);
    assert.deepEqual(plain.speech().texts(), ['masa', 'elma']);
  });
});

describe('what is spoken, and how fast', () => {
  test('rates are base × settings.rate, kept within 0.6..1.5', async () => {
    const cases = [
      // [settings.rate, call, expected (text, rate) pairs]
      [1.3, (A) => A.praise('Aferin'), [['Aferin', 1.365]]],
      [0.5, (A) => A.syllable('MA'), [['ma', 0.6]]],
      [1, (A) => A.letter('M'), [['mmm', 0.9]]],
      [1, (A) => A.word('MASA'), [['masa', 0.95]]],
      [1, (A) => A.sentence('BU BİR ELMA.'), [['bu bir elma', 0.92]]],
      [1.2, (A) => A.text('Haydi Başla!'), [['Haydi Başla!', 1.2]]],
      [1.3, (A) => A.praise('Süper'), [['Süper', 1.365]]],
      [2, (A) => A.praise('Harika'), [['Harika', 1.5]]],
      [1, (A) => A.blend(['M', 'A'], 'MA'), [['mmm', 0.9], ['a', 0.9], ['ma', 0.72], ['ma', 0.88]]],
      [0.5, (A) => A.blend(['M', 'A'], 'MA'), [['mmm', 0.6], ['a', 0.6], ['ma', 0.6], ['ma', 0.6]]],
    ];
    for (const [rate, call, expected] of cases) {
      const { A, speech, advance } = setup({ settings: { rate } });
      call(A);
      await advance(2000, 20);
      assert.deepEqual(speech().log.map((e) => [e.text, e.rate]), expected, `rate ${rate}: ${call}`);
    }
  });

  test('texts for the synthesizer follow Turkish lower case and the letter sound rules', async () => {
    const cases = [
      [{}, (A) => A.word('GEMİ'), 'gemi'],
      [{}, (A) => A.syllable('KI'), 'kı'],
      [{}, (A) => A.sentence('ARI ÇİÇEĞE KONDU.'), 'arı çiçeğe kondu'],
      [{}, (A) => A.sentence('Bu ne? Elma, armut!'), 'bu ne elma, armut'],
      [{}, (A) => A.letter('Ğ'), 'aaa'],
      [{ ttsMap: { 'Ğ': 'ğğ' } }, (A) => A.letter('Ğ'), 'ğğ'],
      [{ ttsMap: { 'Ğ': '' } }, (A) => A.letter('Ğ'), 'aaa'],
      [{}, (A) => A.letter('İ'), 'i'], // not in the table: the letter in lower case
    ];
    for (const [settings, call, said] of cases) {
      const { A, speech, advance } = setup({ settings });
      call(A);
      await advance(400);
      assert.deepEqual(speech().texts(), [said], String(call));
      assert.equal(speech().log[0].lang, 'tr-TR');
      assert.equal(speech().log[0].voice, TOLGA);
    }
  });

  test('readWord says each syllable, then the word; readWords strips punctuation', async () => {
    const { A, speech, advance, track } = setup();
    const r = track(A.readWord({ w: 'KALEM', syl: ['KA', 'LEM'], pic: '✏️' }));
    await advance(1500);
    assert.ok(r.done);
    assert.deepEqual(speech().texts(), ['ka', 'lem', 'kalem']);
    speech().reset();
    A.readWords(['ALİ,', 'TOPU', 'AT!']);
    await advance(1500);
    assert.deepEqual(speech().texts(), ['ali', 'topu', 'at']);
  });
});

describe('the last request wins', () => {
  test('readWords reports each word, and −1 only when it completes', async () => {
    const { A, advance, track } = setup();
    const seen = [];
    const r = track(A.readWords(['BU', 'BİR', 'ELMA.'], (i) => seen.push(i)));
    await advance(1500);
    assert.ok(r.done);
    assert.deepEqual(seen, [0, 1, 2, -1]);

    const cut = [];
    const r2 = track(A.readWords(['BU', 'BİR', 'ELMA.'], (i) => cut.push(i)));
    await advance(260); // inside the first word
    A.stop();
    await advance(1500);
    assert.ok(r2.done, 'the cut-off reading still settles');
    assert.deepEqual(cut, [0]);
  });

  test('a word asked for during readWord stops the reading before its next syllable', async () => {
    const { A, g, speech, advance, track } = setup({ speech: { duration: 200 } });
    const reading = track(A.readWord({ w: 'KALEM', syl: ['KA', 'LEM'] }));
    await advance(300); // "ka" is being spoken
    assert.equal(speech().current().text, 'ka');
    const askedAt = g.clock.now;
    const word = track(A.word('MASA'));
    await advance(20);
    assert.ok(reading.done, 'the reading settles as soon as its utterance is cut off');
    assert.equal(speech().log[0].state, 'interrupted');
    await advance(1000);
    assert.ok(word.done);
    assert.deepEqual(speech().texts(), ['ka', 'masa']);
    const masa = speech().log[1];
    assert.ok(masa.queuedAt - askedAt >= 180, 'the new word waits 180 ms after the cancel');
  });

  test('speech right after a cut-off is not lost to the synthesizer’s cut after a cancel', async () => {
    const { A, speech, advance } = setup({ speech: { cancelGap: 150, duration: 300 } });
    A.word('MASA');
    await advance(250);
    A.word('ELMA');
    await advance(800);
    assert.deepEqual(speech().log.map((e) => [e.text, e.state]), [['masa', 'interrupted'], ['elma', 'ended']]);
  });

  test('praise with praise off is settled at once and leaves running speech alone', async () => {
    const { A, speech, advance, track } = setup({ settings: { praise: false }, speech: { duration: 1000 } });
    const word = track(A.word('MASA'));
    await advance(300);
    const cancels = speech().cancels;
    const p = track(A.praise('Aferin'));
    await flush();
    assert.ok(p.done);
    assert.equal(speech().cancels, cancels);
    assert.equal(speech().current().text, 'masa');
    await advance(1000);
    assert.ok(word.done);
    assert.deepEqual(speech().texts(), ['masa']);
  });

  test('testVoice speaks with exactly the given voice, at rate 1, after 150 ms', async () => {
    const { A, speech, advance } = setup({ speech: { voices: VOICES }, settings: { rate: 1.2 } });
    const google = A.voiceInfo().tr.find((v) => v.name === GOOGLE);
    // A copy of the voice (as a screen might hold it) is accepted too.
    A.testVoice(Object.assign({}, { name: google.name, voiceURI: google.voiceURI, lang: google.lang }));
    await advance(140);
    assert.equal(speech().log.length, 0);
    await advance(20);
    assert.deepEqual(speech().log.map((e) => [e.text, e.voice, e.rate]),
      [['Merhaba! Ma, me, masa. Ali topu at.', GOOGLE, 1.2]]);
  });
});

describe('network voices that fail', () => {
  test('the best local Turkish voice takes over, for this text and every later one', async () => {
    const cases = [
      ['error before start', { error: 'network' }, 10],
      ['never starts', { startDelay: null }, 3000],
    ];
    for (const [label, rule, within] of cases) {
      const { A, speech, advance } = setup({ speech: { voices: VOICES, byVoice: { [EMEL]: rule } } });
      assert.equal(A.voiceInfo().voice, EMEL);
      A.word('MASA');
      await advance(180 + within + 100);
      assert.deepEqual(speech().log.map((e) => [e.text, e.voice, e.state]),
        [['masa', EMEL, rule.error || 'interrupted'], ['masa', TOLGA, 'ended']], label);
      const info = A.voiceInfo();
      assert.equal(info.onlineFailed, true);
      assert.equal(info.voice, TOLGA);
      A.word('ELMA');
      await advance(400);
      assert.deepEqual(speech().log.slice(2).map((e) => [e.text, e.voice]), [['elma', TOLGA]], label);
    }
  });

  test('not before 3 s, and not for an interruption or a local voice', async () => {
    const { A, speech, advance } = setup({ speech: { voices: VOICES, byVoice: { [EMEL]: { startDelay: null } } } });
    A.word('MASA');
    await advance(180 + 2990);
    assert.equal(speech().log.length, 1);
    A.stop(); // "interrupted" is no network failure
    await advance(50);
    assert.equal(A.voiceInfo().onlineFailed, false);

    // Speaking long, or failing once it has started, is no reason to give the network voice up.
    const started = setup({ speech: { voices: VOICES, duration: 4000 } });
    started.A.word('MASA');
    await started.advance(3500);
    assert.equal(started.speech().current().state, 'speaking');
    started.speech().fail('network');
    await started.advance(500);
    assert.equal(started.speech().log.length, 1);
    assert.equal(started.A.voiceInfo().onlineFailed, false);

    const local = setup({ speech: { voices: LOCAL_VOICES, byVoice: { [TOLGA]: { error: 'synthesis-failed' } } } });
    local.A.word('MASA');
    await local.advance(500);
    assert.equal(local.speech().log.length, 1, 'a local voice is not replaced');
    assert.equal(local.A.voiceInfo().onlineFailed, false);
  });

  test('with no local Turkish voice the utterance is left to the time-out', async () => {
    const voices = [{ name: GOOGLE, lang: 'tr-TR', localService: false }];
    const { A, speech, advance, track } = setup({ speech: { voices, byVoice: { [GOOGLE]: { startDelay: null } } } });
    const p = track(A.word('MASA'));
    await advance(180 + 3100);
    assert.equal(A.voiceInfo().onlineFailed, true);
    assert.equal(A.voiceInfo().voice, GOOGLE, 'the network voice stays as the only one');
    assert.equal(speech().log.length, 1);
    assert.equal(p.done, false);
    await advance(4000 + 250 * 4 - 3100);
    assert.ok(p.done);
  });

  test('a voice test never falls back to another voice', async () => {
    const { A, speech, advance } = setup({ speech: { voices: VOICES, byVoice: { [EMEL]: { error: 'network' } } } });
    A.testVoice(A.voiceInfo().tr[0]);
    await advance(500);
    assert.deepEqual(speech().log.map((e) => e.voice), [EMEL]);
    assert.equal(A.voiceInfo().onlineFailed, false);
  });
});

test('an utterance that never ends is given up after 4000 + 250 ms per character', async () => {
  const { A, speech, advance, track } = setup({ speech: { duration: null } });
  const text = 'Yirmi harfli bir söz'; // 20 characters
  assert.equal(text.length, 20);
  const p = track(A.text(text));
  await advance(180 + 8990);
  assert.equal(p.done, false);
  await advance(20);
  assert.ok(p.done);
  assert.equal(speech().log[0].state, 'speaking', 'the time-out does not cancel the utterance');
});

describe('recordings', () => {
  test('a recording is preferred wherever its item is spoken, the blend included', async () => {
    const { A, speech, media, advance } = setup();
    await A.setRec('S:MA', clip('hece-ma'));
    await A.setRec('W:ALİ', clip('kelime-ali'));
    await A.setRec('T:ARI ÇİÇEĞE KONDU', clip('cumle'));
    await A.setRec('L:M', clip('harf-m'));
    const heard = async () => Promise.all(media().played.map((a) => a.blob.text()));

    A.blend(['M', 'A'], 'MA');
    await advance(2500);
    assert.deepEqual(await heard(), ['harf-m', 'hece-ma', 'hece-ma']);
    assert.deepEqual(speech().texts(), ['a'], 'only the unrecorded letter is synthesized');

    media().played.length = 0;
    speech().reset();
    A.readWord({ w: 'MASA', syl: ['MA', 'SA'] });
    await advance(2000);
    assert.deepEqual(await heard(), ['hece-ma']);
    assert.deepEqual(speech().texts(), ['sa', 'masa']);

    media().played.length = 0;
    speech().reset();
    A.readWords(['ALİ', 'GEL.']);
    await advance(1500);
    A.sentence('ARI ÇİÇEĞE KONDU.');
    await advance(800);
    A.syllable('MA');
    await advance(800);
    assert.deepEqual(await heard(), ['kelime-ali', 'cumle', 'hece-ma']);
    assert.deepEqual(speech().texts(), ['gel']);
    assert.equal(media().revoked.length, media().plays, 'every object address is released');
  });

  test('deleting a recording falls back to speech at once; saving again replaces', async () => {
    const { A, speech, media, advance } = setup();
    await A.setRec('L:M', clip('bir'));
    await A.setRec('L:M', clip('iki'));
    assert.equal(await (await A.getRec('L:M')).text(), 'iki');
    await A.delRec('L:M');
    assert.equal(A.hasRec('L:M'), false);
    assert.equal(await A.getRec('L:M'), null);
    A.letter('M');
    await advance(400);
    assert.deepEqual(speech().texts(), ['mmm']);
    assert.equal(media().played.length, 0);
    await A.delRec('L:YOK'); // nothing there: still fine
  });

  test('the key set changes only once the save has completed', async () => {
    const { A } = setup();
    const saving = A.setRec('W:MASA', clip('x'));
    assert.equal(A.hasRec('W:MASA'), false);
    await saving;
    assert.equal(A.hasRec('W:MASA'), true);
    const deleting = A.delRec('W:MASA');
    assert.equal(A.hasRec('W:MASA'), true);
    await deleting;
    assert.equal(A.hasRec('W:MASA'), false);
  });

  test('recordings stored earlier are known once the page has loaded their keys', async () => {
    const idb = new IDBFactory();
    await seedDb(idb, { 'S:MA': clip('eski'), 'L:A': clip('a') });
    const { A } = setup({ idb });
    assert.equal(A.hasRec('S:MA'), false, 'empty until the load has finished');
    for (let i = 0; i < 20 && !A.hasRec('S:MA'); i++) await flush(5);
    assert.equal(A.hasRec('S:MA'), true);
    assert.equal(A.hasRec('L:A'), true);
  });

  test('without a database nothing is known, reads give nothing and writes fail', async () => {
    const { A, speech, advance } = setup({ idb: null });
    await assert.rejects(A.setRec('L:A', clip('a')), { message: 'IndexedDB yok' });
    await assert.rejects(A.delRec('L:A'), { message: 'IndexedDB yok' });
    assert.equal(await A.getRec('L:A'), null);
    assert.equal(A.hasRec('L:A'), false);
    A.letter('A');
    await advance(300);
    assert.deepEqual(speech().texts(), ['a']);
  });

  test('a database that fails to open fails every later operation the same way', async () => {
    let opens = 0;
    const broken = {
      open() {
        opens++;
        const req = {};
        setImmediate(() => { req.error = new Error('açılamadı'); req.onerror && req.onerror(); });
        return req;
      },
    };
    const { A } = setup({ idb: broken });
    await assert.rejects(A.setRec('L:A', clip('a')), { message: 'açılamadı' });
    await assert.rejects(A.delRec('L:A'), { message: 'açılamadı' });
    assert.equal(A.hasRec('L:A'), false);
    assert.equal(opens, 1);
  });

  test('clips are kept as bytes with their type, where the database refuses a Blob (WebKit)', async () => {
    const idb = new IDBFactory();
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, ...rest) {
      if (value instanceof Blob) throw new Error('UnknownError: Error preparing Blob/File data to be stored in object store');
      return put.call(this, value, ...rest);
    };
    try {
      const { A } = setup({ idb });
      await A.setRec('W:MASA', clip('masa-sesi'));
      assert.equal(A.hasRec('W:MASA'), true);
      const back = await A.getRec('W:MASA');
      assert.equal(back.type, 'audio/webm');
      assert.equal(await back.text(), 'masa-sesi');
    } finally {
      IDBObjectStore.prototype.put = put;
    }
    // What the database holds, read past the game: the bytes and the type.
    const stored = await new Promise((resolve, reject) => {
      const req = idb.open('kipra-zunto-ses', 1);
      req.onsuccess = () => {
        const get = req.result.transaction('kayit').objectStore('kayit').get('W:MASA');
        get.onsuccess = () => { req.result.close(); resolve(get.result); };
        get.onerror = () => reject(get.error);
      };
      req.onerror = () => reject(req.error);
    });
    assert.equal(stored.type, 'audio/webm');
    assert.equal(Buffer.from(stored.bytes).toString(), 'masa-sesi');
  });

  test('a clip an earlier version kept as a Blob is still played', async () => {
    const idb = new IDBFactory();
    await seedDb(idb, { 'S:MA': clip('eski-ma') });
    const { A } = setup({ idb });
    const back = await A.getRec('S:MA');
    assert.equal(await back.text(), 'eski-ma');
  });

  test('setRec refuses what is not a clip', async () => {
    const { A } = setup();
    await assert.rejects(A.setRec('L:A', 'ses'), /Geçersiz ses kaydı/);
    await assert.rejects(A.setRec('', clip('a')), /Geçersiz kayıt anahtarı/);
    assert.equal(A.hasRec('L:A'), false);
  });

  test('a stop while a clip is being read keeps it silent', async () => {
    const { A, media, advance } = setup();
    await A.setRec('S:MA', clip('ma'));
    const get = IDBObjectStore.prototype.get;
    let reads = 0;
    // The child leaves the screen while the clip is still on its way from the database.
    IDBObjectStore.prototype.get = function (...args) {
      reads++;
      const req = get.apply(this, args);
      A.stop();
      return req;
    };
    try {
      A.syllable('MA');
      await advance(800);
    } finally {
      IDBObjectStore.prototype.get = get;
    }
    assert.equal(reads, 1);
    assert.equal(media().played.length, 0);
  });
});

describe('playBlob', () => {
  test('settles once on end, error, pause or refusal and releases the address', async () => {
    const cases = [
      ['ended', (m) => { m.clipMs = 300; }, null, 300],
      ['error', (m) => { m.fail = true; }, null, 5],
      ['refused', (m) => { m.refuse = true; }, null, 0],
      ['paused by stop', (m) => { m.clipMs = null; }, (A) => A.stop(), 50],
    ];
    for (const [label, prepare, act, by] of cases) {
      const { A, media, advance, track, g } = setup();
      prepare(media());
      const start = g.clock.now;
      const p = track(A.playBlob(clip('x')));
      await flush();
      if (act) { await advance(50); act(A); }
      await advance(by + 20, 5);
      assert.ok(p.done, label);
      assert.ok(p.at - start <= by + 10, label + ' settles promptly');
      assert.equal(media().revoked.length, 1, label);
      assert.equal(p.error, undefined);
    }
  });

  test('a clip does not stop speech by itself', async () => {
    const { A, speech, advance } = setup({ speech: { duration: 1000 } });
    A.word('MASA');
    await advance(300);
    A.playBlob(clip('x'));
    await advance(50);
    assert.equal(speech().current().text, 'masa');
  });
});

test('without speech synthesis every speaking call settles and recordings still play', async () => {
  const { A, media, advance, track } = setup({ speech: false });
  assert.equal(A.hasTTS, false);
  assert.deepEqual(JSON.parse(JSON.stringify(A.voiceInfo())), { available: false, voice: null, natural: false, list: [], tr: [], onlineFailed: false });
  const calls = [A.letter('A'), A.word('MASA'), A.readWords(['BU'], null), A.text('Merhaba'), A.testVoice()].map(track);
  await advance(400);
  assert.ok(calls.every((c) => c.done));
  await A.setRec('W:MASA', clip('masa'));
  A.word('MASA');
  await advance(400);
  assert.equal(media().played.length, 1);
});

describe('effect tones', () => {
  const T = 'triangle';
  const S = 'square';
  const TABLE = {
    yes: [[523, 0, 0.25, T, 0.18], [659, 0.09, 0.25, T, 0.18], [784, 0.18, 0.25, T, 0.18]],
    no: [[330, 0, 0.18, 'sine', 0.12], [294, 0.15, 0.25, 'sine', 0.1]],
    tap: [[880, 0, 0.06, 'sine', 0.06]],
    star: [[1047, 0, 0.12, T, 0.12], [1319, 0.08, 0.18, T, 0.12]],
    win: [[523, 0], [659, 0.12], [784, 0.24], [1047, 0.36], [784, 0.48], [1047, 0.6]].map(([f, t]) => [f, t, 0.3, T, 0.16]),
    drop: [[600, 0, 0.08, S, 0.04]],
    train: [0, 0.25, 0.5].flatMap((t) => [[220, t, 0.12, S, 0.05], [180, t + 0.12, 0.1, S, 0.04]]),
  };
  const near = (a, b) => Math.abs(a - b) < 1e-9;

  test('every effect schedules its tones as tabled', () => {
    for (const [name, expected] of Object.entries(TABLE)) {
      const { A, tones } = setup();
      A.sfx(name);
      const made = tones().tones;
      assert.equal(made.length, expected.length, name);
      const ctx = tones().contexts[0];
      const now = ctx.currentTime;
      expected.forEach(([f, t0, d, type, v], i) => {
        const { osc, gain } = made[i];
        assert.equal(osc.frequency.value, f, `${name} #${i}`);
        assert.equal(osc.type, type, `${name} #${i}`);
        assert.equal(osc.to, gain, 'oscillator feeds the gain');
        assert.equal(gain.to, ctx.destination, 'gain feeds the output');
        const want = [['set', 0.0001, now + t0], ['exp', v, now + t0 + 0.02], ['exp', 0.0001, now + t0 + d]];
        gain.calls.forEach((c, k) => {
          assert.equal(c[0], want[k][0]);
          assert.ok(near(c[1], want[k][1]) && near(c[2], want[k][2]), `${name} #${i} ${c} vs ${want[k]}`);
        });
        assert.equal(gain.calls.length, 3);
        assert.ok(near(osc.startAt, now + t0) && near(osc.stopAt, now + t0 + d + 0.05), `${name} #${i} start/stop`);
      });
    }
  });

  test('silent when turned off, for unknown names and without an audio context', () => {
    const off = setup({ settings: { sfx: false } });
    off.A.sfx('yes');
    assert.equal(off.tones().tones.length, 0);
    const { A, tones } = setup();
    A.sfx('constructor');
    A.sfx('gürültü');
    assert.equal(tones().tones.length, 0);
    const none = setup({ audioContext: false });
    assert.equal(none.A.ac(), null);
    assert.doesNotThrow(() => none.A.sfx('yes'));
  });

  test('ac() makes one context and resumes it when suspended', () => {
    const { A, tones } = setup({ contextState: 'suspended' });
    const c = A.ac();
    assert.equal(A.ac(), c);
    assert.equal(tones().contexts.length, 1);
    assert.equal(c.resumed, 1);
    assert.equal(c.state, 'running');
  });
});

describe('record', () => {
  test('fails plainly when the browser cannot record', async () => {
    const { A } = setup();
    assert.equal(A.micOK, false);
    await assert.rejects(A.record(1000), { message: 'Mikrofon desteklenmiyor' });
  });

  test('a recorder error releases the microphone and fails the recording', async () => {
    const tracks = [];
    const { A } = setup({
      before(w) {
        w.navigator.mediaDevices = {
          getUserMedia: async (c) => {
            assert.deepEqual(c.audio, true);
            const t = { stopped: false, stop() { this.stopped = true; } };
            tracks.push(t);
            return { getTracks: () => [t] };
          },
        };
        w.MediaRecorder = class {
          constructor() { this.state = 'inactive'; this.mimeType = ''; }
          start() { this.state = 'recording'; setImmediate(() => this.onerror({ error: new Error('kayıt bozuldu') })); }
          stop() { this.state = 'inactive'; }
        };
      },
    });
    assert.equal(A.micOK, true);
    await assert.rejects(A.record(1000), { message: 'kayıt bozuldu' });
    assert.equal(tracks[0].stopped, true);
  });
});
