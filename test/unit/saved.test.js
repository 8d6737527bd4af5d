'use strict';
// Every control and screen action that changes the progress record, each one
// alone, followed by a read of storage: a change kept only in memory is lost
// at the next start, and a later action that saves everything would hide it.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { wholePage, plain } = require('../helpers/whole-page');

const TODAY = '2026-03-10';

// A generator the round engine can run, answered by pressing its buttons.
function withProbe(g) {
  g.KZ.games.probe = (stage, ctx, api) => {
    api.item('harf', 'A');
    stage.innerHTML = '<button class="opt probe-yes">A</button><button class="opt probe-no">B</button>';
    stage.querySelector('.probe-yes').addEventListener('click', () => api.answer(true));
    stage.querySelector('.probe-no').addEventListener('click', () => api.answer(false));
  };
  return g;
}

function probeRound(g, total, levelId) {
  withProbe(g).KZ.session.start({ title: 'Deneme', plan: [{ g: 'probe' }], total, levelId });
}

async function restore(g, text) {
  const input = g.$('.filebtn input[type="file"]');
  const file = new g.window.File([text], 'yedek.json', { type: 'application/json' });
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  input.dispatchEvent(new g.window.Event('change'));
  for (let i = 0; i < 5; i++) await g.flush();
}

const EMEL = { name: 'Emel', voiceURI: 'emel', lang: 'tr-TR', localService: false };
const TOLGA = { name: 'Tolga', voiceURI: 'tolga', lang: 'tr-TR', localService: true };
const VOICES = { voice: 'Tolga', natural: false, list: [TOLGA, EMEL], tr: [TOLGA, EMEL] };

