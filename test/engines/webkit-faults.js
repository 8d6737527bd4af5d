'use strict';
// What once went wrong in WebKit alone, each a flow of its own beside the shared
// ones (run.js runs both), with WebKit's own speech and storage: its voices have
// no voiceURI, and its automation session (as Safari's private windows) refuses a
// Blob in IndexedDB. The shared studio flow shows a take kept over a restart.
const assert = require('node:assert/strict');
const S = require('./scenario');

// The panel's voice list as the adult sees it: the option the closed list shows,
// and which options the markup marks chosen.
function voiceList() {
  const sel = document.querySelector('select[data-f="voiceURI"]');
  const opts = [...sel.options];
  return {
    shown: sel.selectedIndex >= 0 ? opts[sel.selectedIndex].textContent : null,
    marked: opts.filter((o) => o.defaultSelected).map((o) => o.textContent),
    texts: opts.map((o) => o.textContent),
  };
}

const settings = (drv) => S.record(drv).then((r) => r.settings);

// Alerts kept instead of shown, as in the shared flows, without their stand-in speech.
function alertsKept() {
  window.__alerts = [];
  window.alert = (m) => { window.__alerts.push(String(m)); };
}

// Makes every IndexedDB write carry a Blob, which this engine refuses for real
// ("Error preparing Blob/File data to be stored in object store").
function blobInEveryPut() {
  const put = IDBObjectStore.prototype.put;
  IDBObjectStore.prototype.put = function (value, ...rest) {
    const carried = Object.assign({}, value && typeof value === 'object' ? value : { value }, { kzBlob: new Blob(['x']) });
    return put.call(this, carried, ...rest);
  };
}

const ROW = '.tbl.studio tbody tr:nth-child(16)';

const flows = [
  {
    name: 'WebKit\'s own voices: "Otomatik seç" at first, one option chosen, a chosen voice kept over a reload',
    async run(drv, ctx) {
      await S.start(drv, ctx, undefined, { aids: false });
      const voices = await drv.waitFor(() => {
        const v = speechSynthesis.getVoices();
        return v.length && v.map((x) => ({ name: x.name, lang: x.lang, uri: x.voiceURI }));
      }, { what: 'WebKit\'s voices' });
      assert.ok(voices.length >= 2 && voices.every((v) => v.uri === ''),
        'this check needs WebKit\'s voices, two or more and each without a voiceURI: ' + JSON.stringify(voices));
      await S.enterPanel(drv, 'ayar');
      const first = await drv.evaluate(voiceList);
      assert.equal(first.shown, 'Otomatik seç');
      assert.deepEqual(first.marked, ['Otomatik seç']);
      assert.ok(first.texts.length >= 3, 'voices on the list: ' + first.texts.join(', '));

      // Not the browser's first voice, which an empty key could be taken for.
      const want = voices[1];
      const label = want.name + ' (' + want.lang + ')';
      const index = first.texts.indexOf(label);
      assert.ok(index > 0, label + ' on the list');
      await drv.choose('select[data-f="voiceURI"] option:nth-child(' + (index + 1) + ')');
      await drv.waitFor(() => KZ.store.get().settings.voiceURI !== '', { what: 'the choice stored' });
      const stored = (await settings(drv)).voiceURI;
      assert.notEqual(stored, '', 'the voice stored');

      await drv.goto(ctx.url);
      await S.shown(drv, '.screen.home');
      assert.equal((await settings(drv)).voiceURI, stored);
      await S.enterPanel(drv, 'ayar');
      const after = await drv.evaluate(voiceList);
      assert.equal(after.shown, label);
      assert.deepEqual(after.marked, [label]);
      await S.noErrors(drv);
    },
  },
  {
    name: 'WebKit: a take that cannot be stored says "Kayıt saklanamadı", not the microphone',
    async run(drv, ctx) {
      await S.start(drv, ctx, undefined, { aids: false });
      await drv.evaluate(alertsKept);
      await drv.evaluate(blobInEveryPut);
      await S.enterPanel(drv, 'ses');
      assert.equal(await drv.evaluate((r) => document.querySelector(r + ' td').textContent, ROW), 'M');
      await drv.click(ROW + ' [data-rec]');
      const said = await drv.waitFor(() => window.__alerts.length && window.__alerts.slice(), { timeout: 20000, what: 'the studio\'s message' });
      assert.equal(said.length, 1, said.join(' | '));
      assert.match(said[0], /^Kayıt saklanamadı: \S/);
      assert.doesNotMatch(said[0], /Mikrofon/);
      // Nothing kept, and the row says so.
      assert.equal(await drv.evaluate(() => KZ.audio.getRec('L:M').then((b) => !!b)), false);
      assert.equal(await drv.evaluate((r) => document.querySelector(r + ' .ok').offsetParent === null, ROW), true, 'no kept mark');
      await S.noErrors(drv);
    },
  },
];

module.exports = { flows };
