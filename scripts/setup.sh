#!/usr/bin/env bash
# setup.sh [TASK...]: installs on Debian 12 what the tasks need, all of them when none is named.
# Quiet and quick when all is there.
#   run      build the release tree and start the window (scripts/run.sh)
#   test     every test (scripts/test.sh): the release tree, the browser edition in Chromium
#            (and its shared scenario in Firefox ESR and WebKitGTK),
#            the package check, the sanitisers, the Windows builds under Wine, the format and
#            script checks
#   package  build the .deb (scripts/package.sh, scripts/check-package.sh)
#   bench    the benchmarks (bench/)
#   fuzz     the CD image reader's fuzz target (tools/fuzz_image/run.sh): clang's libFuzzer
#   fresh    install the .deb into a fresh Debian 12 (scripts/check-package-fresh.sh)
#   windows  the Windows zips and installers (scripts/package-windows.sh) and the installer's
#            check under Wine (scripts/check-windows-installer.sh)
#   web      the browser edition (scripts/build-web.sh), its tests in Chromium, Firefox ESR and
#            WebKitGTK, and its benchmark: emscripten and the browsers, npm where Node.js lacks
#            it, then the page's npm packages
set -euo pipefail
tasks=(run test package bench fuzz fresh windows web)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Each package and the tasks that need it. Every release tree builds the window, pcm2wav and the
# native tests, so whatever builds it needs what all three need.
read -r -d '' list <<'END' || true
cmake                 run test package bench windows  # the build
make                  run test package bench windows
g++                   run test package bench   # also the sanitisers' runtime (libasan, libubsan)
binutils              test windows             # objdump: the decode stays vectorised; the imports
qt6-base-dev          run test package bench   # the window: Qt 6 Widgets, moc, QtTest
qt6-base-dev-tools    run test package bench   # uic for the layouts
python3               run test package bench windows web  # tools/layoutc: the other windows from the layouts, its tests
libxkbcommon-dev      run test package bench   # what Qt's CMake files look for (XKB) every configure
libcli11-dev          run test package bench windows  # the batch converter's option parsing
libgtest-dev          run test package bench   # the native tests
fonts-liberation      run test bench web       # the free stand-in for the layouts' font, shipped by the page
xvfb                  run test bench web       # starting a window without a display (MiniBrowser's too)
xauth                 run test bench web
dpkg-dev              run test package bench   # every release tree's hardening flags; with
file                  test package windows     #   file, the package's library dependencies
desktop-file-utils    test package             # the desktop entry's check
lintian               test package             # Debian's own checks of the .deb
devscripts            test package             # hardening-check on the packaged programs
appstream             test package             # appstreamcli: the AppStream data's check
googletest            test windows             # GoogleTest's source, built for Windows
g++-mingw-w64-x86-64  test windows             # the Windows builds
g++-mingw-w64-i686    test windows
wine64                test windows             # running the Windows tests and the installer
wine                  test windows
clang-format          test                     # the format check
shellcheck            test                     # the script check
clang-tidy            test                     # the names check (scripts/check-names.sh)
git                   test windows             # the checks list the tracked files; the zips' date
strace                test                     # signals delivered at an exact system call
util-linux            test                     # prlimit: limits on one test run
sox                   bench                    # the benchmark's references
ffmpeg                bench
libxcb1-dev           bench                    # the start-up benchmark's watch for the window
time                  bench                    # the benchmark's memory figure
clang                 fuzz                     # libFuzzer with its sanitisers
debootstrap           fresh                    # the fresh Debian 12
nsis                  test windows             # makensis: the Windows installers
zip                   test windows             # the Windows zips
icoutils              test windows             # wrestool: the Windows programs' version, manifest, icon
xorriso               test web bench           # the CD image tests (the page's too): images made and extracted; the image benchmark
genisoimage           test                     #   images made by a second writer
bchunk                test                     #   raw .bin/.cue turned back into an ISO
dosfstools            test                     # mkfs.vfat: a FAT stick's image for the disk tests
fusefat               test                     #   mounted through FUSE (the kernel has no vfat here)
exfatprogs            test                     # mkfs.exfat: an exFAT stick's image
exfat-fuse            test                     #   mounted through FUSE
ntfs-3g               test                     # an NTFS stick, through FUSE
openbox               test                     # a real window manager for the window's frame tests
x11-utils             test                     #   xprop, xwininfo: its hints and frame, as the X server has them
x11-xserver-utils     test                     #   xrdb: the screen's pixels per inch (Xft.dpi)
python3-pyatspi       test                     # the window read as a screen reader reads it (AT-SPI)
at-spi2-core          test                     #   the accessibility bus and its registry
dbus-daemon           test                     #   dbus-run-session: a session bus of the test's own
emscripten            test web                 # the engine in WebAssembly (brings Node.js)
chromium              test web                 # the browser the page's tests and benchmark drive
unzip                 test web                 # a real extractor for the zips the page offers
firefox-esr           test web                 # the shared scenario in Firefox, over WebDriver BiDi
webkit2gtk-driver     test web                 # and in WebKitGTK: WebKitWebDriver and MiniBrowser
END

