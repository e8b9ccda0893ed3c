// What the browser edition's tests share: the built site served on 127.0.0.1, Debian's Chromium
// headless in a profile of its own, the page driven as a user drives it, fixtures, and the
// native pcm2wav whose bytes every output must equal.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import {createHash, webcrypto} from 'node:crypto';
import {mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {createInterface} from 'node:readline';
import {after, afterEach, before} from 'node:test';
import {fileURLToPath} from 'node:url';

import {chromium} from '../../web/node_modules/playwright-core/index.mjs';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const site = join(root, 'build-web', 'site');
export const pcm2wav = join(root, 'build-release', 'cli', 'pcm2wav');

// Headless as root needs no sandbox; the rest keeps the browser from reaching any network of
// its own, so that every request seen is the page's.
export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// serve(folder): the site (or a copy of it) on a free port of 127.0.0.1, through the server the
// project ships, with the headers of the folder's headers.json.
export async function serve(folder = site) {
  const server = spawn(process.execPath, [join(root, 'web', 'serve.mjs'), folder, '0'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const lines = createInterface({input: server.stdout});
  const url = await new Promise((resolve, reject) => {
    server.once('exit', (code) => reject(new Error(`serve.mjs exited with ${code}`)));
    lines.on('line', (line) => {
      const m = /^serving (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
      if (m) resolve(m[1]);
    });
  });
  server.removeAllListeners('exit');
  return {
    url,
    origin: new URL(url).origin,
    stop() {
      server.kill();
    },
  };
}

// launch(args): Chromium with a fresh persistent profile, the only kind in which the origin's
// private file system works, and args beside the harness's own; the profile goes when the
// browser closes.
export async function launch(args = []) {
  const profile = mkdtempSync(join(tmpdir(), 'pcm-web-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/lib/chromium/chromium',
    headless: true,
    args: [...chromiumArgs, ...args],
    acceptDownloads: true,
    viewport: {width: 1024, height: 768},
  });
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    rmSync(profile, {recursive: true, force: true});
  };
  return context;
}

// openPage(context, url): the page, once its engine answers.
export async function openPage(context, url) {
  const page = context.pages()[0] ?? (await context.newPage());
  // Every action here takes milliseconds: a page that stopped taking input fails soon.
  page.setDefaultTimeout(10000);
  await page.goto(url);
  await engineReady(page);
  return page;
}

// pageSuite(opened): what a suite of the main window's cases needs around them. Before them:
// the site served, the browser started, a folder for fixtures and the page open with its
// engine up, handed to opened({server, context, fixtures, page}); after each, no message box
// left for the next; after all, everything stopped and removed.
export function pageSuite(opened) {
  let server;
  let context;
  let fixtures;
  let page;
  before(async () => {
    server = await serve();
    context = await launch();
    fixtures = fixtureFolder();
    page = await openPage(context, server.url);
    opened({server, context, fixtures, page});
  });
  afterEach(async () => {
    if (!page.isClosed()) await dismissMessageBoxes(page);
  });
  after(async () => {
    await context?.close();
    server?.stop();
    fixtures?.remove();
  });
}

// engineReady(page): waits until the page takes input: its main window shown, and the wait
// cursor it shows until its engine is up gone.
export async function engineReady(page) {
  await page.locator('#frm_Main').waitFor({state: 'visible'});
  await page.waitForFunction(() => document.readyState === 'complete' &&
      getComputedStyle(document.documentElement).cursor !== 'wait');
}

// The state of one control as the user sees it; the element with the layout's name may be the
// form control itself or hold it.
export async function controlState(page, selector) {
  return page.locator(selector).evaluate((el) => {
    const input = el.matches('input, button, textarea, select') ?
        el :
        el.querySelector('input, button, textarea, select');
    return {
      value: input?.value ?? null,
      checked: input?.checked ?? null,
      disabled: input ? input.disabled : null,
      visible: el.checkVisibility({visibilityProperty: true}),
      text: el.textContent,
    };
  });
}

// Each widget's box in a .ui file, in its 120 pixels per inch, the top widget's first.
const geometry = new RegExp('<property name="geometry"><rect><x>(-?\\d+)</x><y>(-?\\d+)</y>' +
    '<width>(\\d+)</width><height>(\\d+)</height></rect>');
function layoutOf(uiFile) {
  const xml = readFileSync(join(root, 'resources', uiFile), 'utf8');
  const boxes = [];
  // A widget's own geometry comes before any widget inside it.
  for (const chunk of xml.split('<widget ').slice(1)) {
    const name = /^class="[^"]*" name="([^"]+)"/.exec(chunk)[1];
    const m = geometry.exec(chunk);
    if (m) boxes.push({name, x: +m[1], y: +m[2], width: +m[3], height: +m[4]});
  }
  return boxes;
}

const toCss = (v) => Math.round(v * 96 / 120);

// Every control's box as laid out, relative to the client area it is placed in.
async function boxesIn(page, windowId, names) {
  return page.evaluate(([id, controls]) => controls.map((name) => {
    const el = document.querySelector(`#${id} [data-name="${name}"]`);
    if (!el) return {name, missing: true};
    const r = el.getBoundingClientRect();
    const area = el.offsetParent;
    const a = area.getBoundingClientRect();
    const round = (v) => Math.round(v * 100) / 100;
    return {
      name,
      x: round(r.left - a.left - area.clientLeft),
      y: round(r.top - a.top - area.clientTop),
      width: round(r.width),
      height: round(r.height),
      areaWidth: area.clientWidth,
      areaHeight: area.clientHeight,
    };
  }), [windowId, names]);
}

// checkLayout(page, uiFile, windowId): every control of the window in the page is at its place
// in the .ui file, each value scaled to 96 pixels per inch, and so is its client area's size.
export async function checkLayout(page, uiFile, windowId) {
  const [top, ...controls] = layoutOf(uiFile);
  assert.ok(controls.length > 0, uiFile);
  const boxes = await boxesIn(page, windowId, controls.map((c) => c.name));
  for (const [i, c] of controls.entries()) {
    assert.deepEqual(boxes[i], {
      name: c.name,
      x: toCss(c.x),
      y: toCss(c.y),
      width: toCss(c.width),
      height: toCss(c.height),
      areaWidth: toCss(top.width),
      areaHeight: toCss(top.height),
    }, `${windowId} ${c.name}`);
  }
}

// Clicks the middle of a control's box, as a user does: whatever is on top there (a radio
// button's label over its box) takes the click.
export async function clickBox(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// Chooses files (or one folder) through the page's own hidden inputs, as its pickers do.
export async function pickFiles(page, paths) {
  await page.setInputFiles('#pickInput', paths);
}
export async function pickFolder(page, folder) {
  await page.setInputFiles('#pickFolder', folder);
}

// Drops files from disk at x, y (the main window's middle unless given), as Chromium gets
// them from the desktop: through the DevTools protocol, which Playwright's own drags lack.
export async function dropFromDisk(page, paths, x = null, y = null) {
  if (x === null) {
    const box = await page.locator('#frm_Main').boundingBox();
    [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  }
  const cdp = await page.context().newCDPSession(page);
  try {
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await cdp.send('Input.dispatchDragEvent',
          {type, x, y, data: {items: [], files: paths, dragOperationsMask: 1}});
    }
  } finally {
    await cdp.detach();
  }
}

// download(page, action): runs action and gives the download it starts, as {name, bytes}.
export async function download(page, action, timeout = 120000) {
  const [file] = await Promise.all([page.waitForEvent('download', {timeout}), action()]);
  const failure = await file.failure();
  if (failure) throw new Error(`download ${file.suggestedFilename()} failed: ${failure}`);
  return {name: file.suggestedFilename(), bytes: readFileSync(await file.path())};
}

// The message box on screen (error report or summary): its text, and OK pressed.
export async function answerMessageBox(page) {
  const box = page.locator('.msgbox[role="alertdialog"]');
  await box.waitFor({state: 'visible', timeout: 120000});
  const text = await box.locator('.msgbox-text').innerText();
  const stop = await box.locator('.msgbox-icon.stop').count() > 0;
  await box.locator('.msgbox-ok').click();
  await box.waitFor({state: 'hidden'});
  return {text, stop};
}

// Waits until the page takes input again: its wait cursor gone, as a user sees it.
export async function takesInput(page) {
  await page.waitForFunction(() => getComputedStyle(document.documentElement).cursor !== 'wait');
}

// The texts of the message boxes on screen once the page takes input again: none after a
// conversion that worked.
export async function messageBoxesShown(page) {
  await takesInput(page);
  return page.locator('.msgbox[role="alertdialog"]:visible .msgbox-text').allInnerTexts();
}

// Answers the boxes a failed case left on screen, so that the next case starts at rest.
export async function dismissMessageBoxes(page) {
  const ok = page.locator('.msgbox[role="alertdialog"]:visible .msgbox-ok');
  while (await ok.count() > 0) await ok.first().click();
}

// A folder of the origin's private file system stands in for the one a user picks:
// showDirectoryPicker cannot be answered under automation, so the page's own call of it is
// answered with this folder's handle. Everything after the pick is the page's own code.
export async function standInFolderPicker(context, name) {
  await context.addInitScript((folder) => {
    window.showDirectoryPicker = async () => {
      const opfs = await navigator.storage.getDirectory();
      return opfs.getDirectoryHandle(folder, {create: true});
    };
  }, name);
}

// The files of a private folder as {name: {size, sha256}} ('folder' for a folder), digested
// in the page: outputs of hundreds of MiB are compared without carrying them out.
export async function readPrivateFolder(page, folder) {
  return page.evaluate(async (name) => {
    const opfs = await navigator.storage.getDirectory();
    const dir = await opfs.getDirectoryHandle(name, {create: true});
    const out = {};
    for await (const [entry, handle] of dir.entries()) {
      if (handle.kind !== 'file') {
        out[entry] = 'folder';
        continue;
      }
      const bytes = await (await handle.getFile()).arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      out[entry] = {
        size: bytes.byteLength,
        sha256: [...digest].map((b) => b.toString(16).padStart(2, '0')).join(''),
      };
    }
    return out;
  }, folder);
}
// The same of bytes here, for comparison.
export function digestOf(bytes) {
  return {size: bytes.length, sha256: createHash('sha256').update(bytes).digest('hex')};
}
export function digestsOf(files) {
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, digestOf(bytes)]));
}
export async function writePrivateFile(page, folder, name, bytes) {
  await page.evaluate(async ([folderName, fileName, data]) => {
    const opfs = await navigator.storage.getDirectory();
    const dir = await opfs.getDirectoryHandle(folderName, {create: true});
    const file = await dir.getFileHandle(fileName, {create: true});
    const out = await file.createWritable();
    await out.write(new Uint8Array(data));
    await out.close();
  }, [folder, name, [...bytes]]);
}
// Empties a private folder, which stays: the page may hold its handle as the chosen folder.
export async function clearPrivateFolder(page, folder) {
  await page.evaluate(async (name) => {
    const opfs = await navigator.storage.getDirectory();
    const dir = await opfs.getDirectoryHandle(name, {create: true});
    for (const entry of await Array.fromAsync(dir.keys())) {
      await dir.removeEntry(entry, {recursive: true});
    }
  }, folder);
}
export async function removePrivateFolder(page, folder) {
  await page.evaluate(async (name) => {
    const opfs = await navigator.storage.getDirectory();
    await opfs.removeEntry(name, {recursive: true});
  }, folder);
}

// Game files of any size: deterministic bytes, every byte value, no block repeating.
export function makePcm(size, seed = 1) {
  const words = new Uint32Array(Math.ceil(size / 4));
  let x = (seed * 2654435761) >>> 0 || 1;
  for (let i = 0; i < words.length; ++i) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    words[i] = x >>> 0;
  }
  return Buffer.from(words.buffer, 0, size);
}

// A temporary folder for one suite's fixtures, removed by its remove().
export function fixtureFolder() {
  const path = mkdtempSync(join(tmpdir(), 'pcm-web-fixtures-'));
  return {
    path,
    write(relative, bytes) {
      const file = join(path, relative);
      mkdirSync(dirname(file), {recursive: true});
      writeFileSync(file, bytes);
      return file;
    },
    remove() {
      rmSync(path, {recursive: true, force: true});
    },
  };
}

// What the native pcm2wav writes for the same inputs and options, as {name: bytes}, with its
// error lines; raw and rate as its --raw and --rate.
export function nativeOutputs(inputs, {raw = false, rate = null} = {}) {
  const out = mkdtempSync(join(tmpdir(), 'pcm-web-native-'));
  try {
    const args = ['--quiet', '--output', out];
    if (raw) args.push('--raw');
    if (rate !== null) args.push('--rate', rate);
    const run = spawnSync(pcm2wav, [...args, '--', ...inputs], {encoding: 'utf8'});
    if (run.error) throw run.error;
    const files = {};
    for (const name of readdirSync(out)) files[name] = readFileSync(join(out, name));
    return {files, errors: run.stderr, status: run.status};
  } finally {
    rmSync(out, {recursive: true, force: true});
  }
}

// The page's own engine module (pcm_web.js and its .wasm) in node, for the words it gives.
export async function pageModule() {
  // Its randomness is the Web Crypto global, which Node.js has as a global from 19 on only.
  globalThis.crypto ??= webcrypto;
  await import(join(site, 'pcm_web.js'));
  return globalThis.createPcmWeb({wasmBinary: readFileSync(join(site, 'pcm_web.wasm'))});
}

// The message pcm2wav gives for a failing input: its error line without the program and the path.
export function nativeMessage(input, options) {
  const {errors} = nativeOutputs([input], options);
  const prefix = `pcm2wav: ${input}: `;
  if (!errors.startsWith(prefix)) throw new Error(`pcm2wav said: ${errors}`);
  return errors.slice(prefix.length).trimEnd();
}

// What a real extractor (Info-ZIP's unzip) makes of a zip: {path: bytes} of every file it
// unpacks, by its path in the folder it unpacks into. It checks each entry's CRC-32 and fails
// on any fault of the zip.
export function unzipped(zip) {
  const work = mkdtempSync(join(tmpdir(), 'pcm-web-unzip-'));
  try {
    writeFileSync(join(work, 'in.zip'), zip);
    const out = join(work, 'out');
    const run = spawnSync('unzip', ['-qq', join(work, 'in.zip'), '-d', out], {encoding: 'utf8'});
    if (run.error) throw run.error;
    if (run.status !== 0) throw new Error(`unzip failed (${run.status}): ${run.stderr}`);
    const files = {};
    const walk = (folder, below) => {
      for (const entry of readdirSync(folder, {withFileTypes: true})) {
        const path = join(folder, entry.name);
        if (entry.isDirectory()) walk(path, `${below}${entry.name}/`);
        else files[below + entry.name] = readFileSync(path);
      }
    };
    walk(out, '');
    return files;
  } finally {
    rmSync(work, {recursive: true, force: true});
  }
}

// The entries of a downloaded zip as {names, files: {name: bytes}}, in their order, once a real
// extractor has unpacked it to the same files, and no name written twice.
export function zipEntries(zip) {
  const entries = readZip(zip);
  const files = Object.fromEntries(entries.map((e) => [e.name, e.bytes]));
  assert.equal(Object.keys(files).length, entries.length, 'a name written twice');
  assert.deepEqual(unzipped(zip), files);
  return {names: entries.map((e) => e.name), files};
}

// The entries of a zip as written by the page: stored, found through the central directory,
// Zip64 sizes and offsets where the plain fields are full. Each {name, bytes, modified}.
export function readZip(zip) {
  let end = zip.length - 22;
  while (end >= 0 && zip.readUInt32LE(end) !== 0x06054b50) --end;
  if (end < 0) throw new Error('not a zip: no end of central directory');
  let count = zip.readUInt16LE(end + 10);
  let at = zip.readUInt32LE(end + 16);
  const locator = end - 20;
  if (locator >= 0 && zip.readUInt32LE(locator) === 0x07064b50) {
    const end64 = Number(zip.readBigUInt64LE(locator + 8));
    count = Number(zip.readBigUInt64LE(end64 + 32));
    at = Number(zip.readBigUInt64LE(end64 + 48));
  }
  const entries = [];
  for (let i = 0; i < count; ++i) {
    if (zip.readUInt32LE(at) !== 0x02014b50) throw new Error('broken central directory');
    const method = zip.readUInt16LE(at + 10);
    const time = zip.readUInt16LE(at + 12);
    const date = zip.readUInt16LE(at + 14);
    let size = zip.readUInt32LE(at + 20);
    const nameLength = zip.readUInt16LE(at + 28);
    const extraLength = zip.readUInt16LE(at + 30);
    const commentLength = zip.readUInt16LE(at + 32);
    let local = zip.readUInt32LE(at + 42);
    const name = zip.toString('utf8', at + 46, at + 46 + nameLength);
    // Zip64: the full fields' values follow in order in the 0x0001 extra field.
    const extra = zip.subarray(at + 46 + nameLength, at + 46 + nameLength + extraLength);
    for (let e = 0; e + 4 <= extra.length; e += 4 + extra.readUInt16LE(e + 2)) {
      if (extra.readUInt16LE(e) !== 1) continue;
      let field = e + 4;
      if (zip.readUInt32LE(at + 24) === 0xffffffff) field += 8;
      if (size === 0xffffffff) {
        size = Number(extra.readBigUInt64LE(field));
        field += 8;
      }
      if (local === 0xffffffff) local = Number(extra.readBigUInt64LE(field));
    }
    if (method !== 0) throw new Error(`${name}: compressed (method ${method})`);
    const data = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const modified = new Date((date >> 9) + 1980, ((date >> 5) & 15) - 1, date & 31, time >> 11,
        (time >> 5) & 63, (time & 31) * 2);
    entries.push({name, bytes: zip.subarray(data, data + size), modified});
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}
