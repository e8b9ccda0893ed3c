#!/usr/bin/env bash
# Sets everything up, builds, and starts the window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh release -DCMAKE_BUILD_TYPE=Release
program="$root/build-release/ui/pcmconvert"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display here; starting the window on a virtual one (xvfb-run). Stop it with Ctrl+C."
  exec xvfb-run -a "$program"
fi
exec "$program"
