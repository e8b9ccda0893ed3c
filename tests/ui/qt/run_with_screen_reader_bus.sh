#!/usr/bin/env bash
# run_with_screen_reader_bus.sh PROGRAM [ARGS...]: runs PROGRAM as a screen reader's session has
# it: a virtual display under a real window manager (openbox), a D-Bus session of its own, and
# on it the accessibility bus with its registry, which every Qt program started inside then
# reports to.
set -euo pipefail

case "${1:-}" in
  --display)
    shift
    exec dbus-run-session -- bash "$0" --session "$@"
    ;;
  --session)
    shift
    ;;
  *)
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --display "$@"
    ;;
esac

# Qt's and AT-SPI's sockets; the session's own, not the machine's.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
openbox --sm-disable &
wm=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
trap 'kill "$wm" "$bus" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT

# The manager is ready once it names its check window on the root window.
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
  sleep 0.1
done

# Qt reports to the bus whether or not a screen reader has said it runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
"$@"
