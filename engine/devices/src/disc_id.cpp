/*
 * Identifies a disc by its first session and the contents of a few fixed sectors.
 */
#include "devices/disc_id.h"

#include <chrono>

#include "devices/medium_info.h"
#include "devices/mm_device.h"
#include "vxdata.h"

namespace DrvLib {

bool SingleDiscID::Equals(const IDiscID& other) const {
  // An id of another type gives null here and so compares unequal. The medium code takes no part.
  const auto* disc = dynamic_cast<const SingleDiscID*>(&other);
  return disc && disc->firstSession == firstSession && disc->blocks == blocks;
}

std::unique_ptr<SingleDiscID> MakeDiscID(MMDevice& device, uint8_t mediumCode,
                                         uint32_t firstSession, uint32_t lastSession) {
  auto id = std::make_unique<SingleDiscID>();
  id->mediumCode = mediumCode;
  id->firstSession = firstSession;
  if (lastSession == 0) return id;
  for (size_t i = 0; i < SingleDiscID::kSectors.size(); ++i) {
    // An unreadable sector does not fail the id: its block is zeroed, which also drops partly read
    // data, so the same failure gives the same block next time.
    if (!device.Read10(SingleDiscID::kSectors[i], 1, id->blocks[i])) id->blocks[i].fill(0);
  }
  return id;
}

std::unique_ptr<IDiscID> GetDiscID(MMDevice& device) {
  using namespace std::chrono_literals;
  if (!device.TestUnitReady(5000ms)) return nullptr;
  MediumInfo info;
  if (GetMediumInformation(device, info) != VX_OK) return nullptr;
  return MakeDiscID(device, info.type, static_cast<uint32_t>(info.firstSession),
                    static_cast<uint32_t>(info.lastSession));
}

}  // namespace DrvLib
