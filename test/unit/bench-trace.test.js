'use strict';
// The bench's reading of a Chromium trace: which tasks count towards an opening's
// main-thread time. A wrong pick here makes the start figure measure something else.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { openings } = require('../../bench/main-thread');

const MARK = 'kz-home-drawn';
const nav = (pid, id, ts, url) => ({ name: 'navigationStart', ph: 'R', pid, tid: pid, ts,
  args: { data: { navigationId: id, documentLoaderURL: url } } });
const mark = (pid, id, ts) => ({ name: MARK, ph: 'R', pid, tid: pid, ts, args: { data: { navigationId: id } } });
// A task of `dur` µs wall time, `tdur` µs thread time.
const task = (pid, tid, ts, dur, tdur) => ({ name: 'RunTask', ph: 'X', pid, tid, ts, dur, tdur });

test('an opening counts the tasks of its own thread from its navigation to its mark', () => {
  const events = [
    task(7, 7, 500, 100, 90), // before the navigation: the page left behind
    nav(7, 'A', 1000, 'file:///oyun/index.html'),
    task(7, 7, 1100, 3000, 2000),
    task(7, 7, 1200, 500, 400), // nested in the one before: counted within it
    task(7, 9, 4200, 300, 300), // another thread of the same process
    task(8, 8, 4600, 300, 300), // another process
    task(7, 7, 5000, 1000, 700),
    task(7, 7, 9000, 2000, 1500), // after the mark
    mark(7, 'A', 8000),
  ];
  assert.deepEqual(openings(events, MARK), [
    { url: 'file:///oyun/index.html', threadMs: 2.7, busyMs: 4, wallMs: 7, tasks: 2 },
  ]);
});

test('several openings in one trace are told apart by their navigation', () => {
  const events = [
    nav(7, 'A', 1000, 'a.html'), task(7, 7, 1100, 1000, 1000), mark(7, 'A', 3000),
    nav(7, 'B', 4000, 'b.html'), task(7, 7, 4100, 2000, 2000), mark(7, 'B', 7000),
    // An opening that never drew its screen has no mark, and no entry.
    nav(7, 'C', 8000, 'c.html'), task(7, 7, 8100, 5000, 5000),
  ];
  assert.deepEqual(openings(events, MARK).map((o) => [o.url, o.threadMs, o.wallMs]),
    [['a.html', 1, 2], ['b.html', 2, 3]]);
});

test('a trace without thread times or without the mark\'s navigation is refused', () => {
  const noThreadTime = [nav(7, 'A', 0, 'a'), { name: 'RunTask', ph: 'X', pid: 7, tid: 7, ts: 10, dur: 5 }, mark(7, 'A', 100)];
  assert.throws(() => openings(noThreadTime, MARK), /tdur/);
  assert.throws(() => openings([nav(7, 'B', 0, 'b'), mark(7, 'A', 100)], MARK), /navigationStart/);
});
