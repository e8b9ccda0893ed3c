#!/usr/bin/env bash
# build-web.sh: builds the browser edition into build-web/site/, a complete static site (any
# static host serves it, with application/wasm for the .wasm and the headers of headers.json;
# scripts/serve-web.sh serves it here). Installs what it needs first (setup.sh web).
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup web
# emcc's JavaScript optimiser needs Debian's Node.js modules (acorn).
export NODE_PATH=/usr/share/nodejs
# em++ gives ccache the same objects again for the same sources, as g++ does.
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
echo "build: build-web"
emcmake cmake -S "$root" -B "$root/build-web" -Wno-dev -DCMAKE_BUILD_TYPE=Release \
  -DPCM_BUILD_TESTS=OFF -DPCM_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-web" -j"$(nproc)" -- --no-print-directory
echo "build-web: the site is in build-web/site/ (scripts/serve-web.sh serves it on http://127.0.0.1:8000)"
