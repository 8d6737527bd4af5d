'use strict';
// The adult's own sound text of a letter: what the speech voice says for it,
// what the voice studio shows for it, and text that looks like markup.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');
const fakeSpeech = require('../helpers/fake-speech');
const { wholePage, plain } = require('../helpers/whole-page');

const letterField = (g, L) => g.$('.tbl.studio input[aria-label="' + L + ' sesi"]');

test('a sound text of blanks only counts as none: the default sound is spoken and shown', async () => {
  // Blanks reach the record from a backup or an older version; the studio
  // itself never stores them.
  const cases = [
    ['', 'mmm'],
    [' ', 'mmm'],
    ['   ', 'mmm'],
    ['\t\n ', 'mmm'],
    ['\u00a0', 'mmm'],
    ['mı', 'mı'],
    ['m m', 'm m'],
  ];
  for (const [own, want] of cases) {
    const record = { onboarded: true, settings: { ttsMap: { M: own } } };
    let speech;
    const g = loadGame({
      upTo: 'audio',
      record,
      before: (w) => { speech = fakeSpeech.install(w, { voices: fakeSpeech.LOCAL_VOICES }); },
    });
    g.KZ.audio.letter('M');
    await g.clock.tickAsync(400);
    assert.deepEqual(speech.texts(), [want], 'spoken for ' + JSON.stringify(own));

    const p = wholePage({ record });
    p.panel('ses');
    assert.equal(letterField(p, 'M').value, want, 'shown in the studio for ' + JSON.stringify(own));
  }
});

test('markup in a letter\'s sound text stays text in the studio field, stored and drawn again', () => {
  const cases = ['m"ı', 'm\'ı', '<b>mı</b>', 'm<', '&lt;mı', '&amp;', '"><img src=x>'];
  for (const text of cases) {
    // Drawn from the stored record.
    const g = wholePage({ record: { onboarded: true, settings: { ttsMap: { M: text } } } });
    g.panel('ses');
    assert.equal(letterField(g, 'M').value, text, 'drawn: ' + text);
    assert.equal(g.$$('.tbl.studio input[data-letter]').length, 29, text);
    assert.equal(g.$$('.tbl.studio img, .tbl.studio td > b > b, .tbl.studio td > b ~ b').length, 0, text);

    // Typed by the adult, stored as typed, and drawn so again.
    const t = wholePage({ record: { onboarded: true } });
    t.panel('ses');
    t.change(letterField(t, 'B'), text);
    assert.deepEqual(plain(t.stored().settings.ttsMap), { B: text }, 'typed: ' + text);
    t.panel('ses');
    assert.equal(letterField(t, 'B').value, text, 'drawn again: ' + text);
    assert.equal(t.$$('.tbl.studio img').length, 0, text);
  }
});
