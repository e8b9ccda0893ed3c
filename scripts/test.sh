#!/usr/bin/env bash
# Sets everything up, then runs every test: native, sanitised, Windows under Wine, 32-bit build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh

step() { printf '\n== %s\n' "$*"; }

step "format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

step "native build and tests"
bash scripts/build.sh release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build-release --output-on-failure -j2

step "the Debian package"
bash scripts/check-package.sh

step "AddressSanitizer and UndefinedBehaviorSanitizer"
bash scripts/build.sh asan -DCMAKE_BUILD_TYPE=Debug -DPCM_SANITIZE=ON -DPCM_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

step "Windows 64-bit under Wine"
bash scripts/build.sh win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPCM_BUILD_BENCH=OFF
export WINEPREFIX="$root/build-win64/wineprefix" WINEDEBUG=-all
wineboot -i >/dev/null 2>&1 || true
ctest --test-dir build-win64 --output-on-failure

step "Windows 32-bit (built, not run: this kernel cannot run 32-bit programs)"
bash scripts/build.sh win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
ls build-win32/tests/engine/engine_tests.exe build-win32/bench/convert_once.exe >/dev/null

step "all tests passed"
