'use strict';
// The progress record: loading, repair of damaged records, the counting
// operations, companion announcements and the backup file.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, failWrites } = require('../helpers/game');

const KEY = 'kipraZunto.v1';
// Values made in the page's realm have the page's prototypes: compare them as JSON.
const plain = (v) => JSON.parse(JSON.stringify(v));
const same = (actual, expected, msg) => assert.deepEqual(plain(actual), plain(expected), msg);

function game(opts) {
  const g = loadGame(Object.assign({ upTo: 'storage' }, opts));
  g.S = g.KZ.store;
  g.stored = () => {
    const text = g.window.localStorage.getItem(KEY);
    return text === null ? null : JSON.parse(text);
  };
  return g;
}

describe('load', () => {
  test('nothing stored: the default record, and nothing written until a change', () => {
    const g = game();
    const r = g.S.get();
    assert.equal(r.onboarded, false);
    assert.equal(r.unlocked, 1);
    assert.equal(r.stars, 0);
    same(r.seenChars, ['kedi', 'kopek', 'tavsan']);
    same(r.child, { name: '', companion: 'kedi' });
    same(r.settings, Object.fromEntries(g.S.SETTINGS.map((row) => [row.name, row.dflt])), 'each setting at its default');
    assert.equal(r.settings.passPct, 70);
    assert.equal(r.created, g.clock.now);
    assert.equal(g.S.get(), r, 'get keeps returning the same record');
    assert.equal(g.stored(), null);
    g.S.addTime(5);
    assert.equal(g.stored().days[g.S.dateKey()].sec, 5);
  });

  test('settings and child are merged member by member; old speech settings reset the rate', () => {
    const cases = [
      // stored settings, expected rate, why
      [{ audioV: 1, rate: 0.7 }, 1, 'older speech settings'],
      [{ audioV: '2', rate: 0.7 }, 1, 'a version that is not the number 2'],
      [{ rate: 0.7 }, 0.7, 'no audioV: the merge supplies 2'],
      [{ audioV: 2, rate: 1.25 }, 1.25, 'current speech settings'],
    ];
    for (const [settings, rate, why] of cases) {
      const g = game({ record: { stars: 4, settings } });
      const s = g.S.get().settings;
      assert.equal(s.rate, rate, why);
      assert.equal(s.audioV, 2, why);
    }
    const items = { 'harf:A': { c: 2, w: 1, last: 5 }, 'hece:MA': { c: 0, w: 3, last: 9 } };
    const g = game({ record: {
      stars: 4,
      child: { name: 'Ela' },
      items,
      settings: { passPct: 80, ttsMap: { M: 'mmmm' } },
      future: { kept: true },
    } });
    const r = g.S.get();
    same(r.child, { name: 'Ela', companion: 'kedi' });
    assert.equal(r.settings.passPct, 80);
    same(r.settings.ttsMap, { M: 'mmmm' });
    assert.equal(r.settings.sfx, true);
    same(r.items, items);
    same(r.future, { kept: true }, 'members the game does not know stay');
    const g2 = game({ record: { stars: 1, settings: { rate: 0.9 } } });
    same(g2.S.get().settings.ttsMap, {}, 'settings without ttsMap get an empty one');
  });

  test('unreadable storage or text that is not JSON starts fresh and keeps the text', () => {
    const g = game({ storage: { [KEY]: '{"stars": 12,' } });
    assert.equal(g.S.get().stars, 0);
    assert.equal(g.window.localStorage.getItem(KEY), '{"stars": 12,');
    for (const text of ['null', '0', 'false', '"text"', '[1,2]', '17']) {
      const h = game({ storage: { [KEY]: text } });
      const r = h.S.get();
      same(Object.keys(r), Object.keys(game().S.get()), text);
      assert.equal(r.stars, 0, text);
    }
    const blocked = game({ before: (w) => {
      w.Storage.prototype.getItem = () => { throw new w.DOMException('kapalı', 'SecurityError'); };
    } });
    assert.equal(blocked.S.load().unlocked, 1);
  });

  test('a hostile record loads to one the game can use and write back', () => {
    let deep = '0';
    for (let i = 0; i < 50000; i++) deep = '[' + deep + ']';
    const text = '{"__proto__": {"polluted": 1}, "stars": 1e308, "totalCorrect": -5, "totalWrong": "7",' +
      '"unlocked": 99, "onboarded": "yes", "version": "x", "created": -1,' +
      '"child": {"name": 42, "companion": null, "__proto__": {"polluted": 2}},' +
      '"badges": {"3": 1700000000000, "9": 1, "__proto__": 5, "2": "dün"},' +
      '"levelEase": {"1": 7, "2": -3, "3": 1.4}, "levelPlays": [1, 2],' +
      '"items": {"harf:A": {"c": "2", "w": 1e300, "last": null}, "hece:MA": 3, "__proto__": {"c": 1}},' +
      '"days": {"2026-03-10": {"sec": -10, "c": 1}, "dün": {"sec": 5}},' +
      '"history": [{"mode": 5, "c": 2, "level": "3", "passed": "yes", "deep": ' + deep + '}, 7, null],' +
      '"storiesRead": {"ari": 12, "kar": "dün"}, "seenChars": "kedi",' +
      '"settings": {"passPct": "80", "rate": 1e9, "sfx": 0, "voiceURI": {}, "ttsMap": {"M": 5, "N": "nnnn", "__proto__": "x"}},' +
      '"junk": ' + deep + '}';
    const g = game({ storage: { [KEY]: text } });
    const r = g.S.get();
    assert.equal(r.stars, 1e9);
    assert.equal(r.totalCorrect, 0);
    assert.equal(r.totalWrong, 0);
    assert.equal(r.unlocked, 7);
    assert.equal(r.onboarded, false);
    assert.equal(r.version, 1);
    assert.ok(r.created >= 0);
    same(r.child, { name: '', companion: 'kedi' });
    same(r.badges, { 3: 1700000000000 });
    same(r.levelEase, { 1: 2, 2: 0, 3: 1 });
    same(r.levelPlays, {});
    same(r.items, { 'harf:A': { c: 0, w: 1e9, last: 0 } });
    same(r.days, { '2026-03-10': { sec: 0, c: 1, w: 0, stars: 0 } });
    assert.equal(r.history.length, 1);
    const h = r.history[0];
    same([h.mode, h.c, h.level, h.passed], ['', 2, null, null]);
    same(r.storiesRead, { ari: 12 });
    same(r.seenChars, ['kedi', 'kopek', 'tavsan']);
    assert.equal(r.settings.passPct, 70);
    assert.equal(r.settings.rate, 10);
    assert.equal(r.settings.sfx, true);
    assert.equal(r.settings.voiceURI, '');
    same(r.settings.ttsMap, { N: 'nnnn' });
    // Nothing reached a prototype, in the page or in the record.
    assert.equal(g.window.Object.prototype.polluted, undefined);
    assert.equal({}.polluted, undefined);
    assert.equal(Object.getPrototypeOf(r), g.window.Object.prototype);
    assert.equal(Object.getPrototypeOf(r.child), g.window.Object.prototype);
    assert.equal(Object.getPrototypeOf(r.items), g.window.Object.prototype);
    // The game goes on: counting works and the record can be written and read back.
    g.S.recordAnswer('harf', 'A', true);
    assert.equal(r.items['harf:A'].c, 1);
    same(g.S.addStars(1), []);
    assert.deepEqual(g.logs.warn, []);
    const back = g.stored();
    assert.equal(back.totalCorrect, 1);
    assert.ok(JSON.stringify(back).length < 20000, 'the nesting was cut');
    JSON.parse(g.S.exportData());
  });
});

