// A run's downloads: the list of those complete, and what the page is offered once the run
// ends, the only output as itself or several as one zip.
import {failure, kWindowsCode} from './protocol.js';

/**
 * The run's complete downloads in the order they were converted, each with at least {name, key}:
 * key is the engine's DownloadKey, one for every name that is one entry of the zip. release(d)
 * gives up the bytes of one that is dropped (not waited for: it fails quietly, and the list is
 * the same either way).
 */
export class DownloadList {
  /** @param {function(!Object): *} release */
  constructor(release) {
    this.release = release;
    this.items = [];
  }

  /**
   * Adds a complete download; one of a key already there is replaced, or with keep refused and
   * dropped (the engine's "file exists").
   * @param {!Object} download
   * @param {boolean} keep
   */
  add(download, keep) {
    const earlier = this.items.findIndex((d) => d.key === download.key);
    if (earlier >= 0) {
      if (keep) {
        this.release(download);
        throw failure(kWindowsCode.fileExists);
      }
      this.release(this.items[earlier]);
      this.items.splice(earlier, 1);
    }
    this.items.push({...download, lastModified: Date.now()});
  }

  /** @return {!Array<!Object>} the run's downloads, which the list no longer holds */
  take() {
    const taken = this.items;
    this.items = [];
    return taken;
  }
}

/**
 * What the page is offered for a run's downloads ({name, crc, lastModified, file} each, file a
 * Blob of the bytes): null for none, the only one as itself, several as one zip in the order
 * they were converted, made of the engine's headers around the files, which the zip's Blob only
 * refers to: no second copy of the bytes is made.
 * @param {!import('./pcm_web.js').PcmWeb} engine the module, which writes the zip's headers and names it
 * @param {!Array<!Object>} files
 * @return {?{name: string, blob: !Blob}}
 */
export function offeredDownload(engine, files) {
  if (!files.length) return null;
  if (files.length === 1) {
    const [{name, file, lastModified}] = files;
    return {name, blob: new File([file], name, {lastModified})};
  }
  const {headers, trailer} = engine.zipParts(files.map(
      ({name, file, crc, lastModified}) => ({name, size: file.size, crc, modified: lastModified})));
  const parts = files.flatMap(({file}, i) => [headers[i], file]);
  const name = engine.zipDownloadName();
  return {name, blob: new File([...parts, trailer], name, {type: 'application/zip'})};
}
