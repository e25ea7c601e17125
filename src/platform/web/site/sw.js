// The service worker: keeps every file of the site in a cache of this build's version, so that
// after one whole visit the game starts and plays with no network, as an app added to a phone's
// home screen does. The page registers it once its game shows and its music has come (page.js), so
// that its downloads do not compete with the game's on a first visit: by then the browser holds
// the page's files, and asking the host again costs a "304 Not Modified" each.
//
// The build writes the version (a hash of every other file of the site) and the list of the
// site's files into this file (cmake/web_site.cmake): a new build is a new worker.
//
// How a new version reaches a player: at every visit made with the network on, once the game
// shows, the page asks for this file anew (page.js). That visit still plays the version in the
// cache, while the new worker downloads the new version's files into a cache of its own; once the
// game of that visit has started (the page holds all it loads), the page lets the new worker take
// over, and the old cache is deleted. The visit after that plays the new version. So one page
// never mixes the files of two versions, and a player offline keeps the version that was complete.
'use strict';

const Version = '@VERSION@';
const Files = @FILES@;
const Prefix = 'tessarun-';
const Cache = Prefix + Version;

self.addEventListener('install', event => {
  // Asked of the host anew ("no-cache"): what the browser's own cache holds may be confirmed
  // (304) but is never taken unchecked as this version's.
  event.waitUntil(caches.open(Cache).then(cache =>
      cache.addAll(Files.map(file => new Request(file, {cache: 'no-cache'})))));
});

// The page says when the new version may take over (see above).
self.addEventListener('message', event => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(names => Promise.all(names.filter(name => name.startsWith(Prefix) && name !== Cache)
                                      .map(name => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The site's files from the cache; anything else (or a cache that lost a file) from the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const key = url.pathname.endsWith('/') ? new URL('index.html', url).href : request;
  event.respondWith(caches.open(Cache)
      .then(cache => cache.match(key, {ignoreSearch: true}))
      .then(found => found || fetch(request)));
});
