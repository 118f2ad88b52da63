/*
 * Runs one write to a disc: Run prepares the task, starts the cacher, and lets Burn move blocks
 * from the cache to the recorder before closing and finishing. NextBlock waits for data and paces
 * the loop by the recorder's buffer, while WriteUnits sends a packet and repeats it when the
 * recorder refuses. Failures travel through result_, which keeps the first code it is given, so a
 * true answer from Burn does not mean success. WaitForDeviceReady serves long operations and
 * reports their progress. Aborting is a flag that the loops look at between commands.
 */
#include "jobs/write_task_base.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/logger.h"
#include "devices/capabilities.h"
#include "devices/device_result.h"
#include "devices/image_device_base.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/write_address.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kBurningText = 707;  // "Burning CD/DVD ..."
constexpr float kPrefillRatio = 0.9f;
constexpr uint64_t kWholePacketUnits = 32;
constexpr std::chrono::milliseconds kDataWait{10};
constexpr std::chrono::milliseconds kReadyStep{500};
constexpr std::chrono::milliseconds kTestUnitReadyTimeout{10};

// Media written in whole 32-sector packets: a short last block is padded with zero sectors.
bool WantsWholePackets(uint8_t code) {
  using namespace DrvLib::MediumType;
  return code == kDVDRWRestrictedOverwrite || code == kDVDRW || code == kBDR || code == kBDRE;
}

// Sense keys of a command that failed for good (SPC-4 4.5.6): medium error, hardware error,
// illegal request, data protect. A deferred error of a long operation comes this way.
bool IsFailureKey(uint8_t key) {
  const uint8_t k = key & 0x0F;
  return k == 0x03 || k == 0x04 || k == 0x05 || k == 0x07;
}

constexpr uint8_t kAscNoMedium = 0x3A;

}  // namespace

WriteTaskBase::WriteTaskBase(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params,
                             CallBacks& callbacks)
    : cacher_(std::move(cacher)),
      params_(params),
      callbacks_(callbacks),
      logger_(callbacks.GetLogger()),
      generator_(DefaultProgressGen()) {}

WriteTaskBase::~WriteTaskBase() = default;

uint64_t WriteTaskBase::GetSize() const { return cacher_ ? cacher_->GetTotalSize() : 0; }

void WriteTaskBase::SetProgressGenerator(std::unique_ptr<ProgressGenerator> generator) {
  if (generator.get() != generator_.get()) generator_ = std::move(generator);
}

// The first code stays: if a write error is followed by a failed close, the job reports the write
// error, not its consequence.
void WriteTaskBase::SetResult(int32_t code) {
  if (result_ == VX_OK) result_ = code;
}

int32_t WriteTaskBase::DeviceResult() const {
  if (DrvLib::IsDeviceBusy(*device_)) return VX_DEVICE_BUSY;
  return DrvLib::DeviceSenseToResultCode(*device_);
}

void WriteTaskBase::CommandFailed(std::u16string_view what) {
  const DrvLib::SenseCode sense = device_->GetSenseCode();
  LogLine(KWideString(what) + sense.ToText());
  // An image recorder has no use for some commands of closing and answers them as not
  // offered; that leaves its file as it is.
  if (imageRecorder_ && sense.asc == 0x20 && sense.ascq == 0x00) return;
  SetResult(DeviceResult());
}

void WriteTaskBase::Pause(std::chrono::milliseconds time) {
  if (!imageRecorder_) platform::GetClock().SleepFor(time);
}

// Records the abort as the result unless an earlier failure is already there, and clears the
// buffer fields.
bool WriteTaskBase::CheckAbort() {
  if (!abort_) return false;
  SetResult(VX_ABORTED_BY_USER);
  ClearBufferFields();
  return true;
}

void WriteTaskBase::LogLine(std::u16string_view text) { logger_.Line(1, text); }

void WriteTaskBase::LogWriteParameters(bool testWrite, bool underrunProtection, bool multiSession,
                                       uint8_t sessionFormat) {
  LogLines({u"Setting write parameters:", core::Format(u"\tTestWrite = %d", testWrite),
            core::Format(u"\tUnderrun Protection = %d", underrunProtection),
            core::Format(u"\tMultisession = %d", multiSession),
            core::Format(u"\tSession Format = %d", sessionFormat)});
}

