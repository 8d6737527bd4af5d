'use strict';
// Drives WebKit (WebKitGTK's MiniBrowser, started by Debian's WebKitWebDriver) through
// plain W3C WebDriver over fetch: no client library. Each open() is a browser of its own
// under an X server of its own (Xvfb), with a scratch HOME, so nothing reaches the real
// home folder and nothing stored survives into the next open().
//
// The calls are the ones every engine's driver gives (see scenario.js). What WebDriver
// classic in WebKitGTK does not give, measured with 2.50:
// - No script runs before the page's own, and an automation session copies nothing of the
//   console to the browser's output (--enable-write-console-messages-to-stdout is ignored
//   there). So errors() reads a recorder the driver puts into each page at its first
//   command after the load: an error thrown while the page's scripts first ran is not in
//   it (cannot.startErrors), and shows only as a start that does not come to its screen.
// - A "touch" pointer arrives as a mouse (pointerType "mouse", no touch events), and an X
//   server without a screen has no touch device: tap() and {touch: true} throw rather than
//   pass a click off as a finger.
// - A download is dropped: nothing reaches the disk and no dialog asks where. download()
//   gives what the page handed the browser to save (the <a download> clicked, and the
//   bytes of its blob or data address), read in the page by the same recorder.
// - A dialog (alert, confirm) is accepted by the driver and its text kept (dialogs()): it
//   would stop the page until someone answered it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const net = require('node:net');
const { spawn } = require('node:child_process');
const { settledBox } = require('./still');

const DRIVER = process.env.KZ_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const MINIBROWSER = process.env.KZ_MINIBROWSER || firstFile([
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
  '/usr/lib/x86_64-linux-gnu/webkitgtk-6.0/MiniBrowser',
  '/usr/lib/aarch64-linux-gnu/webkitgtk-6.0/MiniBrowser',
]);
const XVFB = '/usr/bin/Xvfb';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function firstFile(list) {
  return list.find((f) => fs.existsSync(f)) || list[0];
}

// A port no one listens on now.
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// Starts Xvfb on a display it picks itself; resolves to ':N'.
function startX(env) {
  return new Promise((resolve, reject) => {
    const x = spawn(XVFB, ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let err = '';
    x.stderr.on('data', (d) => { err += d; });
    x.on('error', (e) => reject(new Error('Xvfb başlatılamadı: ' + e.message)));
    x.on('exit', (c) => reject(new Error('Xvfb kapandı (' + c + '): ' + err.slice(-400))));
    let out = '';
    x.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve({ proc: x, display: ':' + out.trim() });
    });
  });
}

// A real Error for a WebDriver error answer, naming the command.
function wdError(what, value) {
  const e = new Error(what + ': ' + (value.error || 'hata') + ': ' + String(value.message || '').split('\n')[0]);
  e.wd = value;
  return e;
}

