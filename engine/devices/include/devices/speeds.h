#pragma once
// Drive speeds in KB/s. Drives round their speeds differently, so speeds within 2 KB/s of
// each other are the same speed.
#include <cstdint>
#include <set>

namespace DrvLib {

constexpr uint32_t SpeedDistance(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }
constexpr bool SpeedEqual(uint32_t a, uint32_t b) { return SpeedDistance(a, b) <= 2; }
constexpr bool SpeedNotEqual(uint32_t a, uint32_t b) { return SpeedDistance(a, b) >= 3; }
constexpr bool SpeedLess(uint32_t a, uint32_t b) { return a < b && b - a >= 3; }
constexpr bool SpeedGreater(uint32_t a, uint32_t b) { return a > b && a - b >= 3; }
constexpr bool SpeedGreaterOrEqual(uint32_t a, uint32_t b) { return a > b || SpeedEqual(a, b); }

// Fastest first; speeds within 2 KB/s of an entry are that entry.
struct FastestFirst {
  bool operator()(uint32_t a, uint32_t b) const { return SpeedGreater(a, b); }
};
using SpeedSet = std::set<uint32_t, FastestFirst>;

// A speed argument that asks for the drive's maximum: 0, and -1 as callers of the C interface
// pass it.
inline constexpr uint32_t kSpeedMaximumRequest = 0xFFFFFFFFu;
constexpr bool IsMaximumSpeedRequest(uint32_t speed) {
  return speed == 0 || speed == kSpeedMaximumRequest;
}

}  // namespace DrvLib
