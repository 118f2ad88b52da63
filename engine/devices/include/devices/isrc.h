#pragma once
// ISRC and media catalogue numbers: their rules, read from the Q sub-channel and written into
// the write parameters page.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/wide_string.h"

namespace DrvLib {

// Empty, or 12 characters (ISO 3901): 2 letters A-Z, 3 letters A-Z or digits, 7 digits.
// Lower case is not valid.
bool IsValidISRC(std::u16string_view text);
// Empty, or 13 digits (UPC/EAN).
bool IsValidMCN(std::u16string_view text);

// The 12 ISRC characters of a Q sub-channel ISRC frame (IEC 908 / MMC-6 6.29.3.4): five
// characters of six bits each from the big-endian word at frame byte 1, then seven digits of
// four bits each from the word at byte 5. A frame shorter than 9 bytes throws.
KWideString DecodeISRC(std::span<const uint8_t> frame);

// One 16-byte ISRC or catalogue number entry of the write parameters page.
using WriteParametersCode = std::array<uint8_t, 16>;
// Valid bit and the 12 characters; any other length throws KException VX_GENERAL_ERROR.
void SetISRC(WriteParametersCode& entry, const KWideString& isrc);
// Valid bit and the 13 digits; any other length throws KException VX_GENERAL_ERROR.
void SetMCN(WriteParametersCode& entry, const KWideString& mcn);

}  // namespace DrvLib
