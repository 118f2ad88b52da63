#include "core/numbers.h"

#include <cmath>
#include <limits>

namespace {

template <typename Char>
int32_t ParseLeadingInteger(std::basic_string_view<Char> text) {
  size_t i = 0;
  const auto isSpace = [](Char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number, whose range holds the most negative 32-bit value.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    if (value < kMin) value = kMin - 1;  // saturated; keeps consuming digits
  }
  if (negative)
    return value < kMin ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(value);
  return -value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(-value);
}

}  // namespace

int16_t RoundFloatToShort(float value) {
  if (std::isnan(value)) return 0;
  const float rounded = std::round(value);
  if (rounded <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (rounded >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(rounded);
}

int32_t ParseDecimalField(std::string_view field) { return ParseLeadingInteger(field); }

int32_t StrToInt(std::u16string_view text) { return ParseLeadingInteger(text); }

std::optional<int32_t> ParseDigits(std::u16string_view text, int64_t limit) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value >= limit) return std::nullopt;
  }
  return static_cast<int32_t>(value);
}
