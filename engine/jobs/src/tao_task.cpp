/*
 * Runs the steps a track-at-once burn shares on every medium, leaving what differs to virtual
 * methods. Prepare sets speed, start address and write parameters, decides whether data may reach
 * the disc at all, and fixes the track number and poll period the later steps rely on. Once the
 * data is written, Close runs the post-burn tasks, flushes the recorder and has the medium closed;
 * Finish returns the drive to reading. Failures in the closing steps are gathered in result_,
 * while those in Prepare that make writing impossible are thrown.
 */
#include "tao_task.h"

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/logger.h"
#include "core/name_tables.h"
#include "devices/device_result.h"
#include "devices/tracks.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadyWait = 10000ms, kReadyStep = 1000ms;
constexpr auto kReadyCheck = 5000ms;
constexpr auto kFinishFlush = 300000ms;
constexpr auto kFinishPause = 100ms;
constexpr auto kFinishReadyWait = 1000ms, kFinishReadyStep = 100ms;
constexpr uint8_t kPlainDataMedium = DrvLib::MediumType::kCDROM;

KWideString DeviceLine(const DrvLib::DeviceIdentity& id) {
  return u"Device: " + id.displayName + u" " + KWideString::FromAnsi(id.Vendor()) + u" " +
         KWideString::FromAnsi(id.Product()) + u" " + KWideString::FromAnsi(id.Revision());
}

}  // namespace

// Bytes 2 and 3 are built from nothing, so a flag left over in the recorder's page cannot survive;
// byte 4 keeps its upper half. Track at once on a data track with test write, underrun protection
// and an open session gives 0x40 | 0x10 | 1 = 0x51 in byte 2 and 0xC0 | 4 = 0xC4 in byte 3.
void WritePage::Apply(DrvLib::WriteParametersPage& page, const Fields& f) {
  page[2] = static_cast<uint8_t>((f.underrunFree ? kUnderrunFree : 0) |
                                 (f.linkSizeValid ? kLinkSizeValid : 0) |
                                 (f.testWrite ? kTestWrite : 0) | (f.writeType & 0x0F));
  page[3] = static_cast<uint8_t>((f.multiSession ? kMultiSession : 0) |
                                 (f.fixedPacket ? kFixedPacket : 0) | (f.trackMode & 0x0F));
  page[4] = static_cast<uint8_t>((page[4] & 0xF0) | kMode1);
  page[5] = f.linkSize;
}

// writeSpeed_ starts as the requested speed and is replaced in Prepare by the one the recorder
// reports.
TAOTask::TAOTask(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params,
                 CallBacks& callbacks, PostBurnTaskList postBurnTasks)
    : WriteTaskBase(std::move(cacher), params, callbacks),
      writeSpeed_(params.writeSpeed),
      postBurnTasks_(std::move(postBurnTasks)) {}

