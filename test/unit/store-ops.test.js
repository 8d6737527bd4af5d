'use strict';
// The store's write operations: what each one keeps, and that no order of
// them, with any argument, leaves a record the load repair would change or a
// record that storage does not hold.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, seeded } = require('../helpers/game');
const { members, pattern, scan } = require('../tools/record-writes');

const KEY = 'kipraZunto.v1';
const plain = (v) => JSON.parse(JSON.stringify(v));
const DAY = 86400000;

function game(record) {
  const g = loadGame({ upTo: 'storage', record });
  g.S = g.KZ.store;
  g.stored = () => {
    const text = g.window.localStorage.getItem(KEY);
    return text === null ? null : JSON.parse(text);
  };
  return g;
}

// ---- The settings, as the store's table has them --------------------------------
// Values of each kind of setting: some it keeps as they are, some of another kind
// that setSetting refuses, and what a repaired value must be. A setting of a new
// kind needs its row here; one of a known kind needs nothing.
const settingRows = () => loadGame({ upTo: 'storage' }).KZ.store.SETTINGS;
const inRange = (v, r) => typeof v === 'number' && Number.isFinite(v) && v >= r.min && v <= r.max;
const KINDS = {
  int: { good: (r) => [r.min, r.dflt, r.max, Math.round((r.min + r.max) / 2)], valid: (v, r) => Number.isInteger(v) && inRange(v, r) },
  number: { good: (r) => [r.min, r.dflt, r.max, (r.min + r.max) / 2], valid: inRange },
  bool: { good: () => [true, false], valid: (v) => typeof v === 'boolean' },
  text: { good: () => ['', 'tolga', 'emel'], valid: (v) => typeof v === 'string' },
  textMap: {
    good: () => [{}, { M: 'mmm' }, { B: 'bı', A: 'aa' }],
    valid: (v) => v !== null && typeof v === 'object' && !Array.isArray(v) && Object.values(v).every((x) => typeof x === 'string'),
  },
  fixed: { good: (r) => [r.dflt], valid: (v, r) => v === r.dflt },
  // Letters of the alphabet, at least one, once each and in its order (the default holds all of them).
  letters: {
    good: (r) => [r.dflt, 'A', 'AEİLNT', 'ÇĞIİŞÜ'],
    valid: (v, r) => typeof v === 'string' && v !== '' &&
      [...v].every((c, i, all) => r.dflt.includes(c) && (i === 0 || r.dflt.indexOf(all[i - 1]) < r.dflt.indexOf(c))),
  },
};
const WRONG = {
  int: ['80', null, true], number: [null, '1', {}], bool: ['evet', 1, undefined], text: [5, null, {}], textMap: ['M=mmm', null, [1]],
  letters: ['', '?! 42', ['A', 'E'], null],
};
function good(row) {
  assert.ok(KINDS[row.kind], 'no test values for settings of kind ' + row.kind + ' (' + row.name + ')');
  return KINDS[row.kind].good(row);
}

test('every setting is kept valid by the repair, whatever is stored or set, and copied by the household copy as its row says', () => {
  const rows = settingRows();
  assert.ok(rows.length > 0);
  for (const row of rows) {
    const kind = KINDS[row.kind];
    assert.ok(kind, 'no test values for settings of kind ' + row.kind + ' (' + row.name + ')');
    for (const v of ODD.concat(kind.good(row), WRONG[row.kind] || [])) {
      const what = row.name + ' = ' + JSON.stringify(v);
      const g = game({ settings: { [row.name]: v } });
      const loaded = g.S.get().settings[row.name];
      assert.ok(kind.valid(loaded, row), what + ': loaded as ' + JSON.stringify(loaded));
      if (row.settable) {
        let kept;
        try { kept = g.S.setSetting(row.name, v); } catch (e) {
          assert.match(e.message, /^Geçersiz ayar değeri/, what);
          continue;
        }
        assert.ok(kind.valid(kept, row), what + ': set as ' + JSON.stringify(kept));
        assert.deepEqual(g.stored().settings[row.name], plain(kept), what + ': stored');
      }
    }
    for (const v of kind.good(row)) {
      const g = game({ settings: { [row.name]: v } });
      assert.deepEqual(plain(g.S.get().settings[row.name]), plain(v), row.name + ' keeps ' + JSON.stringify(v));
    }
  }
  // The household copy: a shared setting reaches the other child, one that is not stays its own.
  const g = game({ settings: Object.fromEntries(rows.map((r) => [r.name, good(r).at(-1)])) });
  const other = g.S.addChild();
  const mine = plain(g.S.get().settings);
  g.S.useChild('');
  g.S.applySettingsToAll();
  const theirs = JSON.parse(g.window.localStorage.getItem(KEY + '.' + other)).settings;
  for (const row of rows) {
    if (row.shared) assert.deepEqual(theirs[row.name], mine[row.name], row.name + ' is copied');
  }
});

