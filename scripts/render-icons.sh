#!/usr/bin/env bash
# render-icons.sh: renders the program icon resources/icons/pcmconvert.svg into the PNG sizes
# beside it (16 to 256 pixels), which are committed: the build and the window use the PNGs, so
# that neither needs an SVG renderer or QtSvg. Run by hand after changing the SVG; it needs
# rsvg-convert (apt-get install librsvg2-bin), which is for that reason in no task of setup.sh.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing: apt-get install librsvg2-bin"
icons=resources/icons
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "$icons/pcmconvert-$size.png" \
    "$icons/pcmconvert.svg"
done
echo "$me: $icons/pcmconvert-{16,32,48,64,128,256}.png rendered"
