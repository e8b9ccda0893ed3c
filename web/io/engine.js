// The page's one door to the engine. The rules the page applies itself (texts, the key rule)
// come from a module instance on the page's own thread, which touches no file; every file and
// every conversion is the conversion worker's, whose answers the page's promises get. Nothing
// here refuses or decides anything of the program's: the page refuses input while busy, and
// names, messages and counts come from the module.
import {kControlBytes, kDataBytes, kPageCall, kPath, kReadBytes, kSlot, kStarted, kStop}
  from './protocol.js';

// rules: the promise of the module, whose words say what stops a worker whose script the host
// does not give (such a failure has no message of its own).
function started(worker, name, rules) {
  return new Promise((resolve, reject) => {
    worker.addEventListener('message', function ready({data}) {
      if (data.op !== kStarted.ready && data.op !== kStarted.failed) return;
      worker.removeEventListener('message', ready);
      if (data.op === kStarted.ready) {
        resolve();
      } else {
        reject(new Error(`${name}: ${data.error}`));
      }
    });
    worker.addEventListener('error', (event) => {
      if (event.message) {
        reject(new Error(`${name}: ${event.message}`));
      } else {
        rules.then((words) => reject(new Error(words.pageNotLoadedError())), reject);
      }
    });
  });
}

/**
 * The engine's module on the page's own thread, for the rules and texts the page applies
 * itself.
 * @return {!Promise<!import('./pcm_web.js').PcmWeb>}
 */
export async function loadRules() {
  // The module's script leaves createPcmWeb on the global object, however it is loaded.
  await import('./pcm_web.js');
  return globalThis.createPcmWeb();
}

/**
 * The path this browser offers: shared memory, which a page has only when cross-origin
 * isolated, else the direct path, which needs none. Asked of the browser, never of its name.
 * @return {string} one of kPath
 */
function offeredPath() {
  const shared = typeof SharedArrayBuffer !== 'undefined' && globalThis.crossOriginIsolated;
  return shared ? kPath.shared : kPath.direct;
}

function moduleWorker(script) {
  return new Worker(new URL(script, import.meta.url), {type: 'module'});
}

// The shared path's two workers, over one shared buffer: {convert, control}.
async function startShared(rules, privateFolderWrites) {
  const channel = new MessageChannel();
  const sab = new SharedArrayBuffer(kControlBytes + kReadBytes + kDataBytes);
  const io = moduleWorker('./io_worker.js');
  const convert = moduleWorker('./convert_worker.js');
  const ready = [started(io, 'io_worker.js', rules), started(convert, 'convert_worker.js', rules)];
  const layout = {sab, controlBytes: kControlBytes, readBytes: kReadBytes};
  io.postMessage({op: kStarted.init, port: channel.port2, ...layout}, [channel.port2]);
  convert.postMessage(
      {
        op: kStarted.init,
        path: kPath.shared,
        port: channel.port1,
        ...layout,
        privateFolderWrites,
      },
      [channel.port1]);
  await Promise.all(ready);
  return {convert, control: new Int32Array(sab, 0, kControlBytes / 4)};
}

async function startDirect(rules) {
  const convert = moduleWorker('./convert_worker.js');
  const ready = started(convert, 'convert_worker.js', rules);
  convert.postMessage({op: kStarted.init, path: kPath.direct});
  await ready;
  return {convert, control: null};
}

/**
 * Starts the engine's workers on the path the browser offers (or the one given).
 * options.privateFolderWrites false: a folder of the private file system is written as a picked
 * one is, through writables, so that the tests reach that way too (no test can pick a folder).
 * options.rules: loadRules()'s promise, where the page has it already.
 * options.path: one of kPath, for the tests and benchmarks that compare the two.
 */
export async function startEngine(
    {privateFolderWrites = true, rules = loadRules(), path = undefined} = {}) {
  const chosen = path ?? offeredPath();
  const [loaded, {convert, control}] = await Promise.all([
    rules,
    chosen === kPath.shared ? startShared(rules, privateFolderWrites) : startDirect(rules),
  ]);

  const pending = new Map();
  let callCount = 0;
  const engine = {
    rules: loaded,
    path: chosen,
    // Where the outputs can go: only the shared path writes into a picked folder.
    writesFolders: chosen === kPath.shared,
    onDownload: null,
  };

  convert.addEventListener('message', ({data}) => {
    const waiter = pending.get(data.id);
    if (!waiter) return;
    pending.delete(data.id);
    if (data.error !== undefined) {
      waiter.reject(new Error(data.error));
      return;
    }
    const result = data.result;
    // A run's download is the page's before the call that ended the run answers.
    if (result?.download) {
      const download = result.download;
      delete result.download;
      engine.onDownload?.(download);
    }
    waiter.resolve(result);
  });
  // A worker that dies fails every call in hand, rather than leave the page waiting.
  convert.addEventListener('error', (event) => {
    for (const waiter of pending.values()) waiter.reject(new Error(event.message));
    pending.clear();
  });

  function call(op, fields = {}) {
    const id = ++callCount;
    return new Promise((resolve, reject) => {
      pending.set(id, {resolve, reject});
      convert.postMessage({id, op, ...fields});
    });
  }

  Object.assign(engine, {
    chooseInput: ({file, handle}) => call(kPageCall.chooseInput, {file, handle}),
    chooseFolder: (handle) => call(kPageCall.chooseFolder, {handle: handle ?? null}),
    convert: ({input, raw, frequency}) => call(kPageCall.convert, {input, raw, frequency}),
    open: (items) => call(kPageCall.open, {items}),
    start: ({raw, frequency}) => call(kPageCall.start, {raw, frequency}),
    next: () => call(kPageCall.next),
    // Heard by the input under way: on the shared path between two of the engine's reads,
    // even while the worker is busy converting; on either, once that input is converted and
    // before the next begins. The flow then stops before its next input, as a desktop window
    // that looks for Cancel while a file converts.
    requestStop: () => {
      if (control) Atomics.store(control, kSlot.stop, kStop.asked);
      return call(kPageCall.requestStop);
    },
    // The browser's floor for the benchmark: the milliseconds the path takes to read file once
    // as it reads its inputs, dropping the bytes.
    measureReadFloor: (file) => call(kPageCall.measureReadFloor, {file}),
  });
  return engine;
}
