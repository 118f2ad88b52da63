#pragma once
// Text conversions between the engine's UTF-16 and the byte forms the outside world uses:
// standard UTF-8, Windows-1252 for bytes on a disc, and host paths, which are UTF-8 by
// convention but may hold any bytes.
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// Standard UTF-8 (RFC 3629). Invalid or truncated sequences, overlong forms and encoded
// surrogates each decode to U+FFFD; code points above U+FFFF become surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view bytes);
// A lone surrogate encodes as U+FFFD; a pair as one four-byte sequence.
std::string Utf16ToUtf8(std::u16string_view text);
bool IsValidUtf8(std::string_view bytes);

// Windows-1252. Its five unassigned bytes map to the C1 controls of the same value.
std::u16string Cp1252ToUtf16(std::string_view bytes);
// Nothing when a character has no Windows-1252 byte.
std::optional<std::string> Utf16ToCp1252(std::u16string_view text);
bool IsCp1252Char(char16_t c);

// Host paths and names survive a round trip through UTF-16 even when they are not UTF-8:
// each byte of an invalid sequence travels as the lone surrogate U+DC00 + byte.
std::u16string HostToUtf16(std::string_view bytes);
std::string Utf16ToHost(std::u16string_view text);

// A host text file: UTF-8 (an optional byte-order mark is dropped), else Windows-1252.
std::u16string DecodeHostText(std::string_view bytes);

// Simple one-to-one case mapping for Latin, Greek and Cyrillic letters; other units unchanged.
// Names are compared and hashed unit by unit through it, so ASCII is mapped inline.
char16_t ToUpperBeyondAscii(char16_t c);
inline char16_t ToUpper(char16_t c) {
  if (c < 0x80) return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
  return ToUpperBeyondAscii(c);
}
char16_t ToLower(char16_t c);
// The white space of the wide classification: tab to carriage return, blank and the
// Unicode spaces of the Basic Multilingual Plane.
bool IsSpace(char16_t c);

}  // namespace platform::text
