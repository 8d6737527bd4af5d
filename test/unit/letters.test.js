'use strict';
// The letters learned: with a set of letters chosen, the child is asked only
// what those letters make, and whatever the set cannot serve is shown
// unavailable with its reason. The whole page in jsdom, speech a recorder.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { loadGame, seeded, flush } = require('../helpers/game');
const { wholePage } = require('../helpers/whole-page');

const ABC = 'ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ';
const NEED_MORE = 'Bu oyun için daha çok harf öğrenilmeli.';
const upper = (s) => String(s).replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase();
// Whether every letter of a text is one of `set` (marks, digits and emoji are no letters).
const uses = (text, set) => [...upper(text)].every((c) => !ABC.includes(c) || set.includes(c));
const sorted = (letters) => [...ABC].filter((c) => letters.includes(c)).join('');

// Each programme's cumulative groups, and every letter.
const D = loadGame({ only: ['data'] }).KZ.data;
const SETS = D.PROGRAMMES.flatMap((p) => p.groups.map((_, i) => ({
  name: p.name + ' 1–' + (i + 1), key: sorted(p.groups.slice(0, i + 1).flat().join('')),
}))).concat({ name: 'all', key: ABC });
const FIRST = SETS.filter((s) => / 1–[12]$/.test(s.name));

function page(key, record = {}) {
  return wholePage({ record: Object.assign({ onboarded: true, unlocked: 7, settings: { letters: key } }, record) });
}

// The game steps of the level plans and practice menus, each once.
function steps(KZ) {
  const all = [].concat(...KZ.curriculum.LEVELS.map((l) => l.plan),
    ...Object.values(KZ.screens.CATS).map((c) => c.items.filter((it) => !it.story)));
  const seen = new Map();
  all.forEach((st) => seen.set(st.g + JSON.stringify(st.p || {}), { g: st.g, p: st.p || {} }));
  return [...seen.values()];
}

// The text of an option: a letter or syllable, a word, a sentence.
const text = (v) => (typeof v === 'string' ? v : v.w || v.t);

// Runs a game for one question on a stage of its own, the adaptive choice
// picking, and notes what it drew from, named, offered, showed and said.
function ask(g, step, ease = 0) {
  const KZ = g.KZ;
  // offered: every option and tile; choices: how many options the child chooses between.
  const seen = { lists: [], key: null, offered: [], choices: null, spoken: [] };
  const from = g.log.length;
  const options = KZ.ui.options;
  const tileBoard = KZ.ui.tileBoard;
  KZ.ui.options = (area, opts, ...rest) => {
    seen.offered.push(...opts);
    seen.choices = new Set(opts.map(text)).size;
    return options(area, opts, ...rest);
  };
  KZ.ui.tileBoard = (root, conf) => { seen.offered.push(...conf.tiles); return tileBoard(root, conf); };
  const stage = g.document.createElement('div');
  g.document.body.appendChild(stage);
  const ctx = {
    ease,
    opt: (n) => Math.max(2, n - ease),
    pick: (list, kind, keyFn) => { seen.lists.push(list); return KZ.session.adaptivePick(list, kind, keyFn); },
  };
  const api = { item: (kind, key) => { seen.key = key; }, tries() {}, answer: () => 'retry' };
  try {
    KZ.games[step.g](stage, ctx, api, Object.assign({}, step.p));
    // The reading game's options are heard, one card at a time.
    const cards = stage.querySelectorAll('.lc-play');
    if (cards.length) seen.choices = cards.length;
    cards.forEach((b) => b.click());
  } finally {
    KZ.ui.options = options;
    KZ.ui.tileBoard = tileBoard;
    stage.remove();
  }
  seen.spoken = g.log.slice(from).filter((e) => e[0] !== 'sfx' && e[0] !== 'stop').map((e) => e.slice(1).join(' '));
  seen.shown = [...stage.querySelectorAll('.bigcard, .chip, .lc, .merged, .sw, .tile, .opts .opt')].map((n) => n.textContent);
  return seen;
}

// What a set really gives a step: the game's own pool holds two items at least
// (a choice needs a wrong option; one item would be asked every time).
function served(g, step) {
  try {
    const seen = ask(g, step);
    return seen.lists.length === 0 || seen.lists[0].length >= 2;
  } catch (e) {
    return false;
  }
}

const storyUses = (s, key) => uses([s.title, ...s.pages.map((p) => p.t), s.quiz.q, ...s.quiz.opts.map((o) => o.w)].join(' '), key);

