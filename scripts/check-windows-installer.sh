#!/usr/bin/env bash
# check-windows-installer.sh SETUP_EXE [PCM2WAV]: checks the 64-bit installer SETUP_EXE under
# Wine, in a fresh prefix that is removed afterwards (this kernel runs no 32-bit programs, so the
# win32 installer is built, not run). Two silent installations:
#   - into C:\pcmtest (/D=): exactly the expected files, the Start menu shortcut and the
#     Add/Remove Programs entry; the installed pcm2wav.exe writes the same bytes as the Linux
#     PCM2WAV (default build-release/cli/pcm2wav); then the uninstaller run in place (_?=) leaves
#     only itself and a file of the user's, and removes the shortcut and the entry;
#   - into the default folder, which must be the 64-bit Program Files, then into another folder:
#     the second replaces the first, keeping only a file of the user's there; the first folder's
#     uninstaller, put back, leaves the second's entry and shortcut alone; a third installation
#     replaces one that the 32-bit registry view lists; the last is removed by the entry's
#     QuietUninstallString, as Windows would run it: nothing of it is left.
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
version=$(project_version)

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

# run_to_folder PROGRAM ARG... OPTION: run with a last OPTION that NSIS reads to the end of the
# command line, unquoted (/D=FOLDER, _?=FOLDER). Wine quotes an argument that holds a blank, and
# NSIS would take the quotes for part of the folder, so OPTION goes as its words.
run_to_folder() {
  local words
  read -ra words <<<"${!#}"
  run "${@:1:$#-1}" "${words[@]}"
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

# has_entry VIEW: whether the 32- or 64-bit registry view holds an uninstall entry.
has_entry() { wine reg query "$key" "/reg:$1" >/dev/null 2>&1; }

# expect_installed WINDIR: fails unless the one uninstall entry, in the 64-bit view, and the
# Start menu shortcut are those of an installation in the Windows folder WINDIR.
expect_installed() {
  local windir=$1
  [ -f "$shortcut" ] || fail "no Start menu shortcut: $shortcut"
  strings -a "$shortcut" | grep -qiF "$windir\pcmconvert.exe" ||
    fail "the Start menu shortcut does not lead to $windir\pcmconvert.exe"
  expect_value DisplayName "Pembrix PCM to WAV Converter"
  expect_value DisplayVersion "$version"
  expect_value InstallLocation "$windir"
  expect_value UninstallString "\"$windir\uninstall.exe\""
  expect_value QuietUninstallString "\"$windir\uninstall.exe\" /S"
  expect_value DisplayIcon "$windir\pcmconvert.exe,0"
  ! has_entry 32 || fail "the 32-bit registry view holds a second uninstall entry"
}

# expect_uninstalled: fails if the shortcut or the uninstall entry, in either view, is still there.
expect_uninstalled() {
  [ ! -e "$shortcut" ] || fail "the uninstaller left the Start menu shortcut"
  local view
  for view in 32 64; do
    ! has_entry "$view" || fail "the uninstaller left the registry key $key ($view-bit view)"
  done
}

echo "$me: silent installation into C:\\pcmtest"
run "$setup_exe" /S '/D=C:\pcmtest' || fail "the installer failed (status $?)"
dir=$c/pcmtest
expect_files "$dir" "${installed[@]}"
cmp -s "$dir/LICENSE.txt" <(sed 's/$/\r/' LICENSE) || fail "LICENSE.txt is not LICENSE with CRLF"
cmp "$dir/README.txt" packaging/windows/README.txt ||
  fail "README.txt is not packaging/windows/README.txt"
expect_installed 'C:\pcmtest'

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

echo "$me: silent installation into the default folder, then into another one"
run "$setup_exe" /S || fail "the installer failed (status $?)"
first="$c/Program Files/pcmconvert"
[ -d "$first" ] || fail "the installer did not install into the 64-bit Program Files"
expect_files "$first" "${installed[@]}"
expect_installed 'C:\Program Files\pcmconvert'
echo "mine" >"$first/notes.txt"
cp "$first/uninstall.exe" "$work/first-uninstall.exe"
run_to_folder "$setup_exe" /S '/D=C:\Program Files\Other' || fail "the installer failed (status $?)"
second="$c/Program Files/Other"
expect_files "$second" "${installed[@]}"
# The earlier copy is uninstalled first: only the user's file is left of it.
expect_files "$first" notes.txt
[ "$(cat "$first/notes.txt")" = mine ] ||
  fail "the second installation changed the user's notes.txt"
expect_installed 'C:\Program Files\Other'

echo "$me: the first folder's uninstaller, put back, leaves the second installation alone"
cp "$work/first-uninstall.exe" "$first/uninstall.exe"
run_to_folder "$first/uninstall.exe" /S '_?=C:\Program Files\pcmconvert' ||
  fail "the uninstaller failed (status $?)"
expect_files "$first" notes.txt uninstall.exe
run "$first/uninstall.exe" /S || fail "the uninstaller failed (status $?)"
expect_files "$first" notes.txt
expect_files "$second" "${installed[@]}"
expect_installed 'C:\Program Files\Other'

echo "$me: an installation that the 32-bit registry view lists is replaced too"
# The 32-bit installer, which this kernel cannot run, writes its entry there.
{ wine reg export "$key" 'C:\entry.reg' /reg:64 && wine reg delete "$key" /f /reg:64 &&
  wine reg import 'C:\entry.reg' /reg:32; } >/dev/null 2>&1 || fail "the entry could not be moved"
{ has_entry 32 && ! has_entry 64; } || fail "the entry did not move to the 32-bit view"
run "$setup_exe" /S || fail "the installer failed (status $?)"
[ ! -e "$second" ] || fail "the copy that the 32-bit view listed is left: $(ls -A "$second")"
expect_files "$first" notes.txt "${installed[@]}"
expect_installed 'C:\Program Files\pcmconvert'

echo "$me: the last installation removed as Windows removes it"
rm "$first/notes.txt"
quiet=$(reg_value QuietUninstallString) || fail "the uninstall entry has no QuietUninstallString"
[[ $quiet =~ ^\"([^\"]+)\"\ (.*)$ ]] || fail "QuietUninstallString is not '\"PROGRAM\" ARGS': $quiet"
read -ra args <<<"${BASH_REMATCH[2]}"
run "${BASH_REMATCH[1]}" "${args[@]}" || fail "the uninstaller failed (status $?)"
[ ! -e "$first" ] || fail "the uninstaller left $first: $(ls -A "$first")"
expect_uninstalled
echo "$me: the installer and its uninstaller work"
