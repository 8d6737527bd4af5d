'use strict';
// Several children on one computer: where each child's record lives, the list
// of children and its repair, adding, switching and deleting, and that no
// operation, failed or not, touches another child's record.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, failWrites } = require('../helpers/game');

const KEY = 'kipraZunto.v1';
const LIST = 'kipraZunto.children';

function game(storage) {
  const g = loadGame({ upTo: 'storage', storage });
  g.S = g.KZ.store;
  g.ls = g.window.localStorage;
  // Everything in storage, as text.
  g.dump = () => {
    const out = {};
    for (let i = 0; i < g.ls.length; i++) out[g.ls.key(i)] = g.ls.getItem(g.ls.key(i));
    return out;
  };
  // The page's own arrays belong to its realm; compare their JSON.
  g.kids = () => JSON.parse(JSON.stringify(g.S.children()));
  g.stored = (key) => JSON.parse(g.ls.getItem(key));
  g.list = () => g.stored(LIST);
  // A fresh page on the same storage, as after closing and opening the game.
  g.reopen = () => game(g.dump());
  return g;
}

const rec = (name, extra) => JSON.stringify(Object.assign({
  onboarded: true, stars: 5, child: { name, companion: 'kedi' }, settings: { passPct: 80 },
}, extra));

test('one child: the record stays under its key and no list is ever written', () => {
  const g = game({ [KEY]: rec('Ela') });
  assert.deepEqual(g.kids().map((c) => [c.id, c.name, c.current]), [['', 'Ela', true]]);
  g.S.recordAnswer('harf', 'A', true);
  g.S.setChild('Elif');
  assert.deepEqual(Object.keys(g.dump()), [KEY]);
  assert.equal(g.stored(KEY).child.name, 'Elif');
  // Nothing stored at all is the first child on a first start.
  const fresh = game({});
  assert.deepEqual(fresh.kids().map((c) => c.id), ['']);
  assert.equal(fresh.S.get().onboarded, false);
});

test('adding, switching and deleting: each child keeps its own key, the others stay byte-identical', () => {
  const g = game({ [KEY]: rec('Ela') });
  const first = g.ls.getItem(KEY);
  const id = g.S.addChild();
  assert.match(id, /^[a-z0-9]{1,12}$/);
  // The new child is current, starts at the welcome screen, keeps the adult's settings.
  assert.equal(g.S.currentChild(), id);
  assert.equal(g.S.get().onboarded, false);
  assert.equal(g.S.get().stars, 0);
  assert.equal(g.S.get().settings.passPct, 80);
  assert.equal(g.stored(KEY + '.' + id).onboarded, false);
  assert.equal(g.ls.getItem(KEY), first);
  assert.deepEqual(g.list(), {
    version: 1, last: id,
    children: [{ id: '', name: 'Ela', companion: 'kedi' }, { id, name: '', companion: 'kedi' }],
  });
  // The welcome screen names the child: the list follows its record.
  g.S.setChild('Ege', 'tilki');
  g.S.setOnboarded(true);
  assert.deepEqual(g.list().children[1], { id, name: 'Ege', companion: 'tilki' });
  assert.equal(g.ls.getItem(KEY), first);

  // Reopened, the last player is current; switching loads the other record.
  const h = g.reopen();
  assert.equal(h.S.currentChild(), id);
  assert.equal(h.S.get().child.name, 'Ege');
  const second = h.ls.getItem(KEY + '.' + id);
  assert.equal(h.S.useChild('').child.name, 'Ela');
  assert.equal(h.S.get().stars, 5);
  assert.equal(h.list().last, '');
  h.S.recordAnswer('harf', 'B', false);
  assert.equal(h.ls.getItem(KEY + '.' + id), second);
  assert.notEqual(h.ls.getItem(KEY), first);

  // The child now playing cannot be deleted; another one can, record and all.
  assert.throws(() => h.S.removeChild(''), { message: 'Şu an oynayan çocuk silinemez.' });
  assert.throws(() => h.S.removeChild('yok'), { message: 'Böyle bir çocuk yok.' });
  const kept = h.ls.getItem(KEY);
  h.S.removeChild(id);
  assert.equal(h.ls.getItem(KEY + '.' + id), null);
  assert.equal(h.ls.getItem(KEY), kept);
  assert.deepEqual(h.kids().map((c) => c.id), ['']);
});

