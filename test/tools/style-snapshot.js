#!/usr/bin/env node
'use strict';
// Proof that a change to the style sheet changed nothing a child or an adult sees:
// for moving rules of uygulama/css/oyun.css about or writing their colours through
// variables. Not part of `make test`; run it before and after such a change.
//
//   node test/tools/style-snapshot.js take DIR [--touch] [filter]
//       Renders every shot of bench/screenshots.js at its three window sizes, and a few
//       states it does not reach (two children: the picker, the switch button, the
//       panel's child card and chooser, a restore's question, another window playing;
//       a storage that refuses writes; no Turkish voice; a star flying), into
//       DIR/<size>/*.png, and records the computed style of every element and of its
//       ::before, ::after, ::marker and ::placeholder (every property but the custom
//       ones) in DIR/styles.json.gz. Time stands still, Math.random is seeded and
//       animations are frozen (finite ones at their end, endless ones at their start)
//       before each shot, so an unchanged sheet gives identical files.
//       --touch: a touch screen with reduced motion, where the coarse-pointer and
//       reduced-motion rules apply. DIR/unmatched.txt lists the selectors that matched
//       no element in any shot: what their rules do, no shot shows.
//   node test/tools/style-snapshot.js compare DIR1 DIR2
//       Every screenshot pixel by pixel and every element's computed style; names what
//       differs. Exit status 1 on any difference.
//   node test/tools/style-snapshot.js rules OLD NEW [DIR]
//       The two sheets' declarations side by side (OLD, NEW: a file, or REV:path for
//       git's copy), with every var() of a root variable no rule sets again replaced by
//       its value, so a colour moved into a variable counts as unchanged. Lists each
//       declaration one sheet has and the other lacks, and each pair whose order changed
//       although both may set one property of one element at equal specificity (there
//       order decides). With DIR (a take), classes never seen together on one element
//       are taken never to meet. Exit status 1 on either.
//
// Why both: the cascade depends on order, so moving rules can change what wins. The
// shots show it for the states they reach; the rules check also covers those they
// cannot hold (hover, a press, focus, a state a round passes through).
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..', '..');

// ---- take ---------------------------------------------------------------------

// A fixed moment, the same in every run: dates and times in the reports must not move.
const FIXED = new Date(2025, 2, 12, 10, 30, 0).getTime();

