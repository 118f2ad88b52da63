// The grabbing, saving and playing tasks of one track, and the spin-down after a grab.
#include "jobs/audio_track_tasks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/file.h"
#include "core/format.h"
#include "core/threads.h"
#include "devices/cd_text.h"
#include "devices/cue_sheet.h"
#include "devices/device_result.h"
#include "devices/disc_reader.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/network_tags.h"
#include "devices/tracks.h"
#include "jobs/result_text.h"
#include "jobs/wave_file.h"
#include "jobs/wave_out_player.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;
using DrvLib::MMDevice;

constexpr DrvLib::Milliseconds kReadyCheck = 5000ms;
constexpr uint32_t kRawSector = 2352;
constexpr uint32_t kUserSector = 2048;
constexpr uint32_t kSectorsPerGrab = 27;  // 63504 bytes, one transfer
constexpr uint32_t kChunkBytes = 65536;
constexpr size_t kSaveRingBytes = 0x1400000;  // 20 MiB
constexpr uint32_t kPlayBuffers = 5;
constexpr uint32_t kSectorsPerSecond = 75;
// Playback ends once the output has played all but this much of the track.
constexpr uint32_t kPlayTailSectors = 76;
constexpr uint32_t kPlayPollMs = 35;
constexpr uint8_t kStopSpindle = 0x00;  // START STOP UNIT: Start 0, LoEj 0
// The MPEG pack start code, right behind a Mode 2 sector's sync, header and subheader.
constexpr uint32_t kMpegPayloadOffset = 24;
constexpr uint32_t kMpegPayloadSize = 2324;
constexpr uint8_t kPackStart[4] = {0x00, 0x00, 0x01, 0xBA};

DrvLib::ReadErrorParams ReadErrors(uint8_t softwareRetries) {
  DrvLib::ReadErrorParams params;
  params.ErrorCorrection = 1;
  params.BlankBadSectors = 1;
  params.HardwareRetryCount = 20;
  params.SoftwareRetryCount = softwareRetries;
  return params;
}

// The sectors of a track that stayed unreadable after the reader's retries, in runs of disc
// sectors in the order they were met. The reader hands them on as zeros, so the file is
// written whole; but it is not the track, and the task's end says so.
class UnreadableSectors final : public DrvLib::IReadErrorsCallBacks {
 public:
  void OnReadErrors(uint32_t first, uint32_t count) override { Add(first, count); }
  void OnReadError(uint32_t sector) override { Add(sector, 1); }

  uint32_t Count() const { return count_; }

  // What the task's end and the log tell: how many, of which track, and where.
  KWideString Describe(uint16_t track) const {
    constexpr size_t kNamedRuns = 10;  // a disc with many holes is not listed whole
    KWideString where;
    for (size_t i = 0; i < runs_.size() && i < kNamedRuns; ++i) {
      const auto [first, count] = runs_[i];
      if (i > 0) where += u", ";
      where += count > 1 ? core::Format(u"%d - %d", first, first + count - 1)
                         : core::Format(u"%d", first);
    }
    if (runs_.size() > kNamedRuns) where += u", ...";
    return core::Format(u"%d sectors of track %d could not be read and came as zeros (%ls)", count_,
                        track, where);
  }

  // Once the whole track is read and its file is complete: a file with holes is logged and
  // ends the task with the read error.
  void FailIfAny(CallBacks& callbacks, uint16_t track) const {
    if (count_ == 0) return;
    callbacks.GetLogger().Line(u"Error: " + Describe(track));
    throw KException(VX_UNRECOVERED_READ_ERROR);
  }

  // The task's end for `code`: the code's text, with the sectors where they were the cause.
  KWideString FailureText(CallBacks& callbacks, int32_t code, uint16_t track) const {
    if (code != VX_UNRECOVERED_READ_ERROR || count_ == 0) return {};
    return ResultText(callbacks.Texts(), code) + u": " + Describe(track);
  }

 private:
  void Add(uint32_t first, uint32_t count) {
    if (!runs_.empty() && runs_.back().first + runs_.back().second == first) {
      runs_.back().second += count;
    } else {
      runs_.emplace_back(first, count);
    }
    count_ += count;
  }

  std::vector<std::pair<uint32_t, uint32_t>> runs_;  // first sector, count
  uint32_t count_ = 0;
};

