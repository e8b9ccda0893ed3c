#!/usr/bin/env bash
# Times pcm2wav on a generated folder of 234 PCM files of 100 KiB to 8 MiB against the floor
# program run once for each file, and cp -r of the folder, interleaved in every round (medians
# of the per-round ratios); then on 4,000 small files, into an empty output folder and again
# into the full one, where every output is checked against the run; then the window's own batch
# of those 4,000 files beside pcm2wav's (the Qt window offscreen, and where MinGW and Wine are
# here the Windows window under Wine on a virtual screen beside pcm2wav.exe), each timed by a
# driver that works the window as its tests do, from the open to the summary.
# shellcheck disable=SC2016  # median_of takes awk expressions, in single quotes on purpose

# On the virtual screen: this script again, given the Windows tree, the work folder (with many/
# and out/), the rounds and the file for the rows; set up and built already. Each row: the
# window's batch and pcm2wav.exe's run, in microseconds.
if [ "${1:-}" = --wine-rows ]; then
  set -euo pipefail
  bin=$2
  cd "$3"
  wine "$bin/cli/pcm2wav.exe" --version >/dev/null 2>&1 </dev/null || true # the prefix starts
  for _ in $(seq "$4"); do
    rm -rf out && mkdir out
    window=$(wine "$bin/bench/window_batch.exe" many out 2>/dev/null </dev/null | tr -d '\r')
    [ "$(find out -type f | wc -l)" -eq "$(find many -type f | wc -l)" ] ||
      { echo "batch: window_batch.exe left outputs missing" >&2; exit 1; }
    rm -rf out && mkdir out && sync
    t0=$(date +%s%N)
    wine "$bin/cli/pcm2wav.exe" --quiet --output "out\\" many >/dev/null 2>&1 </dev/null
    t1=$(date +%s%N)
    echo "$window $(((t1 - t0) / 1000))"
  done >"$5"
  exit
fi

# shellcheck source=bench/common.sh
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

# The window's own batch of the same files, beside pcm2wav's in the same round; every output
# is there after it.
window="$root/build-release/bench/window_batch"
for _ in $(seq "$runs"); do
  rm -rf "$work/out" && mkdir "$work/out" && sync
  w=$(QT_QPA_PLATFORM=offscreen "$window" "$work/many" "$work/out" 2>/dev/null </dev/null)
  [ "$(find "$work/out" -type f | wc -l)" -eq "$many" ] || fail "window_batch left outputs missing"
  echo "$w $(timed many_run)"
done >"$work/window-rows"
window_m=$(median_of "$work/window-rows" '$1')
window_r=$(median_of "$work/window-rows" '$1 / $2')
pcm2wav_m=$(median_of "$work/window-rows" '$2')

# The Windows window the same way, under Wine on a virtual screen, in a prefix of the bench's
# own; pcm2wav.exe's time is its whole process under Wine.
wine_line="Windows window under Wine: not timed (needs MinGW and Wine: bash scripts/setup.sh windows)"
if command -v x86_64-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
  win="$root/build-win64"
  cmake -S "$root" -B "$win" -Wno-dev -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DPCM_BUILD_BENCH=ON >/dev/null
  cmake --build "$win" -j"$(nproc)" --target window_batch pcm2wav -- --no-print-directory >/dev/null
  export WINEPREFIX="$win/bench/wineprefix" WINEDEBUG=-all
  wineserver -k 2>/dev/null || true # one that started without a display would fail the window
  wineserver -w 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --wine-rows "$win" "$work" "$runs" \
    "$work/wine-rows"
  wine_line=$(awk -v many="$many" -v w="$(median_of "$work/wine-rows" '$1')" \
    -v p="$(median_of "$work/wine-rows" '$2')" -v r="$(median_of "$work/wine-rows" '$1 / $2')" \
    'BEGIN { printf "%d files of 2 KiB under Wine: the Windows window %.3f s, pcm2wav.exe %.3f s; window / pcm2wav.exe: %.2f", many, w / 1e6, p / 1e6, r }')
fi
rm -rf "$work"

awk -v c="$conv_m" -v fr="$floor_r" -v pr="$cp_r" -v runs="$runs" -v n="$count" -v mb="$total" \
    -v many="$many" -v f="$fresh_m" -v a="$again_m" -v o="$over_m" \
    -v wm="$window_m" -v pm="$pcm2wav_m" -v wr="$window_r" 'BEGIN {
  printf "%d files, %.0f MiB, %d rounds: pcm2wav %.3f s (median)\n", n, mb / 1048576, runs, c / 1e6
  printf "pcm2wav / the floor program once per file: %.2f; pcm2wav / cp -r: %.2f (medians of per-round ratios)\n", fr, pr
  printf "%d files of 2 KiB: into an empty folder %.3f s, again into the full one %.3f s\n",
         many, f / 1e6, a / 1e6
  printf "re-run / fresh run: %.2f (target at most 2)\n", a / f
  printf "cp over the same %d outputs: %.3f s; re-run / cp over: %.2f\n", many, o / 1e6, a / o
  printf "%d files of 2 KiB: the window %.3f s, pcm2wav %.3f s; window / pcm2wav: %.2f (target at most 2)\n",
         many, wm / 1e6, pm / 1e6, wr
}'
echo "$wine_line"
