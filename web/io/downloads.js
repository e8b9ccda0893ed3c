// The downloads, on either path: each output written, the run's list of those complete, and
// what the page is offered once the run ends, the only output as itself or several as one zip.
import {codeOfFailure, failure, kWindowsCode} from './protocol.js';
import {release} from './spent_bytes.js';

/**
 * The run's complete downloads in the order they were converted, each with at least {name, key}:
 * key is the engine's DownloadKey, one for every name that is one entry of the zip. release(d)
 * gives up the bytes of one that is dropped (not waited for: it fails quietly, and the list is
 * the same either way).
 */
class DownloadList {
  /** @param {function(!Object): *} release */
  constructor(release) {
    this.release = release;
    this.items = [];
  }

  /**
   * Adds a complete download; one of a key already there is replaced, or with keep refused and
   * dropped (the engine's "file exists").
   * @param {!Object} download
   * @param {boolean} keep
   */
  add(download, keep) {
    const earlier = this.items.findIndex((d) => d.key === download.key);
    if (earlier >= 0) {
      if (keep) {
        this.release(download);
        throw failure(kWindowsCode.fileExists);
      }
      this.release(this.items[earlier]);
      this.items.splice(earlier, 1);
    }
    this.items.push({...download, lastModified: Date.now()});
  }

  /** @return {!Array<!Object>} the run's downloads, which the list no longer holds */
  take() {
    const taken = this.items;
    this.items = [];
    return taken;
  }
}

/**
 * What the page is offered for a run's downloads ({name, crc, lastModified, file} each, file a
 * Blob of the bytes): null for none, the only one as itself, several as one zip in the order
 * they were converted, made of the engine's headers around the files, which the zip's Blob only
 * refers to: no second copy of the bytes is made.
 * @param {!import('./pcm_web.js').PcmWeb} engine the module, which writes the zip's headers and names it
 * @param {!Array<!Object>} files
 * @return {?{name: string, blob: !Blob}}
 */
