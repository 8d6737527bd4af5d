'use strict';
// `make serve`: a plain static server for a try of the web build, as any static
// host would serve it. http://localhost is a secure context, so the offline
// worker runs there as it does over HTTPS.
//
//   node web/serve.js [--root dist/web] [--port 8080] [--host localhost] [--base /]
//
// The browser tests use serve() itself: on 127.0.0.1, from a sub-folder (--base),
// with every request reported, and the folder it serves swappable in place.
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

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
 * port (0 picks a free one), host, onRequest(method, urlPath, status).
 * Resolves to { url, server, setRoot(folder), close() }.
 */
function serve(opts = {}) {
  let root = path.resolve(opts.root || 'dist/web');
  const base = opts.base || '/';
  if (!base.startsWith('/') || !base.endsWith('/')) throw new Error('base must begin and end with "/"');
  const server = http.createServer((req, res) => {
    const urlPath = new URL(req.url, 'http://x').pathname;
    const done = (status, headers, body) => {
      res.writeHead(status, Object.assign({ 'X-Content-Type-Options': 'nosniff' }, headers));
      res.end(req.method === 'HEAD' ? undefined : body);
      if (opts.onRequest) opts.onRequest(req.method, urlPath, status);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return done(405, { Allow: 'GET, HEAD' }, '');
    // A folder asked without its slash: relative addresses inside it need the slash.
    if (base.length > 1 && urlPath === base.slice(0, -1)) return done(301, { Location: base }, '');
    const file = resolve(root, base, urlPath);
    let data;
    try { data = file && fs.statSync(file).isFile() ? fs.readFileSync(file) : null; } catch (e) { data = null; }
    if (!data) return done(404, { 'Content-Type': 'text/plain; charset=utf-8' }, 'Bulunamadı\n');
    done(200, {
      'Content-Type': TYPES[path.extname(file).toLowerCase()] || 'application/octet-stream',
      'Content-Length': data.length,
      'Cache-Control': 'no-cache',
    }, data);
  });
  return new Promise((ok, bad) => {
    server.once('error', bad);
    server.listen(opts.port === undefined ? 8080 : opts.port, opts.host || 'localhost', () => {
      const a = server.address();
      const host = opts.host && opts.host !== 'localhost' ? (a.family === 'IPv6' ? '[' + a.address + ']' : a.address) : 'localhost';
      ok({
        url: 'http://' + host + ':' + a.port + base,
        server,
        setRoot(folder) { root = path.resolve(folder); },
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

module.exports = { serve, resolve };
