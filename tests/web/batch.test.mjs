// A folder through the page in Chromium: downloaded as one zip, or written into a chosen
// folder; a run stopped by Cancel or by closing the page; a file that fails on the way.
import assert from 'node:assert/strict';
import {mkdirSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, test} from 'node:test';

import {answerMessageBox, checkLayout, clearPrivateFolder, clickBox, controlState, digestOf,
  digestsOf, dismissMessageBoxes, download, fixtureFolder, launch, makePcm, nativeMessage,
  nativeOutputs, openPage, pickFiles, pickFolder, readPrivateFolder, readZip, removePrivateFolder,
  serve, standInFolderPicker, writePrivateFile} from './harness.mjs';

// The folder the page's "..." for the output is answered with (see standInFolderPicker).
const picked = 'picked';

let server;
let context;
let page;
let fixtures;
let cd;
let big;

before(async () => {
  server = await serve();
  context = await launch();
  await standInFolderPicker(context, picked);
  fixtures = fixtureFolder();
  // The CD's folder: its own *.pcm files in any case, and what a folder gives nothing for.
  fixtures.write('cd/001.PCM', makePcm(1001, 1));
  fixtures.write('cd/002.pcm', Buffer.from('0080007f00ff', 'hex'));
  fixtures.write('cd/003.Pcm', Buffer.alloc(0));
  fixtures.write('cd/notes.txt', Buffer.from('not a game file\n'));
  fixtures.write('cd/deeper/004.PCM', makePcm(10, 4));
  cd = join(fixtures.path, 'cd');
  // Long enough to convert that a stop or a Cancel lands while it is being written.
  big = makePcm(256 << 20, 9);
  page = await openPage(context, server.url);
});

afterEach(async () => {
  if (!page.isClosed()) await dismissMessageBoxes(page);
});

after(async () => {
  await context?.close();
  server?.stop();
  fixtures?.remove();
});

// Run in the page: whether it is converting, as the wait cursor over its window says.
function waitCursorShown() {
  const main = document.querySelector('#frm_Main').getBoundingClientRect();
  const under = document.elementFromPoint(main.left + 10, main.top + main.height / 2);
  return getComputedStyle(under).cursor === 'wait';
}

