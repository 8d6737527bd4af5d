'use strict';
// Outside text (the child's name, a restored backup, recording keys and voice
// names from the browser) must reach the page as text: markup-looking input is
// shown character for character and never becomes an element.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame } = require('../helpers/game');
const { voiceKey } = require('../helpers/whole-page');

const EVIL = '<img src=x onerror="window.__pwned=1">"&\'';
const EVIL2 = '<b>&amp;</b>';

function fakeAudio(info) {
  const done = () => Promise.resolve();
  return {
    hasTTS: true,
    micOK: true,
    voiceInfo: () => info,
    pickVoice() {},
    voiceKey,
    isNatural: () => false,
    testVoice: done,
    stop() {},
    sfx() {},
    ac: () => null,
    letter: done,
    syllable: done,
    word: done,
    sentence: done,
    text: done,
    praise: done,
    readWords: done,
    readWord: done,
    hasRec: () => false,
    setRec: done,
    delRec: done,
    playBlob: done,
    record: () => new Promise(() => {}),
  };
}

// A backup as another computer would have written it, with markup in every
// free-text place it has.
const BACKUP = {
  stars: 5,
  onboarded: true,
  child: { name: EVIL, companion: 'kedi' },
  items: { ['harf:' + EVIL]: { c: 1, w: 4, t: 0 }, ['hece:' + EVIL2]: { c: 0, w: 2, t: 0 } },
  history: [{ t: Date.now(), mode: 'Hikâye: ' + EVIL, c: 1, w: 0, total: 1, sec: 30, passed: null, stars: 3 }],
  storiesRead: { [EVIL]: Date.now() },
  settings: { ttsMap: { A: EVIL } },
};

function game() {
  const voice = { name: EVIL2 + ' - Turkish', lang: 'tr-TR', voiceURI: EVIL, localService: true };
  const info = { available: true, voice: EVIL, natural: false, tr: [voice], list: [voice], onlineFailed: false };
  const g = loadGame({
    only: ['data', 'storage', 'ui', 'games', 'session', 'screens', 'parent', 'app'],
    fakes: { audio: fakeAudio(info) },
    record: { onboarded: true },
    before: (w) => {
      w.scrollTo = () => {};
      w.sessionStorage.setItem('kz-voice-ok', '1');
    },
  });
  g.KZ.app.init();
  g.KZ.store.importData(JSON.stringify(BACKUP));
  return g;
}

// No element the input could have made, and the input itself in the text.
function assertShownAsText(g, root, what, wanted) {
  const made = [...root.querySelectorAll('img')].filter((i) => i.getAttribute('src') !== 'img/tarvento.png');
  assert.deepEqual(made.map((i) => i.outerHTML), [], what + ': an element made from outside text');
  assert.equal(root.querySelector('b b'), null, what + ': a b element made from outside text');
  assert.equal(g.window.__pwned, undefined, what);
  for (const w of wanted) {
    const inText = root.textContent.includes(w);
    const inField = [...root.querySelectorAll('input, option')].some((f) => f.value === w || f.textContent.includes(w));
    assert.ok(inText || inField, what + ': ' + w + ' not shown as text');
  }
}

