'use strict';
// The one answer solver of the tests. A question's answer is the item its game
// named (api.item's kind and key, given before the first answer); the solver
// finds how the stage offers that item: which option stands for it, which order
// of the tiles spells it, or a letter to trace. It reads the stage as the shared
// widgets draw it (the choice grid, the listen cards, the tile board, the
// tracing square), never one game's markup, so a game drawn with them needs no
// line here. A question it cannot answer is an error that names the item and
// what the options read, never a question passed over.
//
// The same functions run in jsdom (the unit tests) and in the page (the
// browser's round player evaluates PAGE_READ there), so they use nothing but
// each other and the two tables below.

// The choice widgets: an option, the button that chooses it (the option itself
// when none is named) and the one that makes it speak, if any. An option with
// a speaking button is known by what it says; otherwise by its picture, or by
// its text.
const WIDGETS = [
  { option: '.opts > .opt' },
  { option: '.listen-grid > .listen-card', choose: '.lc-pick', hear: '.lc-play' },
];

// Where the picture of an item is found, by kind: its content table in KZ.data
// and the field that holds the key the game names.
const PICTURES = { kelime: [['ALL_WORDS', 'CLASS_WORDS'], 'w'], cumle: [['SENTENCES', 'CLASS_SENTENCES'], 't'] };

function up(s) {
  return String(s).trim().toLocaleUpperCase('tr-TR');
}

// Letters only, in capitals: readings are compared apart from case, spaces and punctuation.
function norm(s) {
  return up(s).replace(/[^A-ZÇĞİÖŞÜÂÎÛ]/g, '');
}

// An element's text without its speaker marks.
function shown(el) {
  const c = el.cloneNode(true);
  c.querySelectorAll('.spk').forEach((s) => s.remove());
  return c.textContent;
}

// The tray tiles (marked data-kzt="k") that, placed in order into the empty
// slots from the left, make the slots spell `want`; null when no order does.
function tileOrder(stage, want) {
  const slots = [...stage.querySelectorAll('.tb-slots > .slot')].map((s) => {
    const t = s.querySelector('.tile');
    return t ? norm(t.textContent) : null;
  });
  const tray = [...stage.querySelectorAll('.tb-tray .tile')];
  tray.forEach((b, k) => b.setAttribute('data-kzt', String(k)));
  const tiles = tray.map((b) => norm(b.textContent));
  const used = new Set();
  const order = [];
  const fill = (i, rest) => {
    if (i === slots.length) return rest === '';
    if (slots[i] !== null) return rest.startsWith(slots[i]) && fill(i + 1, rest.slice(slots[i].length));
    for (let k = 0; k < tiles.length; k++) {
      if (used.has(k) || !tiles[k] || !rest.startsWith(tiles[k])) continue;
      used.add(k); order.push(k);
      if (fill(i + 1, rest.slice(tiles[k].length))) return true;
      used.delete(k); order.pop();
    }
    return false;
  };
  return { tiles, order: fill(0, want) ? order : null };
}

// The options of the stage's choice widgets, each with its choosing button
// (marked data-kzo="i") and its speaking one (data-kzh="i"), if any.
function optionsOf(stage) {
  const opts = [];
  for (const w of WIDGETS) {
    stage.querySelectorAll(w.option).forEach((el) => {
      opts.push({ el, choose: w.choose ? el.querySelector(w.choose) : el, hear: w.hear ? el.querySelector(w.hear) : null });
    });
  }
  opts.forEach((o, i) => {
    o.choose.setAttribute('data-kzo', String(i));
    if (o.hear) o.hear.setAttribute('data-kzh', String(i));
  });
  return opts;
}

// The markup of the item's picture, as an option shows it; null when its kind has none.
function pictureOf(stage, item) {
  const KZ = stage.ownerDocument.defaultView.KZ;
  if (!PICTURES[item.kind]) return null;
  const [tables, field] = PICTURES[item.kind];
  const entry = [].concat(...tables.map((t) => KZ.data[t] || [])).find((x) => x[field] === item.key);
  if (!entry) return null;
  const probe = stage.ownerDocument.createElement('div');
  probe.innerHTML = KZ.ui.pic(entry.pic);
  return probe.firstElementChild.innerHTML.trim();
}

// A question with a gap (a lone "?" outside the options) is answered by the
// option that fills it: returns (text) => the gap's row with the text in the
// gap, read up to its "="; null when there is no gap.
function gapReading(stage, opts) {
  const gap = [...stage.querySelectorAll('*')].find((e) => !e.children.length && e.textContent.trim() === '?' &&
    !opts.some((o) => o.el.contains(e)));
  if (!gap) return null;
  return (text) => {
    const parts = [];
    for (const c of gap.parentNode.children) {
      if (c.textContent.trim() === '=') break;
      parts.push(c === gap ? text : c.textContent);
    }
    return norm(parts.join(''));
  };
}

