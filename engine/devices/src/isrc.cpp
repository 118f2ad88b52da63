/*
 * Checks ISRC and MCN texts, stores them in write parameter entries and decodes an ISRC from a
 * sub-channel frame. The checks accept an empty text, but SetISRC and SetMCN throw on one, so a
 * caller has to skip codes that are not given.
 */
#include "devices/isrc.h"

#include <algorithm>

#include "core/byte_order.h"
#include "core/byte_view.h"
#include "core/exception.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

// Tests the length and not the characters, and does so before the first write, so entry is
// unchanged when it throws.
void SetCode(WriteParametersCode& entry, const KWideString& text, size_t length) {
  std::string bytes;
  if (text.size() != length || !text.TryGetAnsi(bytes) || bytes.size() != length) {
    throw KException(VX_GENERAL_ERROR);
  }
  entry[0] = static_cast<uint8_t>(entry[0] | 0x80);  // valid
  for (size_t i = 0; i < length; ++i) entry[1 + i] = static_cast<uint8_t>(bytes[i]);
  // Clears what the text leaves over: bytes 13 and 14 for an ISRC.
  for (size_t i = 1 + length; i < 15; ++i) entry[i] = 0;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }

}  // namespace

bool IsValidISRC(std::u16string_view text) {
  if (text.empty()) return true;
  if (text.size() != 12) return false;
  return std::all_of(text.begin(), text.begin() + 2, IsLetter) &&
         std::all_of(text.begin() + 2, text.begin() + 5,
                     [](char16_t c) { return IsLetter(c) || IsDigit(c); }) &&
         std::all_of(text.begin() + 5, text.end(), IsDigit);
}

bool IsValidMCN(std::u16string_view text) {
  return text.empty() || (text.size() == 13 && std::all_of(text.begin(), text.end(), IsDigit));
}

// Needs nine bytes. Five 6-bit characters begin at byte 1 and seven 4-bit digits at byte 5; 0x11 +
// 0x30 = 0x41 gives the letter A.
KWideString DecodeISRC(std::span<const uint8_t> frame) {
  const core::ByteView view(frame);
  const uint32_t letters = view.read<Be32>(1);
  const uint32_t digits = view.read<Be32>(5);
  std::u16string isrc;
  for (int i = 0; i < 5; ++i)
    isrc += static_cast<char16_t>(((letters >> (26 - 6 * i)) & 0x3F) + 0x30);
  for (int i = 0; i < 7; ++i)
    isrc += static_cast<char16_t>(((digits >> (28 - 4 * i)) & 0x0F) + 0x30);
  return isrc;
}

void SetISRC(WriteParametersCode& entry, const KWideString& isrc) { SetCode(entry, isrc, 12); }

void SetMCN(WriteParametersCode& entry, const KWideString& mcn) { SetCode(entry, mcn, 13); }

}  // namespace DrvLib
