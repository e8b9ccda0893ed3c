// The main window, Tfrm_Main, as the desktop editions have it, over the engine in WebAssembly
// (engine.js): the page does the DOM, the browser's pickers, drops and downloads; the rules, the
// names and every text beyond the layouts' and the resources' come from the engine.
import {loadRules, startEngine} from './engine.js';
import {kStep} from './protocol.js';
import {startOffline} from './offline.js';
import {droppedItems, folderInputItem, openedItems} from './opened_items.js';
import {bindLayout, closeModal, frontWindow, isPageBusy, openAnew, openModal} from './windows.js';
import {setPageBusy, showMessageBox, startWindows} from './windows.js';

const frm_Main = document.getElementById('frm_Main');
const frm_About = document.getElementById('frm_About');
const frm_List = document.getElementById('frm_List');
const dlg_progress = document.getElementById('BatchProgressDialog');
// A control by its layout name: only the main window's have it as their id.
const control = (form, name) => form.querySelector(`[data-name="${name}"]`);
const dfInput = control(frm_Main, 'dfInput');
const dfOutput = control(frm_Main, 'dfOutput');
const rb_RAW = control(frm_Main, 'rb_RAW');
const df_frequency = control(frm_Main, 'df_frequency');
const pb_Convert = control(frm_Main, 'pb_Convert');
const btnOutput = control(frm_Main, 'btnOutput');
const lblCount = control(dlg_progress, 'lblCount');
const lblInput = control(dlg_progress, 'lblInput');
const barProgress = control(dlg_progress, 'barProgress');
const pbCancel = control(dlg_progress, 'pbCancel');
const pickInput = /** @type {!HTMLInputElement} */ (document.getElementById('pickInput'));
const pickFolder = /** @type {!HTMLInputElement} */ (document.getElementById('pickFolder'));

// The downloads' object URLs outlive the click that starts them: the browser reads the file
// after it; a minute is ample for the start of any download.
const kRevokeDownloadMs = 60000;

/** @type {?Awaited<ReturnType<typeof startEngine>>} the engine, once its module and workers are up */
let engine = null;
/** @type {?import('./pcm_web.js').PcmWeb} its module on the page's thread, up even where its workers cannot start */
let rules = null;
/** @type {?Object} the report of what stopped the engine from starting */
let startFailure = null;
let inputPath = null;  // the engine's path of the input in dfInput

// Every handler of the main window first asks this: while a conversion runs (or the engine
// starts), or under a window in front, it takes no action (as the desktop window takes no input
// while it converts).
function refused() {
  return isPageBusy() || frontWindow() !== null;
}

// Asked by every action that needs the engine: where it could not start, the action shows why
// again rather than do nothing.
function withoutEngine() {
  if (engine !== null) return false;
  if (startFailure !== null && !refused()) showMessageBox(startFailure, frm_Main);
  return true;
}

/**
 * The error report's box for an engine's message, which it ends with a full stop.
 * @param {string} message
 */
function errorReportBox(message) {
  const text = rules ? rules.errorReportText(message) : message;
  return {icon: 'stop', text};
}

function showErrorReport(message) {
  return showMessageBox(errorReportBox(message), frm_Main);
}

/**
 * Runs work with the page busy throughout, then shows the boxes it answers (a summary, an
 * error report), or the error report of its failure, once the page takes input again.
 * @param {function(): !Promise<(!Array<!Object>|void)>} work
 */
async function whileBusy(work) {
  setPageBusy(true);
  let boxes;
  try {
    boxes = (await work()) || [];
  } catch (error) {
    boxes = [errorReportBox(error?.message ?? String(error))];
  } finally {
    setPageBusy(false);
  }
  for (const box of boxes) await showMessageBox(box, frm_Main);
}

function setInput(path, shown) {
  inputPath = path;
  dfInput.value = shown;
  pb_Convert.disabled = false;
  dfOutput.disabled = false;
}

