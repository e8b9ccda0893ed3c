/*
 * Checks the text-to-integer rules that the frequency argument passes through. TryStrToInt accepts
 * leading spaces only, an optional sign, decimal or $-prefixed hexadecimal digits, and values
 * inside the 32-bit signed range, and gives no value otherwise. ParseFrequency reads kilohertz and
 * returns hertz.
 */
#include <gtest/gtest.h>

#include <optional>

#include "convert/conversion.h"
#include "platform/int_parse.h"

namespace pcm::test {
namespace {

TEST(TryStrToInt, ReadsTheClassicForms) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"16", 16},
      {"0", 0},
      {"007", 7},
      {"  42", 42},
      {"+5", 5},
      {"-5", -5},
      {"$10", 16},
      {"$fF", 255},
      {"-$A", -10},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", INT32_MAX},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"1a", std::nullopt},
      {"a", std::nullopt},
      {"16 ", std::nullopt},
      {"\t16", std::nullopt},
      {"1 6", std::nullopt},
      {"$G", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseFrequency, KilohertzToHertzWithFallback) {
  struct Case {
    const char* text;
    std::int32_t hz;
  };
  // Any text TryStrToInt rejects, and any value whose product by 1000 leaves the 32-bit range,
  // falls back to 18000. So 2147483 gives 2147483000, just under 2147483647, while -2147484 would
  // give -2147484000, below -2147483648. Zero and negative values pass through unchanged.
  const Case cases[] = {
      {"16", 16000},       {"0", 0},
      {"99", 99000},       {"8", 8000},
      {"", 18000},         {"x", 18000},
      {"1x", 18000},       {"$F", 15000},
      {"-5", -5000},       {"2147483", 2147483000},
      {"2147484", 18000},  // 2147484000 leaves the 32-bit range
      {"-2147484", 18000}, {"2147483647", 18000},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseFrequency(c.text), c.hz) << '"' << c.text << '"';
}

}  // namespace
}  // namespace pcm::test
