'use strict';
// The figures of one `make bench` run: every benchmark appends its rows to one
// file, and the last step prints them together, so a run ends in one table.
//
//   node bench/table.js reset
//   node bench/table.js add FIGURE VALUE TARGET STATE     (STATE: ok, miss, info, fail)
//   node bench/table.js trace OUTPUT_FILE EXIT_STATUS     (row from trace-score.js)
//   node bench/table.js print                             (exit 1 when a target is missed)
const fs = require('node:fs');
const path = require('node:path');

const DIR = path.join(__dirname, '..', '.tmp', 'bench');
const FILE = path.join(DIR, 'table.json');

function rows() {
  try { return JSON.parse(fs.readFileSync(FILE, 'utf8')); } catch (e) { return []; }
}

function add(row) {
  fs.mkdirSync(DIR, { recursive: true });
  const all = rows();
  all.push(row);
  fs.writeFileSync(FILE, JSON.stringify(all, null, 1));
}

const STATES = { ok: 'TAMAM', miss: 'HEDEF AŞILDI', info: '-', fail: 'ÖLÇÜLEMEDİ' };

// One figure a benchmark measured: its line in the run's output, its row in the
// table, and the run failed when it missed its target.
function report(figure, value, target, ok) {
  console.log(figure + ': ' + value + ' (hedef ' + target + ') ' + (ok ? STATES.ok : STATES.miss));
  add({ figure, value, target, state: ok ? 'ok' : 'miss' });
  if (!ok) process.exitCode = 1;
}

// A figure that could not be taken, with why.
function unmeasured(figure, target, why) {
  console.error(figure + ': ölçülemedi: ' + why);
  add({ figure, value: 'ölçülemedi', target, state: 'fail' });
  process.exitCode = 1;
}

function print() {
  const all = rows();
  const head = ['Ölçüm', 'Sonuç', 'Hedef', 'Durum'];
  const body = all.map((r) => [r.figure, r.value, r.target || '-', STATES[r.state] || r.state]);
  const width = head.map((h, i) => Math.max(h.length, ...body.map((b) => b[i].length)));
  const line = (cells) => '| ' + cells.map((c, i) => c.padEnd(width[i])).join(' | ') + ' |';
  const out = [line(head), '|' + width.map((w) => '-'.repeat(w + 2)).join('|') + '|'];
  for (const b of body) out.push(line(b));
  console.log('\nÖlçümler (' + new Date().toISOString().slice(0, 16).replace('T', ' ') + ' UTC, ' +
    require('node:os').cpus().length + ' çekirdek, yük ' +
    require('node:os').loadavg().map((x) => x.toFixed(2)).join(' ') + ')');
  console.log(out.join('\n'));
  const bad = all.filter((r) => r.state === 'miss' || r.state === 'fail');
  if (!all.length) {
    console.log('hiç ölçüm kaydedilmedi');
    process.exitCode = 1;
  } else if (bad.length) {
    console.log(bad.length + ' ölçüm hedefini tutturamadı ya da alınamadı');
    process.exitCode = 1;
  }
}

// trace-score.js prints one line: "harf yazma puanlama: medyan X ms, %90 Y ms (N ölçüm; hedef ≤ 5 ms) ..."
function trace(file, status) {
  let text = '';
  try { text = fs.readFileSync(file, 'utf8'); } catch (e) { /* no output at all */ }
  const m = /medyan ([\d.]+) ms, %90 ([\d.]+) ms/.exec(text);
  const t = /hedef ≤ ([\d.]+) ms/.exec(text);
  if (!m) {
    add({ figure: 'Harf yazma puanı (bir basış)', value: 'çıktı okunamadı', target: '≤ 5 ms', state: 'fail' });
    return;
  }
  add({
    figure: 'Harf yazma puanı (bir basış)',
    value: 'medyan ' + m[1] + ' ms (%90 ' + m[2] + ' ms)',
    target: '≤ ' + (t ? t[1] : '5') + ' ms',
    state: Number(status) === 0 ? 'ok' : 'miss',
  });
}

if (require.main === module) {
  const [cmd, ...args] = process.argv.slice(2);
  if (cmd === 'reset') fs.rmSync(FILE, { force: true });
  else if (cmd === 'add') add({ figure: args[0], value: args[1], target: args[2], state: args[3] });
  else if (cmd === 'trace') trace(args[0], args[1]);
  else if (cmd === 'print') print();
  else {
    console.error('kullanım: table.js reset | add ÖLÇÜM SONUÇ HEDEF DURUM | trace DOSYA DURUM | print');
    process.exitCode = 2;
  }
}

module.exports = { add, report, unmeasured };