describe('save', () => {
  test('the stored text is plain ASCII and reads back to the very same record', () => {
    const g = game();
    const r = g.S.get();
    // Turkish letters, a two-part emoji, a lone surrogate, the line separators
    // JavaScript once choked on, DEL, a quote and a backslash.
    r.child.name = 'Şükrü Ğİıöç 🐱 \ud800 \u2028\u2029 \u007f "\\';
    g.S.recordAnswer('kelime', 'ÇİÇEK', true);
    g.S.addHistory({ mode: 'Seviye 4: Şıkır şıkır', c: 1, w: 0, total: 1, sec: 3, passed: true, stars: 1 });
    const text = g.window.localStorage.getItem(KEY);
    assert.match(text, /^[\x20-\x7e]*$/);
    assert.ok(text.includes('\\u015e'), 'Ş is written as an escape');
    same(JSON.parse(text), r);
    const again = game({ storage: { [KEY]: text } });
    same(again.S.get(), r);
  });

  test('a record made mostly of Turkish letters is written as it is, never six times longer', () => {
    const g = game();
    const r = g.S.get();
    r.child.name = 'ş'.repeat(100000);
    g.S.save();
    const text = g.window.localStorage.getItem(KEY);
    assert.ok(text.length < 2 * 100000, 'stored length ' + text.length);
    same(JSON.parse(text), r);
  });
});