// Reads the page, lets `change` edit it and writes it back, so fields that `change` leaves alone
// keep the recorder's values. A failure is only logged and answered with false; result_ is not
// set, so the caller decides what it means.
bool WriteTaskBase::ChangeWriteParameters(
    const std::function<void(DrvLib::WriteParametersPage&)>& change, bool* testBitKept) {
  DrvLib::WriteParametersPage page{};
  if (!device_->GetWriteParams(page)) {
    const DrvLib::SenseCode s = device_->GetSenseCode();
    KLogDebugPrintf(u"Error reading mode page 05: %d/%d/%d", s.key, s.asc, s.ascq);
    return false;
  }
  change(page);
  if (!device_->SetWriteParams(page)) {
    const DrvLib::SenseCode s = device_->GetSenseCode();
    KLogDebugPrintf(u"Error setting mode page 05: %d/%d/%d", s.key, s.asc, s.ascq);
    return false;
  }
  constexpr uint8_t kTestWrite = 0x10;  // byte 2
  // The page is read back because a recorder can accept it and still not keep the test bit. On the
  // failure paths above, testBitKept is left untouched.
  if (testBitKept) *testBitKept = device_->GetWriteParams(page) && (page[2] & kTestWrite) != 0;
  return true;
}

bool WriteTaskBase::OffersUnderrunProtection(bool wanted) {
  if (!wanted) return false;
  // Starts at 0, so a query that fills nothing in counts as not offered.
  uint64_t offered = 0;
  device_->GetCapabilities(offered, DrvLib::Capability::UnderrunProtection);
  return (offered & DrvLib::Capability::UnderrunProtection) != 0;
}

void WriteTaskBase::LogLines(const std::vector<KWideString>& lines) {
  if (lines.empty()) return;
  // The first line becomes the heading of the block, the others its contents.
  KLogBlock block(logger_, lines.front());
  for (size_t i = 1; i < lines.size(); ++i) logger_.Line(1, lines[i]);
}

// The general error set here is what a missing cacher or an exception other than KException
// returns, unlike a normal end, which returns result_. The member state is reset first, so a task
// can be run again without an old code sticking to it.
int32_t WriteTaskBase::Run(DrvLib::MMDevice& device) {
  int32_t result = VX_GENERAL_ERROR;
  result_ = VX_OK;
  bytesWritten_ = 0;
  const KWideString burning = callbacks_.Texts().GetText(kBurningText);
  if (!burning.IsEmpty()) callbacks_.PostInfoText(burning, 0);

  if (!cacher_) return result;
  device_ = &device;
  // A set of recorders that holds the image recorder is written as the set of recorders it is.
  imageRecorder_ = DrvLib::IsImageRecorder(device);
  mediumCode_ = device.GetMediumType();
  if (mediumCode_ == DrvLib::MediumType::kUnknown) return DeviceResult();

  try {
    // Prepare comes before the cacher starts, so a start address set there is the one the cacher
    // gets.
    Prepare();
    cacher_->Start(startAddress_);
    // Set before the first packet, so it holds even if Burn throws halfway.
    mediumTouched_ = true;
    // Burn answers true after an abort or a write error as well, so Close and Finish also run then
    // and must cope with a result_ that is already set.
    if (Burn(*cacher_)) {
      Close();
      Finish();
    }
    // A source that failed was carried over as zeros so that the disc stays consistent; the
    // disc is finished now, and it does not hold what was asked for.
    if (const int32_t dataError = cacher_->GetDataError()) SetResult(dataError);
    result = result_;
  } catch (const KException& e) {
    // A failure recorded before the exception is closer to the cause than the exception's own
    // code.
    result = result_ != VX_OK ? result_ : e.Code();
  } catch (const std::exception& e) {
    logger_.Printf(u"Exception occured while burning: %hs", std::string_view(e.what()));
  } catch (...) {
    LogLine(u"Unhandled exception");
  }
  // Reached after exceptions too, so the cacher is stopped and the progress moves on however the
  // burn ended.
  cacher_->Stop();
  if (jobProgress_) jobProgress_->NextPart();
  return result;
}