// Put into each page before the driver's first command there (see callScript): keeps the page's
// uncaught errors and unhandled rejections, and what each <a download> clicked handed over
// (its name and the text of its blob or data address). A blob is remembered when it gets
// its address, since the page may take the address back right after the click.
function recorder() {
  if (window.__kzWebKit) return;
  const rec = { errors: [], downloads: [], blobs: new Map() };
  window.__kzWebKit = rec;
  window.addEventListener('error', (e) => {
    const at = e.filename ? ' (' + e.filename.replace(/^.*\//, '') + ':' + e.lineno + ')' : '';
    rec.errors.push(String(e.message || e.error || 'error') + at);
  });
  window.addEventListener('unhandledrejection', (e) => {
    const r = e.reason;
    rec.errors.push('Unhandled Promise Rejection: ' + (r && r.message ? r.name + ': ' + r.message : String(r)));
  });
  const make = URL.createObjectURL;
  URL.createObjectURL = function (o) {
    const url = make.apply(this, arguments);
    if (o instanceof Blob) rec.blobs.set(url, o);
    return url;
  };
  document.addEventListener('click', (e) => {
    const a = e.target && e.target.closest && e.target.closest('a[download]');
    if (!a) return;
    const blob = rec.blobs.get(a.href);
    const text = blob ? blob.text() : fetch(a.href).then((r) => r.text());
    const entry = { name: a.download || a.href.replace(/^.*\//, ''), text: null };
    rec.downloads.push(entry);
    text.then((t) => { entry.text = t; }, (err) => { entry.text = ''; entry.error = String(err); });
  }, true);
}

// The script execute/async runs for evaluate(src, ...args): puts the recorder in when it
// is not there yet, calls the function with the arguments and answers with its JSON
// value, or the message of what it threw or rejected with. The function is written into
// the script rather than evaluated from a string there: the game's page forbids eval
// (its Content-Security-Policy), and WebDriver's own script is exempt from that. The
// value goes back as a JSON string: WebDriver would turn elements and windows into
// references of its own.
function callScript(src) {
  return `const done = arguments[arguments.length - 1];
const args = arguments[0];
(${recorder})();
let p;
try { p = Promise.resolve((${src})(...args)); } catch (e) { p = Promise.reject(e); }
p.then((v) => done({ ok: v === undefined ? 'null' : JSON.stringify(v) }),
  (e) => done({ err: (e && e.stack) ? String(e) + '\\n' + e.stack : String(e) }));`;
}

// What this driver cannot do for real, with the reason (run.js reports the flows that need it).
const cannot = {
  startErrors: 'WebDriver klasik sayfanın betiklerinden önce hiçbir şey çalıştıramıyor ve WebKitGTK otomasyonda '
    + 'konsolu dışarı vermiyor: sayfa yüklenirken atılan hata görülemez (sonrakiler errors() ile görülür)',
  touch: 'WebKitGTK\'nin otomasyonu "touch" işaretçisini fare olarak gönderiyor ve Xvfb\'de dokunmatik aygıt yok',
};

function noTouch(call) {
  return new Error('WebKit: ' + call + ' gerçek dokunma olarak yapılamıyor: ' + cannot.touch);
}

class WebKit {
  constructor(opts = {}) {
    this.opts = opts;
    this.procs = [];
    this.session = null;
    this.logText = '';
    this.errorsBefore = [];
    this.dialogsSeen = [];
    this.pointerIds = 0;
  }

  /** Starts the X server, the driver and a fresh browser session. */
  async open() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-webkit-'));
    const home = path.join(this.dir, 'home');
    fs.mkdirSync(home, { recursive: true });
    const env = Object.assign({}, process.env, {
      HOME: home, TMPDIR: this.dir, XDG_RUNTIME_DIR: this.dir,
      XDG_CONFIG_HOME: path.join(home, '.config'), XDG_DATA_HOME: path.join(home, '.local/share'),
      XDG_CACHE_HOME: path.join(home, '.cache'),
      // Xvfb has no GPU: WebKit draws in software, and no accessibility bus is looked for.
      WEBKIT_DISABLE_COMPOSITING_MODE: '1', LIBGL_ALWAYS_SOFTWARE: '1',
      GTK_A11Y: 'none', NO_AT_BRIDGE: '1',
    });
    if (!fs.existsSync(DRIVER)) throw new Error('WebKitWebDriver yok (' + DRIVER + '): Debian paketi webkit2gtk-driver kurulmalı');
    if (!fs.existsSync(MINIBROWSER)) throw new Error('MiniBrowser yok (' + MINIBROWSER + '): Debian paketi webkit2gtk-driver kurulmalı');
    const x = await startX(env);
    this.procs.push(x.proc);
    env.DISPLAY = x.display;
    delete env.WAYLAND_DISPLAY;
    const port = await freePort();
    const drv = spawn(DRIVER, ['--port=' + port], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    this.procs.push(drv);
    // Kept for the message when the driver ends early; KZ_WEBKIT_LOG=1 shows it as it comes.
    const take = (d) => {
      this.logText = (this.logText + d).slice(-4000);
      if (process.env.KZ_WEBKIT_LOG) process.stderr.write(d);
    };
    drv.stdout.on('data', take);
    drv.stderr.on('data', take);
    this.base = 'http://127.0.0.1:' + port;
    await this.untilDriver(drv);
    const res = await this.cmd('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          // Every dialog is answered at once, and the next command tells its text.
          unhandledPromptBehavior: 'accept and notify',
          'webkitgtk:browserOptions': {
            binary: MINIBROWSER,
            args: ['--automation', '--enable-media-stream=true', '--enable-mock-capture-devices=true']
              .concat(this.opts.args || []),
          },
        },
      },
    }, { what: 'oturum açılamadı' });
    this.session = res.sessionId;
    await this.setSize(this.opts.width || 1280, this.opts.height || 800);
    return this;
  }

  // Until the driver answers its status; a driver that ended says why.
  async untilDriver(drv) {
    const t0 = Date.now();
    let ended = null;
    drv.on('exit', (c) => { ended = c; });
    for (;;) {
      if (ended !== null) throw new Error('WebKitWebDriver kapandı (' + ended + '): ' + this.logText.slice(-400));
      try {
        const r = await fetch(this.base + '/status');
        if (r.ok) return;
      } catch (e) { /* not listening yet */ }
      if (Date.now() - t0 > 15000) throw new Error('WebKitWebDriver 15 saniyede yanıt vermedi');
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // One WebDriver command; opts.what names it in an error. A dialog that opened is
  // accepted by the browser (see open) and reported as "unexpected alert open": its text
  // is kept and the command sent again, since the command itself never ran.
  async cmd(method, p, body, opts = {}) {
    const url = this.base + (this.session && p !== '/session' ? '/session/' + this.session + p : p);
    for (let tries = 0; ; tries++) {
      const r = await fetch(url, {
        method,
        headers: body ? { 'content-type': 'application/json; charset=utf-8' } : {},
        body: body ? JSON.stringify(body) : undefined,
      });
      const j = await r.json().catch(() => ({ value: { error: 'http ' + r.status } }));
      const v = j.value;
      if (r.ok) return v;
      if (v && v.error === 'unexpected alert open' && tries < 20) {
        this.dialogsSeen.push((v.data && v.data.text) || String(v.message || '').replace(/^.*?: /, ''));
        continue;
      }
      throw wdError(opts.what || method + ' ' + p, v || {});
    }
  }

  /** Goes to url and resolves once the page has loaded. */
  async goto(url) {
    // The errors of the page being left, which goes with its recorder.
    if (this.loaded) this.errorsBefore.push(...await this.evaluate(() => window.__kzWebKit.errors).catch(() => []));
    this.loaded = true;
    await this.cmd('POST', '/url', { url }, { what: url + ' açılamadı' });
  }

  /** Runs `(fnSource)(...args)` in the page; resolves to its (awaited) JSON value. */
  async evaluate(fnSource, ...args) {
    const src = typeof fnSource === 'function' ? fnSource.toString() : String(fnSource);
    const v = await this.cmd('POST', '/execute/async', { script: callScript(src), args: [args] }, { what: 'sayfada çalıştırılamadı' });
    if (v.err !== undefined) throw new Error('sayfadaki işlev hata verdi: ' + v.err);
    return JSON.parse(v.ok);
  }

  /**
   * Until `(fnSource)(...args)` returns something truthy in the page, which it resolves to.
   * Asked again every opts.step ms (50); a page that goes away in between (a reload) is
   * asked again once the next one answers. Rejects after opts.timeout ms (10000) naming
   * opts.what (or the function).
   */
  async waitFor(fnSource, opts = {}, ...args) {
    const timeout = opts.timeout || 10000;
    const t0 = Date.now();
    let last = null;
    for (;;) {
      try {
        const v = await this.evaluate(fnSource, ...args);
        if (v) return v;
        last = null;
      } catch (e) {
        last = e;
      }
      if (Date.now() - t0 > timeout) {
        const what = opts.what || String(fnSource).slice(0, 160);
        throw new Error('WebKit: ' + timeout + ' ms içinde olmadı: ' + what + (last ? ' (' + last.message + ')' : ''));
      }
      await new Promise((r) => setTimeout(r, opts.step || 50));
    }
  }

  // The box of the first element matching css in viewport pixels, brought into view first
  // (the page scrolls as a user would have), once it stands still from one frame to the
  // next: a press aimed while an entrance still moves it lands beside it. Throws naming
  // css when there is none or it has no box.
  async centreOf(css) {
    const box = await this.evaluate(settledBox, css, 'nearest');
    if (!box) throw new Error('WebKit: sayfada yok: ' + css);
    if (!box.width || !box.height) throw new Error('WebKit: görünmüyor (kutusu boş): ' + css);
    return box;
  }

  // Sends one input source's actions (W3C Perform Actions) and lets them go.
  async act(source) {
    await this.cmd('POST', '/actions', { actions: [source] }, { what: 'girdi gönderilemedi' });
    await this.cmd('DELETE', '/actions', null, { what: 'girdi bırakılamadı' });
  }

  pointer(type) {
    return { type: 'pointer', id: type + (++this.pointerIds), parameters: { pointerType: type } };
  }

  static at(box, f) {
    return { x: Math.round(box.x + f.x * box.width), y: Math.round(box.y + f.y * box.height) };
  }

  /** A real mouse click at the centre of the element. */
  async click(css) {
    const b = await this.centreOf(css);
    const p = WebKit.at(b, { x: 0.5, y: 0.5 });
    await this.act(Object.assign(this.pointer('mouse'), {
      actions: [
        { type: 'pointerMove', duration: 0, x: p.x, y: p.y, origin: 'viewport' },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    }));
  }

  /** A real touch tap: not possible in WebKitGTK (see noTouch). */
  async tap(css) {
    throw noTouch('tap(' + css + ')');
  }

  /**
   * Chooses an <option> of a <select> as a user does, through WebDriver's own element
   * click (the list's pop-up is the browser's, outside the page): the browser selects it
   * and fires input and change. This driver's own call, for the WebKit checks.
   */
  async choose(optionCss) {
    const id = await this.element(optionCss);
    await this.cmd('POST', '/element/' + id + '/click', {}, { what: 'seçilemedi: ' + optionCss });
  }

  /** Clicks the field (as a user would, to give it the focus) and types the text key by key. */
  async type(css, text) {
    await this.click(css);
    const id = await this.element(css);
    await this.cmd('POST', '/element/' + id + '/value', { text }, { what: 'yazılamadı: ' + css });
  }

  // Press at the first point, move through the others in `steps` moves each, release.
  async glide(points, touch, steps = 6) {
    if (touch) throw noTouch('parmakla sürükleme');
    const move = (p, duration) => ({ type: 'pointerMove', duration, x: p.x, y: p.y, origin: 'viewport' });
    const actions = [move(points[0], 0), { type: 'pointerDown', button: 0 }];
    let last = points[0];
    for (const p of points.slice(1)) {
      for (let k = 1; k <= steps; k++) {
        actions.push(move({ x: Math.round(last.x + (p.x - last.x) * k / steps), y: Math.round(last.y + (p.y - last.y) * k / steps) }, 16));
      }
      last = p;
    }
    actions.push({ type: 'pause', duration: 100 }, { type: 'pointerUp', button: 0 });
    await this.act(Object.assign(this.pointer('mouse'), { actions }));
  }

  /** Press on one element's centre, move to the other's, release. */
  async drag(fromCss, toCss, opts = {}) {
    const a = WebKit.at(await this.centreOf(fromCss), { x: 0.5, y: 0.5 });
    const b = WebKit.at(await this.centreOf(toCss), { x: 0.5, y: 0.5 });
    await this.glide([a, b], !!opts.touch);
  }

  /** Press at points[0] ({x,y} fractions of the element's box), move through the rest, release. */
  async path(css, points, opts = {}) {
    const box = await this.centreOf(css);
    await this.glide(points.map((f) => WebKit.at(box, f)), !!opts.touch, 3);
  }

  async element(css) {
    const v = await this.cmd('POST', '/element', { using: 'css selector', value: css }, { what: 'sayfada yok: ' + css });
    return v[ELEMENT];
  }

  /** Gives a file input the file (the browser fires its change event). */
  async upload(css, filePath) {
    const id = await this.element(css);
    await this.cmd('POST', '/element/' + id + '/value', { text: path.resolve(filePath) }, { what: 'dosya verilemedi: ' + css });
  }

  /**
   * What the page handed over to download since the last call: { name, text } of the
   * latest, once its text has been read. (WebKitGTK's automation saves nothing; see the top.)
   */
  async download(opts = {}) {
    const got = await this.waitFor(() => {
      const d = window.__kzWebKit.downloads;
      if (!d.length || d.some((x) => x.text === null)) return null;
      const last = d[d.length - 1];
      d.length = 0;
      return last;
    }, { timeout: opts.timeout || 10000, what: 'bir indirme' });
    if (got.error) throw new Error('WebKit: indirilen okunamadı (' + got.name + '): ' + got.error);
    return { name: got.name, text: got.text };
  }

  /**
   * The page's uncaught errors and unhandled rejections that the recorder saw (see the top
   * of this file), of this page and of the pages before it since open().
   */
  async errors() {
    const now = await this.evaluate(() => window.__kzWebKit.errors.slice());
    return this.errorsBefore.concat(now);
  }

  /** The texts of the dialogs (alert, confirm) that were answered since open(), and forgets them. */
  dialogs() {
    return this.dialogsSeen.splice(0);
  }

  /** Makes the page's viewport w × h CSS pixels. */
  async setSize(w, h) {
    let want = { width: w, height: h };
    for (let i = 0; i < 3; i++) {
      await this.cmd('POST', '/window/rect', want, { what: 'pencere boyutu verilemedi' });
      const inner = await this.cmd('POST', '/execute/sync', { script: 'return [innerWidth, innerHeight]', args: [] });
      if (inner[0] === w && inner[1] === h) return;
      want = { width: want.width + w - inner[0], height: want.height + h - inner[1] };
    }
    throw new Error('WebKit: pencere ' + w + '×' + h + ' yapılamadı');
  }

  /** Ends the session, the driver and the X server, and removes the scratch folder. */
  async close() {
    if (this.session) await this.cmd('DELETE', '').catch(() => {});
    this.session = null;
    for (const p of this.procs.reverse()) {
      if (p.exitCode !== null || p.signalCode !== null) continue;
      // The X server and the driver end on SIGTERM, taking their lock and socket files along.
      const gone = new Promise((r) => p.once('exit', r));
      p.kill('SIGTERM');
      await gone;
    }
    this.procs = [];
    if (this.dir) fs.rmSync(this.dir, { recursive: true, force: true });
  }
}
/** A driver for WebKit; opts: width, height (the first viewport), args (more MiniBrowser switches). */
function create(opts) {
  return new WebKit(opts);
}

module.exports = { create, cannot, WebKit, MINIBROWSER, DRIVER };
