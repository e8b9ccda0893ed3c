// The page's downloads caught in the page itself, the same way in every browser: the page offers
// each one by clicking a hidden <a download href=blob:...>, and no driver but Chromium's says
// where the browser saved it. Put into the page before its scripts run where the driver can,
// else right after its load, before any action that downloads.

// Run in the page: keeps each download's name and its blob, and stops the browser's own save,
// which would ask where to. The blob is kept as the page made it: a fetch of its object URL
// fails in Chromium for the files the page's downloads are made of.
export function catchDownloads() {
  if (window.caughtDownloads) return;
  window.caughtDownloads = [];
  const blobs = new Map();
  const createObjectURL = URL.createObjectURL;
  URL.createObjectURL = (blob) => {
    const url = createObjectURL(blob);
    blobs.set(url, blob);
    return url;
  };
  window.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a[download]') : null;
    if (!link || !link.href.startsWith('blob:')) return;
    event.preventDefault();
    const blob = blobs.get(link.href);
    window.caughtDownloads.push({
      name: link.download,
      blob: blob ? Promise.resolve(blob) : fetch(link.href).then((response) => response.blob()),
    });
  }, true);
}

// Run in the page: the names of the downloads caught so far.
export function caughtNames() {
  return (window.caughtDownloads ?? []).map((d) => d.name);
}

// Run in the page: download number `at` as base64; fixtures here are small enough to carry out.
export async function caughtBytes(at) {
  const blob = await window.caughtDownloads[at].blob;
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}
