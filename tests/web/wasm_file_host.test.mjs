// The browser's file backend (platform/file_web.cpp) over a file host in node: the host that
// the conversion worker installs (globalThis.pcmHost), on a real temporary folder, writing each output to a swap file
// beside it that takes the name at the commit, as a browser's writable does. What a page test
// cannot single out: an earlier output whole after a failed write, a kept output's refusal, the
// engine's message for an input that vanished, and the folders the engine's shared code asks
// std::filesystem about. Needs build-web (scripts/build-web.sh).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {webcrypto} from 'node:crypto';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The engine draws its randomness from the Web Crypto global that every browser's worker has;
// Node.js has it as a global from 19 on only, and 18 is Debian 12's.
globalThis.crypto ??= webcrypto;

async function loadModule(file, exportName) {
  await import(path.join(root, 'build-web', file + '.js'));
  return globalThis[exportName]({
    wasmBinary: fs.readFileSync(path.join(root, 'build-web', file + '.wasm')),
  });
}

// Windows codes of the errors the host meets, as the page's host gives them.
const codeOf = {ENOENT: 2, ENOTDIR: 3, EACCES: 5, EPERM: 5, ENOSPC: 112, EEXIST: 80};
const failed = (e) => -(codeOf[e.code] ?? 31);

// The conversion worker's pcmHost, here over real folders: /in/<k>/... in dirs.in, /out/ in
// dirs.out, and the downloads (/NAME) in dirs.downloads.
class FolderHost {
  constructor(dirs) {
    this.dirs = dirs;
    this.open = new Map();
    this.nextFd = 1;
    this.created = 0;
    this.onCreate = null;  // called with the real name of an output being made
  }
  real(p) {
    if (p === '/out' || p.startsWith('/out/')) return path.join(this.dirs.out, p.slice(4));
    if (p.startsWith('/in/')) return path.join(this.dirs.in, p.slice(4));
    return path.join(this.dirs.downloads, p.slice(1));
  }
  stat(p) {
    const real = this.real(p);
    const st = fs.statSync(real, {throwIfNoEntry: false});
    if (!st) {
      const folder = fs.statSync(path.dirname(real), {throwIfNoEntry: false});
      return folder?.isDirectory() ? {type: 'none'} : {error: 3};
    }
    return {
      type: st.isFile() ? 'file' : st.isDirectory() ? 'dir' : 'none',
      size: st.size, volume: st.dev, index: st.ino,
    };
  }
  list(folder) {
    try {
      return fs.readdirSync(this.real(folder), {withFileTypes: true}).map(
          (e) => ({name: e.name, type: e.isFile() ? 'file' : e.isDirectory() ? 'dir' : 'other'}));
    } catch (e) {
      return {error: -failed(e)};
    }
  }
  add(entry) {
    const fd = this.nextFd++;
    this.open.set(fd, entry);
    return fd;
  }
  openInput(p) {
    try {
      return this.add({fd: fs.openSync(this.real(p), 'r'), position: 0});
    } catch (e) {
      return failed(e);
    }
  }
  read(fd, heap, ptr, count) {
    const entry = this.open.get(fd);
    let done = 0;
    try {
      for (let n; done < count; done += n) {
        n = fs.readSync(entry.fd, heap, ptr + done, count - done, entry.position + done);
        if (n === 0) break;
      }
    } catch (e) {
      return failed(e);
    }
    entry.position += done;
    return done;
  }
  closeInput(fd) {
    fs.closeSync(this.open.get(fd).fd);
    this.open.delete(fd);
  }
  createOutput(p) {
    const target = this.real(p);
    const swap = target + '.crswap';
    try {
      const fd = fs.openSync(swap, 'wx');
      ++this.created;
      this.onCreate?.(target);
      return this.add({fd, swap, target});
    } catch (e) {
      return failed(e);
    }
  }
  write(fd, heap, ptr, count) {
    try {
      for (let done = 0; done < count;) {
        done += fs.writeSync(this.open.get(fd).fd, heap, ptr + done, count - done);
      }
      return 0;
    } catch (e) {
      return failed(e);
    }
  }
  takesCrc() { return false; }
  commit(fd, keep) {
    const {fd: real, swap, target} = this.open.get(fd);
    try {
      fs.closeSync(real);
      // Never over a file that has the name, where it is to be kept.
      if (keep) {
        fs.linkSync(swap, target);
        fs.unlinkSync(swap);
      } else {
        fs.renameSync(swap, target);
      }
    } catch (e) {
      return failed(e);
    }
    this.open.delete(fd);
    return 0;
  }
  discard(fd) {
    const entry = this.open.get(fd);
    if (!entry) return;
    try {
      fs.closeSync(entry.fd);
    } catch {
      // closed by a commit that failed
    }
    fs.rmSync(entry.swap, {force: true});
    this.open.delete(fd);
  }
  identityOf(p) {
    const st = fs.statSync(this.real(p), {throwIfNoEntry: false});
    return st ? {volume: st.dev, index: st.ino} : null;
  }
  checkFolder(folder) {
    const st = this.stat(folder);
    return st.type === 'dir' ? 0 : st.error ? -st.error : -3;
  }
}

