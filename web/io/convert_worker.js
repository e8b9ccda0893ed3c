// The conversion worker: the engine's module, the tree of files it sees, and the synchronous
// file host it calls, over the files of the path the page chose (shared_files.js with
// io_worker.js, or direct_files.js alone). The page's calls are taken one at a time, but for a
// stop, heard at once; a batch converts one input per call, and begins the next in an engine
// call of its own, so a stop asked for while one converts is heard before the next begins, and
// each output is complete before the next begins.
import {DirectInputs} from './direct_files.js';
import {DownloadOutputs, offeredDownload} from './downloads.js';
import {EngineHost} from './engine_host.js';
import {FileTree, partsOf, sameEntryIdentities} from './file_tree.js';
import {codeOfFailure, kAwaited, kPageCall, kPath, kStarted, kStep, kWindowsCode}
  from './protocol.js';
import {openSession, SpareFiles} from './session.js';
import {SharedChannel, SharedFiles} from './shared_files.js';

/** @type {import('./pcm_web.js').PcmWeb} the module */
let engine;
/** @type {import('./pcm_web.js').WebFlow} its flow */
let flow;
let host;    // its EngineHost
let path;    // what differs between the two paths (sharedPath, directPath)
let spares;  // the session's files (session.js), for large downloads and private folders
const tree = new FileTree();

// The path's files as the engine's host calls them: the inputs the path's, the downloads
// downloads.js's, and the chosen folder's outputs (the shared path's only) folder's.
function hostFiles(inputs, downloads, folder) {
  // An fd that is no download's, on a path with no folder: one given up already.
  const lost = -kWindowsCode.invalidHandle;
  return {
    outFolder: folder?.outFolder ?? null,
    openInput: (fd, file, path, random) => inputs.openInput(fd, file, path, random),
    read: (fd, heap, pointer, count) => inputs.read(fd, heap, pointer, count),
    readAt: (fd, heap, pointer, count, offset) => inputs.readAt(fd, heap, pointer, count, offset),
    closeInput: (fd) => inputs.closeInput(fd),
    createOutput: (fd, {path, name, download}) =>
        download ? downloads.createOutput(fd, name) : folder?.createOutput(fd, path) ?? lost,
    write: (fd, heap, pointer, count) => downloads.has(fd) ?
        downloads.write(fd, heap, pointer, count) :
        folder?.write(fd, heap, pointer, count) ?? lost,
    commit: (fd, keep, key, crc) => downloads.has(fd) ? downloads.commit(fd, keep, key, crc) :
                                                        folder?.commit(fd, keep) ?? lost,
    discard: (fd) => downloads.has(fd) ? downloads.discard(fd) : folder?.discard(fd),
  };
}

// The shared path: io_worker.js does what takes promises.
async function sharedPath({sab, controlBytes, readBytes, port, privateFolderWrites}, spares) {
  const channel = new SharedChannel({sab, controlBytes, readBytes, port});
  channel.onStop = () => flow?.requestStop();
  await channel.ask(kAwaited.useSession, {session: spares.session});
  const files = new SharedFiles(channel, spares);
  const downloads = new DownloadOutputs(spares);
  return {
    files: hostFiles(files, downloads, files),
    identify: (entries) => channel.ask(kAwaited.mount, {entries}),
    async chooseFolder(handle) {
      const {privateFolder} = await channel.ask(kAwaited.chooseFolder, {handle});
      // A folder of the private file system takes this worker's synchronous writes, unless
      // the tests asked for writables.
      files.outputFolderPrivate = privateFolder && privateFolderWrites;
    },
    async beginRun() {
      channel.clearStop();
      await channel.ask(kAwaited.beginRun);
    },
    takeDownloads: () => downloads.take(),
    measureReadFloor: (file) => channel.ask(kAwaited.measureReadFloor, {file}),
    // The input after the one about to convert is read meanwhile, by io_worker.js: a CD's
    // files are small, and each would otherwise wait for its first bytes.
    fetchAhead(enginePath) {
      const node = enginePath ? tree.lookUp(partsOf(enginePath)).node : null;
      channel.fetchAhead(enginePath, node?.type === 'file' ? node.file : null);
    },
  };
}

// The direct path: this worker alone, and no folder to write into.
function directPath(spares) {
  const inputs = new DirectInputs();
  const downloads = new DownloadOutputs(spares);
  const handles = [];  // the inputs given with handles, for their identities
  return {
    files: hostFiles(inputs, downloads, null),
    identify: (entries) => sameEntryIdentities(entries, handles),
    async chooseFolder() {},
    async beginRun() {},
    takeDownloads: () => downloads.take(),
    measureReadFloor: async (file) => inputs.measureReadFloor(file),
    // One thread reads and converts: nothing can be read ahead.
    fetchAhead() {},
  };
}

