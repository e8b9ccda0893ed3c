// The inputs as the engine sees them: /in/<k>/<name> for the k-th item opened (a folder's files
// at /in/<k>/<folder>/<relative path>). Names, sizes and identities are answered from here at
// once; only the bytes are read elsewhere.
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
   * browser gave none) is the item's own folder. identify(entries) answers the identities of
   * the inputs given with handles ({handle, identity} each), so that handles of one entry are
   * one input.
   * @param {!Array<!Object>} items
   * @param {!import('./pcm_web.js').PcmWeb} engine the module, which makes the paths
   * @param {function(!Array<!Object>): !Promise<!Array<!Object>>} identify
   * @return {!Promise<!Array<string>>}
   */
  async mount(items, engine, identify) {
    const paths = [];
    const withHandles = [];
    for (const item of items) {
      const k = ++this.itemCount;
      const base = this.folderNode();
      this.inputs.children.set(String(k), base);
      if (item.folder !== undefined) {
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
        const node = this.fileNode(item.file);
        base.children.set(item.file.name, node);
        if (item.handle) withHandles.push({node, handle: item.handle});
        paths.push(engine.itemPath(k, item.file.name));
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
