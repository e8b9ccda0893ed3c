#!/usr/bin/env bash
# check-cf-protection.sh PATH...: fails unless every object file among PATH... (object files, or
# folders searched for *.o) carries both of x86-64's control-flow protections, IBT and SHSTK, in
# its .note.gnu.property, as -fcf-protection marks it. The objects, not the programs: the linker
# keeps a feature only if every object has it, and Debian 12's C start files have neither.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
[ $# -gt 0 ] || { echo "usage: $me PATH..." >&2; exit 2; }

objects=()
for arg in "$@"; do
  path=$(given_path "$arg") || fail "$arg: no such file or folder"
  if [ -d "$path" ]; then
    mapfile -t -O "${#objects[@]}" objects < <(find "$path" -name '*.o' -type f | LC_ALL=C sort)
  else
    objects+=("$path")
  fi
done
[ ${#objects[@]} -gt 0 ] || fail "no object files in $*"

unprotected=0
for object in "${objects[@]}"; do
  notes=$(readelf -n "$object" 2>&1) || fail "$object: readelf failed: $notes"
  features=$(sed -n 's/.*Properties: x86 feature: //p' <<<"$notes")
  if [[ ", $features, " != *", IBT, "* || ", $features, " != *", SHSTK, "* ]]; then
    echo "$me: $object lacks IBT or SHSTK (x86 features: ${features:-none})" >&2
    unprotected=$((unprotected + 1))
  fi
done
[ "$unprotected" -eq 0 ] || fail "$unprotected of ${#objects[@]} object files lack IBT or SHSTK"
echo "$me: all ${#objects[@]} object files carry IBT and SHSTK"
