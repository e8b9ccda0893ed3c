// CD images of a folder for the page's tests: the ISO that xorriso writes, and the same sectors
// as a raw .bin (2352 bytes each, as a CD-ROM drive reads a data track) with the .cue that names
// it, made here byte by byte.
import {execFileSync} from 'node:child_process';
import {copyFileSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {basename, join} from 'node:path';

import {makePcm} from './harness.mjs';

const kDataBytes = 2048;
const kRawBytes = 2352;
// A disc's first data sector is at 00:02:00, after the two seconds of lead-in.
const kLeadInFrames = 150;
const kFramesPerSecond = 75;
const kSecondsPerMinute = 60;
const kMode1 = 1;

// The ISO 9660 image of folder, with Rock Ridge and Joliet names, written to iso.
export function writeIso(folder, iso) {
  try {
    execFileSync('xorriso', ['-as', 'mkisofs', '-quiet', '-R', '-J', '-o', iso, folder],
        {stdio: ['ignore', 'ignore', 'pipe']});
  } catch (error) {
    if (error.code !== 'ENOENT') throw error;
    throw new Error('xorriso is not installed: bash scripts/setup.sh web installs it');
  }
}

const bcd = (n) => ((n / 10) << 4) | (n % 10);

// The ISO's sectors as MODE1/2352 ones: sync, the header with the sector's address and mode,
// the data, and the error codes left as zeros (no reader here checks them).
export function rawMode1(isoBytes) {
  if (isoBytes.length % kDataBytes !== 0) throw new Error('an ISO is whole sectors');
  const count = isoBytes.length / kDataBytes;
  const raw = Buffer.alloc(count * kRawBytes);
  for (let i = 0; i < count; ++i) {
    const at = i * kRawBytes;
    raw.fill(0xff, at + 1, at + 11);
    const frame = i + kLeadInFrames;
    const seconds = Math.floor(frame / kFramesPerSecond);
    raw[at + 12] = bcd(Math.floor(seconds / kSecondsPerMinute));
    raw[at + 13] = bcd(seconds % kSecondsPerMinute);
    raw[at + 14] = bcd(frame % kFramesPerSecond);
    raw[at + 15] = kMode1;
    isoBytes.copy(raw, at + 16, i * kDataBytes, (i + 1) * kDataBytes);
  }
  return raw;
}

// The .bin of the ISO at iso written to bin, and the .cue at cue that names it.
export function writeBinAndCue(iso, bin, cue) {
  writeFileSync(bin, rawMode1(readFileSync(iso)));
  writeFileSync(cue,
      `FILE "${basename(bin)}" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n`);
}

// The CD as images: an .iso of its files in a subfolder and at the top, the same sectors as a
// raw .bin with the .cue that names it, and the same .cue in a folder of its own, without it.
export function writeCdImages(fixtures) {
  // Larger than a read of the engine's, and of many sectors: read in many places of the image.
  fixtures.write('image-cd/PCM/001.PCM', makePcm(300001, 31));
  fixtures.write('image-cd/PCM/002.pcm', Buffer.from('0080007f00ff', 'hex'));
  fixtures.write('image-cd/TOP.PCM', makePcm(777, 33));
  fixtures.write('image-cd/README.TXT', Buffer.from('not a game file\n'));
  const at = join(fixtures.path, 'images');
  const lonely = join(fixtures.path, 'lonely');
  mkdirSync(at);
  mkdirSync(lonely);
  const images = {iso: join(at, 'game.iso'), bin: join(at, 'game.bin'), cue: join(at, 'game.cue'),
    lonelyCue: join(lonely, 'game.cue')};
  writeIso(join(fixtures.path, 'image-cd'), images.iso);
  writeBinAndCue(images.iso, images.bin, images.cue);
  copyFileSync(images.cue, images.lonelyCue);
  return images;
}
