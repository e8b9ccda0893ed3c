// The conversion's asynchronous side. The conversion worker runs the engine in one synchronous
// call, but a File is read, a picked folder written and the origin's private file system reached
// only through promises: it posts each file operation here and waits on the shared buffer
// until this worker has done it and written the answer there. Reads run ahead of the engine,
// writes into a folder run behind it, so neither waits on the other for long.

// The shared buffer: a few words of control, then the bytes of a read or a write.
const kState = 0;   // 1 while a request is in hand, 0 once answered
const kResult = 1;  // a count, 0 or -code
const kLength = 2;  // bytes of JSON answer in the data area, or -1

const kReadAhead = 8 << 20;    // bytes kept read ahead of the engine per open input
const kWriteBehind = 4 << 20;  // bytes gathered before a write into a picked folder
const kWriteQueue = 32 << 20;  // bytes in flight to a picked folder before the engine waits

// Windows codes for the browser's file errors, so that the engine's one table words them as it
// words the desktop's. What has no better match is a read or write fault, as EIO is natively.
const kWindowsCodeOf = {
  NotFoundError: 2,
  NotAllowedError: 5,
  SecurityError: 5,
  // A folder where a file is asked for, or the reverse: Windows refuses such a name with 5.
  TypeMismatchError: 5,
  InvalidModificationError: 5,
  // Another writer holds the file (a sync access handle or writable has it locked).
  NoModificationAllowedError: 32,
  QuotaExceededError: 112,
  // A name the folder cannot hold ('..', a slash, nothing): Windows' ERROR_INVALID_NAME.
  TypeError: 123,
};
const kReadFault = 23;
const kWriteFault = 29;

function codeOf(error, fallback) { return kWindowsCodeOf[error?.name] ?? fallback; }

// A failure that carries its Windows code itself (DOMException's own legacy `code` is another).
function failure(windowsCode) {
  return Object.assign(new Error(`code ${windowsCode}`), {windowsCode});
}

let control;                  // Int32Array over the control words
let readArea;                 // Uint8Array over the bytes read for the engine
let data;                     // Uint8Array over the data area
let port;                     // to the conversion worker
let outputFolder = null;      // FileSystemDirectoryHandle chosen for /out/, or null
const inputHandles = [];      // {handle, identity} of the inputs given with handles
const inputs = new Map();     // fd -> InputStream
const outputs = new Map();    // fd -> FolderOutput | DownloadOutput
let downloads = [];           // the run's committed downloads, in the order they were converted
const outputIdentities = [];  // {name, handle, index}: one identity per entry of /out/
// This page's folder of download bytes in the private file system, and the promise of it.
let session = null;
let sessionOpened = null;

function answer(result, json) {
  if (json === undefined) {
    control[kLength] = -1;
  } else {
    const bytes = new TextEncoder().encode(JSON.stringify(json));
    if (bytes.length > data.length) {
      result = -kReadFault;
      control[kLength] = -1;
    } else {
      data.set(bytes);
      control[kLength] = bytes.length;
    }
  }
  control[kResult] = result;
  Atomics.store(control, kState, 0);
  Atomics.notify(control, kState);
}

// A spent chunk's memory, given back at once: transferred to a port that is closed, which
// frees it. Left to the collector, a worker that reads without pause holds hundreds of MiB of
// spent chunks (the renderer grew by 600 MiB reading 1 GiB).
const spentChunks = (() => {
  const channel = new MessageChannel();
  channel.port2.close();
  return channel.port1;
})();

function release(chunk) {
  // Only a chunk that is its whole buffer: a view of part of one may share it with another.
  if (chunk.byteOffset !== 0 || chunk.byteLength !== chunk.buffer.byteLength) return;
  try {
    spentChunks.postMessage(null, [chunk.buffer]);
  } catch {
    // Not one that can be given away: the collector's.
  }
}

// One input read through File.stream(), the chunks kept until the engine takes them.
class InputStream {
  constructor(file) {
    this.file = file;
    this.received = 0;
    // The stream's own chunks, each given back once spent. Not a byte reader's buffers used
    // again: Chromium's byte readers of a File stop answering for good once a worker has read
    // a GiB or two through them (a read that never settles, a stream begun anew no better),
    // and the conversion would hang.
    this.reader = file.stream().getReader();
    this.chunks = [];
    this.offset = 0;  // into chunks[0]
    this.queued = 0;
    this.done = false;
    this.error = null;
    this.closed = false;
    this.wake = null;
    this.resume = null;
    this.pump();
  }

