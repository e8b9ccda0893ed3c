#include "console_text.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "character_columns.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace pcm::cli {

namespace {

void AppendOctal(std::string& shown, unsigned char byte) {
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  shown += octal;
}

// Appends the character of text at i as it is shown; gives its length in text.
std::size_t AppendShown(std::string_view text, std::size_t i, std::string& shown) {
  const unsigned char u = static_cast<unsigned char>(text[i]);
  const std::size_t length = Utf8SequenceLength(text, i);
  // C1 controls (U+0080 to U+009F) drive a terminal as C0 ones do, and a byte that is not
  // UTF-8 may be read as one.
  const bool c1 = length == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
  if (length == 0 || c1) {
    for (std::size_t k = 0; k < (c1 ? 2 : 1); ++k) {
      AppendOctal(shown, static_cast<unsigned char>(text[i + k]));
    }
    return c1 ? 2 : 1;
  }
  // Where names may hold control characters, a backslash is doubled, so that a shown \n is
  // never a name's own two characters. Windows names hold neither, and use it as separator.
  if (u == '\\' && kNativePathStyle == PathStyle::kPosix) {
    shown += "\\\\";
    return 1;
  }
  if (length > 1 || (u >= 0x20 && u != 0x7F)) {
    shown.append(text.substr(i, length));
    return length;
  }
  switch (u) {
    case '\a':
      shown += "\\a";
      break;
    case '\b':
      shown += "\\b";
      break;
    case '\t':
      shown += "\\t";
      break;
    case '\n':
      shown += "\\n";
      break;
    case '\v':
      shown += "\\v";
      break;
    case '\f':
      shown += "\\f";
      break;
    case '\r':
      shown += "\\r";
      break;
    default:
      AppendOctal(shown, u);
  }
  return 1;
}

// A character as shown: where it lies in the shown text, and the columns it takes there.
struct ShownCharacter {
  std::size_t begin, end;
  int columns;
};

// An escape is all ASCII, a column for each of its characters; the rest is one UTF-8 sequence.
int ColumnsOf(std::string_view shown) {
  const unsigned char lead = static_cast<unsigned char>(shown[0]);
  if (lead < 0x80) return static_cast<int>(shown.size());
  const int leadBits = shown.size() == 2 ? 0x1F : shown.size() == 3 ? 0x0F : 0x07;
  char32_t c = lead & leadBits;
  for (std::size_t k = 1; k < shown.size(); ++k) c = c << 6 | (shown[k] & 0x3F);
  return CharacterColumns(c);
}

// text as shown, appended to shown, character by character.
std::vector<ShownCharacter> Show(std::string_view text, std::string& shown) {
  std::vector<ShownCharacter> characters;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t begin = shown.size();
    i += AppendShown(text, i, shown);
    characters.push_back({begin, shown.size(), ColumnsOf(std::string_view(shown).substr(begin))});
  }
  return characters;
}

int TotalColumns(const std::vector<ShownCharacter>& characters) {
  int columns = 0;
  for (const ShownCharacter& c : characters) columns += c.columns;
  return columns;
}

// How many of characters, from the first, fit in columns.
std::size_t HeadThatFits(const std::vector<ShownCharacter>& characters, int columns) {
  std::size_t count = 0;
  for (; count < characters.size() && characters[count].columns <= columns; ++count) {
    columns -= characters[count].columns;
  }
  return count;
}

// The length of the shown text of the first count of characters.
std::size_t ShownLength(const std::vector<ShownCharacter>& characters, std::size_t count) {
  return count == 0 ? 0 : characters[count - 1].end;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) i += AppendShown(text, i, shown);
  return shown;
}

std::string FitToColumns(std::string_view prefix, std::string_view name, int columns) {
  std::string line;
  const std::vector<ShownCharacter> before = Show(prefix, line);
  std::string shownName;
  const std::vector<ShownCharacter> after = Show(name, shownName);
  const int prefixColumns = TotalColumns(before);
  if (prefixColumns + TotalColumns(after) <= columns) return line + shownName;
  if (prefixColumns >= columns) {
    const std::size_t kept = HeadThatFits(before, std::max(columns, 0));
    return line.substr(0, ShownLength(before, kept));
  }
  const int room = columns - prefixColumns;
  constexpr std::string_view kEllipsis = "...";
  const int ellipsis = static_cast<int>(kEllipsis.size());
  if (room <= ellipsis) {
    const std::size_t kept = HeadThatFits(after, room);
    return line + shownName.substr(0, ShownLength(after, kept));
  }
  // The start gets the odd column, and what a wide character left of it goes to the end.
  const int ends = room - ellipsis;
  const std::size_t head = HeadThatFits(after, ends - ends / 2);
  int tailRoom = ends;
  for (std::size_t k = 0; k < head; ++k) tailRoom -= after[k].columns;
  std::size_t tail = after.size();
  while (tail > head && after[tail - 1].columns <= tailRoom) tailRoom -= after[--tail].columns;
  // A combining mark whose letter gave way goes with it.
  while (tail < after.size() && after[tail].columns == 0) ++tail;
  line.append(shownName, 0, ShownLength(after, head));
  line += kEllipsis;
  if (tail < after.size()) line.append(shownName, after[tail].begin);
  return line;
}

}  // namespace pcm::cli