describe('without an output folder', () => {
  test('a folder picked with its subfolders gives one zip of the native outputs', async () => {
    await page.locator('#frm_Main #df_frequency').fill('22');
    const started = Date.now();
    const zip = await download(page, () => pickFolder(page, cd));
    const ended = Date.now();
    const summary = await answerMessageBox(page);
    assert.deepEqual(summary, {text: '3 converted, 0 failed', stop: false});
    assert.equal(zip.name, 'converted.zip');
    const entries = readZip(zip.bytes);
    const native = nativeOutputs([cd], {rate: '22'});
    // In order, and once each: an object of the entries would hide a name written twice.
    assert.deepEqual(entries.map((e) => e.name), Object.keys(native.files).sort());
    assert.deepEqual(Object.fromEntries(entries.map((e) => [e.name, e.bytes])), native.files);
    // Each entry dated when its conversion finished (the zip's time has 2-second steps).
    for (const e of entries) {
      assert.ok(e.modified.getTime() >= started - 2000 && e.modified.getTime() <= ended + 2000,
          `${e.name}: ${e.modified.toISOString()}`);
    }
  });

  test('a folder whose only files lie in a subfolder of its own name has none of its own',
      async () => {
        fixtures.write('same/same/001.PCM', Buffer.from('0080007f00ff', 'hex'));
        await pickFolder(page, join(fixtures.path, 'same'));
        const summary = await answerMessageBox(page);
        assert.deepEqual(summary, {text: '0 converted, 1 failed\n\nsame: no .pcm files.', stop: true});
      });

  test('an empty folder picked is said to have no .pcm files, in pcm2wav\'s words', async () => {
    const empty = join(fixtures.path, 'empty');
    mkdirSync(empty);
    // The browser gives no files for it, and so not its name either.
    await pickFolder(page, empty);
    assert.deepEqual(await answerMessageBox(page), {
      text: `0 converted, 1 failed\n\nThe chosen folder: ${nativeMessage(empty)}`,
      stop: true,
    });
  });

  // Names no file can have, which no real drop carries: each fails as the name it is, and the
  // file dropped with it converts.
  for (const name of ['', '.', '..', 'x/../y.pcm']) {
    test(`a file dropped as ${JSON.stringify(name)} is named so in the summary`, async () => {
      await page.locator('#frm_Main #df_frequency').fill('16');
      const good = fixtures.write('named/021.PCM', makePcm(300, 21));
      const converted = await download(page, () => dropFiles(page, [
        {name: '021.PCM', bytes: makePcm(300, 21)},
        {name, bytes: makePcm(300, 22)},
      ]));
      assert.deepEqual(converted, {name: '021.wav', bytes: nativeOutputs([good]).files['021.wav']});
      assert.deepEqual(await answerMessageBox(page),
          {text: `1 converted, 1 failed\n\n${name}: Invalid filename.`, stop: true});
      // Alone it is the input that cannot be opened: the field keeps what it showed.
      const shown = await page.locator('#frm_Main #dfInput').inputValue();
      await dropFiles(page, [{name, bytes: makePcm(300, 22)}]);
      assert.deepEqual(await answerMessageBox(page), {text: 'Invalid filename.', stop: true});
      assert.equal(await page.locator('#frm_Main #dfInput').inputValue(), shown);
    });
  }

  // Dropped together, loose files lie side by side, as in the folder they came from: two of one
  // name are still two inputs, and the second is the run's collision.
  test('two files of one name dropped together are two inputs', async () => {
    await page.locator('#frm_Main #df_frequency').fill('16');
    const first = makePcm(300, 31);
    const converted = await download(page, () => dropFiles(page, [
      {name: '031.PCM', bytes: first},
      {name: '031.PCM', bytes: makePcm(500, 32)},
    ]));
    const input = fixtures.write('same-name/031.PCM', first);
    assert.deepEqual(converted, {name: '031.wav', bytes: nativeOutputs([input]).files['031.wav']});
    assert.deepEqual(await answerMessageBox(page), {
      text: '1 converted, 1 failed\n\n031.PCM: 031.wav was already written by this run; ' +
          'not overwritten.',
      stop: true,
    });
  });
});

