// A browser's memory as the system counts it: the sum of the proportional set sizes (PSS) of all
// its processes, so that pages shared between them count once. Every process, not the page's
// renderer alone: Chromium keeps Blob data in its browser process, Firefox and WebKit split a
// page between processes of their own.
import {readFileSync} from 'node:fs';

const kSampleMs = 100;
// Before the idle figure: what the page did last (its start, the input chosen) settles.
const kSettleMs = 2000;

/** @param {!Array<string>} pids @return {number} bytes */
export function pssBytes(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const pss = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (pss) total += Number(pss[1]) * 1024;
    } catch {
      // Gone meanwhile.
    }
  }
  return total;
}

/**
 * The browser's memory at rest, then its highest while action runs, sampled every 100 ms and
 * once more when it ends; processes() names the browser's processes at each sample (a browser
 * starts and ends helpers as it goes).
 * @return {!Promise<{idle: number, peak: number, processes: number}>}
 */
export async function memoryDuring(processes, action) {
  await new Promise((resolve) => setTimeout(resolve, kSettleMs));
  const idle = pssBytes(processes());
  let peak = idle;
  let most = 0;
  const sample = () => {
    const pids = processes();
    most = Math.max(most, pids.length);
    peak = Math.max(peak, pssBytes(pids));
  };
  const timer = setInterval(sample, kSampleMs);
  try {
    await action();
    sample();
  } finally {
    clearInterval(timer);
  }
  return {idle, peak, processes: most};
}
