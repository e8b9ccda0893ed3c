/*
 * Checks FitToColumns against a table of prefix, name, column count and expected text. Each case
 * carries its own description, shown when it fails. The cases cover the prefix kept whole, the
 * name's middle replaced by "...", the start taking the odd column, and wide characters counted as
 * two. They also cover combining marks counted as none and escapes never cut.
 */
#include "cli/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace pcm::cli {
namespace {

TEST(FitToColumnsTest, ElidesTheMiddleOfTheNameByTheColumnsATerminalShows) {
  // The name is 165 characters long. At 79 columns, the 6-column prefix leaves 73; less 3 for
  // "..." leaves 70, split 35 before and 35 after.
  const std::string longName = std::string(80, 'a') + std::string(85, 'b');
  const struct {
    const char* what;
    std::string prefix, name;
    int columns;
    std::string shown;
  } cases[] = {
      {"fits exactly", "[1/2] ", "abc.pcm", 13, "[1/2] abc.pcm"},
      {"one column short", "", "abcdefghij", 9, "abc...hij"},
      {"the start gets the odd column", "", "abcdefghij", 8, "abc...ij"},
      {"a long name at 80 columns", "[0/1] ", longName, 79,
       "[0/1] " + std::string(35, 'a') + "..." + std::string(35, 'b')},
      {"a letter of two bytes takes one column", "", "ääääääääää", 9, "äää...äää"},
      {"wide characters take two", "", "日本語日本語", 9, "日...本語"},
      {"wide characters that fit", "", "日本", 4, "日本"},
      {"an emoji takes two", "", "😀😀😀😀", 7, "😀...😀"},
      {"so do the other emoji blocks", "", "🚀🚀🚀🚀", 7, "🚀...🚀"},
      {"and the symbols a terminal shows wide", "", "⚡⚡⚡⚡", 7, "⚡...⚡"},
      {"an escape takes its characters and is never cut", "", "ab\033cdefghij", 10, "ab...fghij"},
      {"so is the escape of a byte that is not UTF-8", "", "\xFF\xFF\xFF", 10, "\\377..."},
      {"a control character counts as its escape", "", "a\nbcdefgh", 9, "a\\n...fgh"},
      {"a combining mark takes none", "", "e\u0301e\u0301e\u0301e\u0301e\u0301", 5,
       "e\u0301e\u0301e\u0301e\u0301e\u0301"},
      {"a combining mark stays with its letter", "", "e\u0301bcdefg", 6, "e\u0301b...g"},
      {"a combining mark goes with its letter", "", "abcde\u0301f", 5, "a...f"},
      {"no room for the ellipsis: the name's start", "[1/2] ", "abcdef", 8, "[1/2] ab"},
      {"the prefix alone too long: its start", "[10/20] ", "a.pcm", 5, "[10/2"},
      {"no columns at all", "[1/2] ", "a.pcm", 0, ""},
  };
  // EXPECT_EQ does not stop the loop, so every case runs even after one fails.
  for (const auto& c : cases) {
    EXPECT_EQ(FitToColumns(c.prefix, c.name, c.columns), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace pcm::cli
