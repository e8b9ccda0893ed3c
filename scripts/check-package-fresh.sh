#!/usr/bin/env bash
# check-package-fresh.sh [DEB]: installs the .deb (built first when none is given) into a fresh,
# minimal Debian 12 (debootstrap, from this machine's own apt mirror), starts both programs
# there and reads both man pages: proves the package declares all it needs. The fresh system
# is removed at the end, whatever the outcome.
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

# As the kernel lists mount points: without symbolic links.
target=$(realpath -m "$root/build-release/fresh-bookworm")

# A run that was stopped halfway may have left one behind, still mounted.
fresh_remove "$target"
trap 'fresh_remove "$target" || exit 1' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
fresh_make "$target"
cp "$deb" "$target/tmp/pcmconvert.deb"

# debconf's warning that apt-utils is missing says nothing about the package.
in_fresh() {
  chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes "$@"
}
in_fresh apt-get update -qq
in_fresh apt-get install -y -qq /tmp/pcmconvert.deb >/dev/null
# Only to give the window a screen and to read the man pages here.
in_fresh apt-get install -y -qq --no-install-recommends xvfb xauth man-db >/dev/null
in_fresh pcm2wav --version
head -c 1000 /dev/urandom >"$target/tmp/001.PCM"
in_fresh pcm2wav --output /tmp /tmp/001.PCM
keeps_running 5 in_fresh xvfb-run -a pcmconvert

# Each page is found by name where man looks, and renders without a warning.
for page in pcm2wav pcmconvert; do
  text=$(in_fresh env MANWIDTH=80 man --warnings -P cat "$page" 2>"$target/tmp/man-warnings") ||
    fail "man $page fails: $(cat "$target/tmp/man-warnings")"
  [ ! -s "$target/tmp/man-warnings" ] || fail "man $page warns: $(cat "$target/tmp/man-warnings")"
  grep -Eq "^ +$page +- " <<<"$text" || fail "man $page does not show its NAME line"
done
echo "$me: both programs run and both man pages read on a fresh Debian 12 with only the package's dependencies"