// A fresh tree: in/, out/ and downloads/ in a temporary folder, and its host installed.
function freshTree() {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'wasm-host-'));
  const dirs = {top};
  for (const name of ['in', 'out', 'downloads']) {
    dirs[name] = path.join(top, name);
    fs.mkdirSync(dirs[name]);
  }
  const host = new FolderHost(dirs);
  globalThis.pcmHost = host;
  return host;
}

function putInput(host, relative, bytes) {
  const file = path.join(host.dirs.in, relative);
  fs.mkdirSync(path.dirname(file), {recursive: true});
  fs.writeFileSync(file, bytes);
  return '/in/' + relative;
}

const pcmBytes = (n) => Buffer.from(Array.from({length: n}, (_, i) => (i * 37 + 11) & 0xff));

let web, probe;
before(async () => {
  web = await loadModule('site/pcm_web', 'createPcmWeb');
  probe = await loadModule('probe/file_host_probe', 'createFileHostProbe');
});

describe('outputs', () => {
  test('a write that fails on a full disk leaves the earlier output whole and no swap file',
      (t) => {
        const host = freshTree();
        // A real full disk: a tmpfs of 64 KiB as the output folder (root only, as CI runs).
        try {
          execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', host.dirs.out],
              {stdio: 'ignore'});
        } catch {
          t.skip('mounting a tmpfs needs root');
          return;
        }
        t.after(() => execFileSync('umount', [host.dirs.out]));
        fs.writeFileSync(path.join(host.dirs.out, 'big.wav'), 'EARLIER');
        const input = putInput(host, '1/big.pcm', pcmBytes(512 * 1024));
        assert.equal(web.convertFields(input, '/out/', false, '22'), 'I/O error 112');
        assert.deepEqual(fs.readdirSync(host.dirs.out), ['big.wav']);
        assert.equal(fs.readFileSync(path.join(host.dirs.out, 'big.wav'), 'utf8'), 'EARLIER');
        assert.equal(host.open.size, 0);
      });

  test('a kept output refuses a name taken at the start or meanwhile, and keeps that file',
      () => {
        const host = freshTree();
        const input = putInput(host, '1/001.PCM', pcmBytes(6));
        const output = path.join(host.dirs.out, '001.wav');
        fs.writeFileSync(output, 'THERE');
        assert.equal(probe.runConversion(input, '/out/', false, '16', true), 'I/O error 80');
        assert.equal(host.created, 0, 'refused before anything is made');

        fs.rmSync(output);
        host.onCreate = (target) => fs.writeFileSync(target, 'MEANWHILE');
        assert.equal(probe.runConversion(input, '/out/', false, '16', true), 'I/O error 80');
        assert.equal(fs.readFileSync(output, 'utf8'), 'MEANWHILE');
        assert.deepEqual(fs.readdirSync(host.dirs.out), ['001.wav']);
        assert.equal(host.open.size, 0);

        host.onCreate = null;
        assert.equal(probe.runConversion(input, '/out/', false, '16', false), '');
        assert.equal(fs.readFileSync(output).length, 44 + 3);
        assert.equal(fs.readFileSync(output).subarray(0, 4).toString(), 'RIFF');
      });

  test('an output that names the input itself is refused and the input stays', () => {
    const host = freshTree();
    const input = putInput(host, '1/same.wav', pcmBytes(10));
    host.dirs.out = path.join(host.dirs.in, '1');  // the output folder is the input's
    assert.equal(web.convertFields(input, '/out/', false, '16'), 'I/O error 32');
    assert.deepEqual(fs.readFileSync(path.join(host.dirs.out, 'same.wav')), pcmBytes(10));
    assert.equal(host.open.size, 0);
  });

  test('with no output folder the output is made in the downloads', () => {
    const host = freshTree();
    const input = putInput(host, '1/007.PCM', pcmBytes(1001));
    assert.equal(web.convertFields(input, '', true, '16'), '');
    assert.equal(fs.readFileSync(path.join(host.dirs.downloads, '007.raw')).length, 500);
  });
});

