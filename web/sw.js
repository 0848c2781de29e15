// The page's service worker. Every file of the page is kept in one cache named after the build's
// version (a hash of their contents), and served from it with or without a network. A new build's
// worker fetches its files beside the running one and waits: it takes over only when every page
// of the old one has closed (the next launch), never during play, and then drops the old cache.
// Local storage, where the progress is, is not the workers' and stays as it is.
const VERSION = "@HH_WEB_VERSION@";
const FILES = [@HH_WEB_FILES@];
const CACHE = "honkhaul-" + VERSION;

self.addEventListener("install", (event) => {
  // Straight from the server, past any HTTP cache, so the cache holds this build's own files.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((k) => k.startsWith("honkhaul-") && k !== CACHE).map((k) => caches.delete(k)))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  // The build that serves the page, for the page and its tests.
  if (url.pathname.endsWith("/hh-version")) {
    event.respondWith(new Response(VERSION, { headers: { "Content-Type": "text/plain" } }));
    return;
  }
  // The page under any address of its folder (with ?scene=N or none) is index.html; its other
  // files by name. Anything else (a remote configuration) goes to the network as it would.
  const scope = new URL(self.registration.scope);
  const name = url.href.startsWith(scope.href) ? url.pathname.slice(scope.pathname.length) : null;
  const file = request.mode === "navigate" ? "index.html" : FILES.includes(name) ? name : null;
  if (!file) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(file))
    .then((hit) => hit || fetch(request)));
});
