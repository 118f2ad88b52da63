#pragma once
// The character rules of the names that the file-system builders write, and the copies of
// text into fixed-width fields of disc structures. A character that a name cannot hold
// becomes "_": one "_" for a character, so a surrogate pair gives one; a lone surrogate (a
// host name byte that was not UTF-8) is no character at all and becomes "_" everywhere.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/wide_string.h"

namespace FileSys {

// ECMA-119 d-characters and the full stop: A-Z, 0-9, "_" and "."; with `keepCase` also
// a-z. Without it the name is upper-cased first.
KWideString BuildISOName(std::u16string_view name, bool keepCase);
// Joliet: every control and every character of kJolietReplacedChars (core/name_tables.h)
// becomes "_".
KWideString BuildJolietName(std::u16string_view name);
// Rock Ridge: ASCII only, then the Joliet rule.
KWideString BuildRockRidgeName(std::u16string_view name);
// UDF: without `keepUnicode` ASCII only; then every control and every character of
// kUdfReplacedChars becomes "_".
KWideString BuildUDFName(std::u16string_view name, bool keepUnicode);

}  // namespace FileSys

// Every character above U+007F becomes "_".
KWideString ReplaceNonAscii(std::u16string_view text);

// The text as Windows-1252 bytes (a character without a byte there becomes "_"), cut to the
// field and padded with blanks (0x20) to its end, as ECMA-119 a- and d-character fields are.
// Returns the number of text bytes copied.
size_t CopyPaddedAnsi(std::u16string_view text, std::span<uint8_t> field);

// The text as UTF-16 big-endian, as many whole characters as fit (a surrogate pair is never
// split); the rest of the field is left as it is. Returns the number of bytes written.
size_t CopyUCS2BigEndian(std::u16string_view text, std::span<uint8_t> field);
