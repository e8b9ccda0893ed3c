// The shared path's asynchronous side. The conversion worker runs the engine in one synchronous
// call, but a File is read, a picked folder written and the origin's private file system
// reached only through promises: it posts each file operation here and waits on the shared
// buffer until this worker has done it and written the answer there. Reads run ahead of the
// engine (input_streams.js), writes into a folder run behind it (folder_outputs.js).
import {OutputFolder} from './folder_outputs.js';
import {InputStream, measureStreamFloor, openStream} from './input_streams.js';
import {sameEntryIdentities} from './file_tree.js';
import {SpareFiles} from './session.js';
import {codeOfFailure, failure, kAwaited, kSlot, kStarted, kState, kWaited, kWindowsCode, readCodeOf}
  from './protocol.js';

let control;   // Int32Array over the control words
let readArea;  // Uint8Array over the bytes read for the engine
let data;      // Uint8Array over the data area
let port;      // to the conversion worker
let spares = null;  // the session's files (session.js), given by the conversion worker
const folder = new OutputFolder();
const inputs = new Map();     // fd -> InputStream
// {path, stream} of the inputs that come next, read ahead: the one about to convert, whose hint
// came a call earlier, and the one after it.
const ahead = [];
const kAheadInputs = 2;
const outputs = new Map();    // fd -> FolderOutput
// Outputs that the conversion worker writes itself into the private folder chosen, through a
// file of the session's folder: fd -> {parent, name} where each goes once complete.
const movePlans = new Map();

function answer(result, json) {
  if (json === undefined) {
    control[kSlot.length] = -1;
  } else {
    const bytes = new TextEncoder().encode(JSON.stringify(json));
    if (bytes.length > data.length) {
      result = -kWindowsCode.readFault;
      control[kSlot.length] = -1;
    } else {
      data.set(bytes);
      control[kSlot.length] = bytes.length;
    }
  }
  control[kSlot.result] = result;
  Atomics.store(control, kSlot.state, kState.answered);
  Atomics.notify(control, kSlot.state);
}

// An output written through a session file, once complete: it moves over its name in the
// private folder, which holds the earlier file until then.
async function commitTemp({fd, tempName, keep}) {
  const plan = movePlans.get(fd);
  movePlans.delete(fd);
  if (!plan) return -kWindowsCode.invalidHandle;
  try {
    if (keep) {
      const taken = await plan.parent.getFileHandle(plan.name).then(
          () => true, (error) => error?.name !== 'NotFoundError');
      if (taken) throw failure(kWindowsCode.fileExists);
    }
    await (await spares.session.getFileHandle(tempName)).move(plan.parent, plan.name);
  } catch (error) {
    await spares.remove(tempName);
    throw error;
  }
  return 0;
}

// The requests the engine waits on, each answered through the shared buffer: a number, or
// {json} for those that answer an object.
const kWaitedOn = {
  [kWaited.openInput]: async ({fd, file, path, random}) => {
    if (random) {
      // Read only at places of the engine's choosing: no stream, and its first byte tells that
      // it is there.
      try {
        await file.slice(0, 1).arrayBuffer();
      } catch (error) {
        return -readCodeOf(error);
      }
      inputs.set(fd, {file, close() {}});
      return fd;
    }
    const at = ahead.findIndex((a) => a.path === path);
    const begun = at >= 0 ? ahead.splice(at, 1)[0].stream : undefined;
    const stream = await openStream(file, begun);
    if (typeof stream === 'number') return -stream;
    inputs.set(fd, stream);
    return fd;
  },
  [kWaited.read]: async ({fd, count}) => {
    const stream = inputs.get(fd);
    if (!stream) return -kWindowsCode.invalidHandle;
    try {
      return await stream.take(Math.min(count, readArea.length), readArea);
    } catch (error) {
      return -readCodeOf(error);
    }
  },
  [kWaited.readAt]: async ({fd, count, offset}) => {
    const file = inputs.get(fd)?.file;
    if (!file) return -kWindowsCode.invalidHandle;
    try {
      const end = offset + Math.min(count, readArea.length);
      const bytes = new Uint8Array(await file.slice(offset, end).arrayBuffer());
      readArea.set(bytes);
      return bytes.length;
    } catch (error) {
      return -readCodeOf(error);
    }
  },
  [kWaited.closeInput]: async ({fd}) => {
    inputs.get(fd)?.close();
    inputs.delete(fd);
    return 0;
  },
  [kWaited.createOutput]: async ({fd, path}) => {
    const output = await folder.createOutput(path);
    if (typeof output === 'number') return output;
    outputs.set(fd, output);
    return fd;
  },
  [kWaited.write]: async ({fd, count}) => {
    const output = outputs.get(fd);
    if (!output) return -kWindowsCode.invalidHandle;
    // A writable keeps what it is given until written: a copy.
    await output.write(data.slice(0, count));
    return 0;
  },
  [kWaited.commit]: async ({fd, keep}) => {
    const output = outputs.get(fd);
    if (!output) return -kWindowsCode.invalidHandle;
    outputs.delete(fd);
    await output.commit(keep);
    return 0;
  },
  [kWaited.discard]: async ({fd}) => {
    await discardOutput(fd);
    return 0;
  },
  // Checks that an output can be made at path, as createOutput would, making nothing yet.
  [kWaited.prepareOutput]: async ({fd, path}) => {
    const plan = await folder.placeOf(path);
    if (typeof plan === 'number') return plan;
    movePlans.set(fd, plan);
    return 0;
  },
  [kWaited.commitTemp]: commitTemp,
  [kWaited.discardTemp]: async ({fd, tempName}) => {
    movePlans.delete(fd);
    await spares.remove(tempName);
    return 0;
  },
  [kWaited.checkFolder]: () => folder.checkFolder(),
  [kWaited.stat]: async ({path}) => ({json: await folder.stat(path)}),
  [kWaited.list]: async ({path}) => ({json: await folder.list(path)}),
  [kWaited.identityOf]: async ({path}) => ({json: await folder.identityOf(path)}),
};

