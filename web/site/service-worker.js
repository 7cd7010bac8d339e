// Keeps the site playable offline: every file of the site is cached on the first visit, and
// each request goes to the network first, so that a new build replaces the cached files on the
// next visit; only without a network are the cached files served.
const CACHE = "ombrix-site";
const FILES = [
    "./",
    "index.html",
    "style.css",
    "app.js",
    "board.js",
    "engine.js",
    "reports.js",
    "record.js",
    "view.js",
    "engine-worker.js",
    "ombrix-engine.js",
    "ombrix-engine.wasm",
    "ombrix-engine-simd.js",
    "ombrix-engine-simd.wasm",
    "icon.svg",
    "manifest.webmanifest",
];

self.addEventListener("install", (event) => {
    event.waitUntil(
        caches
            .open(CACHE)
            .then((cache) => cache.addAll(FILES))
            .then(() => self.skipWaiting()),
    );
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
    const request = event.request;
    if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(
        fetch(request)
            .then((response) => {
                if (response.ok) {
                    const copy = response.clone();
                    caches.open(CACHE).then((cache) => cache.put(request, copy));
                }
                return response;
            })
            .catch(() => caches.match(request, { ignoreSearch: true })),
    );
});
