// The inputs as the engine sees them: /in/<k>/<name> for the k-th item opened (a folder's files
// at /in/<k>/<folder>/<relative path>), the loose files of one opening side by side in one such
// folder. Names, sizes and identities are answered from here at once; only the bytes are read
// elsewhere.
import {kVolume, kWindowsCode} from './protocol.js';

/**
 * The parts of an engine path, without empty ones and '.'.
 * @param {string} path
 * @return {!Array<string>}
 */
export function partsOf(path) {
  return String(path).split('/').filter((part) => part && part !== '.');
}

export class FileTree {
  constructor() {
    this.folderCount = 0;
    this.inputCount = 0;
    this.itemCount = 0;
    this.root = this.folderNode();
    this.inputs = this.folderNode();
    this.root.children.set('in', this.inputs);
  }

  folderNode() {
    return {
      type: 'dir',
      children: new Map(),
      identity: {volume: kVolume.folder, index: ++this.folderCount},
    };
  }

  fileNode(file) {
    return {type: 'file', file, identity: {volume: kVolume.input, index: ++this.inputCount}};
  }

  // The k-th item's own folder, /in/<k>, made empty.
  itemFolder(k) {
    const base = this.folderNode();
    this.inputs.children.set(String(k), base);
    return base;
  }

  folderIn(parent, name) {
    let node = parent.children.get(name);
    if (!node || node.type !== 'dir') {
      node = this.folderNode();
      parent.children.set(name, node);
    }
    return node;
  }

  /**
   * The node at parts: {node}, {none} when the last part names nothing, {error} when a
   * folder on the way is missing (a missing path).
   * @param {!Array<string>} parts
   */
  lookUp(parts) {
    let node = this.root;
    for (let i = 0; i < parts.length; ++i) {
      if (node.type !== 'dir') return {error: kWindowsCode.pathNotFound};
      const child = node.children.get(parts[i]);
      if (!child) return i === parts.length - 1 ? {none: true} : {error: kWindowsCode.pathNotFound};
      node = child;
    }
    return {node};
  }

  /**
   * Mounts the items at /in/<k>/ and answers their engine paths, which the engine makes: a name
   * no file can have gets a path that leads nowhere in the tree. A folder of no name (null: the
   * browser gave none) is the item's own folder. The loose files share one folder, as they lay
   * in one of the user's (a .cue finds the .bin it names beside it), each name met again in the
   * next such folder, so that two files of one name stay two inputs. identify(entries) answers
   * the identities of the inputs given with handles ({handle, identity} each), so that handles
   * of one entry are one input.
   * @param {!Array<!Object>} items
   * @param {!import('./pcm_web.js').PcmWeb} engine the module, which makes the paths
   * @param {function(!Array<!Object>): !Promise<!Array<!Object>>} identify
   * @return {!Promise<!Array<string>>}
   */
  async mount(items, engine, identify) {
    const paths = [];
    const withHandles = [];
    const looseFolders = [];  // {k, base}
    for (const item of items) {
      if (item.folder !== undefined) {
        const k = ++this.itemCount;
        const base = this.itemFolder(k);
        const unnamed = item.folder === null;
        const folder = unnamed ? base : this.folderIn(base, item.folder);
        // Each file under its own name, whatever it holds ("\", ".."): the folders it lies in
        // are given apart from it.
        for (const {file, folders = [], handle} of item.files ?? []) {
          let at = folder;
          for (const part of folders) at = this.folderIn(at, part);
          const node = this.fileNode(file);
          at.children.set(file.name, node);
          if (handle) withHandles.push({node, handle});
        }
        paths.push(unnamed ? engine.unnamedFolderPath(k) : engine.itemPath(k, item.folder));
      } else {
        const name = item.file.name;
        let loose = looseFolders.find(({base}) => !base.children.has(name));
        if (!loose) {
          const k = ++this.itemCount;
          loose = {k, base: this.itemFolder(k)};
          looseFolders.push(loose);
        }
        const node = this.fileNode(item.file);
        loose.base.children.set(name, node);
        if (item.handle) withHandles.push({node, handle: item.handle});
        paths.push(engine.itemPath(loose.k, name));
      }
    }
    if (withHandles.length) {
      const identities =
          await identify(withHandles.map(({node, handle}) => ({handle, identity: node.identity})));
      identities.forEach((identity, i) => (withHandles[i].node.identity = identity));
    }
    return paths;
  }
}

/**
 * The identities of inputs given with handles: one entry given twice, by two handles, is one
 * input, and takes the first identity. known: the {handle, identity} seen so far, which grows.
 * @param {!Array<{handle: !FileSystemHandle, identity: !Object}>} entries
 * @param {!Array<{handle: !FileSystemHandle, identity: !Object}>} known
 * @return {!Promise<!Array<!Object>>}
 */
export async function sameEntryIdentities(entries, known) {
  const identities = [];
  for (const {handle, identity} of entries) {
    let same = null;
    for (const earlier of known) {
      if (earlier.handle.name === handle.name && await earlier.handle.isSameEntry(handle)) {
        same = earlier.identity;
        break;
      }
    }
    if (!same) known.push({handle, identity});
    identities.push(same ?? identity);
  }
  return identities;
}
