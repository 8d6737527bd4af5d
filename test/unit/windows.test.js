'use strict';
// Another window of the game on the same profile, and a device that refuses
// writes: the store takes a record another window wrote instead of writing over
// it, writes nothing while another window plays, and tells when its writes are
// refused. What is checked is what storage holds.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, flush, failWrites } = require('../helpers/game');

const KEY = 'kipraZunto.v1';
const ELA = { onboarded: true, stars: 5, child: { name: 'Ela', companion: 'kedi' } };

// A lock manager as a browser has one, with `other` standing for a window that
// already holds the lock (or, once it is set, steals it).
function fakeLocks(window, otherHolds) {
  const state = { other: !!otherHolds, mine: null, requests: [] };
  const locks = {
    request(name, opts, cb) {
      state.requests.push(Object.assign({ name }, opts));
      if (opts.ifAvailable && state.other) return Promise.resolve(cb(null));
      state.other = false;
      return new Promise((resolve, reject) => {
        state.mine = { reject };
        Promise.resolve().then(() => cb({ name }));
      });
    },
  };
  // Another window takes play over: the lock this one held is broken.
  state.steal = () => {
    state.other = true;
    if (state.mine) state.mine.reject(new window.DOMException('stolen', 'AbortError'));
    state.mine = null;
  };
  Object.defineProperty(window.navigator, 'locks', { value: locks, configurable: true });
  return state;
}

function game(opts = {}) {
  let locks = null;
  const g = loadGame(Object.assign({ upTo: 'storage', record: ELA }, opts, {
    before: (w) => { if (opts.locks) locks = fakeLocks(w, opts.locks === 'taken'); },
  }));
  g.S = g.KZ.store;
  g.locks = locks;
  g.ls = g.window.localStorage;
  g.stored = (key = KEY) => JSON.parse(g.ls.getItem(key));
  // What another window of the same profile writes: the record it holds, changed.
  g.otherWindowWrites = (change) => {
    const rec = g.stored();
    change(rec);
    g.ls.setItem(KEY, JSON.stringify(rec));
  };
  return g;
}

describe('a record another window wrote', () => {
  test('each kind of change is made to the newer record, never over it', () => {
    const cases = [
      ['recordAnswer', (S) => S.recordAnswer('harf', 'A', true), (r) => assert.equal(r.items['harf:A'].c, 1)],
      ['addStars', (S) => S.addStars(2), (r) => assert.equal(r.stars, 5 + 8 + 2)],
      ['addTime', (S) => S.addTime(5), (r) => assert.equal(r.days[Object.keys(r.days)[0]].sec, 5)],
      ['addHistory', (S) => S.addHistory({ mode: 'x', c: 1 }), (r) => assert.equal(r.history.length, 2)],
      ['setCompanion', (S) => S.setCompanion('kopek'), (r) => assert.equal(r.child.companion, 'kopek')],
      ['setSetting', (S) => S.setSetting('lowercase', true), (r) => assert.equal(r.settings.lowercase, true)],
      ['setLetterSound', (S) => S.setLetterSound('A', 'aa'), (r) => assert.equal(r.settings.ttsMap.A, 'aa')],
      ['setUnlocked', (S) => S.setUnlocked(3), (r) => assert.equal(r.unlocked, 3)],
      ['countLevelPlay', (S) => S.countLevelPlay(1), (r) => assert.equal(r.levelPlays['1'], 1)],
      ['recordLevelResult', (S) => S.recordLevelResult(1, true), (r) => assert.ok(r.badges['1'])],
      ['markStoryRead', (S) => S.markStoryRead('ela-kedi'), (r) => assert.ok(r.storiesRead['ela-kedi'])],
    ];
    for (const [name, change, check] of cases) {
      const g = game();
      g.S.load();
      g.otherWindowWrites((r) => {
        r.stars += 8;
        r.history = [{ t: 1, mode: 'öbür pencere', c: 8 }];
        r.settings = Object.assign({}, r.settings, { passPct: 90 });
      });
      change(g.S);
      const r = g.stored();
      assert.ok(r.stars >= 13, name + ': the other window\'s stars stay');
      assert.equal(r.history[r.history.length - 1].mode, 'öbür pencere', name + ': its round stays');
      assert.equal(r.settings.passPct, 90, name + ': its setting stays');
      check(r);
      assert.deepEqual(JSON.parse(JSON.stringify(g.S.get())), r, name + ': memory is what was stored');
    }
  });

  test('a plain save after another window wrote takes that record and writes nothing', () => {
    const g = game();
    g.S.load();
    g.S.get().stars = 99;
    g.otherWindowWrites((r) => { r.stars = 13; });
    const before = g.ls.getItem(KEY);
    g.S.save();
    assert.equal(g.ls.getItem(KEY), before);
    assert.equal(g.S.get().stars, 13);
  });

  test('a record that vanished or is no record is not taken: the one in memory is written back', () => {
    for (const [name, stored] of [['cleared', null], ['damaged', '{"stars":']]) {
      const g = game();
      g.S.load();
      if (stored === null) g.ls.removeItem(KEY); else g.ls.setItem(KEY, stored);
      g.S.addStars(1);
      assert.equal(g.stored().stars, 6, name);
    }
  });

  test('switching child takes the newest record of the child being left before writing it', () => {
    const g = game({
      storage: {
        'kipraZunto.children': JSON.stringify({ version: 1, last: '', children: [{ id: '', name: 'Ela' }, { id: 'can001', name: 'Can' }] }),
        [KEY + '.can001']: JSON.stringify({ onboarded: true, stars: 2, child: { name: 'Can' } }),
      },
    });
    g.S.load();
    g.otherWindowWrites((r) => { r.stars = 13; });
    g.S.useChild('can001');
    assert.equal(g.stored().stars, 13);
    assert.equal(g.S.get().stars, 2);
  });
});

