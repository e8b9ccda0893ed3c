#!/usr/bin/env bash
# Times pcm2wav on a generated folder of 234 PCM files of 100 KiB to 8 MiB against cp -r of the
# same folder, side by side (median of RUNS each).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh release -DCMAKE_BUILD_TYPE=Release
pcm2wav="$root/build-release/cli/pcm2wav"

runs=${RUNS:-5}
work="$root/build-release/bench-batch"
rm -rf "$work"
mkdir -p "$work/cd" "$work/out"
min=$((100 * 1024)) max=$((8 * 1024 * 1024)) count=234
for i in $(seq 0 $((count - 1))); do
  head -c $((min + i * (max - min) / (count - 1))) /dev/urandom >"$(printf '%s/cd/%03d.PCM' "$work" "$i")"
done
total=$(du -sb "$work/cd" | cut -f1)

timed() {
  rm -rf "$work/out" && mkdir "$work/out" && sync
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

conv_t=() cp_t=()
for _ in $(seq "$runs"); do
  cp_t+=("$(timed cp -r "$work/cd" "$work/out/copy")")
  conv_t+=("$(timed "$pcm2wav" --quiet --output "$work/out" "$work/cd")")
done
conv_m=$(printf '%s\n' "${conv_t[@]}" | median)
cp_m=$(printf '%s\n' "${cp_t[@]}" | median)
rm -rf "$work"

awk -v c="$conv_m" -v p="$cp_m" -v runs="$runs" -v n="$count" -v mb="$total" 'BEGIN {
  printf "%d files, %.0f MiB, median of %d runs: pcm2wav %.3f s, cp -r %.3f s\n",
         n, mb / 1048576, runs, c / 1e6, p / 1e6
  printf "pcm2wav / cp -r: %.2f (target at most 0.9)\n", c / p
}'
