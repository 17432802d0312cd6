// SPDX-License-Identifier: MIT
// Keeps the page's files for offline play: the network first, so that a new
// build arrives as soon as there is one, and the last copy when there is none.
const CACHE = 'korvalint';
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data', 'page.js', 'page.css',
               'check.html', 'check.js', 'audio-worklet.js', 'manifest.webmanifest', 'icon-192.png',
               'icon-512.png', 'editor.html', 'editor.js', 'editor-files.js', 'editor.css', 'zip-read.js', 'store.js'];
self.addEventListener('install', (e) => {
  self.skipWaiting();
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)));
});
self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (e) => {
  const req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  e.respondWith(
    fetch(req)
      .then((res) => {
        if (res.ok) {
          const copy = res.clone();
          caches.open(CACHE).then((c) => c.put(req, copy));
        }
        return res;
      })
      .catch(() => caches.match(req, { ignoreSearch: true }).then((hit) => hit || Response.error())));
});
