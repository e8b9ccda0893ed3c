#!/usr/bin/env bash
# Times pcm2wav on a generated folder of 234 PCM files of 100 KiB to 8 MiB against the floor
# program run once for each file, and cp -r of the folder, interleaved in every round (medians
# of the per-round ratios); then on 4,000 small files, into an empty output folder and again
# into the full one, where every output is checked against the run.
# shellcheck source=bench/common.sh
# shellcheck disable=SC2016  # median_of takes awk expressions, in single quotes on purpose
source "$(dirname "$0")/common.sh"
pcm2wav="$root/build-release/cli/pcm2wav"
floor="$root/build-release/bench/floor"

bench_work bench-batch
mkdir "$work/cd"
min=$((100 * 1024)) max=$((8 * 1024 * 1024)) count=234
for i in $(seq 0 $((count - 1))); do
  head -c $((min + i * (max - min) / (count - 1))) /dev/urandom >"$(printf '%s/cd/%03d.PCM' "$work" "$i")"
done
total=$(du -sb "$work/cd" | cut -f1)

# The least 234 conversions take: the floor program, once for each file.
floor_each() {
  local f name
  for f in "$work/cd/"*.PCM; do
    name=${f##*/}
    "$floor" "$f" "$work/out/${name%.PCM}.wav" 16
  done
}
rows="$work/rows"
for _ in $(seq "$runs"); do
  echo "$(timed "$pcm2wav" --quiet --output "$work/out" "$work/cd") $(timed floor_each)" \
    "$(timed cp -r "$work/cd" "$work/out/copy")"
done >"$rows"
conv_m=$(median_of "$rows" '$1')
floor_r=$(median_of "$rows" '$1 / $2')
cp_r=$(median_of "$rows" '$1 / $3')

# 4,000 files of 2 KiB: the per-file checks, not the copying, decide the time here.
many=4000
mkdir "$work/many"
head -c $((many * 2048)) /dev/urandom |
  split -b 2048 -a 4 -d --additional-suffix=.PCM - "$work/many/"
many_run() { "$pcm2wav" --quiet --output "$work/out" "$work/many"; }
# What the file system itself asks for replacing 4,000 files that are on disk: cp over them.
cp_over() { cp "$work/copies/"* "$work/out/"; }
fresh_t=() again_t=() over_t=()
for _ in $(seq "$runs"); do
  fresh_t+=("$(timed many_run)")        # timed empties out/ first
  again_t+=("$(timed_as_is many_run)")  # the same run, into the outputs it just wrote
  rm -rf "$work/copies" && cp -r "$work/out" "$work/copies"
  over_t+=("$(timed_as_is cp_over)")
done
fresh_m=$(median "${fresh_t[@]}")
again_m=$(median "${again_t[@]}")
over_m=$(median "${over_t[@]}")
rm -rf "$work"

awk -v c="$conv_m" -v fr="$floor_r" -v pr="$cp_r" -v runs="$runs" -v n="$count" -v mb="$total" \
    -v many="$many" -v f="$fresh_m" -v a="$again_m" -v o="$over_m" 'BEGIN {
  printf "%d files, %.0f MiB, %d rounds: pcm2wav %.3f s (median)\n", n, mb / 1048576, runs, c / 1e6
  printf "pcm2wav / the floor program once per file: %.2f; pcm2wav / cp -r: %.2f (medians of per-round ratios)\n", fr, pr
  printf "%d files of 2 KiB: into an empty folder %.3f s, again into the full one %.3f s\n",
         many, f / 1e6, a / 1e6
  printf "re-run / fresh run: %.2f (target at most 2)\n", a / f
  printf "cp over the same %d outputs: %.3f s; re-run / cp over: %.2f\n", many, o / 1e6, a / o
}'
