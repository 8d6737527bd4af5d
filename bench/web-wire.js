'use strict';
// Bytes on the wire of the web app, counted where a host pays for them: every
// byte `make serve`'s server writes to its sockets, headers included.
//  - A first visit in Chromium from a fresh profile: the page's load, the offline
//    worker's installation, and starts again until the worker controls the page.
//    Target: at most WIRE_RATIO times the floor, measured in the same run: the
//    build's files minified fully by esbuild and brotli-compressed at quality 11
//    (each file as it is where that is smaller), bodies alone.
//  - A second visit after an update that changes one script: until the new build
//    runs. Target: no answer with a body but the worker's and that script's.
// Prints both figures and adds them to the bench table; exits 1 when a target
// is missed or a figure could not be taken.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const esbuild = require('esbuild');
const { launch, underWorker } = require('../test/helpers/browser');
const { build, listFiles } = require('../web/build');
const { serve } = require('../web/serve');
const table = require('./table');

const ROOT = path.join(__dirname, '..');
const WIRE_RATIO = 1.3;
const BASE = '/kipra-zunto/';
const FIRST = 'Web ilk ziyaret: ağdaki baytlar / taban (küçültülmüş, brotli)';
const FIRST_TARGET = '≤ ' + WIRE_RATIO + '×';
const UPDATE = 'Web güncelleme (bir betik değişti): gövdeli yanıtlar';
const UPDATE_TARGET = 'yalnız sw.js ve değişen betik';
// The script the update changes, and a statement it gains the page can show.
const CHANGED = 'js/data.js';
const MARK = '\n;window.KZ.benchBuild = 2;\n';

const bytes = (n) => n.toLocaleString('tr-TR') + ' bayt';

// The least a visit can download: every file of the build at its smallest.
function floor(dir) {
  let sum = 0;
  for (const f of listFiles(dir)) {
    let data = fs.readFileSync(path.join(dir, f));
    const ext = path.extname(f);
    if (ext === '.js' || ext === '.css') {
      data = Buffer.from(esbuild.transformSync(data.toString('utf8'), { loader: ext.slice(1), minify: true, charset: 'utf8' }).code);
    } else if (ext === '.webmanifest' || ext === '.json') {
      data = Buffer.from(JSON.stringify(JSON.parse(data.toString('utf8'))));
    }
    const br = zlib.brotliCompressSync(data, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    } });
    sum += Math.min(data.length, br.length);
  }
  return sum;
}

async function main() {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-bench-wire-'));
  let srv = null;
  let browser = null;
  let first = null;
  try {
    const one = build({ out: path.join(tmp, 'b1') });
    const src2 = path.join(tmp, 'src2');
    fs.cpSync(path.join(ROOT, 'uygulama'), src2, { recursive: true });
    fs.appendFileSync(path.join(src2, CHANGED), MARK);
    const two = build({ src: src2, out: path.join(tmp, 'b2') });
    const least = floor(one.out);

    const answers = [];
    srv = await serve({
      root: one.out, base: BASE, port: 0, host: '127.0.0.1',
      onRequest: (m, p, status, sent) => answers.push({ p: p.slice(BASE.length) || '(klasör)', status, ...sent }),
    });
    browser = await launch();
    const page = await browser.context.newPage();
    // No voice advice over the page: an open dialog holds a new build back, as it should.
    await page.addInitScript(() => sessionStorage.setItem('kz-voice-ok', '1'));
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(srv.url, { waitUntil: 'load' });
    await underWorker(page, () => page.goto(srv.url, { waitUntil: 'load' }), 30000);
    const wire = srv.bytesWritten();
    const ratio = wire / least;
    const ok = ratio <= WIRE_RATIO;
    const firstBodies = answers.filter((a) => a.bytes);
    first = (ratio).toFixed(2) + '× (' + bytes(wire) + ' başlıklarla, ' + answers.length + ' yanıt, ' +
      firstBodies.length + ' gövdeli; taban ' + bytes(least) + ')';
    table.report(FIRST, first, FIRST_TARGET, ok);
    console.log('  ' + firstBodies.map((a) => a.p + ' ' + a.bytes + (a.coding === 'identity' ? '' : ' ' + a.coding)).join(', '));

    // The host serves the update; the visitor comes back and plays on until it runs.
    srv.setRoot(two.out);
    answers.length = 0;
    const before = srv.bytesWritten();
    await page.goto(srv.url, { waitUntil: 'load' });
    // The page itself asks the new build to take over, and starts again under it.
    await page.waitForFunction(() => window.KZ && window.KZ.benchBuild === 2, null, { timeout: 30000, polling: 100 })
      .catch(() => {
        throw new Error('güncelleme 30 s içinde çalışmadı; yanıtlar: ' + answers.map((a) => a.p + ' ' + a.status).join(', '));
      });
    const bodies = answers.filter((a) => a.bytes);
    const allowed = ['sw.js', CHANGED];
    const good = bodies.every((a) => allowed.includes(a.p)) && bodies.some((a) => a.p === CHANGED);
    const value = bodies.map((a) => a.p + ' ' + bytes(a.bytes)).join(', ') + ' (' + answers.length + ' yanıt, ' +
      bytes(srv.bytesWritten() - before) + ' başlıklarla)';
    table.report(UPDATE, value, UPDATE_TARGET, good);
    if (errors.length) throw new Error('sayfa hataları: ' + errors.join('; '));
  } catch (e) {
    const why = e && e.stack || e;
    if (!first) table.unmeasured(FIRST, FIRST_TARGET, why);
    table.unmeasured(UPDATE, UPDATE_TARGET, why);
  } finally {
    if (browser) await browser.close();
    if (srv) await srv.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main();
