'use strict';
// `make serve`: a plain static server for a try of the web build, as any static
// host would serve it. http://localhost is a secure context, so the offline
// worker runs there as it does over HTTPS.
//
//   node web/serve.js [--root dist/web] [--port 8080] [--host localhost] [--base /]
//
// The browser tests use serve() itself: on 127.0.0.1, from a sub-folder (--base),
// with every request reported, and the folder it serves swappable in place.
//
// It compresses as a good host does, since a family on a metered plan pays for
// every byte: brotli or gzip, as the request's Accept-Encoding prefers, for the
// text files only (PNG is compressed already), each version of a file
// compressed once, at the strongest setting, and a tag per representation so a
// browser's check of a file it holds costs no body. Over http://localhost and
// 127.0.0.1, Chromium 156 and Firefox ESR 153 offer "gzip, deflate, br, zstd"
// and get brotli; WebKitGTK 2.50 offers "gzip, deflate" and gets gzip.
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { promisify } = require('node:util');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
  '.zip': 'application/zip',
};
const TEXT = new Set(['.html', '.css', '.js', '.json', '.webmanifest', '.svg']);

const brotli = promisify(zlib.brotliCompress);
const gzip = promisify(zlib.gzip);

// The encodings the server offers, in its order of preference on a tie.
const CODINGS = ['br', 'gzip'];

/**
 * The coding to answer a request with: "br", "gzip" or "identity", from the
 * request's Accept-Encoding and the codings the file has. The highest q-value
 * wins, the server's order breaks a tie (a compressed one before the file as
 * it is), q=0 refuses a coding, "*" stands for every coding the header does not
 * name. With nothing acceptable the file goes out as it is: a page that loads
 * is better than a 406.
 */
function chooseCoding(header, offered = CODINGS) {
  const q = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.split(';');
    let token = name.trim().toLowerCase();
    if (!token) continue;
    if (token === 'x-gzip') token = 'gzip';
    let v = 1;
    for (const p of params) {
      const m = /^\s*q\s*=\s*([0-9.]+)\s*$/i.exec(p);
      if (m) v = Number(m[1]);
    }
    q.set(token, Number.isFinite(v) ? Math.min(v, 1) : 0);
  }
  // An identity the header does not name stays acceptable, as the last resort.
  const weight = (c) => (q.has(c) ? q.get(c) : q.has('*') ? q.get('*') : 0);
  let best = 'identity';
  let bestQ = 0;
  for (const c of CODINGS) {
    if (offered.includes(c) && weight(c) > bestQ) {
      best = c;
      bestQ = weight(c);
    }
  }
  if (best !== 'identity' && weight('identity') > bestQ) best = 'identity';
  return best;
}