async function discardOutput(fd) {
  const output = outputs.get(fd);
  outputs.delete(fd);
  await output?.discard();
}

// What a failed request reads as where the browser's error names nothing better.
const kFallback = {
  [kWaited.read]: kWindowsCode.readFault,
  [kWaited.openInput]: kWindowsCode.readFault,
  [kWaited.stat]: kWindowsCode.readFault,
  [kWaited.list]: kWindowsCode.readFault,
};
const kAnswersJson = [kWaited.stat, kWaited.list, kWaited.identityOf];

async function answerWaitedOn(request) {
  let result;
  try {
    result = await kWaitedOn[request.op](request);
  } catch (error) {
    const code = codeOfFailure(error, kFallback[request.op] ?? kWindowsCode.writeFault);
    // The output is lost: give it up now, so nothing waits on it.
    if (request.op === kWaited.write) await discardOutput(request.fd);
    answer(-code, kAnswersJson.includes(request.op) ? {error: code} : undefined);
    return;
  }
  if (typeof result === 'object' && result !== null) {
    answer(0, result.json);
  } else {
    answer(result);
  }
}

// Requests the conversion worker awaits as promises, between engine calls.
const kAwaitedOn = {
  [kAwaited.chooseFolder]: async ({handle}) => {
    folder.choose(handle);
    movePlans.clear();
    // A folder of the private file system takes the conversion worker's synchronous writes.
    let inside = null;
    if (handle && spares.session) {
      inside = await (await navigator.storage.getDirectory()).resolve(handle);
    }
    return {privateFolder: inside !== null};
  },
  [kAwaited.useSession]: async ({session}) => {
    spares = new SpareFiles(session);
    return null;
  },
  // An input given twice, by handles of one entry, is one input: it takes the first identity.
  [kAwaited.mount]: ({entries}) => sameEntryIdentities(entries, folder.inputHandles),
  [kAwaited.beginRun]: async () => {
    folder.beginRun();
    for (const {stream} of ahead.splice(0)) stream.close();
    return null;
  },
  [kAwaited.measureReadFloor]: ({file}) => measureStreamFloor(file),
};

// An input that comes next, read from now on; the oldest read ahead goes past kAheadInputs.
function fetchAhead({path, file}) {
  if (!file || ahead.some((a) => a.path === path)) return;
  ahead.push({path, stream: new InputStream(file)});
  if (ahead.length > kAheadInputs) ahead.shift().stream.close();
}

self.onmessage = async ({data: message}) => {
  if (message.op !== kStarted.init) return;
  control = new Int32Array(message.sab, 0, message.controlBytes / 4);
  readArea = new Uint8Array(message.sab, message.controlBytes, message.readBytes);
  data = new Uint8Array(message.sab, message.controlBytes + message.readBytes);
  port = message.port;
  port.onmessage = async ({data: request}) => {
    if (request.waited) {
      await answerWaitedOn(request);
      return;
    }
    if (request.op === kAwaited.fetchAhead) {
      fetchAhead(request);
      return;
    }
    try {
      port.postMessage({id: request.id, result: await kAwaitedOn[request.op](request)});
    } catch (error) {
      port.postMessage({
        id: request.id,
        error: String(error?.message ?? error),
        windowsCode: codeOfFailure(error, kWindowsCode.writeFault),
      });
    }
  };
  self.postMessage({op: kStarted.ready});
};
