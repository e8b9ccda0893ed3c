// node web_bench.mjs SITE WORK CONVERT_ONCE ROUNDS: the browser edition's figures in headless
// Chromium, with a fresh persistent profile in WORK (the origin's private file system only
// works in one). Per round, interleaved: the conversion of WORK/1g.pcm into a private folder,
// the same worker reading the same File once through File.stream() and dropping the bytes (the
// floor: what any page must spend to read it), and the native convert_once on the same file.
// Then the renderer's peak memory while it converts WORK/64m.pcm, 1g.pcm and 3g.pcm, and, on the
// site's own page in a fresh profile, the time from navigation start until the engine answers.
// Prints one line per figure, then the targets with PASS or MISS.
import {spawnSync} from 'node:child_process';
import {mkdirSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';

import {chromium} from '../web/node_modules/playwright-core/index.mjs';
// The same site, server and browser as the tests drive.
import {chromiumArgs, serve} from '../tests/web/harness.mjs';

const [site, work, convertOnce, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const mib = (bytes) => bytes / (1 << 20);


// The resident memory of the browser's page renderers (the page and its workers live there),
// summed from /proc: the processes under the browser that runs on this profile.
function rendererBytes(profile) {
  const procs = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      // A process the zygote forked has its arguments in one string.
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const ppid = stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1];
      procs.set(pid, {cmdline, ppid});
    } catch {
      // Gone meanwhile.
    }
  }
  const browser = [...procs].find(([, p]) =>
    p.cmdline.includes(`--user-data-dir=${profile}`) &&
      !p.cmdline.some((a) => a.startsWith('--type=')))?.[0];
  let total = 0;
  for (const [pid, p] of procs) {
    // The browser's own user interface has a renderer too, no page's.
    if (!p.cmdline.includes('--type=renderer') || p.cmdline.includes('--top-chrome-webui')) {
      continue;
    }
    let up = p.ppid;
    while (up && up !== browser && procs.has(up)) up = procs.get(up).ppid;
    if (up !== browser) continue;
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (rss) total += Number(rss[1]) * 1024;
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

// The highest renderer memory while action runs, sampled every 100 ms.
async function peakDuring(profile, action) {
  let peak = rendererBytes(profile);
  const timer = setInterval(() => {
    peak = Math.max(peak, rendererBytes(profile));
  }, 100);
  try {
    const result = await action();
    peak = Math.max(peak, rendererBytes(profile));
    return {peak, result};
  } finally {
    clearInterval(timer);
  }
}

const server = await serve();
const profile = join(work, 'profile');
const context = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/lib/chromium/chromium',
  headless: true,
  args: chromiumArgs,
});
// A bare page of the site's origin, with the site's headers, that holds the engine alone and a
// file input: what is measured is the engine, not the window around it.
const headers = JSON.parse(readFileSync(join(site, 'headers.json'), 'utf8'));
const benchUrl = new URL('bench.html', server.url).href;
await context.route(benchUrl, (route) => route.fulfill({
  status: 200,
  headers: {...headers, 'Content-Type': 'text/html; charset=utf-8'},
  body: '<!DOCTYPE html><title>bench</title><input type="file" id="input">',
}));
const page = context.pages()[0] ?? (await context.newPage());

// Starts the engine on the bare page, with a folder of the private file system for its outputs.
async function startEngine() {
  await page.goto(benchUrl);
  await page.evaluate(async () => {
    const {startEngine} = await import(new URL('engine.js', location.href).href);
    const engine = await startEngine();
    const opfs = await navigator.storage.getDirectory();
    const out = await opfs.getDirectoryHandle('bench-out', {create: true});
    await engine.chooseFolder(out);
    window.bench = {engine, out};
  });
}

// The site's own page, visited count times in a browser of a fresh profile of its own (the
// first visit installs the service worker, the later ones load through it): for each, the time
// from navigation start until its engine has answered its first call, as the page marks it.
async function pageAnswerTimes(count) {
  const browser = await chromium.launchPersistentContext(join(work, 'visits-profile'), {
    executablePath: '/usr/lib/chromium/chromium',
    headless: true,
    args: chromiumArgs,
  });
  try {
    const visitor = browser.pages()[0] ?? (await browser.newPage());
    const times = [];
    for (let i = 0; i < count; ++i) {
      await visitor.goto(server.url);
      await visitor.waitForFunction(() => performance.getEntriesByName('engine-answered').length);
      times.push(await visitor.evaluate(
          () => performance.getEntriesByName('engine-answered')[0].startTime));
    }
    return times;
  } finally {
    await browser.close();
  }
}

