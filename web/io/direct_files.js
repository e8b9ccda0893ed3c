// The conversion worker's inputs where the browser gives no shared memory: each read here,
// synchronously, with FileReaderSync over slices of its File. No other worker, no promise
// inside a conversion.
import {kWindowsCode, readCodeOf} from './protocol.js';

// Bytes read at a time: a File's small reads are slow in every engine (Chromium reads 1 GiB in
// 2.3 s by 1 MiB, 1.5 s by 4 MiB, 1.0 s by 16 MiB).
const kReadBlock = 16 << 20;

/** The inputs: fd -> {file, at, block, offset}, read ahead one block at a time. */
export class DirectInputs {
  constructor() {
    this.reader = new FileReaderSync();
    this.open = new Map();
  }

  // The next block of input, or the code of the read's failure.
  readBlock(input) {
    const end = Math.min(input.file.size, input.at + kReadBlock);
    const {bytes, code} = this.readSlice(input.file, input.at, end);
    if (code) return code;
    input.block = bytes;
    input.at += input.block.length;
    input.offset = 0;
    return 0;
  }

  /**
   * Opens file as fd: the first block is read at once, so that a file gone since it was chosen
   * fails here, as its opening does natively.
   * @return {number} fd, or -code
   */
  openInput(fd, file, path, random) {
    const input = {file, at: 0, block: new Uint8Array(0), offset: 0};
    // A file read at places of its own is not read ahead: its first byte tells that it is there.
    const code = random ? this.readSlice(file, 0, 1).code : this.readBlock(input);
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

  // {bytes} of file from start to end, or {code} of the read's failure.
  readSlice(file, start, end) {
    try {
      return {bytes: new Uint8Array(this.reader.readAsArrayBuffer(file.slice(start, end)))};
    } catch (error) {
      return {code: readCodeOf(error)};
    }
  }

  /** @return {number} the bytes at offset copied to heap at pointer, or -code */
  readAt(fd, heap, pointer, count, offset) {
    const input = this.open.get(fd);
    if (!input) return -kWindowsCode.invalidHandle;
    const {bytes, code} = this.readSlice(input.file, offset, offset + count);
    if (code) return -code;
    heap.set(bytes, pointer);
    return bytes.length;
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
