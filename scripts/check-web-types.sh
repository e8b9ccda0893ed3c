#!/usr/bin/env bash
# check-web-types.sh: type-checks the browser edition's scripts from their JSDoc (TypeScript's
# checker, no output written): the page's own thread, the engine's workers and the service
# worker, each against its own library of the browser. Runs after build-web.sh, whose generated
# module (build-web/site/protocol_constants.js) the scripts import.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup web
for program in page workers service_worker; do
  echo "check-web-types: $program"
  "$root/web/node_modules/.bin/tsc" -p "$root/web/tsconfig.$program.json"
done
