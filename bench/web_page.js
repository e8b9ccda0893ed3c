// The web benchmark's page (bench.html beside the site's files in a copy of the site): the
// engine alone, over the files the benchmark gives its file inputs, with no window around it.
// bench/web_bench.mjs calls window.bench; every time is taken here, in the page, so that no
// driver's round trip is in it.
import {startEngine} from './engine.js';
import {kStep} from './protocol.js';

const kSettings = {raw: false, frequency: '16'};
// A WAV output: its header, then one byte for every two of the input.
const outputSize = (file) => 44 + Math.floor(file.size / 2);

let engine = null;
let outFolder = null;  // the private folder converted into, where one is chosen
let download = null;   // the last run's download, held until dropped: its memory is measured
const inputPaths = new Map();  // a single file's input id -> its path in the engine

const filesOf = (inputId) => [...document.getElementById(inputId).files];
const seconds = (since) => (performance.now() - since) / 1000;

// Starts the engine on the path given, else on the one the browser offers; answers the path,
// and what of the shared path's needs the browser lacks.
async function start(path) {
  engine = await startEngine(path ? {path} : {});
  engine.onDownload = (offered) => {
    download = offered;
  };
  const lacks = [];
  if (typeof SharedArrayBuffer === 'undefined') lacks.push('no SharedArrayBuffer');
  if (!globalThis.crossOriginIsolated) lacks.push('not cross-origin isolated');
  if (!navigator.storage?.getDirectory) lacks.push('no private file system');
  return {path: engine.path, lacks};
}

// The outputs go into a folder of the origin's private file system (folder true), or download.
async function useFolder(folder) {
  outFolder = null;
  if (folder) {
    const opfs = await navigator.storage.getDirectory();
    outFolder = await opfs.getDirectoryHandle('bench-out', {create: true});
  }
  await engine.chooseFolder(outFolder);
}

function dropDownload() {
  download = null;
}

function takeDownload() {
  if (!download) throw new Error('the run offered no download');
  const taken = download;
  download = null;
  return taken;
}

// The one output in the private folder, checked for its size and removed.
async function takeFolderOutput(expected) {
  const names = [];
  for await (const name of outFolder.keys()) names.push(name);
  if (names.length !== 1) throw new Error(`the folder holds ${names.join(', ')}`);
  const written = await (await outFolder.getFileHandle(names[0])).getFile();
  if (written.size !== expected) throw new Error(`${names[0]}: ${written.size} bytes`);
  await outFolder.removeEntry(names[0]);
}

// One conversion of the input's file, into the folder or as a download; with hold, the
// download is kept until dropDownload, else dropped once its size is checked. Answers seconds.
async function convert(inputId, {hold = false} = {}) {
  const [file] = filesOf(inputId);
  if (!inputPaths.has(inputId)) {
    inputPaths.set(inputId, (await engine.chooseInput({file})).path);
  }
  download = null;
  const started = performance.now();
  const {error, downloadError} =
      await engine.convert({input: inputPaths.get(inputId), ...kSettings});
  const took = seconds(started);
  if (error || downloadError) throw new Error(`the conversion failed: ${error ?? downloadError}`);
  if (outFolder) {
    await takeFolderOutput(outputSize(file));
  } else {
    const size = (hold ? download : takeDownload()).blob.size;
    if (size !== outputSize(file)) throw new Error(`the download has ${size} bytes`);
  }
  return took;
}

// The floor: the engine's worker reading each of the input's files once as it reads inputs,
// dropping the bytes. Answers seconds.
async function readFloor(inputId) {
  const files = filesOf(inputId);
  const started = performance.now();
  for (const file of files) await engine.measureReadFloor(file);
  return seconds(started);
}

// The entries a zip's end record counts (its 16-bit count; a Zip64 one says 0xffff).
async function zipEntryCount(blob) {
  const end = new DataView(await blob.slice(blob.size - 22).arrayBuffer());
  if (end.getUint32(0, true) !== 0x06054b50) throw new Error('the download is no zip');
  return end.getUint16(10, true);
}

// One batch of the input's files as one folder, its steps driven as the page's driveFlow does,
// from the opening to the summary; its outputs download as one zip. Answers seconds.
async function batch(inputId) {
  const files = filesOf(inputId);
  const items = [{folder: 'cd', files: files.map((file) => ({file, folders: []}))}];
  const shown = document.getElementById('progress');
  download = null;
  const started = performance.now();
  let step = await engine.open(items);
  while (step.kind !== kStep.showSummary) {
    if (step.error || step.downloadError) throw new Error(step.error ?? step.downloadError);
    if (step.kind === kStep.beginBatch) {
      step = await engine.start(kSettings);
    } else if (step.kind === kStep.showProgress) {
      shown.textContent = step.progress.countText;
      step = await engine.next();
    } else if (step.kind === kStep.continue) {
      step = await engine.next();
    } else {
      throw new Error(`the flow stopped at ${step.kind}`);
    }
  }
  const took = seconds(started);
  if (step.summary.failed) throw new Error(step.summary.text);
  const {name, blob} = takeDownload();
  const outputs = files.reduce((sum, file) => sum + outputSize(file), 0);
  const entries = await zipEntryCount(blob);
  if (blob.size <= outputs || (entries !== 0xffff && entries !== files.length)) {
    throw new Error(`${name}: ${blob.size} bytes, ${entries} entries`);
  }
  return took;
}

window.bench = {start, useFolder, convert, readFloor, batch, dropDownload};
