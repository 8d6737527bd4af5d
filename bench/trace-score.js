'use strict';
// Median time of scoring one press of "✅ Bitti" in Chromium: four 120 × 120
// canvases painted and read back, for a letter traced with a realistic number
// of strokes. Prints the figure and fails when it is above the target.
const { launch, openGame } = require('../test/helpers/browser');

const TARGET_MS = 5;
const RUNS = 500;

async function main() {
  const browser = await launch();
  try {
    const { page, errors } = await openGame(browser.context);
    await page.waitForFunction(() => window.KZ && window.KZ.games && window.KZ.games.score);
    const result = await page.evaluate(({ runs }) => {
      const s = 380;
      // A child's tracing of A: three strokes of many small moves, plus a few
      // taps, as pointer events deliver them.
      const line = (x0, y0, x1, y1, n) => Array.from({ length: n + 1 }, (_, i) => ({
        x: x0 + (x1 - x0) * i / n, y: y0 + (y1 - y0) * i / n,
      }));
      const strokes = [
        line(190, 70, 80, 330, 60),
        line(190, 70, 300, 330, 60),
        line(120, 240, 260, 240, 40),
        [{ x: 100, y: 100 }], [{ x: 280, y: 110 }],
      ];
      for (let i = 0; i < 50; i++) window.KZ.games.score('A', strokes, s);
      const times = [];
      let passed = 0;
      for (let i = 0; i < runs; i++) {
        const t = performance.now();
        if (window.KZ.games.score('A', strokes, s).pass) passed++;
        times.push(performance.now() - t);
      }
      times.sort((a, b) => a - b);
      return {
        median: times[Math.floor(times.length / 2)],
        p90: times[Math.floor(times.length * 0.9)],
        passed,
      };
    }, { runs: RUNS });
    if (errors.length) throw new Error('sayfa hataları: ' + errors.join('; '));
    const ok = result.median <= TARGET_MS;
    console.log('harf yazma puanlama: medyan ' + result.median.toFixed(2) + ' ms, %90 ' +
      result.p90.toFixed(2) + ' ms (' + RUNS + ' ölçüm; hedef ≤ ' + TARGET_MS + ' ms) ' + (ok ? 'TAMAM' : 'HEDEF AŞILDI'));
    if (!ok) process.exitCode = 1;
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