// A file's representations by its content's SHA-256 and kind, made once for every
// server of this process: { tag, identity, br?, gzip? }, a coding kept only
// when it is smaller than the file itself.
const REPRESENTATIONS = new Map();
const KEPT = 64;
function representations(data, ext) {
  const sum = crypto.createHash('sha256').update(data).digest('hex');
  // The same bytes under an image's name are not compressed: the type is part of the key.
  const key = (TEXT.has(ext) ? 'text ' : 'other ') + sum;
  let made = REPRESENTATIONS.get(key);
  if (made) {
    REPRESENTATIONS.delete(key);
  } else {
    made = (async () => {
      const r = { tag: sum.slice(0, 20), identity: data };
      if (TEXT.has(ext)) {
        const [br, gz] = await Promise.all([
          brotli(data, { params: {
            [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
            [zlib.constants.BROTLI_PARAM_MODE]: zlib.constants.BROTLI_MODE_TEXT,
            [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
          } }),
          gzip(data, { level: zlib.constants.Z_BEST_COMPRESSION }),
        ]);
        if (br.length < data.length) r.br = br;
        if (gz.length < data.length) r.gzip = gz;
      }
      return r;
    })();
    while (REPRESENTATIONS.size >= KEPT) REPRESENTATIONS.delete(REPRESENTATIONS.keys().next().value);
  }
  REPRESENTATIONS.set(key, made);
  made.catch(() => REPRESENTATIONS.delete(key));
  return made;
}

const tagOf = (r, coding) => '"' + r.tag + (coding === 'identity' ? '' : '-' + coding) + '"';

// Whether If-None-Match names the tag (weak comparison, as for a GET).
function matches(header, tag) {
  if (!header) return false;
  if (header.trim() === '*') return true;
  return header.split(',').some((t) => t.trim().replace(/^W\//, '') === tag);
}

// The file a URL path names inside root, or null. Nothing outside root, and no
// hidden name, is ever served, whatever dots or escapes the path holds.
function resolve(root, base, urlPath) {
  if (!urlPath.startsWith(base)) return null;
  let rel;
  try { rel = decodeURIComponent(urlPath.slice(base.length)); } catch (e) { return null; }
  if (rel.includes('\0') || rel.includes('\\')) return null;
  const parts = rel.split('/').filter((p) => p !== '');
  if (parts.some((p) => p === '..' || p.startsWith('.'))) return null;
  let file = path.join(root, ...parts);
  if (rel === '' || rel.endsWith('/')) file = path.join(file, 'index.html');
  return file;
}

/**
 * Starts serving. opts: root (folder), base (URL path prefix ending in "/"),
 * port (0 picks a free one), host, onRequest(method, urlPath, status, sent),
 * sent being { coding, bytes } of the body.
 * Resolves to { url, server, setRoot(folder), bytesWritten(), close() };
 * bytesWritten() is every byte written to the sockets so far, headers included.
 */
function serve(opts = {}) {
  let root = path.resolve(opts.root || 'dist/web');
  const base = opts.base || '/';
  if (!base.startsWith('/') || !base.endsWith('/')) throw new Error('base must begin and end with "/"');
  const server = http.createServer((req, res) => {
    const urlPath = new URL(req.url, 'http://x').pathname;
    const done = (status, headers, body, coding = 'identity') => {
      res.writeHead(status, Object.assign({ 'X-Content-Type-Options': 'nosniff' }, headers));
      const sent = req.method === 'HEAD' || status === 304 ? undefined : body;
      res.end(sent);
      if (opts.onRequest) opts.onRequest(req.method, urlPath, status, { coding, bytes: sent ? sent.length : 0 });
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return done(405, { Allow: 'GET, HEAD' }, '');
    // A folder asked without its slash: relative addresses inside it need the slash.
    if (base.length > 1 && urlPath === base.slice(0, -1)) return done(301, { Location: base }, '');
    const file = resolve(root, base, urlPath);
    let data;
    try { data = file && fs.statSync(file).isFile() ? fs.readFileSync(file) : null; } catch (e) { data = null; }
    if (!data) return done(404, { 'Content-Type': 'text/plain; charset=utf-8' }, 'Bulunamadı\n');
    const ext = path.extname(file).toLowerCase();
    representations(data, ext).then((r) => {
      const offered = CODINGS.filter((c) => r[c]);
      const coding = chooseCoding(req.headers['accept-encoding'], offered);
      const headers = { 'Cache-Control': 'no-cache', ETag: tagOf(r, coding) };
      if (offered.length) headers.Vary = 'Accept-Encoding';
      if (matches(req.headers['if-none-match'], headers.ETag)) return done(304, headers, null, coding);
      if (coding !== 'identity') headers['Content-Encoding'] = coding;
      const body = r[coding];
      done(200, Object.assign({
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Content-Length': body.length,
      }, headers), body, coding);
    }).catch((e) => {
      if (!res.headersSent) done(500, { 'Content-Type': 'text/plain; charset=utf-8' }, 'Sunucu hatası\n');
      else res.destroy(e);
    });
  });
  // Sockets still open and the bytes of those already closed.
  const open = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => { open.delete(socket); closedBytes += socket.bytesWritten; });
  });
  const bytesWritten = () => [...open].reduce((n, s) => n + s.bytesWritten, closedBytes);
  return new Promise((ok, bad) => {
    server.once('error', bad);
    server.listen(opts.port === undefined ? 8080 : opts.port, opts.host || 'localhost', () => {
      const a = server.address();
      const host = opts.host && opts.host !== 'localhost' ? (a.family === 'IPv6' ? '[' + a.address + ']' : a.address) : 'localhost';
      ok({
        url: 'http://' + host + ':' + a.port + base,
        server,
        setRoot(folder) { root = path.resolve(folder); },
        bytesWritten,
        close: () => new Promise((c) => { server.closeAllConnections(); server.close(() => c()); }),
      });
    });
  });
}

if (require.main === module) {
  const opt = { root: 'dist/web', port: 8080, host: 'localhost', base: '/' };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in opt)) { console.error('bilinmeyen seçenek: ' + argv[i]); process.exit(2); }
    opt[key] = key === 'port' ? Number(argv[i + 1]) : argv[i + 1];
  }
  if (!fs.existsSync(path.join(opt.root, 'sw.js'))) {
    console.error(opt.root + ' içinde web paketi yok: önce `make web`');
    process.exit(1);
  }
  serve(opt).then((s) => {
    console.log('Kipra Zunto: ' + s.url + '  (durdurmak için Ctrl+C)');
  }, (e) => {
    console.error('sunucu başlatılamadı: ' + e.message);
    process.exit(1);
  });
}

module.exports = { serve, resolve, chooseCoding };
