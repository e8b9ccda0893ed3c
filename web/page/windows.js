// The page's windows as the desktop's behave: the handlers their layouts connect, modal windows
// centred over the window they belong to (which takes no input meanwhile), the default button,
// a frame that resizes, captions that move, and the message box.

/** @type {!Array<!HTMLElement>} the open modal windows, the one in front last */
const modals = [];
/** @type {!WeakMap<!HTMLElement, ?Element>} where each open window's focus goes back to */
const returnFocus = new WeakMap();
let boxesMade = 0;  // for the ids that tie each message box to its caption and text
let pageBusy = false;
/** @type {?Element} */
let focusBeforeBusy = null;

/**
 * Binds the handlers a window's layout connects (written into the page from the .ui's
 * connections): each named handler must be in handlers.
 * @param {!HTMLElement} form
 * @param {!Object<string, function(...*): *>} handlers
 */
export function bindLayout(form, handlers) {
  const handler = (element, attribute) => {
    const name = element.getAttribute(attribute);
    const found = handlers[name];
    if (typeof found !== 'function') {
      throw new Error(
          `${form.id}: ${element.dataset.name} is connected to ${name}, which is missing`);
    }
    return found;
  };
  for (const element of form.querySelectorAll('[data-clicked]')) {
    const clicked = handler(element, 'data-clicked');
    element.addEventListener('click', () => clicked());
  }
  for (const element of /** @type {!NodeListOf<!HTMLInputElement>} */ (
           form.querySelectorAll('[data-toggled]'))) {
    const toggled = handler(element, 'data-toggled');
    // A radio button hears when it becomes the checked one; the others of its set are told too.
    const set = form.querySelectorAll(`input[type=radio][name="${element.name}"]`);
    for (const member of set) member.addEventListener('change', () => toggled(element.checked));
  }
  for (const element of /** @type {!NodeListOf<!HTMLInputElement>} */ (
           form.querySelectorAll('[data-key-press]'))) {
    filterTyping(element, handler(element, 'data-key-press'));
  }
  for (const text of /** @type {!NodeListOf<!HTMLTextAreaElement>} */ (
           form.querySelectorAll('textarea[aria-readonly="true"]'))) {
    refuseEdits(text);
  }
  for (const button of form.querySelectorAll('[data-modal-result]')) {
    button.addEventListener('click', () => {
      if (modals.includes(form)) closeModal(form);
    });
  }
  form.addEventListener('keydown', (event) => pressDefault(form, /** @type {!KeyboardEvent} */ (event)));
  const frame = form.querySelector('.caption');
  frame.addEventListener('pointerdown', (event) => moveByCaption(form, event));
  for (const grip of form.querySelectorAll('.grip')) {
    grip.addEventListener('pointerdown', (event) => resizeByFrame(form, grip, event));
  }
}

/**
 * A read-only text that keeps a caret the keys move and select with, as a read-only memo does on
 * the desktop: Chromium and WebKit give a readonly textarea none, so it stays editable and every
 * edit is refused here; one that cannot be refused (an input method's) is undone.
 * @param {!HTMLTextAreaElement} text
 */
function refuseEdits(text) {
  /** @type {?{value: string, start: number, end: number}} */
  let before = null;
  text.addEventListener('beforeinput', (event) => {
    before = {value: text.value, start: text.selectionStart, end: text.selectionEnd};
    if (event.cancelable) event.preventDefault();
  });
  text.addEventListener('input', () => {
    if (before === null || text.value === before.value) return;
    text.value = before.value;
    text.setSelectionRange(before.start, before.end);
  });
}

/**
 * Typed characters reach field only where passes(codePoint) says so; Backspace is character 8,
 * as the desktop's key press handlers see it. Pasted and dropped text is not checked, as on the
 * desktop, where only a key press goes through the handler; the field's length limit still holds.
 * @param {!HTMLInputElement} field
 * @param {function(number): boolean} passes
 */
function filterTyping(field, passes) {
  field.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) return;
    let code = null;
    if (event.key === 'Backspace') {
      code = 8;
    } else if ([...event.key].length === 1) {
      code = event.key.codePointAt(0);
    }
    if (code !== null && !passes(code)) event.preventDefault();
  });
  // What an input method composes cannot be refused as it is typed: it is taken out after.
  field.addEventListener('compositionend', () => {
    const kept = [...field.value].filter((c) => passes(c.codePointAt(0))).join('');
    if (kept !== field.value) field.value = kept;
  });
  // A keyboard that sends no key (a phone's, "Unidentified") still types: its text is checked
  // as it comes.
  field.addEventListener('beforeinput', (event) => {
    if (event.inputType !== 'insertText' || !event.cancelable) return;
    for (const character of event.data ?? '') {
      if (!passes(character.codePointAt(0))) {
        event.preventDefault();
        return;
      }
    }
  });
}

