// This page's folder of the origin's private file system, where large downloads are kept until
// the browser has copied them, and where outputs into a private folder are written before they
// move into place: held with a lock as long as the page lives; the leftovers of pages that are
// gone (folders whose lock no one holds) are removed as it opens.

const kBase = '.pcm-downloads';

/**
 * @return {!Promise<?FileSystemDirectoryHandle>} the session's folder, or null where the origin
 *     has no private file system (a private window, an engine without one)
 */
export async function openSession() {
  try {
    const root = await navigator.storage.getDirectory();
    const base = await root.getDirectoryHandle(kBase, {create: true});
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
    return await base.getDirectoryHandle(name, {create: true});
  } catch {
    return null;
  }
}

/**
 * A file of the session's folder, with a sync access handle open on it, made between engine
 * calls (a handle is opened only asynchronously) for the output that needs one next.
 */
export class SpareFiles {
  /** @param {?FileSystemDirectoryHandle} session */
  constructor(session) {
    this.session = session;
    this.count = 0;
    this.spare = null;  // {tempName, access}
  }

  /** Makes one ready, where there is none and the session can hold one. */
  async ensure() {
    if (this.spare || !this.session) return;
    const tempName = `c${++this.count}.part`;
    try {
      const handle = await this.session.getFileHandle(tempName, {create: true});
      this.spare = {tempName, access: await handle.createSyncAccessHandle()};
    } catch {
      await this.remove(tempName);
    }
  }

  /** @return {?{tempName: string, access: !FileSystemSyncAccessHandle}} the one ready, taken */
  take() {
    const taken = this.spare;
    this.spare = null;
    return taken;
  }

  /** Removes a file of the session, quietly: a leftover goes with the folder at the next start. */
  async remove(tempName) {
    try {
      await this.session.removeEntry(tempName);
    } catch {
      // Gone already, or left for the next start.
    }
  }

  /** @return {!Promise<!File>} the bytes of a file of the session */
  async file(tempName) {
    return (await this.session.getFileHandle(tempName)).getFile();
  }
}
