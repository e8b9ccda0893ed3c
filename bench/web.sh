#!/usr/bin/env bash
# Times the browser edition in every engine that can be driven here: Chromium on the shared and
# the direct path, Firefox ESR and WebKitGTK on the path each offers (bench/web_engines.mjs),
# each against its own floor (the same worker reading the same Files once and dropping the
# bytes), interleaved in every round: 1 GiB converted, with the native convert_once on the same
# file for reference; 2,500 files of 2 KiB as one batch, and the CD's shape (234 files from
# 100 KiB to 8 MiB, about 950 MB) as one, both downloaded as one zip; the browser's memory (all
# its processes) while it converts 1 GiB; and, on the site's own page, the time until the engine
# answers after navigation start. Prints one line per row with each target's PASS or MISS.
# RUNS rounds (5); RUNS_SLOW for WebKitGTK, whose rounds take longest; ENGINES picks some of
# chromium, chromium-direct, firefox, webkit.
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
setup web
bash "$root/scripts/build-web.sh"
runs=${RUNS:-5}

# In memory by default, the browsers' profiles too: the disk's writeback of gigabytes would
# time the disk, not the page.
[ -n "${BENCH_DIR:-}" ] || { [ -d /dev/shm ] && BENCH_DIR=/dev/shm; }
bench_work pcmconvert-bench-web
trap 'rm -rf "$work"' EXIT
echo "working in $work"
head -c $((1 << 30)) /dev/urandom >"$work/1g.pcm"
mkdir "$work/many" "$work/cd"
head -c $((2500 * 2048)) /dev/urandom | split -b 2048 -a 4 -d --additional-suffix=.PCM - "$work/many/M"
# The CD's sizes: from 100 KiB up to 8 MiB along a curve whose power makes about 950 MB in all,
# in an order that mixes them, each an even count of bytes (whole 16-bit samples).
awk 'BEGIN { n = 234; lo = 102400; hi = 8388608
  for (i = 0; i < n; ++i) printf "%03d %d\n", i + 1, int((lo + (hi - lo) * (((i * 97) % n) / (n - 1)) ^ 1.09) / 2) * 2 }' |
  while read -r number size; do head -c "$size" /dev/urandom >"$work/cd/T$number.PCM"; done
# WebKitGTK's browser needs a display, even under automation.
xvfb-run -a node "$root/bench/web_bench.mjs" "$root/build-web/site" "$work" \
  "$root/build-release/bench/convert_once" "$runs"