function setFrequencyRowVisible(visible) {
  for (const name of ['lbl_frequency', 'df_frequency', 'lbl_khz']) {
    control(frm_Main, name).hidden = !visible;
  }
}

// A picker the user closed without choosing is no error.
const isAbort = (error) => error?.name === 'AbortError';

async function chooseInput(file, handle) {
  await whileBusy(async () => {
    const chosen = await engine.chooseInput({file, handle});
    setInput(chosen.path, chosen.shown);
  });
}

async function btnInputClick() {
  if (refused() || withoutEngine()) return;
  if (!window.showOpenFilePicker) {
    pickInput.click();
    return;
  }
  let handle;
  try {
    [handle] = await window.showOpenFilePicker({
      id: 'pcmInput',  // the picker opens where the last file was chosen
      excludeAcceptAllOption: true,
      types: [{
        description: engine.rules.pcmFilterName(),
        accept: {'application/octet-stream': [engine.rules.pcmPickerExtension()]},
      }],
    });
  } catch (error) {
    if (!isAbort(error)) await showErrorReport(error.message);
    return;
  }
  if (refused()) return;
  let file;
  try {
    file = await handle.getFile();
  } catch (error) {
    await showErrorReport(error.message);
    return;
  }
  await chooseInput(file, handle);
}

async function pickInputChange() {
  const [file] = pickInput.files;
  pickInput.value = '';  // the same file chosen again is a change again
  if (file && !refused()) await chooseInput(file, undefined);
}

async function btnOutputClick() {
  if (refused() || withoutEngine() || btnOutput.disabled) return;
  let handle;
  try {
    handle = await window.showDirectoryPicker({id: 'pcmOutput', mode: 'readwrite'});
  } catch (error) {
    if (!isAbort(error)) await showErrorReport(error.message);
    return;
  }
  if (refused()) return;
  await whileBusy(async () => {
    const chosen = await engine.chooseFolder(handle);
    dfOutput.value = chosen.name;
  });
}

function rb_RAWClick(checked) {
  if (checked) setFrequencyRowVisible(false);
}

function rb_WAVClick(checked) {
  if (checked) setFrequencyRowVisible(true);
}

function df_frequencyKeyPress(codePoint) {
  return rules !== null && rules.frequencyKeyPasses(codePoint);
}

async function pbConvertClick() {
  if (refused() || pb_Convert.disabled || inputPath === null) return;
  await whileBusy(async () => {
    const result = await engine.convert(
        {input: inputPath, raw: rb_RAW.checked, frequency: df_frequency.value});
    return [result?.error, result?.downloadError].filter(Boolean).map(errorReportBox);
  });
}

function pb_HelpClick() {
  if (refused()) return;
  openAnew(frm_About, frm_Main);
}

function pb_ListClick() {
  if (refused()) return;
  openAnew(frm_List, frm_Main);
}

function pb_ExitClick() {
  closeModal(frm_About);
}

// A page cannot close itself: the window goes, and a line stands for it that opens it again.
function pbCloseClick() {
  if (refused()) return;
  frm_Main.hidden = true;
  document.getElementById('closed').hidden = false;
  document.getElementById('reopen').focus();
}

function reopenClick(event) {
  event.preventDefault();
  document.getElementById('closed').hidden = true;
  frm_Main.hidden = false;
  dfInput.focus();
}

// The progress window: Cancel, Escape and its close box ask the run to stop after the file
// being converted; the window stays until the run has ended.
function pbCancelClick() {
  if (pbCancel.disabled) return;
  pbCancel.disabled = true;
  // A worker that failed fails the run's own call too, which reports it.
  engine.requestStop().catch(() => {});
}

// The progress window, busy until the files are known; the main window takes no input until
// it goes.
function beginBatchProgress() {
  lblCount.textContent = '';
  lblInput.textContent = '';
  barProgress.removeAttribute('value');  // busy until the files are known
  barProgress.removeAttribute('aria-valuetext');
  pbCancel.disabled = false;
  openModal(dlg_progress, frm_Main);
}

