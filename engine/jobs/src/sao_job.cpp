// Projects::SAOJob: a whole CD session in one pass (session at once, MMC write type 2): the cue
// sheet first, then every sector from the address the cue sheet implies.
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/logger.h"
#include "core/msf_time.h"
#include "devices/capabilities.h"
#include "devices/dao_cue_sheet.h"
#include "devices/device_result.h"
#include "devices/write_address.h"
#include "jobs/write_tasks.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadyCheck = 5000ms;
// Thirty minutes, used for flushing the cache and for the wait that follows it.
constexpr auto kLongWait = 1800000ms;
constexpr auto kCloseReadyWait = 240000ms, kCloseReadyStep = 5000ms;
// Two seconds at 75 frames per second.
constexpr int32_t kPregapFrames = 150;

// Page 05h (MMC-6 7.5.4).
constexpr uint8_t kUnderrunFree = 0x40, kTestWrite = 0x10, kSessionAtOnce = 2;
constexpr uint8_t kMultiSession = 0xC0, kDataTrack = 4, kMode1 = 8;
constexpr uint16_t kAudioPause = 150;

// Prepare sets up the recorder and decides through sendData_ whether anything goes to the disc;
// WritePacket and Close follow that decision. The job keeps its own list of cue sheet entries,
// from which it rebuilds a sheet when it needs one.
class SAOJob final : public WriteTaskBase {
 public:
  SAOJob(const DAOCueSheet& cueSheet, std::unique_ptr<ICacher> cacher,
         const WriteTaskParams& params, CallBacks& callbacks)
      : WriteTaskBase(std::move(cacher), params, callbacks), entries_(cueSheet.Entries()) {}

 protected:
  void Prepare() override;
  bool WritePacket(const CacheBlock& block, uint32_t& units) override;
  void Close() override;
  void Finish() override;

 private:
  // Whether the recorder took the page; the test bit as it kept it goes to `testBitKept`.
  bool SetWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                      uint8_t sessionFormat, bool* testBitKept = nullptr);
  int32_t StartAddress();

  std::vector<DAOCueSheetEntry> entries_;
  // The speed read back from the recorder in KB/s; Close bases its time estimate on it.
  uint32_t writeSpeed_ = 0;
};

// Describes the page as a change and hands it to ChangeWriteParameters. Prepare uses it for the
// job's settings, and Finish uses it again to put them back.
bool SAOJob::SetWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                            uint8_t sessionFormat, bool* testBitKept) {
  LogWriteParameters(testWrite, underrunProtection, multiSession, sessionFormat);
  const auto sessionAtOnce = [&](DrvLib::WriteParametersPage& page) {
    const bool underrunFree = OffersUnderrunProtection(underrunProtection);
    std::fill(page.begin() + 10, page.begin() + 14, uint8_t{0});  // packet size
    // The mask 0xA0 keeps bits 7 and 5 and clears the write type, the test bit and the underrun
    // bit before they are set anew. A test write with underrun protection adds 0x52.
    page[2] =
        static_cast<uint8_t>((page[2] & 0xA0) | kSessionAtOnce | (testWrite ? kTestWrite : 0) |
                             (underrunFree ? kUnderrunFree : 0));
    // A test write never sets up a next session.
    page[3] = static_cast<uint8_t>((multiSession && !testWrite ? kMultiSession : 0) | kDataTrack);
    // Only the low nibble, the data block type, is replaced.
    page[4] = static_cast<uint8_t>((page[4] & 0xF0) | kMode1);
    page[8] = sessionFormat;
    // Stored high byte first: 150 becomes 00 96.
    page[14] = kAudioPause >> 8;
    page[15] = kAudioPause & 0xFF;
  };
  return ChangeWriteParameters(sessionAtOnce, testBitKept);
}