describe('what a set of letters serves', () => {
  test('every level, menu entry and story is served, or shown unavailable with the reason, for each programme\'s groups', () => {
    for (const set of SETS) {
      const g = page(set.key);
      const { KZ } = g;
      const can = new Map(steps(KZ).map((st) => [st.g + JSON.stringify(st.p), served(g, st)]));
      const stepOk = (st) => (st.story ? KZ.data.pools(set.key).shelf.some((s) => storyUses(s, set.key)) : can.get(st.g + JSON.stringify(st.p || {})));
      for (const st of steps(KZ)) assert.equal(KZ.curriculum.canServe(st), stepOk(st), set.name + ': ' + st.g + JSON.stringify(st.p));
      const shows = (btn, ok, what) => {
        assert.equal(btn.disabled, !ok, set.name + ': ' + what + (ok ? ' is open' : ' is closed'));
        const why = btn.querySelector('.why');
        assert.equal(why ? why.textContent : null, ok ? null : NEED_MORE, set.name + ': ' + what);
      };
      KZ.app.go('map');
      const levelOk = KZ.curriculum.LEVELS.map((l) => l.plan.every(stepOk));
      g.$$('.node').forEach((b, i) => shows(b, levelOk[i], 'level ' + (i + 1)));
      // "Oyuna Başla" leads to the highest level served (all are open here).
      const best = levelOk.lastIndexOf(true) + 1;
      assert.deepEqual(g.$$('.node.cur').map((b) => Number(b.dataset.id)), best ? [best] : [], set.name);
      for (const [key, cat] of Object.entries(KZ.screens.CATS)) {
        KZ.app.go(key === 'harf' ? 'letters' : 'cat:' + key);
        g.$$('.gbtn').forEach((b, i) => shows(b, stepOk(cat.items[i]), cat.items[i].name));
      }
      KZ.app.go('stories');
      const shelf = KZ.data.pools(set.key).shelf;
      g.$$('.book').forEach((b, i) => {
        const ok = storyUses(shelf[i], set.key);
        assert.equal(b.disabled, !ok, set.name + ': ' + shelf[i].id);
        assert.equal(b.querySelector('small').textContent === NEED_MORE, !ok, set.name + ': ' + shelf[i].id);
      });
      // Served entries start; the round engine refuses the others itself.
      KZ.curriculum.LEVELS.forEach((l, i) => {
        if (levelOk[i]) {
          KZ.session.startLevel(l.id);
          KZ.session.quit();
        } else {
          assert.throws(() => KZ.session.startLevel(l.id), { message: 'Tur başlatılamadı: ' + NEED_MORE });
        }
      });
    }
  });

  test('every letter, syllable, word and sentence asked, offered, shown or said is of the learned letters, with two options at least', () => {
    for (const set of FIRST) {
      const g = page(set.key);
      for (const st of steps(g.KZ).filter((s) => g.KZ.curriculum.canServe(s))) {
        for (const ease of [0, 2]) {
          for (let seed = 1; seed <= 8; seed++) {
            g.window.Math.random = seeded(seed);
            const seen = ask(g, st, ease);
            const where = set.name + ': ' + st.g + JSON.stringify(st.p) + ' ease ' + ease + ' seed ' + seed;
            const all = [seen.key, ...seen.offered.map(text), ...seen.spoken, ...seen.shown];
            assert.deepEqual(all.filter((t) => !uses(t, set.key)), [], where);
            if (seen.choices !== null) assert.ok(seen.choices >= 2, where + ': ' + seen.offered.map(text));
          }
        }
      }
    }
  });

  test('the adaptive choice never picks outside the set, even from a list that holds more', () => {
    const g = page('AEİLNT');
    const picked = new Set();
    for (let seed = 1; seed <= 60; seed++) {
      g.window.Math.random = seeded(seed);
      picked.add(g.KZ.session.adaptivePick(D.ALPHABET, 'harf'));
      picked.add(g.KZ.session.adaptivePick(D.ALL_WORDS, 'kelime', (w) => w.w).w);
    }
    assert.deepEqual([...picked].filter((t) => !uses(t, 'AEİLNT')), []);
    assert.ok(picked.has('ANNE') && picked.has('T'), [...picked].join(' '));
  });
});

