#include "console_text.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/utf8.h"

namespace pcm::cli {

namespace {

void AppendOctal(std::string& shown, unsigned char byte) {
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  shown += octal;
}

}  // namespace

std::string EscapeControlCharacters(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char u = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(text, i);
    // C1 controls (U+0080 to U+009F) drive a terminal as C0 ones do, and a byte that is not
    // UTF-8 may be read as one.
    const bool c1 = length == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (length == 0 || c1) {
      for (std::size_t k = 0; k < (c1 ? 2 : 1); ++k) {
        AppendOctal(shown, static_cast<unsigned char>(text[i + k]));
      }
      i += c1 ? 2 : 1;
      continue;
    }
    // Where names may hold control characters, a backslash is doubled, so that a shown \n is
    // never a name's own two characters. Windows names hold neither, and use it as separator.
    if (u == '\\' && NativePathStyle == PathStyle::Posix) {
      shown += "\\\\";
      ++i;
      continue;
    }
    if (length > 1 || (u >= 0x20 && u != 0x7F)) {
      shown.append(text.substr(i, length));
      i += length;
      continue;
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
    ++i;
  }
  return shown;
}

}  // namespace pcm::cli
