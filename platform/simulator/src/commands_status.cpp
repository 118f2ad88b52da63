// Whether the drive is ready, what it is, and its tray (SPC-3 6.4, 6.27, 6.33; MMC-5 6.6,
// 6.11, 6.39).
#include <cstring>

#include "commands.h"

namespace platform::simulator {
namespace {

// SPC-3 6.4.2: standard INQUIRY data.
struct StandardInquiry {
  uint8_t peripheral = 0x05;  // CD/DVD device
  uint8_t removable = 0x80;
  uint8_t version = 0x05;  // SPC-3
  uint8_t responseFormat = 0x02;
  uint8_t additionalLength = 31;
  uint8_t flags[3]{};
  char vendor[8];
  char product[16];
  char revision[4];
};
static_assert(sizeof(StandardInquiry) == 36);

// The product says that the drive is simulated.
constexpr char kVendor[] = "QUILLMRE";
constexpr char kProduct[] = "SIMULATED REC   ";
constexpr char kRevision[] = "1.00";

// MMC-5 Table 147: the media class's event descriptor.
struct MediaEventDescriptor {
  uint8_t eventCode;
  uint8_t mediaStatus;  // bit 1: present; bit 0: tray open
  uint8_t startSlot;
  uint8_t endSlot;
};

std::string SerialNumber(const std::string& folder) {
  const auto slash = folder.rfind('/');
  std::string name = folder.substr(slash == std::string::npos ? 0 : slash + 1);
  for (auto& ch : name)
    if (ch < 0x20 || ch > 0x7E) ch = '_';
  // The end of the name is what tells drives apart.
  return name.substr(name.size() > 20 ? name.size() - 20 : 0);
}

}  // namespace

Outcome TestUnitReady(Context& c) {
  if (c.drive.operation) return c.drive.InProgress();
  if (!c.drive.MediumPresent()) return c.drive.NoMedium();
  return std::nullopt;
}

Outcome RequestSense(Context& c) {
  auto& d = c.drive;
  c.allocation = c.cdb[4];
  Sense s = sense::kNone;
  if (d.deferred) {
    s = *d.deferred;
    d.deferred.reset();
  } else if (d.operation) {
    s = d.InProgress();
  } else if (!d.MediumPresent()) {
    s = d.NoMedium();
  }
  c.in.Append(Encode(s));
  return std::nullopt;
}

Outcome Inquiry(Context& c) {
  const bool vpd = c.cdb[1] & 1;
  const uint8_t page = c.cdb[2];
  c.allocation = Cdb16(c.c(), 3);
  if (!vpd) {
    if (page != 0) return sense::kInvalidFieldInCdb;
    StandardInquiry inquiry;
    std::memcpy(inquiry.vendor, kVendor, 8);
    std::memcpy(inquiry.product, kProduct, 16);
    std::memcpy(inquiry.revision, kRevision, 4);
    c.in.Append(inquiry);
    return std::nullopt;
  }
  // SPC-3 7.6: the supported pages and the unit serial number.
  switch (page) {
    case 0x00:
      for (const uint8_t b : {0x05, 0x00, 0x00, 0x02, 0x00, 0x80}) c.in.Put(b);
      return std::nullopt;
    case 0x80: {
      const auto serial = SerialNumber(c.drive.folder);
      for (const uint8_t b : {0x05, 0x80, 0x00}) c.in.Put(b);
      c.in.Put(static_cast<uint8_t>(serial.size()));
      c.in.Append(std::span(reinterpret_cast<const uint8_t*>(serial.data()), serial.size()));
      return std::nullopt;
    }
    default:
      return sense::kInvalidFieldInCdb;
  }
}

Outcome StartStopUnit(Context& c) {
  auto& d = c.drive;
  const bool loadEject = c.cdb[4] & 0x02;
  const bool start = c.cdb[4] & 0x01;
  if (c.cdb[4] >> 4) return std::nullopt;  // a power condition: nothing to do
  if (d.operation) return d.InProgress();
  if (loadEject && !start) {
    if (d.preventers > 0) return sense::kRemovalPrevented;
    d.Eject();
  } else if (loadEject) {
    d.Load();
  } else if (start && !d.MediumPresent()) {
    return d.NoMedium();
  }
  d.stopped = !start;
  return std::nullopt;
}

Outcome PreventAllowMediumRemoval(Context& c) {
  const uint8_t prevent = c.cdb[4] & 0x03;
  if (prevent > 1) return sense::kInvalidFieldInCdb;  // no changer to lock
  if (prevent != c.initiator.preventing) {
    c.drive.preventers += prevent ? 1 : -1;
    c.initiator.preventing = prevent;
  }
  return std::nullopt;
}

Outcome GetEventStatusNotification(Context& c) {
  // Only polled operation (MMC-5 6.6.1).
  if (!(c.cdb[1] & 1)) return sense::kInvalidFieldInCdb;
  c.allocation = Cdb16(c.c(), 7);
  constexpr uint8_t kSupported = 0x14;  // power management and media
  const uint8_t request = c.cdb[4];
  if (!(request & kSupported)) {
    for (const uint8_t b : {uint8_t{0x00}, uint8_t{0x02}, uint8_t{0x80}, kSupported}) c.in.Put(b);
    return std::nullopt;
  }
  auto& d = c.drive;
  // The power management class goes before the media class (MMC-5 6.6.1): the status alone,
  // no event.
  constexpr uint8_t kPowerClass = 0x04;
  if (request & kPowerClass) {
    constexpr uint8_t kActive = 1, kStandby = 3;
    for (const uint8_t b : {uint8_t{0x00}, uint8_t{0x06}, uint8_t{0x02}, kSupported}) c.in.Put(b);
    for (const uint8_t b : {uint8_t{0}, d.stopped ? kStandby : kActive, uint8_t{0}, uint8_t{0}})
      c.in.Put(b);
    return std::nullopt;
  }
  MediaEventDescriptor event{};
  if (c.initiator.eventsSeen != d.events) {
    event.eventCode = static_cast<uint8_t>(d.lastEvent);
    c.initiator.eventsSeen = d.events;
  }
  event.mediaStatus = static_cast<uint8_t>((d.MediumPresent() ? 2 : 0) | (d.trayOpen ? 1 : 0));
  for (const uint8_t b : {uint8_t{0x00}, uint8_t{0x06}, uint8_t{0x04}, kSupported}) c.in.Put(b);
  c.in.Append(event);
  return std::nullopt;
}

Outcome MechanismStatus(Context& c) {
  c.allocation = Cdb16(c.c(), 8);
  // MMC-5 6.11.2: no changer; bit 4 of byte 1 tells an open tray.
  const uint8_t state = c.drive.trayOpen ? 0x10 : 0x00;
  for (const uint8_t b :
       {uint8_t{0}, state, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}})
    c.in.Put(b);
  return std::nullopt;
}

}  // namespace platform::simulator
