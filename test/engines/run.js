'use strict';
// Runs the shared flows (scenario.js) and the engine's own fault flows
// (ENGINE-faults.js, when there is one) in one engine, each flow in a fresh
// browser, on the served web build and on the file:// page. One line per flow
// and address with its time; the exit status is 1 when any failed.
//
//   node test/engines/run.js firefox|webkit [NAME-PATTERN]
//
// NAME-PATTERN (a regular expression) runs only the flows whose name matches;
// KZ_ENGINE_WHERE=served (or file) only that address.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { build } = require('../../web/build');
const { serve } = require('../../web/serve');
const { PAGE } = require('../helpers/game');
const { flows } = require('./scenario');

const BASE = '/kipra-zunto/';

async function main() {
  const engine = process.argv[2];
  const pattern = process.argv[3] ? new RegExp(process.argv[3]) : null;
  const driverFile = path.join(__dirname, engine + '.js');
  if (!engine || !fs.existsSync(driverFile)) {
    console.error('kullanım: node test/engines/run.js firefox|webkit [ad-deseni]');
    process.exit(2);
  }
  const driver = require(driverFile);
  const faultsFile = path.join(__dirname, engine + '-faults.js');
  const own = fs.existsSync(faultsFile) ? require(faultsFile).flows : [];
  const all = flows.concat(own).filter((f) => !pattern || pattern.test(f.name));

  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-engines-'));
  const web = path.join(tmp, 'web');
  build({ out: web });
  const t0 = Date.now();
  let failed = 0;
  let ran = 0;
  let impossible = 0;
  try {
    for (const kind of ['served', 'file'].filter((k) => !process.env.KZ_ENGINE_WHERE || process.env.KZ_ENGINE_WHERE === k)) {
      for (const flow of all) {
        if (flow.only && flow.only !== kind) continue;
        const cannot = flow.needs && (driver.cannot || {})[flow.needs];
        if (cannot) {
          impossible++;
          console.log('yok   ' + engine + ' ' + kind.padEnd(6) + '     - sn  ' + flow.name + ': bu motorda yapılamıyor: ' + cannot);
          continue;
        }
        ran++;
        const r = await runOne(driver, flow, kind, engine, web, tmp);
        const secs = (r.ms / 1000).toFixed(1);
        console.log((r.error ? 'KALDI ' : 'geçti ') + engine + ' ' + kind.padEnd(6) + ' ' + secs.padStart(5) + ' sn  ' + flow.name);
        if (r.error) {
          failed++;
          console.log('  ' + String(r.error.stack || r.error).split('\n').join('\n  '));
        }
      }
    }
  } finally {
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  console.log(engine + ': ' + (ran - failed) + '/' + ran + ' geçti' + (impossible ? ', ' + impossible + ' bu motorda yapılamıyor' : '')
    + ', ' + ((Date.now() - t0) / 1000).toFixed(0) + ' sn');
  if (!ran) console.log('hiçbir akış seçilmedi');
  process.exit(failed || !ran ? 1 : 0);
}

// One flow in a browser of its own; a served flow gets a server of its own too,
// which it may stop (ctx.offline) to see the game go on without it.
async function runOne(driver, flow, kind, engine, web, tmp) {
  const started = Date.now();
  let site = null;
  const drv = driver.create();
  let error = null;
  try {
    let url = pathToFileURL(PAGE).href;
    if (kind === 'served') {
      site = await serve({ root: web, base: BASE, port: 0, host: '127.0.0.1' });
      url = site.url;
    }
    const ctx = {
      url, kind, engine, tmp,
      async offline() { if (site) { const s = site; site = null; await s.close(); } },
    };
    await drv.open();
    await flow.run(drv, ctx);
  } catch (e) {
    error = e;
  } finally {
    await drv.close().catch(() => {});
    if (site) await site.close();
  }
  return { ms: Date.now() - started, error };
}

main().catch((e) => { console.error(e); process.exit(1); });
