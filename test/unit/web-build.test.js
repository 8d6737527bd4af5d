'use strict';
// The web build and its static server, without a browser: what `make web` writes,
// that the same input gives the same bytes, and that the server never serves
// anything outside its folder.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const { execFileSync } = require('node:child_process');
const { build, listFiles } = require('../../web/build');
const { serve, resolve } = require('../../web/serve');

const ROOT = path.resolve(__dirname, '..', '..');
const sha = (b) => crypto.createHash('sha256').update(b).digest('hex');

function scratch() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'kz-webunit-'));
}

test('make web: the game plus manifest, icons and a worker listing every file with its SHA-256, less what the web does not use', () => {
  const tmp = scratch();
  try {
    const r = build({ out: path.join(tmp, 'web'), zipFile: path.join(tmp, 'a.zip') });
    const game = listFiles(path.join(ROOT, 'uygulama'));
    const files = listFiles(r.out);
    const source = (f) => fs.readFileSync(path.join(ROOT, 'uygulama', f));
    // The Windows program's icon file and the page icon's duplicate stay out.
    assert.deepEqual(game.filter((f) => !files.includes(f)).sort(), ['img/icon.ico', 'img/icon.png']);
    for (const f of files.filter((x) => game.includes(x) && x !== 'index.html')) {
      const made = fs.readFileSync(path.join(r.out, f));
      if (!/\.(js|css)$/.test(f)) {
        assert.ok(made.equals(source(f)), f);
        continue;
      }
      // Scripts and the style sheet lose white space and comments; names and Turkish text stay as written.
      assert.ok(made.length < source(f).length * 0.9, f + ': ' + made.length + ' of ' + source(f).length);
      assert.doesNotMatch(made.toString('utf8'), /\n\s*\/\/ /, f);
    }
    const storage = fs.readFileSync(path.join(r.out, 'js', 'storage.js'), 'utf8');
    assert.ok(storage.includes('Kayıt yapılamadı'), 'Turkish letters kept, not escaped');
    assert.match(storage, /window\.KZ\b/);
    assert.deepEqual(files.filter((f) => !game.includes(f)).sort(),
      ['icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png', 'manifest.webmanifest', 'sw.js']);
    // The worker keeps every file but itself, each with the sum of what was written.
    assert.deepEqual(r.files.map(([f]) => f), files.filter((f) => f !== 'sw.js'));
    for (const [f, sum] of r.files) assert.equal(sum, sha(fs.readFileSync(path.join(r.out, f))), f);
    const sw = fs.readFileSync(path.join(r.out, 'sw.js'), 'utf8');
    assert.ok(sw.includes(JSON.stringify(r.cache)));
    assert.ok(!sw.includes('/* KZ-BUILD */ null'));
    assert.match(r.cache, /^kipra-zunto-\d+\.\d+\.\d+-[0-9a-f]{12}$/);
    // Only the web page links the manifest; the game's own page is untouched.
    const page = fs.readFileSync(path.join(r.out, 'index.html'), 'utf8');
    assert.match(page, /<link rel="manifest" href="manifest.webmanifest">/);
    // Every address the page names is a file of the build (the page icon now from icons/).
    const named = [...page.matchAll(/(?:href|src)="([^"]+)"/g)].map((m) => m[1]);
    assert.ok(named.includes('icons/icon-512.png'), named.join(' '));
    for (const a of named) assert.ok(files.includes(a), 'the page names ' + a + ', which the build lacks');
    assert.doesNotMatch(fs.readFileSync(path.join(ROOT, 'uygulama', 'index.html'), 'utf8'), /rel="manifest"/);
    const man = JSON.parse(fs.readFileSync(path.join(r.out, 'manifest.webmanifest'), 'utf8'));
    const css = fs.readFileSync(path.join(ROOT, 'uygulama', 'css', 'oyun.css'), 'utf8');
    assert.equal(man.theme_color, /--sky1:\s*(#[0-9a-f]+)/i.exec(css)[1]);

    // Built again: the same bytes, the ZIP included; one changed file gives another cache name.
    const again = build({ out: path.join(tmp, 'web2'), zipFile: path.join(tmp, 'b.zip') });
    assert.ok(fs.readFileSync(path.join(tmp, 'a.zip')).equals(fs.readFileSync(path.join(tmp, 'b.zip'))));
    assert.equal(again.cache, r.cache);
    const src = path.join(tmp, 'src');
    fs.cpSync(path.join(ROOT, 'uygulama'), src, { recursive: true });
    // A blank line changes nothing a visitor downloads, so nothing to fetch again; a statement does.
    fs.appendFileSync(path.join(src, 'js', 'ui.js'), '\n\n');
    assert.equal(build({ src, out: path.join(tmp, 'web3') }).cache, r.cache);
    fs.appendFileSync(path.join(src, 'js', 'ui.js'), 'window.kzMark = 1;\n');
    assert.notEqual(build({ src, out: path.join(tmp, 'web3') }).cache, r.cache);
    // So does a change to the worker alone, one line end of it: the same game files, another worker.
    const tpl = path.join(tmp, 'sw.js');
    fs.writeFileSync(tpl, fs.readFileSync(path.join(ROOT, 'web', 'sw.js'), 'utf8').replace('\n', '\r\n'));
    const w = build({ out: path.join(tmp, 'web4'), workerFile: tpl });
    assert.deepEqual(w.files, r.files);
    assert.notEqual(w.cache, r.cache);
    assert.ok(fs.readFileSync(path.join(w.out, 'sw.js'), 'utf8').includes(JSON.stringify(w.cache)));

    // The ZIP unpacks to one folder holding exactly the build, every member intact.
    let listing = null;
    try { listing = execFileSync('unzip', ['-Z1', path.join(tmp, 'a.zip')], { encoding: 'utf8' }); } catch (e) { /* no unzip */ }
    if (listing !== null) {
      execFileSync('unzip', ['-tq', path.join(tmp, 'a.zip')]);
      const members = listing.trim().split('\n').filter((n) => !n.endsWith('/'));
      assert.deepEqual(members, files.map((f) => 'kipra-zunto/' + f));
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});

test('make web never empties a folder that is not a build, and a script it cannot read leaves the last build whole', () => {
  const tmp = scratch();
  try {
    fs.writeFileSync(path.join(tmp, 'ödev.txt'), 'kalsın');
    assert.throws(() => build({ out: tmp }), /bir web paketi değil/);
    assert.equal(fs.readFileSync(path.join(tmp, 'ödev.txt'), 'utf8'), 'kalsın');

    const out = path.join(tmp, 'web');
    build({ out });
    const before = listFiles(out).map((f) => [f, sha(fs.readFileSync(path.join(out, f)))]);
    const src = path.join(tmp, 'src');
    fs.cpSync(path.join(ROOT, 'uygulama'), src, { recursive: true });
    fs.appendFileSync(path.join(src, 'js', 'games.js'), '\nfunction (\n');
    assert.throws(() => build({ src, out }), /^Error: web: js\/games\.js okunamadı \(küçültülemedi\): /);
    assert.deepEqual(listFiles(out).map((f) => [f, sha(fs.readFileSync(path.join(out, f)))]), before);
    // And the next good build still finds a build there to replace.
    assert.doesNotThrow(() => build({ out }));
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});

test('the server answers files inside its folder only', async () => {
  const root = '/srv/kz';
  const cases = [
    ['/kipra/', path.join(root, 'index.html')],
    ['/kipra/js/app.js', path.join(root, 'js', 'app.js')],
    ['/kipra/../etc/passwd', null],
    ['/kipra/%2e%2e/%2e%2e/etc/passwd', null],
    ['/kipra/js/..%2f..%2fsecret', null],
    ['/kipra/.git/config', null],
    ['/kipra/a%5cb', null],
    ['/kipra/%zz', null],
    ['/other/index.html', null],
  ];
  for (const [url, want] of cases) assert.equal(resolve(root, '/kipra/', url), want, url);

  // And over a socket: a request outside the folder gets 404, never the file.
  const tmp = scratch();
  const seen = [];
  fs.mkdirSync(path.join(tmp, 'site'));
  fs.writeFileSync(path.join(tmp, 'site', 'index.html'), 'oyun');
  fs.writeFileSync(path.join(tmp, 'gizli.txt'), 'gizli');
  const s = await serve({ root: path.join(tmp, 'site'), base: '/k/', port: 0, host: '127.0.0.1', onRequest: (m, p, st) => seen.push(st) });
  try {
    const get = async (p) => { const r = await fetch(new URL(p, s.url)); return [r.status, await r.text()]; };
    assert.deepEqual(await get('/k/'), [200, 'oyun']);
    assert.equal((await get('/k/%2e%2e/gizli.txt'))[0], 404);
    const nosuch = await fetch(s.url, { method: 'POST' });
    assert.equal(nosuch.status, 405);
  } finally {
    await s.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});

// One raw request: the body as sent, undecoded, with the status and headers.
function raw(url, headers = {}, method = 'GET') {
  const http = require('node:http');
  return new Promise((ok, bad) => {
    const req = http.request(url, { method, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', bad);
    req.end();
  });
}

test('the server compresses as a good host: the coding the request prefers, a tag per representation, 304, each version compressed once', async () => {
  const zlib = require('node:zlib');
  // A fresh copy of the server whose brotli calls are counted.
  let compressions = 0;
  const real = zlib.brotliCompress;
  zlib.brotliCompress = function (...a) { compressions++; return real.apply(this, a); };
  const servePath = require.resolve('../../web/serve');
  delete require.cache[servePath];
  const counted = require(servePath);
  zlib.brotliCompress = real;

  const tmp = scratch();
  const text = 'Kipra Zunto: ses ses hece hece kelime kelime. '.repeat(200);
  fs.writeFileSync(path.join(tmp, 'index.html'), text);
  // Compressible bytes under an image's name: the type decides, as on a host.
  fs.writeFileSync(path.join(tmp, 'resim.png'), text);
  // Too small to gain from any coding.
  fs.writeFileSync(path.join(tmp, 'k.js'), ';');
  const s = await counted.serve({ root: tmp, base: '/k/', port: 0, host: '127.0.0.1' });
  const at = (f) => new URL(f, s.url).href;
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (b) => b };
  try {
    const cases = [
      ['gzip, deflate, br, zstd', 'br'],
      ['gzip, deflate', 'gzip'],
      ['br;q=0, gzip', 'gzip'],
      ['gzip;q=1, br;q=0.5', 'gzip'],
      ['br;q=0.2, identity;q=0.5', 'identity'],
      ['identity', 'identity'],
      ['*', 'br'],
      ['*;q=0', 'identity'],
      ['br;q=0, gzip;q=0', 'identity'],
      [undefined, 'identity'],
    ];
    const tags = {};
    for (const [accept, coding] of cases) {
      const r = await raw(at('index.html'), accept === undefined ? {} : { 'Accept-Encoding': accept });
      assert.equal(r.status, 200, accept);
      assert.equal(r.headers['content-encoding'], coding === 'identity' ? undefined : coding, accept);
      assert.equal(r.headers.vary, 'Accept-Encoding', accept);
      assert.equal(Number(r.headers['content-length']), r.body.length, accept);
      assert.equal(decode[coding](r.body).toString(), text, accept);
      if (coding !== 'identity') assert.ok(r.body.length < text.length / 5, accept + ': ' + r.body.length);
      assert.ok(!tags[coding] || tags[coding] === r.headers.etag, accept);
      tags[coding] = r.headers.etag;
    }
    assert.equal(new Set(Object.values(tags)).size, 3, 'one tag per representation: ' + JSON.stringify(tags));
    assert.equal(compressions, 1, 'the file compressed once for all those requests');

    // The tag of what the browser holds gives 304 without a body; another representation's tag does not.
    const br = { 'Accept-Encoding': 'br' };
    const hit = await raw(at('index.html'), Object.assign({ 'If-None-Match': 'W/"x", ' + tags.br }, br));
    assert.deepEqual([hit.status, hit.body.length, hit.headers.etag, hit.headers.vary], [304, 0, tags.br, 'Accept-Encoding']);
    assert.equal((await raw(at('index.html'), Object.assign({ 'If-None-Match': tags.gzip }, br))).status, 200);
    // HEAD: the same headers, no body.
    const head = await raw(at('index.html'), br, 'HEAD');
    assert.deepEqual([head.status, head.body.length, head.headers['content-encoding'], head.headers.etag], [200, 0, 'br', tags.br]);
    // A new version of the file: a new tag, its own bytes, the old tag no longer matches.
    fs.writeFileSync(path.join(tmp, 'index.html'), text + 'yeni');
    const next = await raw(at('index.html'), Object.assign({ 'If-None-Match': tags.br }, br));
    assert.equal(next.status, 200);
    assert.notEqual(next.headers.etag, tags.br);
    assert.equal(zlib.brotliDecompressSync(next.body).toString(), text + 'yeni');
    assert.equal(compressions, 2);

    // PNG and a file no coding shrinks go out as they are, with no Vary.
    for (const f of ['resim.png', 'k.js']) {
      const r = await raw(at(f), { 'Accept-Encoding': 'br, gzip' });
      assert.deepEqual([r.status, r.headers['content-encoding'], r.headers.vary], [200, undefined, undefined], f);
      assert.ok(r.body.equals(fs.readFileSync(path.join(tmp, f))), f);
      assert.match(r.headers.etag, /^"[0-9a-f]+"$/, f);
    }
    assert.equal((await raw(at('yok.js'), br)).status, 404);
    assert.ok(s.bytesWritten() > text.length, 'the bytes on the sockets are counted');
  } finally {
    await s.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});
