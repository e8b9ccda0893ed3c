// The page is private and works offline: it reaches nothing but its own origin, and after one
// visit it loads and converts with the server gone and the browser offline.
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {after, before, test} from 'node:test';

import {answerMessageBox, download, engineReady, fixtureFolder, launch, makePcm, messageBoxesShown,
  nativeOutputs, openPage, pickFiles, pickFolder, readZip, serve} from './harness.mjs';

let fixtures;

before(() => {
  fixtures = fixtureFolder();
  fixtures.write('cd/001.PCM', makePcm(1001, 1));
  fixtures.write('cd/002.PCM', makePcm(64, 2));
});

after(() => {
  fixtures?.remove();
});

// Converts one file through the main window and checks the download against pcm2wav's.
async function convertsOneFile(page) {
  const input = fixtures.write('one/005.PCM', makePcm(5000, 5));
  await pickFiles(page, input);
  await page.waitForFunction(
      () => document.querySelector('#frm_Main #dfInput').value === '005.PCM');
  const converted = await download(page, () => page.locator('#frm_Main #pb_Convert').click());
  assert.deepEqual(converted, {name: '005.wav', bytes: nativeOutputs([input]).files['005.wav']});
  assert.deepEqual(await messageBoxesShown(page), []);
}

test('no request leaves the page\'s origin, whatever the page is used for', async () => {
  const server = await serve();
  const context = await launch();
  try {
    const seen = [];
    const offOrigin = [];
    context.on('request', (r) => seen.push(r.url()));
    // Anything for another origin is stopped here as well as recorded.
    await context.route('**/*', (route) => {
      const url = route.request().url();
      if (new URL(url).origin === server.origin) return route.continue();
      offOrigin.push(url);
      return route.abort();
    });
    const page = await openPage(context, server.url);
    await convertsOneFile(page);
    const zip = await download(page, () => pickFolder(page, join(fixtures.path, 'cd')));
    await answerMessageBox(page);
    assert.deepEqual(readZip(zip.bytes).map((e) => e.name), ['001.wav', '002.wav']);
    for (const [button, window] of [['pb_Help', 'frm_About'], ['pb_List', 'frm_List']]) {
      await page.locator(`#frm_Main #${button}`).click();
      await page.locator(`#${window}-pb_Exit`).click();
    }
    await page.reload();
    await engineReady(page);

    assert.deepEqual(offOrigin, []);
    const elsewhere = seen.filter((url) => !/^(blob|data):/.test(url) &&
        new URL(url).origin !== server.origin);
    assert.deepEqual(elsewhere, []);
    // What was seen is the page's own loading, so the checks above saw real traffic.
    for (const file of ['index.html', 'main.js', 'engine.js', 'pcm_web.wasm']) {
      assert.ok(seen.some((url) => new URL(url).pathname.endsWith(file) ||
          (file === 'index.html' && new URL(url).pathname === '/')), file);
    }
  } finally {
    await context.close();
    server.stop();
  }
});

test('after one visit the page loads and converts offline', async () => {
  const server = await serve();
  const context = await launch();
  try {
    const page = await openPage(context, server.url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    server.stop();
    await context.setOffline(true);
    await page.reload();
    await engineReady(page);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    await convertsOneFile(page);
  } finally {
    await context.close();
    server.stop();
  }
});
