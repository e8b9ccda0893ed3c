// The page's service worker, registered from here: it keeps the site for offline use, and adds
// the page's headers to what it serves.

const kReloadedKey = 'pcm-reloaded-for-isolation';
const kTakeOverMs = 10000;

/**
 * Registers the service worker, and resolves once the page may start its engine. The engine's
 * workers share memory, which a page gets only when cross-origin isolated, by the headers of
 * the response that loaded it. A static host that cannot send those headers gets them from the
 * worker, but only for the responses the worker serves: the page that registered it was loaded
 * without them. So once the worker controls the page, the page reloads, once, and is then
 * isolated; it does not resolve then.
 * @return {!Promise<void>}
 */
export async function startOffline() {
  if (!('serviceWorker' in navigator)) return;
  const registered =
      navigator.serviceWorker.register('service_worker.js').catch((failure) => {
        // Not over HTTPS or from 127.0.0.1, or refused: the page works, but not offline.
        console.warn('service worker:', failure);
        return null;
      });
  // Isolated already (the host sent the headers): the engine need not wait for the worker.
  if (globalThis.crossOriginIsolated) {
    sessionStorage.removeItem(kReloadedKey);
    return;
  }
  const registration = await registered;
  if (!registration) return;
  // A reload that did not help would help no better a second time.
  if (sessionStorage.getItem(kReloadedKey)) return;
  const reload = () => {
    sessionStorage.setItem(kReloadedKey, '1');
    location.reload();
  };
  if (navigator.serviceWorker.controller) {
    reload();
    await new Promise(() => {});
  }
  // A worker that never takes over leaves the page to start as it is: at once where its install
  // failed (a file of the site missing), as it is then gone.
  await new Promise((resolve) => {
    navigator.serviceWorker.addEventListener('controllerchange', reload, {once: true});
    const worker = registration.installing ?? registration.waiting ?? registration.active;
    if (!worker || worker.state === 'redundant') resolve();
    worker?.addEventListener('statechange', () => {
      if (worker.state === 'redundant') resolve();
    });
    setTimeout(resolve, kTakeOverMs);
  });
  navigator.serviceWorker.removeEventListener('controllerchange', reload);
}