function endBatchProgress() {
  closeModal(dlg_progress);
}

function showBatchProgress(progress) {
  lblCount.textContent = progress.countText;
  elideMiddle(lblInput, progress.input);
  if (progress.total > 0) {
    barProgress.max = progress.total;
    barProgress.value = progress.done;
    // Read out as the line above says it, not as a percentage.
    barProgress.setAttribute('aria-valuetext', progress.countText);
  }
}

// As the desktop's label: a name too long for it loses its middle, not its file name.
function elideMiddle(label, text) {
  label.textContent = text;
  if (label.scrollWidth <= label.clientWidth) return;
  const characters = [...text];
  let low = 0;
  let high = characters.length;
  while (low < high) {
    const keep = Math.ceil((low + high) / 2);
    label.textContent = elided(characters, keep);
    if (label.scrollWidth <= label.clientWidth) {
      low = keep;
    } else {
      high = keep - 1;
    }
  }
  label.textContent = elided(characters, low);
}

function elided(characters, keep) {
  const head = Math.ceil(keep / 2);
  const tail = keep - head;
  return characters.slice(0, head).join('') + '\u2026' +
      characters.slice(characters.length - tail).join('');
}

/**
 * Answers the flow's steps, from step on, until it is at rest: the input to set, the progress
 * window and its steps. Answers the boxes to show then: the summary, the error reports.
 */
async function driveFlow(step) {
  let progressShown = false;
  const boxes = [];
  try {
    for (;;) {
      if (step.error) return [...boxes, errorReportBox(step.error)];
      if (step.downloadError) boxes.push(errorReportBox(step.downloadError));
      switch (step.kind) {
        case kStep.setInput:
          setInput(step.input, step.shown);
          return boxes;
        case kStep.beginBatch:
          beginBatchProgress();
          progressShown = true;
          step = await engine.start({raw: rb_RAW.checked, frequency: df_frequency.value});
          break;
        case kStep.showProgress:
          showBatchProgress(step.progress);
          step = await engine.next();
          break;
        case kStep.continue:
          step = await engine.next();
          break;
        case kStep.showSummary: {
          const summary = {
            icon: step.summary.failed ? 'stop' : 'info',
            text: step.summary.text,
            details: step.summary.details,
          };
          return [summary, ...boxes];
        }
        default:
          // 'nothing'; the batch's own folder question never comes, as the outputs of a run
          // with no folder chosen download.
          return boxes;
      }
    }
  } finally {
    if (progressShown) endBatchProgress();
  }
}

async function openItems(items) {
  if (items.length === 0) return;
  await whileBusy(async () => driveFlow(await engine.open(items)));
}

async function pickFolderChange() {
  const files = [...pickFolder.files];
  pickFolder.value = '';
  // No files is a folder chosen too (an empty one): the engine says it has none.
  if (refused() || withoutEngine()) return;
  await openItems([folderInputItem(files)]);
}

function chooseFolderClick() {
  if (!refused() && !withoutEngine()) pickFolder.click();
}

const carriesFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');

// Whether a drag of files over the page ends on the main window, and the window takes it.
function takesDrop(event) {
  return !refused() && !frm_Main.hidden && frm_Main.contains(/** @type {?Node} */ (event.target));
}

function dragOver(event) {
  if (!carriesFiles(event)) return;
  // Never the browser's own answer, which would open the file in place of the page.
  event.preventDefault();
  const takes = takesDrop(event);
  event.dataTransfer.dropEffect = takes ? 'copy' : 'none';
  frm_Main.classList.toggle('drop-target', takes);
}

async function drop(event) {
  frm_Main.classList.remove('drop-target');
  if (!carriesFiles(event)) return;
  event.preventDefault();
  if (!takesDrop(event) || withoutEngine()) return;
  const dropped = droppedItems(event.dataTransfer);
  let items;
  try {
    items = await openedItems(dropped);
  } catch (error) {
    await showErrorReport(error.message);
    return;
  }
  if (!refused()) await openItems(items);
}

