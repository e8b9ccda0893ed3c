/*
 * Checks DecodeSample against its rule for all 256 bytes, where a sign-and-magnitude byte whose
 * high bit marks a positive value becomes 128 plus that value. It also checks that DecodeSamples
 * keeps only the byte at each odd offset and returns how many it wrote.
 */
#include "convert/pcm_decode.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace pcm::test {
namespace {

TEST(DecodeSample, EveryByteIsItsSignedValuePlus128) {
  for (int s = 0; s < 256; ++s) {
    const int magnitude = s & 0x7F;
    // For example 0x81 is +1 and gives 129, 0x7F is -127 and gives 1, and both 0x00 and 0x80 give
    // 128, so every result lies between 1 and 255.
    const int value = (s & 0x80) ? magnitude : -magnitude;
    EXPECT_EQ(DecodeSample(static_cast<std::uint8_t>(s)), 128 + value) << "source byte " << s;
  }
}

TEST(DecodeSample, NeverGivesZero) {
  for (int s = 0; s < 256; ++s) EXPECT_NE(DecodeSample(static_cast<std::uint8_t>(s)), 0) << s;
}

TEST(DecodeSamples, KeepsOddOffsetsAndDropsFillers) {
  struct Case {
    Bytes in;
    Bytes out;
  };
  const Case cases[] = {
      {{}, {}},
      {{0x00}, {}},
      {{0x00, 0x81}, {129}},
      {{0x00, 0x81, 0x55}, {129}},  // a trailing filler has no sample
      {{0x00, 0x80, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x81, 0x00, 0xFF}, {128, 128, 1, 129, 255}},
      {{0x7F, 0x10}, {112}},  // the filler's value never shows
  };
  for (const auto& c : cases) {
    Bytes out(c.in.size() / 2 + 1, 0xEE);
    const std::size_t n = DecodeSamples(c.in.data(), c.in.size(), out.data());
    out.resize(n);
    EXPECT_EQ(out, c.out) << "input of " << c.in.size() << " bytes";
  }
}

}  // namespace
}  // namespace pcm::test
