// The browser's file bridge on a full disk: Chromium's profile, and with it the origin's private
// file system, on a tmpfs too small for the output. Whether the output goes into a private folder
// or into a download (both written through sync access handles, whose room the browser refuses
// before the disk is full), the engine reports the disk full, an earlier file of that name stays
// whole, nothing new is left in the folder or among the page's own files, and the space is given
// back for the next conversion. A folder's writables are not among them: they fill the disk
// itself, and then the browser's own store of the private file system fails (its folders are
// no longer listed), whatever the page does.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';

import {chromium} from '../../web/node_modules/playwright-core/index.mjs';

import {chromiumArgs, digestOf, fixtureFolder, makePcm, readPrivateFolder, serve,
  writePrivateFile} from './harness.mjs';

// Room for the browser's profile and some MiB more: a 96 MiB input's 48 MiB output does not fit.
const kDiskBytes = '40m';
const kFolder = 'full';

const disk = mkdtempSync(join(tmpdir(), 'pcm-web-full-'));
const mounted = spawnSync('mount', ['-t', 'tmpfs', '-o', `size=${kDiskBytes}`, 'tmpfs', disk]);
const skip = mounted.status === 0 ? false : 'needs to mount a tmpfs (root)';

let server;
let context;
let fixtures;
let big;
let small;

before(async () => {
  if (skip) return;
  server = await serve();
  const profile = join(disk, 'profile');
  mkdirSync(profile);
  context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/lib/chromium/chromium',
    headless: true,
    args: chromiumArgs,
  });
  fixtures = fixtureFolder();
  big = fixtures.write('big/001.PCM', makePcm(96 << 20, 1));
  small = fixtures.write('small/001.PCM', makePcm(1001, 2));
});

after(async () => {
  await context?.close();
  server?.stop();
  fixtures?.remove();
  if (!skip) spawnSync('umount', [disk]);
  rmSync(disk, {recursive: true, force: true});
});

// A page with an engine of its own, and a file input to give it files.
async function engineOn() {
  const page = await context.newPage();
  await page.goto(server.url);
  await page.evaluate(async () => {
    const {startEngine} = await import(new URL('engine.js', location.href).href);
    window.ioEngine = await startEngine();
    window.ioDownloads = [];
    window.ioEngine.onDownload = (offered) => window.ioDownloads.push(offered.name);
    const input = document.createElement('input');
    input.type = 'file';
    input.id = 'ioPick';
    document.body.append(input);
  });
  return page;
}

// Converts path (its output, 001.wav) into the private folder, or with folder null into a
// download: the engine's answer, and the downloads offered.
async function convert(page, path, folder) {
  await page.setInputFiles('#ioPick', path);
  return page.evaluate(async (name) => {
    const opfs = await navigator.storage.getDirectory();
    await window.ioEngine.chooseFolder(name ? await opfs.getDirectoryHandle(name) : null);
    const file = document.getElementById('ioPick').files[0];
    const {path} = await window.ioEngine.chooseInput({file});
    const answer = await window.ioEngine.convert({input: path, raw: false, frequency: '16'});
    const offered = window.ioDownloads.splice(0);
    return {answer, offered};
  }, folder);
}

// The bytes the page keeps of its own in the private file system, outside the folder.
async function ownBytes(page) {
  return page.evaluate(async (folder) => {
    let bytes = 0;
    const walk = async (dir) => {
      for await (const [name, handle] of dir.entries()) {
        if (dir === opfs && name === folder) continue;
        if (handle.kind === 'file') bytes += (await handle.getFile()).size;
        else await walk(handle);
      }
    };
    const opfs = await navigator.storage.getDirectory();
    await walk(opfs);
    return bytes;
  }, kFolder);
}

describe('a full disk', {skip}, () => {
  const earlier = Buffer.from('an earlier 001.wav, to stay whole');
  const cases = [
    {name: 'a private folder, over an earlier file', folder: kFolder, earlier: true},
    {name: 'a private folder, under a new name', folder: kFolder, earlier: false},
    {name: 'a download', folder: null, earlier: false},
  ];
  for (const c of cases) {
    test(c.name, async () => {
      const page = await engineOn();
      try {
        await page.evaluate(async (name) => {
          const opfs = await navigator.storage.getDirectory();
          await opfs.removeEntry(name, {recursive: true}).catch(() => {});
          await opfs.getDirectoryHandle(name, {create: true});
        }, kFolder);
        if (c.earlier) await writePrivateFile(page, kFolder, '001.wav', earlier);
        const expected = c.earlier ? {'001.wav': digestOf(earlier)} : {};

        assert.deepEqual(await convert(page, big, c.folder),
            {answer: {error: 'I/O error 112'}, offered: []});
        assert.deepEqual(await readPrivateFolder(page, kFolder), expected);
        assert.equal(await ownBytes(page), 0, 'bytes of the failed output left behind');

        // The space is the disk's again: a small file converts where the big one failed.
        const {answer, offered} = await convert(page, small, c.folder);
        assert.deepEqual(answer, {});
        if (c.folder) {
          assert.equal((await readPrivateFolder(page, kFolder))['001.wav'].size, 544);
        } else {
          assert.deepEqual(offered, ['001.wav']);
        }
      } finally {
        await page.close();
      }
    });
  }
});
