# shellcheck shell=bash
# Sourced by the scripts and the benchmarks: works from the project root and gives the set-up,
# the builds, the package and the check that the window keeps running.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
started_in=$PWD
cd "$root"
# The prefix of this script's messages: its own name.
me=$(basename "$0" .sh)

fail() {
  echo "$me: $*" >&2
  exit 1
}

# given_path PATH: a path from the command line, which was relative to where the script started.
given_path() { (cd "$started_in" && realpath -e -- "$1"); }

# setup TASK...: installs what the tasks need (run, test, package, bench, fresh; see setup.sh).
setup() { bash "$root/scripts/setup.sh" "$@"; }

# build NAME [cmake options...] [-- TARGET...]: configures and builds build-NAME (only the
# TARGETs and what they need, when given), on every core, with the build's own progress shown:
# a first build takes minutes.
build() {
  local name=$1 target options=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  [ $# -eq 0 ] || shift
  for target in "$@"; do targets+=(--target "$target"); done
  echo "build: build-$name"
  cmake -S "$root" -B "$root/build-$name" -Wno-dev "${options[@]}"
  cmake --build "$root/build-$name" -j"$(nproc)" "${targets[@]}" -- --no-print-directory
}

# project_version: the version in project() of CMakeLists.txt, the one the builds, the packages
# and the installers carry.
project_version() {
  local version
  version=$(sed -n 's/^project(pcmconvert VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
  [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "CMakeLists.txt: no version in project()"
  echo "$version"
}

# The tree that the window, pcm2wav, the package, the native tests and the benchmarks come from;
# build_window builds the window alone in it.
build_release() { build release -DCMAKE_BUILD_TYPE=Release; }
build_window() { build release -DCMAKE_BUILD_TYPE=Release -- pcmconvert; }

# pack_release: packs the built release tree into build-release/package/ and prints the .deb's
# path, relative to the root.
pack_release() {
  rm -rf build-release/package
  cpack --config build-release/CPackConfig.cmake -B build-release/package >/dev/null
  ls build-release/package/*.deb
}

# keeps_running SECONDS [LAUNCHER...] PROGRAM: starts the window PROGRAM through LAUNCHER (env,
# a chroot, a virtual display) and fails unless it is still up after SECONDS, when timeout ends it
# (status 124): a window that cannot start exits at once, whatever it prints.
keeps_running() {
  local seconds=$1 program=${!#} status=0
  local launcher=("${@:2:$#-2}")
  "${launcher[@]}" timeout "$seconds" "$program" || status=$?
  [ "$status" -eq 124 ] || fail "the window did not keep running (status $status)"
}

# --- A fresh Debian 12, for the checks of what a new machine gets (check-fresh.sh,
# check-package-fresh.sh): made with debootstrap into a folder, used through chroot. ---

# apt_sources: the files this machine's apt takes its archives from.
apt_sources() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
    [ ! -f "$f" ] || echo "$f"
  done
}

# debian_mirror: the first Debian archive this machine's apt is set up with.
debian_mirror() {
  local sources mirror=""
  mapfile -t sources < <(apt_sources)
  # The first address of a Debian archive: a one-line entry may put options ("[signed-by=...]")
  # before it.
  [ ${#sources[@]} -eq 0 ] ||
    mirror=$(awk '$1 == "URIs:" || $1 == "deb" {
        for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\/.*debian/) { print $i; exit }
      }' "${sources[@]}")
  [ -n "$mirror" ] || fail "no Debian archive in this machine's apt sources"
  echo "$mirror"
}

# mounts_under DIR: the mount points at or under DIR, deepest first.
mounts_under() {
  local point
  while read -r _ point _; do
    point=$(printf '%b' "$point") # the kernel writes a space in a path as \040
    if [[ $point == "$1" || $point == "$1"/* ]]; then printf '%s\n' "$point"; fi
  done </proc/self/mounts | sort -r
}

# fresh_processes DIR: the processes that run in the fresh system at DIR (their root is DIR),
# each as its /proc folder.
fresh_processes() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" != "$1" ] || echo "$proc"
  done
}

# fresh_remove DIR: ends what still runs in the fresh system at DIR (a window, a Wine server),
# unmounts all under it, then deletes it, but only once nothing is mounted there any more:
# deleting through a bound /dev would delete the host's devices.
fresh_remove() {
  local dir=$1 point proc
  while read -r proc; do
    kill -KILL "${proc#/proc/}" 2>/dev/null || true
  done < <(fresh_processes "$dir")
  while read -r point; do
    umount "$point" 2>/dev/null || umount --lazy "$point"
  done < <(mounts_under "$dir")
  if [ -n "$(mounts_under "$dir")" ]; then
    echo "$me: still mounted, so $dir is left in place:" >&2
    mounts_under "$dir" >&2
    return 1
  fi
  rm -rf --one-file-system "$dir"
}

# fresh_make DIR [DEBOOTSTRAP OPTIONS...]: a minimal Debian 12 at DIR, from this machine's own
# mirror, with the kernel's file systems that apt, dpkg and the programs need mounted in it
# (/dev/pts is a mount of its own, which dpkg's terminal log wants) and this machine's name
# servers.
fresh_make() {
  local dir=$1
  shift
  echo "$me: debootstrap into $dir"
  debootstrap --variant=minbase "$@" bookworm "$dir" "$(debian_mirror)" >/dev/null
  mount -t proc proc "$dir/proc"
  mount -t sysfs sysfs "$dir/sys"
  mount --bind /dev "$dir/dev"
  mount --bind /dev/pts "$dir/dev/pts"
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
}