export function offeredDownload(engine, files) {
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

// Bytes of an output kept in this worker before they go elsewhere: into a file of the session
// where one is ready (the output is large, and its bytes are best on disk), else into the parts
// of a Blob, which holds them apart from this worker's memory (Chromium keeps Blob data in its
// browser process). Small outputs, a CD's (each under 4 MiB), stay Blobs of memory, as each file
// of the private file system costs more than its conversion; but only up to kRunKeptBytes in a
// run, after which they go into session files too, so that a run's memory stays bounded where
// the browser has a private file system.
const kKeptBytes = 4 << 20;
const kRunKeptBytes = 256 << 20;

/** One download being written: in memory, then in a session file or in Blob parts. */
class DownloadOutput {
  constructor(name) {
    this.name = name;
    this.gathered = [];
    this.gatheredBytes = 0;
    this.parts = [];      // Blob parts, where no session file took the bytes
    this.spilled = null;  // {tempName, access} where one did
    this.size = 0;        // the bytes written, and so where the next go in a session file
  }

  /** @param {!DownloadOutputs} outputs */
  write(heap, pointer, count, outputs) {
    if (this.spilled) {
      this.writeToFile(heap.subarray(pointer, pointer + count));
      return;
    }
    this.size += count;
    if (!outputs.spares.session) {
      // Nowhere else for the bytes: each write a Blob part at once, one copy of them, not two.
      this.parts.push(new Blob([heap.subarray(pointer, pointer + count)]));
      return;
    }
    this.gathered.push(heap.slice(pointer, pointer + count));
    this.gatheredBytes += count;
    if (this.gatheredBytes >= kKeptBytes) this.moveOut(outputs.spares.take());
  }

  // The bytes gathered go into spare's file, and the rest after them; with no spare, into a
  // Blob part.
  moveOut(spare) {
    if (!this.parts.length) this.spilled = spare;
    const gathered = this.gathered;
    this.gathered = [];
    this.gatheredBytes = 0;
    if (this.spilled) {
      this.size = 0;
      for (const bytes of gathered) this.writeToFile(bytes);
    } else {
      this.parts.push(new Blob(gathered));
    }
    // Copied: their memory is no one's now.
    for (const bytes of gathered) release(bytes);
  }

  writeToFile(bytes) {
    const written = this.spilled.access.write(bytes, {at: this.size});
    this.size += written;
    if (written !== bytes.length) throw failure(kWindowsCode.diskFull);
  }

  /**
   * @param {!DownloadOutputs} outputs
   * @return {!Object} the complete download's bytes: {file} or {tempName}
   */
  finish(outputs) {
    if (!this.spilled && !this.parts.length && outputs.overBudget(this.gatheredBytes)) {
      const spare = outputs.spares.take();
      if (spare) this.moveOut(spare);
    }
    if (this.spilled) {
      this.spilled.access.flush();
      this.spilled.access.close();
      return {tempName: this.spilled.tempName};
    }
    const file = new Blob([...this.parts, ...this.gathered]);
    for (const bytes of this.gathered) release(bytes);
    this.gathered = [];
    return {file};
  }

  close() {
    try {
      this.spilled?.access.close();
    } catch {
      // Closed already.
    }
  }
}

/**
 * The downloads of the runs, written by the engine (through the file host), each complete
 * before the next begins, and listed until their run is offered.
 */
export class DownloadOutputs {
  /** @param {!import('./session.js').SpareFiles} spares */
  constructor(spares) {
    this.spares = spares;
    this.outputs = new Map();  // fd -> DownloadOutput
    this.keptBytes = 0;        // of the run's downloads in memory
    this.list = new DownloadList((download) => {
      if (download.tempName) this.spares.remove(download.tempName);
      if (download.file) this.keptBytes -= download.file.size;
    });
  }

  /** Whether bytes more in memory would take the run's past its budget. */
  overBudget(bytes) {
    return this.keptBytes + bytes > kRunKeptBytes;
  }

  has(fd) {
    return this.outputs.has(fd);
  }

  /** @return {number} fd */
  createOutput(fd, name) {
    this.outputs.set(fd, new DownloadOutput(name));
    return fd;
  }

  /** @return {number} 0, or -code (the output is then lost) */
  write(fd, heap, pointer, count) {
    const output = this.outputs.get(fd);
    if (!output) return -kWindowsCode.invalidHandle;
    try {
      output.write(heap, pointer, count, this);
    } catch (error) {
      this.discard(fd);
      // Out of memory for the bytes, or a session file that took no more.
      if (error instanceof RangeError) return -kWindowsCode.notEnoughMemory;
      return -codeOfFailure(error, kWindowsCode.writeFault);
    }
    return 0;
  }

  /**
   * The output complete, joining the run's downloads under key (the engine's DownloadKey);
   * with keep, a key there already is refused.
   * @return {number} 0, or -code
   */
  commit(fd, keep, key, crc) {
    const output = this.outputs.get(fd);
    this.outputs.delete(fd);
    if (!output) return -kWindowsCode.invalidHandle;
    try {
      const bytes = output.finish(this);
      // Counted before it joins: one refused is released, and so no longer counted.
      if (bytes.file) this.keptBytes += bytes.file.size;
      this.list.add({name: output.name, key, crc, ...bytes}, keep);
    } catch (error) {
      output.close();
      if (output.spilled) this.spares.remove(output.spilled.tempName);
      return -codeOfFailure(error, kWindowsCode.writeFault);
    }
    return 0;
  }

  discard(fd) {
    const output = this.outputs.get(fd);
    this.outputs.delete(fd);
    output?.close();
    if (output?.spilled) this.spares.remove(output.spilled.tempName);
  }

  /**
   * The run's downloads as offeredDownload takes them, which the list no longer holds. Those in
   * session files stay there as long as the page lives: a File of the private file system
   * reads nothing once its entry is removed, and the browser copies a download at its own
   * pace, however many runs come after; the next page's start removes them.
   * @return {!Promise<!Array<!Object>>}
   */
  async take() {
    const done = this.list.take();
    this.keptBytes = 0;
    try {
      const files = [];
      for (const d of done) {
        const file = d.file ?? await this.spares.file(d.tempName);
        files.push({name: d.name, crc: d.crc, lastModified: d.lastModified, file});
      }
      return files;
    } catch (error) {
      for (const d of done) if (d.tempName) await this.spares.remove(d.tempName);
      throw error;
    }
  }
}
