#include "jobs/erase_task.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <span>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/name_tables.h"
#include "devices/disc_blocks.h"
#include "devices/formatting.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/sense.h"
#include "devices/write_address.h"
#include "devices/write_parameters.h"
#include "jobs/result_text.h"
#include "platform/clock.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;
namespace Medium = DrvLib::MediumType;

constexpr DrvLib::Milliseconds kReadyCheck = 5000ms;
constexpr DrvLib::Milliseconds kReadyWait = 30000ms;
constexpr DrvLib::Milliseconds kReadyStep = 5000ms;
constexpr DrvLib::Milliseconds kSettleWait = 10000ms;
constexpr DrvLib::Milliseconds kFlushTimeout = 300000ms;
// How often a drive that works on its own (blanking, formatting) is asked how far it is.
constexpr platform::Duration kPollInterval = 10ms;
// No drive works on its own for longer than a format may take.
constexpr platform::Duration kWorkLimit = DrvLib::kFormatTimeLimit;

constexpr int32_t kTextErasing = 704;
constexpr uint8_t kDebugType = 1;
constexpr uint8_t kDataBlockMode1 = 8;
constexpr uint8_t kBlankDisc = 0;     // MMC-6 6.2.3.2: the whole disc
constexpr uint8_t kBlankMinimal = 1;  // PMA, TOC and the first track's pre-gap
constexpr uint8_t kStopBackgroundFormat = 0;
constexpr uint8_t kByTrackNumber = 1;
constexpr uint8_t kBackgroundFormatStatus = 0x03;  // disc information byte 7, bits 0-1

constexpr uint32_t kSectorBytes = 2048;
constexpr uint32_t kLargePacket = 32;
constexpr uint32_t kSmallPacket = 16;
// A quick overwrite clears the start of the disc, where the file systems begin (the ISO 9660
// descriptors, the first UDF anchor and the volume descriptor sequences after it), and the
// blocks of the anchors at the end.
constexpr uint32_t kLeadSectors = 544;
constexpr uint32_t kEndAnchorDistance = 256;

const std::array<uint8_t, kLargePacket * kSectorBytes> kZeros{};

int32_t SenseResult(const MMDevice& device) {
  return DrvLib::SenseToResultCode(device.GetSenseCode());
}

[[noreturn]] void Fail(int32_t code) { throw KException(code); }

// The drive is at work and will answer later: a format, a blank, a long write or becoming
// ready (MMC-6 Annex F, 02/04/xx), or it reports a change once (unit attention).
bool IsStillWorking(const DrvLib::SenseCode& sense) {
  constexpr uint8_t kKeyUnitAttention = 0x06;
  const uint8_t key = sense.key & 0x0F;
  if (key == kKeyUnitAttention) return true;
  return key == DrvLib::Sense::kKeyNotReady && sense.asc == DrvLib::Sense::kAscNotReady &&
         (sense.ascq == 0x01 || sense.ascq == 0x04 || sense.ascq == 0x07 || sense.ascq == 0x08);
}

// The progress indication of fixed sense data (SPC-4 4.5.2.4.4), 1 when there is none.
float SenseProgress(const DrvLib::SenseData& sense) {
  constexpr uint8_t kSenseKeySpecificValid = 0x80;
  if ((sense[15] & kSenseKeySpecificValid) == 0) return 1.0f;
  return static_cast<float>(sense[16] << 8 | sense[17]) / 65535.0f;
}

}  // namespace

// One run of the task on its device.
class EraseTask::Eraser {
 public:
  Eraser(EraseTask& task, MMDevice& device)
      : params_(task.params_), callbacks_(task.callbacks_), abort_(task.abort_), device_(device) {}

  void Erase() {
    const KWideString text = callbacks_.Texts().GetText(kTextErasing);
    if (!text.IsEmpty()) callbacks_.PostInfoText(text, VX_LEVEL_INFO);
    Prepare();
    int32_t result = VX_OK;
    try {
      EraseMedium();
    } catch (const KException& e) {
      result = e.Code();
    }
    // Whatever happened, the drive finishes its own work and gets its settings back.
    const int32_t waited = WaitForDrive();
    const int32_t restored = Restore();
    if (result == VX_OK) result = waited;
    if (result == VX_OK) result = restored;
    if (result != VX_OK) Fail(result);
  }

 private:
  void Prepare() {
    device_.TestUnitReady(kReadyCheck);
    device_.LoadMedium(false);
    code_ = device_.GetMediumType();
    if (code_ == Medium::kUnknown) {
      // Several recorders may disagree on the profile they report for DVD-RW.
      if (!DrvLib::IsMultiDeviceAllDVDRW(device_)) Fail(SenseResult(device_));
      code_ = Medium::kDVDRWRestrictedOverwrite;
    }
    CheckReady();
    if (code_ != Medium::kDVDRAM) {
      DrvLib::ConfigureWriteParams(device_, false, false, false, code_, kDataBlockMode1, {}, {});
      device_.SetWriteSpeed(params_.speedKBs);
    }
    device_.GetWriteSpeed(writeSpeed_);
    CheckReady();
    LogDebugMessage(callbacks_.Texts().FormatText(VX_TEXT_STARTING_ERASE, Medium::GetName(code_),
                                                  writeSpeed_ / DrvLib::OneXSpeed(code_)),
                    kDebugType, callbacks_);
  }

