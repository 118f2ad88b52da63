/*
 * Converts numbers 0 to 99 to BCD bytes and back: 42 becomes 42h, while 1Ah is refused for units
 * of 10.
 */
#include "devices/bcd.h"

namespace DrvLib {

std::optional<uint8_t> FromBCD(uint8_t bcd) {
  const uint8_t tens = bcd >> 4;
  const uint8_t units = bcd & 0x0F;
  if (tens > 9 || units > 9) return std::nullopt;
  return static_cast<uint8_t>(tens * 10 + units);
}

std::optional<uint8_t> ToBCD(uint8_t value) {
  if (value > 99) return std::nullopt;
  return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

}  // namespace DrvLib
