// Keeps the site for playing offline: one cache per build, filled whole on
// install, so the page never runs a mix of two builds' files. The build
// writes its files' digest into the name; a new build is a new worker.
'use strict';

const CACHE = 'vokar-@BUILD@';
const FILES = ['./', 'page.js', 'vokar.js', 'vokar.wasm', 'tone-worklet.js',
               'manifest.webmanifest', 'icon-64.png', 'icon-192.png', 'font-licence.txt'];

self.addEventListener('install', (e) => {
  // Fetched past the browser's HTTP cache, so the set is this build's.
  e.waitUntil(caches.open(CACHE)
                  .then((c) => c.addAll(FILES.map((f) => new Request(f, {cache: 'reload'}))))
                  .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
                  .then((names) => Promise.all(names.filter((n) => n.startsWith('vokar-') &&
                                                             n !== CACHE)
                                                   .map((n) => caches.delete(n))))
                  .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then((c) =>
    c.match(req, {ignoreSearch: true})
        .then((hit) => hit || (req.mode === 'navigate' ? c.match('./') : undefined))
        .then((hit) => hit || fetch(req))));
});
