#!/usr/bin/env bash
# check_windows_imports_test.sh: builds small Windows programs, 64- and 32-bit, and checks that
# scripts/check-windows-imports.sh passes those that need Windows alone and fails the others.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/console.cpp" <<'EOF'
#include <iostream>
int main() { std::cout << "hello\n"; }
EOF
cat >"$tmp/window.cpp" <<'EOF'
#include <windows.h>
#include <shellapi.h>
int main() {
  int argc = 0;
  LocalFree(CommandLineToArgvW(GetCommandLineW(), &argc));
  return MessageBoxW(nullptr, L"hello", L"hello", MB_OK);
}
EOF
for arch in x86_64 i686; do
  cxx=$arch-w64-mingw32-g++-posix
  "$cxx" -static -o "$tmp/static-$arch.exe" "$tmp/console.cpp"
  "$cxx" -o "$tmp/shared-$arch.exe" "$tmp/console.cpp" # needs libstdc++-6.dll
  "$cxx" -static -o "$tmp/window-$arch.exe" "$tmp/window.cpp" -luser32 -lshell32
done
echo "not a program" >"$tmp/notes.txt"

failures=0
# expect PASS|FAIL WHAT PATTERN EXE...: the check passes or fails on EXE... and prints PATTERN.
expect() {
  local want=$1 what=$2 pattern=$3 got=PASS
  shift 3
  bash "$root/scripts/check-windows-imports.sh" "$@" >"$tmp/said" 2>&1 || got=FAIL
  if [ "$got" = "$want" ] && grep -qiE -- "$pattern" "$tmp/said"; then
    echo "ok - $what"
  else
    echo "FAIL - $what: expected $want, got $got: $(cat "$tmp/said")"
    failures=$((failures + 1))
  fi
}

for arch in x86_64 i686; do
  expect PASS "$arch: a static program" '^  KERNEL32\.dll$' "$tmp/static-$arch.exe"
  expect PASS "$arch: a window's DLLs" '^  SHELL32\.dll$' "$tmp/window-$arch.exe"
  expect FAIL "$arch: a program that needs the C++ runtime's DLL" \
    '^  libstdc\+\+-6\.dll  <- not part of Windows$' "$tmp/shared-$arch.exe"
done
expect FAIL "one bad program among good ones fails the check, every list printed" \
  "^$tmp/window-i686.exe:$" "$tmp/static-x86_64.exe" "$tmp/shared-x86_64.exe" \
  "$tmp/window-i686.exe"
expect FAIL "a file that is not a program" 'not a Windows program' "$tmp/notes.txt"
expect FAIL "a missing file" 'no such file' "$tmp/missing.exe"
expect FAIL "no program given" 'usage'

[ "$failures" -eq 0 ] || fail "$failures failed"
echo "all passed"
