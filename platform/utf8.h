#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pcm {

// The length of the well-formed UTF-8 sequence (shortest form, no surrogate, at most U+10FFFF)
// that starts at text[at], or 0 when none does.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// Whether all of text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends code point c (at most U+10FFFF) to out in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace pcm