  async pump() {
    try {
      while (!this.closed) {
        if (this.queued >= kReadAhead) {
          await new Promise((resolve) => (this.resume = resolve));
          continue;
        }
        const {value, done} = await this.reader.read();
        if (done) break;
        this.chunks.push(value);
        this.queued += value.byteLength;
        this.received += value.byteLength;
        this.signal();
      }
    } catch (error) {
      this.error = await this.explained(error);
    }
    this.done = true;
    this.signal();
  }

  // A stream fails with a bare TypeError whatever befell the file; a read of the same place
  // says what it was (NotFoundError for a file gone, NotReadableError for one changed).
  async explained(error) {
    if (error instanceof DOMException) return error;
    try {
      await this.file.slice(this.received, this.received + 1).arrayBuffer();
    } catch (reason) {
      return reason;
    }
    return error;
  }

  signal() {
    const wake = this.wake;
    this.wake = null;
    wake?.();
  }

  async waitFor(count) {
    while (this.queued < count && !this.done) {
      await new Promise((resolve) => (this.wake = resolve));
    }
  }

  // Copies at least count bytes into target (fewer only at the end of the file), and as many
  // more as are there and fit. A failure is raised rather than a short read, which would read
  // as the end and cut the output short.
  async take(count, target) {
    await this.waitFor(count);
    if (this.queued < count && this.error) throw this.error;
    count = Math.min(target.length, this.queued);
    let copied = 0;
    while (copied < count && this.chunks.length) {
      const chunk = this.chunks[0];
      const n = Math.min(count - copied, chunk.byteLength - this.offset);
      target.set(chunk.subarray(this.offset, this.offset + n), copied);
      copied += n;
      this.offset += n;
      if (this.offset === chunk.byteLength) {
        release(this.chunks.shift());
        this.offset = 0;
      }
    }
    this.queued -= copied;
    if (this.queued < kReadAhead) {
      const resume = this.resume;
      this.resume = null;
      resume?.();
    }
    return copied;
  }

  close() {
    this.closed = true;
    for (const chunk of this.chunks) release(chunk);
    this.chunks = [];
    this.queued = 0;
    this.resume?.();
    this.reader.cancel().catch(() => {});
  }
}

// The folder's entry at segments below /out/: {kind, handle} or null. A missing or mistyped
// folder on the way raises code 3, as a missing folder does natively.
async function entryBelowOut(segments) {
  let dir = outputFolder;
  for (const part of segments.slice(0, -1)) {
    try {
      dir = await dir.getDirectoryHandle(part);
    } catch (error) {
      const missing = ['NotFoundError', 'TypeMismatchError'].includes(error?.name);
      throw failure(missing ? 3 : codeOf(error, kReadFault));
    }
  }
  if (!segments.length) {
    await folderStillThere(dir);
    return {kind: 'directory', handle: dir, parent: null};
  }
  const name = segments[segments.length - 1];
  try {
    return {kind: 'file', handle: await dir.getFileHandle(name), parent: dir, name};
  } catch (error) {
    if (error?.name === 'TypeMismatchError') {
      return {kind: 'directory', handle: await dir.getDirectoryHandle(name), parent: dir, name};
    }
    if (error?.name !== 'NotFoundError') throw error;
    // A folder removed meanwhile answers NotFoundError for any name in it, too.
    await folderStillThere(dir);
    return {kind: null, parent: dir, name};
  }
}

// A read's failure: the browser's own when it names one, else a read fault.
function readCode(error) {
  return error instanceof DOMException ? codeOf(error, kReadFault) : kReadFault;
}

async function folderStillThere(dir) {
  try {
    await dir.keys().next();
  } catch (error) {
    throw failure(error?.name === 'NotFoundError' ? 3 : codeOf(error, kReadFault));
  }
}

function pathCode(error, fallback) { return error?.windowsCode ?? codeOf(error, fallback); }

// One identity per entry of the output folder for the run, shared by names that are the same
// entry, and an input's own where the entry is that input.
async function identityOfOutput(handle, name) {
  const folded = name.toLowerCase();
  for (const input of inputHandles) {
    if (input.handle.name.toLowerCase() === folded && await input.handle.isSameEntry(handle)) {
      return input.identity;
    }
  }
  for (const known of outputIdentities) {
    if (known.name === name) return {volume: 2, index: known.index};
  }
  for (const known of outputIdentities) {
    if (known.name.toLowerCase() === folded && await known.handle.isSameEntry(handle)) {
      outputIdentities.push({name, handle, index: known.index});
      return {volume: 2, index: known.index};
    }
  }
  const index = outputIdentities.length + 1;
  outputIdentities.push({name, handle, index});
  return {volume: 2, index};
}

