#pragma once
// Two-digit binary-coded decimal, in which CD sub-channel Q and the session-at-once cue sheet
// carry track and index numbers (ECMA-130 22.3.3, MMC-6 6.33.3.16).
#include <cstdint>
#include <optional>

namespace DrvLib {

// The value of a BCD byte; nothing when a nibble is above 9.
std::optional<uint8_t> FromBCD(uint8_t bcd);
// The BCD byte of 0-99; nothing for a larger value.
std::optional<uint8_t> ToBCD(uint8_t value);

}  // namespace DrvLib
