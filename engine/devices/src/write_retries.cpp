/*
 * Sorts a refused write into busy or write error, from the device's last status and sense code.
 */
#include "devices/write_retries.h"

#include "devices/write_address.h"

namespace DrvLib {

WriteRetries::Refusal WriteRetries::Classify(const MMDevice& device) {
  const SenseCode sense = device.GetSenseCode();
  // An asc of 0x00 carries no additional sense information, and counts as busy.
  const bool busy = IsDeviceBusy(device) || sense.asc == 0x00 || sense.asc == Sense::kAscNotReady;
  return busy ? Refusal::kBusy : Refusal::kWriteError;
}

}  // namespace DrvLib
