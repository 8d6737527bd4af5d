// The child's progress record: kept in memory, written whole to local storage
// after every change, and offered as a backup file.
//
// A stored or imported record may come from an older version, a hand-edited
// backup or a damaged profile. Whatever it holds, loading it must give a record
// the rest of the game can rely on, so every known member is checked for its
// type and range here, once, instead of at every place that reads it.
(function () {
  'use strict';

  var KZ = window.KZ = window.KZ || {};

  var KEY = 'kipraZunto.v1';
  var HISTORY_MAX = 400;
  var FREE_CHARS = ['kedi', 'kopek', 'tavsan'];
  var LEVEL_KEYS = ['1', '2', '3', '4', '5', '6', '7'];
  // Far beyond anything a child can earn, small enough that sums stay exact
  // and figures stay readable.
  var COUNT_MAX = 1e9;
  // The largest instant a Date can hold.
  var TIME_MAX = 8.64e15;
  // Members the game does not know are kept, but only this deep: a record
  // nested without end could never be written back.
  var EXTRA_DEPTH = 16;
  var MEMBER_ORDER = ['version', 'created', 'child', 'onboarded', 'stars', 'totalCorrect',
    'totalWrong', 'unlocked', 'badges', 'levelEase', 'levelPlays', 'items', 'days', 'history',
    'storiesRead', 'seenChars', 'settings'];
  var CHILD_ORDER = ['name', 'companion'];
  var HISTORY_ORDER = ['t', 'mode', 'level', 'c', 'w', 'total', 'sec', 'passed', 'stars'];

  var record = null;

  // ---- Children ------------------------------------------------------------------
  // One computer may keep several children. The first child's record stays under
  // KEY, so an installation that never adds a second child never changes; a
  // further child's record lives under KEY + "." + its id. The list (ids in
  // order, each child's name and companion for the picker, who played last) is
  // written only once a second child is added. The records are what matters: a
  // damaged or missing list is rebuilt from the records present.
  var LIST_KEY = 'kipraZunto.children';
  var CHILD_MAX = 8;
  var FIRST_ID = '';
  var CHILD_KEY = /^kipraZunto\.v1\.([a-z0-9]{1,12})$/;
  var ID_OK = /^[a-z0-9]{1,12}$/;
  var FAIL_ADD = 'Çocuk eklenemedi: kayıt yapılamadı.';
  var FAIL_SWITCH = 'Çocuk değiştirilemedi: kayıt yapılamadı.';
  var FAIL_REMOVE = 'Çocuk silinemedi: kayıt yapılamadı.';

  // entries: { id, name, companion } in order; stored: the list is in storage
  // as read (false while there is none, or when it had to be rebuilt).
  var kids = null;
  var current = FIRST_ID;

  function now() { return Date.now(); }

  function own(o, k) { return Object.prototype.hasOwnProperty.call(o, k); }

  function isObj(v) { return v !== null && typeof v === 'object' && !Array.isArray(v); }

  // Names that would reach an object's prototype when assigned.
  function unsafeKey(k) { return k === '__proto__' || k === 'constructor' || k === 'prototype'; }

  function keys(o) { return Object.keys(o).filter(function (k) { return !unsafeKey(k); }); }

  // ---- Repair of loaded values -----------------------------------------------

  function num(v) { return typeof v === 'number' && isFinite(v); }

  function clampInt(v, lo, hi, dflt) {
    return num(v) ? Math.min(hi, Math.max(lo, Math.round(v))) : dflt;
  }

  function count(v) { return clampInt(v, 0, COUNT_MAX, 0); }

  function time(v, dflt) { return clampInt(v, 0, TIME_MAX, dflt); }

  function bool(v, dflt) { return typeof v === 'boolean' ? v : dflt; }

  function str(v, dflt) { return typeof v === 'string' ? v : dflt; }

  // A copy of a JSON value without prototype keys and cut at a safe depth.
  function clean(v, depth) {
    depth = depth || 0;
    if (v === null || typeof v === 'string' || typeof v === 'boolean') return v;
    if (typeof v === 'number') return isFinite(v) ? v : null;
    if (depth >= EXTRA_DEPTH || typeof v !== 'object') return null;
    if (Array.isArray(v)) return v.map(function (x) { return clean(x, depth + 1); });
    var out = {};
    keys(v).forEach(function (k) { out[k] = clean(v[k], depth + 1); });
    return out;
  }

  // A map whose entries are kept only when their key passes and their value
  // can be repaired (fix returns undefined to drop an entry).
  function map(v, keyOk, fix) {
    var out = {};
    if (!isObj(v)) return out;
    keys(v).forEach(function (k) {
      if (!keyOk(k)) return;
      var x = fix(v[k]);
      if (x !== undefined) out[k] = x;
    });
    return out;
  }

  function levelKey(k) { return LEVEL_KEYS.indexOf(k) >= 0; }
  function anyKey() { return true; }
  function dayKeyOk(k) { return /^\d{4}-\d{2}-\d{2}$/.test(k); }
  function timeOrDrop(v) { return num(v) ? time(v, 0) : undefined; }

  function fixItem(v) {
    if (!isObj(v)) return undefined;
    return { c: count(v.c), w: count(v.w), last: time(v.last, 0) };
  }

  function fixDay(v) {
    if (!isObj(v)) return undefined;
    return { sec: count(v.sec), c: count(v.c), w: count(v.w), stars: count(v.stars) };
  }

  // How each known member of a history entry is kept; a story entry has no
  // level and no verdict, so those two are kept only when present.
  var HISTORY_FIX = {
    t: function (v) { return time(v, 0); },
    mode: function (v) { return str(v, ''); },
    level: function (v) { return num(v) ? clampInt(v, 1, 7, null) : null; },
    c: count,
    w: count,
    total: count,
    sec: count,
    passed: function (v) { return typeof v === 'boolean' ? v : null; },
    stars: count
  };
  var HISTORY_OPTIONAL = ['level', 'passed'];

  function historyMember(k, v) {
    return own(HISTORY_FIX, k) ? HISTORY_FIX[k](v) : clean(v, 1);
  }

  function fixHistoryEntry(v) {
    if (!isObj(v)) return undefined;
    var e = {};
    HISTORY_ORDER.forEach(function (k) {
      if (own(v, k) || HISTORY_OPTIONAL.indexOf(k) < 0) e[k] = historyMember(k, v[k]);
    });
    keys(v).forEach(function (k) {
      if (HISTORY_ORDER.indexOf(k) < 0) e[k] = historyMember(k, v[k]);
    });
    return e;
  }

  function fixHistory(v) {
    if (!Array.isArray(v)) return [];
    var out = [];
    for (var i = 0; i < v.length && out.length < HISTORY_MAX; i++) {
      var e = fixHistoryEntry(v[i]);
      if (e) out.push(e);
    }
    return out;
  }

  function fixSeen(v) {
    if (!Array.isArray(v)) return FREE_CHARS.slice();
    var out = [];
    v.forEach(function (id) { if (typeof id === 'string' && out.indexOf(id) < 0) out.push(id); });
    return out;
  }

  function defaultChild() { return { name: '', companion: 'kedi' }; }

  // ---- The adult's settings: one row each --------------------------------------
  // A setting is one row here and its control in the panel; its default, the
  // load's repair, what setSetting takes, the household copy, the backup's order
  // and the tests all follow from the row.
  //   name    member of `settings` (the rows are in the record's order)
  //   kind    what it holds, and with that how a stored value is repaired and
  //           which values setSetting takes (SETTING_KINDS below)
  //   dflt    the value of a record that has none
  //   min/max the range of a number; a value beyond it is kept at the limit
  //   shared  "Bu ayarları bütün çocuklara uygula" copies it into every child
  //   fix     (optional) a repair of its own instead of the kind's
  var SETTINGS = [
    { name: 'passPct', kind: 'int', dflt: 70, min: 1, max: 100, shared: true },
    // The speech engine accepts rates from 0.1 to 10 only.
    { name: 'rate', kind: 'number', dflt: 1, min: 0.1, max: 10, shared: true },
    // Marks the speech handling the record was written for; see fixSettings.
    { name: 'audioV', kind: 'fixed', dflt: 2 },
    { name: 'sfx', kind: 'bool', dflt: true, shared: true },
    { name: 'praise', kind: 'bool', dflt: true, shared: true },
    { name: 'lowercase', kind: 'bool', dflt: false, shared: true },
    { name: 'voiceURI', kind: 'text', dflt: '', shared: true },
    { name: 'ttsMap', kind: 'textMap', dflt: {}, shared: true },
    // What the child has learned to read (KZ.data.pools asks only that); a
    // class moves on together, so the household copy takes it.
    { name: 'letters', kind: 'letters', dflt: KZ.data.ALPHABET.join(''), shared: true }
  ];

  function isBool(v) { return typeof v === 'boolean'; }
  function isText(v) { return typeof v === 'string'; }
  function textOrDrop(x) { return typeof x === 'string' ? x : undefined; }
  function letterSet(v) { return isText(v) ? KZ.data.learnedLetters(v) : ''; }

  // ok: whether setSetting takes a value (none: the adult cannot set it);
  // fix: the load's repair of a stored value, given the row.
  var SETTING_KINDS = {
    int: { ok: num, fix: function (v, row) { return clampInt(v, row.min, row.max, row.dflt); } },
    number: {
      ok: num,
      fix: function (v, row) { return num(v) ? Math.min(row.max, Math.max(row.min, v)) : row.dflt; }
    },
    bool: { ok: isBool, fix: function (v, row) { return bool(v, row.dflt); } },
    text: { ok: isText, fix: function (v, row) { return str(v, row.dflt); } },
    textMap: { ok: isObj, fix: function (v) { return map(v, anyKey, textOrDrop); } },
    // Letters of the alphabet, once each in its order. No set is empty: one
    // of no letter could serve nothing, so setSetting refuses a text without a
    // letter, and one stored counts as none stored (every letter).
    letters: {
      ok: function (v) { return letterSet(v) !== ''; },
      fix: function (v, row) { return letterSet(v) || row.dflt; }
    },
    fixed: { ok: null, fix: function (v, row) { return row.dflt; } }
  };

  var SETTINGS_ORDER = SETTINGS.map(function (row) { return row.name; });
  var SETTING_ROW = {};
  SETTINGS.forEach(function (row) { SETTING_ROW[row.name] = row; });

  function settingOk(row) { return SETTING_KINDS[row.kind].ok; }

  function repairSetting(row, v) {
    return row.fix ? row.fix(v, row) : SETTING_KINDS[row.kind].fix(v, row);
  }

  function defaultSettings() {
    var s = {};
    SETTINGS.forEach(function (row) { s[row.name] = isObj(row.dflt) ? Object.assign({}, row.dflt) : row.dflt; });
    return s;
  }

  function defaults() {
    return {
      version: 1,
      created: now(),
      child: defaultChild(),
      onboarded: false,
      stars: 0,
      totalCorrect: 0,
      totalWrong: 0,
      unlocked: 1,
      badges: {},
      levelEase: {},
      levelPlays: {},
      items: {},
      days: {},
      history: [],
      storiesRead: {},
      seenChars: FREE_CHARS.slice(),
      settings: defaultSettings()
    };
  }

  // A sub-object rebuilt from its defaults, overwritten member by member.
  function fixChild(v) {
    var c = defaultChild();
    if (!isObj(v)) return c;
    keys(v).forEach(function (k) { if (CHILD_ORDER.indexOf(k) < 0) c[k] = clean(v[k], 1); });
    c.name = str(v.name, c.name);
    c.companion = str(v.companion, c.companion);
    return c;
  }

  function fixSettings(v) {
    var s = defaultSettings();
    if (!isObj(v)) return s;
    keys(v).forEach(function (k) { if (!own(SETTING_ROW, k)) s[k] = clean(v[k], 1); });
    SETTINGS.forEach(function (row) { s[row.name] = repairSetting(row, v[row.name]); });
    // Records written with older speech settings had rates tuned for another
    // voice handling; they start again from the normal rate.
    if (own(v, 'audioV') && v.audioV !== 2) s.rate = 1;
    return s;
  }

  var FIX = {
    version: function (v) { return num(v) ? v : 1; },
    created: function (v) { return time(v, now()); },
    child: fixChild,
    onboarded: function (v) { return bool(v, false); },
    stars: count,
    totalCorrect: count,
    totalWrong: count,
    unlocked: function (v) { return clampInt(v, 1, 7, 1); },
    badges: function (v) { return map(v, levelKey, timeOrDrop); },
    levelEase: function (v) {
      return map(v, levelKey, function (x) { return num(x) ? clampInt(x, 0, 2, 0) : undefined; });
    },
    levelPlays: function (v) { return map(v, levelKey, function (x) { return num(x) ? count(x) : undefined; }); },
    items: function (v) { return map(v, anyKey, fixItem); },
    days: function (v) { return map(v, dayKeyOk, fixDay); },
    history: fixHistory,
    storiesRead: function (v) { return map(v, anyKey, timeOrDrop); },
    seenChars: fixSeen,
    settings: fixSettings
  };

  // The defaults, overwritten by every member the stored record has.
  function fromStored(stored) {
    var rec = defaults();
    if (!isObj(stored)) return rec;
    keys(stored).forEach(function (k) {
      rec[k] = own(FIX, k) ? FIX[k](stored[k]) : clean(stored[k], 1);
    });
    return rec;
  }

  // ---- Storage -----------------------------------------------------------------

  function keyOf(id) { return id === FIRST_ID ? KEY : KEY + '.' + id; }

  function storedTextOf(key) {
    try { return window.localStorage.getItem(key); } catch (e) { return null; }
  }

  function parsed(text) {
    try { return text === null ? null : JSON.parse(text); } catch (e) { return null; }
  }

  function readStored(key) {
    return parsed(storedTextOf(key === undefined ? keyOf(current) : key));
  }

  function hasRecord(id) {
    try { return window.localStorage.getItem(keyOf(id)) !== null; } catch (e) { return false; }
  }

  // Ids of every child record in storage, the first child's first.
  function storedIds() {
    var ids = [];
    try {
      var ls = window.localStorage;
      if (ls.getItem(KEY) !== null) ids.push(FIRST_ID);
      for (var i = 0; i < ls.length; i++) {
        var m = CHILD_KEY.exec(ls.key(i) || '');
        if (m) ids.push(m[1]);
      }
    } catch (e) { /* storage unreadable: what was found so far */ }
    return ids;
  }

  // Entries for records the list leaves out, the first child's first, then by
  // age. Each record is read once, into `read` (id → parsed record), so the
  // load that follows need not read the current one again.
  function orphanEntries(ids, read) {
    var createdAt = function (r) { return isObj(r) && num(r.created) ? r.created : 0; };
    return ids.map(function (id) {
      read[id] = readStored(keyOf(id));
      return id;
    }).sort(function (a, b) {
      if (a === FIRST_ID || b === FIRST_ID) return a === FIRST_ID ? -1 : 1;
      return createdAt(read[a]) - createdAt(read[b]) || (a < b ? -1 : 1);
    }).map(function (id) {
      var c = fixChild(isObj(read[id]) ? read[id].child : null);
      return { id: id, name: c.name, companion: c.companion };
    });
  }

  // The list as stored, each entry checked; orphaned records are appended (the
  // first child's first, then by age), so no record is ever left out. The
  // records read on the way are put into `read`.
  function readList(read) {
    var parsed = null;
    try { parsed = JSON.parse(window.localStorage.getItem(LIST_KEY)); } catch (e) { parsed = null; }
    var present = storedIds();
    var entries = [];
    var seen = {};
    var intact = isObj(parsed) && Array.isArray(parsed.children);
    (intact ? parsed.children : []).forEach(function (e) {
      var id = isObj(e) && typeof e.id === 'string' ? e.id : null;
      if (id === null || (id !== FIRST_ID && !ID_OK.test(id)) || own(seen, id) || present.indexOf(id) < 0) {
        intact = false;
        return;
      }
      seen[id] = true;
      var c = fixChild(e);
      entries.push({ id: id, name: c.name, companion: c.companion });
    });
    var orphans = present.filter(function (id) { return !own(seen, id); });
    if (orphans.length) intact = false;
    entries = entries.concat(orphanEntries(orphans, read));
    // A single child with nothing stored yet: the first child, as on a first start.
    if (!entries.length) entries.push({ id: FIRST_ID, name: '', companion: 'kedi' });
    var last = isObj(parsed) && typeof parsed.last === 'string' ? parsed.last : null;
    var found = entries.some(function (e) { return e.id === last; });
    return { entries: entries, last: found ? last : entries[0].id, stored: intact && parsed !== null };
  }

  function listText(entries, last) {
    return JSON.stringify({
      version: 1,
      last: last,
      children: entries.map(function (e) { return { id: e.id, name: e.name, companion: e.companion }; })
    });
  }

  // Throws when storage refuses it.
  function writeList(entries, last) {
    window.localStorage.setItem(LIST_KEY, storedAscii(listText(entries, last)));
  }

  function load() {
    kids = readList({});
    current = kids.last;
    take(storedTextOf(keyOf(current)));
    return record;
  }

  function get() {
    return record || load();
  }

  // Letters beyond ASCII (the Turkish ones in item keys, names and titles) are
  // written as JSON escapes: the text then parses to the same record, and
  // Chromium stores it one byte per character instead of two, which makes the
  // write of a long-used record about twice as fast. A text made mostly of such
  // letters would grow sixfold and could overrun the storage quota; it is
  // written as it is. Each escape adds five characters, so the text at most
  // doubles while such letters are at most a fifth of it; counting them as
  // their runs are met lets a text of megabytes of them give up at its first
  // long run instead of escaping every letter only to throw the result away.
  var NON_ASCII_RUN = /[\u007f-\uffff]+/g;
  function escapeChar(code) {
    return '\\u' + ('000' + code.toString(16)).slice(-4);
  }
  function storedAscii(json) {
    var budget = json.length / 5;
    var ascii = json.replace(NON_ASCII_RUN, function (run) {
      budget -= run.length;
      if (budget < 0) return run;
      var out = '';
      for (var i = 0; i < run.length; i++) out += escapeChar(run.charCodeAt(i));
      return out;
    });
    return budget < 0 ? json : ascii;
  }
  function storedText(rec) {
    return storedAscii(JSON.stringify(rec));
  }

  // ---- Another window of the game ---------------------------------------------
  // Two windows of one profile (the desktop icon opened twice; the installed web
  // app beside a tab) share these records. Only one of them plays: the first
  // holds a lock for its lifetime, a later one is told at once that the game is
  // open elsewhere, and taking play over ("Burada oyna") breaks the other's lock,
  // which tells that window to stop writing. Where the browser has no locks,
  // a window that sees another write the record it plays steps aside instead.
  //
  // Beneath that, this window remembers the text of the current child's record
  // as it last read or wrote it. A different text in storage means another
  // window wrote since: that record is the newer one and is taken, never
  // written over.
  var LOCK = 'kipraZunto.oyun';
  var known = null;
  var playing = true;
  var onLost = null;
  // Why the last write of the record was refused ('space' or 'other'), until one
  // succeeds again; the adult is told while it lasts.
  var trouble = null;
  var onTrouble = null;

  // Makes the record the one stored as `text`.
  function take(text) {
    known = text;
    record = fromStored(parsed(text));
  }

  // Takes the stored record when another window wrote it since this one last
  // read or wrote it. A record gone from storage (site data cleared while the
  // game was open) or one that is no record at all is not taken: the one in
  // memory is written back at the next change, so nothing is lost.
  function newerStored() {
    var text = storedTextOf(keyOf(current));
    if (text === known || text === null || !isObj(parsed(text))) return false;
    take(text);
    return true;
  }

  // The current record, the newest stored one if another window wrote it.
  function newest() {
    if (!record) return load();
    newerStored();
    return record;
  }

  function setTrouble(t) {
    if (t === trouble) return;
    trouble = t;
    if (onTrouble) {
      try { onTrouble(t); } catch (e) { /* a notice is not worth stopping play for */ }
    }
  }

  function quotaError(e) {
    return !!e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' ||
      e.code === 22 || e.code === 1014);
  }

  // The current record was written as `text`.
  function wrote(text) {
    known = text;
    setTrouble(null);
  }

  function refused(e) {
    setTrouble(quotaError(e) ? 'space' : 'other');
  }

  function saveTrouble() { return trouble; }

  function lose() {
    if (!playing) return;
    playing = false;
    if (onLost) {
      try { onLost(); } catch (e) { /* the window stays quiet all the same */ }
    }
  }

  function locks() {
    var l = window.navigator && window.navigator.locks;
    return l && typeof l.request === 'function' ? l : null;
  }

  // Holds the lock for the life of the page; losing it (another window took
  // play over, or held it already) makes this window stop writing.
  function hold(how) {
    var l = locks();
    var held;
    try {
      held = l.request(LOCK, how, function (lock) {
        if (!lock) { lose(); return null; }
        return new Promise(function () {});
      });
    } catch (e) {
      return;
    }
    held.then(null, function (e) { if (e && e.name === 'AbortError') lose(); });
  }

  function onStorage(e) {
    if (!playing || e.key !== keyOf(current) || e.newValue === null || e.newValue === known) return;
    lose();
  }

  // Starts watching for other windows; `lost` runs when this window stops
  // playing, `notice` whenever the trouble with writing changes (with the new
  // state: 'space', 'other' or null).
  function watchWindows(lost, notice) {
    onLost = lost || null;
    onTrouble = notice || null;
    if (locks()) hold({ ifAvailable: true });
    else window.addEventListener('storage', onStorage);
  }

  // This window plays again: it takes the lock from the other window and starts
  // from what is stored now, the child it was playing with kept when still there.
  function playHere() {
    if (locks()) hold({ steal: true });
    playing = true;
    var was = current;
    kids = readList({});
    var still = kids.entries.some(function (e) { return e.id === was; });
    current = still ? was : kids.last;
    var text = storedTextOf(keyOf(current));
    if (text !== null || !still) take(text);
    return record;
  }

  function isPlaying() { return playing; }

  // Writes the current record, unless another window wrote it since this one
  // read it: that record is the newer one and is taken instead, so a window that
  // changed the record in memory on a stale base never writes over it.
  function save() {
    var rec = get();
    if (!playing) return;
    if (newerStored()) return;
    var text = storedText(rec);
    try {
      window.localStorage.setItem(keyOf(current), text);
    } catch (e) {
      console.warn('Kayıt yapılamadı', e);
      refused(e);
      return;
    }
    wrote(text);
    syncList();
  }

  // The list's entries with the current child's one showing the name and
  // companion `c` of its record.
  function withCurrent(entries, c) {
    return entries.map(function (e) {
      return e.id === current ? { id: e.id, name: c.name, companion: c.companion } : e;
    });
  }

  // The picker shows names and companions from the list: keep the current
  // child's entry up to date once there is a list to keep.
  function syncList() {
    if (!playing || !kids || kids.entries.length < 2 && !kids.stored) return;
    var e = entryOf(current);
    if (!e) return;
    var c = fixChild(get().child);
    if (kids.stored && e.name === c.name && e.companion === c.companion) return;
    var entries = withCurrent(kids.entries, c);
    try {
      writeList(entries, current);
    } catch (err) {
      console.warn('Kayıt yapılamadı', err);
      return;
    }
    kids.entries = entries;
    kids.last = current;
    kids.stored = true;
  }

  // ---- Days ----------------------------------------------------------------------

  function pad(n) { return (n < 10 ? '0' : '') + n; }

  function dateKey(t) {
    var d = t === undefined || t === null ? new Date(now()) : new Date(t);
    if (isNaN(d.getTime())) d = new Date(now());
    return d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  }

  // Only this module writes the record, yet a test may have put something
  // else where a map belongs; counting must go on all the same.
  function mapMember(rec, name) {
    if (!isObj(rec[name])) rec[name] = {};
    return rec[name];
  }

  function emptyDay() { return { sec: 0, c: 0, w: 0, stars: 0 }; }

  // A key the load repair would drop gets an entry that is not kept.
  function day(key) {
    var days = mapMember(get(), 'days');
    if (key === undefined || key === null) key = dateKey();
    key = String(key);
    if (!own(days, key) || !isObj(days[key])) {
      if (unsafeKey(key) || !dayKeyOk(key)) return emptyDay();
      days[key] = emptyDay();
    }
    return days[key];
  }

  // Adds to one figure of today, kept to what the load repair allows.
  function addToday(member, n) {
    var days = mapMember(get(), 'days');
    var key = dateKey();
    if (!dayKeyOk(key)) return;
    var d = fixDay(own(days, key) ? days[key] : undefined) || emptyDay();
    d[member] = count(d[member] + n);
    days[key] = d;
  }

  function amount(n) {
    n = Number(n);
    return isFinite(n) ? n : 0;
  }

  // ---- Operations --------------------------------------------------------------
  // Every change to the record goes through one of these. Each leaves a record
  // the load repair would leave as it is (the rules are the FIX functions
  // above, reused) and writes it at once.

  function recordAnswer(kind, key, correct) {
    var rec = newest();
    var items = mapMember(rec, 'items');
    var k = String(kind) + ':' + String(key);
    var it = fixItem(own(items, k) ? items[k] : undefined) || { c: 0, w: 0, last: 0 };
    var member = correct ? 'c' : 'w';
    it[member] = count(it[member] + 1);
    it.last = time(now(), 0);
    items[k] = it;
    addToday(member, 1);
    var total = correct ? 'totalCorrect' : 'totalWrong';
    rec[total] = count(count(rec[total]) + 1);
    save();
  }

  function available(stars) {
    return KZ.data.CHARACTERS.filter(function (c) { return stars >= c.need; })
      .map(function (c) { return c.id; });
  }

  function addStars(n) {
    var rec = newest();
    n = Math.round(amount(n));
    var before = available(num(rec.stars) ? rec.stars : 0);
    rec.stars = count((num(rec.stars) ? rec.stars : 0) + n);
    addToday('stars', n);
    rec.seenChars = fixSeen(rec.seenChars);
    var fresh = KZ.data.CHARACTERS.filter(function (c) {
      return rec.stars >= c.need && before.indexOf(c.id) < 0 && rec.seenChars.indexOf(c.id) < 0;
    });
    fresh.forEach(function (c) { rec.seenChars.push(c.id); });
    save();
    return fresh;
  }

  function addTime(sec) {
    newest();
    addToday('sec', amount(sec));
    save();
  }

  // The entry is kept as the caller gave it: `t` first (now, unless given),
  // then the given members in their order. Nothing is filled in, so a reader
  // sees what was recorded; a value of the wrong type is put right by the same
  // rule the load uses, so no later load changes a given member.
  function addHistory(entry) {
    var rec = newest();
    var e = { t: time(now(), 0) };
    if (isObj(entry)) keys(entry).forEach(function (k) { e[k] = historyMember(k, entry[k]); });
    if (!Array.isArray(rec.history)) rec.history = [];
    rec.history.unshift(e);
    if (rec.history.length > HISTORY_MAX) rec.history.length = HISTORY_MAX;
    save();
  }

  // A member left undefined keeps its value.
  function setChild(name, companion) {
    var rec = newest();
    var c = Object.assign({}, isObj(rec.child) ? rec.child : {});
    if (name !== undefined) c.name = name;
    if (companion !== undefined) c.companion = companion;
    rec.child = fixChild(c);
    save();
  }

  function setCompanion(id) { setChild(undefined, id); }

  function setOnboarded(done) {
    newest().onboarded = FIX.onboarded(done === undefined ? true : done);
    save();
  }

  // Returns whether the story was read for the first time.
  function markStoryRead(id) {
    var read = mapMember(newest(), 'storiesRead');
    id = String(id);
    var first = !own(read, id);
    if (!unsafeKey(id)) read[id] = time(now(), 0);
    save();
    return first;
  }

  // A value of the wrong kind is refused: the old value stays and the caller
  // hears of it. A number beyond a limit is kept at the limit, as the load would.
  // Returns the value kept, which is the load repair's answer to the one given.
  function setSetting(name, value) {
    var row = own(SETTING_ROW, name) ? SETTING_ROW[name] : null;
    if (!row || !settingOk(row)) throw new RangeError('Bilinmeyen ayar: ' + name);
    if (!settingOk(row)(value)) throw new TypeError('Geçersiz ayar değeri: ' + name);
    var rec = newest();
    var s = Object.assign({}, isObj(rec.settings) ? rec.settings : {});
    s[name] = value;
    rec.settings = fixSettings(s);
    save();
    return rec.settings[name];
  }

  // The adult's own sound text for a letter; an empty text removes it.
  function setLetterSound(letter, text) {
    var s = newest().settings;
    var m = Object.assign({}, isObj(s) && isObj(s.ttsMap) ? s.ttsMap : {});
    letter = String(letter);
    if (unsafeKey(letter)) return;
    if (typeof text === 'string' && text !== '') m[letter] = text;
    else delete m[letter];
    setSetting('ttsMap', m);
  }

  function setUnlocked(level) {
    var rec = newest();
    rec.unlocked = FIX.unlocked(level);
    save();
    return rec.unlocked;
  }

  // Rounds of a level played; returns the new count.
  function countLevelPlay(levelId) {
    var plays = mapMember(newest(), 'levelPlays');
    var key = String(levelId);
    if (levelKey(key)) plays[key] = count(count(plays[key]) + 1);
    save();
    return own(plays, key) ? plays[key] : 0;
  }

  // A finished level round: a pass earns the badge (kept with the time of the
  // first pass), opens the next level and resets the easing; a miss eases the
  // level one step, up to two. Returns whether the badge is new and the
  // level's easing now.
  function recordLevelResult(levelId, passed) {
    var rec = newest();
    var key = String(levelId);
    var known = levelKey(key);
    var badges = mapMember(rec, 'badges');
    var ease = mapMember(rec, 'levelEase');
    var firstBadge = false;
    if (passed) {
      if (!own(badges, key)) {
        firstBadge = true;
        if (known) badges[key] = time(now(), 0);
      }
      // A pass never lowers the open level.
      var open = num(rec.unlocked) && rec.unlocked ? rec.unlocked : 1;
      var reach = Math.min(7, Number(levelId) + 1);
      rec.unlocked = FIX.unlocked(num(reach) ? Math.max(open, reach) : open);
      if (known) ease[key] = 0;
    } else if (known) {
      ease[key] = Math.min(2, clampInt(ease[key], 0, 2, 0) + 1);
    }
    save();
    return { firstBadge: firstBadge, ease: known ? ease[key] : null };
  }

  // A new record that keeps the adult's settings of the current one.
  function freshKeepingSettings() {
    var kept = newest().settings;
    var fresh = defaults();
    if (isObj(kept)) fresh.settings = fixSettings(kept);
    return fresh;
  }

  function reset() {
    record = freshKeepingSettings();
    save();
  }

  // ---- Backup --------------------------------------------------------------------

  // Known members in their fixed order, then whatever else the object holds.
  function ordered(obj, order) {
    if (!isObj(obj)) return obj;
    var out = {};
    order.forEach(function (k) { if (own(obj, k)) out[k] = obj[k]; });
    Object.keys(obj).forEach(function (k) { if (!own(out, k)) out[k] = obj[k]; });
    return out;
  }

  function byLevel(obj) {
    if (!isObj(obj)) return obj;
    var out = {};
    Object.keys(obj).sort(function (a, b) {
      var x = Number(a);
      var y = Number(b);
      if (isNaN(x) || isNaN(y)) return isNaN(x) - isNaN(y) || (a < b ? -1 : a > b ? 1 : 0);
      return x - y;
    }).forEach(function (k) { out[k] = obj[k]; });
    return out;
  }

  // The record as its backup holds it: members in their fixed order.
  function exportObj(r) {
    var rec = ordered(r, MEMBER_ORDER);
    rec.child = ordered(rec.child, CHILD_ORDER);
    rec.settings = ordered(rec.settings, SETTINGS_ORDER);
    rec.badges = byLevel(rec.badges);
    rec.levelEase = byLevel(rec.levelEase);
    rec.levelPlays = byLevel(rec.levelPlays);
    if (Array.isArray(rec.history)) {
      rec.history = rec.history.map(function (e) { return ordered(e, ['t']); });
    }
    return rec;
  }

  function exportData() {
    return JSON.stringify(exportObj(newest()), null, 1);
  }

  // One child's backup in place of the current child's record.
  function importData(text) {
    var b = readBackup(text);
    if (b.family) throw new Error(INVALID_BACKUP);
    // Written before it becomes current: if storage refuses it, nothing changes.
    var written = JSON.stringify(b.record);
    try {
      window.localStorage.setItem(keyOf(current), written);
    } catch (e) {
      throw new Error(FAIL_RESTORE);
    }
    record = b.record;
    wrote(written);
    syncList();
    return record;
  }

  // ---- Backup check ----------------------------------------------------------------
  // A stored record is repaired into shape when it is loaded; a backup is not.
  // It is about to replace a child's record, so a member the game writes that
  // holds the wrong kind of value (a count written as text, 1e999 that the
  // parser gives as Infinity, a list where a map belongs) means the file is not
  // what the game wrote, and repairing it would quietly turn the child's stars
  // into 0: the file is refused whole. A member that is absent (an older
  // backup) takes its default and a number out of range is kept to its limits,
  // as on load; members the game does not know are not checked.

  function orNull(ok) { return function (v) { return v === null || ok(v); }; }
  function listOf(ok) { return function (v) { return Array.isArray(v) && v.every(ok); }; }
  function mapOf(ok) {
    return function (v) { return isObj(v) && keys(v).every(function (k) { return ok(v[k]); }); };
  }
  // An object each of whose members named in `table` is absent or of its kind.
  function shape(table) {
    return function (v) {
      return isObj(v) && Object.keys(table).every(function (k) { return !own(v, k) || table[k](v[k]); });
    };
  }

  // Every member the game writes, and the members of the objects it holds.
  // What each setting of a backup must hold, by its kind in the settings table.
  function settingsShape() {
    var byKind = { int: num, number: num, bool: isBool, text: isText, textMap: mapOf(isText), fixed: num, letters: isText };
    var out = {};
    SETTINGS.forEach(function (row) { out[row.name] = byKind[row.kind]; });
    return out;
  }

  var BACKUP_SHAPE = shape({
    version: num,
    created: num,
    child: shape({ name: isText, companion: isText }),
    onboarded: isBool,
    stars: num,
    totalCorrect: num,
    totalWrong: num,
    unlocked: num,
    badges: mapOf(num),
    levelEase: mapOf(num),
    levelPlays: mapOf(num),
    items: mapOf(shape({ c: num, w: num, last: num })),
    days: mapOf(shape({ sec: num, c: num, w: num, stars: num })),
    history: listOf(shape({
      t: num, mode: isText, level: orNull(num), c: num, w: num, total: num, sec: num,
      passed: orNull(isBool), stars: num
    })),
    storiesRead: mapOf(num),
    seenChars: listOf(isText),
    settings: shape(settingsShape())
  });

  // One child's record as a backup holds it: an object with its stars, every
  // member the game writes of its kind.
  function backupRecordOk(v) { return isObj(v) && own(v, 'stars') && BACKUP_SHAPE(v); }

  // ---- Children: operations ----------------------------------------------------------
  // Each writes what it changes before anything in memory changes, and undoes
  // its own earlier writes when a later one is refused: a failure leaves the
  // list and every record as they were and throws an error with a Turkish text.

  function list() {
    if (!kids) load();
    return kids;
  }

  function entryOf(id) {
    var found = null;
    (kids ? kids.entries : []).forEach(function (e) { if (e.id === id) found = e; });
    return found;
  }

  // The children in order; the current child's name and companion are its record's.
  function children() {
    var c = fixChild(get().child);
    return list().entries.map(function (e) {
      var mine = e.id === current;
      return { id: e.id, name: mine ? c.name : e.name, companion: mine ? c.companion : e.companion, current: mine };
    });
  }

  function currentChild() { list(); return current; }

  // Stars and open level of a child, read from its stored record (the current
  // child's from memory, which may be ahead of a failed write).
  function childStats(id) {
    var rec = id === currentChild() ? newest() : fromStored(readStored(keyOf(String(id))));
    return { stars: count(rec.stars), unlocked: FIX.unlocked(rec.unlocked) };
  }

  function need(id) {
    list();
    id = String(id);
    if (!entryOf(id)) throw new Error('Böyle bir çocuk yok.');
    return id;
  }

  // `also`: ids already given out but not yet in the list.
  function newId(also) {
    var taken = storedIds().concat(list().entries.map(function (e) { return e.id; }), also || []);
    for (;;) {
      var id = Math.floor(Math.random() * 2176782336).toString(36);
      id = ('00000' + id).slice(-6);
      if (taken.indexOf(id) < 0) return id;
    }
  }

  function tryWrite(fn) {
    try { fn(); return true; } catch (e) { return false; }
  }

  function tryRemove(key) {
    try { window.localStorage.removeItem(key); } catch (e) { /* left behind: adopted again, not lost */ }
  }

  // Adds a child with a fresh record (the adult's settings carried over, the
  // welcome screen still to come) and makes it the current child. Returns its id.
  function addChild() {
    newest();
    var k = list();
    if (k.entries.length >= CHILD_MAX) throw new Error('En fazla ' + CHILD_MAX + ' çocuk eklenebilir.');
    var id = newId();
    var fresh = freshKeepingSettings();
    // The current child must be in storage before the list names it.
    var hadCurrent = hasRecord(current);
    var currentText = storedText(get());
    var wroteCurrent = !hadCurrent && tryWrite(function () {
      window.localStorage.setItem(keyOf(current), currentText);
    });
    if (!hadCurrent && !wroteCurrent) throw new Error(FAIL_ADD);
    var entries = withCurrent(k.entries, fixChild(get().child))
      .concat([{ id: id, name: '', companion: fresh.child.companion }]);
    var freshText = storedText(fresh);
    var ok = tryWrite(function () { window.localStorage.setItem(keyOf(id), freshText); });
    if (ok && !tryWrite(function () { writeList(entries, id); })) {
      tryRemove(keyOf(id));
      ok = false;
    }
    if (!ok) {
      if (wroteCurrent) tryRemove(keyOf(current));
      throw new Error(FAIL_ADD);
    }
    kids = { entries: entries, last: id, stored: true };
    current = id;
    record = fresh;
    wrote(freshText);
    return id;
  }

  // Makes another child the current one and loads its record. The current
  // record is written first: a write refused earlier (storage full) must not
  // lose what the child earned since, so when it is refused again the switch
  // does not happen and the child in memory plays on.
  function useChild(id) {
    id = need(id);
    newest();
    if (id === current) return get();
    var k = list();
    var entries = withCurrent(k.entries, fixChild(get().child));
    var text = storedText(get());
    if (!tryWrite(function () { window.localStorage.setItem(keyOf(current), text); })) {
      throw new Error(FAIL_SWITCH);
    }
    wrote(text);
    if (!tryWrite(function () { writeList(entries, id); })) throw new Error(FAIL_SWITCH);
    kids = { entries: entries, last: id, stored: true };
    current = id;
    take(storedTextOf(keyOf(id)));
    return record;
  }

  // Deletes a child other than the current one, its record with it. The
  // record goes first: a list that still names a child whose record is gone is
  // repaired at the next start (the child stays gone), while a record the list
  // no longer names would be adopted again (the child would come back).
  function removeChild(id) {
    id = need(id);
    if (id === current) throw new Error('Şu an oynayan çocuk silinemez.');
    var key = keyOf(id);
    var old = storedTextOf(key);
    var entries = list().entries.filter(function (e) { return e.id !== id; });
    var gone = tryWrite(function () { window.localStorage.removeItem(key); }) && !hasRecord(id);
    if (!gone) throw new Error(FAIL_REMOVE);
    if (!tryWrite(function () { writeList(entries, current); })) {
      if (old !== null && tryWrite(function () { window.localStorage.setItem(key, old); })) {
        throw new Error(FAIL_REMOVE);
      }
      // The record is gone for good: so is the child, and the stale list
      // entry is dropped when the list is next read or written.
      kids = { entries: entries, last: current, stored: false };
      return;
    }
    kids = { entries: entries, last: current, stored: true };
  }

  // ---- Children: settings and backups -----------------------------------------------

  // The settings an adult may share between children (the rows marked shared).
  function applySettingsToAll() {
    var from = fixSettings(newest().settings);
    var taken = [];
    var undo = function () {
      taken.forEach(function (t) {
        tryWrite(function () {
          if (t.text === null) window.localStorage.removeItem(t.key);
          else window.localStorage.setItem(t.key, t.text);
        });
      });
    };
    var mine = null;
    var ok = list().entries.every(function (e) {
      var key = keyOf(e.id);
      var rec = e.id === current ? get() : fromStored(readStored(key));
      var s = fixSettings(rec.settings);
      SETTINGS.forEach(function (row) { if (row.shared) s[row.name] = clean(from[row.name], 1); });
      var text = storedText(Object.assign({}, rec, { settings: s }));
      if (e.id === current) mine = text;
      taken.push({ key: key, text: storedTextOf(key) });
      return tryWrite(function () { window.localStorage.setItem(key, text); });
    });
    if (!ok) {
      undo();
      throw new Error('Ayarlar uygulanamadı: kayıt yapılamadı.');
    }
    get().settings = fixSettings(from);
    wrote(mine);
  }

  var FAMILY_FORMAT = 'kipra-zunto-aile';
  // The file was good: the adult must learn that the device is full, not that
  // the file could not be read.
  var FAIL_RESTORE = 'Yedek yüklenemedi: cihazda yer yok.';
  // Shown after "Dosya okunamadı: ". The parser's own words ("Unexpected end of
  // JSON input") are English and say nothing to a parent: a text that is not
  // JSON is another file, or one cut short on its way.
  var NOT_BACKUP = 'Bu dosya bir Kipra Zunto yedeği değil ya da yarım kalmış.';
  var INVALID_BACKUP = 'Geçersiz yedek dosyası';

  // The household backup: every child's record, each as its own backup would
  // hold it, in the parent's order.
  function exportFamily() {
    newest();
    var recs = list().entries.map(function (e) {
      return exportObj(e.id === current ? get() : fromStored(readStored(keyOf(e.id))));
    });
    return JSON.stringify({ format: FAMILY_FORMAT, version: 1, children: recs }, null, 1);
  }

  // What a backup text holds, checked: { family: false, record } for one
  // child's backup, { family: true, records } for a household's, every record
  // whole. Throws NOT_BACKUP for a text that is not JSON, else INVALID_BACKUP.
  function readBackup(text) {
    var parsed;
    try {
      parsed = JSON.parse(String(text));
    } catch (e) {
      throw new Error(NOT_BACKUP);
    }
    var invalid = new Error(INVALID_BACKUP);
    if (!isObj(parsed)) throw invalid;
    if (own(parsed, 'stars')) {
      if (!backupRecordOk(parsed)) throw invalid;
      return { family: false, record: fromStored(parsed) };
    }
    if (parsed.format !== FAMILY_FORMAT || !Array.isArray(parsed.children) || !parsed.children.length) throw invalid;
    if (!parsed.children.every(backupRecordOk)) throw invalid;
    return { family: true, records: parsed.children.map(fromStored) };
  }

  // Whether a record was never played: the welcome may have been completed to
  // reach the panel, but no star was earned and no round or story played.
  function unplayed(rec) {
    return count(rec.stars) === 0 && (!Array.isArray(rec.history) || rec.history.length === 0);
  }

  // Writes records under new ids, then the list; takes back every write when
  // one is refused. `replace` (optional) is { id, rec } for a record written
  // in place of an existing one. Returns the new ids.
  function writeChildren(recs, replace) {
    var k = list();
    var written = [];
    var ids = [];
    var mine = null;
    var put = function (key, text) {
      written.push({ key: key, text: storedTextOf(key) });
      window.localStorage.setItem(key, text);
      if (key === keyOf(current)) mine = text;
    };
    var ok = tryWrite(function () {
      if (!hasRecord(current) && !(replace && replace.id === current)) put(keyOf(current), storedText(get()));
      if (replace) put(keyOf(replace.id), storedText(replace.rec));
      recs.forEach(function (rec) {
        var id = newId(ids);
        ids.push(id);
        put(keyOf(id), storedText(rec));
      });
    });
    var entries = withCurrent(k.entries, fixChild(get().child)).map(function (e) {
      if (!replace || e.id !== replace.id) return e;
      var c = fixChild(replace.rec.child);
      return { id: e.id, name: c.name, companion: c.companion };
    }).concat(recs.map(function (rec, i) {
      var c = fixChild(rec.child);
      return { id: ids[i], name: c.name, companion: c.companion };
    }));
    if (ok && entries.length > 1) ok = tryWrite(function () { writeList(entries, current); });
    if (!ok) {
      written.reverse().forEach(function (w) {
        tryWrite(function () {
          if (w.text === null) window.localStorage.removeItem(w.key);
          else window.localStorage.setItem(w.key, w.text);
        });
      });
      throw new Error(FAIL_RESTORE);
    }
    kids = { entries: entries, last: current, stored: entries.length > 1 };
    if (replace && replace.id === current) record = replace.rec;
    if (mine !== null) wrote(mine);
    return ids;
  }

  // One child's backup added as a further child; the current child stays.
  function importAsChild(text) {
    var b = readBackup(text);
    if (b.family) throw new Error(INVALID_BACKUP);
    if (list().entries.length >= CHILD_MAX) throw new Error('En fazla ' + CHILD_MAX + ' çocuk eklenebilir.');
    return writeChildren([b.record])[0];
  }

  // A household's backup: its children are added after the ones present. The
  // only child of a computer that was never played is taken over by the
  // file's first child, so a class moves to a new computer in one step.
  // Returns how many children the file brought.
  function importFamily(text) {
    var b = readBackup(text);
    if (!b.family) throw new Error(INVALID_BACKUP);
    var present = list().entries;
    var takeOver = present.length === 1 && unplayed(get());
    var fit = CHILD_MAX - present.length + (takeOver ? 1 : 0);
    if (b.records.length > fit) {
      throw new Error('Yedekte ' + b.records.length + ' çocuk var; bu bilgisayara en fazla ' + fit +
        ' çocuk daha eklenebilir. Hiçbiri eklenmedi.');
    }
    var recs = b.records.slice();
    var replace = takeOver ? { id: present[0].id, rec: recs.shift() } : null;
    writeChildren(recs, replace);
    return b.records.length;
  }

  KZ.store = {
    load: load,
    save: save,
    get: get,
    dateKey: dateKey,
    day: day,
    recordAnswer: recordAnswer,
    addStars: addStars,
    addTime: addTime,
    addHistory: addHistory,
    setChild: setChild,
    setCompanion: setCompanion,
    setOnboarded: setOnboarded,
    markStoryRead: markStoryRead,
    setSetting: setSetting,
    setLetterSound: setLetterSound,
    setUnlocked: setUnlocked,
    countLevelPlay: countLevelPlay,
    recordLevelResult: recordLevelResult,
    reset: reset,
    exportData: exportData,
    importData: importData,
    CHILD_MAX: CHILD_MAX,
    // The settings table as the panel and the tests read it: each row's name,
    // kind, default, range, whether the household copy takes it and whether
    // setSetting does.
    SETTINGS: SETTINGS.map(function (row) {
      return Object.freeze({
        name: row.name, kind: row.kind, dflt: row.dflt, min: row.min, max: row.max,
        shared: !!row.shared, settable: !!settingOk(row)
      });
    }),
    childKey: keyOf,
    children: children,
    currentChild: currentChild,
    childStats: childStats,
    addChild: addChild,
    useChild: useChild,
    removeChild: removeChild,
    applySettingsToAll: applySettingsToAll,
    exportFamily: exportFamily,
    readBackup: readBackup,
    importAsChild: importAsChild,
    importFamily: importFamily,
    watchWindows: watchWindows,
    playHere: playHere,
    isPlaying: isPlaying,
    saveTrouble: saveTrouble
  };
})();