/**
 * Enter presses the focused button (the browser does that); elsewhere in the window it
 * presses the default button, where there is one and it is enabled.
 * @param {!HTMLElement} form
 * @param {!KeyboardEvent} event
 */
function pressDefault(form, event) {
  if (event.key !== 'Enter' || event.ctrlKey || event.metaKey || event.altKey) return;
  if (event.shiftKey || event.isComposing) return;
  const target = /** @type {!Element} */ (event.target);
  if (target.closest('button, a, textarea, summary')) return;
  event.preventDefault();
  const button = /** @type {?HTMLButtonElement} */ (form.querySelector('.client .button.default'));
  if (button && !button.disabled) button.click();
}

/** @return {?HTMLElement} the window in front: the last modal one, else none. */
export function frontWindow() {
  return modals.length ? modals[modals.length - 1] : null;
}

/**
 * Opens window over owner, centred on it; the rest of the page takes no input until it closes.
 * Its first tab stop takes the focus; the focus goes back where it was when it closes.
 * @param {!HTMLElement} form
 * @param {!HTMLElement} owner
 * @param {function()=} shown called once it is shown, before its focus is given
 */
export function openModal(form, owner, shown = () => {}) {
  returnFocus.set(form, document.activeElement);
  form.hidden = false;
  form.classList.add('over');
  modals.push(form);
  refreshInput();
  centreOver(form, owner);
  shown();
  (tabStops(form)[0] ?? /** @type {?HTMLElement} */ (form.querySelector('.client .button')))
      ?.focus();
}

/**
 * The controls of form that Tab stops at, in their order (the page's order: none has a positive
 * tabindex): shown, enabled, and not taken out of the tab order.
 * @param {!HTMLElement} form
 * @return {!Array<!HTMLElement>}
 */
function tabStops(form) {
  const candidates = /** @type {!NodeListOf<!HTMLElement>} */ (form.querySelectorAll(
      'button, input, textarea, select, summary, a[href], [tabindex]'));
  return [...candidates].filter((element) => element.tabIndex >= 0 &&
      !element.matches(':disabled') && element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility !== 'hidden');
}

/**
 * Tab and Shift+Tab go round the window in front, as in a desktop dialog: past its last control
 * the browser would go on to the page's end and its own toolbar. Between two of its controls
 * the browser moves the focus itself.
 * @param {!KeyboardEvent} event
 */
function keepTabInFront(event) {
  if (event.key !== 'Tab' || event.ctrlKey || event.metaKey || event.altKey) return;
  const form = frontWindow();
  if (!form || event.defaultPrevented) return;
  const stops = tabStops(form);
  const at = /** @type {?HTMLElement} */ (document.activeElement);
  const index = at ? stops.indexOf(at) : -1;
  let next = null;
  if (index === -1) {
    // From elsewhere in the window (its frame, clicked) or outside it: the nearest stop in the
    // direction of travel, round to the other end where there is none.
    const inside = at !== null && form.contains(at);
    const following = stops.filter((stop) => inside &&
        (at.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0);
    const preceding = stops.filter((stop) => !following.includes(stop));
    next = event.shiftKey ? (preceding.at(-1) ?? stops.at(-1)) : (following[0] ?? stops[0]);
  } else if (event.shiftKey && index === 0) {
    next = stops.at(-1);
  } else if (!event.shiftKey && index === stops.length - 1) {
    next = stops[0];
  } else {
    return;
  }
  event.preventDefault();
  next?.focus();
}

/** @param {!HTMLElement} form */
export function closeModal(form) {
  const at = modals.indexOf(form);
  if (at === -1) return;
  modals.splice(at, 1);
  form.hidden = true;
  form.classList.remove('over');
  refreshInput();
  const back = /** @type {?HTMLElement} */ (returnFocus.get(form) ?? null);
  returnFocus.delete(form);
  if (back && back.isConnected && !back.closest('[inert]')) back.focus();
}

/**
 * While busy, the page takes no input (as the desktop window takes none while it converts),
 * but for a modal window in front (a batch's progress, with its Cancel); the wait cursor is
 * over the whole page.
 * @param {boolean} busy
 */
export function setPageBusy(busy) {
  if (busy === pageBusy) return;
  pageBusy = busy;
  document.documentElement.classList.toggle('busy', busy);
  if (busy) focusBeforeBusy = document.activeElement;
  refreshInput();
  if (!busy) {
    const back = /** @type {?HTMLElement} */ (focusBeforeBusy);
    focusBeforeBusy = null;
    if (back && back.isConnected && !back.closest('[inert]') && !frontWindow()) back.focus();
  }
}

// The window that takes input: the one in front, else the main window unless the page is busy.
function activeWindow() {
  return frontWindow() ?? (pageBusy ? null : document.getElementById('frm_Main'));
}

/**
 * Gives the main window, the only one open, its access keys, and presses them where the
 * browser does not: it handles them only for real keys, before the page sees them, and then
 * marks the key's event as handled.
 */
export function startWindows() {
  refreshInput();
  document.addEventListener('keydown', keepTabInFront);
  // A smaller page keeps the windows over it within reach.
  globalThis.addEventListener('resize', () => {
    for (const form of modals) {
      const box = form.getBoundingClientRect();
      place(form, box.left, box.top);
    }
  });
  document.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || !event.altKey || event.ctrlKey || event.metaKey) return;
    const letter = /^(?:Key|Digit)(.)$/.exec(event.code)?.[1]?.toLowerCase();
    const form = activeWindow();
    if (!letter || !form) return;
    const target = /** @type {?HTMLInputElement} */ (form.querySelector(`[accesskey="${letter}"]`));
    if (!target || target.disabled || target.closest('[hidden]')) return;
    event.preventDefault();
    if (target.matches('button, input[type=radio]')) {
      target.focus();
      target.click();
    } else {
      target.focus();
    }
  });
}

