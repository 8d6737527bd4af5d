'use strict';
// `make web`: the game folder as an installable web app that plays offline.
//
//   node web/build.js [--src uygulama] [--out dist/web] [--zip dist/KipraZunto-web.zip]
//
// dist/web/ is the game's folder, plus the manifest, the icons (rendered from
// art/ by art/render.py and committed) and the offline worker, whose file list
// and cache name are written in here. The page gets the manifest link and its
// icon from icons/; everything else of the page is the game's own. What a
// visitor downloads is kept small: the scripts and the style sheet lose their
// white space and comments (names stay: the scripts are classic scripts sharing
// globals), and the images only the Windows program uses stay out. The same
// input always gives the same bytes, the ZIP included.
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const zlib = require('node:zlib');
const esbuild = require('esbuild');

const ROOT = path.resolve(__dirname, '..');
const WEB = __dirname;
// The folder a host's visitors see when they unpack the ZIP.
const ZIP_TOP = 'kipra-zunto';
const ANCHOR = '<link rel="icon" href="img/icon.png">';
// The game folder's files a web visitor never needs: the Windows program's icon
// file, and the page icon, which is byte for byte icons/icon-512.png (checked).
const LEFT_OUT = ['img/icon.ico', 'img/icon.png'];
const WEB_ICON = 'icons/icon-512.png';

function fail(text) {
  const e = new Error('web: ' + text);
  e.kz = true;
  throw e;
}

// Every file below dir, as forward-slash paths, sorted; hidden names are leftovers.
function listFiles(dir, rel = '') {
  const out = [];
  for (const name of fs.readdirSync(path.join(dir, rel)).sort()) {
    if (name.startsWith('.')) continue;
    const r = rel ? rel + '/' + name : name;
    const st = fs.lstatSync(path.join(dir, r));
    if (st.isSymbolicLink()) fail('bağlantı (symlink) pakete konamaz: ' + r);
    if (st.isDirectory()) out.push(...listFiles(dir, r));
    else if (st.isFile()) out.push(r);
    else fail('sıradan dosya değil: ' + r);
  }
  return out;
}

function version() {
  const text = fs.readFileSync(path.join(ROOT, 'setup', 'product.txt'), 'utf8');
  const m = /^version=([0-9][0-9A-Za-z.+-]*)$/m.exec(text);
  if (!m) fail('setup/product.txt: sürüm okunamadı');
  return m[1];
}

// The theme's colours, from the style sheet's root properties, so the splash
// screen and the status bar follow the page when the palette changes.
function manifest(src) {
  const css = fs.readFileSync(path.join(src, 'css', 'oyun.css'), 'utf8');
  const text = fs.readFileSync(path.join(WEB, 'manifest.webmanifest'), 'utf8');
  const out = text.replace(/"var\((--[a-z0-9-]+)\)"/g, (all, name) => {
    const m = new RegExp('^\\s*' + name + ':\\s*(#[0-9a-fA-F]{3,8})\\s*;', 'm').exec(css);
    if (!m) fail('oyun.css içinde ' + name + ' renk olarak bulunamadı');
    return JSON.stringify(m[1].toLowerCase());
  });
  return JSON.parse(out);
}

function page(src, man) {
  const html = fs.readFileSync(path.join(src, 'index.html'), 'utf8');
  if (html.split(ANCHOR).length !== 2) fail('index.html: simge bağlantısı tek değil, manifest eklenemedi');
  return html.replace(ANCHOR, ANCHOR.replace('img/icon.png', WEB_ICON) +
    '\n<link rel="manifest" href="manifest.webmanifest">' +
    '\n<meta name="theme-color" content="' + man.theme_color + '">' +
    '\n<link rel="apple-touch-icon" href="icons/icon-192.png">');
}

