#!/usr/bin/env bash
# Builds the Debian package of both programs into build-release/package/ and prints its path
# as the last line.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup package
build_release
pack_release
