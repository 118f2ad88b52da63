#pragma once
// The formatted Q sub-channel frame that READ CD returns with sub-channel selection 010b
// (MMC-6, READ CD): 16 bytes, CONTROL in the high and ADR in the low nibble of byte 0, then
// the Q data of the frame's mode as it is recorded (ECMA-130 22.3). The numbers of a mode-1
// frame (track, index and times) are BCD there, so track 10 arrives as 10h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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

// Where a position frame lies: its track and index as numbers.
struct QPosition {
  uint8_t track = 0;  // 1-99, or kLeadOutTrack
  uint8_t index = 0;  // 0-99
};
// The position of an ADR 1 frame; nothing for another ADR, or for a track or index that is
// no BCD number (a frame that says nothing reliable about where it lies).
std::optional<QPosition> DecodeQPosition(std::span<const uint8_t, kQFrameSize> frame);

}  // namespace DrvLib
