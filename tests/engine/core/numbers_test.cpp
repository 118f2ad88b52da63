/*
 * Checks the rounding of floats to 16 bits and the lenient parsing of decimal fields. Neither
 * reports an error: bad input gives 0 and values out of range stop at the nearest limit.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RoundFloatToShort, HalvesAwayFromZeroAndSaturates) {
  struct Case {
    float value;
    int16_t rounded;
  } cases[] = {
      {1.49f, 1},      {1.5f, 2},  {2.5f, 3},          {-1.5f, -2},
      {-2.5f, -3},     {-0.4f, 0}, {32767.4f, 32767},  {40000.f, 32767},
      {-1e9f, -32768}, {NAN, 0},   {-32768.f, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundFloatToShort(c.value), c.rounded) << c.value;
}

TEST(ParseDecimalField, ReadsOnlyTheField) {
  // The field is the first four bytes; the digits after it must not be read.
  const char date[] = "20231231";
  EXPECT_EQ(ParseDecimalField(std::string_view(date, 4)), 2023);
  // The literal with the zero byte is split in two because "\034" would be read as one octal
  // escape. Its length of 5 is given so that the field really holds the 34, and parsing must still
  // stop at the zero byte with 12.
  struct Case {
    std::string_view field;
    int32_t value;
  } cases[] = {
      {"  42", 42},
      {"-7xy", -7},
      {"+15", 15},
      {"", 0},
      {"ab12", 0},
      {std::string_view("12\0"
                        "34",
                        5),
       12},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483648},
      {"-99999999999", -2147483648},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimalField(c.field), c.value) << c.field;
  EXPECT_EQ(StrToInt(u" 0815 kB"), 815);
  EXPECT_EQ(StrToInt(u"x"), 0);
}

}  // namespace