// White space and comments out, nothing renamed or rewritten beyond that.
// Legal comments ("/*!") would stay; the game has none.
function slim(file, text) {
  const loader = path.extname(file).slice(1);
  try {
    return esbuild.transformSync(text, { loader, minifyWhitespace: true, legalComments: 'inline', charset: 'utf8' }).code;
  } catch (e) {
    fail(file + ' okunamadı (küçültülemedi): ' + (e.errors && e.errors[0] ? e.errors[0].text : e.message));
  }
}
const SLIM = /\.(js|css)$/;

const sha256 = (buf) => crypto.createHash('sha256').update(buf).digest('hex');

// The cache's name stands for every byte the worker serves and for the worker
// itself: the served sw.js is the template with the list (and this name) put in,
// so the template's own sum, the version and the list fix it whole, and two
// builds that differ in any byte never share a cache.
function worker(files, ver, template) {
  const raw = fs.readFileSync(template);
  const sum = sha256('worker ' + sha256(raw) + '\n' + files.map(([f, h]) => f + ' ' + h + '\n').join(''));
  const build = { cache: 'kipra-zunto-' + ver + '-' + sum.slice(0, 12), files };
  const text = raw.toString('utf8');
  const mark = '/* KZ-BUILD */ null';
  if (text.split(mark).length !== 2) fail('sw.js: yer tutucu tek değil');
  return { text: slim('sw.js', text.replace(mark, JSON.stringify(build))), cache: build.cache };
}

// ---- A ZIP that depends only on its contents: sorted names, fixed times. ----
const DOS_TIME = 0;
const DOS_DATE = (0 << 9) | (1 << 5) | 1; // 1980-01-01

function zip(entries) {
  const parts = [];
  const central = [];
  let offset = 0;
  for (const { name, data } of entries) {
    const nameBuf = Buffer.from(name, 'utf8');
    const isDir = name.endsWith('/');
    const packed = isDir ? Buffer.alloc(0) : zlib.deflateRawSync(data, { level: 9 });
    const stored = isDir || packed.length >= data.length;
    const body = stored ? (isDir ? Buffer.alloc(0) : data) : packed;
    const crc = isDir ? 0 : zlib.crc32(data);
    const size = isDir ? 0 : data.length;
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(0x0800, 6); // names are UTF-8
    head.writeUInt16LE(stored ? 0 : 8, 8);
    head.writeUInt16LE(DOS_TIME, 10);
    head.writeUInt16LE(DOS_DATE, 12);
    head.writeUInt32LE(crc, 14);
    head.writeUInt32LE(body.length, 18);
    head.writeUInt32LE(size, 22);
    head.writeUInt16LE(nameBuf.length, 26);
    head.writeUInt16LE(0, 28);
    const cen = Buffer.alloc(46);
    cen.writeUInt32LE(0x02014b50, 0);
    cen.writeUInt16LE((3 << 8) | 20, 4);
    cen.writeUInt16LE(20, 6);
    cen.writeUInt16LE(0x0800, 8);
    cen.writeUInt16LE(stored ? 0 : 8, 10);
    cen.writeUInt16LE(DOS_TIME, 12);
    cen.writeUInt16LE(DOS_DATE, 14);
    cen.writeUInt32LE(crc, 16);
    cen.writeUInt32LE(body.length, 20);
    cen.writeUInt32LE(size, 24);
    cen.writeUInt16LE(nameBuf.length, 28);
    cen.writeUInt32LE(isDir ? (((0o040755 << 16) | 0x10) >>> 0) : ((0o100644 << 16) >>> 0), 38);
    cen.writeUInt32LE(offset, 42);
    parts.push(head, nameBuf, body);
    central.push(cen, nameBuf);
    offset += head.length + nameBuf.length + body.length;
  }
  const cenBuf = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(cenBuf.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, cenBuf, end]);
}

function zipEntries(out, files) {
  const dirs = new Set([ZIP_TOP + '/']);
  for (const f of files) {
    const bits = f.split('/');
    for (let i = 1; i < bits.length; i++) dirs.add(ZIP_TOP + '/' + bits.slice(0, i).join('/') + '/');
  }
  const all = [...dirs].map((name) => ({ name }))
    .concat(files.map((f) => ({ name: ZIP_TOP + '/' + f, data: fs.readFileSync(path.join(out, f)) })));
  return all.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

function writeAtomic(file, data) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file + '.tmp', data);
  fs.renameSync(file + '.tmp', file);
}

