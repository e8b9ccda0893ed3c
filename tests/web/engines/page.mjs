// The page as the shared scenario drives it, in any browser: every step is made of what each
// engine's driver gives (engines/chromium.mjs, firefox.mjs, webkit.mjs): a function evaluated in
// the page, a script's source run there, a click at a point, keys typed or pressed, a file or
// folder chosen, a drop. Waiting is polling here, so that no driver's own waiting rules differ
// between engines.
import {caughtBytes, caughtNames} from './downloads.mjs';

const kPollMs = 50;
// Every step here takes milliseconds: a page that stopped taking input fails soon.
const kStepTimeoutMs = 10000;
// A conversion's download or message box, which a slow engine may take longer to give.
const kRunTimeoutMs = 60000;

// Run in the page: whether the element is shown, as a user would see it.
function shownIn(selector) {
  const el = document.querySelector(selector);
  return el !== null && el.getClientRects().length > 0 &&
      getComputedStyle(el).visibility !== 'hidden';
}

export class EnginePage {
  constructor(driverPage) {
    this.driver = driverPage;
  }

  evaluate(fn, arg = null) {
    return this.driver.evaluate(fn, arg);
  }

  // Runs a script's source in the page, through the driver: the page's own policy lets no
  // script in but its own.
  addScript(source) {
    return this.driver.addScript(source);
  }

