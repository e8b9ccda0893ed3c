#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Quiet and quick when all is there.
set -euo pipefail

packages=(
  git cmake make g++ libgtest-dev googletest  # native build and unit tests
  qt6-base-dev qt6-base-dev-tools             # the window (Qt 6 Widgets, uic, moc, QtTest)
  fonts-liberation                            # the free stand-in for the layouts' font
  xvfb xauth                                  # starting the window without a display
  libcli11-dev                                # the batch converter's option parsing
  dpkg-dev file                               # the package's library dependencies (CPack needs both)
  g++-mingw-w64-x86-64 g++-mingw-w64-i686     # Windows builds of the engine
  wine64 wine                                 # running the Windows tests
  sox time                                    # the benchmark's reference and its memory figure
  clang-format                                # the format check
  strace                                      # signals delivered at an exact system call in tests
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "setup: root is needed to install packages (run as root or with sudo)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
