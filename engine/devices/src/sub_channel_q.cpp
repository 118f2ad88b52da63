#include "devices/sub_channel_q.h"

#include "devices/bcd.h"

namespace DrvLib {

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
