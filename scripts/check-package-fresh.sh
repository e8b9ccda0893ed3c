#!/usr/bin/env bash
# Installs the .deb into a fresh, minimal Debian 12 (debootstrap, from this machine's own apt
# mirror) and starts both programs there: proves the package declares all it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
deb=$(bash scripts/package.sh | tail -n 1)
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null

# The first Debian archive this machine's apt is set up with.
sources=$(ls /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list \
  2>/dev/null || true)
mirror=$(awk '($1 == "URIs:" || $1 == "deb") && $2 ~ /debian/ { print $2; exit }' $sources || true)
[ -n "$mirror" ] || { echo "check: no Debian archive in this machine's apt sources" >&2; exit 1; }
target="$root/build-release/fresh-bookworm"
rm -rf "$target"
echo "check: debootstrap into $target"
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
status=0
in_fresh xvfb-run -a timeout 5 pcmconvert || status=$?
[ "$status" -eq 124 ] || { echo "check: the window did not keep running (status $status)" >&2; exit 1; }
echo "check: both programs run on a fresh Debian 12 with only the package's dependencies"
