// One file through the main window in Chromium, downloaded: every byte equal to the native
// pcm2wav's, for the shapes the native suites use and a large file; and a file that vanished
// after it was chosen.
import assert from 'node:assert/strict';
import {rmSync} from 'node:fs';
import {describe, test} from 'node:test';

import {answerMessageBox, clickBox, controlState, download, makePcm, messageBoxesShown,
  nativeMessage, nativeOutputs, pageSuite, pickFiles, takesInput} from './harness.mjs';

let page;
let fixtures;

pageSuite((opened) => ({page, fixtures} = opened));

// Chooses input with the type and frequency given, presses Convert and gives the download.
async function convertInPage(input, name, {raw, rate}) {
  await pickFiles(page, input);
  await page.waitForFunction(
      (shown) => document.querySelector('#frm_Main #dfInput').value === shown, name);
  // The field shows the name before the page takes input again, and a radio button is not
  // turned until then.
  await takesInput(page);
  await clickBox(page, '#frm_Main #rb_WAV');
  if (rate !== undefined) await page.locator('#frm_Main #df_frequency').fill(rate);
  if (raw) await clickBox(page, '#frm_Main #rb_RAW');
  const converted = await download(page, () => page.locator('#frm_Main #pb_Convert').click());
  assert.deepEqual(await messageBoxesShown(page), []);
  return converted;
}

// The expected download: the one file pcm2wav writes for the same input and settings.
function expectedDownload(input, options) {
  const {files, errors} = nativeOutputs([input], options);
  assert.equal(errors, '');
  const [[name, bytes]] = Object.entries(files);
  return {name, bytes};
}

describe('a file converted in the page equals pcm2wav\'s', () => {
  // The native suites' shapes: an example whose samples are easy to read, the empty file,
  // odd lengths (a filler byte without its sample), and one past the engine's read unit.
  const inputs = [
    {what: 'the six-byte example', name: '001.PCM',
      bytes: Buffer.from('0080007f00ff', 'hex')},
    {what: 'the empty file', name: '000.PCM', bytes: Buffer.alloc(0)},
    {what: 'one byte', name: '002.PCM', bytes: makePcm(1, 2)},
    {what: 'three bytes', name: '003.pcm', bytes: makePcm(3, 3)},
    {what: '1001 bytes', name: '004.Pcm', bytes: makePcm(1001, 4)},
    {what: 'an odd length past the read unit', name: '005.PCM', bytes: makePcm(256001, 5)},
  ];
  const settings = [
    {what: 'WAV', raw: false, rate: '16'},
    {what: 'RAW', raw: true},
    {what: 'WAV at 22 kHz', raw: false, rate: '22'},
  ];
  for (const input of inputs) {
    for (const options of settings) {
      test(`${input.what} as ${options.what}`, async () => {
        const path = fixtures.write(`single/${input.name}`, input.bytes);
        const converted = await convertInPage(path, input.name, options);
        assert.deepEqual(converted, expectedDownload(path, options));
      });
    }
  }

  test('a file of 64 MiB, WAV and RAW', async () => {
    const path = fixtures.write('large/064.PCM', makePcm(64 << 20, 64));
    for (const options of [settings[0], settings[1]]) {
      const converted = await convertInPage(path, '064.PCM', options);
      const expected = expectedDownload(path, options);
      assert.equal(converted.name, expected.name);
      assert.ok(converted.bytes.equals(expected.bytes), `${options.what}: the bytes differ`);
    }
    rmSync(path);
  });
});

test('a file that vanished after it was chosen gets the engine\'s message, and the window ' +
    'keeps its state', async () => {
  const path = fixtures.write('gone/007.PCM', makePcm(100, 7));
  await pickFiles(page, path);
  await page.waitForFunction(
      () => document.querySelector('#frm_Main #dfInput').value === '007.PCM');
  rmSync(path);
  const downloads = [];
  const seen = (d) => downloads.push(d.suggestedFilename());
  page.on('download', seen);
  await page.locator('#frm_Main #pb_Convert').click();
  const report = await answerMessageBox(page);
  page.off('download', seen);
  assert.deepEqual(report, {text: nativeMessage(path), stop: true});
  assert.deepEqual(downloads, []);
  assert.equal(await page.locator('#frm_Main #dfInput').inputValue(), '007.PCM');
  assert.equal((await controlState(page, '#frm_Main #pb_Convert')).disabled, false);
});
