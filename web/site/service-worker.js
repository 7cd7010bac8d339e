// Keeps the site playable offline: every file of the site is cached on the first visit, and
// each request goes to the network first, so that a new build replaces the cached files on the
// next visit; only without a network are the cached files served.
const CACHE = "ombrix-site";
// The site's files, listed once in files.txt (the build copies the same list).
const FILE_LIST = "files.txt";

self.addEventListener("install", (event) => {
    event.waitUntil(
        fetch(FILE_LIST)
            .then((response) => response.text())
            .then(async (text) => {
                const files = ["./", ...text.split("\n").filter((line) => line.trim())];
                await (await caches.open(CACHE)).addAll(files);
            })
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