  void CheckReady() {
    if (!device_.TestUnitReady(kReadyCheck) && !device_.WaitForReady(kReadyWait, kReadyStep)) {
      Fail(VX_NOT_READY);
    }
  }

  void EraseMedium() {
    CheckAbort();
    switch (code_) {
      case Medium::kDVDRAM:
        return params_.quick ? QuickOverwrite(kSmallPacket) : FullOverwrite();
      case Medium::kDVDPlusRW:
        return params_.quick ? QuickDVDPlusRW() : FullDVDPlusRW();
      case Medium::kBDRE:
        return EraseBDRE();
      default:
        // CD-RW and DVD-RW, sequential or in restricted overwrite.
        if (!device_.Blank(params_.quick ? kBlankMinimal : kBlankDisc)) Fail(SenseResult(device_));
    }
  }

  void QuickDVDPlusRW() {
    FormatUnformatted();
    WaitUntilReady();
    QuickOverwrite(kSmallPacket);
    const uint32_t size = TrackOneSize();
    if (size > 0) WriteZeros(kLargePacket, (size - 1) / kLargePacket * kLargePacket, false);
    Flush();
    // The background format may go on; it is no part of the erase.
    device_.CloseTrackDVD(kStopBackgroundFormat, 0);
  }

  void FullDVDPlusRW() {
    if (const int32_t result = DrvLib::FormatDVDRWPlus(callbacks_, device_, params_.speedKBs)) {
      Fail(result);
    }
    WaitUntilReady();
    WriteZeros(TrackOneSize(), 0, true);
    Flush();
    device_.WaitForReady(kSettleWait, kReadyStep);
    if (!device_.CloseTrackDVD(kStopBackgroundFormat, 0)) Fail(SenseResult(device_));
  }

  void EraseBDRE() {
    bool notEmpty = false;
    if (const int32_t result = DrvLib::IsDiscNotEmpty(device_, &notEmpty)) Fail(result);
    if (!notEmpty) {
      // A new disc is formatted; that leaves it empty.
      if (const int32_t result = DrvLib::FormatBDRE(callbacks_, device_, 0)) Fail(result);
      return;
    }
    if (params_.quick) {
      QuickOverwrite(kLargePacket);
      QuickOverwrite(kLargePacket);
      return;
    }
    DrvLib::Capacity capacity;
    if (!device_.ReadCapacity(capacity)) Fail(SenseResult(device_));
    WriteZeros(capacity.lastBlock + 1, 0, true);
    Flush();
    WaitForDiscStatus();
  }

  // DVD-RAM.
  void FullOverwrite() {
    WriteZeros(TrackOneSize(), 0, true);
    Flush();
    WaitForDiscStatus();
  }

  void QuickOverwrite(uint32_t block) {
    DrvLib::Capacity capacity;
    if (!device_.ReadCapacity(capacity)) Fail(SenseResult(device_));
    const uint32_t last = capacity.lastBlock;
    WriteZeros(kLeadSectors, 0, true);
    Flush();
    WriteZeros(block, last / block * block, false);
    const uint32_t beforeEnd = last >= kEndAnchorDistance ? last - kEndAnchorDistance : 0;
    WriteZeros(block, beforeEnd / block * block, false);
    Flush();
    WaitForDiscStatus();
  }

  // Every sector of the run, in packets, without a pause between them.
  void WriteZeros(uint32_t count, uint32_t address, bool withProgress) {
    const uint32_t packet = count < kLargePacket ? kSmallPacket : kLargePacket;
    for (uint32_t done = 0; done < count;) {
      CheckAbort();
      const uint32_t n = std::min(packet, count - done);
      const auto bytes = std::span(kZeros).first(size_t{n} * kSectorBytes);
      if (!device_.Write10(static_cast<int32_t>(address + done), static_cast<uint16_t>(n), bytes)) {
        Fail(SenseResult(device_));
      }
      done += n;
      if (withProgress && params_.reportProgress) {
        callbacks_.SetProgress(static_cast<float>(done) / static_cast<float>(count), 0, 0,
                               static_cast<double>(done) * kSectorBytes,
                               static_cast<double>(count) * kSectorBytes);
      }
    }
  }

  uint32_t TrackOneSize() {
    DrvLib::TrackInformation track{};
    if (!device_.ReadTrackInformation(1, track, kByTrackNumber)) Fail(SenseResult(device_));
    return track.trackSize;
  }

