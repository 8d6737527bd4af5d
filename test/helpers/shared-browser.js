'use strict';
// Runs a command with one Chromium started for all the browser tests it runs:
//   node test/helpers/shared-browser.js COMMAND [ARG...]
// The command and everything it starts find the browser in KZ_BROWSER_WS, and each
// test file takes fresh contexts of it (see freshContext in browser.js) instead of
// starting a Chromium of its own. The browser ends with the command, whose exit
// status this one returns.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { chromium } = require('playwright-core');
const { startOptions } = require('./browser');

async function main(argv) {
  if (!argv.length) {
    console.error('kullanım: node test/helpers/shared-browser.js KOMUT [ARGÜMAN...]');
    return 2;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-shared-chromium-'));
  let server = null;
  try {
    server = await chromium.launchServer(startOptions(dir));
  } catch (e) {
    // The tests then start browsers of their own, as when run alone.
    console.error('ortak tarayıcı başlatılamadı, her test dosyası kendininkini açacak: ' + e.message.split('\n')[0]);
  }
  const env = Object.assign({}, process.env);
  if (server) env.KZ_BROWSER_WS = server.wsEndpoint();
  const child = spawn(argv[0], argv.slice(1), { stdio: 'inherit', env });
  for (const sig of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(sig, () => child.kill(sig));
  const code = await new Promise((resolve) => {
    child.on('error', (e) => { console.error(argv[0] + ': ' + e.message); resolve(127); });
    child.on('exit', (c, sig) => resolve(c === null ? 128 + (os.constants.signals[sig] || 0) : c));
  });
  if (server) await server.close().catch(() => {});
  fs.rmSync(dir, { recursive: true, force: true });
  return code;
}

main(process.argv.slice(2)).then((code) => process.exit(code));
