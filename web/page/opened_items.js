// What the page hands the engine to open (engine.open's items): the files and folders of a drop
// or of the browser's folder input, each folder with its files and the browser's handles where
// it gives them, so that the engine can tell an output from an input. A folder's file is
// {file, folders, handle}: the File under its own name, and the names of the folders below the
// folder that it lies in (none for the folder's own files).

// What a drop carries, read while the drop lasts (its items are gone after the event): each a
// file, or a folder with its own files, with the browser's handles where it gives them.
export function droppedItems(dataTransfer) {
  const items = [];
  // Chromium offers the handles at an address that is not secure too, where asking for one
  // brings the page's tab down: there the drop's entries do.
  const handles = globalThis.isSecureContext;
  for (const item of dataTransfer.items) {
    if (item.kind !== 'file') continue;
    items.push({
      entry: item.webkitGetAsEntry?.() ?? null,
      handle: handles ? item.getAsFileSystemHandle?.() ?? null : null,
      file: item.getAsFile(),
    });
  }
  return items;
}

async function openedItem({entry, handle, file}) {
  const ownHandle = await handle?.catch(() => null) ?? null;
  if (ownHandle?.kind === 'directory') {
    const files = [];
    for await (const child of ownHandle.values()) {
      if (child.kind === 'file') {
        files.push({file: await child.getFile(), folders: [], handle: child});
      }
    }
    return {folder: ownHandle.name, handle: ownHandle, files};
  }
  if (entry?.isDirectory) return {folder: entry.name, files: await folderFiles(entry)};
  if (ownHandle?.kind === 'file') return {file: await ownHandle.getFile(), handle: ownHandle};
  return file ? {file} : null;
}

// A dropped folder's own files, through the older entries interface.
async function folderFiles(entry) {
  const reader = entry.createReader();
  const files = [];
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return files;
    for (const child of batch) {
      if (!child.isFile) continue;
      const file = await new Promise((resolve, reject) => child.file(resolve, reject));
      files.push({file, folders: []});
    }
  }
}

/**
 * The items of a drop, once read: those the drop carried that are files or folders.
 * @param {!Array<!Object>} dropped what droppedItems read
 * @return {!Promise<!Array<!Object>>}
 */
export async function openedItems(dropped) {
  return (await Promise.all(dropped.map(openedItem))).filter((item) => item !== null);
}

/**
 * The folder chosen with the browser's folder input, as one item: its files with the folders
 * below it that they lie in (its subfolders' too: the engine takes the folder's own). For a
 * folder with no files the browser gives none, and so not its name either: the folder is then
 * of no name (null).
 * @param {!Array<!File>} files
 * @return {!Object}
 */
export function folderInputItem(files) {
  if (files.length === 0) return {folder: null, files: []};
  const folder = files[0].webkitRelativePath.split('/')[0];
  // The relative path ends in the file's name, but with each "\" of it made "/" (Chromium):
  // split there, "a\b.pcm" would be b.pcm in a folder a, and "..\x.pcm" a file above. The
  // folders are what comes before the name; the name is the File's own.
  const folders = (file) => {
    const path = file.webkitRelativePath;
    return path.slice(folder.length + 1, path.length - file.name.length).split('/')
        .filter((part) => part !== '');
  };
  return {folder, files: files.map((file) => ({file, folders: folders(file)}))};
}
