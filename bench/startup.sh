#!/usr/bin/env bash
# Times the window's start-up until it is mapped on a virtual screen, against a plain QDialog
# with the same kinds of controls and no resources, interleaved in every round; prints the
# median of the per-round ratios.
# shellcheck disable=SC2016  # median_of takes awk expressions, in single quotes on purpose

# On the virtual screen: this script again, given the built tree, the rounds and the file for
# the rows; set up and built already.
if [ "${1:-}" = --rows ]; then
  bin=$2
  for _ in $(seq "$3"); do
    echo "$("$bin/bench/map_wait" "$bin/ui/qt/pcmconvert" 2>/dev/null)" \
      "$("$bin/bench/map_wait" "$bin/bench/minimal_dialog" 2>/dev/null)"
  done >"$4"
  exit
fi

# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bin="$root/build-release"
[ -x "$bin/bench/map_wait" ] || fail "no bench/map_wait: the build found no xcb (libxcb1-dev)"
runs=${RUNS:-21}

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --rows "$bin" "$runs" "$rows"
printf "window mapped after %.1f ms, plain dialog after %.1f ms (medians of %d rounds)\n" \
  "$(median_of "$rows" '$1 / 1000')" "$(median_of "$rows" '$2 / 1000')" "$runs"
printf "pcmconvert / plain dialog: %.2f (target at most 1.2)\n" "$(median_of "$rows" '$1 / $2')"