describe('counting', () => {
  test('recordAnswer counts the item, the day and the totals, and writes', () => {
    const g = game();
    g.S.recordAnswer('hece', 'MA', true);
    g.clock.tick(1000);
    g.S.recordAnswer('hece', 'MA', false);
    g.S.recordAnswer('cumle', 'BU BİR ELMA.', false);
    g.S.recordAnswer('genel', '-', true);
    const r = g.stored();
    same(r.items['hece:MA'], { c: 1, w: 1, last: g.clock.now });
    same(r.items['cumle:BU BİR ELMA.'], { c: 0, w: 1, last: g.clock.now });
    same(r.items['genel:-'], { c: 1, w: 0, last: g.clock.now });
    same([r.totalCorrect, r.totalWrong], [2, 2]);
    same(r.days[g.S.dateKey()], { sec: 0, c: 2, w: 2, stars: 0 });
  });

  test('answers, stars and time are counted to the local day on which they happen', () => {
    const g = game({ now: new Date(2026, 2, 10, 23, 59, 57).getTime() });
    g.S.recordAnswer('harf', 'A', true);
    g.S.addStars(1);
    g.S.addTime(5);
    g.clock.tick(5000);
    g.S.recordAnswer('harf', 'A', false);
    g.S.addStars(2);
    g.S.addTime(5);
    const days = g.stored().days;
    same(Object.keys(days), ['2026-03-10', '2026-03-11']);
    same(days['2026-03-10'], { sec: 5, c: 1, w: 0, stars: 1 });
    same(days['2026-03-11'], { sec: 5, c: 0, w: 1, stars: 2 });
    assert.equal(g.stored().stars, 3);
  });

  test('dateKey writes the local date with two-digit month and day; day creates an empty entry', () => {
    const g = game();
    assert.equal(g.S.dateKey(new Date(2026, 2, 5, 0, 0, 1).getTime()), '2026-03-05');
    assert.equal(g.S.dateKey(new Date(2026, 11, 31, 23, 59, 59)), '2026-12-31');
    assert.equal(g.S.dateKey(), g.S.dateKey(g.clock.now));
    same(g.S.day('2026-01-02'), { sec: 0, c: 0, w: 0, stars: 0 });
    assert.equal(g.S.day('2026-01-02'), g.S.get().days['2026-01-02']);
    assert.equal(g.stored(), null, 'day does not write by itself');
  });

  test('history: newest first, t first and set now unless given, at most 400', () => {
    const g = game();
    for (let i = 1; i <= 401; i++) {
      g.S.addHistory({ mode: 'Tur ' + i, level: null, c: i, w: 0, total: 10, sec: 60, passed: null, stars: 1 });
      g.clock.tick(1000);
    }
    const h = g.stored().history;
    assert.equal(h.length, 400);
    assert.equal(h[0].mode, 'Tur 401');
    assert.equal(h[399].mode, 'Tur 2', 'the oldest entry was dropped');
    assert.equal(Object.keys(h[0])[0], 't');
    assert.equal(h[0].t, g.clock.now - 1000);
    g.S.addHistory({ mode: 'Hikâye: Arı Vız Vız', t: 5, c: 1, w: 0, total: 1, sec: 20, stars: 3 });
    const top = g.S.get().history[0];
    assert.equal(top.t, 5);
    assert.equal(Object.keys(top)[0], 't');
    assert.ok(!('level' in top) && !('passed' in top));
    assert.equal(g.S.get().history.length, 400);
  });
});

describe('companions', () => {
  const ids = (list) => list.map((c) => c.id);

  test('each threshold crossing announces once, in table order', () => {
    const g = game({ record: { stars: 19 } });
    same(ids(g.S.addStars(1)), ['tilki']);
    assert.ok(g.S.get().seenChars.includes('tilki'));
    same(ids(g.S.addStars(1)), [], 'already available');
    same(ids(g.S.addStars(23)), [], 'panda needs 45');
    assert.equal(g.S.get().stars, 44);
    same(ids(g.S.addStars(5)), ['panda']);
    same(ids(g.S.addStars(100)), ['baykus', 'aslan']);
    same(g.stored().seenChars, ['kedi', 'kopek', 'tavsan', 'tilki', 'panda', 'baykus', 'aslan']);
    assert.equal(g.stored().days[g.S.dateKey()].stars, 130);
  });

  test('a companion already seen is never announced again', () => {
    const g = game({ record: { stars: 19, seenChars: ['kedi', 'kopek', 'tavsan', 'tilki'] } });
    same(ids(g.S.addStars(1)), []);
    const big = game({ record: { stars: 500 } });
    same(ids(big.S.addStars(1)), [], 'every companion was available before');
    same(ids(big.S.addStars(100)), []);
  });
});

