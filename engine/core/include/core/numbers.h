#pragma once
// Small numeric conversions shared by the engine.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3); values beyond the range of a
// 16-bit integer give its nearest end, NaN gives 0.
int16_t RoundFloatToShort(float value);

// The decimal value at the start of a fixed-width character field that need not end with a
// NUL, read as the C library's integer parsing reads text: leading white space, an optional
// sign, then digits up to the first other character. Nothing is read past the field; a value
// beyond 32 bits gives the nearest end of the range.
int32_t ParseDecimalField(std::string_view field);
// The same reading of a text; used where a number is given as text.
int32_t StrToInt(std::u16string_view text);

// A text of nothing but decimal digits (at least one) as its number, when that is below
// `limit`; none for any other text, such as one with a sign or a blank.
std::optional<int32_t> ParseDigits(std::u16string_view text,
                                   int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} +
                                                   1);
