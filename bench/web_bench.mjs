// node web_bench.mjs SITE WORK CONVERT_ONCE ROUNDS: the browser edition's figures in every
// engine that can be driven here (web_engines.mjs), each against its own floor in the same run:
// the same worker reading the same Files once and dropping the bytes. WORK holds the inputs
// (1g.pcm, many/, cd/). For Chromium on the shared and the direct path, Firefox ESR and
// WebKitGTK, each in a fresh profile: the conversion of 1 GiB, interleaved with its floor and the
// native convert_once in every round; 2,500 files of 2 KiB as one batch, and the CD's 234 files
// as one, both downloaded as one zip (the CD's interleaved with its floor); the browser's memory
// while it converts 1 GiB; and, on the site's own page, the time from navigation start until the
// engine answers. Prints one line per row, with each target's PASS or MISS, or why the row
// could not be measured. ROUNDS_SLOW, where given, is the rounds of the engines that take long.
import {spawnSync} from 'node:child_process';
import {cpSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync}
  from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {serve} from '../tests/web/harness.mjs';
import {memoryDuring} from './web_memory.mjs';
import {kEngineNames, launchEngine} from './web_engines.mjs';

const [site, work, convertOnce, roundsText] = process.argv.slice(2);
const rounds = Number(roundsText);
const slowRounds = Number(process.env.ROUNDS_SLOW || rounds);
const here = dirname(fileURLToPath(import.meta.url));

// What is measured, in order; the direct path of Chromium forced on the bench page, its start-up
// on a site served without the isolation headers, where the page picks that path by itself.
// ENGINES, where given, picks some by their ids.
const kRuns = [
  {id: 'chromium', engine: 'chromium', rounds},
  {id: 'chromium-direct', engine: 'chromium', forcePath: 'direct', rounds, plainSite: true},
  {id: 'firefox', engine: 'firefox', rounds},
  {id: 'webkit', engine: 'webkit', rounds: slowRounds},
].filter(({id}) => !process.env.ENGINES || process.env.ENGINES.split(/[ ,]+/).includes(id));
const kVisits = 5;
const kSettleMs = 3000;
// Engines whose start-up has a target; WebKitGTK's is only measured.
const kStartTargetMs = {chromium: 1000, firefox: 1000};
const kMemoryAboveIdle = 300 * (1 << 20);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const mib = (bytes) => (bytes / (1 << 20)).toFixed(0);
const fmt = (v, d = 3) => v.toFixed(d);
const verdict = (ok) => (ok ? 'PASS' : 'MISS');
const roundsSaid = (n) => `${n} round${n === 1 ? '' : 's'}` +
    (n < rounds ? `, fewer than ${rounds} to keep the whole run within its time` : '');

const inputs = {
  big: join(work, '1g.pcm'),
  many: readdirSync(join(work, 'many')).sort().map((name) => join(work, 'many', name)),
  cd: readdirSync(join(work, 'cd')).sort().map((name) => join(work, 'cd', name)),
};
const bytesOf = (paths) => paths.reduce((sum, path) => sum + statSync(path).size, 0);
const sizeSaid = (bytes) =>
  bytes >= 1 << 30 ? `${+(bytes / (1 << 30)).toFixed(2)} GiB` :
  bytes >= 1 << 20 ? `${+(bytes / (1 << 20)).toFixed(2)} MiB` : `${+(bytes / 1024).toFixed(2)} KiB`;
const bigSaid = sizeSaid(bytesOf([inputs.big]));