describe('reset, backup and restore', () => {
  function played() {
    const g = game({ record: {
      stars: 30, onboarded: true, unlocked: 4, child: { name: 'Ela', companion: 'tilki' },
      settings: { passPct: 90, rate: 0.8, voiceURI: 'tr-voice', lowercase: true, ttsMap: { M: 'mmmm' } },
    } });
    g.S.get().levelEase['3'] = 1;
    g.S.get().levelEase['1'] = 0;
    g.S.get().badges['2'] = 7;
    g.S.get().badges['1'] = 5;
    g.S.recordAnswer('harf', 'A', true);
    g.S.addHistory({ mode: 'Seviye 1', level: 1, c: 8, w: 2, total: 10, sec: 90, passed: true, stars: 8 });
    return g;
  }

  test('reset starts over and keeps every setting', () => {
    const g = played();
    const settings = plain(g.S.get().settings);
    g.clock.tick(60000);
    g.S.reset();
    const r = g.stored();
    same(r.settings, settings);
    same([r.stars, r.onboarded, r.unlocked, r.child.name, r.child.companion], [0, false, 1, '', 'kedi']);
    same([r.items, r.history, r.badges, r.storiesRead], [{}, [], {}, {}]);
    same(r.seenChars, ['kedi', 'kopek', 'tavsan']);
    assert.equal(r.created, g.clock.now);
  });

  test('export: members in table order, levels ascending, one space per level, and it restores', () => {
    const g = played();
    const r = g.S.get();
    // A screen that rebuilt members out of order must not change the file.
    r.settings = Object.assign({ ttsMap: r.settings.ttsMap }, r.settings);
    r.extra = 1;
    const text = g.S.exportData();
    const back = JSON.parse(text);
    same(Object.keys(back), ['version', 'created', 'child', 'onboarded', 'stars', 'totalCorrect',
      'totalWrong', 'unlocked', 'badges', 'levelEase', 'levelPlays', 'items', 'days', 'history',
      'storiesRead', 'seenChars', 'settings', 'extra']);
    same(Object.keys(back.settings), g.S.SETTINGS.map((row) => row.name), 'the settings table\'s order');
    same(Object.keys(back.badges), ['1', '2']);
    same(Object.keys(back.levelEase), ['1', '3']);
    assert.equal(Object.keys(back.history[0])[0], 't');
    assert.match(text, /^\{\n "version": 1,\n "created": \d+,\n "child": \{\n  "name": "Ela",/);
    assert.match(text, /\n "seenChars": \[\n  "kedi",\n/);

    const fresh = game();
    fresh.S.importData(text);
    same(fresh.S.get(), back);
    same(fresh.stored(), back);
  });

  // Everything in storage, as text: a refused backup leaves every record byte-identical.
  const dump = (g) => {
    const ls = g.window.localStorage;
    const out = {};
    for (let i = 0; i < ls.length; i++) out[ls.key(i)] = ls.getItem(ls.key(i));
    return out;
  };
  const NOT_BACKUP = 'Bu dosya bir Kipra Zunto yedeği değil ya da yarım kalmış.';
  const INVALID = 'Geçersiz yedek dosyası';
  // Stands for 1e999 in a text made by JSON.stringify, which cannot write it.
  const INF = '__1e999__';
  const withInf = (text) => text.split(JSON.stringify(INF)).join('1e999');

  // A backup with every member the game writes, each map and list filled.
  function fullBackup() {
    const g = played();
    g.S.addStars(12);
    g.S.countLevelPlay(2);
    g.S.markStoryRead('ela-kedi');
    return JSON.parse(g.S.exportData());
  }

  // Every member of the backup (and of what it holds) given each value of another
  // kind that could stand in its place: [path, text of the backup].
  function wrongKinds(full) {
    const out = [];
    const others = (v) => {
      if (typeof v === 'number') return [String(v), INF, '-' + INF, null, true];
      if (typeof v === 'boolean') return [String(v), 1, null];
      if (typeof v === 'string') return [5, null, [v]];
      if (Array.isArray(v)) return [{}, 'x', null];
      return [[], 'x', 7, null];
    };
    // A history entry's level and verdict are null for a practice round.
    const nullable = (path) => path[0] === 'history' && ['level', 'passed'].includes(path[2]);
    const walk = (v, path) => {
      if (path.length) {
        for (const o of others(v).filter((x) => x !== null || !nullable(path))) {
          const copy = JSON.parse(JSON.stringify(full));
          let at = copy;
          for (const k of path.slice(0, -1)) at = at[k];
          at[path[path.length - 1]] = o === '-' + INF ? INF : o;
          let text = withInf(JSON.stringify(copy));
          if (o === '-' + INF) text = text.replace('1e999', '-1e999');
          out.push([path.join('.') + ' = ' + (o === '-' + INF ? '-1e999' : withInf(JSON.stringify(o))), text]);
        }
      }
      if (v !== null && typeof v === 'object') Object.keys(v).forEach((k) => walk(v[k], path.concat(k)));
    };
    walk(full, []);
    return out;
  }

  test('a backup is refused whole when a member the game writes holds a value of another kind; nothing changes', () => {
    const full = fullBackup();
    // The table in the store must know every member a record has: the backup
    // used here holds them all, each map and list filled.
    const defaults = game().S.get();
    same(Object.keys(full), Object.keys(defaults));
    same(Object.keys(full.child), Object.keys(defaults.child));
    same(Object.keys(full.settings), Object.keys(defaults.settings));
    for (const m of ['badges', 'levelEase', 'levelPlays', 'items', 'days', 'history', 'storiesRead', 'seenChars']) {
      assert.ok(Object.keys(full[m]).length > 0, m + ' is filled');
    }
    same(Object.keys(full.history[0]), ['t', 'mode', 'level', 'c', 'w', 'total', 'sec', 'passed', 'stars']);
    assert.ok(Object.keys(full.settings.ttsMap).length > 0);

    const cases = wrongKinds(full).concat([
      ['numbers written as text, as a spreadsheet would', JSON.stringify(full).replace(/:(-?[\d.]+)(?=[,}])/g, ':"$1"')],
      ['stars as text', JSON.stringify({ stars: '250' })],
      ['stars 1e999', '{"stars": 1e999}'],
    ]);
    assert.ok(cases.length > 150, cases.length + ' cases');
    const g = played();
    const rec = g.S.get();
    const before = dump(g);
    const family = (text) => '{"format": "kipra-zunto-aile", "version": 1, "children": [' +
      JSON.stringify(full) + ', ' + text + ']}';
    for (const [what, text] of cases) {
      assert.throws(() => g.S.readBackup(text), { message: INVALID }, what);
      assert.throws(() => g.S.importData(text), { message: INVALID }, what);
      assert.throws(() => g.S.importAsChild(text), { message: INVALID }, what);
      assert.throws(() => g.S.importFamily(family(text)), { message: INVALID }, 'in a household: ' + what);
      assert.equal(g.S.get(), rec, what);
      assert.deepEqual(dump(g), before, what);
    }
    // The same backup with its members of the right kind is taken, and so is a
    // household of two of them.
    g.S.importData(JSON.stringify(full));
    same(g.stored(), full);
    g.S.importFamily(family(JSON.stringify(full)));
    assert.equal(g.S.children().length, 3);
  });

  test('what a backup may hold: members absent, values out of range, null where the game writes it, members unknown', () => {
    const cases = [
      // [backup, what the stored record must hold]
      [{ stars: 3 }, (r) => same([r.stars, r.unlocked, r.items, r.history, r.seenChars], [3, 1, {}, [], ['kedi', 'kopek', 'tavsan']])],
      [{ stars: -4, unlocked: 12, totalCorrect: 2.6 }, (r) => same([r.stars, r.unlocked, r.totalCorrect], [0, 7, 3])],
      [{ stars: 1, history: [{ t: 1, mode: 'Serbest', level: null, passed: null }, { mode: 'Hikâye: Ela' }] },
        (r) => same([r.history[0].level, r.history[0].passed, r.history[1].c], [null, null, 0])],
      [{ stars: 1, child: { name: 'Ela' }, settings: { passPct: 80 } },
        (r) => same([r.child.companion, r.settings.passPct, r.settings.sfx], ['kedi', 80, true])],
      [{ stars: 1, badges: { 9: 5 }, items: { 'harf:A': { c: 2 } } },
        (r) => same([r.badges, r.items], [{}, { 'harf:A': { c: 2, w: 0, last: 0 } }])],
      [{ stars: 1, future: { a: ['1', true] }, child: { name: 'Ela', hat: 'kırmızı' } },
        (r) => same([r.future, r.child.hat], [{ a: ['1', true] }, 'kırmızı'])],
    ];
    for (const [backup, want] of cases) {
      const g = played();
      g.S.importData(JSON.stringify(backup));
      want(g.stored());
      same(g.S.get(), g.stored(), JSON.stringify(backup));
    }
  });

  test('text that is not JSON is refused in the game\'s words, and a refused write says the device is full', () => {
    const g = played();
    const before = dump(g);
    const rec = g.S.get();
    const cases = [
      ['{"stars": 3', NOT_BACKUP],
      ['', NOT_BACKUP],
      ['   ', NOT_BACKUP],
      ['{"stars": 3,}', NOT_BACKUP],
      ['\u00ff\u00fePK\u0003\u0004', NOT_BACKUP],
      ['[{"stars": 3}]', INVALID],
      ['{"yildiz": 3}', INVALID],
      ['null', INVALID],
      ['"stars"', INVALID],
      [JSON.stringify({ format: 'kipra-zunto-aile', version: 1, children: [] }), INVALID],
    ];
    for (const [text, message] of cases) {
      assert.throws(() => g.S.importData(text), { message }, JSON.stringify(text));
      assert.equal(g.S.get(), rec, text);
      assert.deepEqual(dump(g), before, text);
    }
    // A good backup that storage refuses: the record stays as it was.
    const restore = failWrites(g.window);
    for (const op of ['importData', 'importAsChild']) {
      assert.throws(() => g.S[op]('{"stars": 3}'), { message: 'Yedek yüklenemedi: cihazda yer yok.' }, op);
    }
    restore();
    assert.equal(g.S.get(), rec);
    assert.deepEqual(dump(g), before);
  });

  test('a backup holding only stars gives a default record with those stars', () => {
    const g = played();
    const old = g.S.get();
    g.S.importData('{"stars": 3}');
    const r = g.S.get();
    assert.notEqual(r, old);
    same([r.stars, r.onboarded, r.unlocked, r.child.name], [3, false, 1, '']);
    same(r.settings.ttsMap, {}, 'settings are part of the backup, not kept');
    assert.equal(g.stored().stars, 3);
    // Imported with 500 stars, no companion is ever announced.
    g.S.importData('{"stars": 500, "settings": {"audioV": 1, "rate": 0.6}}');
    assert.equal(g.S.get().settings.rate, 1);
    same(g.S.addStars(3), []);
  });
});

describe('failed writes', () => {
  test('a full storage logs the warning, play goes on, and the next change writes everything', () => {
    const g = game();
    const restore = failWrites(g.window);
    assert.doesNotThrow(() => {
      g.S.recordAnswer('harf', 'B', true);
      g.S.addStars(20);
      g.S.addTime(5);
      g.S.addHistory({ mode: 'x' });
      g.S.reset();
      g.S.save();
    });
    assert.equal(g.logs.warn.length, 6);
    assert.ok(g.logs.warn.every((w) => w.startsWith('Kayıt yapılamadı')), g.logs.warn[0]);
    assert.ok(g.logs.warn[0].includes('QuotaExceededError') || g.logs.warn[0].includes('Depolama dolu'));
    assert.equal(g.stored(), null);
    restore();
    g.S.get().stars = 4;
    g.S.addTime(5);
    same([g.stored().stars, g.stored().days[g.S.dateKey()].sec], [4, 5]);
  });

  test('a record a screen damaged still counts and saves', () => {
    const g = game();
    const r = g.S.get();
    r.items = null;
    r.days = 'x';
    r.history = {};
    r.seenChars = null;
    r.stars = 'viele';
    g.S.recordAnswer('harf', 'A', true);
    same(g.S.addStars(20).map((c) => c.id), ['tilki']);
    g.S.addHistory({ mode: 'x' });
    g.S.addTime(5);
    // Amounts that are not numbers count as nothing.
    same(g.S.addStars(undefined), []);
    g.S.addTime('beş');
    const back = g.stored();
    assert.equal(back.days[g.S.dateKey()].sec, 5);
    same(back.items['harf:A'].c, 1);
    assert.equal(back.stars, 20);
    assert.equal(back.history.length, 1);
    assert.deepEqual(g.logs.warn, []);
  });
});
