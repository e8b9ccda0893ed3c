#!/usr/bin/env bash
# Sets up what the window needs, builds the window alone, and starts it.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup run
build_window
program="$root/build-release/ui/qt/pcmconvert"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Qt wants a private runtime folder and warns when none is set, as on a machine where nobody
  # logged in to a desktop: this is the one it would fall back to, made with its mode.
  if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -un)"
    export XDG_RUNTIME_DIR
    [ -d "$XDG_RUNTIME_DIR" ] || mkdir -m 0700 "$XDG_RUNTIME_DIR"
  fi
  echo "run: no display here; starting the window on a virtual one (xvfb-run). Stop it with Ctrl+C."
  exec xvfb-run -a "$program"
fi
exec "$program"