// Two copies of the site with the bench page beside its files: one with the site's headers, one
// without the two that give a page shared memory.
function siteCopy(name, dropIsolation) {
  const copy = join(work, name);
  rmSync(copy, {recursive: true, force: true});
  cpSync(site, copy, {recursive: true});
  cpSync(join(here, 'web_page.js'), join(copy, 'bench.js'));
  writeFileSync(join(copy, 'bench.html'), '<!DOCTYPE html><title>bench</title>' +
      '<input type="file" id="big"><input type="file" id="many" multiple>' +
      '<input type="file" id="cd" multiple><p id="progress"></p>' +
      '<script type="module" src="bench.js"></script>\n');
  if (dropIsolation) {
    const headersFile = join(copy, 'headers.json');
    const headers = JSON.parse(readFileSync(headersFile, 'utf8'));
    delete headers['Cross-Origin-Opener-Policy'];
    delete headers['Cross-Origin-Embedder-Policy'];
    writeFileSync(headersFile, JSON.stringify(headers));
  }
  return copy;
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

// A call of the bench page's window.bench.
const call = (browser, name, ...args) =>
  browser.evaluate(([n, a]) => window.bench[n](...a), [name, args]);

// Prints a row's line, or why it could not be measured.
async function row(label, measure) {
  try {
    console.log(`${label}: ${await measure()}`);
  } catch (error) {
    console.log(`${label}: not measured: ${String(error?.message ?? error).split('\n')[0]}`);
  }
}

async function bigRow(browser, path, n) {
  const times = [];
  for (let i = 0; i < n; ++i) {
    times.push({
      convert: await call(browser, 'convert', 'big'),
      floor: await call(browser, 'readFloor', 'big'),
      native: convertNatively(inputs.big),
    });
  }
  const ratio = median(times.map((t) => t.convert / t.floor));
  const limit = path === 'shared' ? 1.5 : 2;
  return `convert ${fmt(median(times.map((t) => t.convert)))} s` +
      ` | floor ${fmt(median(times.map((t) => t.floor)))} s, convert / floor ${fmt(ratio)}` +
      ` | native convert_once ${fmt(median(times.map((t) => t.native)))} s,` +
      ` convert / native ${fmt(median(times.map((t) => t.convert / t.native)))}` +
      ` (${roundsSaid(n)}) | target: convert / floor at most ${limit} ${verdict(ratio <= limit)}`;
}

async function manyRow(browser, n) {
  const times = [];
  for (let i = 0; i < n; ++i) times.push(await call(browser, 'batch', 'many'));
  const count = inputs.many.length;
  const perFile = median(times.map((t) => t * 1000 / count));
  return `${fmt(perFile, 2)} ms a file, ${fmt(median(times))} s in all` +
      ` (${roundsSaid(n)}) | target: at most 5 ms a file ${verdict(perFile <= 5)}`;
}

async function cdRow(browser, n) {
  const times = [];
  for (let i = 0; i < n; ++i) {
    times.push({
      convert: await call(browser, 'batch', 'cd'),
      floor: await call(browser, 'readFloor', 'cd'),
    });
  }
  const ratio = median(times.map((t) => t.convert / t.floor));
  return `convert ${fmt(median(times.map((t) => t.convert)))} s` +
      ` | floor ${fmt(median(times.map((t) => t.floor)))} s, convert / floor ${fmt(ratio)}` +
      ` (${roundsSaid(n)}) | target: convert / floor at most 1.5 ${verdict(ratio <= 1.5)}`;
}

// The sum of the browser's processes' memory while it converts 1 GiB, above what they held
// with the engine up and the input chosen just before. The direct path keeps its output until
// the run ends (and the sample after it), so its target allows for the output's size.
async function memoryRow(browser, path) {
  await call(browser, 'dropDownload');
  const {idle, peak, processes} =
      await memoryDuring(browser.processes, () => call(browser, 'convert', 'big', {hold: true}));
  await call(browser, 'dropDownload');
  const above = peak - idle;
  const output = 44 + Math.floor(statSync(inputs.big).size / 2);
  const limit = path === 'shared' ? kMemoryAboveIdle : output + kMemoryAboveIdle;
  const limitSaid = path === 'shared' ? '300 MiB' : `the output's ${mib(output)} MiB + 300 MiB`;
  return `peak ${mib(peak)} MiB, idle ${mib(idle)} MiB, ${mib(above)} MiB above idle` +
      ` (PSS of all ${processes} processes) | target: at most ${limitSaid} above idle` +
      ` ${verdict(above <= limit)}`;
}

// The time from navigation start until the page marks its engine's answer, and the path it
// took, on the site's own page; with waitOffline, answered once its service worker has taken
// the site.
async function visit(browser, url, waitOffline) {
  await browser.goto(url);
  const deadline = Date.now() + 30000;
  for (;;) {
    const seen = await browser.evaluate(() => ({
      answered: performance.getEntriesByName('engine-answered')[0]?.startTime ?? null,
      path: document.documentElement.dataset.conversionPath ?? null,
    }));
    if (seen.answered !== null && seen.path !== null) {
      if (waitOffline) {
        // Until the service worker has taken the page (a browser that keeps none here is given
        // 10 s), and then the settling a user's later visit comes after: WebKitGTK, visited again
        // at once, takes over a second more to answer.
        await browser.evaluate(async () => {
          for (let i = 0; i < 500 && !navigator.serviceWorker?.controller; ++i) {
            await new Promise((resolve) => setTimeout(resolve, 20));
          }
          return null;
        });
        await new Promise((resolve) => setTimeout(resolve, kSettleMs));
      }
      return seen;
    }
    if (Date.now() > deadline) throw new Error(`${url}: the engine did not answer in 30 s`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// kVisits browsers each in a fresh profile, each visiting the page twice: the first visit, and a
// later one once the first has installed the service worker and settled.
async function startRow(engine, url) {
  const first = [];
  const later = [];
  for (let i = 0; i < kVisits; ++i) {
    const profile = join(work, `visits-${engine}-${i}`);
    const browser = await launchEngine(engine, profile);
    try {
      first.push(await visit(browser, url, true));
      later.push(await visit(browser, url, false));
    } finally {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    }
  }
  const paths = (visits) => [...new Set(visits.map((v) => v.path))].join(', ');
  const firstMs = median(first.map((v) => v.answered));
  const laterMs = median(later.map((v) => v.answered));
  const limit = kStartTargetMs[engine];
  const target = limit === undefined ? 'no target, measured only' :
      `target: within ${limit} ms ${verdict(firstMs <= limit && laterMs <= limit)}`;
  return `first visit ${fmt(firstMs, 0)} ms (${paths(first)} path), later visit` +
      ` ${fmt(laterMs, 0)} ms (${paths(later)} path), from navigation start` +
      ` (medians of ${kVisits} fresh profiles) | ${target}`;
}

async function benchEngine({engine, forcePath, rounds: n, plainSite}, servers) {
  const name = kEngineNames[engine];
  const profile = join(work, `profile-${engine}`);
  rmSync(profile, {recursive: true, force: true});
  let label = name;
  let browser;
  try {
    browser = await launchEngine(engine, profile);
    await browser.goto(new URL('bench.html', servers.isolated.url).href);
    await browser.setFiles('#big', [inputs.big]);
    await browser.setFiles('#many', inputs.many);
    await browser.setFiles('#cd', inputs.cd);
    const {path: taken, lacks} = await call(browser, 'start', forcePath ?? null);
    const why = forcePath ? 'forced' : lacks.join(', ');
    label = `${name}, ${taken} path${why ? ` (${why})` : ''}`;
    await call(browser, 'useFolder', taken === 'shared');
    const where = taken === 'shared' ? 'into a private folder' : 'as a download';
    await row(`${label}, memory at ${bigSaid} ${where}`, () => memoryRow(browser, taken));
    await row(`${label}, ${bigSaid} ${where}`, () => bigRow(browser, taken, n));
    await call(browser, 'useFolder', false);
    await row(`${label}, ${inputs.many.length} files of` +
        ` ${sizeSaid(bytesOf(inputs.many) / inputs.many.length)} as one zip`,
        () => manyRow(browser, n));
    const cdBytes = bytesOf(inputs.cd);
    await row(`${label}, the CD's ${inputs.cd.length} files (${fmt(cdBytes / 1e6, 0)} MB)` +
        ' as one zip', () => cdRow(browser, n));
  } catch (error) {
    console.log(`${label}: not measured: ${String(error?.message ?? error).split('\n')[0]}`);
  } finally {
    await browser?.close().catch(() => {});
    rmSync(profile, {recursive: true, force: true});
  }
  const served = plainSite ? servers.plain : servers.isolated;
  const siteSaid = plainSite ? 'served without the isolation headers' : 'served with its headers';
  await row(`${name}, the site's own page ${siteSaid}, start-up`, () => startRow(engine, served.url));
}

const servers = {
  isolated: await serve(siteCopy('site-isolated', false)),
  plain: await serve(siteCopy('site-plain', true)),
};
console.log(`inputs: ${bigSaid}; ${inputs.many.length} files of` +
    ` ${sizeSaid(bytesOf(inputs.many) / inputs.many.length)}; the CD's shape,` +
    ` ${inputs.cd.length} files of ${fmt(bytesOf(inputs.cd) / 1e6, 0)} MB`);
try {
  for (const run of kRuns) {
    const started = Date.now();
    await benchEngine(run, servers);
    console.log(`(${kEngineNames[run.engine]}${run.forcePath ? `, ${run.forcePath}` : ''}: ` +
        `${fmt((Date.now() - started) / 1000, 0)} s)`);
  }
} finally {
  servers.isolated.stop();
  servers.plain.stop();
}