test('deleting the first child frees its key; the one child left starts as a single child', () => {
  const g = game({ [KEY]: rec('Ela') });
  const id = g.S.addChild();
  g.S.setChild('Ege');
  const second = g.ls.getItem(KEY + '.' + id);
  g.S.removeChild('');
  assert.equal(g.ls.getItem(KEY), null);
  assert.equal(g.ls.getItem(KEY + '.' + id), second);
  // Even without its list, the one record left is found and played.
  for (const list of [g.ls.getItem(LIST), null]) {
    const storage = { [KEY + '.' + id]: second };
    if (list !== null) storage[LIST] = list;
    const h = game(storage);
    assert.deepEqual(h.kids().map((c) => [c.id, c.name]), [[id, 'Ege']]);
    assert.equal(h.S.currentChild(), id);
    h.S.recordAnswer('harf', 'A', true);
    assert.equal(h.ls.getItem(KEY), null);
    assert.equal(h.stored(KEY + '.' + id).totalCorrect, 1);
  }
});

test('a damaged or missing list is rebuilt from the records present, never dropping one', () => {
  const records = {
    [KEY]: rec('Ela', { created: 3 }),
    [KEY + '.bbb']: rec('Ege', { created: 2 }),
    [KEY + '.aaa']: rec('Can', { created: 1 }),
  };
  const good = { version: 1, last: 'aaa', children: [
    { id: 'bbb', name: 'Ege', companion: 'kedi' }, { id: '', name: 'Ela', companion: 'kedi' },
    { id: 'aaa', name: 'Can', companion: 'kedi' }] };
  const byAge = ['', 'aaa', 'bbb'];
  const cases = [
    // [what, list text (undefined: none), ids expected in order, current]
    ['missing', undefined, byAge, ''],
    ['not JSON', '{"children": [', byAge, ''],
    ['a list instead of an object', '[1, 2]', byAge, ''],
    ['children not a list', '{"children": 5, "last": "aaa"}', byAge, 'aaa'],
    ['intact', JSON.stringify(good), ['bbb', '', 'aaa'], 'aaa'],
    ['one child left out', JSON.stringify({ last: 'bbb', children: good.children.slice(0, 2) }), ['bbb', '', 'aaa'], 'bbb'],
    ['a child with no record, a repeated one, a hostile id', JSON.stringify({ last: 'zzz', children: [
      { id: 'zzz', name: 'Hayalet' }, { id: 'aaa', name: 5 }, { id: 'aaa' }, { id: '../x' }, null] }),
    ['aaa', '', 'bbb'], 'aaa'],
  ];
  for (const [what, list, ids, cur] of cases) {
    const storage = Object.assign({}, records);
    if (list !== undefined) storage[LIST] = list;
    const g = game(storage);
    const before = g.dump();
    assert.deepEqual(g.kids().map((c) => c.id), ids, what);
    assert.equal(g.S.currentChild(), cur, what);
    assert.equal(g.S.get().child.name, JSON.parse(records[g.S.childKey(cur)]).child.name, what);
    // Loading writes nothing.
    assert.deepEqual(g.dump(), before, what);
    // The next change writes the repaired list, with every child in it.
    g.S.addTime(5);
    assert.deepEqual(g.list().children.map((c) => c.id), ids, what);
    assert.deepEqual(g.list().children.find((c) => c.id === 'bbb').name, 'Ege', what);
  }
});

