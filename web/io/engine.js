// The page's one door to the engine. The rules the page applies itself (texts, the key rule)
// come from a module instance on the page's own thread, which touches no file; every file and
// every conversion is the conversion worker's, whose answers the page's promises get. Nothing
// here refuses or decides anything of the program's: the page refuses input while busy, and
// names, messages and counts come from the module.

// The shared buffer of the two workers: the control words, the bytes read ahead of the engine,
// and room for one write or answer.
const kControlBytes = 64;
const kReadBytes = 4 << 20;
const kDataBytes = 1 << 20;
const kStopWord = 3;  // set by the page when Cancel is asked for

// rules: the promise of the module, whose words say what stops a worker whose script the host
// does not give (such a failure has no message of its own).
function started(worker, name, rules) {
  return new Promise((resolve, reject) => {
    worker.addEventListener('message', function ready({data}) {
      if (data.op !== 'ready' && data.op !== 'failed') return;
      worker.removeEventListener('message', ready);
      if (data.op === 'ready')
        resolve();
      else
        reject(new Error(`${name}: ${data.error}`));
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
 * itself: it needs no shared memory, so it starts where the workers cannot, and says why.
 * @return {!Promise<!Object>}
 */
export async function loadRules() {
  // The module's script leaves createPcmWeb on the global object, however it is loaded.
  await import('./pcm_web.js');
  return globalThis.createPcmWeb();
}

// options.privateFolderWrites false: a folder of the private file system is written as a picked
// one is, through writables, so that the tests reach that way too (no test can pick a folder).
// options.rules: loadRules()'s promise, where the page has it already.
export async function startEngine({privateFolderWrites = true, rules = loadRules()} = {}) {
  // The workers share memory, which a browser gives only a page that is cross-origin isolated,
  // and that only on a secure origin: else the module says which of the two the page lacks.
  if (typeof SharedArrayBuffer === 'undefined') {
    const words = await rules;
    throw new Error(
        globalThis.isSecureContext ? words.notIsolatedError() : words.insecureOriginError());
  }
  const channel = new MessageChannel();
  const sab = new SharedArrayBuffer(kControlBytes + kReadBytes + kDataBytes);
  const io = new Worker(new URL('./io_worker.js', import.meta.url), {type: 'module'});
  const convert = new Worker(new URL('./convert_worker.js', import.meta.url), {type: 'module'});
  const ioReady = started(io, 'io_worker.js', rules);
  const convertReady = started(convert, 'convert_worker.js', rules);
  io.postMessage(
      {op: 'init', port: channel.port2, sab, controlBytes: kControlBytes, readBytes: kReadBytes},
      [channel.port2]);
  convert.postMessage(
      {
        op: 'init',
        port: channel.port1,
        sab,
        controlBytes: kControlBytes,
        readBytes: kReadBytes,
        privateFolderWrites,
      },
      [channel.port1]);

  const [loaded] = await Promise.all([rules, ioReady, convertReady]);

  const control = new Int32Array(sab, 0, kControlBytes / 4);
  const pending = new Map();
  let callCount = 0;
  const engine = {
    rules: loaded,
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
    chooseInput: ({file, handle}) => call('chooseInput', {file, handle}),
    chooseFolder: (handle) => call('chooseFolder', {handle: handle ?? null}),
    convert: ({input, raw, frequency}) => call('convert', {input, raw, frequency}),
    open: (items) => call('open', {items}),
    start: ({raw, frequency}) => call('start', {raw, frequency}),
    next: () => call('next'),
    // Seen at once, between two of the engine's file operations, even while the worker is busy
    // converting: the flow then stops before its next input, as a desktop window that looks
    // for Cancel while a file converts.
    requestStop: () => {
      Atomics.store(control, kStopWord, 1);
      return call('requestStop');
    },
    // The browser's floor for the benchmark: the milliseconds the io side takes to read file
    // through File.stream() once, dropping the bytes.
    measureReadFloor: (file) => call('measureReadFloor', {file}),
  });
  return engine;
}
