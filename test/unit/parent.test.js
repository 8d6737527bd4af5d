'use strict';
// The parent panel in jsdom: the gate, the reports over known records, the
// voice studio against a recording stand-in, and the settings writing the
// record. Speech and recordings are replaced by a log, so a test sees exactly
// what the panel asked for.
const { test, describe } = require('node:test');
const assert = require('node:assert/strict');
const { flush } = require('../helpers/game');
const { wholePage, setField, plain } = require('../helpers/whole-page');

const NOW = new Date(2026, 2, 10, 15, 30).getTime();

// The whole page with KZ.audio as the shared recorder, opened on the panel (at
// opts.tab). The panel is for an adult at a computer with a microphone unless
// opts.audio says otherwise.
function panel(opts = {}) {
  const g = wholePage({
    record: Object.assign({ onboarded: true }, opts.record),
    now: opts.now || NOW,
    confirm: opts.confirm,
    audio: Object.assign({ micOK: true }, opts.audio),
    before: (w) => {
      if (opts.ua) Object.defineProperty(w.navigator, 'userAgent', { get: () => opts.ua });
    },
  });
  const texts = (sel) => g.$$(sel).map((n) => n.textContent);
  const open = (tab) => {
    if (tab) g.$$('.tabs .tab').find((b) => b.dataset.tab === tab).click();
  };
  g.KZ.app.go('parent');
  open(opts.tab);
  return Object.assign(g, { texts, open });
}

const change = (g, el, value) => setField(g.window, el, value);

describe('formats', () => {
  test('fmtMin rounds to whole minutes, halves up, with a mark below one minute', () => {
    const { KZ } = panel();
    const cases = [[0, '0 dk'], [1, '<1 dk'], [59, '<1 dk'], [60, '1 dk'], [89, '1 dk'], [90, '2 dk'],
      [149, '2 dk'], [150, '3 dk'], [3600, '60 dk']];
    for (const [sec, want] of cases) assert.equal(KZ.parent.fmtMin(sec), want, 'sec ' + sec);
  });

  test('fmtDate shows day, month, hour and minute with two digits and no year', () => {
    const { KZ } = panel();
    const s = KZ.parent.fmtDate(new Date(2026, 2, 5, 9, 7).getTime());
    assert.match(s, /^05\D03\D+09\D07$/);
    assert.doesNotMatch(s, /2026/);
  });
});

describe('struggles', () => {
  const items = {
    'harf:M': { c: 0, w: 1, last: 1 },
    'harf:B': { c: 5, w: 5, last: 1 },
    'harf:A': { c: 9, w: 0, last: 1 },
    'genel:-': { c: 0, w: 7, last: 1 },
    'hece:MA': { c: 1, w: 1, last: 1 },
    'hece:AN': { c: 3, w: 1, last: 1 },
    'hece:EL': { c: 1, w: 1, last: 1 },
    'cumle:BU BİR ELMA.': { c: 0, w: 2, last: 1 },
  };

  test('rank by rate times wrong answers up to five; no right-only items and no unknown kinds', () => {
    const { KZ } = panel({ record: { items } });
    const st = plain(KZ.parent.struggles());
    assert.deepEqual(st.harf.map((e) => e.key), ['B', 'M']);
    assert.deepEqual(st.harf[0], { key: 'B', c: 5, w: 5, rate: 0.5 });
    // MA and EL tie at 0.5; they keep the order in which they were first recorded.
    assert.deepEqual(st.hece.map((e) => e.key), ['MA', 'EL', 'AN']);
    assert.deepEqual(st.cumle.map((e) => e.key), ['BU BİR ELMA.']);
    assert.deepEqual(Object.keys(st), Array.from(KZ.data.KINDS, (k) => k.id));
    assert.ok(!JSON.stringify(st).includes('"-"'));
  });

  test('the struggles tab lists the kinds in table order with bars, counts and replay buttons', () => {
    const g = panel({ record: { items }, tab: 'zor' });
    assert.deepEqual(g.texts('.pbody .card h3'), ['Harf sesleri', 'Heceler', 'Cümleler']);
    const harf = g.$$('.pbody .card')[0];
    assert.deepEqual([...harf.querySelectorAll('th')].map((n) => n.textContent), ['Öğe', 'Doğru', 'Yanlış', 'Zorlanma', '']);
    const first = [...harf.querySelectorAll('tbody tr')[0].cells].map((c) => c.textContent);
    assert.deepEqual(first.slice(0, 3), ['B', '5', '5']);
    assert.deepEqual([...harf.querySelectorAll('.hbar > *')].map((n) => n.style.width), ['50%', '100%']);
    harf.querySelectorAll('.mini-btn')[1].click();
    g.$$('.pbody .card')[1].querySelector('.mini-btn').click();
    assert.deepEqual(g.of('letter'), [['M']]);
    assert.deepEqual(g.of('syllable'), [['MA']]);
    assert.equal(g.$$('.pbody .card')[2].querySelectorAll('.mini-btn').length, 0, 'sentences have no replay');
  });

  test('every kind of the item table reaches the tab under its heading, replayed as the table says', () => {
    const kinds = panel().KZ.data.KINDS;
    const items = {};
    kinds.forEach((k) => { items[k.id + ':Ö' + k.id] = { c: 1, w: 2, last: 1 }; });
    const g = panel({ record: { items }, tab: 'zor' });
    assert.deepEqual(g.texts('.pbody .card h3'), Array.from(kinds, (k) => k.title));
    g.$$('.pbody .card').forEach((card, i) => {
      const k = kinds[i];
      assert.equal(card.querySelector('tbody b').textContent, 'Ö' + k.id);
      const buttons = card.querySelectorAll('.mini-btn');
      assert.equal(buttons.length, k.say ? 1 : 0, k.id);
      if (k.say) {
        buttons[0].click();
        assert.deepEqual(g.of(k.say).pop(), ['Ö' + k.id], k.id);
      }
    });
  });

  test('without any struggle the tab says so; at most 12 rows per kind', () => {
    assert.equal(panel({ tab: 'zor' }).texts('.pbody .card').join(),
      'Henüz zorlanılan bir öğe yok. Çocuk oynadıkça burada raporlanacak. 👍');
    const many = {};
    'ABCÇDEFGĞHIİJKL'.split('').forEach((l) => { many['yazma:' + l] = { c: 1, w: 1, last: 1 }; });
    assert.equal(panel({ record: { items: many }, tab: 'zor' }).$$('.pbody tbody tr').length, 12);
  });
});