// The drive's current read speed, or its highest where it tells none.
void SetReadSpeed(MMDevice& device) {
  uint32_t read = 0;
  if (!device.GetReadSpeed(read) || read == 0) device.GetMaxReadSpeed(read);
  if (read != 0) device.SetReadSpeed(read);
}

TTrackInfoData TrackInformation(MMDevice& device, uint16_t track) {
  TTrackInfoData info{};
  if (const int32_t result =
          DrvLib::GetTrackInformation(device, track, info, DrvLib::TrackFlags::kFormat, nullptr))
    throw KException(result);
  return info;
}

// A task's end as its result code.
template <typename Work>
int32_t Guard(Work work) {
  try {
    work();
    return VX_OK;
  } catch (const KException& e) {
    return e.Code();
  } catch (...) {
    return VX_UNKNOWN_ERROR;
  }
}

// ---- Spin-down ----------------------------------------------------------------------------

// One for the engine: tells the drive of the last grab to stop its spindle after a delay,
// unless it is cancelled first.
class StopUnitThread final : private KThread {
 public:
  ~StopUnitThread() override { Cancel(); }

  void Schedule(std::unique_ptr<MMDevice> device) {
    Cancel();
    std::lock_guard lock(lock_);
    device_ = std::move(device);
    if (device_) KThread::Start();
  }

  void Cancel() {
    KThread::Stop();
    std::lock_guard lock(lock_);
    device_.reset();
  }

 private:
  void Run() override {
    const platform::TimePoint deadline =
        platform::GetClock().Now() + std::chrono::milliseconds(kSpinDownDelayMs);
    while (!IsStopRequested()) {
      if (!WaitForWake(deadline)) {
        std::lock_guard lock(lock_);
        if (device_) device_->StartStopUnit(kStopSpindle);
        return;
      }
    }
  }

  std::mutex lock_;
  std::unique_ptr<MMDevice> device_;
};

StopUnitThread& SpinDown() {
  static StopUnitThread thread;
  return thread;
}

// ---- Grabbing -----------------------------------------------------------------------------

class AudioGrabbingTask final : public ITask {
 public:
  AudioGrabbingTask(const AudioGrabbingParams& params, uint16_t track, KWideString outputPath,
                    CallBacks& callbacks, ReadDeviceOpener openDevice)
      : params_(params),
        track_(track),
        outputPath_(std::move(outputPath)),
        callbacks_(callbacks),
        openDevice_(std::move(openDevice)) {}

