#!/usr/bin/env bash
# Builds the Debian package of both programs into build-release/package/ and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
bash scripts/build.sh release -DCMAKE_BUILD_TYPE=Release
rm -rf build-release/package
cpack --config build-release/CPackConfig.cmake -B build-release/package >/dev/null
ls build-release/package/*.deb
