#!/usr/bin/env bash
# run_on_display.sh PREFIX PROGRAM: runs a Windows program under Wine on a virtual display, in
# a Wine prefix of its own. A wineserver that an earlier Wine process started without a display
# (wineboot, the suites that need none) would be shared, and every window would then fail.
set -euo pipefail
export WINEPREFIX=$1 WINEDEBUG=${WINEDEBUG:--all}
program=$2
# Whatever still serves this prefix came from an earlier display, which is gone.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exec xvfb-run -a -s "-screen 0 1280x1024x24" wine "$program"
