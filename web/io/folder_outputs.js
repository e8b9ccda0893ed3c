// The shared path's output folder: the folder the user picked, as /out/ of the engine's tree,
// its entries, their identities, and the outputs written into it through writables.
import {failure, kVolume, kWindowsCode, windowsCodeOf} from './protocol.js';

const kWriteBehind = 4 << 20;  // bytes gathered before a write into a picked folder
const kWriteQueue = 32 << 20;  // bytes in flight to a picked folder before the engine waits

async function folderStillThere(dir) {
  try {
    await dir.keys().next();
  } catch (error) {
    throw failure(error?.name === 'NotFoundError' ? kWindowsCode.pathNotFound :
                                                    windowsCodeOf(error, kWindowsCode.readFault));
  }
}

/**
 * An output into the picked folder: the bytes go into a writable, which Chromium keeps in a
 * file of its own until close(), so the name holds its earlier file whole until the commit.
 */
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

  async commit(keep) {
    this.flush();
    await this.chain;
    try {
      this.check();
      if (keep && !this.created) throw failure(kWindowsCode.fileExists);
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

export class OutputFolder {
  constructor() {
    this.handle = null;            // FileSystemDirectoryHandle chosen for /out/, or null
    this.inputHandles = [];        // {handle, identity} of the inputs given with handles
    this.outputIdentities = [];    // {name, handle, index}: one identity per entry of /out/
  }

  /** @param {?FileSystemDirectoryHandle} handle */
  choose(handle) {
    this.handle = handle;
    this.outputIdentities.length = 0;
  }

  beginRun() {
    this.outputIdentities.length = 0;
  }

  /**
   * The entry at an engine path below /out/: {kind, handle, parent, name}, kind null where
   * nothing has the name. A missing or mistyped folder on the way raises a missing path, as a
   * missing folder does natively.
   * @param {string} path
   */
  async entryAt(path) {
    const segments = path.split('/').filter((s) => s).slice(1);
    let dir = this.handle;
    for (const part of segments.slice(0, -1)) {
      try {
        dir = await dir.getDirectoryHandle(part);
      } catch (error) {
        const missing = ['NotFoundError', 'TypeMismatchError'].includes(error?.name);
        throw failure(missing ? kWindowsCode.pathNotFound :
                                windowsCodeOf(error, kWindowsCode.readFault));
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

  // One identity per entry of the output folder for the run, shared by names that are the
  // same entry, and an input's own where the entry is that input.
  async identityOfOutput(handle, name) {
    const folded = name.toLowerCase();
    for (const input of this.inputHandles) {
      if (input.handle.name.toLowerCase() === folded && await input.handle.isSameEntry(handle)) {
        return input.identity;
      }
    }
    const volume = kVolume.outputFolder;
    for (const known of this.outputIdentities) {
      if (known.name === name) return {volume, index: known.index};
    }
    for (const known of this.outputIdentities) {
      if (known.name.toLowerCase() === folded && await known.handle.isSameEntry(handle)) {
        this.outputIdentities.push({name, handle, index: known.index});
        return {volume, index: known.index};
      }
    }
    const index = this.outputIdentities.length + 1;
    this.outputIdentities.push({name, handle, index});
    return {volume, index};
  }

  async stat(path) {
    const entry = await this.entryAt(path);
    if (!entry.kind) return {type: 'none'};
    if (entry.kind === 'directory') {
      return {type: 'dir', size: 0, volume: kVolume.outputFolder, index: 0};
    }
    const size = (await /** @type {!FileSystemFileHandle} */ (entry.handle).getFile()).size;
    return {type: 'file', size, ...await this.identityOfOutput(entry.handle, entry.name)};
  }

  async list(path) {
    const entry = await this.entryAt(path);
    if (entry.kind !== 'directory') return {error: kWindowsCode.pathNotFound};
    const names = [];
    const dir = /** @type {!FileSystemDirectoryHandle} */ (entry.handle);
    for await (const [name, handle] of dir.entries()) {
      names.push({name, type: handle.kind === 'file' ? 'file' : 'dir'});
    }
    return names;
  }

  async identityOf(path) {
    const entry = await this.entryAt(path);
    return entry.kind === 'file' ? this.identityOfOutput(entry.handle, entry.name) : null;
  }

  /** @return {!Promise<number>} 0, or -code */
  async checkFolder() {
    if (!this.handle) return -kWindowsCode.pathNotFound;
    const state = await this.handle.queryPermission?.({mode: 'readwrite'}) ?? 'granted';
    return state === 'granted' ? 0 : -kWindowsCode.accessDenied;
  }

  /**
   * An output at path, written through a writable.
   * @return {!Promise<(!FolderOutput|number)>} the output, or -code
   */
  async createOutput(path) {
    const entry = await this.entryAt(path);
    if (entry.kind === 'directory') return -kWindowsCode.accessDenied;
    let handle = /** @type {?FileSystemFileHandle} */ (entry.handle);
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
    return new FolderOutput(entry.parent, entry.name, writable, created);
  }

  /**
   * Where an output at path written elsewhere will go once complete: {parent, name}, or -code
   * where nothing can be made there.
   */
  async placeOf(path) {
    const entry = await this.entryAt(path);
    if (entry.kind === 'directory') return -kWindowsCode.accessDenied;
    return {parent: entry.parent, name: entry.name};
  }
}