// Once the flow is at rest, the run's downloads are offered: answered with the page's answer.
// Where they cannot be, the engine's summary (or, for one conversion, its error report) says
// what was converted, that it was not downloaded, and why.
async function withDownload(answer) {
  if (flow.busy()) return answer;
  const count = host.downloads.size;
  try {
    const offered = offeredDownload(engine, await path.takeDownloads());
    if (offered) answer.download = offered;
  } catch (failure) {
    const code = codeOfFailure(failure, 0);
    if (answer.kind === kStep.showSummary) {
      answer.summary = flow.notDownloaded(code);
    } else {
      answer.downloadError = engine.notDownloadedMessage(count, code);
    }
  } finally {
    host.endRun();
  }
  return answer;
}

// A step as the page takes it; an input to set carries the name the field shows.
function stepOf(step) {
  if (step.kind === kStep.setInput) step.shown = engine.pathShown(step.input);
  return step;
}

const outputFolder = () => host.outputFolderChosen ? '/out/' : '';
const mount = (items) => tree.mount(items, engine, path.identify);

// What the page asks: each answers a plain object (or null), which the page's promise gets.
const kPageCalls = {
  [kPageCall.chooseInput]: async ({file, handle}) => {
    const [input] = await mount([{file, handle}]);
    return {path: input, shown: engine.pathShown(input)};
  },
  [kPageCall.chooseFolder]: async ({handle}) => {
    await path.chooseFolder(handle ?? null);
    host.outputFolderChosen = !!handle;
    return {name: handle?.name ?? ''};
  },
  [kPageCall.convert]: async ({input, raw, frequency}) => {
    host.zipMayFollow = false;
    await path.beginRun();
    await spares.ensure();
    const message = engine.convertFields(String(input), outputFolder(), !!raw, String(frequency));
    return withDownload(message ? {error: message} : {});
  },
  [kPageCall.open]: async ({items}) => {
    host.zipMayFollow = true;
    const paths = await mount(items ?? []);
    await path.beginRun();
    // With no folder chosen the outputs download, so the flow never asks for one.
    return withDownload(stepOf(flow.open(paths, true)));
  },
  [kPageCall.start]: async ({raw, frequency}) =>
      withDownload(stepOf(flow.start(!!raw, String(frequency), outputFolder()))),
  [kPageCall.next]: async () => {
    await spares.ensure();
    path.fetchAhead(flow.upcomingInput());
    // The input shown is converted in one engine call, what comes next in another, with the
    // page's messages heard between them: a Cancel pressed while the input converted then
    // stops the run before its next input begins.
    const converted = flow.convertShown();
    if (converted.error) return stepOf(converted);
    await messagesHeard();
    return withDownload(stepOf(flow.next()));
  },
  // Answered at once, not in turn (self.onmessage): heard by the call under way.
  [kPageCall.requestStop]: async () => {
    flow.requestStop();
    return null;
  },
  [kPageCall.measureReadFloor]: async ({file}) => path.measureReadFloor(file),
};

function errorText(failure) {
  // A fault of this worker, not of a file: the engine's words for what it cannot name.
  console.error(failure);
  return engine?.unknownError() ?? String(failure);
}

async function answerPage({id, op, ...fields}) {
  try {
    self.postMessage({id, result: await kPageCalls[op](fields)});
  } catch (failure) {
    self.postMessage({id, error: errorText(failure)});
  }
}

async function start(message) {
  // The module's script leaves createPcmWeb on the global object.
  await import('./pcm_web.js');
  engine = await globalThis.createPcmWeb();
  spares = new SpareFiles(await openSession());
  path = message.path === kPath.shared ? await sharedPath(message, spares) : directPath(spares);
  host = new EngineHost(engine, tree, path.files);
  host.install();
  flow = new engine.WebFlow();
}

// Resolves once the messages that came while this worker was in the engine have been taken:
// a message of a channel of its own comes after them.
function messagesHeard() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

let queue = Promise.resolve();

self.onmessage = async ({data: message}) => {
  if (message.op === kStarted.init) {
    try {
      await start(message);
      self.postMessage({op: kStarted.ready});
    } catch (failure) {
      self.postMessage({op: kStarted.failed, error: String(failure?.message ?? failure)});
    }
    return;
  }
  // A stop is heard at once, by the call under way; the rest one at a time, in the order the
  // page made them.
  if (message.op === kPageCall.requestStop) {
    answerPage(message);
    return;
  }
  queue = queue.then(() => answerPage(message));
};