function seedRandom() {
  let s = 0x2545f491;
  Math.random = function () {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Ends every finite animation and transition and holds every endless one at its start.
function freeze() {
  for (const a of document.getAnimations()) {
    try {
      const t = a.effect && a.effect.getComputedTiming();
      if (t && isFinite(t.endTime)) a.finish();
      else { a.pause(); a.currentTime = 0; }
    } catch (e) { /* an animation that cannot be held is left as it is */ }
  }
}

// Runs in the page: every element's computed style as text, and which of `selectors`
// (the sheet's, with the states a still page cannot hold taken out) match something now.
function capture(selectors) {
  const PSEUDO = ['::before', '::after'];
  const styles = [];
  const index = new Map();
  const text = (cs) => {
    const out = [];
    for (let i = 0; i < cs.length; i++) {
      const n = cs[i];
      if (!n.startsWith('--')) out.push(n + ':' + cs.getPropertyValue(n));
    }
    out.sort();
    const s = out.join('\n');
    if (!index.has(s)) { index.set(s, styles.length); styles.push(s); }
    return index.get(s);
  };
  const keys = new Map();
  const elements = [];
  for (const el of document.querySelectorAll('*')) {
    const p = el.parentElement;
    const nth = p ? Array.prototype.indexOf.call(p.children, el) : 0;
    const cls = typeof el.className === 'string' && el.className.trim() ? '.' + el.className.trim().split(/\s+/).join('.') : '';
    const key = (p ? keys.get(p) + ' > ' : '') + el.localName + (el.id ? '#' + el.id : '') + cls + ':' + nth;
    keys.set(el, key);
    elements.push([key, text(getComputedStyle(el))]);
    const pseudo = PSEUDO.slice();
    if (el.localName === 'li' || getComputedStyle(el).display === 'list-item') pseudo.push('::marker');
    if (el.localName === 'input' || el.localName === 'textarea') pseudo.push('::placeholder');
    for (const ps of pseudo) {
      const cs = getComputedStyle(el, ps);
      if ((ps === '::before' || ps === '::after') && (cs.content === 'none' || cs.content === 'normal')) continue;
      elements.push([key + ' ' + ps, text(cs)]);
    }
  }
  const matched = [];
  for (const [i, sel] of selectors.entries()) {
    try { if (document.querySelector(sel)) matched.push(i); } catch (e) { /* a selector this browser cannot test */ }
  }
  return { styles, elements, matched };
}

// The states bench/screenshots.js does not reach, each on a page of its own.
const KEY = 'kipraZunto.v1';
function twoChildren() {
  const rec = (name, companion, stars) => JSON.stringify({ onboarded: true, stars, created: FIXED - 86400000, child: { name, companion } });
  return {
    [KEY]: rec('Ela', 'kedi', 7),
    [KEY + '.ab12cd']: rec('Ege', 'tavsan', 2),
    'kipraZunto.children': JSON.stringify({ version: 1, last: '', children: [
      { id: '', name: 'Ela', companion: 'kedi' }, { id: 'ab12cd', name: 'Ege', companion: 'tavsan' }] }),
  };
}

const EXTRAS = [
  { name: 'kids-picker', run: async (page) => { await page.waitForSelector('.screen.picker'); } },
  {
    name: 'kids-home-save-warn',
    run: async (page) => {
      await page.click('.kidbtn >> nth=0');
      await page.waitForSelector('.screen.home');
      await page.evaluate(() => { KZ.store.saveTrouble = () => 'space'; KZ.ui.saveWarning(); });
    },
  },
  { name: 'kids-parent-ozet', run: async (page, P) => { await page.click('.kidbtn >> nth=0'); await P.enterPanel(page, 'ozet'); } },
  { name: 'kids-parent-ayar', run: async (page, P) => { await page.click('.kidbtn >> nth=0'); await P.enterPanel(page, 'ayar'); } },
  {
    name: 'kids-restore-where',
    run: async (page, P) => {
      await page.click('.kidbtn >> nth=0');
      await P.enterPanel(page, 'ayar');
      const backup = JSON.stringify({ stars: 12, unlocked: 4, onboarded: true, child: { name: 'Can', companion: 'panda' } });
      await page.setInputFiles('.filebtn input[type="file"]', { name: 'yedek.json', mimeType: 'application/json', buffer: Buffer.from(backup) });
      await page.waitForSelector('.modal .restore-where');
    },
  },
  {
    name: 'kids-elsewhere',
    run: async (page, P, open) => {
      await page.click('.kidbtn >> nth=0');
      await page.waitForSelector('.screen.home');
      // The second window of the profile shows the notice.
      const other = await open(false);
      await other.page.waitForSelector('.modal-bg.elsewhere', { timeout: 8000 });
      return other.page;
    },
  },
  {
    // A star flying to the counter, kept there: the timer that would take it away
    // (and bump the counter) after 750 ms is never set.
    name: 'one-flystar',
    one: true,
    quick: true,
    run: async (page) => {
      await page.evaluate(() => KZ.session.practice({ g: 'harfAvcisi', name: 'Harf Avcısı' }, () => KZ.app.go('home')));
      await page.waitForSelector('#stage .opt');
      await calm(page);
      // Its flight starts a frame later: the freeze must find it under way.
      await page.evaluate(() => {
        const later = window.setTimeout;
        window.setTimeout = () => 0;
        try { KZ.ui.flyStar(document.querySelector('#stage .opt')); } finally { window.setTimeout = later; }
        return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      });
    },
  },
  { name: 'novoice-home', one: true, voices: [], run: async (page) => { await page.waitForSelector('.screen.home'); } },
  { name: 'novoice-parent-ses', one: true, voices: [], run: async (page, P) => { await P.enterPanel(page, 'ses'); } },
  { name: 'novoice-parent-ozet', one: true, voices: [], run: async (page, P) => { await P.enterPanel(page, 'ozet'); } },
];

// Until what a screen starts by itself has ended: its finite animations (two frames
// drawn first, so an entrance just put on the page has begun) and the stand-in speech.
async function calm(page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.waitForFunction(() => (!window.__speech || !window.__speech.current()) && document.getAnimations()
    .every((a) => !a.effect || !isFinite(a.effect.getComputedTiming().endTime) || a.playState !== 'running'));
}

async function take(dir, touch, filter) {
  dir = path.resolve(dir);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const B = require('../helpers/browser');
  const fakeSpeech = require('../helpers/fake-speech');
  const realNow = Date.now;
  // The bench's record is made from "now": that one call sees the fixed moment.
  Date.now = function () { return /seededRecord/.test(new Error().stack) ? FIXED : realNow(); };

  const table = new Map();
  const styles = [];
  const shots = {};
  const matched = new Set();
  const sheetRules = entries(fs.readFileSync(path.join(ROOT, 'uygulama', 'css', 'oyun.css'), 'utf8'), require('css-tree')).out
    .filter((e) => !e.ctx.includes('@keyframes'));
  const named = sheetRules.map((e) => (e.ctx ? e.ctx + ' ' : '') + e.sel + '  (line ' + e.line + ')');
  const bare = sheetRules.map((e) => e.sel.replace(/:(hover|active|focus-visible|focus)\b/g, '')
    .replace(/::?(before|after|marker|placeholder)\b/g, '').trim() || '*');
  const record = async (page, name) => {
    const c = await page.evaluate(capture, bare);
    const ids = c.styles.map((s) => {
      if (!table.has(s)) { table.set(s, styles.length); styles.push(s); }
      return table.get(s);
    });
    shots[name] = c.elements.map(([k, i]) => [k, ids[i]]);
    c.matched.forEach((m) => matched.add(m));
  };
  const sizeOf = (page) => { const v = page.viewportSize(); return v.width + 'x' + v.height; };
  const instrument = (page) => {
    const shot = page.screenshot.bind(page);
    page.screenshot = async (o = {}) => {
      // The pointer rests where the last click left it, and after a scroll the browser
      // finds out late what is under it: a slider came out hovered in one run only. It
      // is parked in the page's right margin, over nothing, unless it holds a tile.
      if (!(await page.$('.tile.dragging'))) {
        const v = page.viewportSize();
        await page.mouse.move(v.width - 2, v.height - 2);
      }
      await page.evaluate(freeze);
      // Two frames drawn after the freeze, so no tile of the shot is from before it.
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const file = path.join(sizeOf(page), path.basename(o.path));
      // The later screenfuls of a long screen show the same elements.
      if (!/-[2-9]\.png$/.test(file)) await record(page, file);
      fs.mkdirSync(path.join(dir, sizeOf(page)), { recursive: true });
      return shot(Object.assign({}, o, { path: path.join(dir, file), animations: 'disabled', caret: 'hide' }));
    };
    return page;
  };

  const openGame = B.openGame;
  B.openGame = async (context, opts = {}) => {
    await context.clock.setFixedTime(FIXED);
    const r = await openGame(context, Object.assign({}, opts, { init: [seedRandom].concat(opts.init || []) }));
    // Time played is counted every five real seconds: the panel's day chart would
    // depend on how long the run took so far.
    await r.page.evaluate(() => { KZ.store.addTime = function () {}; });
    instrument(r.page);
    return r;
  };
  const launch = B.launch;
  // Without these, a few rounded corners came out anti-aliased differently from one
  // run to the next (layers drawn on other threads at other moments).
  const STEADY = ['--disable-threaded-animation', '--disable-threaded-scrolling', '--disable-checker-imaging',
    '--run-all-compositor-stages-before-draw', '--disable-partial-raster'];
  B.launch = (opts = {}) => launch(Object.assign({}, opts, touch ? { hasTouch: true, reducedMotion: 'reduce' } : {},
    { args: (opts.args || []).concat(STEADY) }));

  // The bench's own run, with its filter as its command line gives it.
  const before = process.exitCode;
  const argv = process.argv;
  process.argv = [argv[0], path.join(ROOT, 'bench', 'screenshots.js')].concat(filter ? [filter] : []);
  let exitCode;
  try {
    await require(path.join(ROOT, 'bench', 'screenshots.js')).main().catch((e) => { console.error(e); process.exitCode = 1; });
  } finally {
    process.argv = argv;
    exitCode = process.exitCode;
    process.exitCode = before;
  }

  const P = require('../helpers/play');
  for (const size of [[1280, 800], [768, 1024], [360, 740]]) {
    const name = size.join('x');
    for (const x of EXTRAS) {
      if (filter && !x.name.includes(filter)) continue;
      const browser = await B.launch({ viewport: { width: size[0], height: size[1] } });
      try {
        // x.one: one child; otherwise two. A second window (seed false) finds what the first stored.
        const open = (seed = true) => B.openGame(browser.context, {
          storage: seed && !x.one ? twoChildren() : undefined,
          record: seed && x.one ? { onboarded: true, stars: 9, created: FIXED - 86400000, child: { name: 'Elif', companion: 'kedi' } } : undefined,
          init: [fakeSpeech.script({ voices: x.voices || fakeSpeech.LOCAL_VOICES }), B.quiet],
        });
        const first = (await open()).page;
        const page = (await x.run(first, P, open)) || first;
        if (!x.quick) await calm(page);
        // A focus moved late (the panel's tabs) can leave the page scrolled: the shot is of its top.
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: 'x-' + x.name + '.png' });
        console.log('  ok ' + name + ' ' + x.name);
      } catch (e) {
        console.log('  !! ' + name + ' ' + x.name + ': ' + String(e.message).split('\n')[0]);
        process.exitCode = 1;
      } finally {
        await browser.close();
      }
    }
  }

  const out = { fixed: FIXED, touch: !!touch, styles, shots };
  fs.writeFileSync(path.join(dir, 'styles.json.gz'), zlib.gzipSync(JSON.stringify(out)));
  const unmatched = named.filter((s, i) => !matched.has(i));
  fs.writeFileSync(path.join(dir, 'unmatched.txt'), unmatched.join('\n') + '\n');
  console.log(Object.keys(shots).length + ' shots, ' + styles.length + ' distinct styles, ' +
    unmatched.length + ' selectors matched nothing (' + path.join(dir, 'unmatched.txt') + ')');
  if (exitCode) process.exitCode = exitCode;
}