describe('the letters screen', () => {
  test('letters not learned are marked and open all the same; an example word keeps to the learned letters', () => {
    const g = page('AEİLNT');
    g.KZ.app.go('letters');
    const later = g.$$('.abtn').filter((b) => b.querySelector('.not-yet')).map((b) => b.dataset.l);
    assert.deepEqual(later, [...ABC].filter((c) => !'AEİLNT'.includes(c)));
    assert.ok(g.$$('.abtn.later .not-yet').every((n) => n.textContent === 'henüz öğrenilmedi'));
    g.click('.abtn[data-l="A"]');
    // ARI, the letter's own example, has an R.
    assert.equal(g.$('.ldetail .exword b').textContent, 'ANNE');
    g.KZ.app.go('letters');
    g.click('.abtn[data-l="Ç"]');
    assert.equal(g.$('.ldetail .lpair span').textContent, 'Ç');
    const ex = g.$('.ldetail .exword b');
    assert.ok(!ex || uses(ex.textContent, 'AEİLNTÇ'), ex && ex.textContent);
    g.$('.ldetail [data-act="write"]').click();
    assert.equal(g.KZ.session.current().title, 'Ç harfini yaz');
  });

  test('with a level the letters cannot serve, the greeting and the map lead to the highest one below it; a round end offers no next level the letters cannot serve', () => {
    const g = page('AEİLNT', { unlocked: 3, badges: { 1: 5, 2: 6 } });
    g.KZ.app.go('home');
    assert.match(g.$('.bubble.big small').textContent, /^Seviye 2: /);
    g.KZ.app.go('map');
    assert.deepEqual(g.$$('.node:not(:disabled)').map((b) => b.dataset.id), ['1', '2']);
    g.KZ.screens.sessionEnd({ levelId: 2, stars: 8 }, { passed: true, firstBadge: false, bonus: 2, newly: [] });
    assert.equal(g.$('[data-act="first"]'), null);
    assert.equal(g.$('[data-act="second"]').textContent, '🗺️ Haritaya dön');
  });
});

describe('the setting in backups', () => {
  const backup = (g) => JSON.parse(g.KZ.store.exportData());

  test('a backup without it restores as every letter; the set survives a backup, its restoring and the household file', async () => {
    const g = page('AEİLNT');
    const file = backup(g);
    assert.equal(file.settings.letters, 'AEİLNT');
    delete file.settings.letters;
    g.KZ.store.importData(JSON.stringify(file));
    assert.equal(g.stored().settings.letters, ABC);

    const fresh = page(ABC);
    file.settings.letters = 'ELAKİN';
    fresh.KZ.store.importData(JSON.stringify(file));
    assert.equal(fresh.stored().settings.letters, 'AEİKLN', 'kept in alphabet order');

    fresh.KZ.store.addChild();
    fresh.KZ.store.setSetting('letters', 'AEİLNT');
    const family = fresh.KZ.store.exportFamily();
    const other = page(ABC, { stars: 0 });
    other.KZ.store.importFamily(family);
    const ls = other.window.localStorage;
    const stored = (k) => JSON.parse(ls.getItem(k)).settings.letters;
    assert.deepEqual([...other.KZ.store.children()].map((c) => stored(other.KZ.store.childKey(c.id))), ['AEİKLN', 'AEİLNT']);
  });

  test('a backup whose letters are not text is refused whole', () => {
    const g = page('AEİLNT');
    const before = g.storedText();
    const file = backup(g);
    file.settings.letters = ['A'];
    assert.throws(() => g.KZ.store.importData(JSON.stringify(file)), /Geçersiz yedek dosyası/);
    assert.equal(g.storedText(), before);
  });
});

