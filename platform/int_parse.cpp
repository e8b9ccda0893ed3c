/*
 * Parses a 32-bit signed integer. TryStrToInt skips the blanks, sign and "$" prefix, then asks
 * DigitValue for each character's value in base 10 or 16, and fails on the first character that is
 * no digit of that base.
 */
#include "int_parse.h"

namespace pcm {

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // A text with nothing after its prefix, such as "", "  -" or "$", is no number.
  if (i == text.size()) return std::nullopt;

  // Accumulate in 64 bits and stop as soon as the magnitude leaves the 32-bit range.
  const std::int64_t limit = negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], base);
    if (d < 0) return std::nullopt;
    magnitude = magnitude * base + d;
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace pcm