// An output into the picked folder: the bytes go into a writable, which Chromium keeps in a
// file of its own until close(), so the name holds its earlier file whole until the commit.
class FolderOutput {
  constructor(parent, name, writable, created) {
    this.parent = parent;
    this.name = name;
    this.writable = writable;
    this.created = created;  // the entry was made empty by this output, to go if it fails
    this.gathered = [];
    this.gatheredBytes = 0;
    this.inFlight = 0;
    this.chain = Promise.resolve();
    this.error = null;
  }

  write(bytes) {
    if (this.error) throw this.error;
    this.gathered.push(bytes);
    this.gatheredBytes += bytes.byteLength;
    if (this.gatheredBytes >= kWriteBehind) this.flush();
    if (this.inFlight > kWriteQueue) return this.chain.then(() => this.check());
    return null;
  }

  flush() {
    if (!this.gatheredBytes) return;
    const block = new Blob(this.gathered);
    const size = this.gatheredBytes;
    this.gathered = [];
    this.gatheredBytes = 0;
    this.inFlight += size;
    this.chain = this.chain.then(() => this.error ? null : this.writable.write(block))
                     .catch((error) => (this.error ??= error))
                     .finally(() => (this.inFlight -= size));
  }

  check() {
    if (this.error) throw this.error;
  }

  async commit(keep, existed) {
    this.flush();
    await this.chain;
    try {
      this.check();
      if (keep && existed) throw failure(80);
      await this.writable.close();
    } catch (error) {
      await this.discard();
      throw error;
    }
  }

  async discard() {
    this.gathered = [];
    await this.chain;
    await this.writable.abort().catch(() => {});
    if (this.created) {
      // Only the empty entry this output made; a file someone wrote there meanwhile stays.
      try {
        const handle = await this.parent.getFileHandle(this.name);
        if ((await handle.getFile()).size === 0) await this.parent.removeEntry(this.name);
      } catch {
        // Gone already, or not ours to remove.
      }
    }
  }
}

// A download's bytes, kept in the private file system until the run ends and it is offered.
class DownloadOutput {
  constructor(name, tempName, access) {
    this.name = name;
    this.tempName = tempName;
    this.access = access;
    this.at = 0;
  }

  write(bytes) {
    let written;
    try {
      written = this.access.write(bytes, {at: this.at});
    } catch (error) {
      if (error?.name !== 'TypeError') throw error;
      // A handle that takes no shared memory gets a copy.
      written = this.access.write(bytes.slice(), {at: this.at});
    }
    this.at += written;
    if (written !== bytes.byteLength) throw failure(112);
    return null;
  }

  async commit(keep, existed, {key, crc}) {
    try {
      this.access.flush();
    } finally {
      this.access.close();
    }
    await addDownload({name: this.name, key, crc, tempName: this.tempName}, keep);
  }

  async discard() {
    try {
      this.access.close();
    } catch {
      // Closed already.
    }
    await removeTemp(this.tempName);
  }
}

// A complete download ({name, key, crc, tempName}: key is the engine's DownloadKey, one for
// every name that is one entry of the zip) joins the run's list; one of a key already there
// replaces it, or with keep is refused and dropped.
async function addDownload(download, keep) {
  const earlier = downloads.findIndex((d) => d.key === download.key);
  if (earlier >= 0) {
    if (keep) {
      await removeTemp(download.tempName);
      throw failure(80);
    }
    await removeTemp(downloads[earlier].tempName);
    downloads.splice(earlier, 1);
  }
  downloads.push({...download, lastModified: Date.now()});
}

async function removeTemp(name) {
  try {
    await session.removeEntry(name);
  } catch {
    // A leftover goes with the session's folder at the next start.
  }
}

let tempCount = 0;

async function createOutput({fd, path}) {
  const segments = path.split('/').filter((s) => s);
  if (segments[0] !== 'out') {
    if (!session) return -5;
    const tempName = `${++tempCount}.part`;
    const handle = await session.getFileHandle(tempName, {create: true});
    let access;
    try {
      access = await handle.createSyncAccessHandle();
    } catch (error) {
      await removeTemp(tempName);
      throw error;
    }
    outputs.set(fd, new DownloadOutput(segments[segments.length - 1], tempName, access));
    return fd;
  }
  const entry = await entryBelowOut(segments.slice(1));
  if (entry.kind === 'directory') return -5;
  let handle = entry.handle;
  const created = !handle;
  // getFileHandle(create) makes an empty file at once: only where nothing had the name.
  if (created) handle = await entry.parent.getFileHandle(entry.name, {create: true});
  let writable;
  try {
    writable = await handle.createWritable({keepExistingData: false});
  } catch (error) {
    if (created) await entry.parent.removeEntry(entry.name).catch(() => {});
    throw error;
  }
  const output = new FolderOutput(entry.parent, entry.name, writable, created);
  output.existed = !created;
  outputs.set(fd, output);
  return fd;
}

