#!/usr/bin/env bash
# Times one WAV conversion of a generated 256 MiB PCM file against cp and sox of the same file,
# side by side (median of RUNS each), and the converter's peak memory for 256 MiB and 1 MiB.
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
convert="$root/build-release/bench/convert_once"

bench_work bench-single
head -c $((256 * 1024 * 1024)) /dev/urandom >"$work/BIG.PCM"
head -c $((1024 * 1024)) /dev/urandom >"$work/SMALL.PCM"

cp_t=() conv_t=() sox_t=() read_t=() write_t=()
for _ in $(seq "$runs"); do
  # The kernel's own floor for the same I/O: reading 256 MiB and writing 128 MiB.
  read_t+=("$(timed cat "$work/BIG.PCM")")
  write_t+=("$(timed dd if=/dev/zero of="$work/out/zeros" bs=64k count=2048)")
  cp_t+=("$(timed cp "$work/BIG.PCM" "$work/out/BIG.copy")")
  conv_t+=("$(timed "$convert" "$work/BIG.PCM" "$work/out/" wav 16)")
  sox_t+=("$(timed sox -D -t raw -e signed -b 16 -L -c 1 -r 16000 "$work/BIG.PCM" \
    -e unsigned -b 8 "$work/out/BIG.sox.wav")")
done
cp_m=$(median "${cp_t[@]}")
conv_m=$(median "${conv_t[@]}")
sox_m=$(median "${sox_t[@]}")
read_m=$(median "${read_t[@]}")
write_m=$(median "${write_t[@]}")

peak() { /usr/bin/time -f %M "$convert" "$1" "$work/out/" wav 16 2>&1 >/dev/null | tail -n 1; }
big_kib=$(peak "$work/BIG.PCM")
small_kib=$(peak "$work/SMALL.PCM")
rm -rf "$work"

awk -v c="$conv_m" -v p="$cp_m" -v s="$sox_m" -v r="$read_m" -v w="$write_m" -v runs="$runs" 'BEGIN {
  printf "256 MiB PCM to WAV, median of %d runs: convert %.3f s, cp %.3f s, sox %.3f s\n",
         runs, c / 1e6, p / 1e6, s / 1e6
  printf "convert / cp:  %.2f (target at most 0.75)\n", c / p
  printf "convert / sox: %.3f (target at most 0.15)\n", c / s
  printf "I/O floor: reading 256 MiB %.3f s + writing 128 MiB %.3f s = %.2f of sox\n",
         r / 1e6, w / 1e6, (r + w) / s
}'
echo "peak memory: ${big_kib} KiB for 256 MiB of input, ${small_kib} KiB for 1 MiB (target at most 16 MiB)"
