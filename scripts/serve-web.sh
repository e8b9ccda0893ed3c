#!/usr/bin/env bash
# serve-web.sh [PORT]: serves the browser edition that scripts/build-web.sh built, on
# http://127.0.0.1:8000 (or PORT) for a browser on this machine, until Ctrl+C. A browser gives
# the page its service worker and folder picker only on HTTPS or on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
site=build-web/site
if [ ! -f "$site/index.html" ]; then
  echo "serve-web: $site has no page yet: run bash scripts/build-web.sh first" >&2
  exit 1
fi
exec node web/serve.mjs "$site" "${1:-8000}"
