// The synchronous file host that the engine's file backend calls (globalThis.pcmHost, through
// host_library.js), over the tree of inputs and the path's files: /in/ the inputs, /out/ the
// chosen output folder (on the shared path only), and / itself for the downloads of the run
// under way. What the tree knows is answered here; bytes and outputs are the path's.
import {partsOf} from './file_tree.js';
import {kVolume, kWindowsCode} from './protocol.js';

// The host never throws: a fault of its own reaches the engine as a device's failure.
const kHostFault = kWindowsCode.genFailure;

export class EngineHost {
  /**
   * @param {!import('./pcm_web.js').PcmWeb} engine the module (its DownloadKey)
   * @param {!import('./file_tree.js').FileTree} tree
   * @param {!Object} files the path's inputs and outputs (shared_files.js, direct_files.js)
   */
  constructor(engine, tree, files) {
    this.engine = engine;
    this.tree = tree;
    this.files = files;
    this.outputFolderChosen = false;
    // The call under way is a batch's, whose downloads may be zipped: their CRC-32s are wanted.
    this.zipMayFollow = false;
    // The run's committed downloads by the engine's DownloadKey of their names, so that names
    // that are one entry of the zip are one file to the engine: key -> {name, id, size}.
    this.downloads = new Map();
    this.downloadCount = 0;
    this.openFiles = new Map();  // fd -> {name, download, size, takesCrc}
    this.fdCount = 0;
  }

  /** Installs the host where the module's file backend finds it. */
  install() {
    const calls = ['stat', 'list', 'openInput', 'read', 'readAt', 'closeInput', 'createOutput', 'write',
      'takesCrc', 'commit', 'discard', 'identityOf', 'checkFolder'];
    globalThis.pcmHost = Object.fromEntries(calls.map((name) => [name, (...args) => {
      try {
        return this[name](...args);
      } catch (error) {
        console.error(`pcmHost.${name}`, error);
        return name === 'stat' || name === 'list' ? {error: kHostFault} : -kHostFault;
      }
    }]));
  }

  /** The run ends: its downloads are offered, and the next run's begin anew. */
  endRun() {
    this.downloads.clear();
  }

  // Where path lies: 'in' (the tree), 'out' (the chosen folder), 'download' (a name at /),
  // 'root' (/ itself), or 'missing'.
  placeOf(parts) {
    if (!parts.length) return 'root';
    if (parts[0] === 'in') return 'in';
    if (parts[0] === 'out' && this.outputFolderChosen) return 'out';
    return parts.length === 1 ? 'download' : 'missing';
  }

  download(name) {
    return this.downloads.get(this.engine.downloadKey(name));
  }

  stat(path) {
    const parts = partsOf(path);
    switch (this.placeOf(parts)) {
      case 'root':
        return {type: 'dir', size: 0, volume: kVolume.folder, index: 0};
      case 'out':
        return this.files.outFolder.stat(path);
      case 'download': {
        const download = this.download(parts[0]);
        return download ? {type: 'file', size: download.size, ...download.id} : {type: 'none'};
      }
      case 'missing':
        return {error: kWindowsCode.pathNotFound};
    }
    const found = this.tree.lookUp(parts);
    if (found.error) return {error: found.error};
    if (found.none) return {type: 'none'};
    const node = found.node;
    return {type: node.type, size: node.type === 'file' ? node.file.size : 0, ...node.identity};
  }

  list(folder) {
    const parts = partsOf(folder);
    const place = this.placeOf(parts);
    if (place === 'out') return this.files.outFolder.list(folder);
    if (place === 'root') {
      const names = [{name: 'in', type: 'dir'}];
      if (this.outputFolderChosen) names.push({name: 'out', type: 'dir'});
      for (const {name} of this.downloads.values()) names.push({name, type: 'file'});
      return names;
    }
    const found = place === 'in' ? this.tree.lookUp(parts) : {};
    if (!found.node || found.node.type !== 'dir') return {error: kWindowsCode.pathNotFound};
    return [...found.node.children].map(([name, node]) => ({name, type: node.type}));
  }

  // random: the file is read only by readAt, at places the engine chooses (a CD image).
  openInput(path, random) {
    const parts = partsOf(path);
    if (this.placeOf(parts) !== 'in') return -kWindowsCode.fileNotFound;
    const found = this.tree.lookUp(parts);
    if (found.error) return -found.error;
    if (found.none || found.node.type !== 'file') return -kWindowsCode.fileNotFound;
    return this.files.openInput(++this.fdCount, found.node.file, path, random);
  }

  read(fd, heap, pointer, count) {
    return this.files.read(fd, heap, pointer, count);
  }

  readAt(fd, heap, pointer, count, offset) {
    return this.files.readAt(fd, heap, pointer, count, offset);
  }

  closeInput(fd) {
    this.files.closeInput(fd);
  }

  createOutput(path) {
    const parts = partsOf(path);
    const place = this.placeOf(parts);
    if (place === 'in') return -kWindowsCode.accessDenied;
    if (place !== 'out' && place !== 'download') return -kWindowsCode.pathNotFound;
    const fd = ++this.fdCount;
    const file = {name: parts[parts.length - 1], download: place === 'download', size: 0};
    file.takesCrc = file.download && this.zipMayFollow;
    const result = this.files.createOutput(fd, {path, name: file.name, download: file.download});
    if (result < 0) return result;
    this.openFiles.set(fd, file);
    return fd;
  }

  write(fd, heap, pointer, count) {
    const file = this.openFiles.get(fd);
    const result = this.files.write(fd, heap, pointer, count);
    if (result < 0) {
      this.openFiles.delete(fd);
    } else if (file) {
      file.size += count;
    }
    return result;
  }

  takesCrc(fd) {
    return this.openFiles.get(fd)?.takesCrc ?? false;
  }

  // crc: the CRC-32 of the bytes written, which the engine takes as it writes them where
  // takesCrc says so.
  commit(fd, keep, crc) {
    const file = this.openFiles.get(fd);
    this.openFiles.delete(fd);
    const key = file?.download ? this.engine.downloadKey(file.name) : undefined;
    const result = this.files.commit(fd, !!keep, key, crc);
    if (result === 0 && file?.download) {
      const earlier = this.downloads.get(key);
      const id = earlier?.id ?? {volume: kVolume.download, index: ++this.downloadCount};
      this.downloads.set(key, {name: file.name, id, size: file.size});
    }
    return result;
  }

  discard(fd) {
    this.openFiles.delete(fd);
    this.files.discard(fd);
  }

  identityOf(path) {
    const parts = partsOf(path);
    switch (this.placeOf(parts)) {
      case 'out':
        return this.files.outFolder.identityOf(path);
      case 'download':
        return this.download(parts[0])?.id ?? null;
      case 'in':
        return this.tree.lookUp(parts).node?.identity ?? null;
      default:
        return null;
    }
  }

  checkFolder(folder) {
    const parts = partsOf(folder);
    switch (this.placeOf(parts)) {
      case 'root':
        return 0;
      case 'out':
        return this.files.outFolder.checkFolder(folder);
      case 'in':
        return this.tree.lookUp(parts).node?.type === 'dir' ? -kWindowsCode.accessDenied :
                                                               -kWindowsCode.pathNotFound;
      default:
        return -kWindowsCode.pathNotFound;
    }
  }
}
