#!/usr/bin/env bash
# Sets up what the window needs, builds, and starts the window.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup run
build_release
program="$root/build-release/ui/qt/pcmconvert"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display here; starting the window on a virtual one (xvfb-run). Stop it with Ctrl+C."
  exec xvfb-run -a "$program"
fi
exec "$program"