// Finds the address of the first sector to be sent. With lead-in data in the cue sheet, the stream
// begins in the lead-in, whose place only the recorder knows. Otherwise it begins 150 frames
// before the first position entry of a track: an entry at frame 0 gives -150, one at frame 150
// gives 0.
int32_t SAOJob::StartAddress() {
  DAOCueSheet sheet;
  for (const auto& entry : entries_) sheet.Add(entry);
  DrvLib::MMDevice& device = Device();
  if (sheet.HasLeadInData()) {
    MSFTime leadIn;
    if (!DrvLib::GetLeadInLocation(device, leadIn)) {
      const DrvLib::SenseCode s = device.GetSenseCode();
      Logger().Printf(u"GetLeadInLocation failed: %d/%d/%d", s.key, s.asc, s.ascq);
      throw KException(DeviceResult());
    }
    // FF:FF:FF is the recorder's answer when no further session can be started.
    if (leadIn.minute == 0xFF && leadIn.second == 0xFF && leadIn.frame == 0xFF) {
      LogLine(u"Unable to write disc: last session is closed.");
      throw KException(456);  // "Erase disc before writing."
    }
    return MSFToFrames(leadIn.minute, leadIn.second, leadIn.frame);
  }
  for (const auto& entry : entries_) {
    // Track 0 is the lead-in and has no bearing on where the program area starts.
    if (entry.IsPositionEntry() && entry.Track() >= 1) {
      return entry.GetMSF().ToFrames() - kPregapFrames;
    }
  }
  LogLine(u"Unsupported CUE Sheet error! Setting -150 as starting address!");
  return -kPregapFrames;
}