// open: reaches the screen (not part of the action); act: the one action;
// want: what storage must hold right after it.
const ACTIONS = [
  {
    name: 'welcome: the start button stores the name, the companion picked and the welcome as done',
    record: { onboarded: false },
    act: (g) => {
      g.change('#obName', '  Ela  ');
      g.click('.char-pick .charbtn[data-id="tavsan"]');
      g.click('#obStart');
    },
    want: (s) => {
      assert.deepEqual(s.child, { name: 'Ela', companion: 'tavsan' });
      assert.equal(s.onboarded, true);
    },
  },
  {
    name: 'progress screen: an open companion pressed',
    record: { stars: 25 },
    open: (g) => g.KZ.app.go('progress'),
    act: (g) => g.click('.chars .charbtn[data-id="tilki"]'),
    want: (s) => assert.equal(s.child.companion, 'tilki'),
  },
  {
    name: 'new-companion pop-up: "Benimle gelsin!"',
    record: { stars: 20 },
    open: (g) => { g.KZ.screens.unlockPopup([g.KZ.data.CHARACTERS.find((c) => c.id === 'tilki')]); },
    act: (g) => g.click('.unlock .btn.grass'),
    want: (s) => assert.equal(s.child.companion, 'tilki'),
  },
  {
    name: 'story quiz solved at the first try',
    record: { unlocked: 7 },
    open: (g) => {
      g.KZ.app.go('stories');
      g.$$('.book')[g.KZ.data.STORIES.findIndex((x) => x.id === 'ela-kedi')].click();
      for (let p = 0; p < 5; p++) g.click('[data-act="next"]');
    },
    act: (g) => g.$$('.opt')[g.KZ.data.STORIES.find((x) => x.id === 'ela-kedi').quiz.a].click(),
    want: (s) => {
      assert.equal(typeof s.storiesRead['ela-kedi'], 'number');
      assert.equal(s.stars, 3);
      assert.equal(s.items['hikaye:ela-kedi'].c, 1);
      assert.equal(s.history[0].mode, 'Hikâye: Ela ile Kedi');
    },
  },
  {
    name: 'level map: a level started',
    record: { levelPlays: { 1: 2 } },
    open: (g) => g.KZ.app.go('map'),
    act: (g) => g.click('.node[data-id="1"]'),
    want: (s) => assert.deepEqual(s.levelPlays, { 1: 3 }),
  },
  {
    name: 'a right first answer in a round',
    open: (g) => probeRound(g, 3, null),
    act: (g) => g.click('.probe-yes'),
    want: (s) => {
      assert.equal(s.items['harf:A'].c, 1);
      assert.equal(s.totalCorrect, 1);
      assert.equal(s.stars, 1);
      assert.equal(s.days[TODAY].c, 1);
    },
  },
  {
    name: 'the last answer of a level round that passes',
    record: { unlocked: 2, levelEase: { 2: 1 } },
    open: (g) => probeRound(g, 1, 2),
    act: async (g) => {
      g.click('.probe-yes');
      await g.clock.tickAsync(2000);
    },
    want: (s) => {
      assert.deepEqual(Object.keys(s.badges), ['2']);
      assert.equal(s.unlocked, 3);
      assert.deepEqual(s.levelEase, { 2: 0 });
      assert.equal(s.history[0].passed, true);
      assert.equal(s.stars, 1 + 5, 'one for the answer, five for the first badge');
    },
  },
  {
    name: 'the last answer of a level round that fails',
    record: { unlocked: 2 },
    open: (g) => probeRound(g, 1, 2),
    act: async (g) => {
      g.click('.probe-no');
      g.click('.probe-no');
      await g.clock.tickAsync(4000);
    },
    want: (s) => {
      assert.deepEqual(s.levelEase, { 2: 1 });
      assert.deepEqual(s.badges, {});
      assert.equal(s.history[0].passed, false);
      assert.equal(s.totalWrong, 1);
    },
  },
  {
    name: 'a round left early by its home button',
    open: async (g) => {
      probeRound(g, 3, null);
      g.click('.probe-yes');
      await g.clock.tickAsync(2000);
    },
    act: (g) => g.click('#gsHome'),
    want: (s) => {
      assert.equal(s.history[0].mode, 'Deneme (yarıda bırakıldı)');
      assert.equal(s.history[0].total, 1);
    },
  },
  {
    name: 'five seconds of active play',
    open: (g) => g.KZ.app.setActive(true),
    act: (g) => {
      g.document.dispatchEvent(new g.window.Event('pointerdown'));
      g.clock.tick(5000);
    },
    want: (s) => assert.equal(s.days[TODAY].sec, 5),
  },
  {
    name: 'settings: the child\'s name',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="name"]', ' Deniz '),
    want: (s) => assert.equal(s.child.name, 'Deniz'),
  },
  {
    name: 'settings: the pass mark alone',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="passPct"]', '60'),
    want: (s) => assert.equal(s.settings.passPct, 60),
  },
  {
    name: 'settings: the speech rate',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="rate"]', '0.55'),
    want: (s) => assert.equal(s.settings.rate, 0.55),
  },
  {
    name: 'settings: the voice list',
    info: VOICES,
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="voiceURI"]', 'emel'),
    want: (s) => assert.equal(s.settings.voiceURI, 'emel'),
  },
  {
    name: 'settings: lower-case letters',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="lowercase"]', true),
    want: (s) => assert.equal(s.settings.lowercase, true),
  },
  {
    name: 'settings: effect tones',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="sfx"]', false),
    want: (s) => assert.equal(s.settings.sfx, false),
  },
  {
    name: 'settings: spoken praise',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="praise"]', false),
    want: (s) => assert.equal(s.settings.praise, false),
  },
  {
    name: 'settings: the open level',
    open: (g) => g.panel('ayar'),
    act: (g) => g.change('[data-f="unlocked"]', '5'),
    want: (s) => assert.equal(s.unlocked, 5),
  },
  {
    name: 'voice studio: a letter\'s sound text',
    open: (g) => g.panel('ses'),
    act: (g) => g.change(g.$$('.tbl.studio input[data-letter]')[15], 'mı'),
    want: (s) => assert.deepEqual(s.settings.ttsMap, { M: 'mı' }),
  },
  {
    name: 'voice studio: "Bunu kullan" on a voice',
    info: VOICES,
    open: (g) => g.panel('ses'),
    act: (g) => g.click('[data-use="1"]'),
    want: (s) => assert.equal(s.settings.voiceURI, 'emel'),
  },
  {
    name: 'settings: a confirmed reset',
    record: { stars: 40, child: { name: 'Ela', companion: 'tilki' }, history: [{ t: 1, mode: 'x' }], settings: { passPct: 90 } },
    open: (g) => g.panel('ayar'),
    act: (g) => g.click('[data-act="reset"]'),
    want: (s) => {
      assert.equal(s.stars, 0);
      assert.deepEqual(s.child, { name: '', companion: 'kedi' });
      assert.deepEqual(s.history, []);
      assert.equal(s.onboarded, false);
      assert.equal(s.settings.passPct, 90);
    },
  },
  {
    name: 'settings: a backup restored',
    record: { stars: 40 },
    open: (g) => g.panel('ayar'),
    act: async (g) => {
      await restore(g, JSON.stringify({ stars: 7, onboarded: true, child: { name: 'Can' } }));
      g.click('.modal [data-act="replace"]');
    },
    want: (s) => {
      assert.equal(s.stars, 7);
      assert.equal(s.child.name, 'Can');
    },
  },
];

test('each action that changes the record is in storage right after it', async (t) => {
  for (const a of ACTIONS) {
    await t.test(a.name, async () => {
      const g = wholePage({ record: Object.assign({ onboarded: true }, a.record), info: a.info });
      if (a.open) await a.open(g);
      const before = g.storedText();
      await a.act(g);
      assert.notEqual(g.storedText(), before, 'the action wrote nothing');
      a.want(g.stored());
      // Nothing the action changed may be left in memory only.
      assert.deepEqual(g.stored(), plain(g.rec()));
      assert.deepEqual(g.logs.error, []);
    });
  }
});
