#!/usr/bin/env bash
# Times pcm2wav on the CD's shape (234 PCM files of 100 KiB to 8 MiB in PCM/) three ways in
# every round, interleaved: from the folder, from an ISO of it and from a raw MODE1/2352 .bin
# with its .cue; each against its own read floor, a plain read of the bytes it reads (the
# folder's files, the .iso, the .bin). Prints the medians of the per-round ratios of
# (image / its floor) / (folder / its floor), and the peak memory of each kind of run. RUNS
# rounds (5), in BENCH_DIR (/dev/shm); KEEP_ROWS=FILE keeps each round's times there (µs).
# shellcheck source=bench/common.sh
# shellcheck disable=SC2016  # median_of takes awk expressions, in single quotes on purpose
source "$(dirname "$0")/common.sh"
pcm2wav="$root/build-release/cli/pcm2wav"
read_floor="$root/build-release/bench/read_floor"
raw_image="$root/build-release/bench/raw_image"
runs=${RUNS:-5}
command -v xorriso >/dev/null || fail "needs xorriso (bash scripts/setup.sh bench)"

# In memory by default: the disk's writeback would time the disk, not the readers.
[ -n "${BENCH_DIR:-}" ] || { [ -d /dev/shm ] && BENCH_DIR=/dev/shm; }
bench_work pcmconvert-bench-image
echo "working in $work"

# The CD's shape, as bench/batch.sh makes it, in the folder a CD keeps it in; its ISO and BIN.
mkdir -p "$work/made/PCM" "$work/cd/PCM"
min=$((100 * 1024)) max=$((8 * 1024 * 1024)) count=234
for i in $(seq 0 $((count - 1))); do
  head -c $((min + i * (max - min) / (count - 1))) /dev/urandom \
    >"$(printf '%s/made/PCM/%03d.PCM' "$work" "$i")"
done
total=$(find "$work/made/PCM" -type f -printf "%s\n" | awk "{ t += \$1 } END { print t }")
xorriso -as mkisofs -quiet -o "$work/made.iso" "$work/made" 2>/dev/null
"$raw_image" "$work/made.iso" "$work/made.bin"

# The three inputs written anew together, a file of the folder and the same share of the ISO
# and of the BIN in turn: here a file's memory reads up to half as fast again when freshly
# written as when older, and written in head's small pieces slower than written whole, and each
# floor and conversion would carry its input's.
copy_range() { # FROM TO START END: bytes START to END of FROM into TO, in place
  dd if="$1" of="$2" bs=1M iflag=skip_bytes,count_bytes oflag=seek_bytes conv=notrunc \
    skip="$3" seek="$3" count=$(($4 - $3)) status=none
}
iso_size=$(stat -c %s "$work/made.iso") bin_size=$(stat -c %s "$work/made.bin")
: >"$work/cd.iso"
: >"$work/cd.bin"
copied=0 iso_at=0 bin_at=0
for f in "$work/made/PCM/"*.PCM; do
  cp "$f" "$work/cd/PCM/"
  copied=$((copied + $(stat -c %s "$f")))
  iso_to=$((iso_size * copied / total / 4096 * 4096)) bin_to=$((bin_size * copied / total / 4096 * 4096))
  [ "$copied" -lt "$total" ] || iso_to=$iso_size bin_to=$bin_size
  copy_range "$work/made.iso" "$work/cd.iso" "$iso_at" "$iso_to"
  copy_range "$work/made.bin" "$work/cd.bin" "$bin_at" "$bin_to"
  iso_at=$iso_to bin_at=$bin_to
done
if ! cmp -s "$work/made.iso" "$work/cd.iso" || ! cmp -s "$work/made.bin" "$work/cd.bin"; then
  fail "the images' copies differ from them"
fi
rm -rf "$work/made" "$work/made.iso" "$work/made.bin"
printf 'FILE "cd.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' >"$work/cd.cue"
files=("$work/cd/PCM/"*.PCM)

