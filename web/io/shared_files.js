// The conversion worker's files where the browser gives shared memory: a File is read through
// its stream, and a picked folder written, only through promises, so each such operation is
// posted to io_worker.js and waited for on the shared buffer until that worker has done it and
// written the answer there. Outputs into a folder of the private file system are written here
// directly, through a sync access handle on a file of the session's folder, as fast as the disk
// takes them, and then moved into place by io_worker.js.
import {codeOfFailure, kAwaited, kSlot, kState, kStop, kWaited, kWindowsCode} from './protocol.js';

/** The shared buffer and the port to io_worker.js. */
export class SharedChannel {
  constructor({sab, controlBytes, readBytes, port}) {
    this.control = new Int32Array(sab, 0, controlBytes / 4);
    this.readArea = new Uint8Array(sab, controlBytes, readBytes);
    this.data = new Uint8Array(sab, controlBytes + readBytes);
    this.port = port;
    this.onStop = null;  // called when a stop the page asked for is heard
    this.requestCount = 0;
    this.awaited = new Map();
    port.onmessage = ({data: reply}) => {
      const waiter = this.awaited.get(reply.id);
      this.awaited.delete(reply.id);
      if (reply.error !== undefined) {
        waiter?.reject(Object.assign(new Error(reply.error), {windowsCode: reply.windowsCode}));
      } else {
        waiter?.resolve(reply.result);
      }
    };
  }

  /** One request the engine waits on: posted, then the answer taken from the shared buffer. */
  waitOn(request) {
    const control = this.control;
    request.waited = true;
    Atomics.store(control, kSlot.state, kState.waiting);
    this.port.postMessage(request);
    while (Atomics.load(control, kSlot.state) === kState.waiting) {
      Atomics.wait(control, kSlot.state, kState.waiting);
    }
    if (Atomics.load(control, kSlot.stop) === kStop.asked) {
      // The page asked for a stop while this worker is in the engine: the flow hears it now.
      Atomics.store(control, kSlot.stop, kStop.heard);
      this.onStop?.();
    }
    return control[kSlot.result];
  }

  /** A request's JSON answer, or {error: code}. */
  waitOnJson(request) {
    const result = this.waitOn(request);
    const length = this.control[kSlot.length];
    if (length < 0) return {error: -result};
    // TextDecoder takes no shared memory: a copy.
    return JSON.parse(new TextDecoder().decode(this.data.slice(0, length)));
  }

  /** A request awaited between engine calls. */
  ask(op, fields = {}) {
    const id = ++this.requestCount;
    return new Promise((resolve, reject) => {
      this.awaited.set(id, {resolve, reject});
      this.port.postMessage({op, id, ...fields});
    });
  }

  /** Hints that the input at path (file) comes next: its reads may begin now. */
  fetchAhead(path, file) {
    this.port.postMessage({op: kAwaited.fetchAhead, path, file});
  }

  /** A new run: no stop asked for yet. */
  clearStop() {
    Atomics.store(this.control, kSlot.stop, kStop.none);
  }
}

/** The chosen output folder's tree, answered by io_worker.js. */
class OutFolder {
  constructor(channel) {
    this.channel = channel;
  }
  stat(path) {
    return this.channel.waitOnJson({op: kWaited.stat, path});
  }
  list(path) {
    return this.channel.waitOnJson({op: kWaited.list, path});
  }
  identityOf(path) {
    const answer = this.channel.waitOnJson({op: kWaited.identityOf, path});
    return answer && !answer.error ? answer : null;
  }
  checkFolder(path) {
    return this.channel.waitOn({op: kWaited.checkFolder, path});
  }
}

/** The inputs, and the outputs into the chosen folder (downloads are downloads.js's). */
export class SharedFiles {
  /**
   * @param {!SharedChannel} channel
   * @param {!import('./session.js').SpareFiles} spares the session's files, through which
   *     outputs into a folder of the private file system are written here
   */
  constructor(channel, spares) {
    this.channel = channel;
    this.spares = spares;
    this.outFolder = new OutFolder(channel);
    // Outputs into the chosen folder may be written through sync access handles too: it is of
    // the private file system, and the tests did not ask for writables.
    this.outputFolderPrivate = false;
    // The open inputs: fd -> {kept, ended}. The read area holds the bytes read ahead for one of
    // them; another's read keeps them aside (a copy) until its owner reads again.
    this.inputs = new Map();
    this.readOwner = null;
    this.readStart = 0;
    this.readEnd = 0;
    // fd -> {tempName, access, size} of those written here, or {} of those io_worker.js writes
    this.outputs = new Map();
  }

  // path: the engine's, by which a read fetched ahead is found.
  openInput(fd, file, path, random) {
    const result = this.channel.waitOn({op: kWaited.openInput, fd, file, path, random});
    if (result < 0) return result;
    this.inputs.set(fd, {kept: null, ended: false});
    return fd;
  }

