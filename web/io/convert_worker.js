// The conversion worker: the engine's module, the tree of files it sees, and the synchronous
// file host (globalThis.pcmHost) it calls. What the tree answers (names, sizes, identities of the
// inputs) is answered here at once; what needs the browser's asynchronous files is asked of
// io_worker.js, this worker waiting on the shared buffer until it has answered. The page's calls
// are taken one at a time, and a batch converts one input per call, so a stop asked for while
// one converts is seen before the next.
//
// The tree: /in/<k>/<name> for the k-th item opened (a folder's files at
// /in/<k>/<folder>/<relative path>), /out/ for the chosen output folder, and / itself for the
// downloads of the run under way.

const kState = 0;
const kResult = 1;
const kLength = 2;
const kStop = 3;
const kWaiting = 1;

// The identities' volumes: each kind of file numbers its own.
const kInputVolume = 1;
const kDownloadVolume = 3;
const kFolderVolume = 4;

let control;
let readArea;  // bytes read ahead for the input being read, from readStart to readEnd
let data;
let port;
let engine;  // the module
let flow;    // its WebFlow

let itemCount = 0;
let inputCount = 0;
let folderCount = 0;
const root = folderNode();
const inputsFolder = folderNode();
root.children.set('in', inputsFolder);
let outputFolderChosen = false;
// The run's committed downloads by the engine's DownloadKey of their names, so that names that
// are one entry of the zip are one file to the engine: key -> {name, id, size}.
const downloads = new Map();
let downloadCount = 0;
const openFiles = new Map();  // fd -> {name, download, size}, and the spare it writes through
let fdCount = 0;
let outputFolderPrivate = false;  // the chosen folder is of the private file system
// The call under way is a batch's, whose downloads may be zipped: their CRC-32s are wanted.
let zipMayFollow = false;
let privateFolderWrites = true;   // and may be written through sync access handles

// The session's folder of the private file system, where outputs are written through sync
// access handles, from this worker, as fast as the disk takes them: a picked folder is written
// only through promises, so its outputs go through io_worker.js. A handle is opened only
// asynchronously, so one is kept ready for the next output before each call that converts.
let session = null;
let spare = null;  // {tempName, access}
let spareCount = 0;

async function ensureSpare() {
  if (spare || !session) return;
  const tempName = `c${++spareCount}.part`;
  const handle = await session.getFileHandle(tempName, {create: true});
  try {
    spare = {tempName, access: await handle.createSyncAccessHandle()};
  } catch {
    await session.removeEntry(tempName).catch(() => {});
  }
}

function takeSpare() {
  const taken = spare;
  spare = null;
  return taken;
}

// The open inputs: fd -> {kept, ended}. The read area holds the bytes read ahead for one of
// them; another's read keeps them aside (a copy) until its owner reads again.
const openInputs = new Map();
let readOwner = null;
let readStart = 0;
let readEnd = 0;

function keepReadAhead(input) {
  if (readOwner && readEnd > readStart) {
    readOwner.kept = {bytes: readArea.slice(readStart, readEnd)};
  }
  readOwner = input;
  readStart = readEnd = 0;
}

function serve(kept, heap, pointer, count) {
  const n = Math.min(count, kept.bytes.length);
  heap.set(kept.bytes.subarray(0, n), pointer);
  kept.bytes = kept.bytes.subarray(n);
  return n;
}

// The engine's code for a failure of a sync access handle, from io_worker.js's one table.
function codeOfFailure(error, fallback) {
  return waitOn({op: 'codeOf', name: error?.name, fallback}) || fallback;
}

const kWriteFault = 29;

function folderNode() {
  return {
    type: 'dir',
    children: new Map(),
    identity: {volume: kFolderVolume, index: ++folderCount}
  };
}