# What these bring as recommendations (systemd, avahi and some sixty more) no build or test needs.
no_recommends=" emscripten chromium firefox-esr webkit2gtk-driver "

# The tasks that build or test the page need its npm packages too, once Debian's are in.
npm_packages() {
  for t in "$@"; do
    if [[ " test web " == *" $t "* ]]; then
      if ! command -v npm >/dev/null; then
        echo "setup: installing npm (for: $*)"
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm </dev/null >/dev/null
      fi
      # The lock decides the versions; installed again only when it changed. The copy of the
      # lock that was installed is kept beside the packages: npm's own differs from it always.
      local web="$here/../web"
      if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json"; then
        echo "setup: installing the page's npm packages"
        (cd "$web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
        cp "$web/package-lock.json" "$web/node_modules/.installed-lock.json"
      fi
      return
    fi
  done
}

[ $# -gt 0 ] || set -- "${tasks[@]}"
for t in "$@"; do
  [[ " ${tasks[*]} " == *" $t "* ]] || { echo "setup: no task '$t' (tasks: ${tasks[*]})" >&2; exit 2; }
done

wanted=()
while read -r package needs; do
  needs=${needs%%#*}
  for t in "$@"; do
    if [[ " $needs " == *" $t "* ]]; then
      wanted+=("$package")
      break
    fi
  done
done <<<"$list"

# One dpkg-query for the lot keeps the check quick; a package it does not know is missing.
installed=$(dpkg-query -W -f='${Status} ${Package}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for p in "${wanted[@]}"; do
  grep -qxF "install ok installed $p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  npm_packages "$@"
  exit 0
fi

echo "setup: installing ${missing[*]} (for: $*)"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: root is needed to install packages (run as root or with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes
apt-get update -qq
plain=() lean=()
for p in "${missing[@]}"; do
  if [[ "$no_recommends" == *" $p "* ]]; then lean+=("$p"); else plain+=("$p"); fi
done
# apt_install WHAT [APT OPTIONS...] PACKAGE...: installs, saying first what is fetched and what
# for, from a dry run of the same install, then how far the download and the installation are,
# a line every 20 %: on a fresh machine each takes minutes, and apt's quiet mode says nothing.
apt_install() {
  local what=$1
  shift
  # --print-uris lists and sizes, installing nothing: --assume-no would install what needs no
  # question.
  { apt-get install --print-uris "$@" </dev/null 2>/dev/null || true; } |
    awk -v what="$what" '
      /^Need to get / { fetch = $4 " " $5; sub(/\/.*/, "", fetch) }
      /^After this operation, / { disk = ", " $4 " " $5 " on disk" }
      END { if (fetch != "") print "setup: " what ": " fetch " to fetch" disk }'
  # apt's status lines (dlstatus:ITEM:PERCENT:TEXT, pmstatus:...) come on descriptor 3.
  { apt-get install -y -qq -o APT::Status-Fd=3 "$@" 3>&1 </dev/null >/dev/null; } |
    awk -F: -v what="$what" '
      $1 == "dlstatus" || $1 == "pmstatus" {
        phase = $1 == "dlstatus" ? "downloaded" : "installed"
        step = int($3 / 20)
        if (step > shown[phase]) {
          shown[phase] = step
          printf "setup: %s: %d %% %s\n", what, step * 20, phase
          fflush()
        }
      }'
}
[ ${#plain[@]} -eq 0 ] || apt_install "the compilers, libraries and tools" "${plain[@]}"
[ ${#lean[@]} -eq 0 ] ||
  apt_install "the browser edition (Emscripten, the browsers)" --no-install-recommends "${lean[@]}"
npm_packages "$@"
echo "setup: done in ${SECONDS} s"