// Runs a batch from open to the summary, as the io drives the flow.
function runBatch(paths, prepare = () => {}) {
  const flow = new web.WebFlow();
  try {
    let step = flow.open(paths, true);
    assert.equal(step.kind, 'beginBatch', step.error);
    prepare();
    const shown = [];
    for (step = flow.start(false, '22', '/out/'); step.kind !== 'showSummary';
      step = flow.next()) {
      assert.match(step.kind, /^(showProgress|continue)$/, step.error);
      if (step.kind === 'showProgress') shown.push(step.progress.input);
    }
    assert.equal(flow.busy(), false);
    return {summary: step.summary, shown};
  } finally {
    flow.delete();
  }
}

describe('inputs', () => {
  test('an input that vanished after it was chosen gets the engine\'s message', () => {
    const host = freshTree();
    const gone = putInput(host, '1/gone.pcm', pcmBytes(8));
    assert.equal(web.convertFields(gone, '/out/', false, '16'), '');
    fs.rmSync(path.join(host.dirs.in, '1/gone.pcm'));
    assert.equal(web.convertFields(gone, '/out/', false, '16'), 'File not found');

    const kept = putInput(host, '2/kept.pcm', pcmBytes(8));
    const vanishing = putInput(host, '3/a.pcm', pcmBytes(8));
    const {summary} = runBatch([kept, vanishing],
        () => fs.rmSync(path.join(host.dirs.in, '3/a.pcm')));
    assert.equal(summary.text, '1 converted, 1 failed\n\na.pcm: File not found.');
    assert.equal(summary.failed, true);
    assert.equal(host.open.size, 0);
  });

  test('a folder opened is a batch of its .pcm files, shown as the user gave them', () => {
    const host = freshTree();
    putInput(host, '1/CD/b.PCM', pcmBytes(4));
    putInput(host, '1/CD/a.pcm', pcmBytes(6));
    putInput(host, '1/CD/notes.txt', 'not a pcm');
    const {summary, shown} = runBatch(['/in/1/CD']);
    assert.equal(summary.text, '2 converted, 0 failed');
    assert.equal(shown[0], 'CD/a.pcm');
    assert.deepEqual(fs.readdirSync(host.dirs.out).sort(), ['a.wav', 'b.wav']);

    fs.mkdirSync(path.join(host.dirs.in, '2/Empty'), {recursive: true});
    assert.equal(runBatch(['/in/2/Empty']).summary.text,
        '0 converted, 1 failed\n\nEmpty: no .pcm files.');
  });

  test('a missing single input is reported at once and leaves the flow at rest', () => {
    const host = freshTree();
    fs.mkdirSync(path.join(host.dirs.in, '1'));
    const flow = new web.WebFlow();
    try {
      const step = flow.open(['/in/1/none.pcm'], true);
      assert.equal(step.kind, 'nothing');
      assert.equal(step.error, 'File not found');
      assert.equal(flow.busy(), false);
    } finally {
      flow.delete();
    }
  });
});

test('names are shown as the user gave them, without the tree\'s own folders', () => {
  const cases = [
    ['/in/1/001.PCM', '001.PCM'],
    ['/in/12/CD/Music/002.PCM', 'CD/Music/002.PCM'],
    ['/out/001.wav', '001.wav'],
    ['/001.wav', '001.wav'],
    ['001.wav', '001.wav'],
    // Not an item's folder: as it is.
    ['/in/x/001.PCM', '/in/x/001.PCM'],
    ['/in//001.PCM', '/in//001.PCM'],
    ['/in/3/', '/in/3/'],
    ['/other/001.PCM', '/other/001.PCM'],
    ['/in/!3/xzz', '/in/!3/xzz'],
    // A folder of no name, as the browser gives an empty one.
    ['/in/3', 'The chosen folder'],
  ];
  for (const [path, shown] of cases) assert.equal(web.pathShown(path), shown, path);
});

test('an item\'s engine path keeps a name no file can have out of the tree, and shows it as ' +
    'given', () => {
  // Each name, and whether it is a file's name, which keeps its path as the tree holds it.
  const names = [['001.PCM', true], ['a b\\c%.pcm', true], ['...', true], ['\u00e9.pcm', true],
    ['', false], ['.', false], ['..', false], ['x/../y.pcm', false], ['/', false],
    ['a\0b.pcm', false]];
  for (const [name, fileName] of names) {
    const path = web.itemPath(7, name);
    assert.equal(path === `/in/7/${name}`, fileName, `${JSON.stringify(name)}: ${path}`);
    assert.equal(web.pathShown(path), name, path);
  }
  assert.equal(web.pathShown(web.itemPath(7, 'CD') + '/002.PCM'), 'CD/002.PCM');
});

after(() => {
  delete globalThis.pcmHost;
});