// One request that the engine waits on: posted, then the answer taken from the shared buffer.
function waitOn(request) {
  request.waited = true;
  Atomics.store(control, kState, kWaiting);
  port.postMessage(request);
  while (Atomics.load(control, kState) === kWaiting) Atomics.wait(control, kState, kWaiting);
  if (Atomics.load(control, kStop) === 1) {
    // The page asked for a stop while this worker is in the engine: the flow hears it now.
    Atomics.store(control, kStop, 2);
    flow?.requestStop();
  }
  return control[kResult];
}

function jsonAnswer() {
  const length = control[kLength];
  if (length < 0) return undefined;
  // TextDecoder takes no shared memory: a copy.
  return JSON.parse(new TextDecoder().decode(data.slice(0, length)));
}

function waitOnJson(request) {
  const result = waitOn(request);
  const json = jsonAnswer();
  return json === undefined ? {error: -result} : json;
}

// Requests awaited between engine calls.
let requestCount = 0;
const awaited = new Map();

function ask(op, fields = {}) {
  const id = ++requestCount;
  return new Promise((resolve, reject) => {
    awaited.set(id, {resolve, reject});
    port.postMessage({op, id, ...fields});
  });
}

function partsOf(path) { return String(path).split('/').filter((part) => part && part !== '.'); }

// Where path lies: 'in' (the tree), 'out' (the chosen folder), 'download' (a name at /), or
// 'root' (/ itself).
function placeOf(parts) {
  if (!parts.length) return 'root';
  if (parts[0] === 'in') return 'in';
  if (parts[0] === 'out' && outputFolderChosen) return 'out';
  return parts.length === 1 ? 'download' : 'missing';
}

// The tree's node at parts: {node}, {none} when the last part names nothing, {error: 3} when a
// folder on the way is missing.
function lookUp(parts) {
  let node = root;
  for (let i = 0; i < parts.length; ++i) {
    if (node.type !== 'dir') return {error: 3};
    const child = node.children.get(parts[i]);
    if (!child) return i === parts.length - 1 ? {none: true} : {error: 3};
    node = child;
  }
  return {node};
}

function statOfNode(node) {
  const size = node.type === 'file' ? node.file.size : 0;
  return {type: node.type, size, ...node.identity};
}

