#!/usr/bin/env bash
# check-windows-imports.sh EXE...: prints the DLLs that each Windows program (32- or 64-bit)
# imports and fails when any of them is not part of Windows itself, so that the programs run
# from a bare copy of the .exe, with nothing to ship beside it.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"

[ $# -gt 0 ] || fail "usage: check-windows-imports.sh EXE..."

# Every Windows since XP has these; msvcrt.dll and the api-ms-win-crt-* set are the C runtime
# of the older and of the UCRT MinGW toolchains.
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|uxtheme|ole32|msvcrt)\.dll$'
allowed_crt='^api-ms-win-crt-[a-z0-9-]+\.dll$'

objdump=
for tool in x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump; do
  if command -v "$tool" >/dev/null; then
    objdump=$tool
    break
  fi
done
[ -n "$objdump" ] || fail "no MinGW objdump found (binutils-mingw-w64)"

status=0
for given in "$@"; do
  exe=$(given_path "$given" 2>/dev/null) || fail "$given: no such file"
  # Either objdump reads both PE formats.
  headers=$("$objdump" -p "$exe" 2>&1) || fail "$given: not a Windows program: $headers"
  mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers" | sort -fu)
  # A Windows program imports KERNEL32 at the very least: none means the list was not found.
  [ ${#dlls[@]} -gt 0 ] || fail "$given: no import table found"
  echo "$given:"
  for dll in "${dlls[@]}"; do
    lower=${dll,,}
    if [[ $lower =~ $allowed || $lower =~ $allowed_crt ]]; then
      echo "  $dll"
    else
      echo "  $dll  <- not part of Windows"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] || fail "a program needs a DLL that Windows does not have; link it statically"
