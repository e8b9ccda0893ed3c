#!/usr/bin/env bash
# Sets everything up and builds the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh release -DCMAKE_BUILD_TYPE=Release
echo "Built the conversion engine in build-release/. The window is not there yet: until it is,"
echo "build-release/bench/convert_once INPUT.PCM OUTPUT_FOLDER/ [wav|raw] [KHZ] converts one file."
