#pragma once

#include <string>
#include <string_view>

namespace pcm {

// The Unicode simple case folding of one code point (statuses C and S of CaseFolding.txt): the
// one-to-one folding, so a folded name keeps its length in characters.
char32_t SimpleCaseFold(char32_t c);

// text with each well-formed UTF-8 character folded; bytes that are not UTF-8 stay as they are,
// so two names fold alike only where they are alike but for case.
std::string CaseFolded(std::string_view text);

}  // namespace pcm
