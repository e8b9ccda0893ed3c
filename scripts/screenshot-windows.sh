#!/usr/bin/env bash
# screenshot-windows.sh [OUT.png [EXE]]: shows the 64-bit pcmconvert.exe under Wine at 96 pixels per
# inch, inside a Wine virtual desktop so that its frame and caption are drawn, and saves the
# screen (build-win64/pcmconvert-win64.png by default). Run by hand after the win64 build; it needs
# xwd and ImageMagick (apt-get install x11-apps imagemagick), for that reason in no task of
# setup.sh.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
exe=${2:-build-win64/ui/win32/pcmconvert.exe}
out=${1:-build-win64/pcmconvert-win64.png}
[ -f "$exe" ] || fail "$exe is missing: build win64 first (scripts/test.sh does)"
for tool in xwd convert xvfb-run wine; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
export WINEPREFIX=$prefix WINEDEBUG=-all
wineboot -i >/dev/null 2>&1 || true
# The display's own script: the desktop comes up, the window in it, then the picture.
# shellcheck disable=SC2016 # expanded by that script, from its arguments
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
  wine explorer /desktop=shot,800x600 "$1" &
  sleep 8
  xwd -root -silent | convert xwd:- -crop 800x600+0+0 "$2"
  kill %1
' shot "$exe" "$out" 2>/dev/null || true
[ -s "$out" ] || fail "no picture was taken"
echo "$me: $out"
