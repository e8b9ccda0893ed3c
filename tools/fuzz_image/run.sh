#!/usr/bin/env bash
# run.sh [MINUTES]: builds the CD image reader's fuzz target with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs it for MINUTES (10 when not given) from seeds that
# genisoimage and xorriso make (small images: Rock Ridge with Joliet, Joliet alone, level 1, one
# as a raw .bin) and a few cue sheets. Not part of the tests: each crasher found is kept in
# build-fuzz-image/artifacts/ and belongs, once fixed, in tests/image/'s regression table.
set -euo pipefail
minutes=${1:-10}
[[ "$minutes" =~ ^[0-9]+$ ]] || { echo "fuzz: MINUTES is a whole number, not '$minutes'" >&2; exit 2; }
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
out="$root/build-fuzz-image"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (scripts/setup.sh fuzz)" >&2; exit 1; }
mkdir -p "$out/corpus" "$out/artifacts" "$out/seed-tree/PCM" "$out/seed-tree/Mixed Case"

echo "fuzz: building $out/fuzz_image"
# The reader over bytes alone: image_input.cpp, which opens files, stays out.
reader=()
for source in "$root"/image/*.cpp; do
  [ "$(basename "$source")" = image_input.cpp ] || reader+=("$source")
done
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root" "$root/tools/fuzz_image/fuzz_image.cpp" "${reader[@]}" \
  "$root/platform/in_out_error.cpp" "$root/platform/utf8.cpp" -o "$out/fuzz_image"

# The seeds: a tiny tree as each writer lays it out, without padding, so each stays small.
head -c 3000 /dev/zero | tr '\0' 'p' >"$out/seed-tree/PCM/001.PCM"
echo a >"$out/seed-tree/Mixed Case/a rather long name for a Rock Ridge entry.pcm"
if command -v genisoimage >/dev/null; then
  genisoimage -quiet -no-pad -R -J -o "$out/corpus/seed-rr-joliet.iso" "$out/seed-tree"
  genisoimage -quiet -no-pad -J -o "$out/corpus/seed-joliet.iso" "$out/seed-tree"
  genisoimage -quiet -no-pad -o "$out/corpus/seed-level1.iso" "$out/seed-tree"
fi
if command -v xorriso >/dev/null; then
  xorriso -as mkisofs -quiet -no-pad -R -o "$out/corpus/seed-xorriso.iso" "$out/seed-tree" 2>/dev/null
fi
# The level 1 seed as a raw MODE1 .bin too: sync, a header, the data, zeros for the error codes.
if [ -f "$out/corpus/seed-level1.iso" ]; then
  sectors=$(($(stat -c %s "$out/corpus/seed-level1.iso") / 2048))
  for ((n = 0; n < sectors; n++)); do
    printf '\x00\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x00\x00\x02\x00\x01'
    dd if="$out/corpus/seed-level1.iso" bs=2048 skip="$n" count=1 status=none
    head -c 288 /dev/zero
  done >"$out/corpus/seed-raw.bin"
fi
# An image with a cue sheet in its system area, which no file system uses: the target reads the
# same bytes as both.
if [ -f "$out/corpus/seed-level1.iso" ]; then
  cp "$out/corpus/seed-level1.iso" "$out/corpus/seed-cue-inside.iso"
  printf 'FILE self BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n' |
    dd of="$out/corpus/seed-cue-inside.iso" conv=notrunc status=none
fi
printf 'FILE "cd.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n    INDEX 00 00:02:00\n    INDEX 01 01:02:03\n' \
  >"$out/corpus/seed-audio-first.cue"
printf 'FILE game.bin BINARY\r\nTRACK 01 MODE1/2352\r\nINDEX 01 00:00:00\r\n' >"$out/corpus/seed-mode1.cue"

echo "fuzz: running for $minutes minutes; crashers go to $out/artifacts/"
cd "$out"
./fuzz_image -max_total_time=$((minutes * 60)) -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$out/artifacts/" corpus