// Drops files of any name on the main window, as a page's own drag and drop gives them: a real
// drop carries only names a file system has, and Playwright drags none.
async function dropFiles(page, files) {
  await page.evaluate((dropped) => {
    const transfer = new DataTransfer();
    for (const {name, bytes} of dropped) {
      transfer.items.add(new File([new Uint8Array(bytes)], name));
    }
    document.querySelector('#frm_Main #dfInput').dispatchEvent(
        new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, files.map(({name, bytes}) => ({name, bytes: [...bytes]})));
}

describe('into a chosen folder', () => {
  before(async () => {
    await clearPrivateFolder(page, picked);
    await page.locator('#frm_Main #btnOutput').click();
    await page.waitForFunction(
        () => document.querySelector('#frm_Main #dfOutput').value !== '');
  });

  test('the output "..." shows the name of the folder chosen', async () => {
    assert.equal((await controlState(page, '#frm_Main #dfOutput')).value, picked);
  });

  test('a folder\'s outputs are written into it and nothing downloads', async () => {
    const downloads = [];
    const seen = (d) => downloads.push(d.suggestedFilename());
    page.on('download', seen);
    await clickBox(page, '#frm_Main #rb_RAW');
    await pickFolder(page, cd);
    const summary = await answerMessageBox(page);
    page.off('download', seen);
    assert.deepEqual(summary, {text: '3 converted, 0 failed', stop: false});
    assert.deepEqual(await readPrivateFolder(page, picked),
        digestsOf(nativeOutputs([cd], {raw: true}).files));
    assert.deepEqual(downloads, []);
    await clickBox(page, '#frm_Main #rb_WAV');
  });

  test('Cancel stops between files: the file being converted is finished, an earlier ' +
      'output of a file not reached stays', async () => {
    await clearPrivateFolder(page, picked);
    const earlier = Buffer.from('an earlier 003.wav');
    await writePrivateFile(page, picked, '003.wav', earlier);
    const run = fixtures.write('cancel/001.PCM', big);
    fixtures.write('cancel/002.PCM', makePcm(100, 2));
    fixtures.write('cancel/003.PCM', makePcm(100, 3));
    await page.locator('#frm_Main #df_frequency').fill('16');
    await pickFolder(page, join(fixtures.path, 'cancel'));
    await page.locator('#BatchProgressDialog-pbCancel').waitFor({state: 'visible'});
    await page.waitForFunction(
        () => document.querySelector('#BatchProgressDialog-lblCount').textContent !== '');
    assert.equal(await page.locator('#BatchProgressDialog-lblCount').innerText(), '1 of 3');
    await checkLayout(page, 'batch_progress.ui', 'BatchProgressDialog');
    await page.locator('#BatchProgressDialog-pbCancel').click();
    const summary = await answerMessageBox(page);
    assert.deepEqual(summary,
        {text: '1 converted, 0 failed\nStopped: 2 files not converted.', stop: false});
    assert.deepEqual(await readPrivateFolder(page, picked), {
      '001.wav': digestOf(nativeOutputs([run]).files['001.wav']),
      '003.wav': digestOf(earlier),
    });
    rmSync(join(fixtures.path, 'cancel'), {recursive: true});
  });

  test('a file that fails on the way is named in the summary, the others convert',
      async () => {
        await clearPrivateFolder(page, picked);
        const first = fixtures.write('failing/001.PCM', big);
        const second = fixtures.write('failing/002.PCM', makePcm(100, 2));
        const gone = fixtures.write('failing/003.PCM', makePcm(100, 3));
        await pickFolder(page, join(fixtures.path, 'failing'));
        // Gone while the first converts, once the page holds the files the browser listed: a
        // file gone before the browser has looked at it fails otherwise. The third, as the
        // second is read already, ahead of its conversion.
        await page.waitForFunction(() =>
          document.querySelector('#BatchProgressDialog-lblCount').textContent === '1 of 3' &&
              document.querySelector('#BatchProgressDialog-lblInput').textContent ===
                  'failing/001.PCM');
        rmSync(gone);
        const summary = await answerMessageBox(page);
        assert.deepEqual(summary, {
          text: `2 converted, 1 failed\n\nfailing/003.PCM: ${nativeMessage(gone)}`,
          stop: true,
        });
        assert.deepEqual(await readPrivateFolder(page, picked),
            digestsOf(nativeOutputs([first, second]).files));
        rmSync(join(fixtures.path, 'failing'), {recursive: true});
      });

  test('a chosen folder removed meanwhile gets the message of a missing folder', async () => {
    const input = fixtures.write('gone/011.PCM', makePcm(100, 11));
    await pickFiles(page, input);
    await page.waitForFunction(
        () => document.querySelector('#frm_Main #dfInput').value === '011.PCM');
    await removePrivateFolder(page, picked);
    await page.locator('#frm_Main #pb_Convert').click();
    assert.deepEqual(await answerMessageBox(page), {text: 'Invalid filename.', stop: true});
    assert.deepEqual(await readPrivateFolder(page, picked), {});
  });

  test('an earlier output stays whole when the page is closed while its new one is written',
      async () => {
        await clearPrivateFolder(page, picked);
        const earlier = Buffer.from('an earlier 010.wav');
        await writePrivateFile(page, picked, '010.wav', earlier);
        const input = fixtures.write('stopped/010.PCM', big);
        await pickFiles(page, input);
        await page.waitForFunction(
            () => document.querySelector('#frm_Main #dfInput').value === '010.PCM');
        await page.locator('#frm_Main #pb_Convert').click();
        await page.waitForFunction(waitCursorShown);
        await page.waitForTimeout(200);
        assert.equal(await page.evaluate(waitCursorShown), true,
            'the conversion ended before the page was closed');
        await page.close({runBeforeUnload: false});
        page = await openPage(context, server.url);
        const left = await readPrivateFolder(page, picked);
        assert.deepEqual(left['010.wav'], digestOf(earlier));
        rmSync(input);
      });
});
