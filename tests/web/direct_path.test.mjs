// The page where the browser gives no shared memory, in Chromium, which has both paths: served
// by a host that sends none of the isolation headers (and whose service worker adds none), and
// on an address that is not secure. It starts at once, with no reload, converts every byte as
// pcm2wav does (a CD image's files too), downloads one output as itself and several as one
// zip, words a failure as the desktop does, and says that it cannot write into a folder.
import assert from 'node:assert/strict';
import {cpSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {writeCdImages} from './cd_images.mjs';
import {answerMessageBox, download, dropFromDisk, engineReady, fixtureFolder, launch, makePcm,
  messageBoxesShown, nativeMessage, nativeOutputs, pageModule, pickFiles, pickFolder, readZip,
  serve, site} from './harness.mjs';

// A name that is no secure origin, as a machine's address on a network is: Chromium takes it
// to this machine's 127.0.0.1, where the served site is.
const kInsecureHost = 'pcm.test';
const kIsolation = ['Cross-Origin-Opener-Policy', 'Cross-Origin-Embedder-Policy'];

let fixtures;
let context;
let rules;
let images;
const servers = [];

// A copy of the site as a host that cannot set the isolation headers serves it: its other
// headers kept, and its service worker adding none of the two either.
function unisolatedSite() {
  const copy = join(fixtures.path, 'site');
  cpSync(site, copy, {recursive: true});
  const headersFile = join(copy, 'headers.json');
  const headers = JSON.parse(readFileSync(headersFile, 'utf8'));
  for (const name of kIsolation) delete headers[name];
  writeFileSync(headersFile, JSON.stringify(headers));
  const workerFile = join(copy, 'service_worker.js');
  let worker = readFileSync(workerFile, 'utf8');
  for (const name of kIsolation) {
    const line = new RegExp(`\\s*"${name}": "[^"]*",?`);
    assert.match(worker, line, `the service worker adds ${name}`);
    worker = worker.replace(line, '');
  }
  writeFileSync(workerFile, worker);
  return copy;
}

before(async () => {
  fixtures = fixtureFolder();
  images = writeCdImages(fixtures);
  rules = await pageModule();
  context = await launch([`--host-resolver-rules=MAP ${kInsecureHost} 127.0.0.1`]);
  const server = await serve(unisolatedSite());
  servers.push(server);
});

after(async () => {
  await context?.close();
  for (const server of servers) server.stop();
  fixtures?.remove();
});

const hosts = [
  {what: 'a host without the isolation headers', url: () => servers[0].url, secure: true},
  {
    what: 'an address that is not secure',
    url: () => `http://${kInsecureHost}:${new URL(servers[0].url).port}/`,
    secure: false,
  },
];

for (const host of hosts) {
  describe(`on ${host.what}`, () => {
    let page;
    let reloads;

    before(async () => {
      page = await context.newPage();
      page.setDefaultTimeout(15000);
      reloads = 0;
      page.on('framenavigated', (frame) => {
        if (frame === page.mainFrame()) ++reloads;
      });
      await page.goto(host.url());
      await engineReady(page);
    });

    after(async () => {
      await page?.close();
    });

    test('the page starts on the direct path at its first visit, with no reload', async () => {
      const state = await page.evaluate(() => ({
        isolated: globalThis.crossOriginIsolated,
        path: document.documentElement.dataset.conversionPath,
      }));
      assert.deepEqual(state, {isolated: false, path: 'direct'});
      assert.equal(reloads, 1);
    });

    test('the output "..." is disabled, and the page says why', async () => {
      assert.equal(await page.locator('#frm_Main #btnOutput').isDisabled(), true);
      assert.equal(await page.locator('#pathNote').innerText(),
          // Chromium has the folder picker wherever the address is secure.
          rules.errorReportText(rules.noFolderOutputNote(host.secure, host.secure)));
    });

    test('one file, WAV and RAW, equals pcm2wav\'s', async () => {
      const input = fixtures.write('one/011.PCM', makePcm(300001, 11));
      await pickFiles(page, input);
      await page.waitForFunction(
          () => document.querySelector('#frm_Main #dfInput').value === '011.PCM');
      for (const raw of [false, true]) {
        await page.locator(`#frm_Main #${raw ? 'rb_RAW' : 'rb_WAV'}`).check();
        const converted =
            await download(page, () => page.locator('#frm_Main #pb_Convert').click());
        const [[name, bytes]] = Object.entries(nativeOutputs([input], {raw}).files);
        assert.equal(converted.name, name);
        assert.ok(converted.bytes.equals(bytes), `${name}: the bytes differ`);
        assert.deepEqual(await messageBoxesShown(page), []);
      }
      await page.locator('#frm_Main #rb_WAV').check();
    });

    test('a folder of files comes as one zip, each entry equal to pcm2wav\'s', async () => {
      const cd = join(fixtures.path, 'cd');
      fixtures.write('cd/001.PCM', makePcm(5000, 1));
      fixtures.write('cd/002.pcm', makePcm(1, 2));
      fixtures.write('cd/003.PCM', makePcm(0, 3));
      fixtures.write('cd/notes.txt', Buffer.from('not a game file'));
      const zip = await download(page, () => pickFolder(page, cd));
      assert.deepEqual(await answerMessageBox(page), {text: '3 converted, 0 failed', stop: false});
      const native = nativeOutputs([cd]);
      const entries = readZip(zip.bytes);
      assert.deepEqual(entries.map((e) => e.name), Object.keys(native.files).sort());
      assert.deepEqual(Object.fromEntries(entries.map((e) => [e.name, e.bytes])), native.files);
    });

    // The image is read at places of the engine's choosing, straight from the dropped file.
    describe('a CD image dropped comes as one zip of pcm2wav\'s outputs', () => {
      const drops = [
        {what: 'an .iso', files: ({iso}) => [iso]},
        {what: 'a .cue with its .bin', files: ({cue, bin}) => [cue, bin]},
      ];
      for (const d of drops) {
        test(d.what, async () => {
          const dropped = d.files(images);
          const zip = await download(page, () => dropFromDisk(page, dropped));
          assert.deepEqual(await answerMessageBox(page),
              {text: '3 converted, 0 failed', stop: false});
          const entries = readZip(zip.bytes);
          assert.deepEqual(entries.map((e) => e.name), ['001.wav', '002.wav', 'TOP.wav']);
          assert.deepEqual(Object.fromEntries(entries.map((e) => [e.name, e.bytes])),
              nativeOutputs(dropped).files);
        });
      }
    });

    test('Cancel while a file converts: that file is the last converted, and downloads alone',
        async () => {
          // Large enough to be converting still when Cancel is pressed.
          const first = fixtures.write('cancel/001.PCM', makePcm(256 << 20, 1));
          fixtures.write('cancel/002.PCM', makePcm(100, 2));
          fixtures.write('cancel/003.PCM', makePcm(100, 3));
          const converted = await download(page, async () => {
            await pickFolder(page, join(fixtures.path, 'cancel'));
            await page.waitForFunction(() =>
              document.querySelector('#BatchProgressDialog-lblCount').textContent === '1 of 3');
            await page.locator('#BatchProgressDialog-pbCancel').click();
          });
          assert.deepEqual(await answerMessageBox(page),
              {text: '1 converted, 0 failed\nStopped: 2 files not converted.', stop: false});
          assert.equal(converted.name, '001.wav');
          assert.ok(converted.bytes.equals(nativeOutputs([first]).files['001.wav']),
              '001.wav: the bytes differ');
          rmSync(join(fixtures.path, 'cancel'), {recursive: true});
        });

    test('a file that vanished after it was chosen is "File not found", as pcm2wav says',
        async () => {
          const input = fixtures.write('gone/007.PCM', makePcm(100, 7));
          await pickFiles(page, input);
          await page.waitForFunction(
              () => document.querySelector('#frm_Main #dfInput').value === '007.PCM');
          rmSync(input);
          await page.locator('#frm_Main #pb_Convert').click();
          assert.deepEqual(await answerMessageBox(page), {text: nativeMessage(input), stop: true});
        });
  });
}
