#!/usr/bin/env bash
# package-windows.sh: builds both programs for 64- and 32-bit Windows and packs each build into a
# zip and an installer in build-windows-package/:
#   pcmconvert-VERSION-win64.zip, pcmconvert-VERSION-win64-setup.exe, and the same for win32.
# The version is project()'s in CMakeLists.txt. Before packing, each program must carry its
# version resource with that version, its manifest and its icon, and import no DLL that Windows
# does not ship. Prints the four files' paths, relative to the root, as the last lines.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup windows
for tool in makensis zip wrestool; do
  command -v "$tool" >/dev/null || fail "$tool is missing: bash scripts/setup.sh windows"
done

out=build-windows-package
version=$(project_version)
# Every file in the zips gets this time, and the programs' headers too: the last commit's,
# unless SOURCE_DATE_EPOCH is given, so that the same sources give the same zips.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
copyright=$(grep -m1 '^Copyright ' LICENSE) || fail "LICENSE has no copyright line"
# The users' README, not the developers': it is shipped byte for byte, so its lines must already
# end as Windows ends them.
readme=packaging/windows/README.txt
if grep -qv $'\r$' "$readme" || [ -n "$(tail -c 1 "$readme")" ]; then
  fail "$readme: every line must end in CR LF"
fi

# resource_value EXE KEY: a string of EXE's version resource, such as FileVersion.
resource_value() {
  wrestool -x --raw --type=16 "$1" | strings -el | awk -v key="$2" 'found { print; exit } $0 == key { found = 1 }'
}

# check_version EXE VERSION: fails unless EXE's version resource says VERSION.
check_version() {
  local exe=$1 version=$2 key value
  for key in FileVersion ProductVersion; do
    value=$(resource_value "$exe" "$key")
    [ "$value" = "$version" ] || fail "$exe: $key is '$value', not $version"
  done
}

# check_resources EXE VERSION: fails unless EXE says VERSION and carries its manifest and its
# icon, all of which packaging/windows/ gives it through cmake/windows_resources.cmake.
check_resources() {
  local exe=$1 version=$2 resources
  resources=$(wrestool -l "$exe" 2>/dev/null) || fail "$exe: no resources could be read"
  check_version "$exe" "$version"
  grep -q -- '--type=24 --name=1 ' <<<"$resources" || fail "$exe: no manifest"
  grep -q -- '--type=14 --name=1 ' <<<"$resources" || fail "$exe: no icon 1"
}

# text_file SOURCE DEST: SOURCE with Windows line ends, which every Notepad shows as lines.
text_file() { sed 's/\r$//; s/$/\r/' "$1" >"$2"; }

# pack ARCH TREE: the zip and the installer of the programs built in TREE; prints their paths.
pack() {
  local arch=$1 tree=$2 strip name stage exe
  strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$tree/CMakeCache.txt")
  [ -x "$strip" ] || fail "$tree: CMakeCache.txt names no strip program"
  local exes=("$tree/ui/win32/pcmconvert.exe" "$tree/cli/pcm2wav.exe")
  for exe in "${exes[@]}"; do
    [ -f "$exe" ] || fail "$exe is missing: the $arch build did not make it"
  done

  name=pcmconvert-$version-$arch
  stage=$out/$arch/$name
  mkdir -p "$stage"
  cp "${exes[@]}" "$stage/"
  # The builds keep their symbols for debugging; users get the programs without them. strip
  # stamps the programs with SOURCE_DATE_EPOCH's time instead of the link's.
  SOURCE_DATE_EPOCH=$epoch "$strip" "$stage"/*.exe
  # The checks are of the programs that are shipped.
  for exe in "$stage"/*.exe; do
    check_resources "$exe" "$version"
  done
  bash scripts/check-windows-imports.sh "$stage"/*.exe >&2
  cp "$readme" "$stage/README.txt"
  text_file LICENSE "$stage/LICENSE.txt"
  chmod 0755 "$stage" "$stage"/*.exe
  chmod 0644 "$stage"/*.txt
  touch -d "@$epoch" "$stage" "$stage"/*
  # Named one by one, in this order, in a folder of the zip's own name, without extra fields
  # (-X: no owner or extra times) and in UTC, so that nothing of this machine gets in.
  (cd "$out/$arch" && TZ=UTC zip -X -q "../$name.zip" "$name/" "$name/pcmconvert.exe" \
    "$name/pcm2wav.exe" "$name/README.txt" "$name/LICENSE.txt")

  makensis -V2 -WX -DARCH="$arch" -DVERSION="$version" -DCOPYRIGHT="$copyright" \
    -DSTAGE="$root/$stage" -DOUTFILE="$root/$out/$name-setup.exe" \
    packaging/windows/pcmconvert.nsi >&2
  check_version "$out/$name-setup.exe" "$version"
  echo "$out/$name.zip"
  echo "$out/$name-setup.exe"
}

build win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPCM_BUILD_BENCH=OFF
build win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake -DPCM_BUILD_BENCH=OFF
# Made afresh: nothing of an earlier version or run is left to be taken for this one's.
rm -rf "$out"
mkdir -p "$out"
pack win64 build-win64
pack win32 build-win32
