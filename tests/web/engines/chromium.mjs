// Debian's Chromium through Playwright, as the other suites drive it (harness.mjs launch), with
// the page's downloads caught in the page as in the other engines, and real drops of files from
// disk through the DevTools protocol.
import {accessSync, constants} from 'node:fs';

import {dropFromDisk, launch} from '../harness.mjs';
import {catchDownloads} from './downloads.mjs';

export const name = 'Chromium';
const kExecutable = '/usr/lib/chromium/chromium';

// What this driver cannot do, by step: nothing.
export const cannot = {};

export function missing() {
  try {
    accessSync(kExecutable, constants.X_OK);
    return null;
  } catch {
    return `Chromium is not installed (${kExecutable}): bash scripts/setup.sh web installs it`;
  }
}

export async function start() {
  const context = await launch();
  await context.addInitScript(catchDownloads);
  return {
    async open(url) {
      const page = context.pages()[0] ?? (await context.newPage());
      page.setDefaultTimeout(10000);
      await page.goto(url);
      return driverPage(page);
    },
    close: () => context.close(),
  };
}

function driverPage(page) {
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    addScript: (source) => page.evaluate(source),
    clickAt: (x, y) => page.mouse.click(x, y),
    type: (text) => page.keyboard.type(text),
    press: (key) => page.keyboard.press(key),
    // The "..." asks showOpenFilePicker here, which no driver answers: its input, as the page's
    // own fallback uses it.
    chooseFile: (path) => page.setInputFiles('#pickInput', path),
    chooseFolder: (path) => page.setInputFiles('#pickFolder', path),
    drop: (paths, x, y) => dropFromDisk(page, paths, x, y),
  };
}
