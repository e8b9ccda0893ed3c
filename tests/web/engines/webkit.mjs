// Debian's WebKitGTK: its MiniBrowser in automation mode, driven through WebKitWebDriver by
// selenium-webdriver, on a virtual display of its own. The driver is started here and selenium
// only talks to it: its selenium-manager, which would look for drivers online, never runs.
import {spawn} from 'node:child_process';
import {accessSync, constants, mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import webdriver from '../../../web/node_modules/selenium-webdriver/index.js';

import {catchDownloads} from './downloads.mjs';

const {Builder, By, Key, Origin} = webdriver;

export const name = 'WebKitGTK';
const kDriver = '/usr/bin/WebKitWebDriver';
export const kBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const kDisplay = '/usr/bin/Xvfb';
// Starting the display, the driver and the browser each takes a second or two.
const kStartTimeoutMs = 30000;

export const cannot = {
  chooseFolder: 'WebKitWebDriver gives a folder to a file input as one empty file of its name, ' +
      'not the folder\'s files',
  drop: 'WebDriver has no drop of files from disk',
};

export function missing() {
  const needed = [
    [kDriver, 'webkit2gtk-driver'],
    [kBrowser, 'webkit2gtk-driver'],
    [kDisplay, 'xvfb'],
  ];
  for (const [path, pkg] of needed) {
    try {
      accessSync(path, constants.X_OK);
    } catch {
      return `WebKitGTK cannot be driven: no ${path} (${pkg}; bash scripts/setup.sh web installs it)`;
    }
  }
  return null;
}

// Also the benchmark's (bench/web_engines.mjs), as startDriver and kBrowser are.
export function withTimeout(promise, what) {
  let timer;
  const timeout = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer in ${kStartTimeoutMs} ms`)),
        kStartTimeoutMs);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// An X server of its own; Xvfb picks a free display and says which on descriptor 3.
async function startDisplay() {
  const server = spawn(kDisplay, ['-displayfd', '3', '-screen', '0', '1280x1024x24',
    '-nolisten', 'tcp'], {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await withTimeout(new Promise((resolve, reject) => {
    let said = '';
    server.once('error', reject);
    server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    server.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) resolve(`:${said.trim()}`);
    });
  }), 'Xvfb');
  server.removeAllListeners('exit');
  return {display, stop: () => server.kill()};
}

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const {port} = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// WebKitWebDriver on a free port, in a process group of its own so that the browser it starts
// goes with it; its home a fresh folder, where the browser keeps whatever it keeps.
export async function startDriver(display, home) {
  const port = await freePort();
  const driver = spawn(kDriver, [`--port=${port}`], {
    stdio: 'ignore',
    detached: true,
    env: {...process.env, DISPLAY: display, HOME: home, XDG_CONFIG_HOME: join(home, 'config'),
      XDG_CACHE_HOME: join(home, 'cache'), XDG_DATA_HOME: join(home, 'data')},
  });
  const url = `http://127.0.0.1:${port}`;
  const exited = new Promise((resolve, reject) => {
    driver.once('exit', (code) => reject(new Error(`WebKitWebDriver exited with ${code}`)));
  });
  const ready = (async () => {
    for (;;) {
      try {
        if ((await fetch(`${url}/status`)).ok) return;
      } catch {
        // Not listening yet.
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  })();
  await withTimeout(Promise.race([ready, exited]), 'WebKitWebDriver');
  driver.removeAllListeners('exit');
  return {
    url,
    pid: driver.pid,
    stop() {
      try {
        process.kill(-driver.pid);
      } catch {
        // Gone already.
      }
    },
  };
}

export async function start() {
  const home = mkdtempSync(join(tmpdir(), 'pcm-web-webkit-'));
  const stops = [() => rmSync(home, {recursive: true, force: true})];
  const stopAll = () => {
    for (const stop of stops.reverse()) stop();
  };
  try {
    const x = await startDisplay();
    stops.push(x.stop);
    const server = await startDriver(x.display, home);
    stops.push(server.stop);
    const session = await withTimeout(new Builder().usingServer(server.url).withCapabilities({
      'browserName': 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: kBrowser, args: ['--automation']},
    }).build(), 'a WebKitGTK session');
    await session.manage().window().setRect({x: 0, y: 0, width: 1024, height: 768});
    return {
      async open(url) {
        await session.get(url);
        // No script runs here before the page's own: the catcher goes in once it has loaded,
        // before any action that downloads.
        await session.executeScript(catchDownloads);
        return driverPage(session);
      },
      async close() {
        await session.quit().catch(() => {});
        stopAll();
      },
    };
  } catch (error) {
    stopAll();
    throw error;
  }
}

const kKeys = {Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Delete: Key.DELETE, Tab: Key.TAB,
  Shift: Key.SHIFT, Control: Key.CONTROL, ArrowDown: Key.ARROW_DOWN, ArrowUp: Key.ARROW_UP};

function driverPage(session) {
  return {
    evaluate: (fn, arg) => session.executeScript(fn, arg),
    addScript: (source) => session.executeScript(source),
    clickAt: (x, y) => session.actions()
        .move({x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT}).click().perform(),
    type: (text) => session.actions().sendKeys(text).perform(),
    // "Shift+Tab" as Playwright takes it: the modifiers held while the last key is pressed.
    press(key) {
      const [last, ...held] = key.split('+').reverse().map((k) => kKeys[k] ?? k);
      const actions = session.actions();
      for (const modifier of held) actions.keyDown(modifier);
      actions.sendKeys(last);
      for (const modifier of held.reverse()) actions.keyUp(modifier);
      return actions.perform();
    },
    // Element Send Keys gives a file input its files by path; the "..." would open the
    // browser's own dialog, which no driver answers here.
    chooseFile: async (path) => (await session.findElement(By.css('#pickInput'))).sendKeys(path),
    // Several files to a multiple input: their paths, one a line.
    setFiles: async (selector, paths) =>
      (await session.findElement(By.css(selector))).sendKeys(paths.join('\n')),
  };
}