async function stat({path}) {
  const entry = await entryBelowOut(path.split('/').filter((s) => s).slice(1));
  if (!entry.kind) return {type: 'none'};
  if (entry.kind === 'directory') return {type: 'dir', size: 0, volume: 2, index: 0};
  const size = (await entry.handle.getFile()).size;
  return {type: 'file', size, ...await identityOfOutput(entry.handle, entry.name)};
}

async function list({path}) {
  const entry = await entryBelowOut(path.split('/').filter((s) => s).slice(1));
  if (entry.kind !== 'directory') return {error: 3};
  const names = [];
  for await (const [name, handle] of entry.handle.entries()) {
    names.push({name, type: handle.kind === 'file' ? 'file' : 'dir'});
  }
  return names;
}

async function checkFolder() {
  if (!outputFolder) return -3;
  const state = await outputFolder.queryPermission?.({mode: 'readwrite'}) ?? 'granted';
  return state === 'granted' ? 0 : -5;
}

async function openInput({fd, file}) {
  const stream = new InputStream(file);
  await stream.waitFor(1);
  if (stream.error && !stream.queued) {
    stream.close();
    return -readCode(stream.error);
  }
  inputs.set(fd, stream);
  return fd;
}

async function read({fd, count}) {
  const stream = inputs.get(fd);
  if (!stream) return -6;
  try {
    return await stream.take(Math.min(count, readArea.length), readArea);
  } catch (error) {
    return -readCode(error);
  }
}

async function write({fd, count}) {
  const output = outputs.get(fd);
  if (!output) return -6;
  const bytes = output instanceof DownloadOutput ? data.subarray(0, count) : data.slice(0, count);
  await output.write(bytes);
  return 0;
}

async function commit({fd, keep, key, crc}) {
  const output = outputs.get(fd);
  if (!output) return -6;
  outputs.delete(fd);
  await output.commit(keep, output.existed, {key, crc});
  return 0;
}

async function discard({fd}) {
  const output = outputs.get(fd);
  outputs.delete(fd);
  await output?.discard();
  return 0;
}

// Outputs that the conversion worker writes itself, through a sync access handle on a file of
// the session's folder: fd -> {parent, name} for one that goes into the private folder chosen.
const movePlans = new Map();

// Checks that the output can be made at path, as createOutput would, making nothing yet.
async function prepareOutput({fd, path}) {
  const entry = await entryBelowOut(path.split('/').filter((s) => s).slice(1));
  if (entry.kind === 'directory') return -5;
  movePlans.set(fd, {parent: entry.parent, name: entry.name});
  return 0;
}

// An output written through a session file, once complete: a download joins the run's list; a
// file of the private folder moves over its name, which holds the earlier file until then.
async function commitTemp({fd, tempName, name, key, crc, keep}) {
  const plan = movePlans.get(fd);
  movePlans.delete(fd);
  if (!plan) {
    await addDownload({name, key, crc, tempName}, keep);
    return 0;
  }
  try {
    if (keep) {
      const taken = await plan.parent.getFileHandle(plan.name).then(
          () => true, (error) => error?.name === 'NotFoundError' ? false : true);
      if (taken) throw failure(80);
    }
    await (await session.getFileHandle(tempName)).move(plan.parent, plan.name);
  } catch (error) {
    await removeTemp(tempName);
    throw error;
  }
  return 0;
}

async function discardTemp({fd, tempName}) {
  movePlans.delete(fd);
  await removeTemp(tempName);
  return 0;
}

// The requests the engine waits on, each answered through the shared buffer.
const kWaitedOn = {
  prepareOutput,
  commitTemp,
  discardTemp,
  codeOf: async ({name, fallback}) => kWindowsCodeOf[name] ?? fallback,
  openInput,
  read,
  closeInput: async ({fd}) => {
    inputs.get(fd)?.close();
    inputs.delete(fd);
    return 0;
  },
  createOutput,
  write,
  commit,
  discard,
  checkFolder,
  stat: async (request) => ({json: await stat(request)}),
  list: async (request) => ({json: await list(request)}),
  identityOf: async ({path}) => {
    const entry = await entryBelowOut(path.split('/').filter((s) => s).slice(1));
    return {json: entry.kind === 'file' ? await identityOfOutput(entry.handle, entry.name) : null};
  },
};

const kFallback = {
  read: kReadFault,
  openInput: kReadFault,
  stat: kReadFault,
  list: kReadFault
};

