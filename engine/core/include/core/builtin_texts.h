#pragma once
// The engine's own English texts, one for each result code and text id that has one.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace core {

struct BuiltinText {
  int32_t code;
  std::u16string_view text;
};

// Every built-in text, in ascending code order.
std::span<const BuiltinText> BuiltinTexts();
// Nothing for a number without a built-in text.
std::optional<std::u16string_view> FindBuiltinText(int32_t code);

}  // namespace core
