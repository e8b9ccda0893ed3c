#!/usr/bin/env bash
# decode_is_vectorised.sh LIBRARY: fails when the sample decode in LIBRARY was built without
# packed SSE instructions: the release flags must keep it vectorised, as the speed rests on it.
set -euo pipefail
symbol=_ZN3pcm13DecodeSamplesEPKhmPh  # pcm::DecodeSamples(const uint8_t*, size_t, uint8_t*)
code=$(objdump -d --no-show-raw-insn --disassemble="$symbol" "$1")
grep -q "<$symbol>:" <<<"$code" || { echo "no $symbol in $1" >&2; exit 1; }
grep -q xmm <<<"$code" || { echo "$symbol in $1 is not vectorised" >&2; exit 1; }