// Fills `block` and answers true, or answers false at an abort, a read error or the end of the
// data. An empty block alone is not the end, as the worker may just be slower than the recorder;
// it ends the loop only if the cacher had finished before the block was asked for.
bool WriteTaskBase::NextBlock(ICacher& cacher, CacheBlock& block) {
  for (;;) {
    if (abort_) {
      // An abort that finds a read error pending reports the read error, which would otherwise be
      // hidden.
      SetResult(cacher.HasReadError() ? cacher.GetReadErrorCode() : VX_ABORTED_BY_USER);
      ClearBufferFields();
      LogLine(u"WriteTaskBase::Burn() completed");
      return false;
    }
    if (cacher.HasReadError()) {
      LogLine(u"WriteTaskBase::Burn() completed");
      SetResult(cacher.GetReadErrorCode());
      return false;
    }
    UpdateProgress(bytesWritten_);
    PaceByBuffer(cacher);
    // Finished is asked before the block: a worker that ends between the two has handed its
    // last block over already, and it is not lost.
    const bool finished = cacher.IsFinished();
    block = cacher.GetBlock();
    if (block.units > 0) return true;
    if (finished) {
      EndOfData(cacher);
      return false;
    }
    // Ends as soon as the worker commits a block or finishes.
    cacher.WaitForData(kDataWait);
  }
}

// Tells a proper end from a failed one: a read error may have come up since NextBlock last looked,
// and a stream of known size that delivered nothing is an error. An empty stream, with a total
// size of 0, ends without one.
void WriteTaskBase::EndOfData(ICacher& cacher) {
  if (cacher.HasReadError()) {
    LogLine(u"WriteTaskBase::Burn() completed");
    SetResult(cacher.GetReadErrorCode());
  } else if (bytesWritten_ == 0 && cacher.GetTotalSize() != 0) {
    // The cacher ended without any data of a stream that has some (no cache memory).
    LogLine(u"No data could be cached for writing.");
    SetResult(VX_GENERAL_ERROR);
  }
}

// Each round writes one block, frees it in the cache and fetches the next. The block stays in the
// cache until its packet is written, since the packet points into it unless it was padded.
bool WriteTaskBase::Burn(ICacher& cacher) {
  LogLine(u"WriteTaskBase::Burn(ICacher)");
  nextWriteAddress_ = firstWriteAddress_;
  bytesWritten_ = 0;
  // A recorder's buffer gets a head start from a full cache; an image file needs none.
  if (!imageRecorder_) {
    while (cacher.GetFillRatio() < kPrefillRatio && !cacher.IsFinished() && !abort_) {
      UpdateProgress(0);
      cacher.WaitForFill(kPrefillRatio, kDataWait);
    }
  }
  // Makes the next progress update ask the recorder for its buffer at once.
  bufferPollCountdown_ = 0;
  CacheBlock block;
  if (!NextBlock(cacher, block)) return true;
  BeginData(block);

  std::vector<uint8_t> padded;
  for (;;) {
    CacheBlock packet = block;
    const bool reblock = block.units != kWholePacketUnits && WantsWholePackets(mediumCode_);
    if (reblock) {
      // Zeroed anew for every short block, so that nothing of an earlier one remains behind the
      // data.
      padded.assign(ICacher::kBlockBytes, 0);
      std::memcpy(padded.data(), block.data,
                  std::min<size_t>(block.units * block.unitSize, padded.size()));
      packet = {padded.data(), kWholePacketUnits, block.unitSize};
    }
    uint32_t units = static_cast<uint32_t>(packet.units);
    KLogDebugPrintf(u"WritePacket (nSize=%d)", units);
    if (!WritePacket(packet, units)) {
      LogLine(u"WriteTaskBase::Burn() completed");
      return true;
    }
    // Padding does not count as data: of 20 sectors padded to 32, only 20 are added to
    // bytesWritten_ and released, although the write address moves on by 32.
    if (reblock) units = static_cast<uint32_t>(std::min<uint64_t>(units, block.units));
    bytesWritten_ += uint64_t{units} * block.unitSize;
    cacher.ReleaseBlock({block.data, units, block.unitSize});
    if (!NextBlock(cacher, block)) return true;
  }
}

// Sets how often the cacher polls, and slows this loop when the recorder has plenty. With a buffer
// of 1000 and 600 free, the fill is 0.4 and the interval 60. From a fill of 0.75 on, the loop
// sleeps instead, longer the emptier the cache is: 20 ms at 0.3, none at 0.9.
void WriteTaskBase::PaceByBuffer(ICacher& cacher) {
  if (cacher.IsFinished()) return;
  // An image file takes data as fast as it comes.
  if (imageRecorder_) return;
  const float fill =
      bufferCapacity_ == 0 || bufferFree_ > bufferCapacity_
          ? 0.0f
          : static_cast<float>(bufferCapacity_ - bufferFree_) / static_cast<float>(bufferCapacity_);
  if (bufferCapacity_ == 0 || fill < 0.75f) {
    cacher.SetPollInterval(static_cast<uint32_t>((1.0f - fill) * 100.0f));
    return;
  }
  const float cached = cacher.GetFillRatio();
  if (cached < 0.4f) {
    platform::GetClock().SleepFor(20ms);
  } else if (cached < 0.7f) {
    platform::GetClock().SleepFor(15ms);
  } else if (cached < 0.9f) {
    platform::GetClock().SleepFor(10ms);
  }
  cacher.SetPollInterval(10);
}

