/*
 * Lists the machine's drives and makes device objects for them, reaching the hardware through the
 * two callables in access_. Scan opens and identifies the drives and fills records_; the lookups
 * and CreateDevice then work by index into that list, so they find nothing until a scan has run. A
 * created device gets its own copy of the record and shares ownership of the driver, through which
 * it can reopen its handle.
 */
#include "devices/sg_driver.h"

#include <algorithm>

#include "devices/sg_device.h"

namespace DrvLib {

// The shared_ptr made here is what lets CreateDevice call shared_from_this.
std::shared_ptr<SGDriver> SGDriver::Create(ILogger& log, DriveAccess access) {
  return std::make_shared<SGDriver>(Token{}, log, std::move(access));
}

std::unique_ptr<platform::scsi::Device> SGDriver::Open(
    const platform::scsi::DriveInfo& drive) const {
  return access_.open ? access_.open(drive) : nullptr;
}

bool SGDriver::Scan() {
  using namespace std::chrono_literals;
  // Pointers handed out by GetRecord and GetDeviceRecord point into this vector, so a new scan
  // makes them invalid.
  records_.clear();
  const auto drives = access_.list ? access_.list() : std::vector<platform::scsi::DriveInfo>{};
  for (const auto& drive : drives) {
    auto device = Open(drive);
    if (!device) continue;  // a drive that cannot be opened is not listed
    SGDeviceRecord record;
    record.drive = drive;
    // Standard INQUIRY (SPC-4 6.6): 56 bytes hold the identification strings.
    constexpr uint8_t kInquiryLength = 56;
    platform::scsi::Command inquiry;
    inquiry.cdb = {0x12, 0, 0, 0, kInquiryLength, 0};
    inquiry.cdbLength = 6;
    inquiry.direction = platform::scsi::Direction::In;
    inquiry.data = std::span(record.inquiry).first(kInquiryLength);
    inquiry.timeout = 5000ms;
    const auto reply = device->Execute(inquiry);
    if (!reply.Good()) continue;  // no INQUIRY answer: not a drive we can use
    // A drive may answer with less than was asked for. After 36 of 56 bytes, everything from byte
    // 36 on is zeroed and the strings are taken from the first 36.
    const size_t received = std::min<size_t>(reply.transferred, kInquiryLength);
    std::fill(record.inquiry.begin() + static_cast<std::ptrdiff_t>(received), record.inquiry.end(),
              0);
    record.identity.SetInquiryStrings(std::span(record.inquiry).first(received));
    record.identity.displayName = KWideString(static_cast<char16_t>(drive.letter)) + u":";
    // The identity stores single bytes; clamping turns -1 into 0 and 300 into 255 where a bare
    // cast would wrap.
    const auto byte = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    record.identity.hostAdapter = byte(drive.host);
    record.identity.target = byte(drive.target);
    record.identity.lun = byte(drive.lun);
    records_.push_back(std::move(record));
  }
  // Indexes follow the drive letter, and drives with equal letters keep the order in which they
  // were listed.
  std::stable_sort(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
    return a.identity.displayName[0] < b.identity.displayName[0];
  });
  return true;
}

const SGDeviceRecord* SGDriver::GetRecord(size_t index) const {
  return index < records_.size() ? &records_[index] : nullptr;
}

const DeviceIdentity* SGDriver::GetDeviceRecord(size_t index) const {
  const auto* record = GetRecord(index);
  return record ? &record->identity : nullptr;
}

std::unique_ptr<MMDevice> SGDriver::CreateDevice(size_t index) {
  const auto* record = GetRecord(index);
  if (!record) return nullptr;
  auto open = Open(record->drive);
  if (!open) return nullptr;
  return std::make_unique<SGDevice>(std::static_pointer_cast<SGDriver>(shared_from_this()), *record,
                                    std::move(open), log_);
}

KWideString SGDriver::GetDeviceName(const MMDevice& device) const {
  const auto* sg = dynamic_cast<const SGDevice*>(&device);
  return sg ? sg->GetIdentity().displayName : KWideString();
}

}  // namespace DrvLib
