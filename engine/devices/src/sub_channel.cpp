/*
 * Converts sub-channel data between its packed form, where each channel's 96 bits lie together in
 * 12 bytes, and its raw form, where each of 96 bytes carries one bit of all eight channels.
 * MakeSubChannel builds raw data from P and Q, QFrameOf takes Q back out, and PutSubChannel writes
 * raw data in the layout a selection asks for.
 */
#include "devices/sub_channel.h"

#include <algorithm>

namespace DrvLib {
namespace {

constexpr size_t kChannelBytes = kRawSubChannelSize / 8;  // 96 bits
constexpr uint8_t kPBit = 0x80;
constexpr uint8_t kQBit = 0x40;
constexpr uint8_t kRWBits = 0x3F;

}  // namespace

// A known selection without data gives 0, while an unknown one gives nullopt, so callers must not
// treat the two alike.
std::optional<size_t> SubChannelBytes(uint8_t selection) {
  switch (selection) {
    case SubChannelSelection::kNone:
      return 0;
    case SubChannelSelection::kRaw:
    case SubChannelSelection::kRWSymbols:
      return kRawSubChannelSize;
    case SubChannelSelection::kFormattedQ:
      return kQFrameSize;
    default:
      return std::nullopt;
  }
}

RawSubChannel InterleaveChannels(std::span<const uint8_t, kRawSubChannelSize> channels) {
  RawSubChannel raw{};
  for (size_t bit = 0; bit < kRawSubChannelSize; ++bit) {
    for (size_t channel = 0; channel < 8; ++channel) {
      // Bits are taken from the highest down. For channel 1 and bit 9 this reads byte 12 + 1 = 13,
      // tests its bit 6 and sets 0x40 in raw[9].
      const uint8_t byte = channels[channel * kChannelBytes + bit / 8];
      if ((byte >> (7 - bit % 8)) & 1) raw[bit] |= static_cast<uint8_t>(kPBit >> channel);
    }
  }
  return raw;
}

RawSubChannel MakeSubChannel(bool p, std::span<const uint8_t, kQFrameSize> q) {
  std::array<uint8_t, kRawSubChannelSize> channels{};
  if (p) std::fill_n(channels.begin(), kChannelBytes, uint8_t{0xFF});
  std::copy_n(q.begin(), kChannelBytes, channels.begin() + kChannelBytes);
  return InterleaveChannels(channels);
}

QFrame QFrameOf(std::span<const uint8_t, kRawSubChannelSize> raw) {
  QFrame q{};
  for (size_t bit = 0; bit < kRawSubChannelSize; ++bit) {
    if (raw[bit] & kQBit) q[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
  }
  return q;
}

// The caller sizes `out` beforehand, as SubChannelBytes tells for the same selection; nothing here
// checks it.
void PutSubChannel(std::span<const uint8_t, kRawSubChannelSize> raw, uint8_t selection,
                   std::span<uint8_t> out) {
  switch (selection) {
    case SubChannelSelection::kRaw:
      std::copy(raw.begin(), raw.end(), out.begin());
      break;
    case SubChannelSelection::kFormattedQ: {
      const QFrame q = QFrameOf(raw);
      std::copy(q.begin(), q.end(), out.begin());
      break;
    }
    case SubChannelSelection::kRWSymbols:
      std::transform(raw.begin(), raw.end(), out.begin(),
                     [](uint8_t b) { return static_cast<uint8_t>(b & kRWBits); });
      break;
    default:
      break;
  }
}

}  // namespace DrvLib