void WriteTaskBase::UpdateProgress(uint64_t bytesWritten) {
  // The reported fill uses the capacity known before this call's poll, so the call that first
  // learns the capacity still reports 0.
  const uint32_t capacityBefore = bufferCapacity_;
  // DVD-RAM reports nothing useful; an image recorder has no buffer.
  if (mediumCode_ != DrvLib::MediumType::kDVDRAM && !imageRecorder_ && device_) {
    // Asking the recorder costs a command, so it is done once per period: with a period of 10, on
    // calls 1, 11 and 21. A failed query keeps the old values until the next turn.
    if (bufferPollCountdown_ <= 0) {
      DrvLib::BufferCapacity capacity;
      if (device_->ReadBufferCapacity(capacity)) {
        bufferCapacity_ = capacity.bufferLength;
        bufferFree_ = capacity.blankLength;
      }
      bufferPollCountdown_ = static_cast<int32_t>(bufferPollPeriod_);
    }
    --bufferPollCountdown_;
  }
  const float recorderFill =
      capacityBefore == 0 || bufferFree_ > capacityBefore
          ? 0.0f
          : static_cast<float>(capacityBefore - bufferFree_) / static_cast<float>(capacityBefore);
  const uint64_t size = GetSize();
  const float fraction =
      size == 0 ? 0.0f
                : static_cast<float>(static_cast<double>(bytesWritten) / static_cast<double>(size));
  const float cacheFill = cacher_ ? cacher_->GetFillRatio() : 0.0f;
  if (jobProgress_) jobProgress_->Report(fraction, recorderFill, cacheFill, bytesWritten);
}

void WriteTaskBase::ReportClosingProgress(float fraction) {
  if (jobProgress_) jobProgress_->Report(fraction, 0.0f, 0.0f, 0);
}

bool WriteTaskBase::SendUnits(int32_t address, uint16_t units, std::span<const uint8_t> data) {
  return device_->Write10(address, units, data);
}

bool WriteTaskBase::WritePacket(const CacheBlock& block, uint32_t& units) {
  // Counted before the write, so units that then fail are included.
  unitsOffered_ += units;
  return WriteUnits(block, units, true);
}

// The address moves on only after a success, so a repeated command goes to the same place. Leaving
// with false always means that result_ holds a code.
bool WriteTaskBase::WriteUnits(const CacheBlock& block, uint32_t units, bool reportErrors) {
  DrvLib::WriteRetries retries;
  for (;;) {
    if (CheckAbort()) return false;
    // Summed in 64 bits so that it cannot wrap. With a limit of 1000, 10 units at address 990
    // still fit and 11 do not.
    if (params_.endAddressLimit != WriteTaskParams::kNoLimit &&
        uint64_t{nextWriteAddress_} + units > params_.endAddressLimit) {
      logger_.Printf(u"The data passes the last address %u the disc may hold.",
                     params_.endAddressLimit);
      SetResult(VX_TOO_MUCH_DATA);
      return false;
    }
    // With sending off, only the address advances and the packet counts as written.
    if (!sendData_) {
      nextWriteAddress_ += units;
      return true;
    }
    const size_t bytes = size_t{units} * block.unitSize;
    if (SendUnits(static_cast<int32_t>(nextWriteAddress_), static_cast<uint16_t>(units),
                  std::span<const uint8_t>(block.data, bytes))) {
      nextWriteAddress_ += units;
      return true;
    }
    const auto refusal = DrvLib::WriteRetries::Classify(*device_);
    if (refusal == DrvLib::WriteRetries::Refusal::kWriteError) {
      // A true answer repeats the write without using up a retry; the implementation here always
      // answers false.
      if (reportErrors && ReportWriteError(device_->GetSenseCode())) continue;
      if (!retries.Another(refusal)) {
        SetResult(VX_WRITE_ERROR);
        ClearBufferFields();
        return false;
      }
    } else if (!WaitWhileBusy(retries)) {
      SetResult(VX_DEVICE_BUSY);
      ClearBufferFields();
      return false;
    }
  }
}

