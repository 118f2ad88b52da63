/*
 * Packs a Sense into fixed-format bytes, marking the information and progress fields valid only
 * when those values are present.
 */
#include "sense.h"

namespace platform::simulator {

FixedSense Encode(const Sense& s) {
  FixedSense f{};
  f.responseCode = static_cast<uint8_t>(s.deferred ? 0x71 : 0x70);
  if (s.information) {
    f.responseCode |= 0x80;
    f.information.Set(static_cast<uint32_t>(*s.information));
  }
  f.key = s.key;
  // 18 - 8 = 10 bytes follow this field.
  f.additionalLength = sizeof(FixedSense) - 8;
  f.asc = s.asc;
  f.ascq = s.ascq;
  if (s.progress) {
    f.senseKeySpecific[0] = 0x80;
    f.senseKeySpecific[1] = static_cast<uint8_t>(*s.progress >> 8);
    f.senseKeySpecific[2] = static_cast<uint8_t>(*s.progress);
  }
  return f;
}

}  // namespace platform::simulator