// Ela (the first child, current) and Ege, added after her.
function elaAndEge() {
  const g = game({ [KEY]: rec('Ela') });
  const id = g.S.addChild();
  g.S.setChild('Ege');
  g.S.useChild('');
  return { g, id };
}

test('a refused write leaves the list and every record as they were, and says so', () => {
  const cases = [
    // [what, which keys refuse (null: all), operation, message]
    ['add, all writes refused', null, (g) => g.S.addChild(), 'Çocuk eklenemedi: kayıt yapılamadı.'],
    ['add, only the list refused', (k) => k === LIST, (g) => g.S.addChild(), 'Çocuk eklenemedi: kayıt yapılamadı.'],
    ['switch', null, (g, id) => g.S.useChild(id), 'Çocuk değiştirilemedi: kayıt yapılamadı.'],
    ['delete, the list refused: the record is put back', (k) => k === LIST, (g, id) => g.S.removeChild(id),
      'Çocuk silinemedi: kayıt yapılamadı.'],
  ];
  for (const [what, which, op, message] of cases) {
    const { g, id } = elaAndEge();
    const before = g.dump();
    const kids = g.kids();
    const restore = failWrites(g.window, which);
    assert.throws(() => op(g, id), { message }, what);
    restore();
    assert.deepEqual(g.dump(), before, what);
    assert.deepEqual(g.kids(), kids, what);
    assert.equal(g.S.currentChild(), '', what);
    assert.equal(g.S.get().child.name, 'Ela', what);
  }
  // The first child of a fresh start was never written: a failed add takes back
  // the record it wrote for it too.
  const g = game({});
  const restore = failWrites(g.window, (k) => k === LIST);
  assert.throws(() => g.S.addChild(), { message: 'Çocuk eklenemedi: kayıt yapılamadı.' });
  restore();
  assert.deepEqual(g.dump(), {});
});

test('two children playing in turn: each one\'s statistics stay in its own record', () => {
  const g = game({ [KEY]: rec('Ela') });
  g.S.recordAnswer('harf', 'A', true);
  g.S.recordAnswer('harf', 'A', true);
  g.S.addStars(3);
  const id = g.S.addChild();
  g.S.setOnboarded(true);
  g.S.recordAnswer('harf', 'A', false);
  g.S.recordAnswer('hece', 'MA', false);
  g.S.addHistory({ mode: 'Deneme', c: 0, w: 2 });
  g.S.useChild('');
  g.S.recordAnswer('harf', 'A', true);
  g.S.useChild(id);
  g.S.addTime(5);

  const a = g.stored(KEY);
  const b = g.stored(KEY + '.' + id);
  assert.deepEqual([a.totalCorrect, a.totalWrong, a.stars, a.items['harf:A'].c, a.items['harf:A'].w], [3, 0, 8, 3, 0]);
  assert.equal(a.history.length, 0);
  assert.deepEqual([b.totalCorrect, b.totalWrong, b.stars, b.items['harf:A'].w, b.items['hece:MA'].w], [0, 2, 0, 1, 1]);
  assert.equal(b.history.length, 1);
  assert.equal(a.items['hece:MA'], undefined);
  const today = g.S.dateKey();
  assert.equal(b.days[today].sec, 5);
  assert.equal(a.days[today].sec, 0);
  // A backup restored and a reset act on the child now playing only.
  const aText = g.ls.getItem(KEY);
  g.S.importData(JSON.stringify({ stars: 40, child: { name: 'Ege', companion: 'aslan' } }));
  assert.equal(g.stored(KEY + '.' + id).stars, 40);
  assert.equal(g.list().children[1].companion, 'aslan');
  g.S.reset();
  assert.equal(g.stored(KEY + '.' + id).stars, 0);
  assert.equal(g.ls.getItem(KEY), aText);
});

