#include "devices/disc_id.h"

namespace DrvLib {

bool SingleDiscID::Equals(const IDiscID& other) const {
  const auto* disc = dynamic_cast<const SingleDiscID*>(&other);
  return disc && disc->firstSession == firstSession && disc->blocks == blocks;
}

}  // namespace DrvLib