  // Every DVD+RW of the device that was never formatted (each recorder of several).
  void FormatUnformatted() {
    const auto formatIfNew = [&](MMDevice& recorder) {
      DrvLib::DiscStatusBlock status{};
      if (!recorder.ReadDiscInformation(status)) Fail(SenseResult(recorder));
      if ((status.validity & kBackgroundFormatStatus) != 0) return;
      if (const int32_t result = DrvLib::FormatDVDRWPlus(callbacks_, recorder, params_.speedKBs)) {
        Fail(result);
      }
    };
    if (auto* multi = dynamic_cast<DrvLib::IMultiDevice*>(&device_)) {
      for (size_t i = 0; i < multi->GetCount(); ++i) formatIfNew(multi->GetDevice(i));
    } else {
      formatIfNew(device_);
    }
  }

  void Flush() {
    if (!device_.FlushCache(kFlushTimeout, false)) Fail(SenseResult(device_));
  }

  // After a format was started: ready again, or the reason why not.
  void WaitUntilReady() {
    platform::Clock& clock = platform::GetClock();
    const platform::TimePoint deadline = clock.Now() + kWorkLimit;
    while (!device_.WaitForReady(kSettleWait, kReadyStep)) {
      CheckAbort();
      if (!IsStillWorking(device_.GetSenseCode())) Fail(SenseResult(device_));
      if (clock.Now() >= deadline) Fail(VX_TIMEOUT);
    }
  }

  // After an overwrite: the drive answers READ DISC INFORMATION again. A drive that refuses it
  // for good has written what it was given all the same.
  void WaitForDiscStatus() {
    platform::Clock& clock = platform::GetClock();
    const platform::TimePoint deadline = clock.Now() + kWorkLimit;
    for (;;) {
      DrvLib::DiscStatusBlock status{};
      if (device_.ReadDiscInformation(status)) return;
      if (!IsStillWorking(device_.GetSenseCode())) return;
      if (clock.Now() >= deadline) Fail(VX_TIMEOUT);
      clock.SleepFor(kPollInterval);
    }
  }

  // The end of the drive's background work (a blank, a format): VX_OK, or the result of the
  // error it reports at its end, also one deferred from the command that started it.
  int32_t WaitForDrive() {
    platform::Clock& clock = platform::GetClock();
    const platform::TimePoint deadline = clock.Now() + kWorkLimit;
    for (;;) {
      if (device_.TestUnitReady(kReadyCheck)) return VX_OK;
      if (!IsStillWorking(device_.GetSenseCode())) return SenseResult(device_);
      if (params_.reportProgress) {
        callbacks_.SetProgress(SenseProgress(device_.GetSenseBuffer()), 0, 0, 0, 0);
      }
      if (clock.Now() >= deadline) return VX_TIMEOUT;
      clock.SleepFor(kPollInterval);
    }
  }

  // Plain data writing and the drive's speeds, as before any job.
  int32_t Restore() {
    DrvLib::ConfigureWriteParams(device_, false, false, false, Medium::kCDROM, kDataBlockMode1, {},
                                 {});
    uint32_t readSpeed = 0;
    if (!device_.GetReadSpeed(readSpeed) || readSpeed == 0) device_.GetMaxReadSpeed(readSpeed);
    device_.SetReadSpeed(readSpeed);
    uint32_t writeSpeed = 0;
    if (!device_.GetWriteSpeed(writeSpeed) || writeSpeed == 0) device_.GetMaxWriteSpeed(writeSpeed);
    device_.SetWriteSpeed(writeSpeed);
    device_.Rewind();
    return device_.WaitForReady(kSettleWait, kReadyStep) ? VX_OK : SenseResult(device_);
  }

  void CheckAbort() const {
    if (abort_) Fail(VX_ABORTED_BY_USER);
  }

  const EraseTaskParams& params_;
  CallBacks& callbacks_;
  const std::atomic<bool>& abort_;
  MMDevice& device_;
  uint8_t code_ = Medium::kUnknown;
  uint32_t writeSpeed_ = 0;
};

EraseTask::EraseTask(const EraseTaskParams& params, CallBacks& callbacks)
    : params_(params), callbacks_(callbacks) {}

int32_t EraseTask::Run(MMDevice& device) {
  int32_t code = VX_OK;
  try {
    Eraser(*this, device).Erase();
  } catch (const KException& e) {
    code = e.Code() != VX_OK ? e.Code() : VX_GENERAL_ERROR;
  } catch (...) {
    code = VX_UNKNOWN_ERROR;
  }
  callbacks_.PostEraseDone(code == VX_OK ? KWideString() : ResultText(callbacks_.Texts(), code));
  return code;
}

std::unique_ptr<ITask> CreateEraseTask(const EraseTaskParams& params, CallBacks& callbacks) {
  return std::make_unique<EraseTask>(params, callbacks);
}

}  // namespace Projects
