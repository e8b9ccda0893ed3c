// The protocol between the page, its workers and the engine, in one place: the messages' and
// operations' names, the shared buffer's layout, the identities' volumes, and the one table that
// turns a browser's file errors into the Windows codes whose messages the engine words. The
// codes and the flow's steps come from the C++ (protocol_constants.js, written by the build).
import {kStep, kWindowsCode} from './protocol_constants.js';

export {kStep, kWindowsCode};

// What the workers say when they start: ready, or failed with the reason.
export const kStarted = Object.freeze({init: 'init', ready: 'ready', failed: 'failed'});

// The page's calls of the conversion worker, each answered by a message of the same id.
export const kPageCall = Object.freeze({
  chooseInput: 'chooseInput',
  chooseFolder: 'chooseFolder',
  convert: 'convert',
  open: 'open',
  start: 'start',
  next: 'next',
  requestStop: 'requestStop',
  measureReadFloor: 'measureReadFloor',
});

// The conversion path, chosen at start by what the browser offers: with shared memory the
// engine waits on io_worker.js for every asynchronous file operation (its reads, and writes into
// a picked folder); without it, the conversion worker reads each File itself, synchronously.
// On both, the conversion worker writes the downloads itself (downloads.js).
export const kPath = Object.freeze({shared: 'shared', direct: 'direct'});

// The shared buffer of the two workers of the shared path: the control words, the bytes read
// ahead of the engine, and room for one write or answer.
export const kControlBytes = 64;
export const kReadBytes = 4 << 20;
export const kDataBytes = 1 << 20;
// The control words, as indexes of an Int32Array over the first kControlBytes.
export const kSlot = Object.freeze({
  state: 0,   // kState's values
  result: 1,  // a count, 0 or -code
  length: 2,  // bytes of JSON answer in the data area, or -1
  stop: 3,    // kStop's values
});
export const kState = Object.freeze({answered: 0, waiting: 1});
// A stop asked for by the page while the engine is busy, and then heard by the flow.
export const kStop = Object.freeze({none: 0, asked: 1, heard: 2});

// The requests the conversion worker waits on, answered through the shared buffer.
export const kWaited = Object.freeze({
  openInput: 'openInput',
  read: 'read',
  readAt: 'readAt',
  closeInput: 'closeInput',
  createOutput: 'createOutput',
  write: 'write',
  commit: 'commit',
  discard: 'discard',
  prepareOutput: 'prepareOutput',
  commitTemp: 'commitTemp',
  discardTemp: 'discardTemp',
  checkFolder: 'checkFolder',
  stat: 'stat',
  list: 'list',
  identityOf: 'identityOf',
});
// The requests it awaits as promises, between engine calls.
export const kAwaited = Object.freeze({
  useSession: 'useSession',
  chooseFolder: 'chooseFolder',
  mount: 'mount',
  beginRun: 'beginRun',
  // Not answered: the input that comes next, whose reads may begin.
  fetchAhead: 'fetchAhead',
  measureReadFloor: 'measureReadFloor',
});

// The identities' volumes: each kind of file numbers its own.
export const kVolume = Object.freeze({input: 1, outputFolder: 2, download: 3, folder: 4});

// What a browser's file error means, by its name, in the Windows codes the desktop editions'
// systems give for the same event, for every engine: Chromium's, Firefox's and WebKit's words.
// What has no better match is the caller's fallback: a read or a write fault, as EIO natively.
const kCodeOfErrorName = Object.freeze({
  NotFoundError: kWindowsCode.fileNotFound,
  // A file that changed since it was chosen, or that the system will not read now: the
  // medium's bad data, as a read that fails natively.
  NotReadableError: kWindowsCode.readFault,
  NotAllowedError: kWindowsCode.accessDenied,
  SecurityError: kWindowsCode.accessDenied,
  // A folder where a file is asked for, or the reverse: Windows refuses such a name with 5.
  TypeMismatchError: kWindowsCode.accessDenied,
  InvalidModificationError: kWindowsCode.accessDenied,
  // Another writer holds the file (a sync access handle or writable has it locked).
  NoModificationAllowedError: kWindowsCode.sharingViolation,
  QuotaExceededError: kWindowsCode.diskFull,
  // A name the folder cannot hold ('..', a slash, nothing).
  TypeError: kWindowsCode.invalidName,
});

/**
 * The Windows code of a browser's file error, else fallback.
 * @param {*} error
 * @param {number} fallback
 * @return {number}
 */
export function windowsCodeOf(error, fallback) {
  return kCodeOfErrorName[error?.name] ?? fallback;
}

// What only a read of a File means by its error's name: Firefox's answers for a File whose
// file has gone since it was chosen, a read's and FileReaderSync's (an XPCOM error, not a
// DOMException). Elsewhere an AbortError is no missing file.
const kCodeOfReadErrorName = Object.freeze({
  AbortError: kWindowsCode.fileNotFound,
  NS_ERROR_FILE_NOT_FOUND: kWindowsCode.fileNotFound,
});

/**
 * The Windows code of a failed read of a File: the browser's own word where it names one (a
 * DOMException, Firefox's XPCOM errors), else a read fault (a stream's bare TypeError says
 * nothing of the file).
 * @param {*} error
 * @return {number}
 */
export function readCodeOf(error) {
  const named = error instanceof DOMException || String(error?.name).startsWith('NS_ERROR_');
  if (!named) return kWindowsCode.readFault;
  return kCodeOfReadErrorName[error.name] ?? windowsCodeOf(error, kWindowsCode.readFault);
}

/**
 * A failure that carries its Windows code (DOMException's own legacy `code` is another).
 * @param {number} windowsCode
 * @return {!Error}
 */
export function failure(windowsCode) {
  return Object.assign(new Error(`code ${windowsCode}`), {windowsCode});
}

/**
 * The Windows code a failure carries, else the browser error's, else fallback.
 * @param {*} error
 * @param {number} fallback
 * @return {number}
 */
export function codeOfFailure(error, fallback) {
  return error?.windowsCode ?? windowsCodeOf(error, fallback);
}