test('at most 8 children: the ninth is refused and nothing changes', () => {
  const g = game({ [KEY]: rec('Ela') });
  for (let i = 1; i < g.S.CHILD_MAX; i++) g.S.addChild();
  assert.equal(g.kids().length, 8);
  assert.equal(new Set(g.kids().map((c) => c.id)).size, 8);
  const before = g.dump();
  assert.throws(() => g.S.addChild(), { message: 'En fazla 8 çocuk eklenebilir.' });
  assert.deepEqual(g.dump(), before);
  assert.equal(Object.keys(before).filter((k) => k.startsWith(KEY)).length, 8);
});

test('switching writes the current record first: after a refused write, nothing earned is lost', () => {
  const g = game({ [KEY]: rec('Ela') });
  const id = g.S.addChild();
  g.S.setChild('Ege');
  g.S.setOnboarded(true);
  g.S.useChild('');
  // Storage is full: the stars are kept in memory only.
  const restore = failWrites(g.window);
  g.S.addStars(50);
  assert.equal(g.stored(KEY).stars, 5);
  const before = g.dump();
  assert.throws(() => g.S.useChild(id), { message: 'Çocuk değiştirilemedi: kayıt yapılamadı.' });
  // The switch did not happen: Ela plays on with her 55 stars.
  assert.equal(g.S.currentChild(), '');
  assert.equal(g.S.get().stars, 55);
  assert.deepEqual(g.dump(), before);
  restore();
  // Storage has room again: away to Ege and back, the 55 stars are in storage.
  g.S.useChild(id);
  assert.equal(g.stored(KEY).stars, 55);
  g.S.useChild('');
  assert.equal(g.S.get().stars, 55);
  assert.equal(g.reopen().S.get().stars, 55);
});

test('deleting: a refused removal or list write leaves the child fully there, an unrecoverable one fully gone', () => {
  // The record cannot be removed: the list keeps the child and the adult is told.
  {
    const { g, id } = elaAndEge();
    const before = g.dump();
    const orig = g.window.Storage.prototype.removeItem;
    g.window.Storage.prototype.removeItem = () => { throw new g.window.DOMException('kilitli', 'SecurityError'); };
    assert.throws(() => g.S.removeChild(id), { message: 'Çocuk silinemedi: kayıt yapılamadı.' });
    g.window.Storage.prototype.removeItem = orig;
    assert.deepEqual(g.dump(), before);
    assert.deepEqual(g.reopen().kids().map((c) => c.name), ['Ela', 'Ege']);
  }
  // The record is gone and storage refuses every write, so it cannot be put
  // back: the child is gone now and after a restart, not half there.
  {
    const { g, id } = elaAndEge();
    const restore = failWrites(g.window);
    g.S.removeChild(id);
    restore();
    assert.equal(g.ls.getItem(KEY + '.' + id), null);
    assert.deepEqual(g.kids().map((c) => c.name), ['Ela']);
    const h = g.reopen();
    assert.deepEqual(h.kids().map((c) => c.name), ['Ela']);
    // The stale entry is gone from the list written next.
    h.S.addChild();
    assert.deepEqual(h.list().children.map((c) => c.name), ['Ela', '']);
  }
});

test('"apply to every child" copies the adult\'s settings into every record; a refused write takes them all back', () => {
  const g = game({ [KEY]: rec('Ela') });
  const b = g.S.addChild();
  const c = g.S.addChild();
  g.S.useChild('');
  g.S.setSetting('passPct', 90);
  g.S.setSetting('rate', 0.75);
  g.S.setSetting('lowercase', true);
  g.S.setSetting('voiceURI', 'emel');
  g.S.setLetterSound('M', 'mmm');
  const want = g.stored(KEY).settings;
  const before = g.dump();
  const restore = failWrites(g.window, (k) => k === KEY + '.' + c);
  assert.throws(() => g.S.applySettingsToAll(), { message: 'Ayarlar uygulanamadı: kayıt yapılamadı.' });
  restore();
  assert.deepEqual(g.dump(), before);
  g.S.applySettingsToAll();
  for (const id of [b, c]) {
    const r = g.stored(KEY + '.' + id);
    assert.deepEqual(r.settings, want, id);
    // Only the settings: the rest of the record is the child's own.
    assert.equal(r.onboarded, false);
  }
  assert.equal(g.ls.getItem(KEY), before[KEY]);
});

