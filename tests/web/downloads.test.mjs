// A run's downloads through the page in Chromium, with no output folder chosen: the zip is made
// of the outputs themselves, so what fits once in the origin's room (a small quota, set through
// the DevTools protocol; outputs of more than 4 MiB are kept there, smaller ones in memory) is
// downloaded whole; outputs lost before they are offered are said to
// be so in the summary; the zip's entries carry no name that unpacks elsewhere; and every file a
// folder gives is converted or named as failed, whatever its name holds.
import assert from 'node:assert/strict';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {answerMessageBox, download, fixtureFolder, launch, makePcm, nativeOutputs, openPage,
  pickFolder, serve, zipEntries} from './harness.mjs';

let server;
let fixtures;

before(async () => {
  server = await serve();
  fixtures = fixtureFolder();
});

after(async () => {
  server?.stop();
  fixtures?.remove();
});

// A page of its own in a fresh browser, with the origin's room set to quota bytes (none: the
// browser's own); given to use, then closed.
async function withPage(quota, use) {
  const context = await launch();
  try {
    const page = await openPage(context, server.url);
    if (quota !== null) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Storage.overrideQuotaForOrigin', {origin: server.origin, quotaSize: quota});
    }
    return await use(page);
  } finally {
    await context.close();
  }
}

describe('the outputs within the room of the origin', () => {
  // Six outputs of about 5 MB, each kept in the origin's room: more than half of 40 MiB, more
  // than all of 16 MiB.
  const count = 6;
  let folder;
  let native;

  before(() => {
    for (let i = 1; i <= count; ++i) {
      fixtures.write(`quota/${String(i).padStart(3, '0')}.PCM`, makePcm(10000000, i));
    }
    folder = join(fixtures.path, 'quota');
    native = nativeOutputs([folder]).files;
  });

  test('outputs that fill more than half the room download whole, in one zip', async () => {
    await withPage(40 << 20, async (page) => {
      const zip = await download(page, () => pickFolder(page, folder), 30000);
      assert.deepEqual(await answerMessageBox(page),
          {text: `${count} converted, 0 failed`, stop: false});
      assert.equal(zip.name, 'converted.zip');
      const {names, files} = zipEntries(zip.bytes);
      assert.deepEqual(names, Object.keys(native).sort());
      assert.deepEqual(files, native);
    });
  });

  test('outputs that do not all fit: those made download, the others fail as a full disk',
      async () => {
        await withPage(16 << 20, async (page) => {
          const zip = await download(page, () => pickFolder(page, folder), 30000);
          const {text, stop} = await answerMessageBox(page);
          const [counts, blank, ...lines] = text.split('\n');
          const [, converted, failed] = /^(\d+) converted, (\d+) failed$/.exec(counts).map(Number);
          assert.equal(converted + failed, count, text);
          assert.ok(converted > 1 && failed > 0 && stop, text);
          assert.equal(blank, '');
          const {names, files} = zipEntries(zip.bytes);
          // Those made first; each later output named with the message of a full disk, once.
          const made = Object.keys(native).sort().slice(0, converted);
          assert.deepEqual(names, made);
          assert.deepEqual(files, Object.fromEntries(made.map((name) => [name, native[name]])));
          const expected = [];
          for (let i = converted + 1; i <= count && expected.length < 10; ++i) {
            expected.push(`${String(i).padStart(3, '0')}.wav: I/O error 112.`);
          }
          assert.deepEqual(lines.slice(0, expected.length), expected);
        });
      });

  test('outputs lost before they are offered: the summary says they were converted, not ' +
      'downloaded, and why', async () => {
    fixtures.write('lost/001.PCM', makePcm(32 << 20, 1));
    fixtures.write('lost/002.PCM', makePcm(128 << 20, 2));
    await withPage(null, async (page) => {
      const downloads = [];
      page.on('download', (d) => downloads.push(d.suggestedFilename()));
      await pickFolder(page, join(fixtures.path, 'lost'));
      // While the second converts, the first's finished output is taken from the page's own
      // files, as clearing the site's data would take it.
      await page.waitForFunction(() =>
        document.querySelector('#BatchProgressDialog-lblCount').textContent === '2 of 2');
      const removed = await page.evaluate(async () => {
        const base = await (await navigator.storage.getDirectory())
            .getDirectoryHandle('.pcm-downloads');
        let count = 0;
        for await (const session of base.values()) {
          for await (const file of session.values()) {
            // Only a finished output: the one being written is held, and the empty one kept
            // ready for the next output is no output.
            const size = await file.getFile().then((f) => f.size, () => 0);
            if (size > 0) await session.removeEntry(file.name).then(() => ++count, () => {});
          }
        }
        return count;
      });
      assert.equal(removed, 1, 'the first output was not among the page\'s files');
      assert.deepEqual(await answerMessageBox(page), {
        text: '2 converted, 0 failed\n' +
            'The 2 files converted could not be downloaded: ' +
            'File not found.',
        stop: true,
      });
      assert.deepEqual(downloads, []);
    });
  });
});

describe('names', () => {
  let page;
  let context;

  before(async () => {
    context = await launch();
    page = await openPage(context, server.url);
  });

  after(async () => {
    await context?.close();
  });

  test('every file of a folder converts, under a zip entry that unpacks where it is named',
      async () => {
        // The files' own names, each output's entry in the zip, in the order converted.
        const cases = [
          ['..\\..\\x.pcm', '.._.._x.wav'],
          ['a\\b.pcm', 'a_b.wav'],
          ['c:d*e?.pcm', 'c_d_e_.wav'],
          ['ok.pcm', 'ok.wav'],
          ['q"t<u>|.pcm', 'q_t_u__.wav'],
          ['tab\there.pcm', 'tab_here.wav'],
        ];
        const inputs = cases.map(([name], i) => fixtures.write(`names/${name}`, makePcm(100, i)));
        const native = nativeOutputs(inputs).files;
        const zip = await download(page, () => pickFolder(page, join(fixtures.path, 'names')));
        assert.deepEqual(await answerMessageBox(page), {text: '6 converted, 0 failed', stop: false});
        const {names, files} = zipEntries(zip.bytes);
        assert.deepEqual(names, cases.map(([, entry]) => entry));
        for (const [name, entry] of cases) {
          assert.deepEqual(files[entry], native[name.replace(/\.pcm$/, '.wav')], name);
        }
      });

  test('names that become one entry are the run\'s collision: the first is the one download',
      async () => {
        const first = fixtures.write('collide/Q?T.pcm', makePcm(100, 1));
        fixtures.write('collide/q"t.pcm', makePcm(100, 2));
        fixtures.write('collide/q_t.pcm', makePcm(100, 3));
        const single = await download(page,
            () => pickFolder(page, join(fixtures.path, 'collide')));
        assert.deepEqual(await answerMessageBox(page), {
          text: '1 converted, 2 failed\n\n' +
              'collide/q"t.pcm: q"t.wav was already written by this run; not overwritten.\n' +
              'collide/q_t.pcm: q_t.wav was already written by this run; not overwritten.',
          stop: true,
        });
        // One output downloads as itself, its name given to the browser, which makes it a name
        // its system takes.
        assert.deepEqual(single, {name: 'Q_T.wav', bytes: nativeOutputs([first]).files['Q?T.wav']});
      });
});
