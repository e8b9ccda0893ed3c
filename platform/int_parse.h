#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pcm {

// The classic runtime's integer parse: leading blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits, and nothing after them. Values outside the 32-bit signed range
// do not parse.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

}  // namespace pcm