run_kind() {
  case $1 in
    folder) "$pcm2wav" --quiet --output "$work/out" "$work/cd/PCM" ;;
    iso) "$pcm2wav" --quiet --output "$work/out" "$work/cd.iso" ;;
    bin) "$pcm2wav" --quiet --output "$work/out" "$work/cd.cue" ;;
    folder-floor) "$read_floor" "${files[@]}" ;;
    iso-floor) "$read_floor" "$work/cd.iso" ;;
    bin-floor) "$read_floor" "$work/cd.bin" ;;
  esac
}

# Each image converts to the very outputs the folder does, or its times would say nothing.
for kind in folder iso bin; do
  rm -rf "$work/out" && mkdir "$work/out"
  run_kind "$kind" || fail "pcm2wav failed on the $kind"
  mv "$work/out" "$work/out-$kind"
done
for kind in iso bin; do
  diff -rq "$work/out-folder" "$work/out-$kind" >/dev/null ||
    fail "the outputs from the $kind differ from those from the folder"
done
[ "$(find "$work/out-folder" -type f | wc -l)" -eq "$count" ] || fail "outputs missing"
rm -rf "$work/out-"*

kinds=(folder iso bin folder-floor iso-floor bin-floor)
rows="$work/rows"
for _ in $(seq "$runs"); do
  row=()
  for kind in "${kinds[@]}"; do row+=("$(timed run_kind "$kind")"); done
  echo "${row[*]}"
done >"$rows"

# Peak memory (KiB) of pcm2wav on the input: the largest of three runs.
peak() {
  local most=0 kib
  for _ in 1 2 3; do
    rm -rf "$work/out" && mkdir "$work/out"
    kib=$(/usr/bin/time -f %M "$pcm2wav" --quiet --output "$work/out" "$1" 2>&1 >/dev/null |
      tail -n 1)
    [ "$kib" -le "$most" ] || most=$kib
  done
  echo "$most"
}
folder_kib=$(peak "$work/cd/PCM") iso_kib=$(peak "$work/cd.iso") bin_kib=$(peak "$work/cd.cue")

folder_m=$(median_of "$rows" '$1 / 1e6') iso_m=$(median_of "$rows" '$2 / 1e6')
bin_m=$(median_of "$rows" '$3 / 1e6')
floors="$(median_of "$rows" '$4 / 1e6') $(median_of "$rows" '$5 / 1e6') $(median_of "$rows" '$6 / 1e6')"
iso_r=$(median_of "$rows" '($2 / $5) / ($1 / $4)')
bin_r=$(median_of "$rows" '($3 / $6) / ($1 / $4)')
[ -z "${KEEP_ROWS:-}" ] || cp "$rows" "$KEEP_ROWS"
rm -rf "$work"

# An image's run is within 8 MiB of the folder's when it takes at most 8192 KiB more.
awk -v n="$count" -v mb="$total" -v runs="$runs" -v fm="$folder_m" -v im="$iso_m" \
    -v bm="$bin_m" -v floors="$floors" -v ir="$iso_r" -v br="$bin_r" -v is="$iso_size" \
    -v bs="$bin_size" -v fk="$folder_kib" -v ik="$iso_kib" -v bk="$bin_kib" 'BEGIN {
  split(floors, f, " ")
  printf "%d files, %.0f MiB, %d rounds; ISO %.0f MiB, BIN %.0f MiB\n", n, mb / 1048576, runs,
         is / 1048576, bs / 1048576
  printf "pcm2wav from the folder %.3f s, the ISO %.3f s, the BIN/CUE %.3f s (medians)\n", fm, im, bm
  printf "read floors: the folder %.3f s, the ISO %.3f s, the BIN %.3f s (medians)\n", f[1], f[2], f[3]
  printf "(ISO / its floor) / (folder / its floor): %.3f (target at most 1.05) %s\n", ir,
         ir <= 1.05 ? "PASS" : "MISS"
  printf "(BIN / its floor) / (folder / its floor): %.3f (target at most 1.10) %s\n", br,
         br <= 1.10 ? "PASS" : "MISS"
  printf "peak memory: folder %d KiB, ISO %d KiB %s, BIN/CUE %d KiB %s (target: at most 8192 KiB above the folder)\n",
         fk, ik, ik - fk <= 8192 ? "PASS" : "MISS", bk, bk - fk <= 8192 ? "PASS" : "MISS"
}'