  int32_t Run(MMDevice& device) override {
    if (!AudioEncoder::IsAvailable()) return VX_ENCODER_LIBRARY_MISSING;
    return Guard([&] { Grab(device); });
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override { abort_ = true; }
  KWideString FailureText(int32_t code) const override {
    return unreadable_.FailureText(callbacks_, code, track_);
  }

 private:
  void Grab(MMDevice& device) {
    // A new grab keeps the drive turning: an earlier spin-down that still waits is cancelled.
    std::unique_ptr<MMDevice> spinDown = openDevice_ ? openDevice_() : nullptr;
    SpinDown().Cancel();
    const TTrackInfoData info = TrackInformation(device, track_);
    SetSpeeds(device);
    ReadTags(device);
    encoder_ = std::make_unique<AudioEncoder>(params_.settings, tags_);
    // Started before the first data, so that no data meets an encoder that is not there yet.
    if (!encoder_->Start(outputPath_)) throw KException(VX_GENERAL_ERROR);

    const auto start = static_cast<uint32_t>(info.StartLBA);
    const auto size = static_cast<uint32_t>(info.Size);
    DrvLib::DiscReader reader(&device, start, size, kRawSector, ReadErrors(20), &unreadable_);
    std::vector<uint8_t> buffer(size_t{kSectorsPerGrab} * kRawSector);
    bool sound = false;  // a non-zero sample has been met
    for (uint32_t done = 0; done < size;) {
      if (abort_) {
        encoder_->Stop();
        throw KException(VX_ABORTED_BY_USER);
      }
      const auto n = static_cast<uint16_t>(std::min(kSectorsPerGrab, size - done));
      uint32_t read = 0;
      if (!reader.Read(buffer, n, read) || read != n) {
        encoder_->Stop();
        throw KException(VX_UNRECOVERED_READ_ERROR);
      }
      const size_t bytes = size_t{n} * kRawSector;
      size_t from = 0;
      if (!sound) {
        // Leading digital silence is dropped, at a whole stereo sample so that the samples
        // after it keep their place.
        const auto first = std::find_if(buffer.begin(), buffer.begin() + static_cast<long>(bytes),
                                        [](uint8_t b) { return b != 0; });
        from = static_cast<size_t>(first - buffer.begin());
        from -= from % 4;
        sound = from < bytes;
      }
      if (from < bytes &&
          encoder_->Write(buffer.data() + from, static_cast<uint32_t>(bytes - from)) != 0) {
        encoder_->Stop();
        throw KException(VX_GENERAL_ERROR);
      }
      done += n;
      callbacks_.SetProgress(static_cast<float>(done) / static_cast<float>(size),
                             static_cast<float>(unreadable_.Count()) / 100000.0f, 0,
                             static_cast<double>(done) * kRawSector,
                             static_cast<double>(size) * kRawSector);
    }
    callbacks_.SetProgress(1.0f, static_cast<float>(unreadable_.Count()) / 100000.0f, 0,
                           static_cast<double>(size) * kRawSector,
                           static_cast<double>(size) * kRawSector);
    // The file is whole only once the encoder has drained into it.
    if (!encoder_->Stop()) throw KException(VX_WRITE_ERROR);
    SpinDown().Schedule(std::move(spinDown));
    unreadable_.FailIfAny(callbacks_, track_);
  }

  // The drive's current speeds, or its highest where it tells none; the write speed counts
  // too, since some drives take both at once.
  static void SetSpeeds(MMDevice& device) {
    SetReadSpeed(device);
    uint32_t write = 0;
    if (!device.GetWriteSpeed(write) || write == 0) device.GetMaxWriteSpeed(write);
    if (write != 0) device.SetWriteSpeed(write);
  }

  // Where both sources count, the second fills its texts over the first.
  void ReadTags(MMDevice& device) {
    switch (static_cast<TagExtraction>(params_.tagExtraction)) {
      case TagExtraction::CDText:
        ReadCDTextTags(device);
        break;
      case TagExtraction::Network:
        ReadNetworkTags();
        break;
      case TagExtraction::CDTextNetwork:
        ReadNetworkTags();
        ReadCDTextTags(device);
        break;
      case TagExtraction::NetworkCDText:
        ReadCDTextTags(device);
        ReadNetworkTags();
        break;
      default:
        break;
    }
  }

  // The track's artist, title, extended information, genre and year from the stored answer,
  // each only where the store has it (artist, title and comment also into texts 1, 3 and 5);
  // then the answer is closed.
  void ReadNetworkTags() {
    if (!params_.networkTags) return;
    const NetworkTagsStore& store = *params_.networkTags;
    const int32_t handle = params_.networkTagsHandle;
    const struct {
      NetworkTag tag;
      int texts[2];
    } kTexts[] = {{NetworkTag::Artist, {1, 2}},
                  {NetworkTag::Genre, {8, 0}},
                  {NetworkTag::ExtendedInfo, {5, 6}},
                  {NetworkTag::Title, {3, 4}},
                  {NetworkTag::Year, {9, 0}}};
    for (const auto& entry : kTexts) {
      KWideString text;
      if (store.GetTrackText(handle, track_, static_cast<int32_t>(entry.tag), text) != VX_OK)
        continue;
      for (const int number : entry.texts)
        if (number != 0) tags_[number] = text;
    }
    params_.networkTags->Close(handle);
  }

  // Texts 2 (artist), 4 (title), 6 (comment) and 7 from the track's CD-Text record; MP3 also
  // takes 1, 3 and 5.
  void ReadCDTextTags(MMDevice& device) {
    std::vector<CDTextFields> records;
    if (DrvLib::ReadCDText(device, records) != VX_OK || records.size() <= track_) return;
    const CDTextFields& record = records[track_];
    tags_[2] = record.fields[CDTextFields::kPerformer];
    tags_[4] = record.fields[CDTextFields::kTitle];
    tags_[6] = record.fields[CDTextFields::kMessage];
    tags_[7] = record.fields[CDTextFields::kArranger];
    if (params_.settings.encoderKind == static_cast<uint8_t>(AudioEncoderKind::MP3)) {
      tags_[1] = record.fields[CDTextFields::kPerformer];
      tags_[3] = record.fields[CDTextFields::kTitle];
      tags_[5] = record.fields[CDTextFields::kMessage];
    }
  }

  const AudioGrabbingParams params_;
  const uint16_t track_;
  const KWideString outputPath_;
  CallBacks& callbacks_;
  const ReadDeviceOpener openDevice_;
  AudioEncoderTags tags_;
  std::unique_ptr<AudioEncoder> encoder_;
  std::atomic<bool> abort_{false};
  UnreadableSectors unreadable_;
};

// ---- Saving -------------------------------------------------------------------------------

// Reads the track into the ring on a thread of its own.
class SaveTrackProducer final : private KThread {
 public:
  SaveTrackProducer(MMDevice& device, const TTrackInfoData& info, uint32_t sectorSize,
                    KCircularBuffer& ring, UnreadableSectors& unreadable)
      : device_(device),
        info_(info),
        sectorSize_(sectorSize),
        ring_(ring),
        unreadable_(unreadable) {}
  ~SaveTrackProducer() override { Join(); }

