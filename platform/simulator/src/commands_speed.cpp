// Speeds: SET CD SPEED (MMC-5 6.37), SET STREAMING (6.39) and SET READ AHEAD (6.38). The drive
// keeps what it was asked for and reports the speed of its own that the request comes to; it
// writes as fast at any speed.
#include <algorithm>

#include "commands.h"

namespace platform::simulator {
namespace {

// MMC-5 Table 619: a performance descriptor.
struct PerformanceDescriptor {
  uint8_t flags;
  uint8_t reserved[3];
  Be32 startLba, endLba, readSize, readTime, writeSize, writeTime;
};
static_assert(sizeof(PerformanceDescriptor) == 28);

uint16_t Rate(uint64_t kilobytes, uint64_t milliseconds) {
  if (milliseconds == 0) return 0xFFFF;
  return static_cast<uint16_t>(std::min<uint64_t>(kilobytes * 1000 / milliseconds, 0xFFFF));
}

}  // namespace

Outcome SetCdSpeed(Context& c) {
  c.drive.readSpeed = static_cast<uint16_t>(Cdb16(c.c(), 2));
  c.drive.writeSpeed = static_cast<uint16_t>(Cdb16(c.c(), 4));
  return std::nullopt;
}

Outcome SetStreaming(Context& c) {
  const size_t length = Cdb16(c.c(), 9);
  if (!c.OutIs(length)) return sense::kInvalidFieldInCdb;
  if (c.cdb[8] != 0) return sense::kInvalidFieldInCdb;  // performance descriptors only
  if (length != sizeof(PerformanceDescriptor)) return sense::kParameterLengthError;
  const auto p = View(c.out).read<PerformanceDescriptor>(0);
  if (p.endLba.Get() < p.startLba.Get()) return sense::kInvalidFieldInParameters;
  c.drive.readSpeed = Rate(p.readSize.Get(), p.readTime.Get());
  c.drive.writeSpeed = Rate(p.writeSize.Get(), p.writeTime.Get());
  return std::nullopt;
}

Outcome SetReadAhead(Context&) { return std::nullopt; }

}  // namespace platform::simulator
