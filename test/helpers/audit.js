'use strict';
// Accessibility audits of the game: lighthouse on the served page as it loads,
// and axe-core's rules on each screen a user reaches after that (lighthouse sees
// only the first one).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const axe = require('axe-core');
const { startOptions } = require('./browser');

// Findings that stay, by the rule's id in lighthouse and in axe-core. Anything
// else is a fault.
const KEPT = {
  // The theme's own colours: white writing on the palette's bright buttons and tiles.
  'color-contrast': 'temanın kendi renkleri',
  // The page's viewport: scale 1 and no user zoom, as the game has always set it.
  'meta-viewport': 'sayfanın sabit yakınlaştırması',
};

// The four categories, in the order the report names them.
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

// The switches the browser tests start Chromium with, the sandbox left on
// unless we run as root (where Chromium refuses to start with it).
function chromiumStart(dir) {
  const o = startOptions(dir);
  const profile = path.join(dir, 'profil');
  fs.mkdirSync(profile);
  const root = typeof process.getuid === 'function' && process.getuid() === 0;
  return {
    chromePath: o.executablePath,
    chromeFlags: ['--headless=new'].concat(o.args.filter((a) => root || a !== '--no-sandbox')),
    envVars: o.env,
    userDataDir: profile,
  };
}

/**
 * Lighthouse's mobile run of url in a Chromium of its own. Returns { scores }
 * (the four categories, 0 to 100), { ran } (how many audits of each judged the
 * page) and { failing }: every audit of a category that scored below full
 * marks, as { id, category, title, score, items } (items: the selectors or
 * addresses lighthouse names, when it names any).
 */
async function lighthouse(url) {
  const { launch } = await import('chrome-launcher');
  const run = (await import('lighthouse')).default;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kz-audit-'));
  const chrome = await launch(chromiumStart(dir));
  try {
    const result = await run(url, {
      port: chrome.port,
      output: 'json',
      logLevel: 'error',
      onlyCategories: CATEGORIES,
    });
    return summary(result.lhr);
  } finally {
    await chrome.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Audits that judge (pass or fail), as against those that only inform or did not apply.
const JUDGED = ['binary', 'numeric', 'metricSavings'];

function summary(lhr) {
  const scores = {};
  const ran = {};
  const failing = [];
  for (const id of CATEGORIES) {
    const cat = lhr.categories[id];
    scores[id] = Math.round(cat.score * 100);
    ran[id] = 0;
    for (const ref of cat.auditRefs) {
      const a = lhr.audits[ref.id];
      if (a.score === null || !JUDGED.includes(a.scoreDisplayMode)) continue;
      ran[id]++;
      if (a.score >= 1) continue;
      failing.push({ id: a.id, category: id, title: a.title, score: a.score, items: itemsOf(a) });
    }
  }
  return { scores, ran, failing };
}

function itemsOf(a) {
  const items = a.details && Array.isArray(a.details.items) ? a.details.items : [];
  return items.map((it) => (it.node && (it.node.selector || it.node.snippet)) || it.url || '')
    .filter(Boolean).slice(0, 10);
}

/**
 * axe-core's rules on the page as it is now shown. Returns { violations }, each
 * { id, help, nodes: [selector, ...] }, and { passed }, how many rules found
 * something to check and found it right.
 */
async function axeNow(page) {
  // evaluate runs outside the page's security policy, which forbids any script
  // but the game's own.
  if (!await page.evaluate(() => !!window.axe)) await page.evaluate(axe.source);
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return {
      passed: r.passes.length,
      violations: r.violations.map((v) => ({
        id: v.id,
        help: v.help,
        nodes: v.nodes.map((n) => n.target.join(' ')).slice(0, 10),
      })),
    };
  });
}

// The findings that are faults: all but the kept ones.
const faults = (list) => list.filter((f) => !Object.prototype.hasOwnProperty.call(KEPT, f.id));

module.exports = { lighthouse, axeNow, faults, KEPT, CATEGORIES };