/**
 * Builds the web app from `src` (default uygulama/) into `out`, and the ZIP
 * when `zipFile` is given; `workerFile` is the worker's template (web/sw.js
 * unless a test gives another). Returns { out, files, cache }: the files the worker
 * keeps, with their SHA-256, and the cache's name.
 */
function build({ src = path.join(ROOT, 'uygulama'), out, zipFile, workerFile = path.join(WEB, 'sw.js') } = {}) {
  if (!out) fail('çıktı klasörü verilmedi');
  const man = manifest(src);
  // Everything is made in memory first, so that a script that cannot be read or
  // a clash of names leaves the build already in `out` as it was.
  const game = listFiles(src);
  const icon = game.includes('img/icon.png') && fs.readFileSync(path.join(src, 'img/icon.png'));
  if (icon && !icon.equals(fs.readFileSync(path.join(WEB, WEB_ICON)))) {
    fail('img/icon.png ile web/' + WEB_ICON + ' aynı değil: simgeler art/render.py ile yeniden üretilmeli');
  }
  if (game.includes('sw.js')) fail('oyun klasöründe sw.js var: işçinin adıyla çakışır');
  const made = new Map();
  for (const f of game.filter((x) => !LEFT_OUT.includes(x))) {
    const data = fs.readFileSync(path.join(src, f));
    made.set(f, SLIM.test(f) ? Buffer.from(slim(f, data.toString('utf8'))) : data);
  }
  for (const f of listFiles(path.join(WEB, 'icons'))) made.set('icons/' + f, fs.readFileSync(path.join(WEB, 'icons', f)));
  made.set('manifest.webmanifest', JSON.stringify(man, null, 2) + '\n');
  made.set('index.html', page(src, man));
  // The folder is emptied first; never one that holds something other than a build.
  if (fs.existsSync(out) && fs.readdirSync(out).length && !fs.existsSync(path.join(out, 'sw.js'))) {
    fail(out + ' boş değil ve bir web paketi değil; silinmedi');
  }
  fs.rmSync(out, { recursive: true, force: true });
  for (const [f, data] of made) {
    fs.mkdirSync(path.dirname(path.join(out, f)), { recursive: true });
    fs.writeFileSync(path.join(out, f), data);
  }
  const files = listFiles(out).map((f) => [f, sha256(fs.readFileSync(path.join(out, f)))]);
  const sw = worker(files, version(), workerFile);
  fs.writeFileSync(path.join(out, 'sw.js'), sw.text);
  if (zipFile) writeAtomic(zipFile, zip(zipEntries(out, listFiles(out))));
  return { out, files, cache: sw.cache };
}

function main(argv) {
  const opt = { out: path.join(ROOT, 'dist', 'web'), zipFile: path.join(ROOT, 'dist', 'KipraZunto-web.zip') };
  for (let i = 0; i < argv.length; i += 2) {
    const v = argv[i + 1];
    if (argv[i] === '--src') opt.src = path.resolve(v);
    else if (argv[i] === '--out') opt.out = path.resolve(v);
    else if (argv[i] === '--zip') opt.zipFile = v ? path.resolve(v) : null;
    else fail('bilinmeyen seçenek: ' + argv[i]);
  }
  const r = build(opt);
  const size = (f) => (fs.statSync(f).size / 1024).toFixed(0) + ' KB';
  console.log(path.relative(process.cwd(), r.out) + '/: ' + (r.files.length + 1) + ' dosya, önbellek ' + r.cache);
  if (opt.zipFile) console.log(path.relative(process.cwd(), opt.zipFile) + ': ' + size(opt.zipFile));
}

if (require.main === module) {
  try {
    main(process.argv.slice(2));
  } catch (e) {
    console.error(e.kz ? e.message : e);
    process.exitCode = 1;
  }
}

module.exports = { build, zip, listFiles, LEFT_OUT };
