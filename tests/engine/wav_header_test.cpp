/*
 * Checks the 44-byte WAV header. The template holds the fixed fields of a mono, 8-bit PCM file,
 * with its four variable fields marked by 0xFF. FillWavHeader writes the RIFF size, sample rate,
 * byte rate and data size into a copy, working from the input's size and a rate.
 */
#include "convert/wav_header.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace pcm::test {
namespace {

Bytes HeaderBytes(const TWavHeader& h) {
  return Bytes(h.Bytes.begin(), h.Bytes.end());
}

// The template as the program starts with it, before any conversion of any test has filled it.
const TWavHeader kInitialTemplate = WavHeaderTemplate;

TEST(WavHeader, TemplateHasFixedFieldsAndMarkedVariableOnes) {
  const Bytes expected = {'R', 'I', 'F',  'F',  0xFF, 0xFF, 0xFF, 0xFF, 'W',  'A',  'V',
                          'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,    0,
                          1,   0,   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1,
                          0,   8,   0,    'd',  'a',  't',  'a',  0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(HeaderBytes(kInitialTemplate), expected);
}

TEST(WavHeader, FillSetsSizesAndRateLittleEndian) {
  struct Case {
    std::int64_t inputSize;
    std::int32_t rate;
    Bytes riffSize, rate4, dataSize;
  };
  // The data size is half the input, rounded down, and the RIFF size is 36 more: 1001 bytes give
  // 500 (0x01F4) and 536 (0x0218), and 1 byte gives 0 and 36. The rate is stored as it is, so
  // -5000 becomes 0xFFFFEC78.
  const Case cases[] = {
      {0, 16000, {36, 0, 0, 0}, {0x80, 0x3E, 0, 0}, {0, 0, 0, 0}},
      {1001, 16000, {0x18, 0x02, 0, 0}, {0x80, 0x3E, 0, 0}, {0xF4, 0x01, 0, 0}},
      {1, 0, {36, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {3000000, 99000, {0x84, 0xE3, 0x16, 0x00}, {0xB8, 0x82, 0x01, 0x00}, {0x60, 0xE3, 0x16, 0}},
      // Sizes past 2 GiB: the arithmetic is 64-bit, the fields unsigned 32-bit.
      {0x100000002ll, 18000, {0x25, 0, 0, 0x80}, {0x50, 0x46, 0, 0}, {0x01, 0, 0, 0x80}},
      {2 * (0xFFFFFFFFll - 36),
       8000,
       {0xFF, 0xFF, 0xFF, 0xFF},
       {0x40, 0x1F, 0, 0},
       {0xDB, 0xFF, 0xFF, 0xFF}},
      {2, -5000, {37, 0, 0, 0}, {0x78, 0xEC, 0xFF, 0xFF}, {1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TWavHeader h = kInitialTemplate;
    FillWavHeader(c.inputSize, c.rate, h);
    const Bytes b = HeaderBytes(h);
    SCOPED_TRACE("input " + std::to_string(c.inputSize) + ", rate " + std::to_string(c.rate));
    EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 8), c.riffSize);
    EXPECT_EQ(Bytes(b.begin() + 24, b.begin() + 28), c.rate4);
    // The byte rate equals the sample rate because the template's block align is 1.
    EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 32), c.rate4);
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 44), c.dataSize);
    // Nothing but the four variable fields changes.
    for (int i : {0,  1,  2,  3,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                  18, 19, 20, 21, 22, 23, 32, 33, 34, 35, 36, 37, 38, 39}) {
      // These are all the offsets outside 4-7, 24-31 and 40-43, so FillWavHeader must leave the
      // template's fixed fields as they were.
      EXPECT_EQ(b[i], kInitialTemplate.Bytes[i]) << "offset " << i;
    }
  }
}

}  // namespace
}  // namespace pcm::test
