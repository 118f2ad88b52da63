#pragma once
// The formatted Q sub-channel frame that READ CD returns with sub-channel selection 010b
// (MMC-6, READ CD): 16 bytes, CONTROL in the high and ADR in the low nibble of byte 0, then
// the Q data of the frame's mode as it is recorded (ECMA-130 22.3). The numbers of a mode-1
// frame (track, index and times) are BCD there, so track 10 arrives as 10h. Where no disc
// recorded them, position frames are made as a recorder would write them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/byte_order.h"

namespace DrvLib {

inline constexpr size_t kQFrameSize = 16;
using QFrame = std::array<uint8_t, kQFrameSize>;

// What a Q frame carries (ADR).
namespace QAdr {
inline constexpr uint8_t kPosition = 1;   // track, index and times
inline constexpr uint8_t kCatalogue = 2;  // the media catalogue number
inline constexpr uint8_t kISRC = 3;       // the track's ISRC
}  // namespace QAdr

// The track number that Q gives the lead-out (ECMA-130 22.3.3.2): AAh, not a BCD number.
inline constexpr uint8_t kLeadOutTrack = 0xAA;

inline uint8_t QAdrOf(std::span<const uint8_t, kQFrameSize> frame) { return frame[0] & 0x0F; }
inline uint8_t QControlOf(std::span<const uint8_t, kQFrameSize> frame) { return frame[0] >> 4; }

// ECMA-130 22.3.3: the twelve bytes of a position frame (ADR 1), numbers in BCD, ending with the
// CRC of 22.3.6 over the ten bytes before it, inverted.
struct QPositionData {
  uint8_t controlAdr;
  uint8_t track;
  uint8_t index;
  uint8_t relative[3];  // from the track's index 1; counting down through its pre-gap
  uint8_t zero;
  uint8_t absolute[3];  // the sector's address: 00:02:00 for sector 0
  Be16 crc;
};
static_assert(sizeof(QPositionData) == 12);

// The position frame of sector `address` of a track (1-99, or kLeadOutTrack) that starts at
// `trackStart`, with the track's CONTROL nibble and the sector's index (0-99).
QFrame MakePositionQ(uint8_t control, uint8_t track, uint8_t index, int32_t trackStart,
                     int32_t address);

// Where a position frame lies: its track and index as numbers.
struct QPosition {
  uint8_t track = 0;  // 1-99, or kLeadOutTrack
  uint8_t index = 0;  // 0-99
};
// The position of an ADR 1 frame; nothing for another ADR, or for a track or index that is
// no BCD number (a frame that says nothing reliable about where it lies).
std::optional<QPosition> DecodeQPosition(std::span<const uint8_t, kQFrameSize> frame);

}  // namespace DrvLib
