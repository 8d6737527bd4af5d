'use strict';
// The renderer main thread's own work for a page opening, read from a Chromium trace.
//
// Wall time from navigation to the first paint also counts the moments the page sits idle
// waiting for its files, which a shared machine stretches at will. The thread's tasks over the
// same span leave that wait out, and every bit of work the page's code adds to its start lands
// in one of them. Two sums are taken: the tasks' duration (busyMs), which a step that takes a
// given time lengthens by that time however busy the machine is, and the thread's CPU time in
// them (threadMs), which the machine's other work does not stretch but which counts only the
// thread's share of a core.
//
// A trace holds any number of openings. Each is closed by a user-timing mark of the given
// name that the page makes once its first screen is painted; the mark carries the id of its
// navigation, whose navigationStart event opens the span. The tasks counted are the top-level
// ones ("RunTask") of the thread that made the mark, started within the span; a task nested in
// another (a nested run loop) is counted once, within its parent.

const CATEGORIES = ['disabled-by-default-devtools.timeline', 'blink.user_timing', '__metadata'];

const navId = (e) => e.args && e.args.data && e.args.data.navigationId;

/**
 * Returns one entry per mark found, in trace order: { url, threadMs, busyMs, wallMs, tasks },
 * url being the navigation's document address. Throws when a mark's navigation is missing
 * from the trace or the trace carries no thread times, since a figure without them would
 * be a wrong figure, not a smaller one.
 */
function openings(events, mark) {
  const marks = events.filter((e) => e.name === mark && navId(e)).sort((a, b) => a.ts - b.ts);
  const starts = new Map();
  for (const e of events) {
    if (e.name === 'navigationStart' && navId(e)) starts.set(navId(e), e);
  }
  const tasks = events.filter((e) => e.name === 'RunTask' && e.ph === 'X')
    .sort((a, b) => a.ts - b.ts);
  return marks.map((m) => {
    const nav = starts.get(navId(m));
    if (!nav) throw new Error('iz kaydında ' + mark + ' işaretinin açılışı (navigationStart) yok');
    let thread = 0;
    let busy = 0;
    let count = 0;
    let end = -Infinity;
    for (const t of tasks) {
      if (t.pid !== m.pid || t.tid !== m.tid || t.ts < nav.ts || t.ts >= m.ts) continue;
      if (t.ts < end) continue;
      if (typeof t.tdur !== 'number') throw new Error('iz kaydında iş parçacığı süresi (tdur) yok');
      thread += t.tdur;
      busy += t.dur || 0;
      count++;
      end = t.ts + (t.dur || 0);
    }
    return {
      url: nav.args.data.documentLoaderURL || '',
      threadMs: thread / 1000,
      busyMs: busy / 1000,
      wallMs: (m.ts - nav.ts) / 1000,
      tasks: count,
    };
  });
}

/**
 * Runs fn (which opens pages that make the mark) under a trace recorded through the
 * page's DevTools session, and returns the trace's openings.
 */
async function traced(cdp, mark, fn) {
  const events = [];
  const collect = (e) => { for (const x of e.value) events.push(x); };
  cdp.on('Tracing.dataCollected', collect);
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    traceConfig: { includedCategories: CATEGORIES, recordMode: 'recordAsMuchAsPossible' },
    transferMode: 'ReportEvents',
  });
  try {
    await fn();
  } finally {
    await cdp.send('Tracing.end');
    await complete;
    cdp.off('Tracing.dataCollected', collect);
  }
  return openings(events, mark);
}

module.exports = { openings, traced, CATEGORIES };
