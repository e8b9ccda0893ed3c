#!/usr/bin/env bash
# render-icons.sh: renders the program icon resources/icons/pcmconvert.svg into the PNG sizes
# beside it (16 to 256 pixels) and packs the 16, 32, 48 and 256 pixel ones into the Windows icon
# pcmconvert.ico, all of which are committed: the builds and the window use these files, so that
# none needs an SVG renderer, QtSvg or icoutils. Run by hand after changing the SVG; it needs
# rsvg-convert and icotool (apt-get install librsvg2-bin icoutils), which are for that reason in
# no task of setup.sh.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
command -v rsvg-convert >/dev/null || fail "rsvg-convert is missing: apt-get install librsvg2-bin"
command -v icotool >/dev/null || fail "icotool is missing: apt-get install icoutils"
icons=resources/icons
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --output "$icons/pcmconvert-$size.png" \
    "$icons/pcmconvert.svg"
done
# The small sizes as bitmaps, which every Windows draws; 256 as a PNG entry, as Vista and later
# read it, which keeps the file small.
icotool --create --output "$icons/pcmconvert.ico" \
  "$icons/pcmconvert-16.png" "$icons/pcmconvert-32.png" "$icons/pcmconvert-48.png" \
  --raw="$icons/pcmconvert-256.png"
echo "$me: $icons/pcmconvert-{16,32,48,64,128,256}.png and $icons/pcmconvert.ico rendered"