// ---- compare -------------------------------------------------------------------

// The pixels of an 8-bit, non-interlaced PNG (what Chromium writes), as one buffer.
function pixels(file) {
  const buf = fs.readFileSync(file);
  let pos = 8;
  let w = 0, h = 0, type = 0, depth = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') { w = data.readUInt32BE(0); h = data.readUInt32BE(4); depth = data[8]; type = data[9]; }
    if (kind === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  if (depth !== 8) throw new Error(file + ': bit depth ' + depth);
  const bpp = { 0: 1, 2: 3, 4: 2, 6: 4 }[type];
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * bpp;
  const out = Buffer.alloc(stride * h);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[y * stride + x - bpp] : 0;
      const b = y ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y ? out[(y - 1) * stride + x - bpp] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { w, h, bpp, data: out };
}

function pngFiles(dir) {
  const out = [];
  for (const size of fs.readdirSync(dir)) {
    const sub = path.join(dir, size);
    if (!fs.statSync(sub).isDirectory()) continue;
    for (const f of fs.readdirSync(sub)) if (f.endsWith('.png')) out.push(path.join(size, f));
  }
  return out.sort();
}

function comparePixels(a, b) {
  let bad = 0;
  const fa = pngFiles(a), fb = pngFiles(b);
  for (const f of fa.filter((x) => !fb.includes(x))) { bad++; console.log('  only in ' + a + ': ' + f); }
  for (const f of fb.filter((x) => !fa.includes(x))) { bad++; console.log('  only in ' + b + ': ' + f); }
  let same = 0;
  for (const f of fa.filter((x) => fb.includes(x))) {
    const ba = fs.readFileSync(path.join(a, f)), bb = fs.readFileSync(path.join(b, f));
    if (ba.equals(bb)) { same++; continue; }
    const pa = pixels(path.join(a, f)), pb = pixels(path.join(b, f));
    if (pa.w !== pb.w || pa.h !== pb.h || pa.bpp !== pb.bpp) {
      bad++;
      console.log('  ' + f + ': ' + pa.w + '×' + pa.h + ' against ' + pb.w + '×' + pb.h);
      continue;
    }
    let n = 0, x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1, most = 0;
    for (let i = 0; i < pa.w * pa.h; i++) {
      if (pa.data.compare(pb.data, i * pa.bpp, (i + 1) * pa.bpp, i * pa.bpp, (i + 1) * pa.bpp) !== 0) {
        n++;
        for (let k = i * pa.bpp; k < (i + 1) * pa.bpp; k++) most = Math.max(most, Math.abs(pa.data[k] - pb.data[k]));
        const x = i % pa.w, y = Math.floor(i / pa.w);
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
    }
    if (n) { bad++; console.log('  ' + f + ': ' + n + ' pixels differ (by up to ' + most + ' of 255), within x ' + x0 + '–' + x1 + ', y ' + y0 + '–' + y1); } else same++;
  }
  console.log('screenshots: ' + same + ' identical, ' + bad + ' different');
  return bad;
}

function compareStyles(a, b) {
  const load = (d) => JSON.parse(zlib.gunzipSync(fs.readFileSync(path.join(d, 'styles.json.gz'))));
  const A = load(a), B = load(b);
  const props = (s) => new Map(s.split('\n').map((l) => { const i = l.indexOf(':'); return [l.slice(0, i), l.slice(i + 1)]; }));
  let bad = 0, elements = 0;
  const names = new Set(Object.keys(A.shots).concat(Object.keys(B.shots)));
  for (const shot of [...names].sort()) {
    const ea = A.shots[shot], eb = B.shots[shot];
    if (!ea || !eb) { bad++; console.log('  ' + shot + ': only in ' + (ea ? a : b)); continue; }
    const mb = new Map(eb);
    const ka = new Set(ea.map((e) => e[0]));
    const lines = [];
    for (const [k] of eb) if (!ka.has(k)) lines.push('    element only in ' + b + ': ' + k);
    for (const [k, ia] of ea) {
      elements++;
      if (!mb.has(k)) { lines.push('    element only in ' + a + ': ' + k); continue; }
      const sa = A.styles[ia], sb = B.styles[mb.get(k)];
      if (sa === sb) continue;
      const pa = props(sa), pb = props(sb);
      const diff = [];
      for (const p of new Set([...pa.keys(), ...pb.keys()])) {
        if (pa.get(p) !== pb.get(p)) diff.push(p + ': ' + pa.get(p) + ' → ' + pb.get(p));
      }
      lines.push('    ' + k + '\n      ' + diff.join('\n      '));
    }
    if (lines.length) {
      bad++;
      console.log('  ' + shot + ':\n' + lines.slice(0, 12).join('\n') + (lines.length > 12 ? '\n    … ' + (lines.length - 12) + ' more' : ''));
    }
  }
  console.log('computed styles: ' + names.size + ' shots, ' + elements + ' elements and pseudo-elements, ' + bad + ' shots differ');
  return bad;
}

// ---- rules -----------------------------------------------------------------------

function sheet(spec) {
  if (fs.existsSync(spec)) return fs.readFileSync(spec, 'utf8');
  return execFileSync('git', ['show', spec], { cwd: ROOT, encoding: 'utf8', maxBuffer: 1 << 26 });
}

// Specificity [ids, classes, types] of one complex selector (a css-tree AST).
function specificity(sel, csstree) {
  const s = [0, 0, 0];
  const add = (t) => { s[0] += t[0]; s[1] += t[1]; s[2] += t[2]; };
  const max = (list) => {
    let best = [0, 0, 0];
    list.children.forEach((c) => {
      const t = specificity(c, csstree);
      if (t[0] > best[0] || t[0] === best[0] && (t[1] > best[1] || t[1] === best[1] && t[2] > best[2])) best = t;
    });
    return best;
  };
  sel.children.forEach((n) => {
    if (n.type === 'IdSelector') s[0]++;
    else if (n.type === 'ClassSelector' || n.type === 'AttributeSelector') s[1]++;
    else if (n.type === 'TypeSelector') { if (n.name !== '*') s[2]++; }
    else if (n.type === 'PseudoElementSelector') s[2]++;
    else if (n.type === 'PseudoClassSelector') {
      const name = n.name.toLowerCase();
      if (name === 'where') return;
      if ((name === 'not' || name === 'is' || name === 'has') && n.children) {
        const list = n.children.first;
        add(list && list.type === 'SelectorList' ? max(list) : [0, 0, 0]);
      } else s[1]++;
    }
  });
  return s;
}

// The last compound of a selector: what element (and pseudo-element) it styles.
function subject(sel, csstree) {
  let parts = [];
  let before = [];
  let rel = null;
  sel.children.forEach((n) => {
    if (n.type === 'Combinator') { before = parts; rel = n.name; parts = []; } else parts.push(n);
  });
  // The compound before the subject, when it is its parent or an ancestor.
  const up = rel === '>' || rel === ' ' ? before.filter((n) => n.type === 'ClassSelector').map((n) => n.name) : [];
  const out = { type: null, id: null, pseudo: '', classes: [], up, rel: up.length ? rel : null };
  for (const n of parts) {
    if (n.type === 'TypeSelector' && n.name !== '*') out.type = n.name.toLowerCase();
    if (n.type === 'IdSelector') out.id = n.name;
    if (n.type === 'ClassSelector') out.classes.push(n.name);
    if (n.type === 'PseudoElementSelector') out.pseudo = n.name;
  }
  return out;
}

function entries(text, csstree) {
  const ast = csstree.parse(text, { positions: true });
  const out = [];
  const vars = new Map();
  const visit = (list, ctx) => list.forEach((node) => {
    if (node.type === 'Atrule') {
      if (node.block) visit(node.block.children, (ctx ? ctx + ' ' : '') + '@' + node.name + ' ' + (node.prelude ? csstree.generate(node.prelude) : ''));
      return;
    }
    if (node.type !== 'Rule') return;
    const decls = [];
    node.block.children.forEach((d) => {
      if (d.type !== 'Declaration') return;
      // As written: the generator's spacing differs from the source's (0 6px 0#fff).
      const value = d.value.loc ? text.slice(d.value.loc.start.offset, d.value.loc.end.offset)
        : typeof d.value.value === 'string' ? d.value.value : csstree.generate(d.value);
      decls.push({ prop: d.property.toLowerCase(), value: value.trim(), important: !!d.important });
    });
    const line = node.loc.start.line;
    const sels = node.prelude.type === 'SelectorList' ? node.prelude.children.toArray() : [null];
    for (const s of sels) {
      const sel = s ? csstree.generate(s) : csstree.generate(node.prelude);
      if (!ctx && sel === ':root') decls.forEach((d) => { if (d.prop.startsWith('--')) vars.set(d.prop, d.value); });
      out.push({ ctx, sel, decls: decls.map((d) => Object.assign({}, d)), line,
        spec: s && !ctx.startsWith('@keyframes') ? specificity(s, csstree) : [0, 0, 0],
        subj: s && !ctx.startsWith('@keyframes') ? subject(s, csstree) : { pseudo: '' } });
    }
  });
  visit(ast.children, '');
  return { out, vars };
}

// Whether setting p can change what setting q set: the same property, a shorthand
// and one of its parts, or two names of one property. Sides of a box count as parts
// of the box's shorthand by their prefix (padding, padding-left).
const SHORTHANDS = {
  inset: ['top', 'right', 'bottom', 'left'],
  gap: ['row-gap', 'column-gap'],
  font: ['line-height'],
  flex: ['flex-grow', 'flex-shrink', 'flex-basis'],
  'flex-flow': ['flex-direction', 'flex-wrap'],
  'place-items': ['align-items', 'justify-items'],
  'place-content': ['align-content', 'justify-content'],
  'place-self': ['align-self', 'justify-self'],
  'grid-area': ['grid-row', 'grid-column', 'grid-row-start', 'grid-row-end', 'grid-column-start', 'grid-column-end'],
};
const ALIASES = [['user-select', '-webkit-user-select']];
function overlap(p, q) {
  if (p === q || p === 'all' || q === 'all') return true;
  if (ALIASES.some((g) => g.includes(p) && g.includes(q))) return true;
  const part = (s, l) => (SHORTHANDS[s] ? SHORTHANDS[s].includes(l) || l.startsWith(s + '-') && s !== 'flex' : l.startsWith(s + '-'));
  return part(p, q) || part(q, p);
}

// Whether one element can match both rules' subjects. With shots taken (DIR of take),
// the elements seen there decide: a pair of classes never seen on one element is
// taken never to meet, while a class no shot showed (a state the shots cannot hold)
// could be on any element.
function mayMeet(a, b, seen) {
  if (a.subj.pseudo !== b.subj.pseudo) return false;
  if (a.subj.type && b.subj.type && a.subj.type !== b.subj.type) return false;
  if (a.subj.id && b.subj.id && a.subj.id !== b.subj.id) return false;
  const ka = a.ctx.startsWith('@keyframes'), kb = b.ctx.startsWith('@keyframes');
  if (ka || kb) return a.ctx === b.ctx;
  if (!seen) return true;
  const type = a.subj.type || b.subj.type;
  const id = a.subj.id || b.subj.id;
  const known = (list) => list.filter((c) => seen.classes.has(c));
  const need = known(a.subj.classes.concat(b.subj.classes));
  const above = (e, subj) => {
    const want = known(subj.up);
    if (!want.length) return true;
    const chain = subj.rel === '>' ? e.chain.slice(-1) : e.chain;
    return chain.some((cls) => want.every((c) => cls.has(c)));
  };
  return seen.elements.some((e) => (!type || e.tag === type) && (!id || !seen.ids.has(id) || e.id === id) &&
    need.every((c) => e.classes.has(c)) && above(e, a.subj) && above(e, b.subj));
}

// The elements of every shot of a take: tag, id, classes and the classes of each
// ancestor, read from their keys.
function seenIn(dir) {
  const snap = JSON.parse(zlib.gunzipSync(fs.readFileSync(path.join(dir, 'styles.json.gz'))));
  const seen = { elements: [], classes: new Set(), ids: new Set() };
  const parse = (sig) => {
    const m = /^([a-z0-9-]+)(?:#([^.]+))?((?:\.[^.]+)*):\d+$/.exec(sig.trim());
    return m ? { tag: m[1], id: m[2] || null, classes: new Set(m[3] ? m[3].slice(1).split('.') : []) } : null;
  };
  const done = new Set();
  for (const list of Object.values(snap.shots)) {
    for (const [key] of list) {
      if (/ ::/.test(key)) continue;
      const path = key.split(' > ').map(parse);
      if (path.some((x) => !x)) continue;
      const e = path[path.length - 1];
      e.chain = path.slice(0, -1).map((x) => x.classes);
      const sig = key.replace(/:\d+/g, '');
      if (done.has(sig)) continue;
      done.add(sig);
      e.classes.forEach((c) => seen.classes.add(c));
      if (e.id) seen.ids.add(e.id);
      seen.elements.push(e);
    }
  }
  return seen;
}

function rules(oldSpec, newSpec, dir) {
  const csstree = require('css-tree');
  const seen = dir ? seenIn(dir) : null;
  const A = entries(sheet(oldSpec), csstree);
  const B = entries(sheet(newSpec), csstree);
  const added = [...B.vars.keys()].filter((k) => !A.vars.has(k));
  // A root variable that no rule sets again has its root value everywhere: such a
  // var() is replaced by that value in both sheets (one colour written as var(--card)
  // where it was #fff is the same colour).
  const setElsewhere = new Set();
  for (const e of A.out.concat(B.out)) {
    if (e.sel !== ':root' || e.ctx) e.decls.forEach((d) => { if (d.prop.startsWith('--')) setElsewhere.add(d.prop); });
  }
  const resolver = (vars) => (v) => {
    let prev;
    do {
      prev = v;
      v = v.replace(/var\(\s*(--[\w-]+)\s*\)/g, (all, n) => (vars.has(n) && !setElsewhere.has(n) ? vars.get(n) : all));
    } while (v !== prev);
    return v;
  };
  for (const [X, keep] of [[A, A.vars], [B, A.vars]]) {
    const resolve = resolver(X.vars);
    for (const e of X.out) {
      // The root keeps only the variables both sheets have; their values must agree.
      if (e.sel === ':root' && !e.ctx) e.decls = e.decls.filter((d) => !d.prop.startsWith('--') || keep.has(d.prop));
      e.decls.forEach((d) => { d.value = resolve(d.value); });
    }
  }
  const norm = (v) => v.replace(/\s+/g, ' ').replace(/\s*([(),/])\s*/g, '$1').trim().toLowerCase()
    .replace(/#([0-9a-f])([0-9a-f])([0-9a-f])\b/g, '#$1$1$2$2$3$3');
  // The cascade weighs declarations, not rules: one rule split in two, or two joined,
  // is the same sheet as long as no declaration changed and the order of those that
  // compete stayed.
  const flat = (list) => {
    const out = [];
    const seen = new Map();
    for (const e of list) {
      for (const d of e.decls) {
        const k = e.ctx + ' | ' + e.sel + ' { ' + d.prop + ': ' + norm(d.value) + (d.important ? ' !important' : '') + ' }';
        const n = (seen.get(k) || 0) + 1;
        seen.set(k, n);
        out.push({ key: k + ' #' + n, e, d });
      }
    }
    return out;
  };
  const da = flat(A.out), db = flat(B.out);
  const posB = new Map(db.map((x, i) => [x.key, i]));
  const inA = new Set(da.map((x) => x.key));
  let bad = 0;
  for (const x of da) if (!posB.has(x.key)) { bad++; console.log('  only in ' + oldSpec + ' (line ' + x.e.line + '): ' + x.key); }
  for (const x of db) if (!inA.has(x.key)) { bad++; console.log('  only in ' + newSpec + ' (line ' + x.e.line + '): ' + x.key); }
  console.log('declarations: ' + da.length + ' against ' + db.length + ', ' + bad + ' not in both' +
    (added.length ? ' (' + added.length + ' new root variables replaced by their values)' : ''));
  // Pairs whose order changed and where order may decide.
  const both = [];
  da.forEach((x, i) => { if (posB.has(x.key)) both.push({ x, a: i, b: posB.get(x.key), line: db[posB.get(x.key)].e.line }); });
  let risky = 0;
  const seenPair = new Set();
  for (let i = 0; i < both.length; i++) {
    for (let j = i + 1; j < both.length; j++) {
      const p = both[i], q = both[j];
      if ((p.a < q.a) === (p.b < q.b)) continue;
      const ep = p.x.e, eq = q.x.e, dp = p.x.d, dq = q.x.d;
      if (dp.important !== dq.important || !overlap(dp.prop, dq.prop)) continue;
      if (ep.spec.join() !== eq.spec.join() || !mayMeet(ep, eq, seen)) continue;
      const tag = ep.line + ' ' + ep.sel + ' ' + eq.line + ' ' + eq.sel;
      const props = dp.prop === dq.prop ? dp.prop : dp.prop + '/' + dq.prop;
      risky++;
      if (seenPair.has(tag + props)) continue;
      seenPair.add(tag + props);
      console.log('  order changed: "' + (ep.ctx ? ep.ctx + ' ' : '') + ep.sel + '" (line ' + ep.line + ' → ' + p.line + ') and "' +
        (eq.ctx ? eq.ctx + ' ' : '') + eq.sel + '" (line ' + eq.line + ' → ' + q.line + '): ' + props);
    }
  }
  console.log('order: ' + risky + ' pairs of declarations changed order where order may decide');
  return bad + risky;
}

// ---- main ------------------------------------------------------------------------

async function main() {
  const [cmd, ...args] = process.argv.slice(2);
  if (cmd === 'take' && args[0]) {
    const touch = args.includes('--touch');
    const rest = args.slice(1).filter((a) => a !== '--touch');
    await take(args[0], touch, rest[0] || '');
  } else if (cmd === 'compare' && args.length === 2) {
    const bad = comparePixels(args[0], args[1]) + compareStyles(args[0], args[1]);
    process.exitCode = bad ? 1 : 0;
  } else if (cmd === 'rules' && (args.length === 2 || args.length === 3)) {
    process.exitCode = rules(args[0], args[1], args[2]) ? 1 : 0;
  } else {
    console.error('usage: style-snapshot.js take DIR [--touch] [filter] | compare DIR1 DIR2 | rules OLD NEW [DIR]');
    process.exitCode = 2;
  }
}

main().catch((e) => { console.error(e); process.exitCode = 1; });