async function answerWaitedOn(request) {
  const op = kWaitedOn[request.op];
  let result;
  try {
    result = await op(request);
  } catch (error) {
    const code = pathCode(error, kFallback[request.op] ?? kWriteFault);
    if (request.op === 'write') {
      // The output is lost: give its writable up now, so nothing waits on it.
      const output = outputs.get(request.fd);
      outputs.delete(request.fd);
      await output?.discard();
    }
    answer(-code, ['stat', 'list', 'identityOf'].includes(request.op) ? {error: code} : undefined);
    return;
  }
  if (typeof result === 'object' && result !== null)
    answer(0, result.json);
  else
    answer(result);
}

// The run's downloads, in the order they were converted, each {name, crc, lastModified, file}:
// the file is the bytes of the private file system itself, which the offered download reads
// when the browser copies it. So these files stay in this page's folder as long as the page
// lives (a File from the private file system reads nothing once its entry is removed, and the
// browser copies a download at its own pace, however many runs come after); the next page's
// start removes them.
async function takeDownloads() {
  const done = downloads;
  downloads = [];
  try {
    const files = [];
    for (const d of done) {
      const file = await (await session.getFileHandle(d.tempName)).getFile();
      files.push({name: d.name, crc: d.crc, lastModified: d.lastModified, file});
    }
    return files;
  } catch (error) {
    for (const d of done) await removeTemp(d.tempName);
    throw error;
  }
}

// The browser's floor: the file read through its stream as the engine's inputs are, the bytes
// dropped.
async function measureReadFloor({file}) {
  const start = performance.now();
  const reader = file.stream().getReader();
  for (;;) {
    const {value, done} = await reader.read();
    if (done) break;
    release(value);
  }
  return performance.now() - start;
}

// Requests the conversion worker awaits as promises, between engine calls.
const kAwaited = {
  chooseFolder: async ({handle}) => {
    outputFolder = handle;
    outputIdentities.length = 0;
    movePlans.clear();
    // A folder of the private file system takes the conversion worker's synchronous writes.
    let inside = null;
    if (handle && session) inside = await (await navigator.storage.getDirectory()).resolve(handle);
    return {privateFolder: inside !== null};
  },
  session: async () => {
    await sessionOpened;
    return session;
  },
  mount: async ({entries}) => {
    // An input given twice, by handles of one entry, is one input: it takes the first identity.
    const identities = [];
    for (const {handle, identity} of entries) {
      let same = null;
      for (const known of inputHandles) {
        if (known.handle.name === handle.name && await known.handle.isSameEntry(handle)) {
          same = known.identity;
          break;
        }
      }
      if (!same) inputHandles.push({handle, identity});
      identities.push(same ?? identity);
    }
    return identities;
  },
  beginRun: async () => {
    outputIdentities.length = 0;
    return null;
  },
  takeDownloads,
  measureReadFloor,
};

// Leftovers of pages that are gone: a session folder whose lock no one holds.
async function openSession() {
  const root = await navigator.storage.getDirectory();
  const base = await root.getDirectoryHandle('.pcm-downloads', {create: true});
  const name = crypto.randomUUID();
  await new Promise((held) => {
    navigator.locks.request(`pcm-downloads/${name}`, () => {
      held();
      return new Promise(() => {});  // held as long as this worker lives
    });
  });
  for await (const other of base.keys()) {
    if (other === name) continue;
    await navigator.locks.request(`pcm-downloads/${other}`, {ifAvailable: true}, async (lock) => {
      if (lock) await base.removeEntry(other, {recursive: true}).catch(() => {});
    });
  }
  session = await base.getDirectoryHandle(name, {create: true});
}

self.onmessage = async ({data: message}) => {
  if (message.op !== 'init') return;
  control = new Int32Array(message.sab, 0, message.controlBytes / 4);
  readArea = new Uint8Array(message.sab, message.controlBytes, message.readBytes);
  data = new Uint8Array(message.sab, message.controlBytes + message.readBytes);
  port = message.port;
  port.onmessage = async ({data: request}) => {
    if (request.waited) {
      await answerWaitedOn(request);
      return;
    }
    try {
      port.postMessage({id: request.id, result: await kAwaited[request.op](request)});
    } catch (error) {
      port.postMessage({
        id: request.id,
        error: String(error?.message ?? error),
        windowsCode: pathCode(error, kWriteFault)
      });
    }
  };
  sessionOpened = openSession().catch(() => {
    // No private file system (a private window): outputs then go only into a picked folder.
    session = null;
  });
  await sessionOpened;
  self.postMessage({op: 'ready'});
};
