#pragma once
// The track-at-once tasks: one base with the steps every medium shares, and one class per
// medium family for what differs (the write parameters page, reserving or formatting before
// writing, closing the track, session or disc).
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "jobs/write_task_base.h"
#include "jobs/write_tasks.h"

namespace Projects {

// Page 05h fields the tasks set (MMC-6 7.5.4).
namespace WritePage {
inline constexpr uint8_t kUnderrunFree = 0x40;   // byte 2 BUFE
inline constexpr uint8_t kLinkSizeValid = 0x20;  // byte 2 LS_V
inline constexpr uint8_t kTestWrite = 0x10;      // byte 2
inline constexpr uint8_t kMultiSession = 0xC0;   // byte 3: next session allowed (11b)
inline constexpr uint8_t kFixedPacket = 0x20;    // byte 3 FP
inline constexpr uint8_t kIncremental = 0, kTrackAtOnce = 1, kSessionAtOnce = 2, kLayerJump = 4;
inline constexpr uint8_t kDataTrack = 4, kDVDTrack = 5;  // track modes
inline constexpr uint8_t kMode1 = 8;                     // data block type
inline constexpr uint8_t kLinkSize = 16;
inline constexpr uint16_t kAudioPause = 150;

// The fields a track-at-once task decides, written over the page the recorder gave.
struct Fields {
  uint8_t writeType = kIncremental;
  uint8_t trackMode = kDVDTrack;
  uint8_t linkSize = 0;
  bool multiSession = false;
  bool fixedPacket = false;
  bool testWrite = false;
  bool underrunFree = false;
  bool linkSizeValid = false;
};
void Apply(DrvLib::WriteParametersPage& page, const Fields& fields);
}  // namespace WritePage

// Close functions of CLOSE TRACK/SESSION (MMC-6 6.3).
namespace CloseFunction {
inline constexpr uint8_t kTrack = 1, kSession = 2, kFinalizeDVDPlusR = 5, kFinalizeBDR = 6;
}

class TAOTask : public WriteTaskBase {
 public:
  TAOTask(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params, CallBacks& callbacks,
          PostBurnTaskList postBurnTasks);

 protected:
  static constexpr std::chrono::milliseconds kLongWait{1800000};

  void Prepare() override;
  void Close() override;
  void Finish() override;
  void BeginData(const CacheBlock&) override { unitsOffered_ = 0; }

  // Closes the track, session or disc after the data; nothing for media written in place.
  virtual void CloseMedium() {}
  // Makes the recorder write out its buffer.
  virtual void FlushTrack();
  // Every how many progress updates the recorder's buffer is read.
  virtual uint32_t GetBufferPollPeriod(uint32_t speed);
  // Formats a medium that must be formatted before writing.
  virtual void CheckMedium() {}
  // Before the data: reserving the track, formatting, the speed.
  virtual void PrepareTrack(uint32_t speed);
  // The medium's fields of the write parameters page; the page stays as read when false.
  virtual bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                               WritePage::Fields& fields);
  // Sends the write parameters and reads them back; whether the recorder took them. The test
  // bit as the recorder kept it goes to `testBitKept`.
  virtual bool SetWriteParams(bool* testBitKept = nullptr);

  // Whether data goes to the disc: not for a test write that the recorder would not simulate.
  bool DataSent() const { return sendData_; }
  bool Finalizing() const { return Params().finalize; }
  bool TestWrite() const { return Params().testWrite; }
  // Closes with `function`; a failure logs `error` with the sense and becomes the result.
  void CloseDVD(uint8_t function, uint16_t number, std::u16string_view error);
  // Waits for the recorder after a close: false once the task has failed.
  bool WaitAfterClose();
  // The recorder back to plain data writing and reading at its best speed.
  void RestoreReadState();

  uint16_t trackNumber_ = 0;
  uint32_t writeSpeed_ = 0;  // KB/s as the recorder reports it after setting it

 private:
  PostBurnTaskList postBurnTasks_;
};

class CDTAOTask : public TAOTask {
 public:
  using TAOTask::TAOTask;

 protected:
  uint32_t GetBufferPollPeriod(uint32_t) override { return 5; }
  void PrepareTrack(uint32_t) override {}
  bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                       WritePage::Fields& fields) override;
  void FlushTrack() override;
  void CloseMedium() override;
  void CloseSession();
};

