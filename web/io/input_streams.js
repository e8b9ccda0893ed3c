// The shared path's inputs: each File read through its stream, ahead of the engine, the chunks
// kept until the engine takes them.
import {readCodeOf} from './protocol.js';
import {release} from './spent_bytes.js';

const kReadAhead = 8 << 20;  // bytes kept read ahead of the engine per open input

// One input read through File.stream(), the chunks kept until the engine takes them.
export class InputStream {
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
    // A byte that is there: one past the end reads nothing, and says nothing of the file.
    const at = Math.max(0, Math.min(this.received, this.file.size - 1));
    try {
      await this.file.slice(at, at + 1).arrayBuffer();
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

/**
 * The browser's floor for the benchmark: the milliseconds it takes to read file through its
 * stream once, as the inputs are read, dropping the bytes.
 * @param {!File} file
 * @return {!Promise<number>}
 */
export async function measureStreamFloor(file) {
  const start = performance.now();
  const reader = file.stream().getReader();
  for (;;) {
    const {value, done} = await reader.read();
    if (done) break;
    release(value);
  }
  return performance.now() - start;
}

/**
 * Opens file as a stream (or takes the one begun for it ahead), once its first bytes are
 * there: a file gone since it was chosen fails here, as its opening does natively.
 * @param {!File} file
 * @param {!InputStream=} stream
 * @return {!Promise<(!InputStream|number)>} the stream, or the code of its failure
 */
export async function openStream(file, stream = new InputStream(file)) {
  await stream.waitFor(1);
  if (stream.error && !stream.queued) {
    stream.close();
    return readCodeOf(stream.error);
  }
  return stream;
}