const host = {
  stat(path) {
    const parts = partsOf(path);
    switch (placeOf(parts)) {
      case 'root':
        return {type: 'dir', size: 0, volume: kFolderVolume, index: 0};
      case 'out':
        return waitOnJson({op: 'stat', path});
      case 'download': {
        const download = downloads.get(engine.downloadKey(parts[0]));
        return download ? {type: 'file', size: download.size, ...download.id} : {type: 'none'};
      }
      case 'missing':
        return {error: 3};
    }
    const found = lookUp(parts);
    if (found.error) return {error: found.error};
    return found.none ? {type: 'none'} : statOfNode(found.node);
  },

  list(folder) {
    const parts = partsOf(folder);
    const place = placeOf(parts);
    if (place === 'out') return waitOnJson({op: 'list', path: folder});
    if (place === 'root') {
      const names = [{name: 'in', type: 'dir'}];
      if (outputFolderChosen) names.push({name: 'out', type: 'dir'});
      for (const {name} of downloads.values()) names.push({name, type: 'file'});
      return names;
    }
    if (place !== 'in') return {error: 3};
    const found = lookUp(parts);
    if (found.error || found.none || found.node.type !== 'dir') return {error: 3};
    return [...found.node.children].map(([name, node]) => ({name, type: node.type}));
  },

  openInput(path) {
    const parts = partsOf(path);
    if (placeOf(parts) !== 'in') return -2;
    const found = lookUp(parts);
    if (found.error) return -found.error;
    if (found.none || found.node.type !== 'file') return -2;
    const fd = ++fdCount;
    const result = waitOn({op: 'openInput', fd, file: found.node.file});
    if (result < 0) return result;
    openInputs.set(fd, {kept: null, ended: false});
    return fd;
  },

  read(fd, heap, pointer, count) {
    const input = openInputs.get(fd);
    if (!input) return -6;
    if (readOwner !== input) keepReadAhead(input);
    let done = 0;
    while (done < count) {
      if (input.kept) {
        done += serve(input.kept, heap, pointer + done, count - done);
        if (!input.kept.bytes.length) input.kept = null;
        continue;
      }
      if (readEnd === readStart) {
        if (input.ended) break;
        // At least what this call lacks, and as much more as io_worker has read ahead.
        const wanted = Math.min(count - done, readArea.length);
        const got = waitOn({op: 'read', fd, count: wanted});
        if (got < 0) return got;
        readStart = 0;
        readEnd = got;
        if (got < wanted) input.ended = true;
        if (!got) break;
      }
      const n = Math.min(count - done, readEnd - readStart);
      heap.set(readArea.subarray(readStart, readStart + n), pointer + done);
      readStart += n;
      done += n;
    }
    return done;
  },

  closeInput(fd) {
    const input = openInputs.get(fd);
    openInputs.delete(fd);
    if (readOwner === input) {
      readOwner = null;
      readStart = readEnd = 0;
    }
    waitOn({op: 'closeInput', fd});
  },

  createOutput(path) {
    const parts = partsOf(path);
    const place = placeOf(parts);
    if (place === 'in') return -5;
    if (place !== 'out' && place !== 'download') return -3;
    const fd = ++fdCount;
    const file = {name: parts[parts.length - 1], download: place === 'download', size: 0};
    file.takesCrc = file.download && zipMayFollow;
    if (spare && (file.download || outputFolderPrivate)) {
      if (!file.download) {
        const checked = waitOn({op: 'prepareOutput', fd, path});
        if (checked < 0) return checked;
      }
      Object.assign(file, takeSpare());
    } else {
      const result = waitOn({op: 'createOutput', fd, path});
      if (result < 0) return result;
    }
    openFiles.set(fd, file);
    return fd;
  },

  write(fd, heap, pointer, count) {
    const file = openFiles.get(fd);
    if (file?.access) {
      try {
        const written = file.access.write(heap.subarray(pointer, pointer + count), {at: file.size});
        file.size += written;
        return written === count ? 0 : -112;
      } catch (error) {
        return -codeOfFailure(error, kWriteFault);
      }
    }
    let done = 0;
    while (done < count) {
      const n = Math.min(count - done, data.length);
      data.set(heap.subarray(pointer + done, pointer + done + n));
      const result = waitOn({op: 'write', fd, count: n});
      if (result < 0) {
        openFiles.delete(fd);
        return result;
      }
      done += n;
    }
    if (file) file.size += count;
    return 0;
  },

  takesCrc(fd) { return openFiles.get(fd)?.takesCrc ?? false; },

  // crc: the CRC-32 of the bytes written, which the engine takes as it writes them where
  // takesCrc says so.
  commit(fd, keep, crc) {
    const file = openFiles.get(fd);
    openFiles.delete(fd);
    const key = file?.download ? engine.downloadKey(file.name) : undefined;
    let result;
    if (file?.access) {
      try {
        file.access.flush();
        file.access.close();
      } catch (error) {
        host.discard(fd, file);
        return -codeOfFailure(error, kWriteFault);
      }
      result = waitOn(
          {op: 'commitTemp', fd, tempName: file.tempName, name: file.name, key, crc, keep: !!keep});
    } else {
      result = waitOn({op: 'commit', fd, keep: !!keep, key, crc});
    }
    if (result === 0 && file?.download) {
      const earlier = downloads.get(key);
      const id = earlier?.id ?? {volume: kDownloadVolume, index: ++downloadCount};
      downloads.set(key, {name: file.name, id, size: file.size});
    }
    return result;
  },

  discard(fd, file = openFiles.get(fd)) {
    openFiles.delete(fd);
    if (file?.access) {
      try {
        file.access.close();
      } catch {
        // Closed already.
      }
      waitOn({op: 'discardTemp', fd, tempName: file.tempName});
    } else {
      waitOn({op: 'discard', fd});
    }
  },

  identityOf(path) {
    const parts = partsOf(path);
    switch (placeOf(parts)) {
      case 'out': {
        const answer = waitOnJson({op: 'identityOf', path});
        return answer && !answer.error ? answer : null;
      }
      case 'download':
        return downloads.get(engine.downloadKey(parts[0]))?.id ?? null;
      case 'in': {
        const found = lookUp(parts);
        return found.node ? found.node.identity : null;
      }
      default:
        return null;
    }
  },

  checkFolder(folder) {
    const parts = partsOf(folder);
    switch (placeOf(parts)) {
      case 'root':
        return 0;
      case 'out':
        return waitOn({op: 'checkFolder', path: folder});
      case 'in':
        return lookUp(parts).node?.type === 'dir' ? -5 : -3;
      default:
        return -3;
    }
  },
};

