/*
 * Works out a disc's capacity, used and free bytes from the engine's medium data, and tests
 * whether an image fits by counting whole sectors.
 */
#include "recorder/disc_space.h"

#include <algorithm>
#include <cmath>

#include "recorder/medium_rules.h"

namespace recorder {

using framework::sdk::TMediumStatus;

bool DiscSpace::Holds(int64_t imageBytes, int sectorBytes) const {
  if (imageBytes <= 0 || sectorBytes <= 0) return true;
  // Rounds up, so 2049 bytes in sectors of 2048 need 2 sectors. Each sector is then charged at
  // kDataSectorBytes, whatever its size in the image.
  const int64_t sectors = (imageBytes + sectorBytes - 1) / sectorBytes;
  return static_cast<double>(sectors) * kDataSectorBytes <= freeBytes;
}

int64_t WholeMiB(double bytes) { return static_cast<int64_t>(std::floor(bytes / 1048576.0)); }

DiscSpace SpaceOf(const framework::sdk::TMediumInfo& medium) {
  DiscSpace space;
  space.capacityBytes = std::max(0.0, medium.MediumSize);
  // A completed disc takes nothing more, so freeBytes keeps its initial value here. Media written
  // in place go on to the reported free size.
  if (medium.MediumStatus == TMediumStatus::mtCompleteDisk &&
      !IsWrittenInPlace(medium.MediumTypeCode)) {
    space.usedBytes = std::clamp(medium.MediumUsedSize, 0.0, space.capacityBytes);
    return space;
  }
  // The clamp keeps usedBytes from going negative: with capacity 100 and a reported 120 free, free
  // is 100 and used 0.
  space.freeBytes = std::clamp(medium.MediumFreeSize, 0.0, space.capacityBytes);
  space.usedBytes = space.capacityBytes - space.freeBytes;
  return space;
}

}  // namespace recorder