// Gives the page the file through its input, mounted for the engine.
async function chooseInput(path) {
  await page.setInputFiles('#input', path);
  await page.evaluate(async () => {
    const file = document.querySelector('#input').files[0];
    window.bench.file = file;
    window.bench.input = (await window.bench.engine.chooseInput({file})).path;
  });
}

// One conversion into the private folder, timed in the page; the output is checked for its
// size and removed outside the timing.
function convertInPage() {
  return page.evaluate(async () => {
    const {engine, input, file, out} = window.bench;
    const started = performance.now();
    const {error} = await engine.convert({input, raw: false, frequency: '16'});
    const seconds = (performance.now() - started) / 1000;
    if (error) throw new Error(`the conversion failed: ${error}`);
    const names = [];
    for await (const name of out.keys()) names.push(name);
    if (names.length !== 1) throw new Error(`the folder holds ${names.join(', ')}`);
    const written = await (await out.getFileHandle(names[0])).getFile();
    if (written.size !== 44 + Math.floor(file.size / 2)) {
      throw new Error(`${names[0]}: ${written.size} bytes`);
    }
    await out.removeEntry(names[0]);
    return seconds;
  });
}

function floorInPage() {
  return page.evaluate(async () => {
    const started = performance.now();
    await window.bench.engine.measureReadFloor(window.bench.file);
    return (performance.now() - started) / 1000;
  });
}

function convertNatively(input) {
  const out = join(work, 'out');
  rmSync(out, {recursive: true, force: true});
  mkdirSync(out);
  const started = process.hrtime.bigint();
  const run = spawnSync(convertOnce, [input, `${out}/`, 'wav', '16']);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  if (run.status !== 0) throw new Error(`convert_once: ${run.stderr}`);
  rmSync(out, {recursive: true, force: true});
  return seconds;
}

try {
  await startEngine();
  const atRest = rendererBytes(profile);
  const big = join(work, '1g.pcm');
  await chooseInput(big);
  const rows = [];
  let peak1g = 0;
  let floorPeak = 0;
  for (let i = 0; i < rounds; ++i) {
    const converted = await peakDuring(profile, convertInPage);
    peak1g = Math.max(peak1g, converted.peak);
    const floor = await peakDuring(profile, floorInPage);
    floorPeak = Math.max(floorPeak, floor.peak);
    rows.push({convert: converted.result, floor: floor.result, native: convertNatively(big)});
  }

  const peaks = {'1 GiB': peak1g};
  for (const [label, file] of [['64 MiB', '64m.pcm'], ['3 GiB', '3g.pcm']]) {
    await chooseInput(join(work, file));
    peaks[label] = (await peakDuring(profile, convertInPage)).peak;
  }

  const ready = await pageAnswerTimes(rounds);
  const ratio = median(rows.map((r) => r.convert / r.floor));
  const peak = Math.max(...Object.values(peaks));
  const slowest = Math.max(...ready);
  const fmt = (v, d = 3) => v.toFixed(d);
  console.log(`1 GiB, into a private folder  convert ${fmt(median(rows.map((r) => r.convert)))} s` +
      ` | floor ${fmt(median(rows.map((r) => r.floor)))} s, convert / floor ${fmt(ratio)}` +
      ` | native convert_once ${fmt(median(rows.map((r) => r.native)))} s,` +
      ` convert / native ${fmt(median(rows.map((r) => r.convert / r.native)))} (${rounds} rounds)`);
  console.log('renderer peak memory: ' +
      ['64 MiB', '1 GiB', '3 GiB'].map((k) => `${fmt(mib(peaks[k]), 0)} MiB at ${k}`).join(', ') +
      ` (${fmt(mib(atRest), 0)} MiB with the engine up before any conversion,` +
      ` ${fmt(mib(floorPeak), 0)} MiB at most while the floor reads 1 GiB)`);
  // One round has no later visit to take the median of.
  const later = ready.length > 1 ?
      `${fmt(median(ready.slice(1)), 0)} ms later (median of ${ready.length - 1}), ` :
      '';
  console.log(`the page's engine answering after ${fmt(ready[0], 0)} ms on the first visit, ` +
      `${later}from navigation start`);
  const verdict = (ok) => (ok ? 'PASS' : 'MISS');
  console.log(`targets: convert / floor at most 1.5 ${verdict(ratio <= 1.5)}; ` +
      `renderer peak under 300 MiB at every size ${verdict(mib(peak) < 300)}; ` +
      `first answer within 1000 ms of navigation start ${verdict(slowest <= 1000)}`);
} finally {
  await context.close();
  server.stop();
}
