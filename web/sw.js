// The game's service worker: every file of one version of the game (content-hashed names, the list
// web/site.py writes in below) in one cache, so the game starts and plays with the network gone.
// A new version is a new sw.js: the browser installs it in the background while the old one plays,
// and holds it back until every page of the old version is closed; this worker never skips that wait,
// so a game is never switched under the player's fingers and the new version comes with the next start.
// Storage that is full or refused fails the install, and the game goes on from the network.
"use strict";

const VERSION = "@VERSION@";
const FILES = [
  /* @FILES@ */
];
const CACHE = "vantaris-" + VERSION;

self.addEventListener("install", (event) => {
  // The page registers this worker once the game is in, so these come from the browser's HTTP cache
  // where it kept them (hashed names never change content) and from the network otherwise.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener("activate", (event) => {
  // The pages of the old version are all closed by now: its files can go.
  event.waitUntil(
    caches
      .keys()
      .then((keys) =>
        Promise.all(
          keys.filter((k) => k.startsWith("vantaris-") && k !== CACHE).map((k) => caches.delete(k)),
        ),
      ),
  );
});

// The page itself, whatever its query (a headless script, a site's settings), is this version's page.
function isPage(url) {
  const scope = new URL(self.registration.scope);
  return url.pathname === scope.pathname || url.pathname === scope.pathname + "index.html";
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const page = request.mode === "navigate" && isPage(url);
  event.respondWith(
    (async () => {
      // The page's second try of a download it refused (packs.js): the network's copy first, the kept
      // one only when there is no network.
      if (request.cache === "reload") {
        try {
          return await fetch(request);
        } catch (e) {
          // offline: what is kept
        }
      }
      try {
        const cache = await caches.open(CACHE);
        const hit = await cache.match(page ? "index.html" : request);
        if (hit) return hit;
      } catch (e) {
        // Storage refused: the network it is.
      }
      return fetch(request);
    })(),
  );
});
