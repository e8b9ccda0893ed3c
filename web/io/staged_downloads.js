// The shared path's downloads, staged in this page's folder of the origin's private file system
// until their run ends and they are offered: the session's folder, the outputs written into it,
// and the run's list of those complete.
import {DownloadList} from './downloads.js';
import {failure, kWindowsCode} from './protocol.js';

/**
 * This page's folder of download bytes, which it holds a lock on as long as it lives; leftovers
 * of pages that are gone (folders whose lock no one holds) are removed as it opens.
 * @return {!Promise<!FileSystemDirectoryHandle>}
 */
export async function openSession() {
  const root = await navigator.storage.getDirectory();
  const base = await root.getDirectoryHandle('.pcm-downloads', {create: true});
  const name = crypto.randomUUID();
  await new Promise((held) => {
    navigator.locks.request(`pcm-downloads/${name}`, () => {
      held();
      return new Promise(() => {});  // held as long as this worker lives
    });
  });
  for await (const other of base.keys()) {
    if (other === name) continue;
    await navigator.locks.request(`pcm-downloads/${other}`, {ifAvailable: true}, async (lock) => {
      if (lock) await base.removeEntry(other, {recursive: true}).catch(() => {});
    });
  }
  return base.getDirectoryHandle(name, {create: true});
}

/** A download's bytes, written into a file of the session's folder. */
class DownloadOutput {
  constructor(name, tempName, access) {
    this.name = name;
    this.tempName = tempName;
    this.access = access;
    this.at = 0;
  }

  write(bytes) {
    let written;
    try {
      written = this.access.write(bytes, {at: this.at});
    } catch (error) {
      if (error?.name !== 'TypeError') throw error;
      // A handle that takes no shared memory gets a copy.
      written = this.access.write(bytes.slice(), {at: this.at});
    }
    this.at += written;
    if (written !== bytes.byteLength) throw failure(kWindowsCode.diskFull);
    return null;
  }
}

export class StagedDownloads {
  /** @param {?FileSystemDirectoryHandle} session null where the origin has no private files */
  constructor(session) {
    this.session = session;
    this.tempCount = 0;
    this.list = new DownloadList((download) => this.removeTemp(download.tempName));
  }

  async removeTemp(name) {
    try {
      await this.session.removeEntry(name);
    } catch {
      // A leftover goes with the session's folder at the next start.
    }
  }

  /**
   * A download named name, written through a sync access handle on a new file of the session.
   * @return {!Promise<(!DownloadOutput|number)>} the output, or -code
   */
  async createOutput(name) {
    if (!this.session) return -kWindowsCode.accessDenied;
    const tempName = `${++this.tempCount}.part`;
    const handle = await this.session.getFileHandle(tempName, {create: true});
    let access;
    try {
      access = await handle.createSyncAccessHandle();
    } catch (error) {
      await this.removeTemp(tempName);
      throw error;
    }
    return new DownloadOutput(name, tempName, access);
  }

  /** The output complete: it joins the run's list (keep: a name there already is refused). */
  commitOutput(output, keep, {key, crc}) {
    try {
      output.access.flush();
    } finally {
      output.access.close();
    }
    this.add({name: output.name, key, crc, tempName: output.tempName}, keep);
  }

  async discardOutput(output) {
    try {
      output.access.close();
    } catch {
      // Closed already.
    }
    await this.removeTemp(output.tempName);
  }

  /** A complete download in a file of the session: {name, key, crc, tempName}. */
  add(download, keep) {
    this.list.add(download, keep);
  }

  /**
   * The run's downloads, in the order they were converted, each {name, crc, lastModified,
   * file}: the file is the bytes of the private file system itself, which the offered download
   * reads when the browser copies it. So these files stay in this page's folder as long as the
   * page lives (a File from the private file system reads nothing once its entry is removed,
   * and the browser copies a download at its own pace, however many runs come after); the next
   * page's start removes them.
   */
  async take() {
    const done = this.list.take();
    try {
      const files = [];
      for (const d of done) {
        const file = await (await this.session.getFileHandle(d.tempName)).getFile();
        files.push({name: d.name, crc: d.crc, lastModified: d.lastModified, file});
      }
      return files;
    } catch (error) {
      for (const d of done) await this.removeTemp(d.tempName);
      throw error;
    }
  }
}
