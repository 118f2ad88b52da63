#pragma once
// DrvLib::MultiDevice: several recorders driven as one device, so that a job writes the same
// disc on all of them at once and everything above the device layer sees one recorder.
// Commands that change a drive go to every recorder in order and stop at the first that
// fails; questions go to every recorder and their answers are combined into one that holds
// for all of them (common capabilities and speeds, the smallest sizes), or fail with the
// set's own sense where the recorders must agree and do not: 00/FF/01 (457, "The discs are
// not identical.") and, for speeds, 00/FF/02 (458). Writes go through a multi-writer, made by
// the first WRITE (10), which feeds one thread per recorder.
//
// While the multi-writer exists its threads talk to the recorders. Every other command that
// reaches a recorder (and GetDevice, which hands one out) first drains it: it waits until
// everything queued is written and flushed and the threads are joined. A recorder given up by
// the writer is remembered: the writes after it fail with its sense, the FlushCache that drains
// (or the next one, when another command drained) fails the same way, and GetRecorderFailure
// tells it to the job.
//
// A recorder's own failure leaves it as the failing recorder: GetSenseBuffer and
// GetLastCommandStatus give its answer, and GetName its display name, once. The set's own
// conditions leave the failing recorder unset, and GetName empty.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/logger.h"
#include "devices/mm_device.h"
#include "devices/multi_writer.h"

namespace DrvLib {

class MultiDevice final : public MMDevice, public IMultiDevice {
 public:
  // A set without recorders; `log` names a recorder that the writing gives up.
  explicit MultiDevice(ILogger& log);
  // Drains the writer, then deletes the recorders.
  ~MultiDevice() override;

  // Takes the recorder and appends it; its display name is appended to the set's. A null
  // device is ignored.
  void AddDevice(std::unique_ptr<MMDevice> device);

  // IMultiDevice.
  size_t GetCount() const override { return recorders_.size(); }
  MMDevice& GetDevice(size_t index) override;
  void AbortWriting() override;
  std::optional<RecorderFailure> GetRecorderFailure() override;

  // MMDevice.
  const SenseData& GetSenseBuffer() const override;
  CommandStatus GetLastCommandStatus() const override;
  const DeviceIdentity& GetIdentity() const override { return identity_; }
  Driver* GetDriver() const override;
  void SetCloseAfterCommand(bool close) override;