test('each operation keeps what it was given, as the load repair would keep it, and writes it', () => {
  const story = (g) => g.S.markStoryRead('ela-kedi');
  const cases = [
    // [what, record before, operation (its result is compared with `returns`), what storage must hold]
    ['name and companion', {}, (g) => g.S.setChild('Ela', 'tilki'), undefined,
      (s) => assert.deepEqual(s.child, { name: 'Ela', companion: 'tilki' })],
    ['a name alone keeps the companion', { child: { name: 'A', companion: 'panda', x: 1 } },
      (g) => g.S.setChild('Ege'), undefined,
      (s) => assert.deepEqual(s.child, { name: 'Ege', companion: 'panda', x: 1 })],
    ['companion', {}, (g) => g.S.setCompanion('aslan'), undefined,
      (s) => assert.equal(s.child.companion, 'aslan')],
    ['a name that is no text becomes empty', { child: { name: 'A' } }, (g) => g.S.setChild(5), undefined,
      (s) => assert.equal(s.child.name, '')],
    ['welcome done', {}, (g) => g.S.setOnboarded(), undefined, (s) => assert.equal(s.onboarded, true)],
    ['welcome undone', { onboarded: true }, (g) => g.S.setOnboarded(false), undefined,
      (s) => assert.equal(s.onboarded, false)],
    ['a story read for the first time', {}, story, true,
      (s) => assert.deepEqual(s.storiesRead, { 'ela-kedi': Date.UTC(2026, 2, 10, 9) })],
    ['a story read again', { storiesRead: { 'ela-kedi': 5 } }, story, false,
      (s) => assert.deepEqual(s.storiesRead, { 'ela-kedi': Date.UTC(2026, 2, 10, 9) })],
    ['a story id that names the prototype is not kept', {}, (g) => g.S.markStoryRead('__proto__'), true,
      (s) => assert.deepEqual(s.storiesRead, {})],
    ['pass mark', {}, (g) => g.S.setSetting('passPct', 80), 80, (s) => assert.equal(s.settings.passPct, 80)],
    ['pass mark out of range', {}, (g) => g.S.setSetting('passPct', 250), 100,
      (s) => assert.equal(s.settings.passPct, 100)],
    ['speech rate below the engine limit', {}, (g) => g.S.setSetting('rate', 0.01), 0.1,
      (s) => assert.equal(s.settings.rate, 0.1)],
    ['a switch', { settings: { sfx: true } }, (g) => g.S.setSetting('sfx', false), false,
      (s) => assert.equal(s.settings.sfx, false)],
    ['a history entry: t (now) first, then the given members as given, nothing filled in', {},
      (g) => g.S.addHistory({ mode: 'x', c: 2, extra: { a: 1 } }), undefined,
      (s) => assert.deepEqual(Object.entries(s.history[0]), [['t', Date.UTC(2026, 2, 10, 9)], ['mode', 'x'], ['c', 2], ['extra', { a: 1 }]])],
    ['a given t wins and keeps its place first', { history: [{ t: 1, mode: 'eski' }] },
      (g) => g.S.addHistory({ mode: 'x', t: 5 }), undefined, (s) => {
        assert.deepEqual(Object.entries(s.history[0]), [['t', 5], ['mode', 'x']]);
        assert.equal(s.history[1].mode, 'eski');
      }],
    ['a history member of the wrong type is put right as the load would', {},
      (g) => g.S.addHistory({ mode: 7, level: 'x', stars: -3, passed: 'evet' }), undefined,
      (s) => assert.deepEqual(Object.entries(s.history[0]).slice(1), [['mode', ''], ['level', null], ['stars', 0], ['passed', null]])],
    ['voice', {}, (g) => g.S.setSetting('voiceURI', 'tolga'), 'tolga',
      (s) => assert.equal(s.settings.voiceURI, 'tolga')],
    ['a letter sound', { settings: { ttsMap: { B: 'bı' } } }, (g) => g.S.setLetterSound('M', 'mmm'), undefined,
      (s) => assert.deepEqual(s.settings.ttsMap, { B: 'bı', M: 'mmm' })],
    ['an empty letter sound is removed', { settings: { ttsMap: { B: 'bı', M: 'mm' } } },
      (g) => g.S.setLetterSound('M', ''), undefined, (s) => assert.deepEqual(s.settings.ttsMap, { B: 'bı' })],
    ['open level', {}, (g) => g.S.setUnlocked(5), 5, (s) => assert.equal(s.unlocked, 5)],
    ['open level above the last', {}, (g) => g.S.setUnlocked(12), 7, (s) => assert.equal(s.unlocked, 7)],
    ['open level that is no number', { unlocked: 4 }, (g) => g.S.setUnlocked('x'), 1,
      (s) => assert.equal(s.unlocked, 1)],
    ['a level played', { levelPlays: { 3: 2 } }, (g) => g.S.countLevelPlay(3), 3,
      (s) => assert.deepEqual(s.levelPlays, { 3: 3 })],
    ['a level that does not exist is not counted', {}, (g) => g.S.countLevelPlay(9), 0,
      (s) => assert.deepEqual(s.levelPlays, {})],
    ['a first pass', { unlocked: 2, levelEase: { 2: 2 } }, (g) => g.S.recordLevelResult(2, true),
      { firstBadge: true, ease: 0 }, (s) => {
        assert.deepEqual(s.badges, { 2: Date.UTC(2026, 2, 10, 9) });
        assert.deepEqual([s.unlocked, s.levelEase], [3, { 2: 0 }]);
      }],
    ['a later pass of a lower level', { unlocked: 5, badges: { 2: 7 } }, (g) => g.S.recordLevelResult(2, true),
      { firstBadge: false, ease: 0 }, (s) => assert.deepEqual([s.badges, s.unlocked], [{ 2: 7 }, 5])],
    ['a pass of the last level', { unlocked: 7 }, (g) => g.S.recordLevelResult(7, true),
      { firstBadge: true, ease: 0 }, (s) => assert.equal(s.unlocked, 7)],
    ['a miss eases the level', { levelEase: { 4: 1 } }, (g) => g.S.recordLevelResult(4, false),
      { firstBadge: false, ease: 2 }, (s) => assert.deepEqual([s.levelEase, s.badges, s.unlocked], [{ 4: 2 }, {}, 1])],
    ['easing stops at two', { levelEase: { 4: 2 } }, (g) => g.S.recordLevelResult(4, false),
      { firstBadge: false, ease: 2 }, (s) => assert.deepEqual(s.levelEase, { 4: 2 })],
  ];
  for (const [what, record, op, returns, want] of cases) {
    const g = game(Object.assign({ stars: 0 }, record));
    const got = op(g);
    assert.deepEqual(got === undefined ? got : plain(got), returns, what);
    want(g.stored());
    assert.deepEqual(g.stored(), plain(g.S.get()), what + ': storage holds the record');
  }
  // A value of the wrong kind is refused: the old value stays, in memory and in storage.
  const rows = settingRows();
  const old = Object.fromEntries(rows.filter((r) => r.settable).map((r) => [r.name, good(r).at(-1)]));
  for (const row of rows.filter((r) => r.settable)) {
    for (const value of WRONG[row.kind]) {
      const r = game({ stars: 0, settings: old });
      r.S.save();
      const before = r.window.localStorage.getItem(KEY);
      assert.throws(() => r.S.setSetting(row.name, value), { message: 'Geçersiz ayar değeri: ' + row.name }, row.name);
      assert.deepEqual(plain(r.S.get().settings[row.name]), old[row.name], row.name);
      assert.equal(r.window.localStorage.getItem(KEY), before, row.name);
    }
  }
  const g = game();
  for (const row of rows.filter((r) => !r.settable)) {
    assert.throws(() => g.S.setSetting(row.name, row.dflt), new RegExp('Bilinmeyen ayar: ' + row.name));
  }
  assert.throws(() => g.S.setSetting('__proto__', {}), /Bilinmeyen ayar/);
  assert.equal(g.stored(), null, 'a refused setting writes nothing');
});

