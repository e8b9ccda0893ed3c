#include "character_columns.h"

#include <algorithm>
#include <iterator>

namespace pcm::cli {

namespace {

struct Range {
  char32_t first, last;
};

// The blocks of combining marks that follow the letter they change.
constexpr Range kCombining[] = {
    {0x0300, 0x036F},  // combining diacritical marks: the accents of a decomposed name
    {0x1AB0, 0x1AFF},  // extended
    {0x1DC0, 0x1DFF},  // supplement
    {0x20D0, 0x20FF},  // for symbols
    {0xFE20, 0xFE2F},  // half marks
};

// East Asian Wide and Fullwidth, by block, with the symbols and emoji that terminals show wide;
// whole blocks where only some of theirs are, since counting one too wide only elides early.
constexpr Range kWide[] = {
    {0x1100, 0x115F},    // Hangul Jamo leading consonants
    {0x231A, 0x231B},    // watch, hourglass
    {0x2329, 0x232A},    // angle brackets
    {0x23E9, 0x23F3},    // media symbols, alarm clock
    {0x25FD, 0x25FE},    // medium small squares
    {0x2600, 0x27BF},    // miscellaneous symbols, dingbats
    {0x2B1B, 0x2B1C},    // large squares
    {0x2B50, 0x2B55},    // star, circle
    {0x2E80, 0x303E},    // CJK radicals, Kangxi radicals, CJK symbols and punctuation
    {0x3041, 0x33FF},    // kana, Bopomofo, Hangul compatibility Jamo, enclosed CJK, ...
    {0x3400, 0x4DBF},    // CJK extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA000, 0xA4CF},    // Yi
    {0xA960, 0xA97F},    // Hangul Jamo extended A
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE6F},    // CJK compatibility forms, small form variants
    {0xFF00, 0xFF60},    // fullwidth forms
    {0xFFE0, 0xFFE6},    // fullwidth signs
    {0x16FE0, 0x18CFF},  // Tangut, Khitan and their symbols
    {0x1AFF0, 0x1B2FF},  // kana supplements, Nushu
    {0x1F000, 0x1FAFF},  // game tiles, enclosed forms, pictographs, emoticons, transport, ...
    {0x20000, 0x2FFFD},  // CJK extensions B to F
    {0x30000, 0x3FFFD},  // CJK extension G on
};

template <std::size_t kN>
bool In(const Range (&ranges)[kN], char32_t c) {
  const Range* after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                        [](char32_t v, const Range& r) { return v < r.first; });
  return after != std::begin(ranges) && c <= std::prev(after)->last;
}

}  // namespace

int CharacterColumns(char32_t c) {
  if (c < 0x300) return 1;
  if (In(kCombining, c)) return 0;
  return In(kWide, c) ? 2 : 1;
}

}  // namespace pcm::cli
