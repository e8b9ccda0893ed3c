#!/usr/bin/env bash
# Times pcm2wav on a generated folder of 234 PCM files of 100 KiB to 8 MiB against cp -r of the
# same folder, side by side (median of RUNS each).
source "$(dirname "$0")/common.sh"
pcm2wav="$root/build-release/cli/pcm2wav"

bench_work bench-batch
mkdir "$work/cd"
min=$((100 * 1024)) max=$((8 * 1024 * 1024)) count=234
for i in $(seq 0 $((count - 1))); do
  head -c $((min + i * (max - min) / (count - 1))) /dev/urandom >"$(printf '%s/cd/%03d.PCM' "$work" "$i")"
done
total=$(du -sb "$work/cd" | cut -f1)

conv_t=() cp_t=()
for _ in $(seq "$runs"); do
  cp_t+=("$(timed cp -r "$work/cd" "$work/out/copy")")
  conv_t+=("$(timed "$pcm2wav" --quiet --output "$work/out" "$work/cd")")
done
conv_m=$(median "${conv_t[@]}")
cp_m=$(median "${cp_t[@]}")
rm -rf "$work"

awk -v c="$conv_m" -v p="$cp_m" -v runs="$runs" -v n="$count" -v mb="$total" 'BEGIN {
  printf "%d files, %.0f MiB, median of %d runs: pcm2wav %.3f s, cp -r %.3f s\n",
         n, mb / 1048576, runs, c / 1e6, p / 1e6
  printf "pcm2wav / cp -r: %.2f (target at most 0.9)\n", c / p
}'
