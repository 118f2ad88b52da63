#include "core/disc_names.h"

#include <algorithm>
#include <array>

#include "core/name_tables.h"
#include "core/utf16.h"
#include "platform/text.h"

namespace {

using core::IsHighSurrogate;
using core::IsLowSurrogate;
using core::IsPairAt;

bool IsControl(char16_t c) { return c < 0x20; }

// Copies `text`, keeping the units that `keep` accepts and surrogate pairs when `keepPairs`
// is set; every other character becomes one "_".
template <typename Keep>
KWideString MapCharacters(std::u16string_view text, bool keepPairs, Keep keep) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsPairAt(text, i)) {
      if (keepPairs) {
        out += text.substr(i, 2);
      } else {
        out += u'_';
      }
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out += u'_';
    } else {
      out += keep(c) ? c : u'_';
    }
  }
  return KWideString(std::move(out));
}

// The characters Joliet replaces are ASCII: one look-up in a table per unit of a name.
constexpr auto kJolietReplaced = [] {
  std::array<bool, 0x80> table{};
  for (const char16_t c : FileSys::kJolietReplacedChars) table[c] = true;
  return table;
}();

bool IsJolietCharacter(char16_t c) { return !IsControl(c) && (c >= 0x80 || !kJolietReplaced[c]); }

bool IsUDFCharacter(char16_t c) {
  return !IsControl(c) && FileSys::kUdfReplacedChars.find(c) == std::u16string_view::npos;
}

}  // namespace

namespace FileSys {

KWideString BuildISOName(std::u16string_view name, bool keepCase) {
  KWideString text(name);
  if (!keepCase) text.MakeUpper();
  return MapCharacters(text, false, [keepCase](char16_t c) {
    return c == u'.' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (keepCase && c >= u'a' && c <= u'z');
  });
}

KWideString BuildJolietName(std::u16string_view name) {
  return MapCharacters(name, true, IsJolietCharacter);
}

KWideString BuildRockRidgeName(std::u16string_view name) {
  return MapCharacters(name, false, [](char16_t c) { return c < 0x80 && IsJolietCharacter(c); });
}

KWideString BuildUDFName(std::u16string_view name, bool keepUnicode) {
  return MapCharacters(name, keepUnicode, [keepUnicode](char16_t c) {
    return (keepUnicode || c < 0x80) && IsUDFCharacter(c);
  });
}

}  // namespace FileSys

KWideString ReplaceNonAscii(std::u16string_view text) {
  return MapCharacters(text, false, [](char16_t c) { return c < 0x80; });
}

size_t CopyPaddedAnsi(std::u16string_view text, std::span<uint8_t> field) {
  size_t copied = 0;
  for (size_t i = 0; i < text.size() && copied < field.size(); ++i) {
    const bool pair = IsPairAt(text, i);
    const auto byte = pair ? std::nullopt : platform::text::Utf16ToCp1252(text.substr(i, 1));
    field[copied++] = byte ? static_cast<uint8_t>((*byte)[0]) : uint8_t{'_'};
    if (pair) ++i;
  }
  for (size_t i = copied; i < field.size(); ++i) field[i] = 0x20;
  return copied;
}

size_t CopyUCS2BigEndian(std::u16string_view text, std::span<uint8_t> field) {
  const size_t units = core::CutUnits(text, field.size() / 2).size();
  for (size_t i = 0; i < units; ++i) {
    field[2 * i] = static_cast<uint8_t>(text[i] >> 8);
    field[2 * i + 1] = static_cast<uint8_t>(text[i] & 0xFF);
  }
  return 2 * units;
}