describe('the template helper', () => {
  test('html escapes every value and places only fragments as markup', () => {
    const { KZ } = loadGame({ only: ['data', 'ui'], fakes: { store: { get: () => null }, audio: {} } });
    const { html, trusted } = KZ.ui;
    const cases = [
      [html`<b>${EVIL}</b>`, '<b>&lt;img src=x onerror=&quot;window.__pwned=1&quot;&gt;&quot;&amp;&#39;</b>'],
      [html`<i title="${'a"b'}">${42}${null}${undefined}</i>`, '<i title="a&quot;b">42</i>'],
      [html`<p>${html`<b>${'&'}</b>`}</p>`, '<p><b>&amp;</b></p>'],
      [html`<p>${['<', html`<br>`, 7]}</p>`, '<p>&lt;<br>7</p>'],
      [html`${trusted('<svg></svg>')}${EVIL2}`, '<svg></svg>&lt;b&gt;&amp;amp;&lt;/b&gt;'],
    ];
    for (const [got, want] of cases) assert.equal(String(got), want);
    // A fragment's text is its markup, so it can be given to innerHTML as it is.
    assert.equal(trusted(trusted('<i>')).toString(), '<i>');
  });

  test('a dialog and the board lead-in take fragments; values inside them stay text', () => {
    const g = game();
    const { html } = g.KZ.ui;
    const m = g.KZ.ui.modal(html`<p class="x">${EVIL}</p>`);
    assert.equal(m.el.querySelector('p.x').textContent, EVIL);
    const holder = g.document.createElement('div');
    g.document.body.appendChild(holder);
    g.KZ.ui.tileBoard(holder, { answer: ['A'], tiles: ['A'], before: html`<div class="loco">${EVIL}</div>` });
    assert.equal(holder.querySelector('.tb > .loco').textContent, EVIL);
    assertShownAsText(g, g.document.body, 'dialog and board', [EVIL]);
  });
});

describe('outside text reaches the page as text', () => {
  test('screens and parent tabs showing restored backup strings, voice names and recording keys', () => {
    const g = game();
    const app = () => g.document.getElementById('app');
    const cases = [
      ['home', () => g.KZ.app.go('home'), [EVIL]],
      ['summary', () => { g.KZ.app.go('parent'); }, [EVIL]],
      ['struggles', () => g.document.querySelector('[data-tab="zor"]').click(), [EVIL, EVIL2]],
      ['history', () => g.document.querySelector('[data-tab="gecmis"]').click(), ['Hikâye: ' + EVIL]],
      ['studio', () => g.document.querySelector('[data-tab="ses"]').click(), [EVIL, EVIL2]],
      ['settings', () => g.document.querySelector('[data-tab="ayar"]').click(), [EVIL, EVIL2 + ' - Turkish (tr-TR)']],
    ];
    for (const [what, show, wanted] of cases) {
      show();
      assertShownAsText(g, app(), what, wanted);
    }
    // The letter's own sound text sits in the studio's field as it was typed.
    g.document.querySelector('[data-tab="ses"]').click();
    assert.equal(g.document.querySelector('[data-letter]').value, EVIL);
    g.document.querySelector('[data-tab="ayar"]').click();
    assert.equal(g.document.querySelector('[data-f="name"]').value, EVIL);
    assert.equal(g.document.querySelector('[data-f="voiceURI"] option:last-child').value, EVIL);
  });

  test('children\'s names in the picker and in the settings card', () => {
    const g = game();
    g.KZ.store.addChild();
    g.KZ.store.setChild(EVIL2, 'kedi');
    g.KZ.store.setOnboarded(true);
    const app = g.document.getElementById('app');
    g.KZ.app.go('kim');
    assertShownAsText(g, app, 'picker', [EVIL, EVIL2]);
    g.KZ.app.go('parent');
    assertShownAsText(g, app.querySelector('.kid-choose'), 'panel chooser', [EVIL, EVIL2]);
    assertShownAsText(g, app.querySelector('.kid-shown'), 'report heading', [EVIL2]);
    g.document.querySelector('[data-tab="ayar"]').click();
    assertShownAsText(g, app.querySelector('.kids-card'), 'children card', [EVIL, EVIL2]);
  });

  test('the top bar title and the tile labels show their text', () => {
    const g = game();
    const app = g.document.getElementById('app');
    app.innerHTML = g.KZ.screens.backBar(EVIL, EVIL);
    assert.equal(app.querySelector('.gs-title').textContent, EVIL);
    assert.equal(app.querySelector('[data-back]').getAttribute('data-back'), EVIL);
    const holder = g.document.createElement('div');
    app.appendChild(holder);
    g.KZ.ui.tileBoard(holder, { answer: [EVIL], tiles: [EVIL2, EVIL] });
    assert.deepEqual([...holder.querySelectorAll('.tile')].map((t) => t.textContent), [EVIL2, EVIL]);
    assertShownAsText(g, app, 'board', []);
  });
});