// ---- Random sequences --------------------------------------------------------

// Values chosen to sit on and beyond every limit the repair knows.
const ODD = [undefined, null, NaN, Infinity, -Infinity, -1, 0, 0.4, 2.5, 7, 8, 99, 1e12, -1e12, 2e15,
  '3', '', ' ', '<b>x</b>', 'İğ ş', '__proto__', 'constructor', true, false, {}, [], [1, 'a'],
  { a: { b: { c: 1 } } }];
const LEVELS = [1, 2, 3, 4, 5, 6, 7, '4', 0, 8, -2, 2.5, null, NaN, 'x'];
const SETTINGS = settingRows().filter((r) => r.settable);
const GOOD = Object.fromEntries(SETTINGS.map((r) => [r.name, good(r)]));

function chooser(rnd) {
  const one = (list) => list[Math.floor(rnd() * list.length)];
  // Mostly what the game passes, sometimes anything at all.
  const mostly = (list) => (rnd() < 0.8 ? one(list) : one(ODD));
  return { one, mostly, bool: () => rnd() < 0.5 };
}

function historyEntry(c) {
  if (c.one([false, false, false, true])) return c.one(ODD);
  const e = { mode: c.mostly(['Seviye 1: Harf Sesleri', 'Hikâye: Ela ile Kedi', 'x (yarıda bırakıldı)']) };
  if (c.bool()) e.level = c.mostly(LEVELS);
  ['c', 'w', 'total', 'sec', 'stars'].forEach((k) => { e[k] = c.mostly([0, 1, 3, 10, 17]); });
  if (c.bool()) e.passed = c.mostly([true, false, null]);
  if (c.bool()) e.t = c.mostly([5, Date.UTC(2025, 0, 1)]);
  if (c.one([false, false, true])) e.extra = c.one(ODD);
  return e;
}

