// The page's service worker, registered from here: it keeps the site for offline use, and adds
// the page's headers to what it serves.

/**
 * Registers the service worker, which keeps the site for offline use and gives a host that
 * cannot send the page's headers those headers from the next visit on (a page is cross-origin
 * isolated, and so given shared memory, only by the headers of the response that loaded it).
 * Nothing waits for it: a page without those headers converts on the path that needs no
 * shared memory, at once.
 */
export function startOffline() {
  if (!('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('service_worker.js').catch((failure) => {
    // Not over HTTPS or from 127.0.0.1, or refused: the page works, but not offline.
    console.warn('service worker:', failure);
  });
}