/** @return {boolean} */
export function isPageBusy() {
  return pageBusy;
}

// Only the window in front takes input; with none, the page, unless it is busy.
function refreshInput() {
  const front = frontWindow();
  for (const element of /** @type {!HTMLCollectionOf<!HTMLElement>} */ (document.body.children)) {
    if (element.tagName === 'TEMPLATE' || element.tagName === 'SCRIPT') continue;
    element.inert = front ? element !== front : pageBusy;
  }
  const active = activeWindow();
  for (const form of /** @type {!NodeListOf<!HTMLElement>} */ (document.querySelectorAll('.window'))) {
    form.classList.toggle('inactive', front !== null && form !== front);
    // The browser sends an access key to the first element that has it, wherever it is: only
    // the window that takes input has its keys.
    for (const element of /** @type {!NodeListOf<!HTMLElement>} */ (
             form.querySelectorAll('[accesskey], [data-accesskey]'))) {
      if (element.hasAttribute('accesskey')) {
        element.dataset.accesskey = element.getAttribute('accesskey');
      }
      if (form === active) {
        element.setAttribute('accesskey', element.dataset.accesskey);
      } else {
        element.removeAttribute('accesskey');
      }
    }
  }
}

/**
 * @param {!HTMLElement} form
 * @param {!HTMLElement} owner
 */
function centreOver(form, owner) {
  const box = owner.getBoundingClientRect();
  const own = form.getBoundingClientRect();
  place(form, box.left + (box.width - own.width) / 2, box.top + (box.height - own.height) / 2);
}

// Within the page: a window never goes where it cannot be reached.
function place(form, left, top) {
  const own = form.getBoundingClientRect();
  const maxLeft = Math.max(0, document.documentElement.clientWidth - own.width);
  const maxTop = Math.max(0, document.documentElement.clientHeight - own.height);
  form.style.left = `${Math.round(Math.min(Math.max(left, 0), maxLeft))}px`;
  form.style.top = `${Math.round(Math.min(Math.max(top, 0), maxTop))}px`;
}

/**
 * Follows the pointer from event until it is released.
 * @param {!PointerEvent} event
 * @param {!Element} capture
 * @param {function(number, number): void} moved called with the distance from the start
 */
function drag(event, capture, moved) {
  if (event.button !== 0) return;
  event.preventDefault();
  capture.setPointerCapture(event.pointerId);
  const fromX = event.clientX;
  const fromY = event.clientY;
  const move = (e) => moved(e.clientX - fromX, e.clientY - fromY);
  const end = () => {
    capture.removeEventListener('pointermove', move);
    capture.removeEventListener('pointerup', end);
    capture.removeEventListener('pointercancel', end);
  };
  capture.addEventListener('pointermove', move);
  capture.addEventListener('pointerup', end);
  capture.addEventListener('pointercancel', end);
}

function moveByCaption(form, event) {
  if (!form.classList.contains('over') || event.target.closest('button')) return;
  const start = form.getBoundingClientRect();
  drag(event, event.currentTarget, (dx, dy) => place(form, start.left + dx, start.top + dy));
}

// The smallest client area a window's frame lets it shrink to: its caption's buttons still fit.
const kMinimumClient = {
  width: 112,
  height: 0
};

