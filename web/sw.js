'use strict';
// The offline worker of the web build. Boring on purpose: one fixed list of the
// game's own files, one cache named for the version and the files' contents,
// answers from that cache, and nothing else fetched. `make web` writes the list
// in place of the placeholder below; this file is never served as it stands.
//
// Every file is checked against the SHA-256 the build measured: a host caught
// halfway through an upload (a new worker beside an old script) fails the
// installation, and the build already on the device goes on as it was. A page
// therefore never runs files of two builds.
//
// A new build waits until the page asks it to take over (the page does so only
// at a start or on the home screen, never inside a round), then deletes the
// caches of every older build.
const BUILD = /* KZ-BUILD */ null;

const PREFIX = 'kipra-zunto-';
const SCOPE = new URL('./', self.location.href).href;
const urlOf = (file) => new URL(file, SCOPE).href;
const FILES = new Map(BUILD.files.map(([file, sum]) => [urlOf(file), sum]));
const INDEX = urlOf('index.html');

function hex(buf) {
  return Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Fetches one file past every HTTP cache and keeps it only when it is the build's own.
async function fetchChecked(cache, url, sum) {
  const res = await fetch(url, { cache: 'no-store', credentials: 'same-origin' });
  if (!res.ok) throw new Error(url + ': HTTP ' + res.status);
  const body = await res.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', body)) !== sum) {
    throw new Error(url + ': another build is on the server');
  }
  const type = res.headers.get('Content-Type');
  await cache.put(url, new Response(body, { headers: type ? { 'Content-Type': type } : {} }));
}

async function fill() {
  const cache = await caches.open(BUILD.cache);
  try {
    await Promise.all([...FILES].map(([url, sum]) => fetchChecked(cache, url, sum)));
  } catch (e) {
    // Nothing of a half-fetched build stays behind; the next start tries again.
    await caches.delete(BUILD.cache);
    throw e;
  }
}

async function dropOld() {
  for (const name of await caches.keys()) {
    if (name.startsWith(PREFIX) && name !== BUILD.cache) await caches.delete(name);
  }
}

self.addEventListener('install', (e) => { e.waitUntil(fill()); });
self.addEventListener('activate', (e) => { e.waitUntil(dropOld()); });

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
    .then((hit) => hit || fetch(e.request)));
});