describe('one window plays', () => {
  test('a window that finds the game playing elsewhere writes nothing until "Burada oyna", then starts from what is stored', async () => {
    const g = game({ locks: 'taken' });
    const lost = [];
    g.S.load();
    g.S.watchWindows(() => lost.push('lost'));
    await flush();
    assert.deepEqual(lost, ['lost']);
    assert.equal(g.S.isPlaying(), false);
    const before = g.ls.getItem(KEY);
    g.S.addStars(3);
    g.S.recordAnswer('harf', 'A', true);
    assert.equal(g.ls.getItem(KEY), before, 'nothing written while the other window plays');

    g.otherWindowWrites((r) => { r.stars = 21; });
    g.S.playHere();
    assert.ok(g.locks.requests.some((r) => r.steal), 'the lock is taken from the other window');
    assert.equal(g.S.isPlaying(), true);
    assert.equal(g.S.get().stars, 21, 'what this window did meanwhile is not kept over the stored record');
    g.S.addStars(1);
    assert.equal(g.stored().stars, 22);
  });

  test('a window whose lock another window took stops writing at once', async () => {
    const g = game({ locks: 'free' });
    const lost = [];
    g.S.load();
    g.S.watchWindows(() => lost.push('lost'));
    await flush();
    g.S.addStars(1);
    assert.equal(g.stored().stars, 6);
    g.locks.steal();
    await flush();
    assert.deepEqual(lost, ['lost']);
    g.S.addStars(1);
    assert.equal(g.stored().stars, 6);
  });

  test('without locks, another window writing the record this one plays makes it step aside', () => {
    const g = game();
    const lost = [];
    g.S.load();
    g.S.watchWindows(() => lost.push('lost'));
    const fire = (key, newValue) => g.window.dispatchEvent(new g.window.StorageEvent('storage', { key, newValue }));
    fire('kipraZunto.children', '{}');
    fire(KEY, null);
    assert.deepEqual(lost, [], 'other keys and a removal are not another window playing');
    fire(KEY, JSON.stringify(Object.assign({}, ELA, { stars: 9 })));
    assert.deepEqual(lost, ['lost']);
    g.S.addStars(1);
    assert.equal(g.stored().stars, 5);
  });
});

describe('a device that refuses writes', () => {
  test('the trouble is told from the first refused save until one succeeds; the backup holds what was earned meanwhile', () => {
    const g = game();
    const told = [];
    g.S.load();
    g.S.watchWindows(null, (t) => told.push(t));
    const free = failWrites(g.window);
    g.S.addStars(3);
    g.S.addStars(4);
    assert.equal(g.S.saveTrouble(), 'space');
    assert.deepEqual(told, ['space'], 'told once, not at every refused save');
    assert.equal(g.stored().stars, 5);
    assert.equal(JSON.parse(g.S.exportData()).stars, 12, 'the backup is the record in memory');
    free();
    g.S.addTime(5);
    assert.equal(g.S.saveTrouble(), null);
    assert.deepEqual(told, ['space', null]);
    assert.equal(g.stored().stars, 12, 'nothing earned while full is lost');
  });

  test('a write refused for another reason than space is told as such', () => {
    const g = game();
    g.S.load();
    g.window.Storage.prototype.setItem = function () { throw new g.window.DOMException('kapalı', 'SecurityError'); };
    g.S.addStars(1);
    assert.equal(g.S.saveTrouble(), 'other');
  });
});

describe('the notices on the page', () => {
  const WARN = '⚠️ İlerleme kaydedilemiyor: cihazda yer kalmadı. Veli panelinden yedeği indirin.';
  const ELSEWHERE = 'Kipra Zunto başka bir pencerede açık.';

  test('the home screen and the panel show the full device while it lasts, and not after', () => {
    const g = loadGame({ record: ELA, start: true, before: (w) => w.sessionStorage.setItem('kz-voice-ok', '1') });
    const { KZ, document } = g;
    const warn = () => [...document.querySelectorAll('.save-warn')].map((n) => n.textContent);
    assert.deepEqual(warn(), []);
    const free = failWrites(g.window);
    KZ.store.addStars(1);
    assert.deepEqual(warn(), [WARN], 'shown on the home screen at once');
    KZ.app.go('parent');
    assert.deepEqual(warn(), [WARN], 'at the top of the panel');
    assert.ok(document.querySelector('.screen.parent > .topbar + .save-warn'));
    free();
    KZ.store.addStars(1);
    assert.deepEqual(warn(), []);
    KZ.app.go('home');
    assert.deepEqual(warn(), []);
  });

  test('a second window shows the notice over the screen; "Burada oyna" takes it away and draws the screen again from storage', async () => {
    const g = loadGame({ record: ELA, start: true, before: (w) => { w.sessionStorage.setItem('kz-voice-ok', '1'); fakeLocks(w, true); } });
    const { document, window } = g;
    await flush();
    const box = document.querySelector('.modal-bg.elsewhere');
    assert.ok(box);
    assert.equal(box.querySelector('h2').textContent, ELSEWHERE);
    assert.equal(box.querySelector('.modal').getAttribute('aria-labelledby'), 'elsewhereTitle');
    g.KZ.app.go('progress');
    assert.ok(document.querySelector('.modal-bg.elsewhere'), 'going elsewhere keeps the notice');
    window.localStorage.setItem(KEY, JSON.stringify(Object.assign({}, ELA, { stars: 40 })));
    box.querySelector('[data-act="here"]').click();
    assert.equal(document.querySelector('.modal-bg.elsewhere'), null);
    assert.match(document.querySelector('.bigstars').textContent, /40/);
  });
});