  bool Start() { return KThread::Start(KThreadAttributes().SetPriority(KThreadPriority::High)); }
  using KThread::Join;
  // After Join: VX_OK, or why the track was not read whole.
  int32_t Result() const { return result_; }

 private:
  void Run() override {
    result_ = Guard([&] { ReadAll(); });
    ring_.SetEndOfData();
  }

  void ReadAll() {
    const auto size = static_cast<uint32_t>(info_.Size);
    if (size == 0) return;
    DrvLib::DiscReader reader(&device_, static_cast<uint32_t>(info_.StartLBA), size, sectorSize_,
                              ReadErrors(0), &unreadable_);
    const uint32_t chunk = kChunkBytes / sectorSize_;
    std::vector<uint8_t> buffer(size_t{chunk} * sectorSize_);
    for (uint32_t done = 0; done < size;) {
      const auto n = static_cast<uint16_t>(std::min(chunk, size - done));
      uint32_t read = 0;
      if (!reader.Read(buffer, n, read) || read != n) throw KException(VX_UNRECOVERED_READ_ERROR);
      if (!ring_.Write(buffer.data(), size_t{n} * sectorSize_)) return;  // aborted
      done += n;
    }
  }

  MMDevice& device_;
  const TTrackInfoData info_;
  const uint32_t sectorSize_;
  KCircularBuffer& ring_;
  UnreadableSectors& unreadable_;  // the task's: read only after Join
  int32_t result_ = VX_OK;
};

// Where a saved track's bytes go: a WAVE file, or the plain bytes.
class TrackOutput {
 public:
  TrackOutput(SaveTrackFormat format, const KWideString& path)
      : wave_(format == SaveTrackFormat::Wave) {
    opened_ = wave_ ? waveFile_.Open(path, "wb") : file_.Open(path, KFile::Mode::Create);
  }
  bool IsOpen() const { return opened_; }
  bool Write(const uint8_t* data, size_t size) {
    if (wave_) return waveFile_.Write(data, static_cast<uint32_t>(size)) == size;
    return file_.Write({data, size});
  }
  bool Close() { return wave_ ? waveFile_.Close() : file_.Close(); }

 private:
  const bool wave_;
  bool opened_ = false;
  WaveFile waveFile_;
  KFile file_;
};

class SaveTrackTask final : public ITask {
 public:
  SaveTrackTask(uint16_t track, SaveTrackFormat format, KWideString outputPath,
                CallBacks& callbacks)
      : track_(track),
        format_(format),
        outputPath_(std::move(outputPath)),
        callbacks_(callbacks),
        sectorSize_(format == SaveTrackFormat::ISO ? kUserSector : kRawSector) {}

