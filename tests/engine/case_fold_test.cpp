#include <gtest/gtest.h>

#include "platform/case_fold.h"

namespace pcm::test {
namespace {

TEST(CaseFold, SimpleFoldingOfEveryKindOfRun) {
  struct Case {
    char32_t from, to;
  };
  const Case cases[] = {
      {U'A', U'a'},         {U'Z', U'z'},       {U'a', U'a'},       {U'0', U'0'},
      {U';', U';'},         {0x00C4, 0x00E4},   {0x00D7, 0x00D7},    // Ä; × between runs
      {0x00DF, 0x00DF},                                              // ß: its folding is full
      {0x1E9E, 0x00DF},                                              // ẞ, status S
      {0x0100, 0x0101},     {0x0101, 0x0101},   {0x012E, 0x012F},    // pairs, every second
      {0x0130, 0x0130},                                              // İ: Turkic only
      {0x017F, U's'},       {0x212A, U'k'},     {0x2126, 0x03C9},    // ſ, Kelvin, Ohm
      {0x03A3, 0x03C3},     {0x03C2, 0x03C3},                        // Σ and final ς
      {0x0410, 0x0430},     {0x0401, 0x0451},                        // Cyrillic
      {0x10400, 0x10428},   {0x1E921, 0x1E943}, {0x1E922, 0x1E922},  // 4-byte, run ends
      {0x10FFFF, 0x10FFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(SimpleCaseFold(c.from)), static_cast<std::uint32_t>(c.to))
        << std::hex << static_cast<std::uint32_t>(c.from);
  }
}

TEST(CaseFold, NamesFoldCharacterByCharacterAndKeepBytesThatAreNotUtf8) {
  struct Case {
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"001.PCM", "001.pcm"},
      {"\xC3\x84rger.WAV", "\xC3\xA4rger.wav"},  // Ärger
      {"\xE1\xBA\x9E"
       "E.wav",
       "\xC3\x9F"
       "e.wav"},  // ẞ shrinks to two bytes
      {"\xE2\x84\xAA"
       "ELVIN",
       "kelvin"},                                // the Kelvin sign to one byte
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // Deseret
      {"A\xFF"
       "B\xC3",
       "a\xFF"
       "b\xC3"},  // stray and cut-off bytes
      {"\xC0\xC1"
       "A",
       "\xC0\xC1"
       "a"},  // an overlong form is no character
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CaseFolded(c.from), c.to) << c.from;
}

}  // namespace
}  // namespace pcm::test