describe('the panel', () => {
  const givesLine = (key) => {
    const pools = ['L3_SYL', 'ALL_WORDS', 'SENTENCES', 'STORIES'];
    if (key === ABC) return pools.map((t) => D[t].length);
    const extra = { L3_SYL: 'CLASS_SYLLABLES', ALL_WORDS: 'CLASS_WORDS', SENTENCES: 'CLASS_SENTENCES', STORIES: 'CLASS_STORIES' };
    const textOf = { L3_SYL: String, ALL_WORDS: (w) => w.w, SENTENCES: (s) => s.t, STORIES: null };
    return pools.map((t) => D[t].concat(D[extra[t]] || [])
      .filter((x) => (textOf[t] ? uses(textOf[t](x), key) : storyUses(x, key))).length);
  };
  const line = (n) => 'Bu harflerle: ' + n[0] + ' hece, ' + n[1] + ' kelime, ' + n[2] + ' cümle, ' + n[3] + ' hikâye';

  test('the card: each letter a toggle, each programme\'s groups, all letters, and what the choice gives; each change is stored', () => {
    const g = page(undefined);
    g.panel('ayar');
    const card = () => g.$('.letters-card');
    const on = () => g.$$('.ltog').filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent).join('');
    assert.equal(card().querySelector('h3').textContent, '🔤 Öğrenilen harfler');
    assert.equal(g.$$('.ltog').map((b) => b.textContent).join(''), ABC);
    assert.equal(on(), ABC);
    const rows = g.$$('.letters-card .prog-row').map((r) => r.textContent);
    assert.deepEqual(rows, [
      '2024 programı1. grup1–2. gruplar1–3. gruplar1–4. gruplar1–5. gruplar',
      '2017 programı1. grup1–2. gruplar1–3. gruplar1–4. gruplar1–5. gruplar',
      'Tüm harfler']);
    assert.equal(g.$('.letters-give').textContent, line(givesLine(ABC)));
    const group = (prog, n) => g.click('.letters-card [data-prog="' + prog + '"][data-groups="' + n + '"]');
    group('2024', 1);
    assert.equal(g.stored().settings.letters, 'AEİLNT');
    assert.equal(on(), 'AEİLNT');
    assert.equal(g.$('.letters-give').textContent, line(givesLine('AEİLNT')));
    g.click('.ltog[data-learn="K"]');
    assert.equal(g.stored().settings.letters, 'AEİKLNT');
    group('2017', 3);
    assert.equal(g.stored().settings.letters, sorted('ELAKİNOMUTÜYÖRIDSB'));
    g.click('.letters-card [data-act="letters-all"]');
    assert.equal(g.stored().settings.letters, ABC);
    // The last letter cannot be taken away: a set of none would serve nothing.
    g.KZ.store.setSetting('letters', 'A');
    g.panel('ayar');
    g.click('.ltog[data-learn="A"]');
    assert.equal(g.stored().settings.letters, 'A');
    assert.equal(g.$('[data-letters-note]').hidden, false);
    assert.equal(g.$('[data-letters-note]').textContent, 'En az bir harf seçili kalmalı.');
  });

  test('the summary names the letters, in the programme\'s order when they are its first groups', () => {
    const cases = [['AEİLNT', 'A N E T İ L (6/29)'], [sorted('ELAKİNOMUTÜY'), 'E L A K İ N O M U T Ü Y (12/29)'],
      ['AEK', 'A E K (3/29)'], [ABC, [...ABC].join(' ') + ' (29/29)']];
    for (const [key, want] of cases) {
      const g = page(key);
      g.panel('ozet');
      assert.equal(g.$('.letters-line').textContent, 'Öğrenilen harfler: ' + want);
    }
  });

  test('"Hece tablosu yazdır" prints a sheet of the letters, their open and closed syllables and picture words, gone after printing', async () => {
    const g = page('AEİLNT');
    let printed = 0;
    g.window.print = () => { printed++; };
    g.panel('ayar');
    g.click('[data-act="print-syllables"]');
    assert.equal(printed, 1);
    const sheet = g.document.querySelector('body > #printSheet.print-sheet');
    assert.ok(sheet);
    assert.equal(sheet.querySelector('.ps-prog').textContent, '2024 programı: 1. grup');
    assert.deepEqual([...sheet.querySelectorAll('.ps-letters span')].map((s) => s.firstChild.textContent), [...'ANETİL']);
    const grids = [...sheet.querySelectorAll('.ps-grid')].map((t) => [...t.querySelectorAll('td')].map((c) => c.textContent).filter(Boolean));
    const two = [...'NTL'].flatMap((c) => [...'AEİ'].map((v) => c + v));
    assert.deepEqual(grids[0].sort(), [...D.L3_SYL].filter((s) => two.includes(s)).sort());
    assert.deepEqual(grids[1].sort(), [...D.L3_SYL].filter((s) => two.map((x) => x[1] + x[0]).includes(s)).sort());
    const words = [...sheet.querySelectorAll('.ps-word b')].map((b) => b.textContent);
    assert.deepEqual(words, [...D.ALL_WORDS, ...(D.CLASS_WORDS || [])].map((w) => w.w).filter((w) => uses(w, 'AEİLNT')));
    assert.ok(words.length > 0);
    g.window.dispatchEvent(new g.window.Event('afterprint'));
    assert.equal(g.document.getElementById('printSheet'), null);
    await flush();
  });
});

test('a stored set in small letters is read as its capitals, in alphabet order', () => {
  const g = loadGame({ upTo: 'storage', record: { settings: { letters: 'tane ili' } } });
  assert.equal(g.KZ.store.get().settings.letters, 'AEİLNT');
});
