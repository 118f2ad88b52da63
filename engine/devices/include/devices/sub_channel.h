#pragma once
// The sub-channel of a CD sector (ECMA-130 22): eight channels P to W of 96 bits each. READ CD
// (MMC-6 6.18) returns it in the form its byte 10 selects: raw, 96 bytes of which byte i
// holds bit i of P in bit 7, of Q in bit 6 and the i-th R-W symbol in bits 5-0; the Q channel
// alone as a formatted frame; or the 96 R-W symbols.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "devices/sub_channel_q.h"

namespace DrvLib {

inline constexpr size_t kRawSubChannelSize = 96;
using RawSubChannel = std::array<uint8_t, kRawSubChannelSize>;

// READ CD byte 10, bits 0-2.
namespace SubChannelSelection {
inline constexpr uint8_t kNone = 0;
inline constexpr uint8_t kRaw = 1;         // raw P-W
inline constexpr uint8_t kFormattedQ = 2;  // a QFrame
inline constexpr uint8_t kRWSymbols = 4;   // R-W, one symbol a byte
inline constexpr uint8_t kMask = 0x07;
}  // namespace SubChannelSelection

// The bytes that a selection adds to each sector; nothing for one that MMC reserves.
std::optional<size_t> SubChannelBytes(uint8_t selection);

// From the eight channels one after another, 12 bytes each, P first.
RawSubChannel InterleaveChannels(std::span<const uint8_t, kRawSubChannelSize> channels);
// P set or clear through the whole sector, Q from the first 12 bytes of `q`, R-W zero.
RawSubChannel MakeSubChannel(bool p, std::span<const uint8_t, kQFrameSize> q);
// The Q channel as a formatted frame: its 12 bytes and four zero bytes.
QFrame QFrameOf(std::span<const uint8_t, kRawSubChannelSize> raw);

// Writes `raw` in the form of `selection` (SubChannelBytes of it) to `out`.
void PutSubChannel(std::span<const uint8_t, kRawSubChannelSize> raw, uint8_t selection,
                   std::span<uint8_t> out);

}  // namespace DrvLib
