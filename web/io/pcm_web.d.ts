// The engine's module as the page's scripts call it (web/pcm_web.cpp's bindings), for the type
// check of those scripts: importing pcm_web.js leaves createPcmWeb on the global object.

/** A step of the main window's flow, as the engine gives it (kStep names its kinds). */
export interface FlowStep {
  kind: string;
  input: string;
  /** The name the input field shows, where the step sets the input. */
  shown?: string;
  progress: {done: number; total: number; input: string; last: boolean; countText: string};
  summary: BatchSummary;
  /** Empty, or the error report's message of a step that failed. */
  error: string;
  /** The run's download, which the page gets before the call that ended the run answers. */
  download?: {name: string; blob: Blob};
  downloadError?: string;
}

export interface BatchSummary {
  text: string;
  failed: boolean;
  details: string;
  converted: number;
  skipped: number;
  failedCount: number;
  notConverted: number;
}

export interface ZipEntry {
  name: string;
  size: number;
  crc: number;
  modified: number;
}

export class WebFlow {
  open(paths: string[], outputFolderChosen: boolean): FlowStep;
  start(raw: boolean, frequencyText: string, outputFolder: string): FlowStep;
  next(): FlowStep;
  convertShown(): FlowStep;
  upcomingInput(): string;
  notDownloaded(code: number): BatchSummary;
  requestStop(): void;
  busy(): boolean;
}

export interface PcmWeb {
  pcmFilterName(): string;
  pcmPickerExtension(): string;
  unknownError(): string;
  frequencyKeyPasses(codePoint: number): boolean;
  errorReportText(message: string): string;
  zipDownloadName(): string;
  pathShown(path: string): string;
  itemPath(item: number, name: string): string;
  unnamedFolderPath(item: number): string;
  openedFromDiskError(): string;
  pageNotLoadedError(): string;
  noFolderOutputNote(secure: boolean, picker: boolean): string;
  notDownloadedMessage(converted: number, code: number): string;
  downloadKey(outputName: string): string;
  zipParts(entries: ZipEntry[]): {headers: Uint8Array[]; trailer: Uint8Array};
  convertFields(input: string, outputFolder: string, raw: boolean, frequency: string): string;
  WebFlow: typeof WebFlow;
}

declare global {
  function createPcmWeb(options?: {wasmBinary?: Uint8Array}): Promise<PcmWeb>;
}
