'use strict';
// KZ.audio in real Chromium: voice ranking against an injected voice list,
// recordings in the profile's IndexedDB across a reload, the fake microphone,
// clip playback and the tones handed to a real audio context.
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { freshContext, openGame } = require('../helpers/browser');
const fakeSpeech = require('../helpers/fake-speech');

const EMEL = 'Microsoft Emel Online (Natural) - Turkish (Turkey)';

// Page helpers: a short WAV clip of a tone, and a count of clips played.
function pageHelpers() {
  window.__wav = function (ms) {
    const rate = 8000;
    const n = Math.round((rate * ms) / 1000);
    const buf = new ArrayBuffer(44 + n * 2);
    const v = new DataView(buf);
    const str = (o, s) => { for (let i = 0; i < s.length; i++) v.setUint8(o + i, s.charCodeAt(i)); };
    str(0, 'RIFF'); v.setUint32(4, 36 + n * 2, true); str(8, 'WAVE'); str(12, 'fmt ');
    v.setUint32(16, 16, true); v.setUint16(20, 1, true); v.setUint16(22, 1, true);
    v.setUint32(24, rate, true); v.setUint32(28, rate * 2, true); v.setUint16(32, 2, true);
    v.setUint16(34, 16, true); str(36, 'data'); v.setUint32(40, n * 2, true);
    for (let i = 0; i < n; i++) v.setInt16(44 + i * 2, Math.round(Math.sin((2 * Math.PI * 440 * i) / rate) * 6000), true);
    return new Blob([buf], { type: 'audio/wav' });
  };
  window.__played = [];
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    window.__played.push(this.src);
    return play.call(this);
  };
}

let browser;
// Motion reduced: the home screen's endless drifting and bobbing keeps Chromium
// drawing all the while, and nothing here looks at it.
before(async () => { browser = await freshContext({ reducedMotion: 'reduce' }); });
after(async () => { await browser.close(); });

async function open(speechOpts) {
  const g = await openGame(browser.context, {
    init: [fakeSpeech.script(Object.assign({ voices: fakeSpeech.VOICES }, speechOpts)), pageHelpers],
  });
  await g.page.waitForFunction(() => window.KZ && window.KZ.audio);
  return g;
}

// Files other modules have not delivered yet are no concern of these tests.
const ownErrors = (errors) => errors.filter((e) => !/Failed to load resource/.test(e));

test('an injected voice list ranks the natural network voice first', async () => {
  const { page, errors } = await open({ voicesDelay: 300 });
  await page.waitForFunction(() => window.__speech.voices.length > 0);
  const info = await page.evaluate(() => {
    const i = KZ.audio.voiceInfo();
    return { voice: i.voice, natural: i.natural, tr: i.tr.map((v) => v.name), list: i.list.length, available: i.available };
  });
  assert.equal(info.voice, EMEL);
  assert.equal(info.natural, true);
  assert.equal(info.tr[0], EMEL);
  assert.equal(info.tr[info.tr.length - 1], 'Microsoft Tolga - Turkish (Turkey)');
  assert.equal(info.list, fakeSpeech.VOICES.length);
  assert.equal(info.available, true);
  const said = await page.evaluate(async () => { await KZ.audio.word('GEMİ'); return window.__speech.log; });
  assert.deepEqual(said.map((e) => [e.text, e.voice, e.lang, e.state]), [['gemi', EMEL, 'tr-TR', 'ended']]);
  // The real letter-sound table and the adult's rate from the real progress record.
  const more = await page.evaluate(async () => {
    window.__speech.reset();
    await KZ.audio.letter('Ğ');
    KZ.store.get().settings.rate = 1.3;
    await KZ.audio.praise('Aferin');
    KZ.store.get().settings.rate = 1;
    return window.__speech.log.map((e) => [e.text, e.rate]);
  });
  assert.deepEqual(more, [['aaa', 0.9], ['Aferin', 1.365]]);
  assert.deepEqual(ownErrors(errors), []);
  await page.close();
});

test('a saved clip survives a reload and replaces speech until it is deleted', async () => {
  const { page, errors } = await open();
  await page.evaluate(() => KZ.audio.setRec('S:MA', window.__wav(250)));
  await page.reload();
  await page.waitForFunction(() => window.KZ && KZ.audio.hasRec('S:MA'), null, { timeout: 5000 });

  const r = await page.evaluate(async () => {
    const t0 = performance.now();
    await KZ.audio.syllable('MA');
    return { ms: performance.now() - t0, played: window.__played.length, said: window.__speech.texts() };
  });
  assert.equal(r.played, 1);
  assert.deepEqual(r.said, []);
  assert.ok(r.ms >= 180 + 200, `the promise waits for the clip's end (${r.ms} ms)`);

  const d = await page.evaluate(async () => {
    await KZ.audio.delRec('S:MA');
    const known = KZ.audio.hasRec('S:MA');
    await KZ.audio.syllable('MA');
    return { known, played: window.__played.length, said: window.__speech.texts(), rec: await KZ.audio.getRec('S:MA') };
  });
  assert.deepEqual(d, { known: false, played: 1, said: ['ma'], rec: null });
  assert.deepEqual(ownErrors(errors), []);
  await page.close();
});