// Sleeps once and then asks whether another try is allowed. A refusal that is not "busy" ends the
// waiting at once, without a sleep.
bool WriteTaskBase::WaitWhileBusy(DrvLib::WriteRetries& retries) {
  constexpr auto kBusy = DrvLib::WriteRetries::Refusal::kBusy;
  if (DrvLib::WriteRetries::Classify(*device_) != kBusy) return false;
  platform::GetClock().SleepFor(kBusyWait);
  return retries.Another(kBusy);
}

bool WriteTaskBase::ReportWriteError(const DrvLib::SenseCode& sense) {
  LogLine(u"Write error occured: " + sense.ToText());
  return false;
}

// True means give up. A missing disc does so at once; a failure key does so the second time in a
// row, and any other sense sets the count back to 0. The first failure is already recorded in
// result_, even if the recorder becomes ready afterwards.
bool WriteTaskBase::WaitFailed(const DrvLib::SenseCode& sense, int& failures) {
  if (sense.asc == kAscNoMedium) {
    LogLine(u"The disc is gone: " + sense.ToText());
    SetResult(DrvLib::SenseToResultCode(sense));
    return true;
  }
  // The operation waited for ended with an error, which the recorder reports now (once: the
  // next command finds the recorder ready). A recorder that keeps refusing is not waited for.
  if (!IsFailureKey(sense.key)) {
    failures = 0;
    return false;
  }
  LogLine(u"Device reported error " + sense.ToText());
  SetResult(DrvLib::SenseToResultCode(sense));
  return ++failures > 1;
}

// Waits in two stages, first for the unit to be ready, then for it to answer about the disc. Both
// share one start time, so the timeout covers them together.
bool WriteTaskBase::WaitForDeviceReady(platform::Duration timeout) {
  platform::Clock& clock = platform::GetClock();
  const platform::TimePoint start = clock.Now();
  const auto recorderProgress = [&](const DrvLib::SenseData& sense) {
    // Bytes 16 and 17 hold the progress as a number up to 65535: 0x80 and 0x00 give about 0.5.
    const float f = static_cast<float>((sense[16] << 8) | sense[17]) / 65535.0f;
    ReportClosingProgress(generator_->GetProgress(f));
  };
  // Asks `ready` every step until it holds; `between` reports what the recorder tells of its
  // progress meanwhile, and answers false when the wait cannot go on.
  const auto waitUntil = [&](auto ready, std::u16string_view timeoutText, auto between) {
    int failures = 0;
    while (!ready()) {
      // Looks at the sense of the command that `ready` has just sent, so it must come before
      // `between`, which may send another.
      if (WaitFailed(device_->GetSenseCode(), failures)) return false;
      if (abort_) {
        SetResult(VX_ABORTED_BY_USER);
        return false;
      }
      if (clock.Now() - start >= timeout) {
        LogLine(timeoutText);
        SetResult(VX_DEVICE_BUSY);
        return false;
      }
      if (!between(failures)) return false;
      clock.SleepFor(kReadyStep);
    }
    return true;
  };
  const auto unitReady = [&] { return device_->TestUnitReady(kTestUnitReadyTimeout); };
  const auto askSense = [&](int& failures) {
    DrvLib::SenseData sense{};
    if (!device_->RequestSense(sense)) return true;
    // Uses the same count as the check in the loop, so a failure key seen by both in one round
    // already ends the wait.
    if (WaitFailed(DrvLib::SenseCode::FromSense(sense), failures)) return false;
    recorderProgress(sense);
    return true;
  };
  const auto discAnswers = [&] {
    DrvLib::DiscStatusBlock status{};
    return device_->ReadDiscInformation(status);
  };
  const auto lastSense = [&](int&) {
    // Takes the sense left by the failed command instead of asking for it again.
    const DrvLib::SenseData& sense = device_->GetSenseBuffer();
    if (sense[15] & 0x80) recorderProgress(sense);  // sense-key specific data valid
    return true;
  };
  return waitUntil(unitReady, u"Timeout waiting for device to become ready.", askSense) &&
         waitUntil(discAnswers, u"Timeout reading disc information after device became ready.",
                   lastSense);
}

}  // namespace Projects
