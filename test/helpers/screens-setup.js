'use strict';
const assert = require('node:assert/strict');
// A page for the child's screens: the real content, store, helpers, screens and
// navigation, with speech replaced by a recorder and the round engine's entry
// points replaced by recorders, so a test sees exactly what a screen asked for.
const { loadGame } = require('./game');

function fakeAudio(log, opts) {
  const said = (kind) => (x) => { log.push([kind, x]); return Promise.resolve(); };
  const audio = {
    hasTTS: true,
    isNatural: () => !!opts.natural,
    voiceInfo: () => ({ natural: !!opts.natural, tr: [] }),
    stop: () => log.push(['stop']),
    sfx: (n) => log.push(['sfx', n]),
    ac: () => { log.push(['ac']); return null; },
    text: said('text'),
    word: said('word'),
    letter: said('letter'),
    syllable: said('syllable'),
    sentence: said('sentence'),
    readWords: (words, onWord) => { log.push(['readWords', words]); audio.onWord = onWord; return Promise.resolve(); },
    // Praise can be held open by a test to look at the moment in between.
    praise: (t) => { log.push(['praise', t]); return opts.praise ? opts.praise(t) : Promise.resolve(); },
  };
  return audio;
}

/**
 * opts.record   progress record stored before start (merged with defaults by the store)
 * opts.natural  whether the speech voice counts as natural
 * opts.praise   (text) => promise, in place of a praise that ends at once
 * Returns the loadGame result plus log (audio and engine calls), of(kind), app (#app).
 */
function setupScreens(opts = {}) {
  const log = [];
  const g = loadGame({
    only: ['data', 'storage', 'ui', 'session', 'screens', 'app'],
    fakes: { audio: fakeAudio(log, opts) },
    record: Object.assign({ onboarded: true }, opts.record),
    before: (w) => {
      w.scrollTo = () => {};
      // The voice advisory belongs to the app's own tests; here it would only cover the screens.
      w.sessionStorage.setItem('kz-voice-ok', '1');
    },
  });
  // jsdom fires DOMContentLoaded by itself a moment later; starting now makes that a
  // no-op instead of a navigation in the middle of a test.
  g.KZ.app.init();
  const S = g.KZ.session;
  S.startLevel = (id) => log.push(['startLevel', id]);
  S.practice = (item, back) => log.push(['practice', [item, back]]);
  S.start = (conf) => log.push(['start', conf]);
  const of = (kind) => log.filter((e) => e[0] === kind).map((e) => e[1]);
  return Object.assign(g, {
    log,
    of,
    app: g.document.getElementById('app'),
    rec: () => g.KZ.store.get(),
    text: (sel) => { const n = g.document.querySelector(sel); return n ? n.textContent : null; },
  });
}

// Values made inside the page belong to its realm; compare them as plain data.
const plain = (v) => JSON.parse(JSON.stringify(v));
const texts = (g, sel) => [...g.document.querySelectorAll(sel)].map((n) => n.textContent);
const click = (g, sel) => {
  const n = g.document.querySelector(sel);
  assert.ok(n, 'missing ' + sel);
  n.click();
};

module.exports = { setupScreens, fakeAudio, plain, texts, click };
