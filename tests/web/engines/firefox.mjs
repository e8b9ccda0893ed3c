// Debian's Firefox ESR through Puppeteer over WebDriver BiDi, headless in a fresh profile. Its
// file chooser is answered for real: the page's "..." opens it, the driver gives the file.
import {accessSync, constants, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import puppeteer from '../../../web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';

import {catchDownloads} from './downloads.mjs';

export const name = 'Firefox';
const kExecutable = '/usr/bin/firefox-esr';

export const cannot = {
  chooseFolder: 'Firefox\'s WebDriver BiDi gives no folder to a file input ' +
      '(NS_ERROR_FILE_IS_DIRECTORY)',
  drop: 'WebDriver BiDi has no drop of files from disk',
};

export function missing() {
  try {
    accessSync(kExecutable, constants.X_OK);
    return null;
  } catch {
    return `Firefox ESR is not installed (${kExecutable}): bash scripts/setup.sh web installs it`;
  }
}

export async function start() {
  const profile = mkdtempSync(join(tmpdir(), 'pcm-web-firefox-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: kExecutable,
      headless: true,
      userDataDir: profile,
      defaultViewport: {width: 1024, height: 768},
    });
  } catch (error) {
    rmSync(profile, {recursive: true, force: true});
    throw error;
  }
  return {
    async open(url) {
      const [page] = await browser.pages();
      page.setDefaultTimeout(10000);
      await page.evaluateOnNewDocument(catchDownloads);
      await page.goto(url);
      return driverPage(page);
    },
    async close() {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

function driverPage(page) {
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    addScript: (source) => page.evaluate(source),
    clickAt: (x, y) => page.mouse.click(x, y),
    type: (text) => page.keyboard.type(text),
    // "Shift+Tab" as Playwright takes it: Puppeteer presses one key at a time.
    async press(key) {
      const [last, ...held] = key.split('+').reverse();
      for (const modifier of held) await page.keyboard.down(modifier);
      await page.keyboard.press(last);
      for (const modifier of held.reverse()) await page.keyboard.up(modifier);
    },
    // Without showOpenFilePicker the page's "..." opens its file input's chooser.
    async chooseFile(path) {
      const [chooser] = await Promise.all([
        page.waitForFileChooser(),
        page.click('#frm_Main #btnInput'),
      ]);
      await chooser.accept([path]);
    },
    // A file input given files as from its chooser, without opening it.
    setFiles: async (selector, paths) => (await page.$(selector)).uploadFile(...paths),
  };
}
