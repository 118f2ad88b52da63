#pragma once
// Where the next data goes, and the disc's lead-in, lead-out and TOC addresses.
#include <cstdint>
#include <vector>

#include "core/logger.h"
#include "core/msf_time.h"
#include "devices/mm_device.h"

namespace DrvLib {

// The address the next write starts at. On media written in place it is the end of the file
// system. Several recorders driven as one must agree (else 457, "the discs are not identical"); one
// without any recorder answers VX_OK and leaves `address`. VX_NEXT_WRITABLE_ADDRESS_ERROR, with a
// line in `log`, when the drive cannot tell.
int32_t GetNextWritableAddress(MMDevice& device, uint32_t& address, ILogger& log);

// The last possible start of the lead-out, and the start of the last session's lead-in, as the
// disc information gives them.
bool GetLeadOutLocation(MMDevice& device, MSFTime& location);
bool GetLeadInLocation(MMDevice& device, MSFTime& location);

// Appends the start of every track of the TOC and of the lead-out.
int32_t GetTOCAddresses(MMDevice& device, std::vector<uint32_t>& addresses);

// Whether the disc holds anything: VX_GENERAL_ERROR for a null `notEmpty`.
int32_t IsDiscNotEmpty(MMDevice& device, bool* notEmpty);

// The last command came back BUSY: worth trying again.
bool IsDeviceBusy(const MMDevice& device);

}  // namespace DrvLib