// The host never throws: a fault of its own reaches the engine as an I/O error.
const kHostFault = 31;
globalThis.pcmHost = Object.fromEntries(Object.entries(host).map(
    ([name, call]) => [name, (...args) => {
      try {
        return call(...args);
      } catch (error) {
        console.error(`pcmHost.${name}`, error);
        return name === 'stat' || name === 'list' ? {error: kHostFault} : -kHostFault;
      }
    }]));

function folderIn(parent, name) {
  let node = parent.children.get(name);
  if (!node || node.type !== 'dir') {
    node = folderNode();
    parent.children.set(name, node);
  }
  return node;
}

function fileNode(file) {
  return {type: 'file', file, identity: {volume: kInputVolume, index: ++inputCount}};
}

// Mounts the items at /in/<k>/ and answers their engine paths, which the engine makes: a name
// no file can have gets a path that leads nowhere in the tree. A folder of no name (null: the
// browser gave none) is the item's own folder. Inputs given with handles that are one entry get
// one identity.
async function mount(items) {
  const paths = [];
  const withHandles = [];
  for (const item of items) {
    const k = ++itemCount;
    const base = folderNode();
    inputsFolder.children.set(String(k), base);
    if (item.folder !== undefined) {
      const unnamed = item.folder === null;
      const folder = unnamed ? base : folderIn(base, item.folder);
      // Each file under its own name, whatever it holds ("\", ".."): the folders it lies in are
      // given apart from it.
      for (const {file, folders = [], handle} of item.files ?? []) {
        let at = folder;
        for (const part of folders) at = folderIn(at, part);
        const node = fileNode(file);
        at.children.set(file.name, node);
        if (handle) withHandles.push({node, handle});
      }
      paths.push(unnamed ? engine.unnamedFolderPath(k) : engine.itemPath(k, item.folder));
    } else {
      const node = fileNode(item.file);
      base.children.set(item.file.name, node);
      if (item.handle) withHandles.push({node, handle: item.handle});
      paths.push(engine.itemPath(k, item.file.name));
    }
  }
  if (withHandles.length) {
    const identities = await ask('mount', {
      entries: withHandles.map(({node, handle}) => ({handle, identity: node.identity})),
    });
    identities.forEach((identity, i) => (withHandles[i].node.identity = identity));
  }
  return paths;
}

function outputFolder() { return outputFolderChosen ? '/out/' : ''; }

// The run's downloads as the page offers them: the only output as itself, several as one zip in
// the order they were converted, made of the engine's headers around the output files, which
// the zip's Blob only refers to: no second copy is written.
async function runDownload() {
  const files = await ask('takeDownloads');
  if (!files.length) return null;
  if (files.length === 1) {
    const [{name, file, lastModified}] = files;
    return {name, blob: new File([file], name, {lastModified})};
  }
  const {headers, trailer} = engine.zipParts(files.map(
      ({name, file, crc, lastModified}) => ({name, size: file.size, crc, modified: lastModified})));
  const parts = files.flatMap(({file}, i) => [headers[i], file]);
  const name = engine.zipDownloadName();
  return {name, blob: new File([...parts, trailer], name, {type: 'application/zip'})};
}

