#!/usr/bin/env bash
# build.sh NAME [cmake options...]: configures and builds build-NAME in the project root.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
build "$@"
