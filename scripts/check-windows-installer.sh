#!/usr/bin/env bash
# check-windows-installer.sh SETUP_EXE [PCM2WAV]: checks the 64-bit installer SETUP_EXE under
# Wine, in a fresh prefix that is removed afterwards (this kernel runs no 32-bit programs, so the
# win32 installer is built, not run). Two silent installations:
#   - into C:\pcmtest (/D=): exactly the expected files, the Start menu shortcut and the
#     Add/Remove Programs entry; the installed pcm2wav.exe writes the same bytes as the Linux
#     PCM2WAV (default build-release/cli/pcm2wav); then the uninstaller run in place (_?=) leaves
#     only itself and a file of the user's, and removes the shortcut and the entry;
#   - into the default folder, which must be the 64-bit Program Files, then removed by the
#     entry's QuietUninstallString, as Windows would run it: nothing of it is left.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: $me SETUP_EXE [PCM2WAV]" >&2; exit 2; }
setup_exe=$(given_path "$1") || fail "$1: no such file"
linux_pcm2wav=$root/build-release/cli/pcm2wav
[ $# -eq 1 ] || linux_pcm2wav=$(given_path "$2") || fail "$2: no such file"
[ -x "$linux_pcm2wav" ] || fail "$linux_pcm2wav is missing: build the release tree first"
file -b "$setup_exe" | grep -q '^PE32+ executable' || fail "$1 is no 64-bit Windows program"
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || fail "$tool is missing: bash scripts/setup.sh windows"
done
version=$(sed -n 's/^project(pcmconvert VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt: no version in project()"

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "$me: a fresh Wine prefix"
wineboot -i >/dev/null 2>&1
c=$WINEPREFIX/drive_c
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\pcmconvert'
shortcut="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pembrix PCM to WAV Converter.lnk"
installed=(LICENSE.txt README.txt pcm2wav.exe pcmconvert.exe uninstall.exe)

# run PROGRAM ARG...: runs a Windows program and waits until every program it started is done,
# as an uninstaller that copies itself away and starts the copy is not when it returns.
run() {
  local status=0
  wine "$@" >/dev/null 2>&1 || status=$?
  wineserver -w
  return "$status"
}

# reg_value NAME: the value NAME of the uninstall entry; fails if there is none.
reg_value() {
  local out
  out=$(wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r') || return 1
  sed -n "s/^ *$1 \{2,\}REG_[A-Z_]* \{2,\}//p" <<<"$out"
}

# expect_value NAME WANTED: fails unless the uninstall entry's NAME is WANTED.
expect_value() {
  local got
  got=$(reg_value "$1") || fail "the uninstall entry has no $1"
  [ "$got" = "$2" ] || fail "the uninstall entry's $1 is '$got', not '$2'"
}

# expect_files DIR NAME...: fails unless DIR holds exactly the files NAME... .
expect_files() {
  local dir=$1 got wanted
  shift
  [ -d "$dir" ] || fail "$dir is missing"
  got=$(cd "$dir" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
  wanted=$(printf '%s\n' "$@" | LC_ALL=C sort)
  [ "$got" = "$wanted" ] || fail "$dir holds"$'\n'"$got"$'\n'"instead of"$'\n'"$wanted"
}

# expect_uninstalled: fails if the shortcut or the uninstall entry is still there.
expect_uninstalled() {
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start menu shortcut"
  if wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left the registry key $key"
  fi
}

echo "$me: silent installation into C:\\pcmtest"
run "$setup_exe" /S '/D=C:\pcmtest' || fail "the installer failed (status $?)"
dir=$c/pcmtest
expect_files "$dir" "${installed[@]}"
cmp -s "$dir/LICENSE.txt" <(sed 's/$/\r/' LICENSE) || fail "LICENSE.txt is not LICENSE with CRLF"
cmp "$dir/README.txt" packaging/windows/README.txt ||
  fail "README.txt is not packaging/windows/README.txt"
[ -f "$shortcut" ] || fail "no Start menu shortcut: $shortcut"
strings -a "$shortcut" | grep -qiF 'C:\pcmtest\pcmconvert.exe' ||
  fail "the Start menu shortcut does not lead to C:\\pcmtest\\pcmconvert.exe"
expect_value DisplayName "Pembrix PCM to WAV Converter"
expect_value DisplayVersion "$version"
expect_value UninstallString '"C:\pcmtest\uninstall.exe"'
expect_value QuietUninstallString '"C:\pcmtest\uninstall.exe" /S'
expect_value DisplayIcon 'C:\pcmtest\pcmconvert.exe,0'

echo "$me: the installed pcm2wav.exe against $linux_pcm2wav"
# Every sample byte with a varying first byte of each pair, and an odd byte at the end.
mkdir "$c/pcmdata" "$work/linux" "$c/pcmout"
for i in $(seq 0 255); do
  printf -v pair '\\x%02x\\x%02x' $((255 - i)) "$i"
  printf '%b' "$pair"
done >"$c/pcmdata/001.PCM"
printf '\x42' >>"$c/pcmdata/001.PCM"
# Each case: the output, and the options that give it.
while read -r output options; do
  read -ra opts <<<"$options"
  rm -f "$work/linux/"* "$c/pcmout/"*
  "$linux_pcm2wav" -q "${opts[@]}" -o "$work/linux" "$c/pcmdata/001.PCM" ||
    fail "the Linux pcm2wav failed with options '$options'"
  run "$dir/pcm2wav.exe" -q "${opts[@]}" -o 'C:\pcmout' 'C:\pcmdata\001.PCM' ||
    fail "the installed pcm2wav.exe failed with options '$options'"
  expect_files "$c/pcmout" "$output"
  cmp "$work/linux/$output" "$c/pcmout/$output" ||
    fail "with options '$options' the installed pcm2wav.exe wrote other bytes than the Linux one"
done <<'END'
001.wav
001.wav  -r 22
001.raw  -R
END

echo "$me: silent uninstallation in place, with a file of the user's in the folder"
echo "mine" >"$dir/notes.txt"
run "$dir/uninstall.exe" /S '_?=C:\pcmtest' || fail "the uninstaller failed (status $?)"
# In place, the uninstaller cannot remove itself; what the user put there is not its to remove.
expect_files "$dir" uninstall.exe notes.txt
[ "$(cat "$dir/notes.txt")" = mine ] || fail "the uninstaller changed the user's notes.txt"
expect_uninstalled
rm -rf "$dir"

echo "$me: silent installation into the default folder, removed as Windows removes it"
run "$setup_exe" /S || fail "the installer failed (status $?)"
dir="$c/Program Files/pcmconvert"
[ -d "$dir" ] || fail "the installer did not install into the 64-bit Program Files"
expect_files "$dir" "${installed[@]}"
quiet=$(reg_value QuietUninstallString) || fail "the uninstall entry has no QuietUninstallString"
[[ $quiet =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString is not '\"PROGRAM\" ARGS': $quiet"
read -ra args <<<"${BASH_REMATCH[2]}"
run "${BASH_REMATCH[1]}" "${args[@]}" || fail "the uninstaller failed (status $?)"
[ ! -e "$dir" ] || fail "the uninstaller left $dir: $(ls -A "$dir")"
expect_uninstalled
echo "$me: the installer and its uninstaller work"
