// Projects::ImageCreateTask and its producer: a disc into an image file, and the image
// compared with the disc.
#include "jobs/image_create_task.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/format.h"
#include "core/threads.h"
#include "devices/cue_sheet.h"
#include "devices/device_result.h"
#include "devices/disc_reader.h"
#include "devices/medium_info.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/track_isrc_indexes.h"
#include "devices/tracks.h"
#include "platform/files.h"
#include "sector_comparison.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;

constexpr DrvLib::Milliseconds kReadyCheck = 5000ms;
constexpr DrvLib::Milliseconds kReadyWait = 30000ms;
constexpr DrvLib::Milliseconds kReadyStep = 5000ms;
constexpr size_t kRingBytes = 0x800000;
constexpr uint32_t kChunkBytes = 65536;
constexpr uint32_t kUserSector = 2048;
constexpr uint32_t kRawSector = 2352;
constexpr int32_t kMaxSectorsPerStep = 27;  // 27 whole sectors fit one 64 KiB transfer

DrvLib::ReadErrorParams ToReadErrorParams(const TReadErrorCorrectionData& data) {
  DrvLib::ReadErrorParams params;
  params.ErrorCorrection = data.ErrorCorrection;
  params.BlankBadSectors = data.BlankBadSectors;
  params.HardwareRetryCount = data.HardwareRetryCount;
  params.SoftwareRetryCount = data.SoftwareRetryCount;
  return params;
}

[[noreturn]] void ThrowDeviceResult(const MMDevice& device) {
  throw KException(DrvLib::DeviceSenseToResultCode(device));
}

CueTrackType CueTypeOf(uint8_t format, bool cd) {
  switch (format) {
    case VX_TRACK_MODE1:
      return cd ? CueTrackType::Mode1_2352 : CueTrackType::Mode1_2048;
    case VX_TRACK_MODE2:
      return CueTrackType::Mode2_2352;
    default:
      return CueTrackType::Audio;
  }
}

struct ImageCreateParams {
  KWideString imagePath;
  KWideString errorListPath;  // empty: no list
  bool bin = false;           // whole CD sectors and a cue sheet
  int32_t sectorsPerStep = 0;
  bool fullCapacity = false;
  DrvLib::ReadErrorParams readErrors;
};

// Reads the disc into the ring on a thread of its own. A sector that does not read ends the
// run with VX_UNRECOVERED_READ_ERROR unless it may be blanked; every such sector is listed.
class ImageCreateProducer final : private KThread, private DrvLib::IReadErrorsCallBacks {
 public:
  ImageCreateProducer(MMDevice& device, const ImageCreateParams& params, uint32_t sectors,
                      uint32_t sectorSize, KCircularBuffer& ring)
      : device_(device), params_(params), sectors_(sectors), sectorSize_(sectorSize), ring_(ring) {}
  ~ImageCreateProducer() override { Join(); }

  bool Start() { return KThread::Start(KThreadAttributes().SetPriority(KThreadPriority::High)); }
  using KThread::Join;

  // After Join: VX_OK, or why the disc was not read whole.
  int32_t Result() const { return result_; }
  uint32_t Unreadable() const { return unreadable_; }

 private:
  void Run() override {
    try {
      result_ = ReadAll();
    } catch (const KException& e) {
      result_ = e.Code() != VX_OK ? e.Code() : VX_GENERAL_ERROR;
    } catch (...) {
      result_ = VX_UNKNOWN_ERROR;
    }
    // Whatever came stays for the consumer, which then sees the end.
    ring_.SetEndOfData();
  }

  int32_t ReadAll() {
    if (sectors_ == 0) return VX_OK;
    DrvLib::DiscReader reader(&device_, 0, sectors_, sectorSize_, params_.readErrors, this);
    const uint32_t chunk = kChunkBytes / sectorSize_;
    std::vector<uint8_t> buffer(size_t{chunk} * sectorSize_);
    for (uint32_t done = 0; done < sectors_;) {
      const auto n = static_cast<uint16_t>(std::min(chunk, sectors_ - done));
      uint32_t read = 0;
      if (!reader.Read(buffer, n, read) || read != n) return ReadFailure();
      if (listFailed_) return VX_WRITE_ERROR;
      if (unreadable_ > 0 && !params_.readErrors.BlankBadSectors) {
        return VX_UNRECOVERED_READ_ERROR;
      }
      if (!ring_.Write(buffer.data(), size_t{n} * sectorSize_)) return VX_ABORTED_BY_USER;
      done += n;
    }
    return VX_OK;
  }

