#!/usr/bin/env bash
# check-package.sh [DEB]: checks the .deb (built first when none is given): its files in the
# standard places, its declared dependencies, both programs starting from the unpacked package,
# and its desktop entry.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
if [ $# -gt 0 ]; then
  deb=$(given_path "$1")
else
  setup package
  build_release
  deb=$(pack_release)
fi

contents=$(dpkg-deb -c "$deb")
for f in usr/bin/pcmconvert usr/bin/pcm2wav usr/share/applications/pcmconvert.desktop \
         usr/share/icons/hicolor/32x32/apps/pcmconvert.png usr/share/man/man1/pcm2wav.1.gz; do
  grep -q " \./$f\$" <<<"$contents" || fail "$f is missing"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libstdc++6 fonts-liberation; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$unpacked/usr/bin/pcm2wav" --version | grep -q '^pcm2wav (pcmconvert) ' || fail "pcm2wav does not run"
keeps_running 3 env QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/pcmconvert"
desktop-file-validate "$unpacked/usr/share/applications/pcmconvert.desktop" ||
  fail "the desktop entry does not validate"
grep -qx 'Exec=pcmconvert %F' "$unpacked/usr/share/applications/pcmconvert.desktop" ||
  fail "the desktop entry does not hand the program its files"
echo "$me: $deb checked"
