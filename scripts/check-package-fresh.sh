#!/usr/bin/env bash
# check-package-fresh.sh [DEB]: installs the .deb (built first when none is given) into a fresh,
# minimal Debian 12 (debootstrap, from this machine's own apt mirror) and starts both programs
# there: proves the package declares all it needs.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
if [ $# -gt 0 ]; then
  deb=$(given_path "$1")
  setup fresh
else
  setup package fresh
  build_release
  deb=$(pack_release)
fi

# The first Debian archive this machine's apt is set up with.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] && sources+=("$f")
done
mirror=""
[ ${#sources[@]} -eq 0 ] ||
  mirror=$(awk '($1 == "URIs:" || $1 == "deb") && $2 ~ /debian/ { print $2; exit }' "${sources[@]}")
[ -n "$mirror" ] || fail "no Debian archive in this machine's apt sources"
target="$root/build-release/fresh-bookworm"
rm -rf "$target"
echo "$me: debootstrap into $target"
debootstrap --variant=minbase bookworm "$target" "$mirror" >/dev/null

cleanup() { umount -l "$target/proc" "$target/dev" 2>/dev/null || true; }
trap cleanup EXIT
mount -t proc proc "$target/proc"
mount --bind /dev "$target/dev"
cp /etc/resolv.conf "$target/etc/resolv.conf"
cp "$deb" "$target/tmp/pcmconvert.deb"

in_fresh() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
in_fresh apt-get update -qq
in_fresh apt-get install -y -qq /tmp/pcmconvert.deb >/dev/null
in_fresh apt-get install -y -qq xvfb xauth >/dev/null  # only to give the window a screen here
in_fresh pcm2wav --version
head -c 1000 /dev/urandom >"$target/tmp/001.PCM"
in_fresh pcm2wav --output /tmp /tmp/001.PCM
keeps_running 5 in_fresh xvfb-run -a pcmconvert
echo "$me: both programs run on a fresh Debian 12 with only the package's dependencies"