test('household backup: every record and the order; restored after the children present, up to eight', () => {
  const g = game({ [KEY]: rec('Ela', { history: [{ t: 3, mode: 'Seviye 1' }] }) });
  const ege = g.S.addChild();
  g.S.setChild('Ege', 'tilki');
  g.S.addStars(3);
  g.S.useChild('');
  const text = g.S.exportFamily();
  const file = JSON.parse(text);
  assert.equal(file.format, 'kipra-zunto-aile');
  assert.deepEqual(file.children.map((r) => r.child.name), ['Ela', 'Ege']);
  // Each record is exactly what that child's own backup holds.
  assert.equal(JSON.stringify(file.children[0], null, 1), g.S.exportData());
  g.S.useChild(ege);
  assert.equal(JSON.stringify(file.children[1], null, 1), g.S.exportData());
  assert.equal(g.S.readBackup(text).family, true);
  assert.equal(g.S.readBackup(g.S.exportData()).family, false);

  // A fresh computer whose only child was welcomed but never played: the file's
  // first child takes that record's place, no empty child is left.
  const fresh = game({ [KEY]: rec('', { stars: 0 }) });
  assert.equal(fresh.S.importFamily(text), 2);
  assert.deepEqual(fresh.kids().map((c) => c.name), ['Ela', 'Ege']);
  const [, egeId] = fresh.kids().map((c) => c.id);
  assert.deepEqual(fresh.stored(KEY), g.stored(KEY));
  assert.deepEqual(fresh.stored(KEY + '.' + egeId), g.stored(KEY + '.' + ege));
  assert.equal(fresh.S.get().child.name, 'Ela');
  assert.deepEqual(fresh.reopen().kids().map((c) => c.name), ['Ela', 'Ege']);

  // A child who has played is never taken over: the file's children come after.
  const played = game({ [KEY]: rec('Can') });
  played.S.importFamily(text);
  assert.deepEqual(played.kids().map((c) => c.name), ['Can', 'Ela', 'Ege']);
  assert.equal(played.S.get().child.name, 'Can');

  // More than fit: refused, naming how many fit, nothing added.
  const six = game({ [KEY]: rec('A') });
  for (let i = 0; i < 5; i++) six.S.addChild();
  const before = six.dump();
  const three = JSON.stringify({ format: 'kipra-zunto-aile', version: 1, children: [file.children[0], file.children[1], file.children[0]] });
  assert.throws(() => six.S.importFamily(three),
    { message: 'Yedekte 3 çocuk var; bu bilgisayara en fazla 2 çocuk daha eklenebilir. Hiçbiri eklenmedi.' });
  assert.deepEqual(six.dump(), before);
  six.S.importFamily(text);
  assert.equal(six.kids().length, 8);

  // A damaged household file is refused whole.
  for (const bad of [{ format: 'kipra-zunto-aile', children: [] }, { format: 'kipra-zunto-aile', children: [{ stars: 1 }, 5] },
    { format: 'baska', children: [{ stars: 1 }] }]) {
    assert.throws(() => fresh.S.importFamily(JSON.stringify(bad)), { message: 'Geçersiz yedek dosyası' });
  }
  // A refused write adds no one and keeps the record it would have replaced.
  const full = game({ [KEY]: rec('', { stars: 0 }) });
  const kept = full.dump();
  const restore = failWrites(full.window, (k) => k === LIST);
  assert.throws(() => full.S.importFamily(text), { message: 'Yedek yüklenemedi: cihazda yer yok.' });
  restore();
  assert.deepEqual(full.dump(), kept);
  assert.deepEqual(full.kids().map((c) => c.name), ['']);
});

