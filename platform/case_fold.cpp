/*
 * Folds case character by character: CaseFolded steps through UTF-8 sequences, decodes each
 * well-formed one, folds it by binary search of the sorted run table, and re-encodes it; malformed
 * bytes pass unchanged.
 */
#include "case_fold.h"

#include <algorithm>

#include "case_fold_table.h"
#include "utf8.h"

namespace pcm {

char32_t SimpleCaseFold(char32_t c) {
  const CaseFoldRun* end = kCaseFoldRuns + kCaseFoldRunCount;
  // Runs are sorted and disjoint, so only the run just before the first one starting above c can
  // hold c.
  const CaseFoldRun* after =
      std::upper_bound(kCaseFoldRuns, end, c,
                       [](char32_t code, const CaseFoldRun& run) { return code < run.first; });
  if (after == kCaseFoldRuns) return c;
  const CaseFoldRun& run = after[-1];
  // A run from 0x100 with step 2 would fold 0x102 but not 0x101, whose offset from first is odd.
  if (c > run.last || (c - run.first) % run.step != 0) return c;
  return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

namespace {

char32_t Decode(std::string_view text, std::size_t at, std::size_t length) {
  static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(text[at]) & kLeadBits[length];
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
  }
  return c;
}

}  // namespace

std::string CaseFolded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += text[i++];
      continue;
    }
    AppendUtf8(out, SimpleCaseFold(Decode(text, i, length)));
    i += length;
  }
  return out;
}

}  // namespace pcm
