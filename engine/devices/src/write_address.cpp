/*
 * Answers questions about the disc in a drive: where the next write goes, where lead-in and
 * lead-out lie, which addresses its table of contents lists and whether it is written. The lookups
 * put a MediumQuery on the stack and turn a failed read into a result code or false. The next
 * writable address is also worked out for a group of devices, which must agree on it. The busy
 * test sends no query and judges the status left by the last command.
 */
#include "devices/write_address.h"

#include <array>
#include <chrono>
#include <optional>

#include "devices/device_result.h"
#include "devices/medium_type.h"
#include "medium_query.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace std::chrono_literals;

// The low three bytes are taken from high to low and the top byte is ignored: 0x004F3B1A gives
// MSFTime(79, 59, 26).
MSFTime FromAddress(uint32_t msf) {
  return MSFTime(static_cast<uint8_t>(msf >> 16), static_cast<uint8_t>(msf >> 8),
                 static_cast<uint8_t>(msf));
}

int32_t SingleNextWritableAddress(MMDevice& device, uint32_t& address, ILogger& log) {
  device.WaitForReady(10000ms, 500ms);
  MediumQuery q(device);
  const uint8_t code = q.Code();
  if (IsWrittenInPlace(code)) {
    // A session goes behind what the file system holds: a DVD-RW in restricted overwrite too,
    // whose one track spans what was formatted (often the whole disc), not only what is used.
    const auto& disc = q.DiscInformation();
    if (!disc) return DeviceSenseToResultCode(device);
    // An empty disc has no session to go behind, so writing starts at 0.
    if (disc->DiscStatus() == VX_MEDIUM_STATUS_EMPTY) {
      address = 0;
      return VX_OK;
    }
    return query::InPlaceSessionStart(q, address);
  } else if (const auto track = q.TrackInfo(q.TrackCount() + 1u)) {
    // Without this flag the address field of the track record has no meaning, so it must be tested
    // before the address is used.
    if (!track->NextWritableAddressValid()) {
      log.Line(1,
               u"Unable to get next writable address: NWA_V flag is not set in TDB for last "
               u"track.");
      return VX_NEXT_WRITABLE_ADDRESS_ERROR;
    }
    address = track->nextWritableAddress;
    return VX_OK;
  }
  log.Line(1, u"Unable to read last track information. Device reported error: " +
                  device.GetSenseCode().ToText());
  address = 0;
  return VX_NEXT_WRITABLE_ADDRESS_ERROR;
}

// Returns the number by value, since the query that read the record ends with this function.
std::optional<uint32_t> LeadAddress(MMDevice& device, bool leadOut) {
  MediumQuery q(device);
  const auto& disc = q.DiscInformation();
  if (!disc) return std::nullopt;
  return leadOut ? disc->lastPossibleLeadOutStart : disc->lastSessionLeadInStart;
}

}  // namespace

// Each device answers into a local, and the caller's address is set only after the loop: 5000 and
// 5000 give 5000, while 5000 and 6000 give the differing-discs code and leave the address alone.
int32_t GetNextWritableAddress(MMDevice& device, uint32_t& address, ILogger& log) {
  auto* multi = dynamic_cast<IMultiDevice*>(&device);
  if (!multi) return SingleNextWritableAddress(device, address, log);
  std::optional<uint32_t> agreed;
  for (size_t i = 0; i < multi->GetCount(); ++i) {
    uint32_t own = 0;
    const int32_t result = SingleNextWritableAddress(multi->GetDevice(i), own, log);
    if (result != VX_OK) return result;
    if (agreed && own != *agreed) {
      return SenseToResultCode({0, Sense::kAscEngine, Sense::kAscqDiscsDiffer});
    }
    agreed = own;
  }
  if (agreed) address = *agreed;
  return VX_OK;
}

// The location is written only on success, so after false it holds what the caller put there.
bool GetLeadOutLocation(MMDevice& device, MSFTime& location) {
  const auto msf = LeadAddress(device, true);
  if (msf) location = FromAddress(*msf);
  return msf.has_value();
}

bool GetLeadInLocation(MMDevice& device, MSFTime& location) {
  const auto msf = LeadAddress(device, false);
  if (msf) location = FromAddress(*msf);
  return msf.has_value();
}

// Addresses are appended without clearing the vector. The descriptors start at bytes 4, 12, 20 and
// so on, with the address in the last four bytes of each, so the reads are at 8, 16, 24.
int32_t GetTOCAddresses(MMDevice& device, std::vector<uint32_t>& addresses) {
  MediumQuery q(device);
  std::array<uint8_t, kFullToc> buffer{};
  const auto toc = q.Toc(0, buffer, false);
  if (!toc) return DeviceSenseToResultCode(device);
  // Descriptors of 8 bytes after the 4-byte header, as many as the answer holds.
  for (size_t at = 4; toc->Holds(at, 8); at += 8) addresses.push_back(toc->read<Be32>(at + 4));
  return VX_OK;
}

int32_t IsDiscNotEmpty(MMDevice& device, bool* notEmpty) {
  if (!notEmpty) return VX_GENERAL_ERROR;
  MediumQuery q(device);
  const auto& disc = q.DiscInformation();
  if (!disc) return DeviceSenseToResultCode(device);
  *notEmpty = disc->DiscStatus() != VX_MEDIUM_STATUS_EMPTY;
  return VX_OK;
}

// Must be asked before another command replaces the status. A non-zero host status rules out busy,
// even when the SCSI status says so.
bool IsDeviceBusy(const MMDevice& device) {
  const CommandStatus status = device.GetLastCommandStatus();
  return status.completion == CommandStatus::kFailed && status.hostStatus == 0 &&
         status.scsiStatus == CommandStatus::kScsiBusy;
}

}  // namespace DrvLib
