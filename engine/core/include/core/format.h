#pragma once
// The engine's one formatter: printf-like conversions ("%ls", "%s", "%d", "%04d", "%f", ...)
// checked against the types of the arguments instead of trusted. A text that comes from
// outside (a language file, a callback) is never used as a format.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "core/wide_string.h"

namespace core {

// One argument as the formatter sees it. Narrow text is Windows-1252.
using FormatArg = std::variant<int64_t, uint64_t, double, std::u16string_view, std::string_view>;

// Conversions: d i u x X o c s S ls hs f F e E g G %, with flags "-+ 0#", width and precision
// (a "*" is not supported) and the length modifiers h l ll I64 z, which are ignored. A
// conversion whose argument is missing or of another kind, or whose width or precision exceeds
// an int, is written as it stands.
KWideString FormatArgs(std::u16string_view format, std::initializer_list<FormatArg> args);

template <typename T>
FormatArg ToFormatArg(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return int64_t{value};
  } else if constexpr (std::is_same_v<T, char16_t>) {
    return uint64_t{value};
  } else if constexpr (std::signed_integral<T>) {
    return static_cast<int64_t>(value);
  } else if constexpr (std::unsigned_integral<T>) {
    return static_cast<uint64_t>(value);
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<int64_t>(value);
  } else if constexpr (std::floating_point<T>) {
    return static_cast<double>(value);
  } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
    return std::u16string_view(value);
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>, "unsupported argument");
    return std::string_view(value);
  }
}

template <typename... Args>
KWideString Format(std::u16string_view format, const Args&... args) {
  return FormatArgs(format, {ToFormatArg(args)...});
}

}  // namespace core
