#!/usr/bin/env bash
# run_with_window_manager.sh PROGRAM [ARGS...]: runs a Qt test program on a virtual display of
# its own at 120 pixels per inch, under a real window manager (openbox), as a desktop shows the
# windows: framed, placed and with the hints the manager reads.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --inside "$@"
fi
shift
# This display has no session bus; said so, nothing tries to start one on it.
export DBUS_SESSION_BUS_ADDRESS=disabled:

openbox --sm-disable &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT

# The manager is ready once it names its check window on the root window; a manager that
# cannot start never does.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || {
  echo "openbox did not take the screen within 10 s" >&2
  exit 1
}

# The screen's pixels per inch as desktops publish it, which Qt reads at start. Set while the
# manager holds the display: the server forgets it when its last client leaves.
xrdb -nocpp -merge <<<'Xft.dpi: 120'

QT_QPA_PLATFORM=xcb "$@"