/**
 * Reads the question on `stage` for the named item { kind, key }. Returns
 *   { how: 'trace' }                     the letter is traced (the browser's trace helpers)
 *   { how: 'arrange', target, tiles, order }
 *                                        tray tiles (marked data-kzt="k") to place, in
 *                                        order, into the empty slots from the left
 *   { how: 'listen', count }             options that only speak: press each one's
 *                                        speaking button (marked data-kzh="i"), then read
 *                                        again with heard[i], what option i said
 *   { how: 'choose', values, right, wrong, disabled }
 *                                        each option as the child meets it (its text in
 *                                        capitals, its picture's markup, or what it said),
 *                                        the one the item makes right, the others, and
 *                                        which are spent; option i is chosen by pressing
 *                                        the element marked data-kzo="i"
 * Throws when the game named no item, or the stage offers it in no way or in two.
 */
function read(stage, item, heard) {
  const named = item && item.kind ? item.kind + ':' + item.key : 'a question';
  const fail = (why) => { throw new Error('the solver cannot answer ' + named + ': ' + why); };
  if (!item || !item.kind) fail('the game named no item before its first answer');
  const want = norm(item.key);
  if (stage.querySelector('.trace-draw')) return { how: 'trace' };
  if (stage.querySelector('.tb')) {
    const { tiles, order } = tileOrder(stage, want);
    if (!order) fail('no order of the tiles ' + tiles.join(' ') + ' spells it');
    return { how: 'arrange', target: want, tiles, order };
  }
  const opts = optionsOf(stage);
  if (!opts.length) fail('the stage shows no options, tiles or tracing square');
  if (opts.some((o) => o.hear) && !heard) return { how: 'listen', count: opts.length };
  const picture = pictureOf(stage, item);
  const gap = gapReading(stage, opts);
  const values = [];
  const fits = opts.map((o, i) => {
    if (o.hear) {
      values.push(up(heard[i]));
      return norm(heard[i]) === want;
    }
    const pic = o.el.querySelector('.pic');
    if (pic) {
      values.push(pic.innerHTML.trim());
      return picture !== null && values[i] === picture;
    }
    const text = shown(o.el);
    values.push(up(text));
    return (gap ? gap(text) : norm(text)) === want;
  });
  const right = fits.map((f, i) => (f ? i : -1)).filter((i) => i >= 0);
  if (right.length !== 1) {
    fail((right.length ? 'options ' + right.join(' and ') + ' all stand for it' : 'no option stands for it') +
      ' (options: ' + values.join(', ') + ')');
  }
  return {
    how: 'choose',
    values,
    right: right[0],
    wrong: opts.map((o, i) => i).filter((i) => i !== right[0]),
    disabled: opts.map((o) => !!o.choose.disabled),
  };
}

// `read` as the source of an expression, for page.evaluate.
const PAGE_READ = '(() => {\n' +
  'const WIDGETS = ' + JSON.stringify(WIDGETS) + ';\n' +
  'const PICTURES = ' + JSON.stringify(PICTURES) + ';\n' +
  [up, norm, shown, tileOrder, optionsOf, pictureOf, gapReading, read].join('\n') +
  '\nreturn read;\n})()';

// Rows across the tracing square's guide letter, as fractions of the square:
// [x0, y, x1], one every 0.06 of it (the judge widens a stroke to 0.16, so the rows
// leave no gap). In the page only: it reads the guide's pixels, which jsdom has not.
function guideRows() {
  const guide = document.querySelector('#stage .trace-guide');
  const W = guide.width;
  const px = guide.getContext('2d').getImageData(0, 0, W, W).data;
  const step = Math.max(2, Math.round(W * 0.06));
  const out = [];
  for (let y = Math.round(step / 2); y < W; y += step) {
    let start = -1;
    for (let x = 0; x <= W; x++) {
      const on = x < W && px[(y * W + x) * 4 + 3] > 100;
      if (on && start < 0) start = x;
      if (!on && start >= 0) { out.push([start / W, y / W, (x - 1) / W]); start = -1; }
    }
  }
  return out;
}

/**
 * In jsdom: reads the question, hearing the options that only speak through
 * hear(button) → what it said. Adds button(i), the element that chooses option
 * i, and tile(k), tray tile k.
 */
function solve(stage, item, hear) {
  let s = read(stage, item);
  if (s.how === 'listen') {
    const heard = [];
    for (let i = 0; i < s.count; i++) heard.push(hear(stage.querySelector('[data-kzh="' + i + '"]')));
    s = read(stage, item, heard);
  }
  s.button = (i) => stage.querySelector('[data-kzo="' + i + '"]');
  s.tile = (k) => stage.querySelector('[data-kzt="' + k + '"]');
  return s;
}

module.exports = { read, solve, guideRows, PAGE_READ, WIDGETS, PICTURES };
