'use strict';
// The engine driver for Debian's Firefox ESR: puppeteer-core over WebDriver
// BiDi, one fresh profile in a scratch folder per open(), headless. The calls
// are those every engine driver gives (see scenario.js); preload() is this
// driver's own, for the Firefox-only checks.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');
const { settledBox } = require('./still');

const EXECUTABLE = process.env.KZ_FIREFOX || '/usr/bin/firefox-esr';

// The fake camera and microphone without a permission question, downloads
// saved into the scratch folder without one, and nothing fetched from outside.
function prefs(downloads) {
  return {
    'media.navigator.streams.fake': true,
    'media.navigator.permission.disabled': true,
    'media.autoplay.default': 0,
    'media.autoplay.blocking_policy': 0,
    'browser.download.folderList': 2,
    'browser.download.dir': downloads,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.download.start_downloads_in_tmp_dir': false,
    'browser.helperApps.neverAsk.saveToDisk': 'application/json',
    'browser.download.manager.showWhenStarting': false,
    'app.update.enabled': false,
    'browser.safebrowsing.malware.enabled': false,
    'browser.safebrowsing.phishing.enabled': false,
    'browser.safebrowsing.downloads.enabled': false,
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
  };
}

const wait = (ms) => new Promise((r) => setTimeout(r, ms));

class FirefoxDriver {
  constructor() {
    this.name = 'firefox';
    this.browser = null;
    this.page = null;
    this.dir = null;
    this.pageErrors = [];
    this.preloads = [];
  }

  async open() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-firefox-'));
    const downloads = path.join(this.dir, 'indirilen');
    const home = path.join(this.dir, 'home');
    fs.mkdirSync(downloads);
    fs.mkdirSync(home);
    this.downloads = downloads;
    this.browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: EXECUTABLE,
      headless: true,
      userDataDir: path.join(this.dir, 'profil'),
      extraPrefsFirefox: prefs(downloads),
      env: Object.assign({}, process.env, { HOME: home, TMPDIR: this.dir, MOZ_CRASHREPORTER_DISABLE: '1' }),
      protocolTimeout: 60000,
    });
    const pages = await this.browser.pages();
    this.page = pages[0] || await this.browser.newPage();
    this.page.setDefaultTimeout(30000);
    this.page.on('pageerror', (e) => this.pageErrors.push(String(e && e.message || e)));
    this.page.on('console', (m) => { if (m.type() === 'error') this.pageErrors.push('console: ' + m.text()); });
    return this;
  }

  // A script run at the start of every later document, before the page's own.
  async preload(source) {
    this.preloads.push(await this.page.evaluateOnNewDocument(source));
  }

  async goto(url) {
    await this.page.goto(url, { waitUntil: 'load' });
  }

  async reload() {
    await this.page.reload({ waitUntil: 'load' });
  }

  async evaluate(fnSource, ...args) {
    const src = typeof fnSource === 'function' ? fnSource.toString() : fnSource;
    // Sent as text and parsed back: every engine returns the same JSON value.
    const text = await this.page.evaluate(`(async () => JSON.stringify(await (${src})(...${JSON.stringify(args)})))()`);
    return text === undefined ? undefined : JSON.parse(text);
  }

  async waitFor(fnSource, opts = {}, ...args) {
    const src = typeof fnSource === 'function' ? fnSource.toString() : fnSource;
    const timeout = opts.timeout || 15000;
    const end = Date.now() + timeout;
    for (;;) {
      let v;
      try {
        v = await this.evaluate(src, ...args);
      } catch (e) {
        // A navigation in between takes the page's context away; the next look is in the new one.
        if (!/context|navigat|destroyed|discarded/i.test(e.message)) throw e;
      }
      if (v) return v;
      if (Date.now() > end) throw new Error('not within ' + timeout + ' ms: ' + (opts.what || src.slice(0, 160)));
      await wait(opts.step || 50);
    }
  }

  // The element's centre in the viewport, scrolled into view first.
  async centre(css) {
    const box = await this.box(css);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  // The element's box once it stands still: a press aimed while the page still
  // scrolls (or an entrance still moves it) lands beside it.
  async box(css) {
    const b = await this.evaluate(settledBox, css, 'center');
    if (!b) throw new Error('no element ' + css + ' on the page');
    if (!b.width || !b.height) throw new Error('element ' + css + ' has no size on screen');
    return b;
  }

  async click(css) {
    const { x, y } = await this.centre(css);
    await this.page.mouse.click(x, y);
  }

  async tap(css) {
    const { x, y } = await this.centre(css);
    await this.page.touchscreen.tap(x, y);
  }

  async type(css, text) {
    await this.click(css);
    await this.page.keyboard.type(text);
  }

  // Pointer down at the first point (page pixels), moved through the others, up.
  async stroke(points, touch) {
    const steps = 4;
    if (touch) {
      const ts = this.page.touchscreen;
      const t = await ts.touchStart(points[0].x, points[0].y);
      let last = points[0];
      for (const p of points.slice(1)) {
        for (let k = 1; k <= steps; k++) {
          await t.move(last.x + (p.x - last.x) * k / steps, last.y + (p.y - last.y) * k / steps);
        }
        last = p;
      }
      await t.end();
      return;
    }
    const m = this.page.mouse;
    await m.move(points[0].x, points[0].y);
    await m.down();
    for (const p of points.slice(1)) await m.move(p.x, p.y, { steps });
    await m.up();
  }

  async drag(fromCss, toCss, opts = {}) {
    const a = await this.centre(fromCss);
    const b = await this.centre(toCss);
    await this.stroke([a, b], !!opts.touch);
  }

  async path(css, points, opts = {}) {
    const b = await this.box(css);
    await this.stroke(points.map((p) => ({ x: b.x + p.x * b.width, y: b.y + p.y * b.height })), !!opts.touch);
  }

  async upload(css, filePath) {
    const input = await this.page.$(css);
    if (!input) throw new Error('no file input ' + css);
    await input.uploadFile(filePath);
  }

  // The file the browser saved last into the profile's download folder, once whole.
  async download(opts = {}) {
    const end = Date.now() + (opts.timeout || 15000);
    for (;;) {
      const names = fs.readdirSync(this.downloads).filter((n) => !/\.part$/.test(n));
      const partial = fs.readdirSync(this.downloads).some((n) => /\.part$/.test(n));
      if (names.length && !partial) {
        const newest = names.map((n) => [n, fs.statSync(path.join(this.downloads, n)).mtimeMs]).sort((x, y) => y[1] - x[1])[0][0];
        const text = fs.readFileSync(path.join(this.downloads, newest), 'utf8');
        fs.rmSync(path.join(this.downloads, newest));
        return { name: newest, text };
      }
      if (Date.now() > end) throw new Error('no download arrived in ' + this.downloads);
      await wait(50);
    }
  }

  async errors() {
    return this.pageErrors.slice();
  }

  async setSize(w, h) {
    await this.page.setViewport({ width: w, height: h });
  }

  async close() {
    if (this.browser) await this.browser.close().catch(() => {});
    this.browser = null;
    if (this.dir) fs.rmSync(this.dir, { recursive: true, force: true });
    this.dir = null;
  }
}

module.exports = { FirefoxDriver, EXECUTABLE, create: () => new FirefoxDriver() };
