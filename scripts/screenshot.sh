#!/usr/bin/env bash
# screenshot.sh: builds the release tree and remakes packaging/screenshots/main.png, the
# AppStream screenshot, from the real window on Qt's offscreen platform. Run by hand after the
# window changes, and commit the picture; it needs what running the window needs (setup run).
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup run
build_release
out=packaging/screenshots/main.png
mkdir -p "$(dirname "$out")"
# At twice the size: software centres show screenshots far wider than the window.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 build-release/tools/grab_window "$out"
echo "$me: $out ($(file -b "$out"))"
