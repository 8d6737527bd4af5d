// Learning content: letters, syllables, words, sentences, stories, companions
// and phrases, plus the choice of wrong options for multiple-choice questions.
// Every table is frozen: the content is shared by all modules, and a game that
// mutated a list by accident would silently change every later question.
(function () {
  'use strict';

  window.KZ = window.KZ || {};

  function deepFreeze(v) {
    if (v && typeof v === 'object' && !Object.isFrozen(v)) {
      Object.freeze(v);
      Object.getOwnPropertyNames(v).forEach(function (k) { deepFreeze(v[k]); });
    }
    return v;
  }

  // The kinds of item the statistics count. An item key is a kind, ":" and
  // the item (harf:A, kelime:MASA). Games name the item a question asks about
  // by these ids (KIND.harf); the parent's reports list the kinds in this
  // order under `title`, with a replay button that speaks an item through the
  // KZ.audio function named by `say` (none without it). The round engine
  // refuses any other kind, so a game's mistakes always reach the reports; a
  // new kind needs its row here and nothing else. An answer to a question
  // that named no item counts under "genel", which no report shows.
  var KINDS = [
    { id: 'harf', title: 'Harf sesleri', say: 'letter' },
    { id: 'yazma', title: 'Harf yazma', say: 'letter' },
    { id: 'hece', title: 'Heceler', say: 'syllable' },
    { id: 'kelime', title: 'Kelimeler', say: null },
    { id: 'cumle', title: 'Cümleler', say: null },
    { id: 'hikaye', title: 'Hikâyeler', say: null }
  ];
  var KIND = {};
  KINDS.forEach(function (k) { KIND[k.id] = k.id; });

  // The one Fisher–Yates shuffle of the game (KZ.ui hands it on): a new list,
  // the given one (or any list-like) left as it was.
  function shuffle(list) {
    var a = Array.prototype.slice.call(list || []);
    for (var i = a.length - 1; i > 0; i--) {
      var j = Math.floor(Math.random() * (i + 1));
      var t = a[i]; a[i] = a[j]; a[j] = t;
    }
    return a;
  }

  // Turkish lower-casing by hand, whatever locale data the browser carries:
  // a plain lower-casing turns İ into "i" plus a combining dot and I into the
  // dotted i. Every module lower-cases through this one.
  function lowerTr(s) {
    return String(s).replace(/I/g, 'ı').replace(/İ/g, 'i').toLowerCase();
  }

  // Whether a child who knows only `letters` can read `text`: every letter of
  // the text must be one of them. Spaces, punctuation, apostrophes, digits and
  // pictures are not letters and pass. Both sides are taken in Turkish upper
  // case and precomposed, so a title in normal case or a decomposed İ is
  // judged like the upper-case text; a circumflex vowel reads as its plain
  // letter. `letters` is a string of letters or a list (or set) of them.
  var PLAIN_VOWEL = { 'Â': 'A', 'Î': 'İ', 'Û': 'U' };
  function upperTr(s) {
    return String(s).normalize('NFC').replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase()
      .replace(/[ÂÎÛ]/g, function (c) { return PLAIN_VOWEL[c]; });
  }
  function onlyLetters(text, letters) {
    var known = {};
    Array.from(upperTr(letters == null ? '' : Array.from(letters).join(''))).forEach(function (c) {
      known[c] = true;
    });
    return Array.from(upperTr(text == null ? '' : text)).every(function (c) {
      return !/\p{L}/u.test(c) || known[c] === true;
    });
  }

  function count(n) {
    n = Math.floor(Number(n));
    return n > 0 ? n : 0;
  }

  // A pair that can be read by position ([0] word, [1] picture) or by name.
  function pair(word, pic) {
    var p = [word, pic];
    p.w = word;
    p.pic = pic;
    return p;
  }

  // ---- Letters -------------------------------------------------------------

  var ALPHABET = ['A', 'B', 'C', 'Ç', 'D', 'E', 'F', 'G', 'Ğ', 'H', 'I', 'İ', 'J', 'K', 'L',
    'M', 'N', 'O', 'Ö', 'P', 'R', 'S', 'Ş', 'T', 'U', 'Ü', 'V', 'Y', 'Z'];
  var VOWELS = ['A', 'E', 'I', 'İ', 'O', 'Ö', 'U', 'Ü'];

  // The orders in which Turkish first grade teaches the letters, group by group:
  // the programme in use since the 2024–25 school year and the earlier one of 2017.
  var PROGRAMMES = [
    { id: '2024', name: '2024 programı', groups: ['ANETİL', 'OKURIM', 'ÜSÖYDZ', 'ÇBGCŞ', 'PHVĞFJ'] },
    { id: '2017', name: '2017 programı', groups: ['ELAKİN', 'OMUTÜY', 'ÖRIDSB', 'ZÇGŞCP', 'HVĞFJ'] }
  ].map(function (p) {
    return { id: p.id, name: p.name, groups: p.groups.map(function (g) { return Array.from(g); }) };
  });

  // letter: [sound text, example word, example picture, confusable letters]
  var LETTERS = {
    'A': ['a', 'ARI', '🐝', 'EH'],
    'B': ['bı', 'BALIK', '🐟', 'PRD'],
    'C': ['cı', 'CEKET', '🧥', 'ÇGO'],
    'Ç': ['çı', 'ÇİÇEK', '🌸', 'CG'],
    'D': ['dı', 'DOMATES', '🍅', 'BO'],
    'E': ['e', 'ELMA', '🍎', 'FL'],
    'F': ['fff', 'FİL', '🐘', 'EP'],
    'G': ['gı', 'GEMİ', '🚢', 'ĞCO'],
    'Ğ': ['aaa', 'DAĞ', '⛰️', 'GC'],
    'H': ['hhh', 'HOROZ', '🐓', 'NK'],
    'I': ['ı', 'IŞIK', '💡', 'İL'],
    'İ': ['i', 'İNEK', '🐄', 'IL'],
    'J': ['jjj', 'JÖLE', '🍮', 'LY'],
    'K': ['kı', 'KEDİ', '🐱', 'HY'],
    'L': ['lll', 'LİMON', '🍋', 'IE'],
    'M': ['mmm', 'MUZ', '🍌', 'NV'],
    'N': ['nnn', 'NİNE', '👵', 'MH'],
    'O': ['o', 'OKUL', '🏫', 'ÖUC'],
    'Ö': ['ö', 'ÖRDEK', '🦆', 'OÜ'],
    'P': ['pı', 'PASTA', '🍰', 'RBF'],
    'R': ['rrr', 'ROKET', '🚀', 'PB'],
    'S': ['sss', 'SAAT', '⌚', 'ŞZ'],
    'Ş': ['şşş', 'ŞAPKA', '👒', 'SZ'],
    'T': ['tı', 'TAVŞAN', '🐰', 'YİL'],
    'U': ['u', 'UÇAK', '✈️', 'ÜOV'],
    'Ü': ['ü', 'ÜZÜM', '🍇', 'UÖ'],
    'V': ['vvv', 'VAZO', '🏺', 'YU'],
    'Y': ['yyy', 'YILDIZ', '⭐', 'VT'],
    'Z': ['zzz', 'ZÜRAFA', '🦒', 'SN']
  };

  var TTS_SOUND = {};
  var LETTER_EXAMPLE = {};
  var SIMILAR = {};
  ALPHABET.forEach(function (L) {
    var e = LETTERS[L];
    TTS_SOUND[L] = e[0];
    LETTER_EXAMPLE[L] = pair(e[1], e[2]);
    SIMILAR[L] = e[3];
  });

  // The text the speech voice reads for a letter: the adult's own text from
  // the settings' map, unless it is blank, else the built-in sound, else the
  // letter in lower case. The speech and the voice studio both ask here. The
  // table is read from KZ.data at the call, as every module reads content.
  function letterSound(letter, ttsMap) {
    var own = ttsMap && typeof ttsMap === 'object' && Object.prototype.hasOwnProperty.call(ttsMap, letter)
      ? ttsMap[letter] : null;
    if (typeof own === 'string' && own.trim() !== '') return own;
    var table = window.KZ.data && window.KZ.data.TTS_SOUND;
    if (table && Object.prototype.hasOwnProperty.call(table, letter) && table[letter]) return table[letter];
    return lowerTr(letter);
  }

  var LETTER_HINT = {
    'M': 'Dudaklarını kapat ve mmm de. “me” değil!',
    'N': 'Dilin dişlerinin arkasında: nnn',
    'S': 'Yılan gibi: sss',
    'Ş': 'Sessiz ol işareti: şşş',
    'Z': 'Arı gibi: zzz',
    'Ğ': 'Ğ tek başına okunmaz; önündeki sesi uzatır: DAĞ',
    'B': 'Dudaklar patlar: b (çok kısa)',
    'P': 'Dudaklar patlar, hava çıkar: p (çok kısa)',
    'K': 'Çok kısa: k',
    'T': 'Çok kısa: t',
    'R': 'Dil titrer: rrr'
  };

  // ---- Syllables -----------------------------------------------------------

  // The order matters: the voice studio offers the first 16 for recording.
  var L2_SYL = ('AN EN MA ME EL AL AT ET NA NE LA LE KA KE İN İL OK OL MU TA TE Kİ Nİ Mİ ' +
    'UN UM AK EK AM EM Lİ LO KU TU İM İT').split(' ');
  var COMMON_CONS = 'L K N M T Y R D S B Z Ç G Ş P'.split(' ');
  var VC_CONS = 'N L T K M R S Z Ş'.split(' ');
  var CVC = ('KAL MAS SAT TOP KUŞ BAL DAL YOL SİL KOL BEL DİL GÜL MOR NAR SÜT KAR TAŞ BİR ' +
    'SEN BEN MUM KIZ GÖZ YÜZ TUZ KEK TEL PUL ÇAY').split(' ');

  var CV = [];
  COMMON_CONS.forEach(function (c) { VOWELS.forEach(function (v) { CV.push(c + v); }); });
  var VC = [];
  VOWELS.forEach(function (v) { VC_CONS.forEach(function (c) { VC.push(v + c); }); });

  var L3_SYL = [];
  (function () {
    var seen = {};
    L2_SYL.concat(CV, VC, CVC).forEach(function (s) {
      if (!Object.prototype.hasOwnProperty.call(seen, s)) { seen[s] = true; L3_SYL.push(s); }
    });
  })();

  // ---- Pictures ------------------------------------------------------------

  var SVG = {
    masa: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 80" width="1em" height="0.8em" ' +
      'role="img" aria-label="masa">' +
      '<rect x="8" y="22" width="84" height="12" rx="4" fill="#c97b3d"/>' +
      '<rect x="8" y="22" width="84" height="5" rx="3" fill="#e09a5a"/>' +
      '<rect x="16" y="34" width="9" height="40" rx="3" fill="#a8602b"/>' +
      '<rect x="75" y="34" width="9" height="40" rx="3" fill="#a8602b"/>' +
      '<circle cx="50" cy="15" r="8" fill="#ff6b6b"/>' +
      '<rect x="47" y="4" width="2" height="6" rx="0" fill="#5cc96b"/>' +
      '</svg>'
  };

  // ---- Words ---------------------------------------------------------------

  function word(spec, pic) {
    return { w: spec.split('-').join(''), syl: spec.split('-'), pic: pic };
  }
  function words(list) {
    var out = [];
    for (var i = 0; i < list.length; i += 2) out.push(word(list[i], list[i + 1]));
    return out;
  }

  var WORDS2 = words([
    'MA-SA', 'svg:masa', 'KA-PI', '🚪', 'BA-BA', '👨', 'AN-NE', '👩', 'DE-DE', '👴',
    'Nİ-NE', '👵', 'KE-Dİ', '🐱', 'KU-ZU', '🐑', 'EL-MA', '🍎', 'A-RI', '🐝',
    'BA-LIK', '🐟', 'Çİ-ÇEK', '🌸', 'O-KUL', '🏫', 'KA-LEM', '✏️', 'Sİ-MİT', '🥯',
    'PAS-TA', '🍰', 'TA-VUK', '🐔', 'Lİ-MON', '🍋', 'BE-BEK', '👶', 'Kİ-TAP', '📕',
    'KA-YIK', '🛶', 'A-YI', '🐻', 'GE-Mİ', '🚢', 'SA-AT', '⌚', 'TAK-Sİ', '🚕',
    'Ü-ZÜM', '🍇', 'ÇAN-TA', '🎒', 'KA-ŞIK', '🥄', 'ŞAP-KA', '👒', 'BU-LUT', '☁️',
    'YIL-DIZ', '⭐', 'TAV-ŞAN', '🐰', 'LA-LE', '🌷', 'ÇO-RAP', '🧦', 'KAR-PUZ', '🍉',
    'Çİ-LEK', '🍓', 'HA-VUÇ', '🥕', 'AR-MUT', '🍐', 'ÖR-DEK', '🦆', 'KÖ-PEK', '🐶',
    'HO-ROZ', '🐓', 'İ-NEK', '🐄', 'MAY-MUN', '🐒', 'AS-LAN', '🦁', 'TİM-SAH', '🐊'
  ]);
  var WORDS3 = words([
    'A-RA-BA', '🚗', 'KE-LE-BEK', '🦋', 'BA-Lİ-NA', '🐋', 'KA-RIN-CA', '🐜',
    'PA-PAT-YA', '🌼', 'ZÜ-RA-FA', '🦒', 'PA-TA-TES', '🥔', 'DO-MA-TES', '🍅',
    'TE-LE-FON', '📱', 'O-TO-BÜS', '🚌', 'KUR-BA-ĞA', '🐸', 'ŞEM-Sİ-YE', '☂️',
    'A-NAH-TAR', '🔑', 'Ö-RÜM-CEK', '🕷️', 'YU-MUR-TA', '🥚', 'SA-LA-TA', '🥗',
    'PA-RA-ŞÜT', '🪂', 'KU-LÜ-BE', '🛖'
  ]);
  var ALL_WORDS = WORDS2.concat(WORDS3);

  // ---- Sentences and stories -----------------------------------------------

  var SENTENCES = [
    ['BU BİR ELMA.', '🍎'],
    ['KEDİ UYUYOR.', '🐱💤'],
    ['KUŞ UÇUYOR.', '🐦☁️'],
    ['KÖPEK HAVLIYOR.', '🐶📢'],
    ['GÜNEŞ PARLIYOR.', '☀️😎'],
    ['YAĞMUR YAĞIYOR.', '🌧️☂️'],
    ['ARI ÇİÇEĞE KONDU.', '🐝🌸'],
    ['AYI BAL YİYOR.', '🐻🍯'],
    ['BALIK SUDA YÜZÜYOR.', '🐟🌊'],
    ['ELA TOP OYNUYOR.', '👧⚽'],
    ['DEDE KİTAP OKUYOR.', '👴📕'],
    ['NİNE ÇAY İÇİYOR.', '👵🍵'],
    ['ANNE KEK YAPTI.', '👩🍰'],
    ['BABA ARABA SÜRÜYOR.', '👨🚗'],
    ['ALİ OKULA GİDİYOR.', '👦🏫'],
    ['BEBEK SÜT İÇİYOR.', '👶🍼'],
    ['TAVŞAN HAVUÇ YİYOR.', '🐰🥕'],
    ['GEMİ DENİZDE.', '🚢🌊']
  ].map(function (s) { return { t: s[0], pic: s[1] }; });

  function story(id, title, cover, needLevel, pages, q, opts) {
    return {
      id: id, title: title, cover: cover, needLevel: needLevel,
      pages: pages.map(function (p) { return { t: p[0], pic: p[1] }; }),
      quiz: { q: q, opts: opts.map(function (o) { return pair(o[0], o[1]); }), a: 0 }
    };
  }

  var STORIES = [
    story('ela-kedi', 'Ela ile Kedi', '👧🐱', 4, [
      ['ELA BİR KEDİ GÖRDÜ.', '👧👀🐱'],
      ['KEDİ ÇOK AÇ.', '🐱🍽️'],
      ['ELA KEDİYE SÜT VERDİ.', '👧🥛🐱'],
      ['KEDİ MİYAV DEDİ.', '🐱💬'],
      ['ARTIK ONLAR ARKADAŞ.', '👧❤️🐱']
    ], 'ELA KEDİYE NE VERDİ?', [['SÜT', '🥛'], ['ELMA', '🍎'], ['TOP', '⚽']]),
    story('ali-top', 'Ali\'nin Topu', '👦⚽', 4, [
      ['ALİ BAHÇEDE TOP OYNUYOR.', '👦⚽🌳'],
      ['TOP AĞACA TAKILDI.', '🌳⚽'],
      ['ALİ BABASINI ÇAĞIRDI.', '👦📣👨'],
      ['BABA TOPU İNDİRDİ.', '👨🙌⚽'],
      ['ALİ ÇOK SEVİNDİ.', '👦😄']
    ], 'TOP NEREYE TAKILDI?', [['AĞACA', '🌳'], ['EVE', '🏠'], ['ARABAYA', '🚗']]),
    story('ari', 'Arı Vız Vız', '🐝🌸', 5, [
      ['ARI BİR ÇİÇEĞE KONDU.', '🐝🌸'],
      ['ÇİÇEKTEN BAL ALDI.', '🐝🍯'],
      ['ARI EVİNE UÇTU.', '🐝💨🏠'],
      ['AYI BALI GÖRDÜ.', '🐻👀🍯'],
      ['ARI AYIYA BİRAZ BAL VERDİ.', '🐝🍯🐻']
    ], 'ARI NEREYE KONDU?', [['ÇİÇEĞE', '🌸'], ['KAPIYA', '🚪'], ['MASAYA', '🍽️']]),
    story('yagmur', 'Yağmurlu Gün', '🌧️☂️', 6, [
      ['BUGÜN YAĞMUR YAĞIYOR.', '🌧️🏠'],
      ['DENİZ ŞEMSİYESİNİ ALDI.', '👧☂️'],
      ['ANNE ÇİZMELERİ GETİRDİ.', '👩👢'],
      ['DENİZ SU BİRİKİNTİSİNE ATLADI.', '👧💦'],
      ['GÖKYÜZÜNDE GÖKKUŞAĞI ÇIKTI.', '🌈😊']
    ], 'DENİZ NE ALDI?', [['ŞEMSİYE', '☂️'], ['ÇANTA', '🎒'], ['KİTAP', '📕']]),
    story('tosbi', 'Kaplumbağa Tosbi', '🐢🏆', 6, [
      ['TOSBİ YAVAŞ BİR KAPLUMBAĞA.', '🐢'],
      ['TAVŞAN ONA GÜLDÜ.', '🐰😆🐢'],
      ['İKİSİ YARIŞA BAŞLADI.', '🐢🏁🐰'],
      ['TAVŞAN AĞACIN ALTINDA UYUDU.', '🐰💤🌳'],
      ['TOSBİ HİÇ DURMADI VE KAZANDI.', '🐢🏆']
    ], 'YARIŞI KİM KAZANDI?', [['TOSBİ', '🐢'], ['TAVŞAN', '🐰'], ['TİLKİ', '🦊']]),
    story('kar', 'Kardan Adam', '⛄❄️', 7, [
      ['KIŞ GELDİ, KAR YAĞIYOR.', '❄️🏠❄️'],
      ['MERT VE ECE DIŞARI ÇIKTI.', '👦👧❄️'],
      ['KARDAN ADAM YAPTILAR.', '👦⛄👧'],
      ['BURNUNA HAVUÇ TAKTILAR.', '⛄🥕'],
      ['KARDAN ADAM ÇOK GÜZEL OLDU.', '⛄✨']
    ], 'BURNUNA NE TAKTILAR?', [['HAVUÇ', '🥕'], ['LİMON', '🍋'], ['ELMA', '🍎']])
  ];

  // ---- Content for a class's letter order -----------------------------------

  // Words, sentences and stories made for children who know only the first
  // letter groups of a first-grade programme. They stand beside the tables
  // above, which keep their own items; a game takes from both what the child's
  // letters allow. Listed roughly in the order the letters make them readable,
  // the earliest first: the first groups allow very few picturable words, so
  // every word here is one a five-year-old names on sight from its picture.
  var CLASS_WORDS = words([
    // A E İ L N T (and K)
    'AN-TEN', '📡', 'AT-LET', '🎽', 'NA-NE', '🌿', 'KA-LE', '🏰', 'KAL-KAN', '🛡️',
    // with O M U T K
    'KOL-TUK', '🛋️', 'KU-TU', '📦', 'KE-MAN', '🎻', 'TEK-NE', '🚤', 'KE-MİK', '🦴',
    'Kİ-LİT', '🔒', 'TİL-Kİ', '🦊', 'EK-MEK', '🍞', 'KO-A-LA', '🐨', 'KU-LAK', '👂',
    // with R I
    'RO-KET', '🚀', 'MO-TOR', '🏍️', 'KAR-TAL', '🦅', 'TIR-TIL', '🐛', 'MA-KAR-NA', '🍝',
    'MAN-TAR', '🍄', 'MAN-TI', '🥟', 'AT-KI', '🧣', 'TER-LİK', '🩴',
    // with Y Ü
    'YA-TAK', '🛏️', 'KA-YA', '🪨', 'A-YAK', '🦶', 'AY-NA', '🪞', 'KAM-YON', '🚚',
    'YO-YO', '🪀', 'MA-YO', '🩱', 'YU-MAK', '🧶', 'YEL-KEN-Lİ', '⛵',
    // with S D Ö Z
    'MA-KAS', '✂️', 'A-NA-NAS', '🍍', 'DON-DUR-MA', '🍦', 'MI-SIR', '🌽', 'SA-RIM-SAK', '🧄',
    'KES-TA-NE', '🌰', 'YI-LAN', '🐍', 'YU-NUS', '🐬', 'SAN-DAL-YE', '🪑', 'RAD-YO', '📻',
    'KAK-TÜS', '🌵', 'DU-DAK', '👄', 'TES-TE-RE', '🪚', 'MA-DAL-YA', '🏅', 'MIK-NA-TIS', '🧲',
    'Sİ-NEK', '🪰', 'Kİ-RAZ', '🍒', 'ZEY-TİN', '🫒', 'Dİ-NO-ZOR', '🦕', 'YÜ-ZÜK', '💍',
    'TUZ-LUK', '🧂',
    // with B Ç G Ş C
    'EL-Bİ-SE', '👗', 'BA-LON', '🎈', 'RO-BOT', '🤖', 'SA-BUN', '🧼', 'AM-BU-LANS', '🚑',
    'Bİ-BER', '🫑', 'CE-KET', '🧥', 'U-ÇAK', '✈️', 'GÜ-NEŞ', '☀️', 'ŞİM-ŞEK', '⚡',
    'A-TEŞ', '🔥', 'KE-Çİ', '🐐', 'ÇİZ-ME', '👢', 'GÖZ-LÜK', '👓', 'Tİ-ŞÖRT', '👕',
    'ÇOR-BA', '🍲', 'ŞE-KER', '🍬', 'Gİ-TAR', '🎸', 'GO-RİL', '🦍', 'ZEB-RA', '🦓',
    'GER-GE-DAN', '🦏', 'BAY-KUŞ', '🦉', 'YEN-GEÇ', '🦀', 'SAL-YAN-GOZ', '🐌', 'ÇA-DIR', '⛺',
    'ÇE-KİÇ', '🔨', 'U-ÇURT-MA', '🪁', 'KAN-GU-RU', '🦘',
    // with P
    'YAP-RAK', '🍁', 'POR-TA-KAL', '🍊', 'PAN-DA', '🐼', 'PEN-GU-EN', '🐧', 'KAP-LAN', '🐅',
    'KİR-Pİ', '🦔', 'SİN-CAP', '🐿️', 'PİZ-ZA', '🍕', 'PAN-TO-LON', '👖', 'SÜ-PÜR-GE', '🧹',
    'Pİ-YA-NO', '🎹'
  ]);

  // A comma after a name marks the one spoken to, as Turkish writes it.
  var CLASS_SENTENCES = [
    ['ANNE, NANE AL.', '👩🌿'],
    ['ELA, LALE AL.', '👧🌷'],
    ['ALİ, ATLETİNİ AL.', '👦🎽'],
    ['ELA, KALK.', '👧⏰'],
    ['ELA MUTLU.', '👧😊'],
    ['ALİ, EKMEK AL.', '👦🍞'],
    ['ANNEM KOLTUKTA.', '👩🛋️'],
    ['NİNEM LALE EKTİ.', '👵🌱'],
    ['ALİ ERKEN KALKTI.', '👦🌅'],
    ['ELMA TATLI.', '🍎😋'],
    ['ELA YATAKTA.', '👧🛏️'],
    ['ELA, ELMA YE.', '👧🍏'],
    ['ELA DONDURMA YİYOR.', '👧🍦'],
    ['İNEK OT YİYOR.', '🐄🌱'],
    ['DEDEM RADYO DİNLİYOR.', '👴📻'],
    ['KEDİ SÜT İSTİYOR.', '🐱🥛'],
    ['NİNEM MASAL ANLATIYOR.', '👵📖'],
    ['ROKET YÜKSELİYOR.', '🚀⬆️'],
    ['ALİ ELİNİ YIKIYOR.', '👦🧼'],
    ['ELA İLE ALİ OYNUYOR.', '👧👦'],
    ['ALİ ÇORBA İÇİYOR.', '👦🍲'],
    ['ELA BALON ŞİŞİRİYOR.', '👧🎈']
  ].map(function (s) { return { t: s[0], pic: s[1] }; });

  var CLASS_STORIES = [
    story('korkak-tilki', 'Korkak Tilki', '🦊🐄', 4, [
      ['MİNİK TİLKİ KORKAK.', '🦊😟'],
      ['TİLKİ İNEKTEN KORKTU.', '🦊😨🐄'],
      ['KORKMA, MİNİK TİLKİ.', '🐄💬🦊'],
      ['İNEK TATLI.', '🐄😊'],
      ['TİLKİ ARTIK MUTLU.', '🦊😄🐄']
    ], 'KİM KORKTU?', [['TİLKİ', '🦊'], ['İNEK', '🐄'], ['KARTAL', '🦅']]),
    story('uykulu-koala', 'Uykulu Koala', '🐨💤', 4, [
      ['MİNİK KOALA UYKULU.', '🐨🥱'],
      ['ANNE KOALA ONU TUTTU.', '🐨🤗'],
      ['NİNNİ NİNNİ, MİNİK KOALA.', '🐨🎵'],
      ['ANNE KOALA ONU UYUTTU.', '🐨💤'],
      ['ANNE KOALA MUTLU.', '🐨😊']
    ], 'KİM UYKULU?', [['KOALA', '🐨'], ['TİLKİ', '🦊'], ['MAYMUN', '🐒']]),
    story('kedi-yumak', 'Kedi ile Yumak', '🐱🧶', 5, [
      ['NİNE KOLTUKTA ATKI ÖRDÜ.', '👵🧶🛋️'],
      ['MİNİK KEDİ YUMAKLA OYNADI.', '🐱🧶'],
      ['YUMAK SANDALYENİN ALTINDA KALDI.', '🪑🧶'],
      ['ELA ONU ALDI.', '👧🧶'],
      ['NİNE ATKIYI ONA TAKTI.', '👵🧣👧']
    ], 'KEDİ NE İLE OYNADI?', [['YUMAKLA', '🧶'], ['KUTUYLA', '📦'], ['KALEMLE', '✏️']]),
    story('kirmizi-balon', 'Kırmızı Balon', '🎈👦', 5, [
      ['ALİ KIRMIZI BİR BALON ALDI.', '👦🎈'],
      ['BALON GÖKYÜZÜNE UÇTU.', '🎈☁️'],
      ['ALİ ÇOK ÜZÜLDÜ.', '👦😢'],
      ['DEDESİ ONA YENİ BİR BALON ALDI.', '👴🎈👦'],
      ['ALİ BALONU SIKICA TUTTU.', '👦✊🎈']
    ], 'BALON NEREYE UÇTU?', [['GÖKYÜZÜNE', '☁️'], ['DENİZE', '🌊'], ['OKULA', '🏫']])
  ];

  // ---- Companions and phrases ----------------------------------------------

  var CHARACTERS = [
    ['kedi', 'Pamuk Kedi', '🐱', 0],
    ['kopek', 'Fındık Köpek', '🐶', 0],
    ['tavsan', 'Zıpzıp Tavşan', '🐰', 0],
    ['tilki', 'Turuncu Tilki', '🦊', 20],
    ['panda', 'Bambu Panda', '🐼', 45],
    ['baykus', 'Bilge Baykuş', '🦉', 75],
    ['aslan', 'Cesur Aslan', '🦁', 110],
    ['kurbaga', 'Vırak Kurbağa', '🐸', 150],
    ['penguen', 'Buzi Penguen', '🐧', 200],
    ['zurafa', 'Uzun Zürafa', '🦒', 260],
    ['unicorn', 'Gökkuşağı', '🦄', 330],
    ['ejder', 'Minik Ejder', '🐲', 420]
  ].map(function (c) { return { id: c[0], name: c[1], emoji: c[2], need: c[3] }; });

  var PRAISE = ['Harika!', 'Süpersin!', 'Aferin sana!', 'Bravo dedektif!', 'Çok güzel!',
    'Muhteşem!', 'Tam isabet!', 'Yaşasın!'];
  var MOTIVATE = [
    'Neredeyse oldu! Bir daha deneyelim.',
    'Hadi bir kez daha, yapabilirsin!',
    'Güzel deneme! Bir daha dinleyelim mi?',
    'Dedektifler pes etmez! 🔍',
    'Az kaldı! Dikkatlice bak.',
    'Sorun değil, birlikte buluruz!'
  ];
  var REVEAL = [
    'Birlikte bakalım: doğrusu bu! Sonrakini sen bulacaksın.',
    'İşte cevap burada! Bir dahakine kesin bulacaksın.',
    'Bunu birlikte öğrendik. Haydi devam!'
  ];

  // ---- Distractors ---------------------------------------------------------

  // Confusable letters first (they are what a beginner actually mixes up), then
  // random others; the final shuffle hides which slots the confusable ones took.
  // `letters` (default: the alphabet) are the letters the options may use.
  function letterDistractors(L, n, letters) {
    n = count(n);
    var abc = Array.isArray(letters) ? letters : ALPHABET;
    var out = [];
    var sim = Object.prototype.hasOwnProperty.call(SIMILAR, L) ? Array.from(SIMILAR[L]) : [];
    sim.forEach(function (c) {
      if (c !== L && out.indexOf(c) < 0 && abc.indexOf(c) >= 0) out.push(c);
    });
    shuffle(abc.filter(function (c) { return c !== L && out.indexOf(c) < 0; }))
      .forEach(function (c) { out.push(c); });
    return shuffle(out.slice(0, n));
  }

  // The first options differ from the target by one step (reversed, or one
  // vowel changed), so the child has to listen to every sound of the syllable.
  // `letters` (default: all) are the letters a changed syllable may use.
  function sylDistractors(s, n, pool, letters) {
    n = count(n);
    s = String(s);
    if (!Array.isArray(pool)) pool = L3_SYL;
    var within = function (c) { return !Array.isArray(letters) || letters.indexOf(c) >= 0; };
    var vowels = VOWELS.filter(within);
    var cons = COMMON_CONS.filter(within);
    var cand = [];
    function add(c) {
      if (typeof c !== 'string' || c === '' || c === s || cand.indexOf(c) >= 0) return;
      if (Array.from(c).every(within)) cand.push(c);
    }
    var chars = Array.from(s);
    function swapped(i, letter) {
      var c = chars.slice();
      c[i] = letter;
      return c.join('');
    }
    if (chars.length === 2) add(chars[1] + chars[0]);
    var vi = -1;
    var ci = -1;
    for (var i = 0; i < chars.length; i++) {
      var isVowel = VOWELS.indexOf(chars[i]) >= 0;
      if (isVowel && vi < 0) vi = i;
      if (!isVowel && ci < 0) ci = i;
    }
    if (vi >= 0) {
      shuffle(vowels.filter(function (v) { return v !== chars[vi]; })).slice(0, 2)
        .forEach(function (v) { add(swapped(vi, v)); });
    }
    if (ci >= 0) {
      shuffle(cons.filter(function (c) { return c !== chars[ci]; })).slice(0, 2)
        .forEach(function (c) { add(swapped(ci, c)); });
    }
    shuffle(pool).forEach(add);
    var head = cand.slice(0, Math.min(n, 2));
    return head.concat(shuffle(cand.slice(2))).slice(0, n);
  }

  // Words that start or end alike are the ones a guessing reader confuses.
  function wordDistractors(W, n, pool) {
    n = count(n);
    if (!Array.isArray(pool)) pool = ALL_WORDS;
    var target = W && typeof W.w === 'string' ? W.w : '';
    var syl = W && Array.isArray(W.syl) ? W.syl : [];
    var first = syl[0];
    var last = syl[syl.length - 1];
    var others = pool.filter(function (x) { return x && typeof x.w === 'string' && x.w !== target; });
    var near = others.filter(function (x) {
      var xs = Array.isArray(x.syl) ? x.syl : [];
      return (first !== undefined && xs[0] === first) ||
        (last !== undefined && xs[xs.length - 1] === last) ||
        (target !== '' && x.w.charAt(0) === target.charAt(0));
    });
    var taken = [];
    var texts = [];
    shuffle(near).concat(shuffle(others)).forEach(function (x) {
      if (taken.length < n && texts.indexOf(x.w) < 0) { taken.push(x); texts.push(x.w); }
    });
    return taken;
  }

  // ---- Learned letters -----------------------------------------------------

  // A first-grade class learns the letters group by group and reads only what
  // the letters learned so far make. pools(letters) is the one place that says
  // what a child who knows those letters may be asked: every game, menu,
  // screen and report draws from it. With every letter learned it hands out
  // the tables above as they are, so the game is what it always was.

  var ALL_LETTERS = ALPHABET.join('');

  // The alphabet's letters found in a text, once each and in alphabet order
  // ('' when there are none); small letters count as their capitals.
  function learnedLetters(v) {
    if (typeof v !== 'string') return '';
    var up = upperTr(v);
    return ALPHABET.filter(function (L) { return up.indexOf(L) >= 0; }).join('');
  }

  // Whether every letter of a text is in `set` (letter → true).
  function usesOnly(text, set) {
    return onlyLetters(text, Object.keys(set));
  }

  // The class's own content, by table name, joins the tables above once a
  // letter is missing: read when asked, so a new table needs only its name here.
  var CLASS_TABLES = { syllables: 'CLASS_SYLLABLES', words: 'CLASS_WORDS', sentences: 'CLASS_SENTENCES', stories: 'CLASS_STORIES' };

  function classTable(which) {
    var t = window.KZ.data ? window.KZ.data[CLASS_TABLES[which]] : undefined;
    return Array.isArray(t) ? t : [];
  }

  // Each text once, in the order first met.
  function distinct(list, text) {
    var seen = {};
    return list.filter(function (x) {
      var t = text(x);
      if (Object.prototype.hasOwnProperty.call(seen, t)) return false;
      seen[t] = true;
      return true;
    });
  }

  function storyText(s) {
    return [s.title].concat(s.pages.map(function (p) { return p.t; }), s.quiz.q,
      s.quiz.opts.map(function (o) { return o.w; })).join(' ');
  }

  function sylLength(n) { return function (s) { return Array.from(s).length === n; }; }
  function sylCount(n) { return function (w) { return w.syl.length === n; }; }

  function classLists(set) {
    var only = function (t) { return usesOnly(t, set); };
    var syl = distinct(L3_SYL.concat(classTable('syllables')), String).filter(only);
    var words = distinct(ALL_WORDS.concat(classTable('words')), function (w) { return w.w; })
      .filter(function (w) { return only(w.w); });
    return {
      letters: ALPHABET.filter(function (L) { return set[L]; }),
      // Every two-sound syllable the tables make of the letters, the first
      // level's own ones first; the three-sound ones likewise.
      syl2: syl.filter(sylLength(2)),
      syl: syl,
      cvc: syl.filter(sylLength(3)),
      words2: words.filter(sylCount(2)),
      words3: words.filter(sylCount(3)),
      words: words,
      sentences: SENTENCES.concat(classTable('sentences')).filter(function (x) { return only(x.t); }),
      stories: STORIES.concat(classTable('stories')).filter(function (x) { return only(storyText(x)); }),
      // The library's shelf: every story, served or not.
      shelf: STORIES.concat(classTable('stories'))
    };
  }

  var ALL_LISTS = {
    letters: ALPHABET, syl2: L2_SYL, syl: L3_SYL, cvc: CVC, words2: WORDS2, words3: WORDS3,
    words: ALL_WORDS, sentences: SENTENCES, stories: STORIES, shelf: STORIES
  };

  // The picture word shown beside a letter: the letter's own example while its
  // other letters are learned, else a word of the learned letters and this one
  // (one that starts with it first), else none.
  function exampleFor(L, set) {
    var own = Object.prototype.hasOwnProperty.call(LETTER_EXAMPLE, L) ? LETTER_EXAMPLE[L] : null;
    var withL = Object.assign({}, set);
    withL[L] = true;
    if (own && usesOnly(own.w, withL)) return own;
    var fit = ALL_WORDS.concat(classTable('words')).filter(function (w) {
      return w.w.indexOf(L) >= 0 && usesOnly(w.w, withL);
    });
    return fit.filter(function (w) { return w.w.indexOf(L) === 0; })[0] || fit[0] || null;
  }

  function makePools(key) {
    var set = {};
    Array.from(key).forEach(function (L) { set[L] = true; });
    var all = key === ALL_LETTERS;
    var lists = all ? ALL_LISTS : classLists(set);
    var within = all ? undefined : lists.letters;
    return Object.freeze(Object.assign({
      key: key,
      all: all,
      allows: function (text) { return all || usesOnly(text, set); },
      letterDistractors: function (L, n) { return letterDistractors(L, n, lists.letters); },
      sylDistractors: function (s, n, pool) { return sylDistractors(s, n, pool, within); },
      wordDistractors: wordDistractors,
      example: function (L) { return exampleFor(L, set); }
    }, lists));
  }

  // The pools for a set of letters (text, as the settings keep it); no letter,
  // or no text, stands for all of them. The last few sets are kept: a round
  // asks for its pools at every question.
  var poolCache = {};
  var poolKeys = [];
  function pools(letters) {
    var key = learnedLetters(letters) || ALL_LETTERS;
    if (!Object.prototype.hasOwnProperty.call(poolCache, key)) {
      if (poolKeys.length >= 8) delete poolCache[poolKeys.shift()];
      poolKeys.push(key);
      poolCache[key] = makePools(key);
    }
    return poolCache[key];
  }

  window.KZ.data = deepFreeze({
    ALPHABET: ALPHABET,
    VOWELS: VOWELS,
    PROGRAMMES: PROGRAMMES,
    learnedLetters: learnedLetters,
    pools: pools,
    TTS_SOUND: TTS_SOUND,
    LETTER_HINT: LETTER_HINT,
    LETTER_EXAMPLE: LETTER_EXAMPLE,
    SIMILAR: SIMILAR,
    COMMON_CONS: COMMON_CONS,
    L2_SYL: L2_SYL,
    CV: CV,
    VC: VC,
    CVC: CVC,
    L3_SYL: L3_SYL,
    SVG: SVG,
    WORDS2: WORDS2,
    WORDS3: WORDS3,
    ALL_WORDS: ALL_WORDS,
    SENTENCES: SENTENCES,
    STORIES: STORIES,
    CLASS_WORDS: CLASS_WORDS,
    CLASS_SENTENCES: CLASS_SENTENCES,
    CLASS_STORIES: CLASS_STORIES,
    CHARACTERS: CHARACTERS,
    PRAISE: PRAISE,
    MOTIVATE: MOTIVATE,
    REVEAL: REVEAL,
    KINDS: KINDS,
    KIND: KIND,
    shuffle: shuffle,
    lowerTr: lowerTr,
    onlyLetters: onlyLetters,
    letterSound: letterSound,
    letterDistractors: letterDistractors,
    sylDistractors: sylDistractors,
    wordDistractors: wordDistractors
  });
})();