  bool TestUnitReady(Milliseconds timeout) override;
  bool LoadMedium(bool eject) override;
  // Nothing is sent: the recorders keep turning.
  bool StartStopUnit(uint8_t) override { return true; }
  bool Blank(uint8_t blankingType) override;
  bool GetWriteParams(WriteParametersPage& page) override;
  bool SetWriteParams(const WriteParametersPage& page) override;
  bool GetErrorRecoveryParams(ErrorRecoveryPage& page) override;
  bool SetErrorRecoveryParams(const ErrorRecoveryPage& page) override;
  bool CloseTrackSession(uint8_t function) override;
  bool CloseTrackDVD(uint8_t function, uint16_t number) override;
  bool RequestSense(SenseData& sense) override;
  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
               uint8_t control) override;
  bool ReadDiscInformation(DiscStatusBlock& block) override;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t addressType) override;
  bool GetFormatCapacity(FormatCapacity& capacity) override;
  bool ReadBufferCapacity(BufferCapacity& capacity) override;
  // With a writer: drains it. Without: every recorder flushes, unless a drain found a recorder
  // given up that no flush has reported yet.
  bool FlushCache(Milliseconds timeout, bool immediate) override;
  bool ReadCapacity(Capacity& capacity) override;
  bool ReserveTrack(uint32_t value, bool addressForm) override;
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override;
  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DataBuffer buffer) override;
  bool ReadSubChannel(uint8_t format, uint8_t track, DataBuffer buffer) override;
  bool SendOPC() override;
  bool ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format, DataBuffer buffer) override;
  bool SendDVDStructure(uint8_t format, ConstDataBuffer data) override;
  // Every recorder answers in turn; the set's vendor, product and revision are written over
  // the last answer.
  bool Inquiry(InquiryData& data) override;
  bool LockMedium(bool lock) override;
  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer data) override;
  bool SendCueSheet(std::span<const CueSheetEntry> entries) override;
  void Rewind() override;
  bool FormatUnit(const FormatList& list) override;

  bool GetCDDVDCapabilities(CapabilitiesPage& page) override;
  bool IsPOWSupported() override;
  bool WaitForReady(Milliseconds total, Milliseconds step) override;
  // The failing recorder's display name, once; empty when the set's own condition failed.
  KWideString GetName() const override;
  uint8_t GetMediumType() override;
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override;
  FeatureFlags GetFeatureFlags() override;
  bool GetMaxWriteSpeed(uint32_t& speed) override;
  bool GetMaxReadSpeed(uint32_t& speed) override;
  bool GetReadSpeed(uint32_t& speed) override;
  bool GetWriteSpeed(uint32_t& speed) override;
  bool GetPossibleReadSpeeds(SpeedSet& speeds) override;
  bool GetPossibleWriteSpeeds(SpeedSet& speeds) override;
  bool SetWriteSpeed(uint32_t speed) override;
  bool SetReadSpeed(uint32_t speed) override;
  bool GetDeviceInformationEx(DeviceInformation& info) override;
  bool SetRegionalCode(uint8_t region) override;
  bool SetMediaChangeNotification(bool enable) override;
  // A recorder that refuses leaves those locked before it unlocked again.
  int32_t LockExclusiveAccess() override;
  // Every recorder is unlocked; the first refusal is the answer.
  int32_t UnlockExclusiveAccess(bool ejectAfterJob) override;
  bool GetEventStatusNotification(uint8_t, DataBuffer) override { return false; }

 private:
  static constexpr int64_t kNoRecorder = -1;

  // Ends the writer, if there is one, once everything queued is written; its outcome.
  bool Drain();
  // The set's own condition: the sense 00/FF/`ascq` with no failing recorder; false.
  bool OwnFailure(uint8_t ascq);
  void ClearOwnSense();
  bool FailAt(size_t position);
  // The failure of a recorder that the writer gave up, as this command's: false.
  bool WritingFailed();
  // Every recorder in order, stopping at the first that fails (the failing recorder then).
  template <typename Command>
  bool All(Command command);
  // Every recorder reads into a buffer of the caller's size; the first answer is the
  // caller's, every later one must equal it. A differing answer fails at that recorder, or
  // with the disagreement sense when `differingIsOwn`.
  template <typename Read>
  bool SameAnswer(DataBuffer buffer, bool differingIsOwn, Read read);
  bool PossibleSpeeds(SpeedSet& speeds, bool write);
  bool SmallestSpeed(uint32_t& speed, bool (MMDevice::*query)(uint32_t&));

  ILogger& log_;
  std::vector<std::unique_ptr<MMDevice>> recorders_;
  DeviceIdentity identity_;
  mutable int64_t failingRecorder_ = kNoRecorder;  // GetName clears it
  // The failing recorder's answer is the one captured when the writer gave it up.
  mutable bool failingFromWriter_ = false;
  SenseData sense_{};
  CommandStatus status_{};
  bool rawWriting_ = false;  // the writer skips what lies below each recorder's lead-in
  std::optional<RecorderFailure> failure_;  // the first recorder the writing gave up
  bool failureUnreported_ = false;          // found by a drain that was no flush

  // The writer is made and deleted by the thread that uses the set; an abort from another
  // thread reaches it under this lock.
  std::mutex writerLock_;
  std::unique_ptr<IMultiWriter> writer_;
  bool aborted_ = false;  // guarded by writerLock_
};

}  // namespace DrvLib
