#!/usr/bin/env bash
# Times the window's start-up until it is mapped on a virtual screen, against a plain QDialog
# with the same kinds of controls and no resources, interleaved in every round; prints the
# median of the per-round ratios.
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bin="$root/build-release"
[ -x "$bin/bench/map_wait" ] || fail "no bench/map_wait: the build found no xcb (libxcb1-dev)"
runs=${RUNS:-21}

# On the virtual screen: this script again, with the file for the rows.
if [ "${1:-}" = --rows ]; then
  for _ in $(seq "$runs"); do
    echo "$("$bin/bench/map_wait" "$bin/ui/pcmconvert") $("$bin/bench/map_wait" "$bin/bench/minimal_dialog")"
  done >"$2"
  exit
fi

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --rows "$rows"
awk -v runs="$runs" '
  { r[NR] = $1 / $2; a[NR] = $1; b[NR] = $2 }
  function median(v, n,   i, j, x) {
    for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
    return v[int((n + 1) / 2)]
  }
  END {
    printf "window mapped after %.1f ms, plain dialog after %.1f ms (medians of %d rounds)\n",
           median(a, NR) / 1000, median(b, NR) / 1000, runs
    printf "pcmconvert / plain dialog: %.2f (target at most 1.2)\n", median(r, NR)
  }' "$rows"
