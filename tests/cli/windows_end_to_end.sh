#!/usr/bin/env bash
# windows_end_to_end.sh LINUX_PCM2WAV WIN_PCM2WAV_EXE: runs the Windows pcm2wav under Wine
# (64-bit) on the same inputs, with the same arguments, as the Linux one, and fails unless both
# leave the same files, byte for byte, exit with the same code and say the same (with the CRLF
# line ends of Windows text); then what only Windows has: backslashes, a console.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/../../scripts/lib.sh"

[ $# -eq 2 ] || fail "usage: windows_end_to_end.sh LINUX_PCM2WAV WIN_PCM2WAV_EXE"
linux=$(given_path "$1")
windows=$(given_path "$2")
export WINEDEBUG=${WINEDEBUG:--all}
# The fixtures' names are UTF-8, and Wine names the files it makes in the locale's charset.
export LC_ALL=C.UTF-8

tmp=$(mktemp -d)
# Folders mounted read-only in the copies of the fixtures (see run_both); each is unmounted
# before its copy goes.
mounted=()
unmount_all() {
  local dir
  for dir in "${mounted[@]}"; do umount "$dir"; done
  mounted=()
}
trap 'unmount_all; rm -rf "$tmp"' EXIT

# --- Fixtures: made here, in $tmp/fixture. -------------------------------------------------

# Each byte value twice in a row, so that every value comes at an odd offset, where the
# samples are: the outputs then hold every value, 10 (a line feed) among them.
esc=
for i in {0..255}; do printf -v esc '%s\\x%02x\\x%02x' "$esc" "$i" "$i"; done
printf '%b' "$esc" >"$tmp/block"
for _ in {1..600}; do cat "$tmp/block"; done >"$tmp/stream"

# pcm NAME SIZE SHIFT: a file of SIZE bytes from the stream, from byte SHIFT on.
pcm() {
  mkdir -p "$(dirname "$1")"
  head -c $(($3 + $2)) "$tmp/stream" | tail -c "$2" >"$1"
}

mkdir "$tmp/fixture"
cd "$tmp/fixture"
pcm in/a.pcm 1000 0
pcm in/b.PCM 777 3
pcm in/big.pcm 300000 1 # more than one block of reading and of writing
pcm in/empty.pcm 0 0
pcm in/cd/001.PCM 512 0
pcm in/cd/002.pcm 100 5
pcm in/cd/003.Pcm 2 1
pcm in/cd/Жизнь_日本.PCM 999 7
pcm in/cd/004.pcmx 10 0 # not *.pcm
pcm in/cd/sub/005.pcm 10 0 # not in the folder itself
echo "not a sound" >in/cd/notes.txt
pcm in/Жизнь_日本.PCM 1234 9
pcm in/Папка/音.pcm 321 2
mkdir in/notes
echo "no sound here" >in/notes/readme.txt
long_name=$(printf 'x%.0s' {1..165}).pcm
pcm "in/long/$long_name" 100 0
pcm song.pcm 100 0
pcm song.wav 200 1 # an input, and the output song.pcm would get
mkdir -p out/Вывод out/kept
printf keep >out/kept/001.wav
# A CD's folder, to be mounted read-only, with one output there already.
for i in 1 2 3 4 5; do pcm "ro/00$i.PCM" 100 "$i"; done
pcm ro/003.wav 10 0
# CD images of a game's CD, where xorriso is there to make them: an ISO 9660 image with Rock
# Ridge and Joliet names, and the same as a raw track (.bin) with its cue sheet.
images=
if command -v xorriso >/dev/null; then
  images=yes
  pcm cdtree/PCM/001.PCM 512 0
  pcm cdtree/PCM/002.pcm 100 5
  pcm cdtree/VOICE/Жизнь.Pcm 999 7
  pcm cdtree/VOICE/notes.txt 10 0 # not *.pcm
  xorriso -as mkisofs -quiet -R -J -o in/game.iso cdtree 2>/dev/null
  rm -r cdtree
  mkdir in/raw
  # Each 2048-byte sector as a drive writes it in mode 1: the sync, its address (minute,
  # second and frame in BCD, which is the decimal digits as hexadecimal ones, two seconds in)
  # and mode, the data, then error codes left as zeros.
  sectors=$(($(stat -c %s in/game.iso) / 2048))
  for ((n = 0, a = 150; n < sectors; n++, a++)); do
    printf -v header '\\x00%s\\x00\\x%02d\\x%02d\\x%02d\\x01' "$(printf '\\xff%.0s' {1..10})" \
      $((a / 4500)) $((a / 75 % 60)) $((a % 75))
    printf '%b' "$header"
    dd if=in/game.iso bs=2048 skip="$n" count=1 status=none
    head -c 288 /dev/zero
  done >in/raw/game.bin
  printf 'FILE "game.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' \
    >in/raw/game.cue
  printf 'FILE "gone.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' >in/lost.cue
fi
cd "$root"

# --- Runs. ---------------------------------------------------------------------------------

failures=0
passed() { echo "ok - $1"; }
failed() {
  echo "FAIL - $1: $2"
  failures=$((failures + 1))
}

# run_both ARGS...: runs each build with ARGS in a fresh copy of the fixtures, $tmp/linux and
# $tmp/windows, and keeps its exit code, standard output and error beside the copy. Where
# read_only names a folder of the fixtures, it is mounted read-only over itself in each copy:
# root writes into a 0555 folder, but not into a read-only mount.
read_only=
run_both() {
  local side
  unmount_all
  for side in linux windows; do
    rm -rf "${tmp:?}/$side"
    cp -a "$tmp/fixture" "$tmp/$side"
    if [ -n "$read_only" ]; then
      mount --bind "$tmp/$side/$read_only" "$tmp/$side/$read_only"
      mounted+=("$tmp/$side/$read_only")
      mount -o remount,bind,ro "$tmp/$side/$read_only"
    fi
  done
  linux_exit=0
  (cd "$tmp/linux" && "$linux" "$@") </dev/null >"$tmp/linux.out" 2>"$tmp/linux.err" || linux_exit=$?
  windows_exit=0
  (cd "$tmp/windows" && wine "$windows" "$@") </dev/null >"$tmp/windows.out" \
    2>"$tmp/windows.err" || windows_exit=$?
}

# Windows text: the Linux text with CRLF line ends.
crlf() { sed 's/$/\r/' "$1"; }

# same_as_linux WHAT EXIT text|bytes ARGS...: both builds, given ARGS, exit with EXIT, leave
# the same files and print the same on standard error, and on standard output the same text
# (text) or the same bytes (bytes: no line end changed).
same_as_linux() {
  local what=$1 exit=$2 stdout=$3
  shift 3
  run_both "$@"
  if [ "$linux_exit" -ne "$exit" ]; then
    failed "$what" "the Linux build exited with $linux_exit, not $exit: $(cat "$tmp/linux.err")"
  elif [ "$windows_exit" -ne "$exit" ]; then
    failed "$what" "exited with $windows_exit, not $exit: $(cat "$tmp/windows.err")"
  elif ! diff -r "$tmp/linux" "$tmp/windows" >"$tmp/diff" 2>&1; then
    failed "$what" "the files differ: $(head -5 "$tmp/diff")"
  elif ! crlf "$tmp/linux.err" | cmp -s - "$tmp/windows.err"; then
    failed "$what" "standard error differs: $(od -c "$tmp/windows.err" | head -5)"
  elif [ "$stdout" = text ] && ! crlf "$tmp/linux.out" | cmp -s - "$tmp/windows.out"; then
    failed "$what" "standard output differs: $(od -c "$tmp/windows.out" | head -5)"
  elif [ "$stdout" = bytes ] && ! cmp -s "$tmp/linux.out" "$tmp/windows.out"; then
    failed "$what" "standard output differs: $(cmp "$tmp/linux.out" "$tmp/windows.out" 2>&1)"
  else
    passed "$what"
  fi
}

wine "$windows" --version >/dev/null 2>&1 </dev/null || true # a new prefix is set up first

named=(in/a.pcm in/b.PCM in/big.pcm in/empty.pcm)
same_as_linux "WAV files at the default 16 kHz" 0 text -o out "${named[@]}"
same_as_linux "WAV files at 22 kHz" 0 text -r 22 -o out "${named[@]}"
same_as_linux "RAW files" 0 text -R -o out "${named[@]}"
same_as_linux "short forms, a rate in hexadecimal, repeats" 0 text \
  -r 8 -r "\$10" -o in -o out/ -q in/a.pcm
same_as_linux "into the current folder" 0 text in/a.pcm
same_as_linux "a folder: its *.pcm files in any case, nothing else" 0 text -o out in/cd
same_as_linux "a folder named with a slash at its end" 0 text -o out/ in/cd/
same_as_linux "names outside the ANSI code page, in files, folders and the output folder" \
  0 text -o out/Вывод in/Жизнь_日本.PCM in/Папка
same_as_linux "a failing file among good ones" 1 text -o out/ in/a.pcm in/missing.PCM in/b.PCM
same_as_linux "a missing folder on the way" 1 text -o out/ in/nowhere/a.pcm
same_as_linux "a folder without .pcm files" 1 text -o out in/notes
same_as_linux "an output that would replace an input" 1 text song.pcm song.wav
same_as_linux "an output this run has written already" 1 text -o out/ in/cd/001.PCM \
  in/cd/sub/../001.PCM
same_as_linux "no-clobber keeps an earlier output" 0 text -n -o out/kept/ in/cd/
same_as_linux "quiet, no-clobber keeps an earlier output without a word" 0 text -q -n -o out/kept/ \
  in/cd/
same_as_linux "a dry run lists the outputs and writes nothing" 0 text --dry-run -o out/ in/cd/
same_as_linux "quiet keeps the error lines alone" 1 text -q -o out in/a.pcm in/missing.PCM
same_as_linux "an output folder missing only its last part is made" 0 text -o out/new in/cd
same_as_linux "a dry run says which folder it would make, and makes none" 0 text \
  --dry-run -o out/new/ in/cd
if [ -n "$images" ]; then
  same_as_linux "an .iso: its *.pcm files in every folder of it, in any case" 0 text \
    -o out in/game.iso
  same_as_linux "a raw image by its cue sheet" 0 text -o out in/raw/game.cue
  same_as_linux "a raw .bin alone" 0 text -o out in/raw/game.bin
  same_as_linux "a cue sheet and its .bin together are one image" 0 text \
    -o out in/raw/game.cue in/raw/game.bin
  same_as_linux "a file and an image together" 0 text -o out/Вывод in/a.pcm in/game.iso
  # Its files under their own names, beside a file given with it.
  if [ "$(ls "$tmp/linux/out/Вывод")" = "$(printf '%s\n' 001.wav 002.wav a.wav Жизнь.wav)" ]; then
    passed "the image's files come out under their own names"
  else
    failed "the image's files" "$(ls "$tmp/linux/out/Вывод")"
  fi
  same_as_linux "a cue sheet whose .bin is not there" 1 text -o out in/lost.cue
else
  echo "skipped - CD images: xorriso is not on PATH (scripts/setup.sh test)"
fi
if [ "$(id -u)" -eq 0 ]; then
  read_only=ro
  same_as_linux "a read-only folder: the real run refuses every output" 1 text -o ro/ ro/
  same_as_linux "a read-only folder: the dry run refuses them as the real run does" 1 text \
    --dry-run -o ro/ ro/
  same_as_linux "a read-only folder takes no output folder" 1 text -o ro/new ro/
  same_as_linux "a read-only folder takes no output folder in a dry run either" 1 text \
    --dry-run -o ro/new ro/
  read_only=
  unmount_all
else
  echo "skipped - a read-only folder: mounting one takes root"
fi
same_as_linux "--stdout: the WAV file's very bytes" 0 bytes --stdout in/big.pcm
# Line feeds among the bytes are what a text-mode standard output would have spoilt.
[ "$(tr -cd '\n' <"$tmp/linux.out" | wc -c)" -gt 0 ] || failed "fixtures" "no line feed to spoil"
same_as_linux "--stdout: the RAW file's very bytes" 0 bytes --stdout -R in/Жизнь_日本.PCM
same_as_linux "--stdout of a missing file" 1 bytes --stdout in/missing.PCM
# A pipe whose reader has gone, with SIGPIPE ignored (as Wine ignores it): one code on both,
# for the samples and for the counts line. The reader goes first: the writer starts later.
for what in "--stdout in/big.pcm" "-o out in/a.pcm"; do
  read -ra words <<<"$what"
  for side in linux windows; do
    rm -rf "${tmp:?}/$side"
    cp -a "$tmp/fixture" "$tmp/$side"
    program=("$linux")
    [ "$side" = linux ] || program=(wine "$windows")
    (cd "$tmp/$side" && trap '' PIPE &&
      { sleep 0.5; "${program[@]}" "${words[@]}" 2>"$tmp/$side.err"; } | true) || true
  done
  if [ "$(head -n 1 "$tmp/linux.err")" = "pcm2wav: standard output: I/O error 232." ] &&
    crlf "$tmp/linux.err" | cmp -s - "$tmp/windows.err"; then
    passed "pcm2wav $what into a pipe whose reader has gone"
  else
    failed "pcm2wav $what into a pipe whose reader has gone" \
      "$(cat "$tmp/linux.err") | $(od -c "$tmp/windows.err" | head -3)"
  fi
done
same_as_linux "version" 0 text -V
same_as_linux "help" 0 text --help
usage_cases=(
  "--bogus in/a.pcm"
  ""
  "-r 0 in/a.pcm"
  "-r x in/a.pcm"
  "--rate 100 in/a.pcm"
  "--rate= in/a.pcm"
  "--output= in/a.pcm"
  "-o in/nowhere/deeper in/a.pcm"
  "-o in/a.pcm in/a.pcm"
  "-n.pcm"
  "--stdout in/a.pcm in/b.PCM"
  "--stdout -o out in/a.pcm"
  "--stdout --dry-run in/a.pcm"
)
for args in "${usage_cases[@]}"; do
  read -ra words <<<"$args"
  same_as_linux "bad usage: pcm2wav $args" 2 text "${words[@]}"
done

# --- What only Windows has. ----------------------------------------------------------------

run_both -o out/ in/cd/001.PCM in/Жизнь_日本.PCM
rm -rf "$tmp/windows"
cp -a "$tmp/fixture" "$tmp/windows"
if (cd "$tmp/windows" && wine "$windows" -o "out\\" "in\\cd\\001.PCM" "in\\Жизнь_日本.PCM") \
  </dev/null >/dev/null 2>&1 && diff -r "$tmp/linux" "$tmp/windows" >/dev/null &&
  [ -f "$tmp/windows/out/Жизнь_日本.wav" ]; then
  passed "backslashes as separators"
else
  failed "backslashes as separators" "not the files the Linux build wrote with slashes"
fi

# Windows programs expand their own patterns, in any case: in/cd/*.pcm stands for what the
# folder gives (not 004.pcmx); on Linux the folder itself is given. One that matches nothing
# is a missing file.
run_both -o out in/cd
rm -rf "$tmp/windows"
cp -a "$tmp/fixture" "$tmp/windows"
pattern_exit=0
(cd "$tmp/windows" && wine "$windows" -o out 'in/cd/*.pcm') </dev/null >"$tmp/windows.out" \
  2>"$tmp/windows.err" || pattern_exit=$?
if [ "$pattern_exit" -eq 0 ] && diff -r "$tmp/linux" "$tmp/windows" >/dev/null &&
  crlf "$tmp/linux.out" | cmp -s - "$tmp/windows.out"; then
  passed "a pattern stands for the files it matches, in any case"
else
  failed "a pattern" "exit $pattern_exit: $(cat "$tmp/windows.err" "$tmp/windows.out")"
fi
pattern_exit=0
(cd "$tmp/windows" && wine "$windows" -q -o out 'in/cd/*.wav' 'in/c?/x.pcm') </dev/null \
  >/dev/null 2>"$tmp/windows.err" || pattern_exit=$?
if [ "$pattern_exit" -eq 1 ] && printf 'pcm2wav: %s: File not found.\r\n' 'in/cd/*.wav' \
  'in/c?/x.pcm' | cmp -s - "$tmp/windows.err"; then
  passed "a pattern that matches nothing is a missing file"
else
  failed "a pattern that matches nothing" "exit $pattern_exit: $(cat "$tmp/windows.err")"
fi

# Names Windows takes for devices, made here as files: never read or written there, each one
# line with the one code for them, alone or in a folder.
devices=(NUL.PCM AUX.PCM COM1.PCM LPT1.PCM PRN.PCM CON.PCM)
rm -rf "$tmp/windows"
cp -a "$tmp/fixture" "$tmp/windows"
mkdir "$tmp/windows/dev"
for name in "${devices[@]}"; do pcm "$tmp/windows/dev/$name" 100 0; done
expected=""
for name in "${devices[@]}"; do
  printf -v expected '%spcm2wav: dev/%s: Invalid filename.\r\n' "$expected" "$name"
done
device_exit=0
(cd "$tmp/windows" && wine "$windows" -q -o out/ "${devices[@]/#/dev/}") </dev/null \
  >/dev/null 2>"$tmp/windows.err" || device_exit=$?
if [ "$device_exit" -eq 1 ] && printf '%s' "$expected" | cmp -s - "$tmp/windows.err" &&
  [ "$(ls "$tmp/windows/out")" = "$(ls "$tmp/fixture/out")" ]; then
  passed "names Windows takes for devices are invalid filenames"
else
  failed "names Windows takes for devices" "exit $device_exit: $(od -c "$tmp/windows.err" | head -5)"
fi

# on_console ARGS...: runs the Windows build with a terminal of 80 columns, through which Wine
# gives it a console as wide, for standard input, output and error; keeps what it showed.
on_console() {
  local command
  printf -v command '%q ' wine "$windows" "$@"
  command="stty cols 80 rows 24; $command"
  console_exit=0
  (cd "$tmp/windows" && script -qec "$command" /dev/null) </dev/null >"$tmp/console" \
    2>&1 || console_exit=$?
}

rm -rf "$tmp/windows"
cp -a "$tmp/fixture" "$tmp/windows"
on_console -o out/ in/cd/
# The name as its characters: through the console's code page it would be other letters.
if [ "$console_exit" -eq 0 ] && grep -q '\[0/4\]' "$tmp/console" &&
  grep -q '\[3/4\] in/cd/Жизнь_日本.PCM' "$tmp/console" &&
  grep -q '4 converted, 0 failed' "$tmp/console"; then
  passed "progress on a console, names in their own characters"
else
  failed "progress on a console" "exit $console_exit: $(od -c "$tmp/console" | head -8)"
fi

on_console -o out/ "in/long/$long_name"
# Within 79 columns, the middle of the name given way: a line that wrapped would leave its
# first row on the console.
fitted="[0/1] in/long/$(printf 'x%.0s' {1..27})...$(printf 'x%.0s' {1..31}).pcm"
if [ "$console_exit" -eq 0 ] && grep -qF "$fitted" "$tmp/console"; then
  passed "a progress line within the console's width"
else
  failed "a progress line within the console's width" \
    "exit $console_exit: $(head -c 600 "$tmp/console")"
fi

on_console --stdout in/a.pcm
if [ "$console_exit" -eq 2 ] && grep -q 'standard output is a terminal' "$tmp/console" &&
  ! grep -q RIFF "$tmp/console"; then
  passed "no samples written to a console"
else
  failed "no samples written to a console" "exit $console_exit: $(head -c 300 "$tmp/console")"
fi

[ "$failures" -eq 0 ] || fail "$failures failed"
echo "all passed"
