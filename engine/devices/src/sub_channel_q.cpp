/*
 * Builds and reads the Q channel frames that tell a position on the disc. MakePositionQ fills the
 * fields in BCD and seals them with the CRC; DecodeQPosition takes back just the track and index.
 */
#include "devices/sub_channel_q.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>

#include "core/crc16.h"
#include "core/msf_time.h"
#include "devices/bcd.h"

namespace DrvLib {
namespace {

using QBytes = std::array<uint8_t, sizeof(QPositionData)>;

// ECMA-130 22.3.6: the CRC covers CONTROL, ADR and the Q data, and is recorded inverted.
uint16_t QCrcOf(std::span<const uint8_t> frame) {
  return static_cast<uint16_t>(~UpdateCRC16(0, frame.first(offsetof(QPositionData, crc))));
}

// The time is passed by value, so the conversion to BCD leaves the caller's copy alone.
void PutMSF(uint8_t (&out)[3], MSFTime time) {
  time.ToBCD();
  out[0] = time.minute;
  out[1] = time.second;
  out[2] = time.frame;
}

}  // namespace

QFrame MakePositionQ(uint8_t control, uint8_t track, uint8_t index, int32_t trackStart,
                     int32_t address) {
  QPositionData q{};
  q.controlAdr = static_cast<uint8_t>(control << 4 | QAdr::kPosition);
  q.track = track == kLeadOutTrack ? kLeadOutTrack : ToBCD(track).value_or(0);
  q.index = ToBCD(index).value_or(0);
  // In a pre-gap the address lies before the track's start and the time counts down to it: 10
  // sectors ahead gives 10 frames.
  PutMSF(q.relative, MSFTime(std::abs(address - trackStart), 0));
  PutMSF(q.absolute, MSFTime(address, 150));
  // The CRC is taken over the other fields, so they must be final by now.
  q.crc = QCrcOf(std::bit_cast<QBytes>(q));
  const auto bytes = std::bit_cast<QBytes>(q);
  QFrame frame{};
  std::copy(bytes.begin(), bytes.end(), frame.begin());
  return frame;
}

std::optional<QPosition> DecodeQPosition(std::span<const uint8_t, kQFrameSize> frame) {
  if (QAdrOf(frame) != QAdr::kPosition) return std::nullopt;
  const auto index = FromBCD(frame[2]);
  if (!index) return std::nullopt;
  // The lead-out mark is no BCD number and has to be caught before FromBCD.
  if (frame[1] == kLeadOutTrack) return QPosition{kLeadOutTrack, *index};
  const auto track = FromBCD(frame[1]);
  if (!track) return std::nullopt;
  return QPosition{*track, *index};
}

}  // namespace DrvLib
