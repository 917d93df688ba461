// SPDX-License-Identifier: MIT
// Keeps the site for playing offline: one cache per build, filled on install
// with what the game needs, so the page never runs a mix of two builds'
// files; what else the page fetches (the font's licence) is kept once it has
// been read. The build writes its files' digest into the name; a new build is
// a new worker.
'use strict';

const CACHE = 'vokar-@BUILD@';
const FILES = ['./', 'page.js', 'vokar.js', 'vokar.wasm', 'tone-worklet.js',
               'manifest.webmanifest', 'icon-64.png', 'icon-192.png'];

self.addEventListener('install', (e) => {
  // Through the browser's HTTP cache: the files the page has just loaded are
  // not fetched a second time.
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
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
        .then((hit) => hit || fetch(req).then((res) => {
          if (res.ok) c.put(req, res.clone());
          return res;
        }))));
});
