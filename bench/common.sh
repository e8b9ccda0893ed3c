# shellcheck shell=bash
# Sourced by the benchmarks: builds the release tree, and gives a fresh work folder and timing.
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib.sh"
setup bench
build_release
# shellcheck disable=SC2034  # read by the benchmarks that source this
runs=${RUNS:-7}

# bench_work NAME: an empty work folder with an empty out/ in it, in BENCH_DIR (by default the
# release tree).
bench_work() {
  work="${BENCH_DIR:-$root/build-release}/$1"
  rm -rf "$work"
  mkdir -p "$work/out"
}

# Wall time of one command in microseconds; out/ is emptied and flushed outside the timing.
timed() {
  rm -rf "$work/out" && mkdir "$work/out"
  timed_as_is "$@"
}

# The same, with out/ left as it is.
timed_as_is() {
  sync
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>&1 </dev/null
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000))"
}

# The median of the numbers given as arguments.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# median_of FILE EXPR: the median over the rows of FILE of an awk expression of their columns,
# such as '$1 / $2' for the median of the per-round ratios of the first two.
median_of() {
  local values
  mapfile -t values < <(awk "{ printf \"%.9g\\n\", $2 }" "$1")
  median "${values[@]}"
}