  // A block failed without error correction, or the disc went away.
  int32_t ReadFailure() const {
    if (!DrvLib::IsDiscUnreachable(device_.GetSenseCode())) return VX_UNRECOVERED_READ_ERROR;
    const int32_t result = DrvLib::DeviceSenseToResultCode(device_);
    return result != VX_OK ? result : VX_UNRECOVERED_READ_ERROR;
  }

  void OnReadErrors(uint32_t first, uint32_t count) override {
    unreadable_ += count;
    List(count > 1 ? core::Format(u"%d - %d\r\n", first, first + count - 1)
                   : core::Format(u"%d\r\n", first));
  }
  void OnReadError(uint32_t sector) override {
    ++unreadable_;
    List(core::Format(u"%d\r\n", sector));
  }

  // The list is opened for each line, so that what was found survives whatever follows.
  void List(const KWideString& line) {
    if (params_.errorListPath.IsEmpty()) return;
    KStdioFile list(params_.errorListPath, KFile::Mode::Append);
    if (!list.IsOpen() || !list.WriteText(line.str()) || !list.Close()) listFailed_ = true;
  }

  MMDevice& device_;
  const ImageCreateParams& params_;
  const uint32_t sectors_;
  const uint32_t sectorSize_;
  KCircularBuffer& ring_;
  std::atomic<uint32_t> unreadable_{0};
  std::atomic<bool> listFailed_{false};
  int32_t result_ = VX_OK;
};

class ImageCreateTask final : public ITask {
 public:
  ImageCreateTask(ImageCreateParams params, CallBacks& callbacks, uint8_t mode)
      : params_(std::move(params)), callbacks_(callbacks), mode_(mode) {}