// The order matters: the write parameters must select session at once before the cue sheet is
// sent, because the recorder reads the sheet under that mode. Failures throw, so no sector is
// written after an incomplete setup.
void SAOJob::Prepare() {
  DrvLib::MMDevice& device = Device();
  const DrvLib::DeviceIdentity& id = device.GetIdentity();
  LogLine(u"SAO job: preparing for burn");
  LogLine(u"Device: " + id.displayName + u" " + KWideString::FromAnsi(id.Vendor()) + u" " +
          KWideString::FromAnsi(id.Product()) + u" " + KWideString::FromAnsi(id.Revision()));
  device.TestUnitReady(kReadyCheck);
  device.Rewind();
  if (!device.IsMediumWritable()) throw KException(VX_DISC_NOT_WRITABLE);
  const bool testWrite = Params().testWrite;
  bool testBitKept = false;
  // The session stays open for another one unless the disc is to be finalized.
  if (!SetWriteParams(testWrite, Params().underrunProtection, !Params().finalize,
                      SessionFormatOf(entries_), &testBitKept)) {
    LogLine(u"SAO job: SetWriteParams failed: " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  // A test write goes to the disc only when the recorder kept the test bit.
  sendData_ = !testWrite || (testBitKept && !IsImageRecorder());
  if (!device.SetWriteSpeed(Params().writeSpeed)) {
    LogLine(u"Error setting write speed: device reported error " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  // The recorder may settle on a speed other than the one requested, so the actual one is read
  // back.
  if (!device.GetWriteSpeed(writeSpeed_)) {
    LogLine(u"Error getting write speed: device reported error " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  Logger().Printf(u"Selected write speed: %d KB/s", writeSpeed_);

  DAOCueSheet sheet;
  for (const auto& entry : entries_) sheet.Add(entry);
  std::vector<KWideString> lines{u"Cue sheet:"};
  sheet.ToText(lines);
  LogLines(lines);

  const int32_t start = StartAddress();
  // The address may be negative and is stored as its unsigned pattern: -150 becomes 4294967146.
  // Adding sector counts wraps it through 0 correctly, and WritePacket casts it back for the
  // command.
  startAddress_ = firstWriteAddress_ = static_cast<uint32_t>(start);
  Logger().Printf(u"Starting address: %d", start);
  if (!sendData_) {
    LogLine(
        u"Test write: the recorder does not simulate writing on this disc, so no cue sheet "
        u"is sent and nothing is written.");
    return;
  }
  LogLine(u"Sending CUE Sheet");
  if (!device.SendCueSheet(sheet.ToCommandEntries())) {
    LogLine(u"SendCueSheet failed: " + device.GetSenseCode().ToText());
    throw KException(VX_SEND_CUE_SHEET_FAILED);
  }
}

// Returns true once the packet is done and the address has moved on, false on abort, and throws
// when the recorder refuses the data for good.
bool SAOJob::WritePacket(const CacheBlock& block, uint32_t& units) {
  if (CheckAbort()) return false;
  if (!sendData_) {
    // The address still advances, so a test write without data runs through the same addresses as
    // a real one.
    nextWriteAddress_ += units;
    return true;
  }
  DrvLib::MMDevice& device = Device();
  const std::span<const uint8_t> data(block.data, size_t{units} * block.unitSize);
  // Lives for one packet, so each packet starts with a fresh retry count.
  DrvLib::WriteRetries retries;
  for (;;) {
    if (device.Write10(static_cast<int32_t>(nextWriteAddress_), static_cast<uint16_t>(units),
                       data)) {
      nextWriteAddress_ += units;
      return true;
    }
    // A write error ends the session at once: what the recorder kept of it is not written again.
    if (WaitWhileBusy(retries)) {
      // The wait can be long, so an abort is looked for again before the same packet is sent to
      // the same address.
      if (CheckAbort()) return false;
      continue;
    }
    const DrvLib::SenseCode sense = device.GetSenseCode();
    // Tells a recorder that was still busy when the retries ran out from one that reported a real
    // error, and so selects the code thrown below.
    const bool busy =
        DrvLib::WriteRetries::Classify(device) == DrvLib::WriteRetries::Refusal::kBusy;
    Logger().Printf(u"Unable to write packet: lba=%d size=%d sector=%d",
                    static_cast<int32_t>(nextWriteAddress_), units, block.unitSize);
    LogLine(u"Device reported error " + sense.ToText());
    ClearBufferFields();
    // A recorder that stayed busy leaves no sense that would say more.
    throw KException(busy ? VX_DEVICE_BUSY : DrvLib::DeviceSenseToResultCode(device));
  }
}

// Flushes what the recorder still buffers and waits for it to finish. When nothing was sent, the
// flush and the long wait are skipped, but progress still reaches its end.
void SAOJob::Close() {
  DrvLib::MMDevice& device = Device();
  if (GetJobProgress()) GetJobProgress()->BeginClosing(*this);
  SetProgressGenerator(SimpleProgressGenerator(EstimateSessionAtOnceClosingSeconds(writeSpeed_)));
  // The recorder writes the lead-out once it has every sector of the cue sheet.
  if (sendData_) {
    if (!device.FlushCache(kLongWait, true)) CommandFailed(u"Error flushing cache: ");
    // If the recorder does not become ready, closing ends here without reporting full progress.
    if (!WaitForDeviceReady(kLongWait)) return;
  }
  ReportClosingProgress(1.0f);
  device.WaitForReady(kCloseReadyWait, kCloseReadyStep);
  device.Rewind();
}

// Clears the test, underrun and multi-session settings and the session format, so that they do not
// carry over to later writing. The result is not looked at: the session is already written by now.
void SAOJob::Finish() {
  SetWriteParams(false, false, false, 0);
  LogLine(u"SAO job finished");
}

}  // namespace

// The job takes over the cacher and copies the cue sheet's entries.
std::unique_ptr<WriteTaskBase> CreateSAOJob(const DAOCueSheet& cueSheet,
                                            std::unique_ptr<ICacher> cacher,
                                            const WriteTaskParams& params, CallBacks& callbacks) {
  return std::make_unique<SAOJob>(cueSheet, std::move(cacher), params, callbacks);
}

}  // namespace Projects
