// The browsers the web benchmark drives, each behind the same few calls: launch one in a fresh
// profile of its own, go to a page, run a function in it (awaited, without a time limit: a
// conversion of a GiB takes what it takes), give files to a file input, and name the processes
// that are this browser, for its memory. Chromium through playwright-core, Firefox ESR through
// puppeteer-core over WebDriver BiDi, WebKitGTK's MiniBrowser through WebKitWebDriver with
// selenium-webdriver: the driver is started here and selenium only talks to it, so that its
// selenium-manager, which would look for drivers online, never runs.
import {mkdirSync, readdirSync, readFileSync} from 'node:fs';
import {join} from 'node:path';

import {chromium} from '../web/node_modules/playwright-core/index.mjs';
import puppeteer from '../web/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';
import webdriver from '../web/node_modules/selenium-webdriver/index.js';
import {kBrowser, startDriver, withTimeout} from '../tests/web/engines/webkit.mjs';
import {chromiumArgs} from '../tests/web/harness.mjs';

const kChromium = '/usr/lib/chromium/chromium';
const kFirefox = '/usr/bin/firefox-esr';
// Long enough for any call of the benchmark; a browser that hangs still ends the run.
const kCallTimeoutMs = 30 * 60 * 1000;

export const kEngineNames = {chromium: 'Chromium', firefox: 'Firefox ESR', webkit: 'WebKitGTK'};

// Every process of the system as pid -> {ppid, cmdline}.
function processTable() {
  const table = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      // A process the zygote forked has its arguments in one string.
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      table.set(pid, {ppid, cmdline});
    } catch {
      // Gone meanwhile.
    }
  }
  return table;
}

/**
 * The processes under root in the table (root's too with withRoot): a browser's helpers, its
 * renderers, its content and web processes are all started by it or by one of them.
 */
export function processTree(root, {withRoot = true} = {}) {
  const table = processTable();
  const below = new Map();
  for (const [pid, {ppid}] of table) {
    if (!below.has(ppid)) below.set(ppid, []);
    below.get(ppid).push(pid);
  }
  const tree = withRoot ? [String(root)] : [];
  const queue = [...(below.get(String(root)) ?? [])];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(below.get(pid) ?? []));
  }
  return tree;
}

async function launchChromium(profile) {
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: kChromium,
    headless: true,
    args: chromiumArgs,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  page.setDefaultTimeout(kCallTimeoutMs);
  // The browser process is the one on this profile that is no helper of another.
  const browserPid = () => [...processTable()].find(([, p]) =>
    p.cmdline.includes(`--user-data-dir=${profile}`) &&
      !p.cmdline.some((a) => a.startsWith('--type=')))?.[0];
  return {
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    setFiles: (selector, paths) => page.setInputFiles(selector, paths),
    processes: () => processTree(browserPid()),
    close: () => context.close(),
  };
}

async function launchFirefox(profile) {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: kFirefox,
    headless: true,
    userDataDir: profile,
    protocolTimeout: kCallTimeoutMs,
  });
  const [page] = await browser.pages();
  page.setDefaultTimeout(kCallTimeoutMs);
  const pid = browser.process().pid;
  return {
    goto: (url) => page.goto(url),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    async setFiles(selector, paths) {
      await (await page.$(selector)).uploadFile(...paths);
    },
    processes: () => processTree(pid),
    close: () => browser.close(),
  };
}

async function launchWebKit(profile) {
  if (!process.env.DISPLAY) throw new Error('WebKitGTK needs a display: run under xvfb-run');
  // The driver's home (where the browser keeps what it keeps) is the profile.
  const driver = await startDriver(process.env.DISPLAY, profile);
  let session;
  try {
    session = await withTimeout(new webdriver.Builder().usingServer(driver.url).withCapabilities({
      'browserName': 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: kBrowser, args: ['--automation']},
    }).build(), 'a WebKitGTK session');
    await session.manage().setTimeouts({script: kCallTimeoutMs, pageLoad: kCallTimeoutMs});
  } catch (error) {
    driver.stop();
    throw error;
  }
  return {
    goto: (url) => session.get(url),
    evaluate: (fn, arg) => session.executeScript(fn, arg),
    // Element Send Keys gives a file input its files by path, one a line.
    async setFiles(selector, paths) {
      await (await session.findElement(webdriver.By.css(selector))).sendKeys(paths.join('\n'));
    },
    // The browser and its web and network processes; not the driver.
    processes: () => processTree(driver.pid, {withRoot: false}),
    async close() {
      await session.quit().catch(() => {});
      driver.stop();
    },
  };
}

const kLaunchers = {chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit};

/**
 * One browser of the engine (a key of kEngineNames), in the fresh profile folder given.
 * @return {!Promise<!Object>} {goto, evaluate, setFiles, processes, close}
 */
export async function launchEngine(engine, profile) {
  mkdirSync(profile, {recursive: true});
  return kLaunchers[engine](profile);
}
