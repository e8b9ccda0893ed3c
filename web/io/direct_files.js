// The conversion worker's files where the browser gives no shared memory: every input read
// here, synchronously, with FileReaderSync over slices of its File, and every output a download
// kept as a Blob of parts until its run ends. No other worker, no promise inside a conversion:
// the flow converts one input per call, so each output is complete before the next begins.
import {DownloadList} from './downloads.js';
import {codeOfFailure, kWindowsCode, readCodeOf} from './protocol.js';

// Bytes read at a time: a File's small reads are slow in every engine.
const kReadBlock = 4 << 20;
// Bytes of an output gathered before they become a part of its Blob, which holds them apart
// from this worker's memory (Chromium keeps Blob data in its browser process).
const kPartBytes = 4 << 20;

/** The inputs: fd -> {file, at, block, offset}, read ahead one block at a time. */
export class DirectInputs {
  constructor() {
    this.reader = new FileReaderSync();
    this.open = new Map();
  }

  // The next block of input, or the code of the read's failure.
  readBlock(input) {
    const end = Math.min(input.file.size, input.at + kReadBlock);
    try {
      input.block = new Uint8Array(this.reader.readAsArrayBuffer(input.file.slice(input.at, end)));
    } catch (error) {
      return readCodeOf(error);
    }
    input.at += input.block.length;
    input.offset = 0;
    return 0;
  }

  /**
   * Opens file as fd: the first block is read at once, so that a file gone since it was chosen
   * fails here, as its opening does natively.
   * @return {number} fd, or -code
   */
  openInput(fd, file) {
    const input = {file, at: 0, block: new Uint8Array(0), offset: 0};
    const code = this.readBlock(input);
    if (code) return -code;
    this.open.set(fd, input);
    return fd;
  }

  /** @return {number} the bytes copied to heap at pointer, fewer only at the end, or -code */
  read(fd, heap, pointer, count) {
    const input = this.open.get(fd);
    if (!input) return -kWindowsCode.invalidHandle;
    let done = 0;
    while (done < count) {
      if (input.offset === input.block.length) {
        if (input.at >= input.file.size) break;
        const code = this.readBlock(input);
        if (code) return -code;
        if (!input.block.length) break;
      }
      const n = Math.min(count - done, input.block.length - input.offset);
      heap.set(input.block.subarray(input.offset, input.offset + n), pointer + done);
      input.offset += n;
      done += n;
    }
    return done;
  }

  closeInput(fd) {
    this.open.delete(fd);
  }

  /**
   * The browser's floor for the benchmark: the milliseconds this worker takes to read file once
   * as the inputs are read, dropping the bytes.
   * @param {!File} file
   * @return {number}
   */
  measureReadFloor(file) {
    const start = performance.now();
    for (let at = 0; at < file.size; at += kReadBlock) {
      this.reader.readAsArrayBuffer(file.slice(at, at + kReadBlock));
    }
    return performance.now() - start;
  }
}

/** One download being written: its bytes gathered, then held as parts of a Blob. */
class MemoryOutput {
  constructor(name) {
    this.name = name;
    this.gathered = [];
    this.gatheredBytes = 0;
    this.parts = [];
    this.size = 0;
  }

  write(heap, pointer, count) {
    this.gathered.push(heap.slice(pointer, pointer + count));
    this.gatheredBytes += count;
    this.size += count;
    if (this.gatheredBytes >= kPartBytes) this.flush();
  }

  flush() {
    if (!this.gatheredBytes) return;
    this.parts.push(new Blob(this.gathered));
    this.gathered = [];
    this.gatheredBytes = 0;
  }

  blob() {
    this.flush();
    return new Blob(this.parts);
  }
}

/** The outputs: each a download (no folder can be written without promises). */
export class MemoryDownloads {
  constructor() {
    this.outputs = new Map();  // fd -> MemoryOutput
    this.list = new DownloadList(() => {});
  }

  /** @return {number} fd */
  createOutput(fd, name) {
    this.outputs.set(fd, new MemoryOutput(name));
    return fd;
  }

  /** @return {number} 0, or -code */
  write(fd, heap, pointer, count) {
    const output = this.outputs.get(fd);
    if (!output) return -kWindowsCode.invalidHandle;
    try {
      output.write(heap, pointer, count);
    } catch (error) {
      // Out of memory for the bytes: the output is lost.
      this.outputs.delete(fd);
      return error instanceof RangeError ? -kWindowsCode.notEnoughMemory :
                                           -kWindowsCode.writeFault;
    }
    return 0;
  }

  /**
   * The output complete, joining the run's downloads under key; with keep, a key there already
   * is refused.
   * @return {number} 0, or -code
   */
  commit(fd, keep, key, crc) {
    const output = this.outputs.get(fd);
    this.outputs.delete(fd);
    if (!output) return -kWindowsCode.invalidHandle;
    try {
      this.list.add({name: output.name, key, crc, file: output.blob()}, keep);
    } catch (error) {
      return -codeOfFailure(error, kWindowsCode.writeFault);
    }
    return 0;
  }

  discard(fd) {
    this.outputs.delete(fd);
  }

  /** @return {!Array<!Object>} the run's downloads as offeredDownload takes them */
  takeDownloads() {
    return this.list.take();
  }
}
