/*
 * Lists the speeds offered for each family and picks the write speed nearest to a request.
 */
#include "speeds.h"

#include <climits>
#include <cstdlib>

namespace platform::simulator {
namespace {
// 1x is 176.4 kB/s for CD, 1385 for DVD, 4495 for BD.
constexpr uint16_t kCd[] = {8467, 4234, 2822};
constexpr uint16_t kDvd[] = {22160, 11080, 5540};
constexpr uint16_t kBd[] = {26970, 17980, 8990};
}  // namespace

std::span<const uint16_t> WriteSpeeds(Family family) {
  switch (family) {
    case Family::Dvd:
      return kDvd;
    case Family::Bd:
      return kBd;
    default:
      return kCd;
  }
}

uint16_t WriteSpeedFor(Family family, uint16_t requested) {
  uint16_t chosen = 0;
  int distance = INT32_MAX;
  for (const uint16_t speed : WriteSpeeds(family)) {  // fastest first: a tie keeps the slower
    const int off = std::abs(int{speed} - int{requested});
    // For DVD, 8310 is 2770 away from both 11080 and 5540; `<=` lets the later, slower 5540 win.
    // Requests beyond either end of the list get the speed at that end.
    if (off <= distance) {
      chosen = speed;
      distance = off;
    }
  }
  return chosen;
}

uint16_t MaxReadSpeed(Family family) {
  switch (family) {
    case Family::Dvd:
      return 22160;
    case Family::Bd:
      return 35960;
    default:
      return 8467;
  }
}

}  // namespace platform::simulator