// Each operation: [name, (g, c) => the call made, writes storage?]
const OPS = [
  ['recordAnswer', (g, c) => g.S.recordAnswer(c.mostly(['harf', 'hece', 'kelime', 'hikaye']),
    c.mostly(['A', 'MA', 'KEDİ', 'BU BİR ELMA.', '-']), c.bool()), true],
  ['addStars', (g, c) => g.S.addStars(c.mostly([1, 1, 1, 2, 3, 5, 20])), true],
  ['addTime', (g, c) => g.S.addTime(c.mostly([5, 5, 5, 60])), true],
  ['addHistory', (g, c) => g.S.addHistory(historyEntry(c)), true],
  ['setChild', (g, c) => g.S.setChild(c.mostly(['Ela', 'Ege', '', 'Çağrı']),
    c.one([undefined, 'kedi', 'tilki', c.one(ODD)])), true],
  ['setCompanion', (g, c) => g.S.setCompanion(c.mostly(['kedi', 'kopek', 'tavsan', 'tilki', 'panda'])), true],
  ['setOnboarded', (g, c) => g.S.setOnboarded(c.mostly([undefined, true, false])), true],
  ['markStoryRead', (g, c) => g.S.markStoryRead(c.mostly(['ela-kedi', 'ari-viz', 'top'])), true],
  // A refused value writes nothing (the op then returns false).
  ['setSetting', (g, c) => {
    const n = c.one(SETTINGS).name;
    try { g.S.setSetting(n, c.mostly(GOOD[n])); } catch (e) {
      if (!/^Geçersiz ayar değeri/.test(e.message)) throw e;
      return false;
    }
    return true;
  }, true],
  ['setLetterSound', (g, c) => g.S.setLetterSound(c.mostly(['M', 'B', 'Ş', 'A']),
    c.mostly(['mmm', 'bı', '', 'şşş'])), true],
  ['setUnlocked', (g, c) => g.S.setUnlocked(c.mostly(LEVELS)), true],
  ['countLevelPlay', (g, c) => g.S.countLevelPlay(c.mostly(LEVELS)), true],
  ['recordLevelResult', (g, c) => g.S.recordLevelResult(c.mostly(LEVELS), c.bool()), true],
  ['reset', (g) => g.S.reset(), true, 0.003],
  ['importData', (g) => g.S.importData(g.S.exportData()), true, 0.02],
  // Reading a day makes its entry in memory only.
  ['day', (g, c) => g.S.day(c.one([undefined, '2026-03-11', '2026-3-1', 'bugün', '__proto__'])), false],
  ['clock', (g, c) => { g.clock.now += c.one([1000, 60000, DAY / 3, DAY, -DAY, -5 * DAY]); }, false],
];