// The order matters: CheckMedium may change mediumCode_, which the write parameters depend on; the
// page read back settles sendData_; and PrepareTrack needs sendData_, the reported speed and
// trackNumber_.
void TAOTask::Prepare() {
  DrvLib::MMDevice& device = Device();
  LogLine(u"TAO job: preparing for burn");
  LogLine(DeviceLine(device.GetIdentity()));
  device.Rewind();
  // DVD-RAM is not given a speed. For other media a refused speed ends the job, whereas a wait
  // that times out is only logged.
  if (mediumCode_ != DrvLib::MediumType::kDVDRAM && !device.SetWriteSpeed(Params().writeSpeed)) {
    LogLine(u"Error setting write speed: device reported error " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  if (!device.WaitForReady(kReadyWait, kReadyStep)) LogLine(u"Wait timeout exceeded");

  uint32_t start = static_cast<uint32_t>(Params().startAddress);
  // This special value asks for the next writable address; any other start address is used as
  // given.
  if (Params().startAddress == WriteTaskParams::kNextWritableAddress) {
    if (const int32_t r = DrvLib::GetNextWritableAddress(device, start, Logger()))
      throw KException(r);
  }
  startAddress_ = firstWriteAddress_ = start;
  Logger().Printf(u"Start address is LBA %d", start);

  CheckMedium();
  // Stays false when SetWriteParams fails. A test write then sends nothing, while a real write
  // goes on after the log line.
  bool testBitKept = false;
  if (!SetWriteParams(&testBitKept)) LogLine(u"Error setting write params");
  // A test write goes to the disc only when the recorder kept the test bit: one that dropped
  // it, or a recorder that writes a file, would record for real.
  sendData_ = !TestWrite() || (testBitKept && !IsImageRecorder());
  if (!sendData_) {
    LogLine(
        u"Test write: the recorder does not simulate writing on this disc, so nothing is "
        u"written, reserved, formatted or closed.");
  }
  if (!device.WaitForReady(kReadyWait, kReadyStep)) LogLine(u"Wait timeout exceeded");

  if (!device.GetWriteSpeed(writeSpeed_)) {
    LogLine(u"Error getting write speed: device reported error " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  Logger().Printf(u"Selected write speed: %d KB/s", writeSpeed_);
  // The number the new track will get: a disc with two tracks gives 3. It is used in the close
  // commands and, for DVD-R, to recognize the first track.
  trackNumber_ = static_cast<uint16_t>(DrvLib::GetTrackCount(device) + 1);
  bufferPollPeriod_ = GetBufferPollPeriod(writeSpeed_);
  bufferPollCountdown_ = static_cast<int32_t>(bufferPollPeriod_);
  PrepareTrack(writeSpeed_);
  // Power calibration writes to the disc, so a test write skips it. A failure is logged and the
  // burn goes on.
  if (mediumCode_ != DrvLib::MediumType::kDVDRAM && !TestWrite() && Params().performOPC &&
      !device.SendOPC()) {
    LogLine(u"Error performing OPC");
  }
  const KWideString speed = core::Format(u"%dKB/s", writeSpeed_);
  LogLine(Callbacks().Texts().FormatText(VX_TEXT_STARTING_WRITE,
                                         DrvLib::MediumType::GetName(mediumCode_), speed));
  if (TestWrite()) LogLine(Callbacks().Texts().GetText(VX_TEXT_TEST_WRITE));
  LogLine(u"TAO job: preparing for burn completed");
}

// Reads the page, changes it, sends it and reads it again, since a recorder may accept a page and
// still drop a bit. `testBitKept` is written only when all of these succeed, so callers must
// initialize it.
bool TAOTask::SetWriteParams(bool* testBitKept) {
  const bool multiSession = !Finalizing();
  LogLines({u"Setting write parameters:", core::Format(u"TestWrite = %d", TestWrite()),
            core::Format(u"Underrun Protection = %d", Params().underrunProtection),
            core::Format(u"Multisession = %d", multiSession), u"Session Format = 0"});
  DrvLib::MMDevice& device = Device();
  DrvLib::WriteParametersPage page{};
  if (!device.GetWriteParams(page)) return false;
  // Application code, session format and packet size cleared; the audio pause as a CD has it.
  std::fill(page.begin() + 6, page.begin() + 14, uint8_t{0});
  // This and the other resets reach the recorder even when FillWriteParams returns false; that
  // answer only skips Apply.
  page[2] &= 0x7F;
  page[4] &= 0x0F;
  // Stored high byte first: 150 becomes 0x00, 0x96.
  page[14] = WritePage::kAudioPause >> 8;
  page[15] = WritePage::kAudioPause & 0xFF;
  WritePage::Fields fields;
  if (FillWriteParams(TestWrite(), Params().underrunProtection, multiSession, fields)) {
    WritePage::Apply(page, fields);
  }
  if (!device.SetWriteParams(page)) return false;
  if (!device.GetWriteParams(page)) return false;
  if (testBitKept) *testBitKept = (page[2] & WritePage::kTestWrite) != 0;
  return true;
}

bool TAOTask::FillWriteParams(bool, bool, bool, WritePage::Fields&) { return false; }

uint32_t TAOTask::GetBufferPollPeriod(uint32_t) { return 2; }

void TAOTask::PrepareTrack(uint32_t speed) { Device().SetWriteSpeed(speed); }

// Waits even after a failed flush, so the close commands that follow do not meet a busy recorder.
void TAOTask::FlushTrack() {
  if (!Device().FlushCache(kLongWait, true)) CommandFailed(u"Error flushing cache: ");
  WaitForDeviceReady(kLongWait);
}

void TAOTask::CloseDVD(uint8_t function, uint16_t number, std::u16string_view error) {
  if (!Device().CloseTrackDVD(function, number)) CommandFailed(error);
}

// Being ready is not enough: a failure already held in result_ also gives false, which makes the
// callers skip their next close command. The wait comes first in either case.
bool TAOTask::WaitAfterClose() { return WaitForDeviceReady(kLongWait) && result_ == VX_OK; }

// Sends a page without test write, underrun protection or multisession, so the burn's settings do
// not stay in the drive. A reported read speed of 0 is replaced by the maximum.
void TAOTask::RestoreReadState() {
  DrvLib::MMDevice& device = Device();
  DrvLib::ConfigureWriteParams(device, false, false, false, kPlainDataMedium, WritePage::kMode1, {},
                               {});
  uint32_t speed = 0;
  device.GetReadSpeed(speed);
  if (speed == 0) device.GetMaxReadSpeed(speed);
  device.SetReadSpeed(speed);
}

// Post-burn tasks come before the flush and the close because they still write to the disc.
// CloseMedium is skipped when no data was sent, but the flush and the wait are not.
void TAOTask::Close() {
  DrvLib::MMDevice& device = Device();
  if (GetJobProgress()) GetJobProgress()->BeginClosing(*this);
  // Half as much again is added to the estimate, so 40 seconds become 60. With 0 the progress
  // generator is not replaced.
  const uint32_t estimate = static_cast<uint32_t>(
      EstimateClosingSeconds(mediumCode_, GetSize(), firstWriteAddress_ == 0, writeSpeed_) * 1.5);
  if (estimate != 0) SetProgressGenerator(IntelligentProgressGenerator(estimate));
  // The places that readers look at first are pointed to the new session, but not to one
  // whose data did not all reach the disc. A step that fails leaves the disc showing the
  // session before: the write fails with it, and the disc is closed all the same.
  if (DataSent() && result_ == VX_OK) {
    for (auto& task : postBurnTasks_) {
      if (const int32_t r = task->Run(device)) {
        Logger().Printf(u"Post-burn step failed: %d", r);
        SetResult(r);
        break;
      }
    }
  }
  FlushTrack();
  if (DataSent()) CloseMedium();
  // If the recorder never becomes ready, the drive is left without restoring its read state.
  if (!WaitForDeviceReady(kLongWait)) return;
  ReportClosingProgress(1.0f);
  if (Params().close) {
    RestoreReadState();
    if (mediumCode_ != DrvLib::MediumType::kDVDRAM) device.Rewind();
    DrvLib::DiscStatusBlock status{};
    device.ReadDiscInformation(status);
    device.TestUnitReady(kReadyCheck);
  }
}

// Acts only with the close option. Results of these device calls are not checked, so a failure
// here does not change the outcome of the burn. The flush and pause come before the write
// parameters are replaced.
void TAOTask::Finish() {
  DrvLib::MMDevice& device = Device();
  if (Params().close) {
    device.FlushCache(kFinishFlush, false);
    Pause(kFinishPause);
    RestoreReadState();
    device.Rewind();
    device.WaitForReady(kFinishReadyWait, kFinishReadyStep);
    device.TestUnitReady(kReadyCheck);
  }
  LogLine(u"TAO job finished");
}

}  // namespace Projects
