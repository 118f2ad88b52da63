#pragma once
// How much a disc holds, uses and has free, in bytes of 2048-byte data sectors: the one
// reckoning that every tool shows and checks against, from the engine's medium record. A disc
// that can take more has what it cannot take any longer as used, so that used and free make
// its capacity (on a CD of several sessions, the lead-ins and lead-outs between them count as
// used); a closed disc has nothing free and uses what it holds. A disc written in place always
// takes more: what its file system holds is used, the rest free.
#include <cstdint>

#include "framework/sdk/sdk_types.h"

namespace recorder {

struct DiscSpace {
  double capacityBytes = 0;
  double usedBytes = 0;
  double freeBytes = 0;

  // Whether an image of `imageBytes` in sectors of `sectorBytes` (2048 for an ISO image, 2352
  // for a CD's whole sectors) fits what is free: its sectors, not its bytes, take the room.
  bool Holds(int64_t imageBytes, int sectorBytes = kDataSectorBytes) const;

  static constexpr int kDataSectorBytes = 2048;
};

DiscSpace SpaceOf(const framework::sdk::TMediumInfo& medium);

// Bytes as the whole MB every tool shows: cut, never rounded up, so that no tool tells more
// room than there is.
int64_t WholeMiB(double bytes);

}  // namespace recorder
