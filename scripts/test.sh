#!/usr/bin/env bash
# Sets everything up, then runs every test: the format and script checks, native, the browser
# edition in Chromium, the package, sanitised, Windows under Wine (the window on a virtual
# display), the names check over those trees, 32-bit build, the Windows zips and installers.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
# Wine names the files it makes in the locale's character set, and the fixtures' names are
# UTF-8: with no locale set, as on a fresh Debian, it cannot make them.
export LC_ALL=C.UTF-8

# The browser edition's tests run on Node.js 18.20 or later, Debian 12's own among them, which
# Emscripten brings: an older node found first would fail them only after the long set-up.
node_is_new_enough() {
  node -e 'const [a, b] = process.versions.node.split(".").map(Number);
           process.exit(a > 18 || (a === 18 && b >= 20) ? 0 : 1)' 2>/dev/null
}
node_needed() {
  local found
  found=$(node --version 2>/dev/null) || found="missing"
  fail "the browser edition's tests need Node.js 18.20 or later; the node on PATH is $found"
}
if command -v node >/dev/null && ! node_is_new_enough; then node_needed; fi
setup test
node_is_new_enough || node_needed

step() { printf '\n== %s\n' "$*"; }

step "format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

step "script check"
# Every script, committed or not yet; -x follows what they source.
{ git ls-files --cached --others --exclude-standard '*.sh'; echo .ci/run; } | xargs shellcheck -x

step "native build and tests"
build_release
ctest --test-dir build-release --output-on-failure -j2

step "the browser edition"
# After the native build: every output of the page is compared with its pcm2wav's.
bash scripts/build-web.sh
bash scripts/check-web-types.sh
node --test tests/web/

step "the Debian package"
# From the tree just built: packing it builds nothing again.
bash scripts/check-package.sh "$(pack_release)"

step "AddressSanitizer and UndefinedBehaviorSanitizer"
build asan -DCMAKE_BUILD_TYPE=Debug -DPCM_SANITIZE=ON -DPCM_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

step "Windows 64-bit under Wine"
build win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPCM_BUILD_BENCH=OFF
export WINEPREFIX="$root/build-win64/wineprefix" WINEDEBUG=-all
wineboot -i >/dev/null 2>&1 || true
ctest --test-dir build-win64 --output-on-failure
# With the release, browser and Windows trees built: their compile commands and generated headers.
bash scripts/check-names.sh
bash tests/cli/windows_end_to_end.sh build-release/cli/pcm2wav build-win64/cli/pcm2wav.exe

step "Windows 32-bit (built, not run: the kernel of the machines these tests are made for runs no 32-bit code)"
# The bench named, as the package script builds this tree without it.
build win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DPCM_BUILD_BENCH=ON
ls build-win32/tests/engine/engine_tests.exe build-win32/bench/convert_once.exe >/dev/null
bash tests/cli/check_windows_imports_test.sh

step "Windows zips and installers, the 64-bit installer under Wine"
# Each shipped program, 64- and 32-bit, is checked here for its version, manifest, icon and DLLs.
bash scripts/package-windows.sh
bash scripts/check-windows-installer.sh build-windows-package/pcmconvert-*-win64-setup.exe

step "all tests passed"
