// A spent buffer's memory, given back at once: transferred to a port that is closed, which
// frees it. Left to the collector, a worker that reads without pause holds hundreds of MiB of
// spent buffers (Chromium's renderer grew by 600 MiB reading 1 GiB through a stream).
const spentChunks = (() => {
  const channel = new MessageChannel();
  channel.port2.close();
  return channel.port1;
})();

/**
 * Gives chunk's memory back, where chunk is the whole of its buffer: a view of part of one may
 * share it with another.
 * @param {!Uint8Array} chunk
 */
export function release(chunk) {
  if (chunk.byteOffset !== 0 || chunk.byteLength !== chunk.buffer.byteLength) return;
  try {
    spentChunks.postMessage(null, [chunk.buffer]);
  } catch {
    // Not one that can be given away: the collector's.
  }
}
