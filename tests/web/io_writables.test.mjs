// A picked folder's outputs go through writables, which Chromium keeps in a file of their own
// until close(). No test can pick a folder, so a private folder is written the same way here
// (the engine's privateFolderWrites: false): the output replaces an earlier file of its name
// whole, equal to pcm2wav's, and a page closed while it writes leaves the earlier file whole.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {clearPrivateFolder, digestOf, fixtureFolder, launch, makePcm, nativeOutputs,
  readPrivateFolder, serve, writePrivateFile} from './harness.mjs';

const kFolder = 'writables';

let server;
let context;
let fixtures;

before(async () => {
  server = await serve();
  context = await launch();
  fixtures = fixtureFolder();
});

after(async () => {
  await context?.close();
  server?.stop();
  fixtures?.remove();
});

// A page whose engine writes the private folder through writables, with a file input.
async function writablesPage() {
  const page = await context.newPage();
  await page.goto(server.url);
  await page.evaluate(async (folder) => {
    const {startEngine} = await import(new URL('engine.js', location.href).href);
    window.ioEngine = await startEngine({privateFolderWrites: false});
    const opfs = await navigator.storage.getDirectory();
    await window.ioEngine.chooseFolder(await opfs.getDirectoryHandle(folder, {create: true}));
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'ioPick';
    document.body.append(input);
  }, kFolder);
  return page;
}

// Starts the conversion of path into the folder: the promise of the engine's answer.
async function startConversion(page, path) {
  await page.setInputFiles('#ioPick', path);
  await page.evaluate(() => {
    window.ioAnswer = (async () => {
      const file = document.getElementById('ioPick').files[0];
      const {path} = await window.ioEngine.chooseInput({file});
      return window.ioEngine.convert({input: path, raw: false, frequency: '16'});
    })();
  });
  return page.evaluate(() => window.ioAnswer);
}

const earlier = Buffer.from('an earlier 001.wav, to stay whole');

test('the output replaces an earlier file of its name whole', async () => {
  const page = await writablesPage();
  await clearPrivateFolder(page, kFolder);
  await writePrivateFile(page, kFolder, '001.wav', earlier);
  const input = fixtures.write('whole/001.PCM', makePcm(20 << 20, 1));
  assert.deepEqual(await startConversion(page, input), {});
  assert.deepEqual(await readPrivateFolder(page, kFolder),
      {'001.wav': digestOf(nativeOutputs([input]).files['001.wav'])});
  await page.close();
});

test('a page closed while the output is written leaves the earlier file whole', async () => {
  let page = await writablesPage();
  await clearPrivateFolder(page, kFolder);
  await writePrivateFile(page, kFolder, '001.wav', earlier);
  const input = fixtures.write('closed/001.PCM', makePcm(256 << 20, 2));
  const usage = () => page.evaluate(async () => (await navigator.storage.estimate()).usage);
  const before = await usage();
  const answer = startConversion(page, input).catch(() => 'closed');
  // Closed once the output is being written, which the origin's usage shows (a writable's
  // bytes count there as they come), and long before its 128 MiB are all written.
  for (let i = 0; i < 2000 && await usage() < before + (4 << 20); ++i) {
    await page.waitForTimeout(5);
  }
  await page.close({runBeforeUnload: false});
  assert.equal(await answer, 'closed', 'the conversion ended before the page was closed');
  page = await context.newPage();
  await page.goto(server.url);
  assert.deepEqual(await readPrivateFolder(page, kFolder), {'001.wav': digestOf(earlier)});
  await page.close();
});