/**
 * Resizes a window by an edge or corner of its frame: its client area changes size and its
 * controls keep their places, but for those the layout anchors across its width.
 */
function resizeByFrame(form, grip, event) {
  const client = /** @type {!HTMLElement} */ (form.querySelector('.client'));
  const edge = grip.dataset.edge;
  const start = form.getBoundingClientRect();
  const width = client.offsetWidth;
  const height = client.offsetHeight;
  const page = document.documentElement;
  drag(event, grip, (dx, dy) => {
    // Not past the page's edges, and not smaller than the minimum.
    if (edge.includes('e')) dx = Math.min(dx, page.clientWidth - start.right);
    if (edge.includes('w')) dx = Math.max(dx, -start.left);
    if (edge.includes('s')) dy = Math.min(dy, page.clientHeight - start.bottom);
    if (edge.includes('n')) dy = Math.max(dy, -start.top);
    let newWidth = width;
    let newHeight = height;
    if (edge.includes('e')) newWidth = width + dx;
    if (edge.includes('w')) newWidth = width - dx;
    if (edge.includes('s')) newHeight = height + dy;
    if (edge.includes('n')) newHeight = height - dy;
    newWidth = Math.max(newWidth, kMinimumClient.width);
    newHeight = Math.max(newHeight, kMinimumClient.height);
    client.style.width = `${Math.round(newWidth)}px`;
    client.style.height = `${Math.round(newHeight)}px`;
    const left = edge.includes('w') ? start.left + (width - newWidth) : start.left;
    const top = edge.includes('n') ? start.top + (height - newHeight) : start.top;
    form.style.left = `${Math.round(left)}px`;
    form.style.top = `${Math.round(top)}px`;
  });
}

/**
 * Opens a window as one made anew: its layout's size, and its texts from their beginning, as
 * openModal opens it. The texts are scrolled once shown: an engine may forget (or not take) a
 * scroll position given while the window is hidden.
 * @param {!HTMLElement} form
 * @param {!HTMLElement} owner
 */
export function openAnew(form, owner) {
  const client = /** @type {!HTMLElement} */ (form.querySelector('.client'));
  client.style.width = '';
  client.style.height = '';
  openModal(form, owner, () => {
    for (const text of form.querySelectorAll('textarea')) {
      text.setSelectionRange(0, 0);
      text.scrollTop = 0;
      text.scrollLeft = 0;
    }
  });
}

/**
 * Shows a message box over the window in front (else owner) and resolves once it is closed:
 * the icon ('stop' or 'info'), the text, one OK, and details behind the browser's own
 * disclosure where there are some. Enter and Escape close it, as OK does.
 * @param {{icon: string, text: string, details?: string}} message
 * @param {!HTMLElement} owner
 * @return {!Promise<void>}
 */
export function showMessageBox({icon, text, details}, owner) {
  const template = /** @type {!HTMLTemplateElement} */ (document.getElementById('msgboxTemplate'));
  const box = /** @type {!HTMLElement} */ (template.content.firstElementChild.cloneNode(true));
  box.querySelector('.msgbox-icon').classList.add(icon);
  box.querySelector('.msgbox-text').textContent = text;
  // Named by its caption and described by its text, as a screen reader announces an alert.
  const id = `msgbox${++boxesMade}`;
  box.querySelector('.caption-text').id = `${id}-caption`;
  box.querySelector('.msgbox-text').id = `${id}-text`;
  box.setAttribute('aria-labelledby', `${id}-caption`);
  box.setAttribute('aria-describedby', `${id}-text`);
  if (details) {
    const disclosure = /** @type {!HTMLDetailsElement} */ (box.querySelector('.msgbox-details'));
    disclosure.hidden = false;
    disclosure.querySelector('textarea').value = details;
    // Opened, the box grows: it stays within the page.
    disclosure.addEventListener('toggle', () => {
      const at = box.getBoundingClientRect();
      place(box, at.left, at.top);
    });
  }
  const over = frontWindow() ?? owner;
  document.body.append(box);
  return new Promise((resolve) => {
    const ok = /** @type {!HTMLButtonElement} */ (box.querySelector('.msgbox-ok'));
    const close = () => {
      closeModal(box);
      box.remove();
      resolve();
    };
    ok.addEventListener('click', close);
    box.querySelector('.caption-close').addEventListener('click', close);
    box.addEventListener('keydown', (event) => {
      if (/** @type {!KeyboardEvent} */ (event).key === 'Escape') {
        event.preventDefault();
        close();
      }
    });
    bindLayout(box, {});
    openModal(box, over);
    ok.focus();
  });
}
