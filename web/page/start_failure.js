// Says why the page did not start where main.js could not run: opened from a file on disk, whose
// module scripts a browser does not run, or from a host that lacks one of its files. Only a
// classic script runs then, so this one shows the error report's box by itself, from the page's
// own template; its words are the engine's, written into the page by its build
// (web/page/write_page.cmake). Nothing on the page works then: closed, the box comes back at the
// next click or key.
(() => {
  const script = /** @type {!HTMLScriptElement} */ (document.currentScript);
  // main.js comes first, as deferred scripts run in their order, and marks the page when it runs.
  if ('started' in document.documentElement.dataset) return;
  const text =
      location.protocol === 'file:' ? script.dataset.openedFromDisk : script.dataset.notLoaded;
  const template = /** @type {!HTMLTemplateElement} */ (document.getElementById('msgboxTemplate'));
  const box = /** @type {!HTMLElement} */ (template.content.firstElementChild.cloneNode(true));
  box.classList.add('over', 'start-failure');
  box.querySelector('.msgbox-icon').classList.add('stop');
  box.querySelector('.msgbox-text').textContent = text;
  // Named by its caption and described by its text, as the page's other reports are.
  box.querySelector('.caption-text').id = 'startFailure-caption';
  box.querySelector('.msgbox-text').id = 'startFailure-text';
  box.setAttribute('aria-labelledby', 'startFailure-caption');
  box.setAttribute('aria-describedby', 'startFailure-text');
  const ok = /** @type {!HTMLButtonElement} */ (box.querySelector('.msgbox-ok'));
  for (const element of /** @type {!HTMLCollectionOf<!HTMLElement>} */ (document.body.children)) {
    if (element.tagName !== 'TEMPLATE' && element.tagName !== 'SCRIPT') element.inert = true;
  }
  for (const form of document.querySelectorAll('.window')) form.classList.add('inactive');

  const show = () => {
    document.body.append(box);
    ok.focus();
  };
  const close = () => box.remove();
  ok.addEventListener('click', close);
  box.querySelector('.caption-close').addEventListener('click', close);
  box.addEventListener('keydown', (event) => {
    if (/** @type {!KeyboardEvent} */ (event).key === 'Escape') close();
  });
  // What closed the box is not what brings it back.
  for (const type of ['click', 'keydown']) {
    document.addEventListener(type, (event) => {
      if (!box.isConnected && !box.contains(/** @type {?Node} */ (event.target))) show();
    });
  }
  show();
})();
