// The service worker: keeps the current build in a cache of its own version, so the game
// starts without a network after one visit. A new build installs beside the running one and
// takes over at the next start; the running game already holds everything it needs.
'use strict';

const VERSION = '{{version}}';
const CACHE = 'caper-' + VERSION;
const FILES = {{files}};

self.addEventListener('install', (event) => {
  // The files come through the browser's HTTP cache, so a first visit downloads nothing twice.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('caper-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page: from the network when there is one (a cheap revalidation), else the cached page.
async function page(request) {
  try {
    const response = await fetch(request);
    if (response.ok) return response;
    const cached = await caches.match('./', { cacheName: CACHE });
    return cached || response;
  } catch (e) {
    const cached = (await caches.match('./', { cacheName: CACHE })) || (await caches.match('./'));
    if (cached) return cached;
    throw e;
  }
}

// Everything else: names carry their content's hash, so a cached copy is always right.
async function file(request) {
  const cached = await caches.match(request, { ignoreSearch: true });
  return cached || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? page(request) : file(request));
});
