#!/usr/bin/env bash
# A file of 4.5 GiB in an ISO, which ISO 9660 can only keep in several extents: pcm2wav
# converts it from the image and from the file itself, and the two WAV outputs must be the
# same bytes. The file is sparse but for random MiBs at its start, on each GiB, across the
# extents' border and at its end, so that extents read out of order or from the wrong place
# show. Skips, saying so, where the work folder cannot hold the image and one output.
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
pcm2wav="$root/build-release/cli/pcm2wav"
command -v xorriso >/dev/null || fail "needs xorriso (bash scripts/setup.sh bench)"

[ -n "${BENCH_DIR:-}" ] || { [ -d /dev/shm ] && BENCH_DIR=/dev/shm; }
mib=4608
# The image (the file's size and a little), one output at a time (half of it), and room to spare.
need=$(((mib + mib / 2 + 256) * 1024 * 1024))
dir=${BENCH_DIR:-$root/build-release}
avail=$(df --output=avail -B1 "$dir" | tail -n 1)
# In memory, the folder's limit is not all: the machine's memory must hold the bytes too.
if [ "$(stat -f -c %T "$dir")" = tmpfs ]; then
  mem=$(($(awk '$1 == "MemAvailable:" { print $2 }' /proc/meminfo) * 1024))
  [ "$mem" -ge "$avail" ] || avail=$mem
fi
if [ "$avail" -lt "$need" ]; then
  echo "image_large: skipped: $dir has $((avail / 1048576)) MiB free, $((need / 1048576)) MiB needed (BENCH_DIR chooses another folder)"
  exit 0
fi
bench_work pcmconvert-bench-image-large
trap 'rm -rf "$work"' EXIT
echo "working in $work"

mkdir "$work/cd"
big="$work/cd/BIG.PCM"
truncate -s $((mib * 1024 * 1024)) "$big"
# 4 GiB - 2 KiB is where xorriso ends the first extent.
for at_mib in 0 1024 2048 3072 4095 4096 $((mib - 1)); do
  head -c $((1024 * 1024)) /dev/urandom |
    dd of="$big" bs=1M iflag=fullblock seek="$at_mib" conv=notrunc status=none
done
xorriso -as mkisofs -quiet -iso-level 3 -o "$work/big.iso" "$work/cd" 2>/dev/null
# stdio: since xorriso takes a path under /dev for a drive.
extents=$(xorriso -indev "stdio:$work/big.iso" -find / -type f -exec report_lba -- 2>&1 |
  grep -c "^File data lba:.*'/BIG.PCM'")
[ "$extents" -ge 2 ] || fail "xorriso kept the file in $extents extent(s), not several"

# convert INPUT: the size and checksum of pcm2wav's WAV output of INPUT, and its time (µs).
convert() {
  local t0 t1 sum
  rm -rf "$work/out" && mkdir "$work/out"
  t0=$(date +%s%N)
  "$pcm2wav" --quiet --output "$work/out" "$1" >/dev/null || fail "pcm2wav failed on $1"
  t1=$(date +%s%N)
  [ -f "$work/out/BIG.wav" ] || fail "pcm2wav wrote no BIG.wav from $1"
  sum=$(sha256sum "$work/out/BIG.wav" | cut -d ' ' -f 1)
  echo "$(stat -c %s "$work/out/BIG.wav") $sum $(((t1 - t0) / 1000))"
  rm -rf "$work/out"
}
from_file=$(convert "$big")
rm -f "$big" # the image holds the same bytes; the room goes to its output
from_image=$(convert "$work/big.iso")
read -r file_size file_sum file_us <<<"$from_file"
read -r image_size image_sum image_us <<<"$from_image"

printf '%d MiB file in %d extents: WAV of %d bytes from the file in %.3f s, from the ISO in %.3f s\n' \
  "$mib" "$extents" "$file_size" "$((file_us / 1000))e-3" "$((image_us / 1000))e-3"
if [ "$file_size $file_sum" = "$image_size $image_sum" ]; then
  echo "the outputs are the same bytes (sha256 $file_sum): PASS"
else
  echo "the outputs differ (from the file $file_size bytes, sha256 $file_sum; from the ISO $image_size bytes, sha256 $image_sum): FAIL"
  exit 1
fi
