#pragma once
// UTF-16 code-unit facts that the name rules need: a cut never splits a surrogate pair.
#include <cstddef>
#include <string_view>

namespace core {

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when text[i] starts a surrogate pair.
constexpr bool IsPairAt(std::u16string_view text, size_t i) {
  return i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
}

// The first `count` units of `text`, one fewer when the cut would split a pair.
constexpr std::u16string_view CutUnits(std::u16string_view text, size_t count) {
  if (count >= text.size()) return text;
  if (count > 0 && IsPairAt(text, count - 1)) --count;
  return text.substr(0, count);
}

}  // namespace core
