// Blu-ray track at once: BD-R in sequential recording and BD-RE.
#include <array>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/logger.h"
#include "devices/formatting.h"
#include "devices/physical_device.h"
#include "devices/write_address.h"
#include "tao_task.h"
#include "vxdata.h"

namespace Projects {
namespace {

// GetFeature's answer is tested at byte 12 (8 + 4), bit 0, in BDRTask::PrepareTrack.
constexpr uint16_t kBDWriteFeature = 0x0041;
constexpr size_t kFeatureData = 8 + 4;  // the header, then the descriptor's own 4 bytes
constexpr uint8_t kSupportsVerifyNotRequired = 0x01;

constexpr uint8_t kBDMedia = 1;  // READ DISC STRUCTURE media type
constexpr uint8_t kDiscInformation = 0;
constexpr size_t kDiscInformationBytes = 4100;
constexpr size_t kStructureHeader = 4;

// Stops at the end of the unit, so a short one gives a shorter text. Bytes outside 0x20 to 0x7E
// become spaces, which keeps control characters out of the log.
KWideString Letters(const std::vector<uint8_t>& unit, size_t at, size_t n) {
  std::string text;
  for (size_t i = 0; i < n && at + i < unit.size(); ++i) {
    const char c = static_cast<char>(unit[at + i]);
    text += c >= 0x20 && c < 0x7F ? c : ' ';
  }
  return KWideString::FromAnsi(text);
}

// The first disc information unit of a BD (its identifier "DI", then the disc type at 8).
void LogDiscInformation(ILogger& log, const std::vector<uint8_t>& data) {
  // With the 4-byte header dropped, the offsets below count from the start of the unit. The
  // highest one read is 111, so `data` must hold at least 116 bytes.
  const std::vector<uint8_t> unit(data.begin() + kStructureHeader, data.end());
  if (unit[0] != 'D' || unit[1] != 'I') {
    log.Line(1, u"Invalid DI Unit encountered.");
    return;
  }
  KLogBlock block(log, u"BD disc information");
  log.NameValue(u"Disc type", Letters(unit, 8, 3));
  // Byte 11 packs three values: 0x52 logs size 1, class 1 and version 2.
  log.NameValue(u"Size", static_cast<int32_t>(unit[11] >> 6));
  log.NameValue(u"Class", static_cast<int32_t>((unit[11] >> 4) & 0x03));
  log.NameValue(u"Version", static_cast<int32_t>(unit[11] & 0x0F));
  log.NameValue(u"Layers", static_cast<int32_t>(unit[12] >> 4));
  log.NameValue(u"Manufacturer", Letters(unit, 100, 6));
  log.NameValue(u"Media Type ID", Letters(unit, 106, 3));
  // The high byte comes first: 0x0B, 0xC4 is logged as 3012.
  log.NameValue(u"Time stamp", static_cast<int32_t>(unit[109] << 8 | unit[110]));
  log.NameValue(u"Product revision", static_cast<int32_t>(unit[111]));
}

}  // namespace

// The flag stays false for a device that is not a PhysicalDevice or does not return the feature,
// and SendUnits then writes without it.
void BDRTask::PrepareTrack(uint32_t speed) {
  TAOTask::PrepareTrack(speed);
  if (auto* drive = dynamic_cast<DrvLib::PhysicalDevice*>(&Device())) {
    std::array<uint8_t, 32> feature{};
    if (drive->GetFeature(kBDWriteFeature, feature) &&
        (feature[kFeatureData] & kSupportsVerifyNotRequired)) {
      verifyNotRequired_ = true;
    }
  }
}

bool BDRTask::SendUnits(int32_t address, uint16_t units, std::span<const uint8_t> data) {
  return Device().Write12(address, units, data, verifyNotRequired_, verifyNotRequired_);
}

// Each branch sends a single close command, with number 0 because no track is addressed. The wait
// for the recorder is left to TAOTask::Close, which does it right after this call.
void BDRTask::CloseMedium() {
  if (Finalizing()) {
    LogLine(u"Finalizing BD-R disc. No more writing to disc will be allowed.");
    CloseDVD(CloseFunction::kFinalizeBDR, 0, u"Error finalizing BD-R disc: ");
  } else {
    LogLine(u"Closing BD-R disc's last session. Disc will be appendable.");
    CloseDVD(CloseFunction::kSession, 0, u"Error closing BD-R last session: ");
  }
}

// The disc information is only logged, so failing to read it does not stop the job. What decides
// about formatting is IsDiscNotEmpty, and an error there ends the job.
void BDRETask::CheckMedium() {
  DrvLib::MMDevice& device = Device();
  LogLine(u"Retreiving disc information.");
  std::vector<uint8_t> information(kDiscInformationBytes);
  if (device.ReadDVDStructure(kBDMedia, 0, kDiscInformation, information)) {
    LogDiscInformation(Logger(), information);
  } else {
    LogLine(u"Error getting DI for BD disc.");
  }
  bool notEmpty = false;
  if (const int32_t r = DrvLib::IsDiscNotEmpty(device, &notEmpty)) throw KException(r);
  if (notEmpty) return;
  LogLine(u"BD-RE disc is not formatted.");
  // Asks TestWrite() and not DataSent(), because Prepare settles sendData_ only after CheckMedium
  // has returned.
  if (TestWrite()) {
    LogLine(u"Test write: the disc is not formatted.");
    return;
  }
  // Takes the requested speed: the one the recorder really uses is read back later in Prepare.
  if (const int32_t r = DrvLib::FormatBDRE(Callbacks(), device, Params().writeSpeed)) {
    throw KException(r);
  }
}

}  // namespace Projects
