'use strict';
// The offline worker of the web build. Boring on purpose: one fixed list of the
// game's own files, one cache named for the version, the files' contents and
// this worker's own code, answers from that cache, and nothing else fetched.
// `make web` writes the list in place of the placeholder below; this file is
// never served as it stands.
//
// Every file is checked against the SHA-256 the build measured: a host caught
// halfway through an upload (a new worker beside an old script) fails the
// installation, and the build already on the device goes on as it was. A page
// therefore never runs files of two builds.
//
// A new build waits until the page asks it to take over (the page does so only
// at a start or on the home screen, never inside a round), then deletes the
// caches of every older build. Until then the running build's cache is never
// touched: a failed installation leaves a cache it did not make as it was. A
// running worker that finds files of its own missing (the browser clears
// storage under pressure; an earlier version of this worker deleted them when
// an installation failed) answers those from the network and stores them again.
const BUILD = /* KZ-BUILD */ null;

const PREFIX = 'kipra-zunto-';
const SCOPE = new URL('./', self.location.href).href;
const urlOf = (file) => new URL(file, SCOPE).href;
const FILES = new Map(BUILD.files.map(([file, sum]) => [urlOf(file), sum]));
const INDEX = urlOf('index.html');

function hex(buf) {
  return Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');
}

// One response's body and its SHA-256, or a rejection for a failed request.
async function fetchSummed(url, mode) {
  const res = await fetch(url, { cache: mode, mode: 'same-origin', credentials: 'same-origin' });
  if (!res.ok) throw new Error(url + ': HTTP ' + res.status);
  const body = await res.arrayBuffer();
  return { body, sum: hex(await crypto.subtle.digest('SHA-256', body)), type: res.headers.get('Content-Type') };
}

// Keeps one file only when it is the build's own. The browser's HTTP cache is
// asked first, whatever its age: on a first visit it holds what the page has
// just loaded, and after an update every file the update left as it was, so a
// visitor downloads each file once. The sum decides, not the cache's
// freshness: a copy that is another build's, or none, is fetched again past
// every cache, and that one must match.
async function fetchChecked(cache, url, sum) {
  // The page a visitor opened by its folder's address sits in the HTTP cache under that address.
  let got = url === INDEX ? await fetchSummed(SCOPE, 'only-if-cached').catch(() => null) : null;
  if (!got || got.sum !== sum) got = await fetchSummed(url, 'force-cache').catch(() => null);
  if (!got || got.sum !== sum) {
    got = await fetchSummed(url, 'no-store');
    if (got.sum !== sum) throw new Error(url + ': another build is on the server');
  }
  await cache.put(url, new Response(got.body, { headers: got.type ? { 'Content-Type': got.type } : {} }));
}

// Fetches the given files into the cache, each checked; rejects with the first
// failure once every fetch has ended, so nothing is stored after that.
async function fetchAll(cache, list) {
  const ends = await Promise.all(list.map(([url, sum]) => fetchChecked(cache, url, sum).then(() => null, (e) => e)));
  const failed = ends.find((e) => e);
  if (failed) throw failed;
}

async function fill() {
  // A cache of this name already there holds this very list of files (the name
  // stands for them): the running build's, when the same build is uploaded again
  // in other bytes, or a waiting worker's. Its files are checked ones, so filling
  // it again changes nothing of them, and a failure must leave it whole.
  const made = !(await caches.has(BUILD.cache));
  const cache = await caches.open(BUILD.cache);
  try {
    await fetchAll(cache, [...FILES]);
  } catch (e) {
    // Nothing of a half-fetched build of our own stays behind; the next start tries again.
    if (made) await caches.delete(BUILD.cache);
    throw e;
  }
}

async function dropOld() {
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== BUILD.cache) await caches.delete(name);
  }
}

// Stores again the files of this build its cache lacks, when the network has
// them as the build made them. One mending at a time; a failed one is tried
// again at the next answer the cache cannot give.
let mending = null;
function mend() {
  if (!mending) {
    mending = (async () => {
      const cache = await caches.open(BUILD.cache);
      const missing = [];
      for (const [url, sum] of FILES) if (!(await cache.match(url))) missing.push([url, sum]);
      await fetchAll(cache, missing);
    })().catch(() => {}).then(() => { mending = null; });
  }
  return mending;
}

self.addEventListener('install', (e) => { e.waitUntil(fill()); });
// The check does not hold up the activation: with files missing and a slow
// network, the pages would wait for it.
self.addEventListener('activate', (e) => { e.waitUntil(dropOld()); mend(); });

self.addEventListener('message', (e) => {
  if (e.data && e.data.type === 'kz-take-over') self.skipWaiting();
});

// The key of a request among the game's files, or null when it is none of them.
function keyOf(req) {
  if (req.method !== 'GET') return null;
  const url = new URL(req.url);
  url.hash = '';
  if (req.mode === 'navigate') {
    // A start from the home screen may carry a query; the page is the same.
    url.search = '';
    if (url.href === SCOPE) return INDEX;
  }
  return FILES.has(url.href) ? url.href : null;
}

self.addEventListener('fetch', (e) => {
  const key = keyOf(e.request);
  // Anything else under the folder is left to the browser, as if there were no worker.
  if (!key) return;
  e.respondWith(caches.open(BUILD.cache)
    .then((cache) => cache.match(key))
    .then((hit) => {
      if (hit) return hit;
      e.waitUntil(mend());
      return fetch(e.request);
    }));
});