describe('gate', () => {
  function question(g) {
    const m = g.$('.modal .gate-q').textContent.match(/^(\d) × (\d) = \?$/);
    assert.ok(m, 'question shown');
    return [Number(m[1]), Number(m[2])];
  }
  function answer(g, text, how) {
    const inp = g.$('.modal input');
    inp.value = text;
    if (how === 'enter') inp.dispatchEvent(new g.window.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    else g.$('.modal .btn.grass').click();
  }

  test('a wrong or empty answer keeps the question; a leading zero still passes', () => {
    const g = panel();
    g.KZ.app.go('home');
    g.KZ.parent.gate();
    const inp = g.$('.modal input');
    assert.equal(g.document.activeElement, inp);
    assert.equal(inp.maxLength, 3);
    assert.equal(inp.getAttribute('inputmode'), 'numeric');
    assert.equal(inp.getAttribute('autocomplete'), 'off');
    assert.equal(g.$('.modal .err').textContent, '');
    const [a, b] = question(g);
    for (const wrong of [String(a * b + 1), '', 'abc']) {
      answer(g, wrong);
      assert.equal(g.$('.modal .err').textContent, 'Sonuç doğru değil.');
      assert.equal(inp.value, '');
      assert.deepEqual(question(g), [a, b]);
    }
    assert.ok(!g.$('.screen.parent'));
    answer(g, '0' + a * b, 'enter');
    assert.equal(g.$('.modal'), null);
    assert.ok(g.$('.screen.parent'));
  });

  test('factors come from 6 to 9 and each opening draws again', () => {
    const g = panel();
    const seen = new Set();
    for (const r of [0, 0.26, 0.51, 0.99]) {
      g.window.Math.random = () => r;
      g.KZ.parent.gate();
      seen.add(question(g).join('x'));
      g.$('.modal .modal-x').click();
    }
    assert.deepEqual([...seen], ['6x6', '7x7', '8x8', '9x9']);
  });

  test('closing does nothing; a tab given opens the panel there and is remembered', () => {
    const g = panel();
    g.KZ.app.go('home');
    g.KZ.parent.gate('ses');
    g.$('.modal .modal-x').click();
    assert.ok(g.$('.screen.home'));
    g.KZ.parent.gate('ses');
    const [a, b] = question(g);
    answer(g, String(a * b));
    assert.deepEqual(g.texts('.tab.on'), ['🎙️ Ses Stüdyosu']);
    g.$('[data-act="back"]').click();
    assert.ok(g.$('.screen.home'));
    g.KZ.parent.gate();
    const [c, d] = question(g);
    answer(g, String(c * d));
    assert.deepEqual(g.texts('.tab.on'), ['🎙️ Ses Stüdyosu'], 'reopens at the tab last shown');
  });
});

describe('panel frame and summary', () => {
  const today = '2026-03-10';
  const record = {
    child: { name: '<Ela>', companion: 'kedi' },
    stars: 42, totalCorrect: 30, totalWrong: 10, unlocked: 3,
    badges: { 1: 1, 2: 2 }, levelPlays: { 1: 4, 2: 2 }, levelEase: { 2: 1 },
    days: { [today]: { sec: 125, c: 1, w: 0, stars: 1 }, '2026-03-04': { sec: 600, c: 0, w: 0, stars: 0 },
      '2026-03-03': { sec: 999, c: 0, w: 0, stars: 0 } },
    items: { 'harf:M': { c: 0, w: 2, last: 1 }, 'hece:MA': { c: 1, w: 1, last: 1 } },
  };

  test('the frame has the back button, title and six tabs; a tab press redraws on it', () => {
    const g = panel({ record });
    assert.equal(g.$('.screen.parent .topbar .gs-title').textContent, '👨👩👧 Veli / Öğretmen Paneli');
    assert.equal(g.$('.topbar').children.length, 3);
    assert.equal(g.$('.topbar').children[2].textContent, '');
    assert.deepEqual(g.texts('.tabs .tab'), ['📊 Özet', '🧩 Zorlanılanlar', '📅 Günlük', '🕘 Geçmiş', '🎙️ Ses Stüdyosu', '⚙️ Ayarlar']);
    assert.deepEqual(g.texts('.tab.on'), ['📊 Özet']);
    g.open('gecmis');
    assert.deepEqual(g.texts('.tab.on'), ['🕘 Geçmiş']);
    assert.match(g.$('.pbody').textContent, /Çalışma geçmişi/);
    const stops = g.of('stop').length;
    g.$('.iconbtn').click();
    assert.ok(g.of('stop').length > stops, 'leaving the panel silences speech');
    assert.ok(g.$('.screen.home'));
  });

  test('nine figures, level rows and the short assessment read from the record', () => {
    const g = panel({ record, audio: { info: { voice: 'X', natural: true } } });
    const kpis = g.$$('.kpis .kpi').map((k) => [k.querySelector('b').textContent, k.querySelector('span').textContent]);
    assert.deepEqual(kpis, [
      ['<Ela>', 'Çocuk'], ['Seviye 3', 'Hece Okuma'], ['2 / 7', 'Rozet'], ['⭐ 42', 'Yıldız'],
      ['30', 'Doğru (ilk deneme)'], ['10', 'Yanlış (ilk deneme)'], ['%75', 'Genel başarı'],
      ['2 dk', 'Bugünkü çalışma'], ['12 dk', 'Son 7 gün'],
    ]);
    assert.ok(!g.$('.pbody .warn'), 'no warning with a voice');
    const rows = g.$$('.lvl-row');
    assert.equal(rows.length, 7);
    assert.equal(rows[0].textContent, '✅ Seviye 1: Harf Sesleri 4 tur');
    assert.equal(rows[1].textContent, '✅ Seviye 2: İki Sesi Birleştir 2 tur · kolaylaştırılmış mod 1');
    assert.equal(rows[2].textContent, '▶️ Seviye 3: Hece Okuma');
    assert.equal(rows[3].textContent, '🔒 Seviye 4: İki Heceli Kelimeler');
    assert.deepEqual(rows.map((r) => r.className), ['lvl-row done', 'lvl-row done', 'lvl-row open',
      'lvl-row', 'lvl-row', 'lvl-row', 'lvl-row']);
    const p = g.texts('.pbody .card:last-child p');
    assert.equal(p[0], 'En çok zorlandığı harf sesleri: M');
    assert.equal(p[1], 'En çok zorlandığı heceler: MA');
  });

  test('an empty record shows dashes and %0, and the voice warning without a Turkish voice', () => {
    const g = panel();
    const vals = g.$$('.kpis .kpi b').map((b) => b.textContent);
    assert.deepEqual(vals, ['—', 'Seviye 1', '0 / 7', '⭐ 0', '0', '0', '%0', '0 dk', '0 dk']);
    assert.match(g.$('.pbody .warn').textContent, /^⚠️ Bu bilgisayarda Türkçe otomatik ses bulunamadı\./);
    assert.match(g.$('.pbody .warn').textContent, /Ses Stüdyosu/);
    assert.deepEqual(g.texts('.pbody .card:last-child p').slice(0, 2),
      ['En çok zorlandığı harf sesleri: —', 'En çok zorlandığı heceler: —']);
  });
});

describe('daily and history', () => {
  test('30 s as the largest day shows 1 minute over a half-high bar; days without play stay empty', () => {
    const g = panel({ record: { days: { '2026-03-09': { sec: 30, c: 2, w: 1, stars: 3 } } }, tab: 'gunluk' });
    const cols = g.$$('.chart .col');
    assert.equal(cols.length, 14);
    assert.equal(cols[0].querySelector('small').textContent, '25.2');
    assert.equal(cols[13].querySelector('small').textContent, '10.3');
    const y = cols[12];
    assert.equal(y.querySelector('.val').textContent, '1');
    assert.equal(y.querySelector('.bar').style.height, '50%');
    assert.equal(y.title, '<1 dk');
    assert.equal(cols.filter((c) => c.querySelector('.val').textContent !== '').length, 1);
    assert.equal(cols[13].querySelector('.bar').style.height, '0%');
    const rows = g.$$('.pbody table tbody tr');
    assert.equal(rows.length, 14);
    assert.deepEqual([...rows[1].cells].slice(1).map((c) => c.textContent), ['<1 dk', '2', '1', '3']);
    assert.match(rows[0].cells[0].textContent, /10\D03/);
    assert.equal(g.$('.pbody .muted').textContent, 'Sütunlar dakika olarak çalışma süresini gösterir. Önerilen: günde 10–15 dakika.');
  });

  test('the scale grows with the longest day', () => {
    const g = panel({ record: { days: { '2026-03-10': { sec: 600, c: 0, w: 0, stars: 0 }, '2026-03-01': { sec: 150, c: 0, w: 0, stars: 0 } } }, tab: 'gunluk' });
    const cols = g.$$('.chart .col');
    assert.deepEqual([cols[4], cols[13]].map((c) => [c.querySelector('.val').textContent, c.querySelector('.bar').style.height]),
      [['3', '25%'], ['10', '100%']]);
  });

  test('250 entries show the newest 100 with their results', () => {
    const history = [];
    for (let i = 0; i < 250; i++) {
      history.push({ t: NOW - i * 60000, mode: i === 0 ? '<b>Seviye 1</b>' : 'Tur ' + i, level: 1, c: i, w: 1, total: 10,
        sec: 95, passed: i === 0 ? true : i === 1 ? false : null, stars: 0 });
    }
    const g = panel({ record: { history }, tab: 'gecmis' });
    assert.equal(g.$('.pbody h3').textContent, 'Çalışma geçmişi (son 100 oturum)');
    const rows = g.$$('.pbody tbody tr');
    assert.equal(rows.length, 100);
    assert.deepEqual([...rows[0].cells].slice(1).map((c) => c.textContent), ['<b>Seviye 1</b>', '0', '1', '2 dk', '🏅 Geçti']);
    assert.equal(rows[1].cells[5].textContent, '🔁 Tekrar');
    assert.equal(rows[2].cells[5].textContent, '—');
    assert.equal(rows[99].cells[1].textContent, 'Tur 99');
    assert.equal(rows[0].cells[0].textContent, g.KZ.parent.fmtDate(NOW));
  });

  test('no history', () => {
    const g = panel({ tab: 'gecmis' });
    assert.equal(g.$('.pbody h3').textContent, 'Çalışma geçmişi (son 0 oturum)');
    assert.match(g.$('.pbody').textContent, /Henüz oturum yok\./);
  });
});

describe('voice studio', () => {
  const EMEL = { name: 'Microsoft Emel Online (Natural) - Turkish (Turkey)', voiceURI: 'emel', lang: 'tr-TR', localService: false };
  const GOOGLE = { name: 'Google türkçe', voiceURI: 'g', lang: 'tr-TR', localService: false };
  const TOLGA = { name: 'Microsoft Tolga - TURKISH (Turkey)', voiceURI: 'tolga', lang: 'tr-TR', localService: true };
  const info = { voice: EMEL.name, natural: true, tr: [EMEL, GOOGLE, TOLGA], list: [EMEL, GOOGLE, TOLGA] };

  test('126 rows by kind, with keys, labels and the fields of the letters', () => {
    const g = panel({ tab: 'ses', record: { settings: { ttsMap: { B: 'be' } } }, audio: { info, recs: ['T:BU BİR ELMA'] } });
    const rows = g.$$('.tbl.studio tbody tr');
    assert.equal(rows.length, 126);
    assert.deepEqual(g.texts('.tbl.studio th'), ['Ses', 'Otomatik ses metni', 'Dinle', 'Kendi sesim']);
    const fields = g.$$('.tbl.studio input.inp.sm');
    assert.equal(fields.length, 29);
    assert.deepEqual(fields.slice(0, 3).map((f) => f.value), ['a', 'be', 'cı']);
    assert.equal(rows[29].cells[1].textContent, 'an');
    assert.equal(rows[29 + 14].cells[1].textContent, 'in', 'İN lower-cased by Turkish rules');
    assert.equal(rows[45].cells[0].textContent, 'MASA');
    assert.equal(rows[45].cells[1].textContent, 'kelime');
    const s = rows[108];
    assert.equal(s.cells[0].textContent, 'BU BİR ELMA.');
    assert.equal(s.cells[1].textContent, 'cümle');
    assert.equal(s.querySelector('.ok').hidden, false);
    assert.equal(rows[0].querySelector('.ok').hidden, true);
    assert.equal(rows[0].querySelector('[data-del]').hidden, true);
    s.querySelector('[data-play]').click();
    rows[0].querySelector('[data-play]').click();
    rows[29].querySelector('[data-play]').click();
    rows[45].querySelector('[data-play]').click();
    assert.deepEqual(g.log.filter((e) => ['letter', 'syllable', 'word', 'sentence'].includes(e[0])),
      [['sentence', 'BU BİR ELMA'], ['letter', 'A'], ['syllable', 'AN'], ['word', 'MASA']]);
  });

  test('a letter field commits trimmed text, and drops the entry when empty or the default', () => {
    const g = panel({ tab: 'ses', audio: { info } });
    const field = () => g.$$('.tbl.studio input.inp.sm')[15];
    assert.equal(field().value, 'mmm');
    const cases = [['mı', { M: 'mı' }], ['mmm', {}], ['  mı  ', { M: 'mı' }], ['   ', {}], ['', {}]];
    for (const [typed, want] of cases) {
      change(g, field(), typed);
      assert.deepEqual(plain(g.stored().settings.ttsMap), want, JSON.stringify(typed));
    }
    assert.equal(field().value, 'mmm', 'an emptied field shows the default again');
  });

  test('voice rows: cut names, labels, the chosen one; choosing saves, re-picks, speaks and redraws', () => {
    const g = panel({ tab: 'ses', audio: { info } });
    const rows = g.$$('.voices .voice');
    assert.deepEqual(rows.map((r) => r.querySelector('b').textContent),
      ['Microsoft Emel Online (Natural)', 'Google türkçe', 'Microsoft Tolga']);
    assert.deepEqual(rows.map((r) => r.querySelector('small').textContent),
      ['⭐ Doğal ses (en net)', 'İnternet sesi', 'Bilgisayardaki ses (internetsiz)']);
    assert.deepEqual(rows.map((r) => r.classList.contains('sel')), [true, false, false]);
    assert.deepEqual(rows.map((r) => r.querySelectorAll('.mini-btn')[1].textContent), ['✓ Seçili', 'Bunu kullan', 'Bunu kullan']);
    assert.ok(!g.$('.pbody .warn'));
    assert.match(g.$$('.pbody .card')[1].textContent, /Otomatik ses: Microsoft Emel Online \(Natural\) - Turkish \(Turkey\)/);
    rows[1].querySelector('.mini-btn').click();
    assert.deepEqual(g.of('testVoice'), [['g', undefined]], 'the voice of the row, by its voiceURI');
    const before = g.$('.voices');
    rows[2].querySelectorAll('.mini-btn')[1].click();
    assert.equal(g.stored().settings.voiceURI, 'tolga');
    assert.equal(g.of('pickVoice').length, 1);
    assert.deepEqual(g.of('testVoice')[1], ['tolga', 'Bu sesi seçtiniz. Ma, me, masa.']);
    assert.notEqual(g.$('.voices'), before, 'redrawn');
    assert.deepEqual(g.texts('.tab.on'), ['🎙️ Ses Stüdyosu']);
  });

  test('on an Android tablet the studio names the device\'s way to a Turkish voice, never Edge or Windows', () => {
    const ua = 'Mozilla/5.0 (Linux; Android 14; SM-X200) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/140.0 Safari/537.36';
    const none = panel({ tab: 'ses', ua, audio: { info: { voice: null, tr: [] } } });
    const w = none.$('.pbody .warn').textContent;
    assert.match(w, /^Bu cihazda hiç Türkçe ses yok; Türkçe kelimeler yabancı bir aksanla okunur\./);
    assert.match(w, /Çözüm 1: Cihazın ayarlarından Türkçe bir ses ekleyin: Ayarlar → Erişilebilirlik → Metin okuma çıkışı/);
    assert.match(w, /Çözüm 2: Aşağıdan harf seslerini kendi sesinizle kaydedin\./);
    assert.doesNotMatch(w, /Çözüm 3|Kurulum\.bat|Windows|Edge/);
    const g = panel({ tab: 'ses', ua, audio: { info: { voice: TOLGA.name, natural: false, tr: [TOLGA], onlineFailed: false } } });
    assert.match(g.$('.pbody .warn').textContent, /^Şu an kullanılan ses doğal \(net\) bir ses değil\. Daha net bir ses için cihazın ayarlarından Türkçe bir ses ekleyin: Ayarlar → /);
    assert.doesNotMatch(g.$('.pbody .card').textContent, /Edge/);
  });

  test('no Turkish voice: three solutions and no rows; a voice that is not natural gets its warning', () => {
    const none = panel({ tab: 'ses', audio: { info: { voice: null, tr: [] } } });
    assert.equal(none.$$('.voices .voice').length, 0);
    const w = none.$('.pbody .warn').textContent;
    for (const s of ['Çözüm 1:', 'Çözüm 2:', 'Çözüm 3:', 'Kurulum.bat', 'Ses ekle']) assert.ok(w.includes(s), s);
    assert.match(none.$$('.pbody .card')[1].textContent, /Otomatik ses: Türkçe ses bulunamadı/);
    for (const [failed, tail] of [[false, 'Programı Microsoft Edge ile açarsanız doğal Türkçe sesler (Emel, Ahmet) listede görünür.'],
      [true, 'İnternet bağlantısı olmadığı için doğal ses kullanılamıyor.']]) {
      const g = panel({ tab: 'ses', audio: { info: { voice: TOLGA.name, natural: false, tr: [TOLGA], onlineFailed: failed } } });
      assert.equal(g.$('.pbody .warn').textContent, 'Şu an kullanılan ses doğal (net) bir ses değil. ' + tail);
    }
  });

  test('recording: live button, early stop, store, mark, one playback, and back to idle', async () => {
    const g = panel({ tab: 'ses', audio: { info } });
    const row = g.$$('.tbl.studio tbody tr')[15];
    const btn = row.querySelector('[data-rec]');
    btn.click();
    assert.equal(btn.textContent, '⏹ Durdur');
    assert.ok(btn.classList.contains('live'));
    await flush();
    assert.deepEqual(g.of('record'), [[2500]]);
    btn.click();
    assert.equal(g.of('record').length, 1, 'a second press only stops');
    await flush();
    assert.equal(g.takes[0].stops, 1);
    assert.deepEqual(g.of('setRec'), [['L:M', 'clip-2500']]);
    assert.deepEqual(g.of('playBlob'), [['clip-2500']]);
    assert.equal(row.querySelector('.ok').hidden, false);
    assert.equal(row.querySelector('[data-del]').hidden, false);
    assert.equal(btn.textContent, '⏺ Kaydet');
    assert.ok(!btn.classList.contains('live'));
    row.querySelector('[data-del]').click();
    await flush();
    assert.deepEqual(g.of('delRec'), [['L:M']]);
    assert.equal(row.querySelector('.ok').hidden, true);
    assert.equal(row.querySelector('[data-del]').hidden, true);
  });

  test('limits by kind: syllable and letter 2500, word 3000, sentence 5000', async () => {
    const g = panel({ tab: 'ses', audio: { info } });
    const rows = g.$$('.tbl.studio tbody tr');
    for (const i of [0, 29, 45, 108]) rows[i].querySelector('[data-rec]').click();
    await flush();
    assert.deepEqual(g.of('record').map((e) => e[0]), [2500, 2500, 3000, 5000]);
    g.takes[3].finish();
    await flush();
    assert.deepEqual(g.of('setRec')[0], ['T:BU BİR ELMA', 'clip-5000']);
  });

  test('a refused microphone or a failed store alerts, stores nothing and leaves the button idle', async () => {
    for (const [audio, want] of [
      [{ recordFails: Object.assign(new Error('Permission denied'), { name: 'NotAllowedError' }) }, 'Mikrofon açılamadı: Permission denied'],
      [{ recordFails: 'NotFound' }, 'Mikrofon açılamadı: NotFound'],
      [{ setFails: 'IndexedDB yok' }, 'Kayıt saklanamadı: IndexedDB yok'],
    ]) {
      const g = panel({ tab: 'ses', audio: Object.assign({ info, recs: ['L:A'] }, audio) });
      const row = g.$$('.tbl.studio tbody tr')[0];
      const btn = row.querySelector('[data-rec]');
      btn.click();
      await flush();
      if (g.takes[0]) g.takes[0].finish();
      await flush();
      assert.deepEqual(g.alerts, [want]);
      assert.equal(btn.textContent, '⏺ Kaydet');
      assert.ok(!btn.classList.contains('live'));
      assert.equal(g.of('playBlob').length, 0);
      assert.equal(row.querySelector('.ok').hidden, false, 'the earlier clip stays');
    }
  });

  test('without a microphone: a warning, no record buttons, stored clips still deletable', () => {
    const g = panel({ tab: 'ses', audio: { info, micOK: false, recs: ['W:MASA'] } });
    assert.ok(g.texts('.pbody .warn').includes('Bu ortamda mikrofon kullanılamıyor.'));
    assert.equal(g.$$('[data-rec]').length, 0);
    assert.equal(g.$$('.rec-cell [data-del]:not([hidden])').length, 1);
  });
});

describe('settings', () => {
  const voices = [
    { name: 'English', voiceURI: 'en', lang: 'en-US' },
    { name: 'Tolga', voiceURI: 'tolga', lang: 'tr-TR' },
    { name: 'Emel', voiceURI: 'emel', lang: 'TR-tr' },
  ];

  test('each control shows the stored value and writes its field at once', () => {
    const g = panel({
      tab: 'ayar',
      record: { child: { name: 'Ela' }, unlocked: 3, badges: { 3: 5 }, settings: { passPct: 80, rate: 0.75, voiceURI: 'emel', sfx: false } },
      audio: { info: { list: voices } },
    });
    const f = (name) => g.$('[data-f="' + name + '"]');
    assert.equal(f('name').value, 'Ela');
    assert.equal(f('name').maxLength, 16);
    assert.equal(f('passPct').value, '80');
    assert.deepEqual([...f('passPct').options].map((o) => o.textContent), ['%60', '%70', '%80', '%90']);
    assert.equal(g.$('[data-rate]').textContent, '0.75');
    assert.deepEqual([...f('voiceURI').options].map((o) => o.textContent), ['Otomatik seç', 'Tolga (tr-TR)', 'Emel (TR-tr)']);
    assert.equal(f('voiceURI').value, 'emel');
    assert.deepEqual(['lowercase', 'sfx', 'praise'].map((k) => f(k).checked), [false, false, true]);
    assert.equal(f('unlocked').value, '3');
    assert.equal(f('unlocked').options[0].textContent, 'Seviye 1: Harf Sesleri');

    change(g, f('name'), '  Ali  ');
    change(g, f('passPct'), '60');
    change(g, f('rate'), '0.5');
    assert.equal(g.$('[data-rate]').textContent, '0.50');
    assert.equal(g.stored().settings.rate, 0.5);
    change(g, f('rate'), '1.3');
    assert.equal(g.$('[data-rate]').textContent, '1.30');
    change(g, f('voiceURI'), '');
    change(g, f('lowercase'), true);
    change(g, f('praise'), false);
    change(g, f('unlocked'), '1');
    const s = g.stored();
    assert.equal(s.child.name, 'Ali');
    assert.equal(f('name').value, 'Ali');
    assert.deepEqual(plain({ passPct: s.settings.passPct, rate: s.settings.rate, voiceURI: s.settings.voiceURI,
      lowercase: s.settings.lowercase, sfx: s.settings.sfx, praise: s.settings.praise }),
    { passPct: 60, rate: 1.3, voiceURI: '', lowercase: true, sfx: false, praise: false });
    assert.equal(s.unlocked, 1);
    assert.deepEqual(Object.keys(s.badges), ['3'], 'badges stay when the open level is lowered');
    assert.equal(g.of('pickVoice').length, 1);
    g.$('[data-act="test"]').click();
    assert.deepEqual(g.of('text'), [['Merhaba! Ben Kipra Zunto. Haydi birlikte okuyalım.']]);
  });

  test('without a Turkish voice every voice is offered; an unknown stored voice selects "Otomatik seç"', () => {
    const g = panel({ tab: 'ayar', record: { settings: { voiceURI: 'gone', passPct: 75 } }, audio: { info: { list: voices.slice(0, 1) } } });
    const sel = g.$('[data-f="voiceURI"]');
    assert.deepEqual([...sel.options].map((o) => o.textContent), ['Otomatik seç', 'English (en-US)']);
    assert.equal(sel.value, '');
    assert.equal(g.$('[data-f="passPct"]').value, '75', 'a threshold outside the choices is shown as it is');
  });

  test('voices without a voiceURI (WebKit): one option each, automatic until one is chosen', () => {
    const webkit = [{ name: 'Yelda', voiceURI: '', lang: 'tr-TR' }, { name: 'Cem', voiceURI: '', lang: 'tr-TR' }];
    const g = panel({ tab: 'ayar', audio: { info: { list: webkit } } });
    const sel = () => g.$('[data-f="voiceURI"]');
    const chosen = () => [...sel().options].filter((o) => o.selected).map((o) => o.textContent);
    assert.deepEqual(chosen(), ['Otomatik seç']);
    change(g, sel(), 'Cem (tr-TR)');
    assert.equal(g.stored().settings.voiceURI, 'Cem (tr-TR)', 'stored, not ""');
    const again = panel({ tab: 'ayar', record: g.stored(), audio: { info: { list: webkit } } });
    assert.deepEqual([...again.$('[data-f="voiceURI"]').options].filter((o) => o.selected).map((o) => o.textContent),
      ['Cem (tr-TR)']);
  });

  test('the about card links to the maker in a window without access back', () => {
    const g = panel({ tab: 'ayar' });
    const a = g.$('.card.about a');
    assert.equal(a.target, '_blank');
    assert.deepEqual(a.rel.split(' ').sort(), ['noopener', 'noreferrer']);
    assert.equal(a.textContent, new URL(a.href).hostname);
    assert.equal(g.$('.card.about img').getAttribute('src'), 'img/tarvento.png');
    assert.equal(g.$('.card.about img').alt, 'Tarvento');
    assert.match(g.$('.card.about').textContent, /Kipra Zunto sürüm 1\.1\.0/);
  });

  test('"apply to every child" refused by storage: one alert, the refusal, and no word of success', () => {
    const g = panel({ tab: 'ayar', record: { child: { name: 'Ela' }, settings: { passPct: 80 } } });
    const other = g.KZ.store.addChild();
    g.KZ.store.useChild('');
    g.panel('ayar');
    change(g, g.$('[data-f="passPct"]'), '90');
    const ls = g.window.localStorage;
    const before = ls.getItem(g.KZ.store.childKey(other));
    const setItem = g.window.Storage.prototype.setItem;
    g.window.Storage.prototype.setItem = function (k, v) {
      if (k === g.KZ.store.childKey(other)) throw new g.window.DOMException('dolu', 'QuotaExceededError');
      return setItem.call(this, k, v);
    };
    const button = g.$$('.pbody button').find((b) => b.textContent === 'Bu ayarları bütün çocuklara uygula');
    button.click();
    g.window.Storage.prototype.setItem = setItem;
    assert.deepEqual(g.alerts, ['Ayarlar uygulanamadı: kayıt yapılamadı.']);
    assert.doesNotMatch(g.$('#app').textContent, /uygulandı/);
    assert.equal(ls.getItem(g.KZ.store.childKey(other)), before);
    // With room again the same button says it was done, once.
    button.click();
    assert.deepEqual(g.alerts, ['Ayarlar uygulanamadı: kayıt yapılamadı.', 'Ayarlar bütün çocuklara uygulandı.']);
    assert.equal(JSON.parse(ls.getItem(g.KZ.store.childKey(other))).settings.passPct, 90);
  });

  // `file`: a text, or an object standing for the chosen file.
  async function restore(g, file) {
    const input = g.$('.filebtn input[type="file"]');
    if (typeof file === 'string') file = new g.window.File([file], 'yedek.json', { type: 'application/json' });
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    input.dispatchEvent(new g.window.Event('change'));
    for (let i = 0; i < 5; i++) await flush();
  }
  // Everything in storage, as text.
  const dump = (g) => {
    const ls = g.window.localStorage;
    return Object.fromEntries(Array.from({ length: ls.length }, (_, i) => [ls.key(i), ls.getItem(ls.key(i))]));
  };
  const NOT_BACKUP = 'Dosya okunamadı: Bu dosya bir Kipra Zunto yedeği değil ya da yarım kalmış.';
  const INVALID = 'Dosya okunamadı: Geçersiz yedek dosyası';
  const FULL = 'Yedek yüklenemedi: cihazda yer yok.';
  const GOOD = JSON.stringify({ stars: 3, unlocked: 2, onboarded: true, child: { name: 'Deniz', companion: 'panda' } });

  test('restore: each refused file gets one Turkish alert and leaves every record byte-identical', async () => {
    let read = 0;
    // A file of a hundred megabytes: refused by its size, never read.
    const huge = { name: 'film.json', size: 100 * 1024 * 1024, text: () => { read++; return Promise.resolve('x'); } };
    const cases = [
      ['no stars', '{"version":1}', INVALID],
      ['cut short', GOOD.slice(0, 40), NOT_BACKUP],
      ['empty', '', NOT_BACKUP],
      ['not JSON', 'not json', NOT_BACKUP],
      ['stars as text', '{"stars": "250", "unlocked": 3}', INVALID],
      ['stars 1e999', '{"stars": 1e999}', INVALID],
      ['a list where the history belongs', '{"stars": 4, "history": {"0": {"mode": "x"}}}', INVALID],
      ['a household with one record of numbers as text', JSON.stringify({ format: 'kipra-zunto-aile', version: 1,
        children: [JSON.parse(GOOD), { stars: 5, totalCorrect: '40' }] }), INVALID],
      ['a hundred megabytes', huge, NOT_BACKUP],
    ];
    const g = panel({ tab: 'ayar', record: { stars: 37, child: { name: 'Ela' } } });
    g.KZ.store.save();
    const before = dump(g);
    for (const [what, file, alert] of cases) {
      g.alerts.length = 0;
      await restore(g, file);
      assert.deepEqual(g.alerts, [alert], what);
      assert.equal(g.$('.modal'), null, what + ': no question asked');
      assert.deepEqual(dump(g), before, what);
      assert.equal(g.rec().stars, 37, what);
    }
    assert.equal(read, 0, 'the huge file was not read');

    // A good file that storage refuses, in place of the child or as a new one.
    for (const act of ['replace', 'as-new']) {
      g.alerts.length = 0;
      const orig = g.window.Storage.prototype.setItem;
      g.window.Storage.prototype.setItem = () => { throw new g.window.DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
      await restore(g, GOOD);
      g.click('.modal [data-act="' + act + '"]');
      for (let i = 0; i < 5; i++) await flush();
      g.window.Storage.prototype.setItem = orig;
      assert.deepEqual(g.alerts, [FULL], act);
      assert.deepEqual(dump(g), before, act);
      assert.equal(g.rec().stars, 37, act);
    }
  });

  test('restore with one child asks where: "Vazgeç" changes nothing, in place of the child, or as a second child', async () => {
    const open = () => {
      const g = panel({ tab: 'ayar', record: { stars: 37, child: { name: 'Ela' } } });
      g.KZ.store.save();
      return g;
    };
    const ask = async (g, text) => {
      await restore(g, text);
      assert.equal(g.$('.modal h2').textContent, 'Yedeği nereye yükleyelim?');
      return [g.$('.modal p').textContent, g.$$('.modal button').map((b) => [b.textContent, b.disabled])];
    };
    const no = open();
    const before = dump(no);
    assert.deepEqual(await ask(no, GOOD), ['Yedekteki kayıt: Deniz, ⭐ 3, Seviye 2',
      [['Ela yerine koy', false], ['Yeni çocuk olarak ekle', false], ['Vazgeç', false]]]);
    no.click('.modal [data-act="cancel"]');
    await flush();
    assert.equal(no.$('.modal'), null);
    assert.deepEqual(no.alerts, []);
    assert.deepEqual(dump(no), before);
    // Nameless on either side.
    const nameless = open();
    nameless.KZ.store.setChild('');
    assert.deepEqual((await ask(nameless, '{"stars": 0}'))[0], 'Yedekteki kayıt: İsimsiz çocuk, ⭐ 0, Seviye 1');
    assert.equal(nameless.$('.modal [data-act="replace"]').textContent, 'İsimsiz çocuk yerine koy');

    const put = open();
    await ask(put, GOOD);
    put.click('.modal [data-act="replace"]');
    await flush();
    assert.deepEqual(put.alerts, ['Yedek yüklendi.']);
    assert.equal(put.stored().stars, 3);
    assert.deepEqual(Object.keys(dump(put)), ['kipraZunto.v1'], 'still one child');
    assert.equal(put.$('[data-f="name"]').value, 'Deniz', 'redrawn from the new record');
    assert.deepEqual(put.texts('.tab.on'), ['⚙️ Ayarlar']);

    const add = open();
    await ask(add, GOOD);
    add.click('.modal [data-act="as-new"]');
    await flush();
    assert.deepEqual(add.alerts, ['Yedek yüklendi.']);
    const now = dump(add);
    assert.equal(now['kipraZunto.v1'], before['kipraZunto.v1'], 'the child playing keeps its record');
    assert.deepEqual(JSON.parse(now['kipraZunto.children']).children.map((c) => c.name), ['Ela', 'Deniz']);
    const id = JSON.parse(now['kipraZunto.children']).children[1].id;
    assert.equal(JSON.parse(now['kipraZunto.v1.' + id]).stars, 3);
    assert.equal(add.rec().child.name, 'Ela', 'the child playing stays');
    assert.ok(add.$('.kid-choose select'), 'the panel now chooses between two children');
  });

  test('reset: cancelled changes nothing; confirmed keeps the settings and shows the welcome screen', () => {
    const record = { stars: 50, child: { name: 'Ela' }, settings: { passPct: 90, rate: 1.2, ttsMap: { M: 'mı' }, lowercase: true } };
    const no = panel({ tab: 'ayar', record, confirm: false });
    no.$('[data-act="reset"]').click();
    assert.deepEqual(no.alerts, ['?Tüm ilerleme, yıldızlar ve istatistikler silinecek. Emin misiniz?']);
    assert.equal(no.stored().stars, 50);
    assert.ok(no.$('.screen.parent'));

    const yes = panel({ tab: 'ayar', record, audio: { recs: ['L:M', 'T:BU BİR ELMA'] } });
    yes.$('[data-act="reset"]').click();
    assert.equal(yes.alerts[1], 'İlerleme sıfırlandı.');
    const s = yes.stored();
    assert.equal(s.stars, 0);
    assert.equal(s.child.name, '');
    assert.deepEqual(plain([s.settings.passPct, s.settings.rate, s.settings.ttsMap, s.settings.lowercase]),
      [90, 1.2, { M: 'mı' }, true]);
    assert.ok(yes.$('.screen.onboard'));
    assert.equal(yes.of('delRec').length, 0, 'recordings are not touched');
    assert.deepEqual([...yes.audio.keys], ['L:M', 'T:BU BİR ELMA'], 'recordings kept');
  });
});
