#pragma once

#include <string>
#include <string_view>

namespace pcm::cli {

// text with its control characters written as C escapes (\n, \t, \033, ...), C1 controls and
// bytes that are not UTF-8 in octal (\302\233), and on POSIX a backslash doubled, so that a
// file name cannot forge a line, pass for another name, or drive the terminal it is shown on.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace pcm::cli
