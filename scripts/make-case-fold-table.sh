#!/usr/bin/env bash
# make-case-fold-table.sh [CaseFolding.txt]: writes platform/case_fold_table.cpp, the simple case
# folding (statuses C and S) as runs of code points that fold by one offset, each run every code
# point or every second one (the upper and lower case pairs of most scripts). Run it again when
# Unicode changes; the table is committed, so no build needs the data. The default file comes
# with Debian's unicode-data package.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
data=${1:-/usr/share/unicode/CaseFolding.txt}
[ $# -eq 0 ] || data=$(given_path "$1")
[ -r "$data" ] || fail "no $data (apt-get install unicode-data, or name the file)"
out=platform/case_fold_table.cpp
version=$(sed -n '1s/^# CaseFolding-\(.*\)\.txt$/\1/p' "$data")

{
  cat <<END
// Made by scripts/make-case-fold-table.sh from CaseFolding-$version.txt; do not edit.
#include "case_fold_table.h"

namespace pcm {

const CaseFoldRun kCaseFoldRuns[] = {
END
  awk -F '; ' '
    $2 == "C" || $2 == "S" {
      code = hex($1); delta = hex($3) - code
      if (n > 0 && delta == d && (code - last == step || (count == 1 && code - last == 2))) {
        step = code - last; last = code; count++; next
      }
      flush(); first = code; last = code; d = delta; step = 1; count = 1; n++
    }
    # mawk, the default awk, has no strtonum.
    function hex(text,   value, i) {
      value = 0
      for (i = 1; i <= length(text); i++) value = value * 16 + index("0123456789ABCDEF", substr(text, i, 1)) - 1
      return value
    }
    function flush() {
      if (n > 0) printf "    {0x%04X, 0x%04X, %d, %d},\n", first, last, d, count == 1 ? 1 : step
    }
    END { flush() }
  ' "$data"
  cat <<END
};

const std::size_t kCaseFoldRunCount = sizeof kCaseFoldRuns / sizeof kCaseFoldRuns[0];

}  // namespace pcm
END
} | clang-format --assume-filename="$out" >"$out.new"
mv "$out.new" "$out"
echo "$me: $out: $(grep -o "{0x" "$out" | wc -l) runs from $data"