// Once the flow is at rest, the run's downloads are offered: answered with the page's answer.
// Where they cannot be, the engine's summary (or, for one conversion, its error report) says
// what was converted, that it was not downloaded, and why.
async function withDownload(answer) {
  if (flow.busy()) return answer;
  const count = downloads.size;
  try {
    const offered = await runDownload();
    if (offered) answer.download = offered;
  } catch (failure) {
    const code = failure.windowsCode ?? 0;
    if (answer.kind === 'showSummary') {
      answer.summary = flow.notDownloaded(code);
    } else {
      answer.downloadError = engine.notDownloadedMessage(count, code);
    }
  } finally {
    downloads.clear();
  }
  return answer;
}

// What the page asks: each answers a plain object (or null), which the page's promise gets.
const kPageCalls = {
  chooseInput: async ({file, handle}) => {
    const [path] = await mount([{file, handle}]);
    return {path, shown: engine.pathShown(path)};
  },
  chooseFolder: async ({handle}) => {
    const {privateFolder} = await ask('chooseFolder', {handle: handle ?? null});
    outputFolderChosen = !!handle;
    outputFolderPrivate = privateFolder && privateFolderWrites;
    return {name: handle?.name ?? ''};
  },
  convert: async ({input, raw, frequency}) => {
    zipMayFollow = false;
    await ask('beginRun');
    await ensureSpare();
    const message = engine.convertFields(String(input), outputFolder(), !!raw, String(frequency));
    return withDownload(message ? {error: message} : {});
  },
  open: async ({items}) => {
    zipMayFollow = true;
    Atomics.store(control, kStop, 0);
    const paths = await mount(items ?? []);
    await ask('beginRun');
    // With no folder chosen the outputs download, so the flow never asks for one.
    return withDownload(stepOf(flow.open(paths, true)));
  },
  start: async ({raw, frequency}) =>
      withDownload(stepOf(flow.start(!!raw, String(frequency), outputFolder()))),
  next: async () => {
    await ensureSpare();
    return withDownload(stepOf(flow.next()));
  },
  requestStop: async () => {
    flow.requestStop();
    return null;
  },
  measureReadFloor: async ({file}) => ask('measureReadFloor', {file}),
};

// A step as the page takes it; an input to set carries the name the field shows.
function stepOf(step) {
  if (step.kind === 'setInput') step.shown = engine.pathShown(step.input);
  return step;
}

function errorText(failure) {
  // A fault of this worker, not of a file: the engine's words for what it cannot name.
  console.error(failure);
  return engine?.unknownError() ?? String(failure);
}

let queue = Promise.resolve();

async function answerPage({id, op, ...fields}) {
  try {
    self.postMessage({id, result: await kPageCalls[op](fields)});
  } catch (failure) {
    self.postMessage({id, error: errorText(failure)});
  }
}

self.onmessage = async ({data: message}) => {
  if (message.op === 'init') {
    control = new Int32Array(message.sab, 0, message.controlBytes / 4);
    readArea = new Uint8Array(message.sab, message.controlBytes, message.readBytes);
    data = new Uint8Array(message.sab, message.controlBytes + message.readBytes);
    port = message.port;
    privateFolderWrites = message.privateFolderWrites;
    port.onmessage = ({data: reply}) => {
      const waiter = awaited.get(reply.id);
      awaited.delete(reply.id);
      if (reply.error !== undefined) {
        waiter?.reject(Object.assign(new Error(reply.error), {windowsCode: reply.windowsCode}));
      } else {
        waiter?.resolve(reply.result);
      }
    };
    try {
      // The module's script leaves createPcmWeb on the global object.
      await import('./pcm_web.js');
      engine = await globalThis.createPcmWeb();
      session = await ask('session');
      flow = new engine.WebFlow();
      self.postMessage({op: 'ready'});
    } catch (failure) {
      self.postMessage({op: 'failed', error: String(failure?.message ?? failure)});
    }
    return;
  }
  // One call at a time, in the order the page made them.
  queue = queue.then(() => answerPage(message));
};
