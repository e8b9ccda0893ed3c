// What the page uses of the browser beyond the type checker's own library: the file pickers and
// handle methods that some engines have (each is tested for before it is used).

interface FilePickerType {
  description?: string;
  accept: Record<string, string[]>;
}

interface Window {
  showOpenFilePicker?(options?: {
    id?: string;
    excludeAcceptAllOption?: boolean;
    types?: FilePickerType[];
    multiple?: boolean;
  }): Promise<FileSystemFileHandle[]>;
  showDirectoryPicker?(options?: {id?: string; mode?: 'read' | 'readwrite'}):
      Promise<FileSystemDirectoryHandle>;
}

interface FileSystemHandle {
  queryPermission?(descriptor?: {mode?: 'read' | 'readwrite'}): Promise<PermissionState>;
}

interface FileSystemFileHandle {
  move(parent: FileSystemDirectoryHandle, name: string): Promise<void>;
}

interface DataTransferItem {
  getAsFileSystemHandle?(): Promise<FileSystemHandle | null>;
}