// A household file of the given children, each record as a backup holds it.
const familyFile = (recs) => JSON.stringify({ format: 'kipra-zunto-aile', version: 1, children: recs });

test('household restore: the unplayed only child is a free place; one who played without a star keeps its place', () => {
  const eight = familyFile(Array.from({ length: 8 }, (_, i) => ({ stars: i + 1, child: { name: 'Çocuk' + (i + 1) } })));
  // Welcomed, never played: the file's first child takes that record, all eight fit.
  const fresh = game({ [KEY]: rec('', { stars: 0 }) });
  assert.equal(fresh.S.importFamily(eight), 8);
  const names = Array.from({ length: 8 }, (_, i) => 'Çocuk' + (i + 1));
  assert.deepEqual(fresh.list().children.map((c) => c.name), names);
  const ids = fresh.list().children.map((c) => c.id);
  assert.equal(ids[0], '');
  assert.deepEqual(ids.map((id) => fresh.stored(fresh.S.childKey(id)).stars), [1, 2, 3, 4, 5, 6, 7, 8]);
  assert.equal(Object.keys(fresh.dump()).filter((k) => k.startsWith(KEY)).length, 8);
  assert.deepEqual(fresh.reopen().kids().map((c) => c.name), names);

  // One failed round and no star is still a child who played: the file's
  // children come after it, and its round stays in its record.
  const g = game({ [KEY]: rec('Can', { stars: 0 }) });
  g.S.addHistory({ mode: 'Seviye 1: Harf Sesleri', level: 1, c: 0, w: 5, total: 5, sec: 40, passed: false, stars: 0 });
  const can = g.ls.getItem(KEY);
  const two = familyFile([{ stars: 4, child: { name: 'Ela' } }, { stars: 9, child: { name: 'Ege' } }]);
  assert.equal(g.S.importFamily(two), 2);
  assert.equal(g.ls.getItem(KEY), can);
  assert.equal(g.stored(KEY).history.length, 1);
  assert.deepEqual(g.list().children.map((c) => c.name), ['Can', 'Ela', 'Ege']);
  assert.equal(g.S.get().child.name, 'Can');
  // With seven more it would no longer fit: the played child holds its place.
  const other = game({ [KEY]: can });
  assert.throws(() => other.S.importFamily(eight),
    { message: 'Yedekte 8 çocuk var; bu bilgisayara en fazla 7 çocuk daha eklenebilir. Hiçbiri eklenmedi.' });
  assert.deepEqual(other.dump(), { [KEY]: can });
});

test('household backup: the parent\'s order, whatever the order of the records in storage', () => {
  // Storage holds the records as Ege (first key), Can, Ela, and by age Ege,
  // Can, Ela too; the parent put them as Ela, Can, Ege.
  const storage = {
    [KEY]: rec('Ege', { stars: 33, created: 1 }),
    [KEY + '.aaa']: rec('Can', { stars: 22, created: 2 }),
    [KEY + '.bbb']: rec('Ela', { stars: 11, created: 3 }),
    [LIST]: JSON.stringify({ version: 1, last: 'aaa', children: [
      { id: 'bbb', name: 'Ela', companion: 'kedi' }, { id: 'aaa', name: 'Can', companion: 'kedi' },
      { id: '', name: 'Ege', companion: 'kedi' }] }),
  };
  const g = game(storage);
  const file = JSON.parse(g.S.exportFamily());
  assert.deepEqual(file.children.map((r) => [r.child.name, r.stars]), [['Ela', 11], ['Can', 22], ['Ege', 33]]);
  // Restored elsewhere, the list written keeps that order, each name with its own record.
  const h = game({ [KEY]: rec('', { stars: 0 }) });
  h.S.importFamily(JSON.stringify(file));
  assert.deepEqual(h.list().children.map((c) => [c.name, h.stored(h.S.childKey(c.id)).stars]),
    [['Ela', 11], ['Can', 22], ['Ege', 33]]);
});

