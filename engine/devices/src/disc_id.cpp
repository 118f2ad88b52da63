#include "devices/disc_id.h"

#include "devices/mm_device.h"

namespace DrvLib {

bool SingleDiscID::Equals(const IDiscID& other) const {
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
    if (!device.Read10(SingleDiscID::kSectors[i], 1, id->blocks[i])) id->blocks[i].fill(0);
  }
  return id;
}

}  // namespace DrvLib
