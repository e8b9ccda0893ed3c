// The page's service worker: after one visit the page loads and converts with no network, and a
// host that cannot send the page's headers still gets them from here. The build writes the
// site into kSite (web/page/stamp_worker.cmake): every file, a hash of them all, the headers.
const kSite = /* site */ {version: 'unbuilt', files: [], headers: {}} /* end of site */;

// The worker's own global, as the type checker knows it.
const worker = /** @type {!ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));

const kCachePrefix = 'pcm-site-';
const kCacheName = kCachePrefix + kSite.version;

worker.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCacheName);
    // Past the browser's HTTP cache: the files must be this build's, all of them.
    await cache.addAll(kSite.files.map((file) => new Request(file, {cache: 'reload'})));
    await worker.skipWaiting();
  })());
});

worker.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(kCachePrefix) && name !== kCacheName) await caches.delete(name);
    }
    await worker.clients.claim();
  })());
});

worker.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== worker.location.origin) return;
  event.respondWith(respond(request, url));
});

/**
 * The site's own file from the cache, else from the network; either with the page's headers.
 * @param {!Request} request
 * @param {!URL} url
 * @return {!Promise<!Response>}
 */
async function respond(request, url) {
  const cache = await caches.open(kCacheName);
  const scope = new URL(worker.registration.scope);
  const key = url.pathname === scope.pathname ? 'index.html' : request;
  const cached = await cache.match(key, {ignoreSearch: true});
  return withHeaders(cached || await fetch(request));
}

/**
 * @param {!Response} response
 * @return {!Response}
 */
function withHeaders(response) {
  if (response.type === 'opaque' || response.type === 'error') return response;
  const headers = new Headers(response.headers);
  for (const [name, value] of Object.entries(kSite.headers)) headers.set(name, value);
  return new Response(response.body, {
    status: response.status,
    statusText: response.statusText,
    headers,
  });
}
