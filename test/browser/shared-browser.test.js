'use strict';
// The browser the test files share: a run under it fails when its command fails,
// the command reaches the browser, and fresh contexts of one browser keep their
// storage apart as separate profiles would.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pathToFileURL } = require('node:url');
const { freshContext } = require('../helpers/browser');

const WRAPPER = path.join(__dirname, '..', 'helpers', 'shared-browser.js');
// A page of the game's origin (file://) that stores nothing itself.
const EMPTY = pathToFileURL(path.join(__dirname, '..', 'helpers', 'empty.html')).href;

test('a command run with the shared browser reaches it and gives back its exit status', () => {
  const probe = `
    const { chromium } = require('playwright-core');
    (async () => {
      const b = await chromium.connect(process.env.KZ_BROWSER_WS);
      const page = await (await b.newContext()).newPage();
      console.log('answer=' + await page.evaluate(() => 6 * 7));
      await b.close();
      process.exit(Number(process.argv[1]));
    })();`;
  for (const code of [0, 3]) {
    const r = spawnSync(process.execPath, [WRAPPER, process.execPath, '-e', probe, String(code)],
      { encoding: 'utf8', cwd: path.join(__dirname, '..', '..'), timeout: 60000 });
    assert.equal(r.status, code, r.stderr);
    assert.match(r.stdout, /^answer=42$/m);
  }
  const none = spawnSync(process.execPath, [WRAPPER, 'kz-no-such-command'], { encoding: 'utf8', timeout: 60000 });
  assert.notEqual(none.status, 0);
});

test('a context the browser refuses does not keep the browser started for it', () => {
  // Run alone, a file starts its own Chromium; one left behind would keep the file's process
  // from ever ending.
  const probe = `
    const { freshContext } = require(process.argv[1]);
    freshContext({ reducedMotion: 'bogus' }).then(
      () => console.log('made'), (e) => console.log('refused: ' + e.message.split('\\n')[0]));`;
  const env = Object.assign({}, process.env);
  delete env.KZ_BROWSER_WS;
  const r = spawnSync(process.execPath, ['-e', probe, path.join(__dirname, '..', 'helpers', 'browser.js')],
    { encoding: 'utf8', env, timeout: 60000, killSignal: 'SIGKILL' });
  // SIGKILL: on a gentler signal playwright closes its browsers and the process ends with 0.
  assert.equal(r.signal, null, 'the process did not end by itself: ' + r.stderr);
  assert.equal(r.status, 0, r.stderr);
  assert.match(r.stdout, /^refused: .*reducedMotion/m);
});

test('fresh contexts of one browser do not see each other\'s storage', async () => {
  const a = await freshContext();
  const b = await freshContext();
  try {
    const pa = await a.context.newPage();
    await pa.goto(EMPTY);
    await pa.evaluate(() => { localStorage.setItem('kipraZunto.v1', '{"stars":5}'); sessionStorage.setItem('x', '1'); });
    const pb = await b.context.newPage();
    await pb.goto(EMPTY);
    assert.deepEqual(await pb.evaluate(() => [localStorage.length, sessionStorage.length]), [0, 0]);
    // The first context still has what it stored, in a tab opened after.
    const pa2 = await a.context.newPage();
    await pa2.goto(EMPTY);
    assert.equal(await pa2.evaluate(() => JSON.parse(localStorage.getItem('kipraZunto.v1')).stars), 5);
  } finally {
    await a.close();
    await b.close();
  }
});