class MultiTAOTask final : public CDTAOTask {
 public:
  MultiTAOTask(std::unique_ptr<ICacher> cacher, const WriteTaskParams& params, CallBacks& callbacks,
               KWideString catalogueNumber, std::vector<MultiTAOTrack> tracks);

 protected:
  bool WritePacket(const CacheBlock& block, uint32_t& units) override;
  bool SetWriteParams(bool* testBitKept = nullptr) override;
  void CloseMedium() override;

 private:
  // The current track is written: close it and take the next one's address.
  bool NextTrack();

  KWideString catalogueNumber_;
  std::vector<MultiTAOTrack> tracks_;
  size_t current_ = 0;
  uint32_t writtenInTrack_ = 0;
};

class DVDTAOTask : public TAOTask {
 public:
  using TAOTask::TAOTask;

 protected:
  uint32_t GetBufferPollPeriod(uint32_t speed) override;
  // Reserves a track for all of the data, to be written at once; `logFormat` takes the
  // sector count, `error` leads the failure's line.
  void ReserveWholeTrack(std::u16string_view logFormat, std::u16string_view error);
};

// DVD+R, DVD+R DL and DVD+RW: the page says little (no test writing, no underrun setting);
// the drive knows these discs.
class DVDPlusTAOTask : public DVDTAOTask {
 public:
  using DVDTAOTask::DVDTAOTask;

 protected:
  bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                       WritePage::Fields& fields) override;
};

class DVDRPlusTask final : public DVDPlusTAOTask {
 public:
  using DVDPlusTAOTask::DVDPlusTAOTask;

 protected:
  void CloseMedium() override;
};

class DVDRMinusTask : public DVDTAOTask {
 public:
  using DVDTAOTask::DVDTAOTask;

 protected:
  bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                       WritePage::Fields& fields) override;
  void PrepareTrack(uint32_t speed) override;
  void CloseMedium() override;
  // A finalized first track is written disc at once into a reserved track.
  bool DiscAtOnce() const { return Finalizing() && trackNumber_ == 1; }
};

class DVDRMinusDLTask final : public DVDRMinusTask {
 public:
  using DVDRMinusTask::DVDRMinusTask;

 protected:
  bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                       WritePage::Fields& fields) override;
};

class DVDRAMTask final : public DVDTAOTask {
 public:
  using DVDTAOTask::DVDTAOTask;

 protected:
  bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                       WritePage::Fields& fields) override;
  void PrepareTrack(uint32_t) override {}
};

class DVDRWPlusTask final : public DVDPlusTAOTask {
 public:
  using DVDPlusTAOTask::DVDPlusTAOTask;

 protected:
  void PrepareTrack(uint32_t speed) override;
  bool ReportWriteError(const DrvLib::SenseCode& sense) override;
  void CloseMedium() override;

 private:
  bool formatTried_ = false;  // a disc that needs a format gets one try
};

class DVDRWMinusTask final : public DVDTAOTask {
 public:
  using DVDTAOTask::DVDTAOTask;

 protected:
  bool FillWriteParams(bool testWrite, bool underrunProtection, bool multiSession,
                       WritePage::Fields& fields) override;
  void CheckMedium() override;
  void PrepareTrack(uint32_t speed) override;
  void CloseMedium() override;
  bool RestrictedOverwrite() const {
    return mediumCode_ == DrvLib::MediumType::kDVDRWRestrictedOverwrite;
  }
};

class BDTAOTask : public TAOTask {
 public:
  using TAOTask::TAOTask;

 protected:
  bool FillWriteParams(bool, bool, bool, WritePage::Fields&) override { return false; }
};

class BDRTask final : public BDTAOTask {
 public:
  using BDTAOTask::BDTAOTask;

 protected:
  uint32_t GetBufferPollPeriod(uint32_t) override { return 30; }
  void PrepareTrack(uint32_t speed) override;
  bool SendUnits(int32_t address, uint16_t units, std::span<const uint8_t> data) override;
  void CloseMedium() override;

 private:
  bool verifyNotRequired_ = false;
};

class BDRETask final : public BDTAOTask {
 public:
  using BDTAOTask::BDTAOTask;

 protected:
  uint32_t GetBufferPollPeriod(uint32_t) override { return 10; }
  void CheckMedium() override;
};

}  // namespace Projects
