#!/usr/bin/env bash
# check-package.sh [DEB]: checks the .deb (built first when none is given): Debian's own checks
# (lintian, pedantic too), its files in the standard places, its declared dependencies, the
# hardening of both programs, both programs starting from the unpacked package, its desktop
# entry and AppStream data, and its copyright and changelog.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
if [ $# -gt 0 ]; then
  deb=$(given_path "$1")
else
  setup package
  build_release
  deb=$(pack_release)
fi

# An error or a warning fails; the pedantic and informational tags are shown for the record.
# lintian's notice that it runs as root is no finding about the package.
status=0
tags=$(lintian --pedantic --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
tags=$(grep -v '^running with root privileges' <<<"$tags" || true)
if [ "$status" -ne 0 ] || grep -q '^[EW]: ' <<<"$tags"; then
  printf '%s\n' "$tags" >&2
  fail "lintian reports errors or warnings (status $status)"
fi
[ -z "$tags" ] || printf '%s\n' "$tags"

contents=$(dpkg-deb -c "$deb")
files=(usr/bin/pcmconvert usr/bin/pcm2wav usr/share/applications/pcmconvert.desktop
       usr/share/metainfo/invalid.pcmconvert.pcmconvert.metainfo.xml
       usr/share/icons/hicolor/scalable/apps/pcmconvert.svg
       usr/share/man/man1/pcm2wav.1.gz usr/share/man/man1/pcmconvert.1.gz
       usr/share/doc/pcmconvert/copyright usr/share/doc/pcmconvert/changelog.gz)
for size in 16 32 48 64 128 256; do
  files+=("usr/share/icons/hicolor/${size}x$size/apps/pcmconvert.png")
done
for f in "${files[@]}"; do
  grep -q " \./$f\$" <<<"$contents" || fail "$f is missing"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libstdc++6 fonts-liberation; do
  grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$unpacked/usr/bin/pcm2wav" --version | grep -q '^pcm2wav (pcmconvert) ' || fail "pcm2wav does not run"
keeps_running 3 env QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/pcmconvert"

# Control flow protection is not asked for: Debian 12's C start files carry no IBT/SHSTK note,
# so no program linked there has one (/usr/bin/ls neither).
hardening-check --nocfprotection "$unpacked/usr/bin/pcmconvert" "$unpacked/usr/bin/pcm2wav" ||
  fail "the programs are not built hardened"

# Our own code has it all the same: every object of the release tree that the package is made
# from. The check must refuse an object that lacks either half, or was built without the flag.
if [ "$(uname -m)" = x86_64 ]; then
  cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build-release/CMakeCache.txt)
  [ -x "$cxx" ] || fail "build-release/CMakeCache.txt names no C++ compiler"
  probe=$unpacked/probe
  echo 'int Call(int (*f)()) { return f(); }' >"$probe.cpp"
  while read -r verdict flags; do
    read -ra flag_list <<<"$flags"
    "$cxx" -O2 "${flag_list[@]}" -c "$probe.cpp" -o "$probe.o"
    status=0
    bash scripts/check-cf-protection.sh "$probe.o" >/dev/null 2>&1 || status=$?
    [ "$verdict" = pass ] && [ "$status" -eq 0 ] && continue
    [ "$verdict" = fail ] && [ "$status" -eq 1 ] && continue
    fail "check-cf-protection.sh gives status $status on an object built with '$flags'"
  done <<'END'
pass  -fcf-protection
pass  -fcf-protection=full
fail
fail  -fcf-protection=none
fail  -fcf-protection=branch
fail  -fcf-protection=return
END
  bash scripts/check-cf-protection.sh build-release
fi

desktop="$unpacked/usr/share/applications/pcmconvert.desktop"
# Hints too: the validator exits 0 on them, so any output at all fails.
report=$(desktop-file-validate "$desktop" 2>&1 || echo "(status $?)")
[ -z "$report" ] || fail "the desktop entry does not validate: $report"
grep -qx 'Exec=pcmconvert %F' "$desktop" || fail "the desktop entry does not hand the program its files"
# appstreamcli fails on an error or a warning; its infos are shown.
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/invalid.pcmconvert.pcmconvert.metainfo.xml" ||
  fail "the AppStream data does not validate"

# The copyright file carries LICENSE's text (after its copyright lines), as DEP-5 indents it.
doc="$unpacked/usr/share/doc/pcmconvert"
diff <(sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
     <(sed '1,/^$/d' LICENSE) >&2 || fail "the copyright file does not carry LICENSE's text"
gunzip -c "$doc/changelog.gz" >"$unpacked/changelog"
[ "$(dpkg-parsechangelog -l "$unpacked/changelog" -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's latest entry is not the package's version"
echo "$me: $deb checked"