  int32_t Run(MMDevice& device) override {
    if (!device.TestUnitReady(kReadyCheck)) return VX_NO_MEDIUM;
    TTrackInfoData info{};
    if (const int32_t result =
            DrvLib::GetTrackInformation(device, track_, info, DrvLib::TrackFlags::kFormat, nullptr))
      return result;
    return Guard([&] { Save(device, info); });
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override {
    abort_ = true;
    ring_.Abort();
  }
  KWideString FailureText(int32_t code) const override {
    return unreadable_.FailureText(callbacks_, code, track_);
  }

 private:
  void Save(MMDevice& device, const TTrackInfoData& info) {
    SetReadSpeed(device);
    ring_.Allocate(kSaveRingBytes);
    SaveTrackProducer producer(device, info, sectorSize_, ring_, unreadable_);
    if (!producer.Start()) throw KException(VX_GENERAL_ERROR);
    struct StopProducer {
      SaveTrackProducer& producer;
      KCircularBuffer& ring;
      ~StopProducer() {
        ring.Abort();
        producer.Join();
      }
    } stop{producer, ring_};

    TrackOutput output(format_, outputPath_);
    if (!output.IsOpen()) throw KException(VX_FILE_NOT_OPENED);
    const auto size = static_cast<uint32_t>(info.Size);
    const uint32_t chunk = kChunkBytes / sectorSize_ * sectorSize_;
    std::vector<uint8_t> buffer(chunk);
    uint64_t received = 0, written = 0;
    for (;;) {
      if (abort_) ring_.Abort();
      const int32_t n = ReadChunk(buffer);
      if (n <= 0) break;  // the end of the data, or an abort
      received += static_cast<uint64_t>(n);
      written += WriteChunk(output, buffer.data(), static_cast<size_t>(n));
      callbacks_.SetProgress(
          static_cast<float>(received / sectorSize_) / static_cast<float>(std::max(size, 1u)), 0, 0,
          static_cast<double>(written), static_cast<double>(size) * sectorSize_);
    }
    if (abort_) throw KException(VX_ABORTED_BY_USER);
    producer.Join();
    if (producer.Result() != VX_OK) throw KException(producer.Result());
    if (received != uint64_t{size} * sectorSize_) throw KException(VX_UNRECOVERED_READ_ERROR);
    if (!output.Close()) throw KException(VX_WRITE_ERROR);
    if (format_ == SaveTrackFormat::Bin) WriteCueFile(info);
    unreadable_.FailIfAny(callbacks_, track_);
  }

  // A whole chunk, or the shorter rest at the end; 0 or less when nothing more comes.
  int32_t ReadChunk(std::vector<uint8_t>& buffer) {
    size_t got = 0;
    while (got < buffer.size()) {
      const int32_t n = ring_.Read(buffer.data() + got, buffer.size() - got, false);
      if (n < 0) break;
      got += static_cast<size_t>(n);
    }
    return static_cast<int32_t>(got);
  }

  uint64_t WriteChunk(TrackOutput& output, const uint8_t* data, size_t size) {
    if (format_ != SaveTrackFormat::MPEG) {
      if (!output.Write(data, size)) throw KException(VX_WRITE_ERROR);
      return size;
    }
    // Only the sectors of the MPEG stream, each without its sync, header and subheader.
    uint64_t written = 0;
    for (size_t at = 0; at + kRawSector <= size; at += kRawSector) {
      const uint8_t* payload = data + at + kMpegPayloadOffset;
      if (!std::equal(std::begin(kPackStart), std::end(kPackStart), payload)) continue;
      if (!output.Write(payload, kMpegPayloadSize)) throw KException(VX_WRITE_ERROR);
      written += kMpegPayloadSize;
    }
    return written;
  }

  void WriteCueFile(const TTrackInfoData& info) {
    CueSheet sheet;
    CueSheetFile& file = sheet.files.emplace_back();
    file.type = CueFileType::Binary;
    file.fileName = outputPath_;
    const CueTrackType type = info.Format == VX_TRACK_AUDIO   ? CueTrackType::Audio
                              : info.Format == VX_TRACK_MODE2 ? CueTrackType::Mode2_2352
                                                              : CueTrackType::Mode1_2352;
    CueSheetTrack& track = file.tracks.emplace_back(type);
    track.indexes[1] = MSFTime(0, 0);
    CueSheetWriter::Write(CueSheetPathFor(outputPath_), sheet, KWideString());
  }

  const uint16_t track_;
  const SaveTrackFormat format_;
  const KWideString outputPath_;
  CallBacks& callbacks_;
  const uint32_t sectorSize_;
  KCircularBuffer ring_;
  UnreadableSectors unreadable_;
  std::atomic<bool> abort_{false};
};

// ---- Playing ------------------------------------------------------------------------------

class AudioTrackPlayTask final : public ITask, private DrvLib::IReadErrorsCallBacks {
 public:
  AudioTrackPlayTask(uint16_t track, CallBacks& callbacks) : track_(track), callbacks_(callbacks) {}

  int32_t Run(MMDevice& device) override {
    return Guard([&] { Play(device); });
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return size_; }
  void Abort() override { abort_ = true; }