function pickOp(c, rnd) {
  for (;;) {
    const op = c.one(OPS);
    if (op[3] === undefined || rnd() < op[3] * OPS.length) return op;
  }
}

test('random sequences of operations leave a record the load repair keeps and storage holds', () => {
  // A second page only loads: what the load repair makes of a stored text.
  const loader = loadGame({ upTo: 'storage' });
  const repaired = (text) => {
    loader.window.localStorage.setItem(KEY, text);
    return plain(loader.KZ.store.load());
  };
  const ran = new Set();
  for (const seed of [1, 2, 3, 4]) {
    const rnd = seeded(seed);
    const c = chooser(rnd);
    const g = game(seed % 2 ? undefined : { stars: 18, unlocked: 3, items: { 'harf:A': { c: 2, w: 1, last: 5 } } });
    const done = [];
    let most = 0;
    for (let i = 0; i < 700; i++) {
      const [name, run, writes] = pickOp(c, rnd);
      const wrote = run(g, c) !== false;
      done.push(name);
      const why = 'seed ' + seed + ', after ' + done.slice(-4).join(', ');
      const rec = plain(g.S.get());
      const back = repaired(JSON.stringify(g.S.get()));
      // A history entry is kept as it was given; the load only adds the
      // members it lacks, and never changes one that is there.
      const given = rec.history;
      assert.equal(back.history.length, given.length, why);
      given.forEach((e, j) => {
        for (const k of Object.keys(e)) assert.deepEqual(back.history[j][k], e[k], why + ': history ' + j + '.' + k);
      });
      delete back.history;
      delete rec.history;
      assert.deepEqual(back, rec, why + ': the load repair changes the record');
      rec.history = given;
      if (writes && wrote) assert.deepEqual(g.stored(), rec, why + ': storage does not hold the record');
      most = Math.max(most, rec.history.length);
    }
    assert.ok(most > 10, 'the sequence played: ' + most + ' history entries at most');
    done.forEach((n) => ran.add(n));
  }
  assert.deepEqual([...ran].sort(), OPS.map((op) => op[0]).sort(), 'every operation was tried');
});

// ---- One writer ---------------------------------------------------------------

test('no script but storage.js writes the record', () => {
  const re = pattern();
  const writes = [
    'cur.child.companion = choice;', 'rec().settings[f] = !!e.target.checked;', 'rec().unlocked = Number(v);',
    'delete s.ttsMap[letter];', 'else s.ttsMap[letter] = t;', 'rec.levelPlays[levelId] = n + 1;',
    'cur.storiesRead[story.id] = Date.now();', 'rec().stars += 2;', 'r.totalWrong++;', 'rec.history.unshift(e);',
    'KZ.store.get().seenChars.push(id);', 'rec().settings.rate = v;', 'cur.onboarded = true;',
  ];
  const reads = [
    'if (rec.unlocked === 3) go();', 'const s = rec().settings;',
    'const open = l.id <= Number(r.unlocked);', 'x.badges[key] !== undefined', 'KZ.store.setCompanion(c.id);',
  ];
  for (const line of writes) assert.ok(re.test(line), 'not seen as a write: ' + line);
  for (const line of reads) assert.ok(!re.test(line), 'seen as a write: ' + line);
  // Every member and setting of the default record is one the check looks for.
  const m = members();
  for (const name of ['stars', 'history', 'companion'].concat(settingRows().map((r) => r.name))) {
    assert.ok(m.names.includes(name), name + ' is checked');
  }
  assert.deepEqual(scan(re), []);
});