  // Polls fn(arg) in the page until it gives a truthy value, which it returns.
  async waitUntil(fn, arg = null, {timeout = kStepTimeoutMs, what = fn.name} = {}) {
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, arg);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, kPollMs));
    }
  }

  // The main window shown and the page's wait cursor, shown until its engine is up, gone.
  async takesInput(timeout = kStepTimeoutMs) {
    await this.waitUntil(() => document.readyState === 'complete' &&
        document.querySelector('#frm_Main')?.getClientRects().length > 0 &&
        getComputedStyle(document.documentElement).cursor !== 'wait', null,
    {timeout, what: 'the page to take input'});
  }

  isShown(selector) {
    return this.evaluate(shownIn, selector);
  }

  async waitShown(selector, shown = true) {
    await this.waitUntil(([s, want]) => {
      const el = document.querySelector(s);
      return (el !== null && el.getClientRects().length > 0) === want;
    }, [selector, shown], {what: `${selector} ${shown ? 'shown' : 'hidden'}`});
  }

  // Clicks the middle of the element's box, as a user does: whatever is on top there (a radio
  // button's label over its box) takes the click.
  async click(selector) {
    const box = await this.evaluate((s) => {
      const el = document.querySelector(s);
      if (!el) return null;
      const r = el.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }, selector);
    if (!box) throw new Error(`no ${selector} to click`);
    await this.driver.clickAt(box.x, box.y);
  }

  value(selector) {
    return this.evaluate((s) => document.querySelector(s).value, selector);
  }

  // Puts text in a field and the caret after it, the field focused, for keys to go on from.
  async setField(selector, text) {
    await this.evaluate(([s, t]) => {
      const el = document.querySelector(s);
      el.focus();
      el.value = t;
      el.setSelectionRange(t.length, t.length);
    }, [selector, text]);
  }

  // Types text into a field, emptied first, as a user's keys: the page's key filter sees each.
  async fill(selector, text) {
    await this.setField(selector, '');
    await this.driver.type(text);
  }

  press(key) {
    return this.driver.press(key);
  }

  chooseFile(path) {
    return this.driver.chooseFile(path);
  }

  chooseFolder(path) {
    return this.driver.chooseFolder(path);
  }

  // Drops the paths on the middle of the main window.
  async drop(paths) {
    const point = await this.evaluate(() => {
      const r = document.querySelector('#frm_Main').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    await this.driver.drop(paths, point.x, point.y);
  }

  // Drops files from disk on the main window: a real drop where the driver makes one; else the
  // files from disk given to a file input of the test's own and carried to the window by a drop
  // event, which hands the page the same File objects a real drop would.
  async dropFiles(paths) {
    if (this.driver.drop) return this.drop(paths);
    // A new input each time: WebDriver adds files to those a multiple input holds.
    await this.evaluate(() => {
      document.getElementById('testDropped')?.remove();
      const input = Object.assign(document.createElement('input'),
          {type: 'file', id: 'testDropped', multiple: true, hidden: true});
      document.body.append(input);
    });
    await this.driver.setFiles('#testDropped', paths);
    await this.waitUntil((n) => document.getElementById('testDropped').files.length === n,
        paths.length, {what: 'the files to be given'});
    await this.evaluate(() => {
      const transfer = new DataTransfer();
      for (const file of document.getElementById('testDropped').files) transfer.items.add(file);
      document.querySelector('#frm_Main #dfInput').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    });
  }

  // Drops files made in the page on the main window, through the same drop events a real drop
  // sends: for the engines whose drivers drop nothing from disk. files: [{name, size}].
  async dropMadeFiles(files) {
    await this.evaluate((list) => {
      const data = new DataTransfer();
      for (const {name, size} of list) data.items.add(new File([new Uint8Array(size)], name));
      const target = document.querySelector('#frm_Main');
      const r = target.getBoundingClientRect();
      const at = {clientX: r.left + r.width / 2, clientY: r.top + r.height / 2};
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type,
            {bubbles: true, cancelable: true, dataTransfer: data, ...at}));
      }
    }, files);
  }

  // Waits until the input field shows the name of the file chosen or dropped; a page that
  // refused it says why in an error box, which fails the wait at once.
  async waitInputShown(name) {
    const outcome = await this.waitUntil((want) => {
      if (document.querySelector('#frm_Main #dfInput').value === want) return {shown: true};
      const error = [...document.querySelectorAll('.msgbox[role="alertdialog"]')].find(
          (box) => box.getClientRects().length > 0 && box.querySelector('.msgbox-icon.stop'));
      return error ? {said: error.querySelector('.msgbox-text').innerText} : null;
    }, name, {what: `the input field to show ${name}`});
    if (!outcome.shown) throw new Error(`${name} not taken; the page said: ${outcome.said}`);
    // The field shows the name before the page takes input again.
    await this.takesInput();
  }

  downloadNames() {
    return this.evaluate(caughtNames);
  }

  // Runs action and gives the one download it starts, as {name, bytes}.
  async download(action, timeout = kRunTimeoutMs) {
    const before = (await this.downloadNames()).length;
    await action();
    // A run that failed says so in an error box and downloads nothing: no use waiting on.
    const outcome = await this.waitUntil((n) => {
      if ((window.caughtDownloads ?? []).length > n) return {downloaded: true};
      const error = [...document.querySelectorAll('.msgbox[role="alertdialog"]')].find(
          (box) => box.getClientRects().length > 0 && box.querySelector('.msgbox-icon.stop'));
      return error ? {said: error.querySelector('.msgbox-text').innerText} : null;
    }, before, {timeout, what: 'a download'});
    if (!outcome.downloaded) throw new Error(`no download; the page said: ${outcome.said}`);
    const names = await this.downloadNames();
    return {name: names[before], bytes: Buffer.from(await this.evaluate(caughtBytes, before), 'base64')};
  }

  // The texts of the message boxes on screen once the page takes input again.
  async messageBoxes() {
    await this.takesInput(kRunTimeoutMs);
    return this.evaluate(() => [...document.querySelectorAll('.msgbox[role="alertdialog"]')]
        .filter((box) => box.getClientRects().length > 0)
        .map((box) => box.querySelector('.msgbox-text').innerText));
  }

  // The message box on screen: its text and whether it is an error's, then OK pressed.
  async answerMessageBox() {
    const box = await this.waitUntil(() => {
      const shown = [...document.querySelectorAll('.msgbox[role="alertdialog"]')]
          .filter((el) => el.getClientRects().length > 0);
      if (shown.length === 0) return null;
      const last = shown[shown.length - 1];
      return {
        text: last.querySelector('.msgbox-text').innerText,
        stop: last.querySelector('.msgbox-icon.stop') !== null,
        // The box has no id; the caption's, which it is labelled by, names it.
        selector: `.msgbox[aria-labelledby="${last.getAttribute('aria-labelledby')}"]`,
      };
    }, null, {timeout: kRunTimeoutMs, what: 'a message box'});
    await this.click(`${box.selector} .msgbox-ok`);
    await this.waitUntil((s) => document.querySelector(s) === null, box.selector,
        {what: 'the message box to close'});
    return {text: box.text, stop: box.stop};
  }

  // Answers the boxes a case left on screen (or the page's start failure), so that the next
  // case starts at rest.
  async dismissMessageBoxes() {
    for (let left = 10; left > 0; --left) {
      const shown = await this.evaluate(() => [...document.querySelectorAll('.msgbox-ok')]
          .some((ok) => ok.getClientRects().length > 0));
      if (!shown) return;
      await this.answerMessageBox();
    }
  }
}