 private:
  void Play(MMDevice& device) {
    TTrackInfoData info{};
    if (DrvLib::GetTrackInformation(device, track_, info, DrvLib::TrackFlags::kFormat, nullptr) !=
            VX_OK ||
        info.Format != VX_TRACK_AUDIO)
      throw KException(VX_GENERAL_ERROR);
    const auto sectors = static_cast<uint32_t>(info.Size);
    size_ = uint64_t{sectors} * kRawSector;
    WaveOutPlayer player(kPlayBuffers, kRawSector);
    if (!player.IsOpen()) throw KException(VX_GENERAL_ERROR);
    DrvLib::DiscReader reader(&device, static_cast<uint32_t>(info.StartLBA), sectors, kRawSector,
                              ReadErrors(20), this);
    std::vector<uint8_t> sector(kRawSector);
    for (uint32_t done = 0; done < sectors; ++done) {
      CheckAbort(player);
      uint32_t read = 0;
      if (!reader.Read(sector, 1, read) || read != 1) {
        player.Reset();
        throw KException(VX_UNRECOVERED_READ_ERROR);
      }
      if (player.Write(sector.data(), kRawSector) < kRawSector) {
        player.Reset();
        throw KException(VX_NOT_ALLOWED);
      }
      Progress(player, sectors);
    }
    // The output plays what it holds; the task ends once it is near the end.
    while (player.GetPosition() * kSectorsPerSecond + kPlayTailSectors < sectors) {
      CheckAbort(player);
      Progress(player, sectors);
      KThread::Sleep(kPlayPollMs);
    }
    if (!player.Flush()) throw KException(VX_GENERAL_ERROR);
    callbacks_.SetProgress(1.0f, 0, 0, static_cast<double>(size_), static_cast<double>(size_));
  }

  void CheckAbort(WaveOutPlayer& player) {
    if (!abort_) return;
    player.Reset();
    throw KException(VX_ABORTED_BY_USER);
  }

  void Progress(const WaveOutPlayer& player, uint32_t sectors) {
    const uint32_t position = std::min(player.GetPosition() * kSectorsPerSecond, sectors);
    callbacks_.SetProgress(static_cast<float>(position) / static_cast<float>(std::max(sectors, 1u)),
                           0, 0, static_cast<double>(position) * kRawSector,
                           static_cast<double>(size_));
  }

  void OnReadErrors(uint32_t, uint32_t) override {}
  void OnReadError(uint32_t) override {}

  const uint16_t track_;
  CallBacks& callbacks_;
  std::atomic<uint64_t> size_{0};
  std::atomic<bool> abort_{false};
};

}  // namespace

std::unique_ptr<ITask> CreateAudioGrabbingTask(const AudioGrabbingParams& params, uint16_t track,
                                               const KWideString& outputPath, CallBacks& callbacks,
                                               ReadDeviceOpener openDevice) {
  return std::make_unique<AudioGrabbingTask>(params, track, outputPath, callbacks,
                                             std::move(openDevice));
}

int32_t CheckTrackType(int32_t format, uint16_t track, MMDevice& device) {
  if (!device.TestUnitReady(kReadyCheck)) return VX_NOT_ALLOWED;
  TTrackInfoData info{};
  if (const int32_t result =
          DrvLib::GetTrackInformation(device, track, info, DrvLib::TrackFlags::kFormat, nullptr))
    return result;
  switch (static_cast<SaveTrackFormat>(format)) {
    case SaveTrackFormat::Wave:
      return info.Format == VX_TRACK_AUDIO ? VX_OK : VX_NOT_ALLOWED;
    case SaveTrackFormat::ISO:
      return info.Format == VX_TRACK_MODE1 ? VX_OK : VX_NOT_ALLOWED;
    case SaveTrackFormat::Bin:
      return DrvLib::IsCD(device.GetMediumType()) ? VX_OK : VX_NOT_ALLOWED;
    case SaveTrackFormat::MPEG:
      return info.Format == VX_TRACK_MODE2 ? VX_OK : VX_NOT_ALLOWED;
  }
  return VX_NOT_ALLOWED;
}

std::unique_ptr<ITask> CreateSaveTrackTask(uint16_t track, int32_t format,
                                           const KWideString& outputPath, CallBacks& callbacks) {
  if (format < 0 || format > 3) return nullptr;
  return std::make_unique<SaveTrackTask>(track, static_cast<SaveTrackFormat>(format), outputPath,
                                         callbacks);
}

std::unique_ptr<ITask> CreateAudioTrackPlayTask(uint16_t track, CallBacks& callbacks) {
  return std::make_unique<AudioTrackPlayTask>(track, callbacks);
}

void CancelSpinDown() { SpinDown().Cancel(); }

}  // namespace Projects
