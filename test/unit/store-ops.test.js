'use strict';
// The store's write operations: what each one keeps, and that no order of
// them, with any argument, leaves a record the load repair would change or a
// record that storage does not hold.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { loadGame, seeded, ROOT } = require('../helpers/game');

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
  const refused = [
    ['passPct', '80', 90], ['rate', null, 0.8], ['sfx', 'evet', false], ['praise', 1, false],
    ['lowercase', undefined, true], ['voiceURI', 5, 'tolga'], ['ttsMap', 'M=mmm', { B: 'bı' }],
  ];
  for (const [name, value, old] of refused) {
    const r = game({ stars: 0, settings: { passPct: 90, rate: 0.8, sfx: false, praise: false, lowercase: true,
      voiceURI: 'tolga', ttsMap: { B: 'bı' } } });
    r.S.save();
    const before = r.window.localStorage.getItem(KEY);
    assert.throws(() => r.S.setSetting(name, value), { message: 'Geçersiz ayar değeri: ' + name }, name);
    assert.deepEqual(plain(r.S.get().settings[name]), old, name);
    assert.equal(r.window.localStorage.getItem(KEY), before, name);
  }
  const g = game();
  assert.throws(() => g.S.setSetting('audioV', 1), /Bilinmeyen ayar: audioV/);
  assert.throws(() => g.S.setSetting('__proto__', {}), /Bilinmeyen ayar/);
  assert.equal(g.stored(), null, 'a refused setting writes nothing');
});

// ---- Random sequences --------------------------------------------------------

// Values chosen to sit on and beyond every limit the repair knows.
const ODD = [undefined, null, NaN, Infinity, -Infinity, -1, 0, 0.4, 2.5, 7, 8, 99, 1e12, -1e12, 2e15,
  '3', '', ' ', '<b>x</b>', 'İğ ş', '__proto__', 'constructor', true, false, {}, [], [1, 'a'],
  { a: { b: { c: 1 } } }];
const LEVELS = [1, 2, 3, 4, 5, 6, 7, '4', 0, 8, -2, 2.5, null, NaN, 'x'];
const SETTINGS = ['passPct', 'rate', 'sfx', 'praise', 'lowercase', 'voiceURI', 'ttsMap'];
const GOOD = {
  passPct: [50, 70, 80, 90, 100], rate: [0.5, 0.85, 1, 1.3], sfx: [true, false], praise: [true, false],
  lowercase: [true, false], voiceURI: ['', 'tolga', 'emel'], ttsMap: [{}, { M: 'mmm' }, { B: 'bı', A: 'aa' }],
};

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
    const n = c.one(SETTINGS);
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

// An assignment, an increment, a delete or an array change applied to a
// member named like one of the record's (or of its child and settings), on
// any object. The same pattern serves grep:
//   grep -nE '<WRITE>' uygulama/js/*.js | grep -v -e '^uygulama/js/storage.js:' -e '// not the record'
// A line that writes an object of its own with such a member name says so
// with the comment "// not the record".
const WRITE = '\\.(version|created|child|onboarded|stars|totalCorrect|totalWrong|unlocked|badges|levelEase|' +
  'levelPlays|items|days|history|storiesRead|seenChars|settings|companion|passPct|audioV|sfx|praise|lowercase|' +
  'voiceURI|ttsMap)\\b(\\.[A-Za-z_$][A-Za-z0-9_$]*|\\[[^;=]*\\])* *([-+*/%]?=[^=]|\\+\\+|--)' +
  '|delete\\b[^;]*\\.(ttsMap|storiesRead|badges|levelEase|levelPlays|items|days)\\b' +
  '|\\.(history|seenChars)\\.(push|unshift|splice|pop|shift|sort|reverse|fill)\\(';

test('no script but storage.js writes the record', () => {
  const re = new RegExp(WRITE);
  const writes = [
    'cur.child.companion = choice;', 'rec().settings[f] = !!e.target.checked;', 'rec().unlocked = Number(v);',
    'delete s.ttsMap[letter];', 'else s.ttsMap[letter] = t;', 'rec.levelPlays[levelId] = n + 1;',
    'cur.storiesRead[story.id] = Date.now();', 'rec().stars += 2;', 'r.totalWrong++;', 'rec.history.unshift(e);',
    'KZ.store.get().seenChars.push(id);', 'rec().settings.rate = v;', 'cur.onboarded = true;',
  ];
  const reads = [
    'if (rec.unlocked === 3) go();', 'const s = rec().settings;', 'u.rate = rateFor(base);',
    'const open = l.id <= Number(r.unlocked);', 'x.badges[key] !== undefined', 'KZ.store.setCompanion(c.id);',
  ];
  for (const line of writes) assert.ok(re.test(line), 'not seen as a write: ' + line);
  for (const line of reads) assert.ok(!re.test(line), 'seen as a write: ' + line);
  const dir = path.join(ROOT, 'js');
  const found = [];
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.js') && f !== 'storage.js')) {
    fs.readFileSync(path.join(dir, file), 'utf8').split('\n').forEach((line, i) => {
      if (re.test(line) && !line.includes('// not the record')) found.push(file + ':' + (i + 1) + ': ' + line.trim());
    });
  }
  assert.deepEqual(found, []);
});
