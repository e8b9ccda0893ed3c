#!/usr/bin/env bash
# Builds the .deb and checks it: its files in the standard places, its declared dependencies,
# and both programs starting from the unpacked package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
deb=$(bash scripts/package.sh | tail -n 1)

fail() { echo "package: $*" >&2; exit 1; }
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
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$unpacked/usr/bin/pcmconvert" || status=$?
[ "$status" -eq 124 ] || fail "the window did not keep running (status $status)"
echo "package: $deb checked"
