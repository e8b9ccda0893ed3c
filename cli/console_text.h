#pragma once

#include <string>
#include <string_view>

namespace pcm::cli {

// text with its control characters written as C escapes (\n, \t, \033, ...), C1 controls and
// bytes that are not UTF-8 in octal (\302\233), and on POSIX a backslash doubled, so that a
// file name cannot forge a line, pass for another name, or drive the terminal it is shown on.
std::string EscapeControlCharacters(std::string_view text);

// prefix and then name, each as EscapeControlCharacters shows it, in at most columns columns of
// a terminal: where they do not fit, the middle of name gives way to "...", as much of its start
// and its end kept as fits, and where prefix alone does not fit, its end is cut. A character
// takes the columns that CharacterColumns gives it, an escape one for each of its characters,
// and is never cut in two.
std::string FitToColumns(std::string_view prefix, std::string_view name, int columns);

}  // namespace pcm::cli