test('one child\'s backup added as a new child: the current child and its record stay', () => {
  const g = game({ [KEY]: rec('Ela') });
  const id = g.S.addChild();
  g.S.setChild('Ege');
  const before = g.dump();
  const newId = g.S.importAsChild(JSON.stringify({ stars: 12, child: { name: 'Can', companion: 'panda' } }));
  assert.equal(g.S.currentChild(), id);
  assert.deepEqual(g.kids().map((c) => c.name), ['Ela', 'Ege', 'Can']);
  assert.equal(g.stored(KEY + '.' + newId).stars, 12);
  for (const k of Object.keys(before).filter((k) => k !== LIST)) assert.equal(g.ls.getItem(k), before[k], k);
  assert.throws(() => g.S.importAsChild('[1]'), { message: 'Geçersiz yedek dosyası' });
  for (let i = 3; i < 8; i++) g.S.addChild();
  assert.throws(() => g.S.importAsChild(JSON.stringify({ stars: 1 })), { message: 'En fazla 8 çocuk eklenebilir.' });
});

// ---- Screens -------------------------------------------------------------------

const { setupScreens, texts, click } = require('../helpers/screens-setup');

function screens(storage) {
  const g = setupScreens({ record: { stars: 19 } });
  for (const [k, v] of Object.entries(storage)) g.window.localStorage.setItem(k, v);
  g.KZ.store.load();
  return g;
}

const LIST_TWO = JSON.stringify({ version: 1, last: '', children: [
  { id: '', name: 'Ela', companion: 'kedi' }, { id: 'ab12cd', name: '', companion: 'tavsan' }] });

test('a new companion still to be shown at the round end is dropped once another child plays', () => {
  for (const switchFirst of [false, true]) {
    const g = screens({ [KEY]: rec('Ela', { stars: 19 }), [KEY + '.ab12cd']: rec(''), [LIST]: LIST_TWO });
    const newly = g.KZ.store.addStars(1);
    assert.deepEqual([...newly.map((c) => c.id)], ['tilki']);
    g.KZ.screens.sessionEnd({ levelId: null, stars: 1, conf: {} }, { passed: null, newly });
    if (switchFirst) g.KZ.store.useChild('ab12cd');
    g.clock.tick(1000);
    const shown = g.document.querySelector('.unlock');
    assert.equal(!!shown, !switchFirst, 'switched: ' + switchFirst);
    if (shown) click(g, '[data-act="take"]');
    // Ege's record never gets Ela's companion.
    assert.equal(JSON.parse(g.window.localStorage.getItem(KEY + '.ab12cd')).child.companion, 'kedi');
  }
});

test('the picker keeps the parent\'s order, marks and focuses the last player, and names a nameless child', () => {
  const g = screens({ [KEY]: rec('Ela'), [KEY + '.ab12cd']: rec(''), [LIST]: LIST_TWO });
  const look = () => {
    g.KZ.app.go('kim');
    return [texts(g, '.kidbtn b'), texts(g, '.kidbtn.last b'), g.document.activeElement.querySelector('b').textContent];
  };
  assert.deepEqual(look(), [['Ela', 'İsimsiz çocuk'], ['Ela'], 'Ela']);
  click(g, '.kidbtn[data-id="ab12cd"]');
  assert.equal(g.KZ.store.currentChild(), 'ab12cd');
  // The greeting keeps its word for a nameless child.
  assert.equal(g.text('.bubble b'), 'dedektif');
  assert.deepEqual(look(), [['Ela', 'İsimsiz çocuk'], ['İsimsiz çocuk'], 'İsimsiz çocuk']);
});
