#!/usr/bin/env bash
# Times the browser edition in headless Chromium: the conversion of 1 GiB into a folder of the
# origin's private file system against the browser's floor (the same worker reading the same
# File through File.stream() and dropping the bytes), interleaved in every round, with the
# native convert_once on the same file for reference; the renderer's peak memory at 64 MiB,
# 1 GiB and 3 GiB; and, on the site's own page, the time until the engine answers after
# navigation start. Prints the median of the per-round ratios and each target with PASS or MISS.
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
setup web
bash "$root/scripts/build-web.sh"
runs=${RUNS:-5}

# In memory by default, the browser's profile too: the disk's writeback of gigabytes would
# time the disk, not the page.
[ -n "${BENCH_DIR:-}" ] || { [ -d /dev/shm ] && BENCH_DIR=/dev/shm; }
bench_work pcmconvert-bench-web
trap 'rm -rf "$work"' EXIT
echo "working in $work"
for size in 64 1024 3072; do
  name=$([ "$size" -ge 1024 ] && echo "$((size / 1024))g" || echo "${size}m")
  head -c $((size * 1024 * 1024)) /dev/urandom >"$work/$name.pcm"
done
node "$root/bench/web_bench.mjs" "$root/build-web/site" "$work" \
  "$root/build-release/bench/convert_once" "$runs"