test('the fake microphone records a clip of the recorder’s type; stopping early keeps what was said', async () => {
  const { page, errors } = await open();
  const r = await page.evaluate(async () => {
    const out = { micOK: KZ.audio.micOK };
    let t0 = performance.now();
    const full = await KZ.audio.record(700);
    out.full = { size: full.size, type: full.type, ms: performance.now() - t0 };
    t0 = performance.now();
    const early = await KZ.audio.record(5000, (stop) => setTimeout(stop, 400));
    out.early = { size: early.size, type: early.type, ms: performance.now() - t0 };
    out.supported = MediaRecorder.isTypeSupported(full.type);
    // The microphone is free again: a third recording works at once.
    out.again = (await KZ.audio.record(300)).size;
    return out;
  });
  assert.equal(r.micOK, true);
  for (const clip of [r.full, r.early]) {
    assert.ok(clip.size > 0, 'non-empty clip');
    assert.match(clip.type, /^audio\/webm/);
  }
  assert.ok(r.supported, r.full.type + ' is the recorder’s own type');
  assert.ok(r.full.ms >= 650, `the limit ends the recording (${r.full.ms} ms)`);
  assert.ok(r.early.ms < 2500, `early stop settles at once (${r.early.ms} ms)`);
  assert.ok(r.again > 0);
  assert.deepEqual(ownErrors(errors), []);
  await page.close();
});

test('playBlob settles when the clip ends and when stop pauses it', async () => {
  const { page } = await open();
  const r = await page.evaluate(async () => {
    let t0 = performance.now();
    await KZ.audio.playBlob(window.__wav(300));
    const ended = performance.now() - t0;
    t0 = performance.now();
    const long = KZ.audio.playBlob(window.__wav(4000));
    setTimeout(() => KZ.audio.stop(), 200);
    await long;
    const stopped = performance.now() - t0;
    t0 = performance.now();
    await KZ.audio.playBlob(new Blob(['bu ses değil'], { type: 'audio/webm' }));
    const broken = performance.now() - t0;
    return { ended, stopped, broken };
  });
  assert.ok(r.ended >= 250 && r.ended < 2000, `ends with the clip (${r.ended} ms)`);
  assert.ok(r.stopped >= 150 && r.stopped < 1500, `ends with the stop (${r.stopped} ms)`);
  assert.ok(r.broken < 2000, `a clip that cannot play settles (${r.broken} ms)`);
  await page.close();
});

test('effect tones go to a real audio context as tabled', async () => {
  const { page, errors } = await open();
  const r = await page.evaluate(() => {
    const log = [];
    const proto = AudioContext.prototype;
    const osc = proto.createOscillator;
    const gain = proto.createGain;
    proto.createOscillator = function () {
      const o = osc.call(this);
      const e = { node: o };
      log.push(e);
      const start = o.start;
      const stop = o.stop;
      o.start = function (t) { e.start = t; return start.call(this, t); };
      o.stop = function (t) { e.stop = t; return stop.call(this, t); };
      return o;
    };
    proto.createGain = function () {
      const g = gain.call(this);
      const e = log[log.length - 1];
      e.ramps = [];
      const set = g.gain.setValueAtTime;
      const exp = g.gain.exponentialRampToValueAtTime;
      g.gain.setValueAtTime = function (v, t) { e.ramps.push(['set', v, t]); return set.call(this, v, t); };
      g.gain.exponentialRampToValueAtTime = function (v, t) { e.ramps.push(['exp', v, t]); return exp.call(this, v, t); };
      return g;
    };
    const ctx = KZ.audio.ac();
    const out = { state: ctx.state, same: KZ.audio.ac() === ctx };
    for (const name of ['yes', 'win']) {
      log.length = 0;
      KZ.audio.sfx(name);
      const base = log[0].start;
      out[name] = log.map((e) => ({
        f: e.node.frequency.value,
        type: e.node.type,
        t0: +(e.start - base).toFixed(4),
        d: +(e.stop - e.start - 0.05).toFixed(4),
        ramps: e.ramps.map(([k, v, t]) => [k, +v.toFixed(4), +(t - e.start).toFixed(4)]),
      }));
    }
    KZ.store.get().settings.sfx = false;
    log.length = 0;
    KZ.audio.sfx('yes');
    out.off = log.length;
    KZ.store.get().settings.sfx = true;
    return out;
  });
  assert.equal(r.same, true);
  assert.notEqual(r.state, 'closed');
  const notes = (list, d, v) => list.map(([f, t0]) => ({ f, type: 'triangle', t0, d,
    ramps: [['set', 0.0001, 0], ['exp', v, 0.02], ['exp', 0.0001, d]] }));
  assert.deepEqual(r.yes, notes([[523, 0], [659, 0.09], [784, 0.18]], 0.25, 0.18));
  assert.deepEqual(r.win, notes([[523, 0], [659, 0.12], [784, 0.24], [1047, 0.36], [784, 0.48], [1047, 0.6]], 0.3, 0.16));
  assert.equal(r.off, 0);
  assert.deepEqual(ownErrors(errors), []);
  await page.close();
});
