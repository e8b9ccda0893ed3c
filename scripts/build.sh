#!/usr/bin/env bash
# build.sh NAME [cmake options...]: configures and builds build-NAME in the project root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
shift
cmake -S "$root" -B "$root/build-$name" -Wno-dev "$@" >/dev/null
cmake --build "$root/build-$name" -j2 -- --no-print-directory >/dev/null
