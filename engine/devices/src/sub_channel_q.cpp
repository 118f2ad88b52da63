#include "devices/sub_channel_q.h"

namespace DrvLib {

std::optional<uint8_t> FromBCD(uint8_t bcd) {
  const uint8_t tens = bcd >> 4;
  const uint8_t units = bcd & 0x0F;
  if (tens > 9 || units > 9) return std::nullopt;
  return static_cast<uint8_t>(tens * 10 + units);
}

std::optional<QPosition> DecodeQPosition(std::span<const uint8_t, kQFrameSize> frame) {
  if (QAdrOf(frame) != QAdr::kPosition) return std::nullopt;
  const auto index = FromBCD(frame[2]);
  if (!index) return std::nullopt;
  if (frame[1] == kLeadOutTrack) return QPosition{kLeadOutTrack, *index};
  const auto track = FromBCD(frame[1]);
  if (!track) return std::nullopt;
  return QPosition{*track, *index};
}

}  // namespace DrvLib