// The downloads a run offers: one output, or one zip of several.
function offerDownload({name, blob}) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), kRevokeDownloadMs);
}

function wire() {
  bindLayout(frm_Main, {
    btnInputClick,
    btnOutputClick,
    rb_RAWClick,
    rb_WAVClick,
    df_frequencyKeyPress,
    pbConvertClick,
    pb_HelpClick,
    pb_ListClick,
    pbCloseClick,
  });
  bindLayout(frm_About, {pb_ExitClick});
  bindLayout(frm_List, {});
  bindLayout(dlg_progress, {pbCancelClick});
  // The close boxes: the main window's is Exit; the progress window's, Cancel.
  const closeBox = (form) => form.querySelector('.caption-close');
  closeBox(frm_Main).addEventListener('click', pbCloseClick);
  closeBox(frm_About).addEventListener('click', () => closeModal(frm_About));
  closeBox(frm_List).addEventListener('click', () => closeModal(frm_List));
  closeBox(dlg_progress).addEventListener('click', pbCancelClick);
  dlg_progress.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') pbCancelClick();
  });
  // A radio button is not turned while a conversion runs.
  for (const radio of frm_Main.querySelectorAll('input[type=radio]')) {
    radio.addEventListener('click', (event) => {
      if (refused()) event.preventDefault();
    });
  }
  pickInput.addEventListener('change', pickInputChange);
  pickFolder.addEventListener('change', pickFolderChange);
  document.getElementById('chooseFolder').addEventListener('click', chooseFolderClick);
  document.getElementById('reopen').addEventListener('click', reopenClick);
  // Drops go to the main window, and no field in it takes a file as text; anywhere else on
  // the page they are refused.
  document.addEventListener('dragenter', dragOver);
  document.addEventListener('dragover', dragOver);
  document.addEventListener('drop', drop);
  document.addEventListener('dragleave', (event) => {
    const to = /** @type {?Node} */ (event.relatedTarget);
    if (!frm_Main.contains(to)) frm_Main.classList.remove('drop-target');
  });
}

async function start() {
  wire();
  startWindows();
  dfInput.focus();  // the first tab stop, as the window shows; it has it once the engine is up
  setPageBusy(true);
  startOffline();
  const loading = loadRules();
  let failure = null;
  try {
    engine = await startEngine({rules: loading});
    // When the workers have answered their first call, for whoever times the page.
    performance.mark('engine-answered');
  } catch (error) {
    failure = error;
  }
  rules = await loading.catch(() => null);
  if (failure !== null) {
    // Without its module the page has only the words its build wrote into it.
    const notLoaded = document.getElementById('startFailure').dataset.notLoaded;
    startFailure = rules ? errorReportBox(failure?.message ?? String(failure)) :
                           {icon: 'stop', text: notLoaded};
    setPageBusy(false);
    await showMessageBox(startFailure, frm_Main);
    return;
  }
  engine.onDownload = offerDownload;
  pickInput.accept = rules.pcmPickerExtension();
  // For whoever looks at the page: the tests, the benchmarks, a bug report.
  document.documentElement.dataset.conversionPath = engine.path;
  if (!engine.writesFolders || !window.showDirectoryPicker) {
    btnOutput.disabled = true;
    const note = document.getElementById('pathNote');
    const [secure, picker] = [globalThis.isSecureContext, !!window.showDirectoryPicker];
    note.textContent = rules.errorReportText(rules.noFolderOutputNote(secure, picker));
    note.hidden = false;
  }
  setPageBusy(false);
}

// From a file on disk the engine's module and workers cannot load: start_failure.js, which runs
// next, says so. Anywhere else the page is this script's, and it marks the page as started.
if (location.protocol !== 'file:') {
  document.documentElement.dataset.started = '';
  start();
}