  keepReadAhead(input) {
    if (this.readOwner && this.readEnd > this.readStart) {
      this.readOwner.kept = {bytes: this.channel.readArea.slice(this.readStart, this.readEnd)};
    }
    this.readOwner = input;
    this.readStart = this.readEnd = 0;
  }

  read(fd, heap, pointer, count) {
    const input = this.inputs.get(fd);
    if (!input) return -kWindowsCode.invalidHandle;
    const readArea = this.channel.readArea;
    if (this.readOwner !== input) this.keepReadAhead(input);
    let done = 0;
    while (done < count) {
      if (input.kept) {
        const n = Math.min(count - done, input.kept.bytes.length);
        heap.set(input.kept.bytes.subarray(0, n), pointer + done);
        input.kept.bytes = input.kept.bytes.subarray(n);
        if (!input.kept.bytes.length) input.kept = null;
        done += n;
        continue;
      }
      if (this.readEnd === this.readStart) {
        if (input.ended) break;
        // At least what this call lacks, and as much more as io_worker has read ahead.
        const wanted = Math.min(count - done, readArea.length);
        const got = this.channel.waitOn({op: kWaited.read, fd, count: wanted});
        if (got < 0) return got;
        this.readStart = 0;
        this.readEnd = got;
        if (got < wanted) input.ended = true;
        if (!got) break;
      }
      const n = Math.min(count - done, this.readEnd - this.readStart);
      heap.set(readArea.subarray(this.readStart, this.readStart + n), pointer + done);
      this.readStart += n;
      done += n;
    }
    return done;
  }

  // Straight through the read area, read nothing ahead: a CD image's reads jump about.
  readAt(fd, heap, pointer, count, offset) {
    if (!this.inputs.has(fd)) return -kWindowsCode.invalidHandle;
    const readArea = this.channel.readArea;
    let done = 0;
    while (done < count) {
      const wanted = Math.min(count - done, readArea.length);
      const got =
          this.channel.waitOn({op: kWaited.readAt, fd, count: wanted, offset: offset + done});
      if (got < 0) return got;
      heap.set(readArea.subarray(0, got), pointer + done);
      done += got;
      if (got < wanted) break;
    }
    return done;
  }

  closeInput(fd) {
    const input = this.inputs.get(fd);
    this.inputs.delete(fd);
    if (this.readOwner === input) {
      this.readOwner = null;
      this.readStart = this.readEnd = 0;
    }
    this.channel.waitOn({op: kWaited.closeInput, fd});
  }

  /** An output at path below /out/: fd, or -code. */
  createOutput(fd, path) {
    if (this.outputFolderPrivate && this.spares.spare) {
      const checked = this.channel.waitOn({op: kWaited.prepareOutput, fd, path});
      if (checked < 0) return checked;
      this.outputs.set(fd, {...this.spares.take(), size: 0});
      return fd;
    }
    const result = this.channel.waitOn({op: kWaited.createOutput, fd, path});
    if (result < 0) return result;
    this.outputs.set(fd, {});
    return fd;
  }

  write(fd, heap, pointer, count) {
    const output = this.outputs.get(fd);
    if (output?.access) {
      try {
        const written =
            output.access.write(heap.subarray(pointer, pointer + count), {at: output.size});
        output.size += written;
        return written === count ? 0 : -kWindowsCode.diskFull;
      } catch (error) {
        return -codeOfFailure(error, kWindowsCode.writeFault);
      }
    }
    const data = this.channel.data;
    let done = 0;
    while (done < count) {
      const n = Math.min(count - done, data.length);
      data.set(heap.subarray(pointer + done, pointer + done + n));
      const result = this.channel.waitOn({op: kWaited.write, fd, count: n});
      if (result < 0) {
        this.outputs.delete(fd);
        return result;
      }
      done += n;
    }
    return 0;
  }

  commit(fd, keep) {
    const output = this.outputs.get(fd);
    this.outputs.delete(fd);
    if (!output?.access) return this.channel.waitOn({op: kWaited.commit, fd, keep});
    try {
      output.access.flush();
      output.access.close();
    } catch (error) {
      this.discardWritten(fd, output);
      return -codeOfFailure(error, kWindowsCode.writeFault);
    }
    return this.channel.waitOn({op: kWaited.commitTemp, fd, tempName: output.tempName, keep});
  }

  discard(fd) {
    const output = this.outputs.get(fd);
    this.outputs.delete(fd);
    if (output?.access) {
      this.discardWritten(fd, output);
    } else {
      this.channel.waitOn({op: kWaited.discard, fd});
    }
  }

  discardWritten(fd, output) {
    try {
      output.access.close();
    } catch {
      // Closed already.
    }
    this.channel.waitOn({op: kWaited.discardTemp, fd, tempName: output.tempName});
  }
}
