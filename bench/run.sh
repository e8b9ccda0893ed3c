#!/usr/bin/env bash
# Times one WAV conversion against the floor (the least a program can do for the same job, on
# one thread and on two), sox and ffmpeg, with cp for reference: interleaved in every round, at
# 16 MiB, 256 MiB and 2 GiB, into a fresh output and over an existing one. Prints the median of
# the per-round ratios, and the converter's peak memory at the smallest and the largest size.
# shellcheck source=bench/common.sh
# shellcheck disable=SC2016  # median_of takes awk expressions, in single quotes on purpose
source "$(dirname "$0")/common.sh"
convert="$root/build-release/bench/convert_once"
floor="$root/build-release/bench/floor"
runs=${RUNS:-5}

# In memory by default: the disk's writeback of gigabytes would time the disk, not the programs.
[ -n "${BENCH_DIR:-}" ] || { [ -d /dev/shm ] && BENCH_DIR=/dev/shm; }
bench_work pcmconvert-bench-single
echo "working in $work"
in="$work/IN.PCM"
out="$work/out"

# The tools in the order each round runs them; every one writes its own file in out/.
tools=(convert floor floor2 sox ffmpeg cp)
run_tool() {
  case $1 in
    convert) "$convert" "$in" "$out/" wav 16 ;;
    floor) "$floor" "$in" "$out/floor.wav" 16 ;;
    floor2) "$floor" --threads "$in" "$out/floor2.wav" 16 ;;
    sox) sox -D -t raw -e signed -b 16 -L -c 1 -r 16000 "$in" -e unsigned -b 8 "$out/sox.wav" ;;
    ffmpeg) ffmpeg -v error -y -f s16le -ar 16000 -ac 1 -i "$in" -c:a pcm_u8 "$out/ffmpeg.wav" ;;
    cp) cp "$in" "$out/copy.pcm" ;;
  esac
}

# One line of ratios: the median over the rounds of convert's time / each tool's time.
report() {
  local label=$1 rows=$2 col ratios=()
  for col in 2 3 4 5 6; do ratios+=("$(median_of "$rows" "\$1 / \$$col")"); done
  printf "%-16s convert %.3f s | convert / floor %.3f, / floor2 %.3f, / sox %.3f, / ffmpeg %.3f, / cp %.3f (%d rounds)\n" \
    "$label" "$(median_of "$rows" '$1 / 1e6')" "${ratios[@]}" "$runs"
}

peak() { /usr/bin/time -f %M "$convert" "$in" "$out/" wav 16 2>&1 >/dev/null | tail -n 1; }

for size in 16 256 2048; do
  head -c $((size * 1024 * 1024)) /dev/urandom >"$in"
  name=$([ "$size" -ge 1024 ] && echo "$((size / 1024)) GiB" || echo "$size MiB")
  for mode in fresh replace; do
    rows="$work/rows-$mode"
    : >"$rows"
    rm -rf "$out" && mkdir "$out"
    # Over an existing output: every tool's output is there before each timed run.
    [ "$mode" = replace ] && for t in "${tools[@]}"; do run_tool "$t" >/dev/null 2>&1; done
    for _ in $(seq "$runs"); do
      row=()
      for t in "${tools[@]}"; do
        if [ "$mode" = fresh ]; then
          row+=("$(timed run_tool "$t")")
        else
          row+=("$(timed_as_is run_tool "$t")")
        fi
      done
      echo "${row[*]}" >>"$rows"
    done
    report "$name, $mode" "$rows"
  done
  [ "$size" = 16 ] && small_kib=$(peak)
  [ "$size" = 2048 ] && big_kib=$(peak)
done
rm -rf "$work"
echo "targets: convert / floor at most 1.05 (fresh, 256 MiB and 2 GiB), / sox at most 0.20, / ffmpeg at most 0.08"
echo "peak memory: ${small_kib} KiB at 16 MiB, ${big_kib} KiB at 2 GiB (target: the same, at most 8192 KiB)"