  int32_t Run(MMDevice& device) override {
    device_ = &device;
    int32_t result = VX_OK;
    try {
      if ((mode_ & (VX_IMAGE_CREATE_COPY | VX_IMAGE_CREATE_VERIFY)) != 0 &&
          (params_.sectorsPerStep < 1 || params_.sectorsPerStep > kMaxSectorsPerStep)) {
        throw KException(VX_GENERAL_ERROR);
      }
      if (mode_ & VX_IMAGE_CREATE_COPY) ReadDisc();
      if (mode_ & VX_IMAGE_CREATE_VERIFY) VerifyImage();
    } catch (const KException& e) {
      result = e.Code() != VX_OK ? e.Code() : VX_GENERAL_ERROR;
    } catch (...) {
      result = VX_UNKNOWN_ERROR;
    }
    if (result != VX_OK && !copied_) RemoveCreatedFiles();
    return result;
  }

  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }

  void Abort() override {
    abort_ = true;
    ring_.Abort();
  }

 private:
  void WaitUntilReady() {
    MMDevice& device = *device_;
    if (device.TestUnitReady(kReadyCheck)) return;
    if (!device.WaitForReady(kReadyWait, kReadyStep)) throw KException(VX_NOT_READY);
  }

  // The medium code; a set of recorders that cannot tell, but all hold a DVD-RW, counts as
  // one in restricted overwrite.
  uint8_t MediumOf() {
    const uint8_t medium = device_->GetMediumType();
    if (medium != DrvLib::MediumType::kUnknown) return medium;
    if (DrvLib::IsMultiDeviceAllDVDRW(*device_)) {
      return DrvLib::MediumType::kDVDRWRestrictedOverwrite;
    }
    ThrowDeviceResult(*device_);
  }

  // Whole sectors only for a BIN image of a CD: any other disc has none to give.
  uint32_t SectorSizeFor(bool cd) const { return params_.bin && cd ? kRawSector : kUserSector; }

  // The drive's current speeds, or its highest where it tells none. The write speed counts
  // too: a DVD or BD drive takes its read speed with SET STREAMING, which carries both.
  void SetSpeeds() {
    uint32_t read = 0;
    if (!device_->GetReadSpeed(read) || read == 0) device_->GetMaxReadSpeed(read);
    if (read != 0) device_->SetReadSpeed(read);
    uint32_t write = 0;
    if (!device_->GetWriteSpeed(write) || write == 0) device_->GetMaxWriteSpeed(write);
    if (write != 0) device_->SetWriteSpeed(write);
  }

  void ReadDisc() {
    MMDevice& device = *device_;
    WaitUntilReady();
    device.LoadMedium(false);
    cd_ = DrvLib::IsCD(MediumOf());
    const uint32_t sectorSize = SectorSizeFor(cd_);
    const uint32_t sectors = DrvLib::GetRecordedBlocks(device, params_.fullCapacity);
    SetSpeeds();

    const bool existed = platform::files::Exists(params_.imagePath.GetHost());
    KFile image(params_.imagePath, KFile::Mode::Create);
    if (!image.IsOpen()) throw KException(VX_GENERAL_ERROR);
    imageCreated_ = !existed;
    ring_.Allocate(kRingBytes);
    ImageCreateProducer producer(device, params_, sectors, sectorSize, ring_);
    if (!producer.Start()) throw KException(VX_GENERAL_ERROR);
    // Whatever ends the copy, the producer is stopped and joined before the ring goes.
    struct StopProducer {
      ImageCreateProducer& producer;
      KCircularBuffer& ring;
      ~StopProducer() {
        ring.Abort();
        producer.Join();
      }
    } stop{producer, ring_};

    std::vector<uint8_t> chunk(kChunkBytes / sectorSize * sectorSize);
    uint64_t bytes = 0;
    for (;;) {
      const int32_t n = ring_.Read(chunk.data(), chunk.size(), false);
      if (n < 0) break;  // the end of the data, or an abort
      if (!image.Write(std::span(chunk).first(static_cast<size_t>(n)))) {
        throw KException(VX_WRITE_ERROR);
      }
      bytes += static_cast<uint64_t>(n);
      callbacks_.SetProgress(static_cast<float>(bytes / sectorSize) / static_cast<float>(sectors),
                             static_cast<float>(producer.Unreadable()) / 100000.0f, 0,
                             static_cast<double>(bytes / sectorSize), sectors);
    }
    if (abort_) throw KException(VX_ABORTED_BY_USER);
    producer.Join();
    if (producer.Result() != VX_OK) throw KException(producer.Result());
    if (bytes != uint64_t{sectors} * sectorSize) throw KException(VX_UNRECOVERED_READ_ERROR);
    if (!image.Close()) throw KException(VX_WRITE_ERROR);
    callbacks_.SetProgress(1.0f, static_cast<float>(producer.Unreadable()) / 100000.0f, 0, sectors,
                           sectors);
    if (params_.bin) WriteCueFile();
    copied_ = true;
  }

  // Every track of every session, at its place on the disc: the image holds each recorded
  // sector at its address. What lies between one session's last track and the next
  // session's first (the lead-out, the lead-in and the pre-gap) is the later track's index 0
  // part, so that each track keeps its own size; within a session an audio track's pause is.
  void WriteCueFile() {
    CueSheet sheet;
    CueSheetFile& file = sheet.files.emplace_back();
    file.type = CueFileType::Binary;
    file.fileName = params_.imagePath;
    const uint16_t tracks = DrvLib::GetTrackCount(*device_);
    int32_t previousStart = -1;
    int32_t session = 0;
    int64_t previousEnd = 0;
    for (uint16_t number = 1; number <= tracks; ++number) {
      TTrackInfoData info{};
      if (const int32_t result = DrvLib::GetTrackInformation(
              *device_, number, info, DrvLib::TrackFlags::kFormat, nullptr)) {
        throw KException(result);
      }
      CueSheetTrack& track = file.tracks.emplace_back(CueTypeOf(info.Format, cd_));
      if (number > 1 && info.SessionNumber != session && previousEnd < info.StartLBA) {
        track.indexes[0] = MSFTime(static_cast<int32_t>(previousEnd), 0);
      } else if (const auto pause = PauseOf(info, previousStart)) {
        track.indexes[0] = MSFTime(*pause, 0);
      }
      track.indexes[1] = MSFTime(info.StartLBA, 0);
      previousStart = info.StartLBA;
      session = info.SessionNumber;
      previousEnd = int64_t{info.StartLBA} + info.Size;
    }
    const KWideString path = CueSheetPathFor(params_.imagePath);
    cueCreated_ = !platform::files::Exists(path.GetHost());
    CueSheetWriter::Write(path, sheet, KWideString());
  }

  // Where the pause of an audio track begins, as its Q sub-channel tells (index 0), when it
  // lies in the image before the track: the image holds those sectors, and a sheet without
  // INDEX 00 would give them to the track before, a data track on a mixed-mode CD. Nothing
  // when the track has no pause or the drive cannot tell.
  std::optional<int32_t> PauseOf(const TTrackInfoData& info, int32_t previousStart) {
    if (info.Format != VX_TRACK_AUDIO) return std::nullopt;
    std::vector<int32_t> positions;
    if (DrvLib::GetTrackIndexes(*device_, info, positions) != VX_OK || positions.empty()) {
      return std::nullopt;
    }
    const int32_t pause = positions.front();
    if (pause < 0 || pause <= previousStart || pause >= info.StartLBA) return std::nullopt;
    return pause;
  }

  void VerifyImage() {
    MMDevice& device = *device_;
    KFile image(params_.imagePath, KFile::Mode::Read);
    if (!image.IsOpen()) throw KException(VX_GENERAL_ERROR);
    const bool cd = DrvLib::IsCD(MediumOf());
    const uint32_t sectorSize = SectorSizeFor(cd);
    SectorComparison comparison;
    comparison.sectorSize = sectorSize;
    comparison.sectorsPerStep = static_cast<uint32_t>(params_.sectorsPerStep);
    comparison.sectors = DrvLib::GetRecordedBlocks(device, params_.fullCapacity);
    comparison.cd = cd;
    const SectorSource disc = DiscSectors(
        device, sectorSize == kRawSector ? SectorReadMode::Raw : SectorReadMode::UserData);
    const SectorSource file = [&](uint32_t first, uint32_t, std::span<uint8_t> into) {
      if (!image.Seek(int64_t{first} * sectorSize, SeekOrigin::Begin)) return false;
      const auto read = image.Read(into);
      return read && *read == into.size();
    };
    callbacks_.PostStartVerify();
    const SectorComparisonResult result =
        CompareSectors(comparison, disc, file, callbacks_, abort_);
    if (result.aborted) {
      callbacks_.PostVerifyDone(0);
      throw KException(VX_ABORTED_BY_USER);
    }
    callbacks_.PostVerifyDone(result.errors);
  }

  // Only what this job made: a file that stood at the path before (the caller's image, a
  // device) is left where it is, whatever the job did to it.
  void RemoveCreatedFiles() {
    if (imageCreated_) platform::files::RemoveFile(params_.imagePath.GetHost());
    if (cueCreated_) platform::files::RemoveFile(CueSheetPathFor(params_.imagePath).GetHost());
  }

  const ImageCreateParams params_;
  CallBacks& callbacks_;
  const uint8_t mode_;
  MMDevice* device_ = nullptr;
  KCircularBuffer ring_;
  std::atomic<bool> abort_{false};
  bool cd_ = false;
  bool imageCreated_ = false;
  bool cueCreated_ = false;
  bool copied_ = false;  // the copy is whole: a later failure (of the verification) keeps it
};

}  // namespace

std::unique_ptr<ITask> CreateImageCreateTask(const TImageCreateData& record, CallBacks& callbacks,
                                             uint8_t mode) {
  ImageCreateParams params;
  params.imagePath = FieldText(record.ImageFile);
  params.errorListPath = FieldText(record.SecondPath);
  params.bin = record.ImageFormat == VX_IMAGE_FORMAT_CUE_BIN;
  params.sectorsPerStep = record.SectorsPerRead;
  params.fullCapacity = record.FullCapacity != 0;
  params.readErrors = ToReadErrorParams(record.ReadErrorCorrection);
  return std::make_unique<ImageCreateTask>(std::move(params), callbacks, mode);
}

}  // namespace Projects
