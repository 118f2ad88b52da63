// The burn items of audio tracks and of the CD-Text in the lead-in, and their readers.
#include <algorithm>
#include <cstring>

#include "audio_decoding.h"
#include "core/callbacks.h"
#include "core/format.h"
#include "core/logger.h"
#include "projects/audio_project.h"

namespace Projects {
namespace {

// The decoder is asked for up to 27 sectors at a time.
constexpr size_t kDecodeChunk = 27 * kAudioSectorBytes;
// The R-W sub-channel of one sector: four groups of 24 six-bit symbols.
constexpr size_t kGroupBytes = 24;
constexpr size_t kSubChannelBytes = 4 * kGroupBytes;
// The program area begins at -150: the lead-in lies before it.
constexpr int32_t kProgramAreaStart = -150;

// The track's PCM, then silence up to its length. A source that does not open, breaks off or
// ends more than a sector before the length it was measured at is still written to its full
// length, so that every later track stays in its place, and its fault is reported as a read
// error, with which the burn ends.
class AudioReader final : public IReader {
 public:
  AudioReader(const FileSys::File& track, CallBacks& callbacks)
      : path_(track.GetSourcePath()),
        callbacks_(callbacks),
        total_(static_cast<uint64_t>(std::max<int64_t>(track.GetSize(), 0))),
        left_(total_) {
    const AudioAttribs* attribs = FindAudioAttribs(track);
    expected_ = attribs ? attribs->pcmFrames * audio::kFrameBytes : 0;
    stream_ = audio::OpenPcm(path_, callbacks_);
    if (!stream_) Fail(VX_UNRECOVERED_READ_ERROR, u"cannot be opened for decoding");
  }

  ~AudioReader() override {
    stream_.reset();
    callbacks_.OnAudioDecodeDone(path_, error_ == 0);
  }

  int64_t Read(std::span<uint8_t> buffer) override {
    const size_t r = static_cast<size_t>(std::min<uint64_t>(left_, buffer.size()));
    size_t filled = 0;
    while (stream_ && filled < r) {
      size_t got = 0;
      const auto status =
          stream_->Read(buffer.subspan(filled, std::min(r - filled, kDecodeChunk)), got);
      filled += got;
      decoded_ += got;
      if (status == audio::PcmStream::Status::Data && got > 0) continue;
      stream_.reset();
      if (status == audio::PcmStream::Status::Failed) {
        Fail(VX_UNRECOVERED_READ_ERROR, u"could not be decoded to its end");
      } else if (decoded_ + kAudioSectorBytes <= expected_) {
        Fail(VX_UNRECOVERED_READ_ERROR, u"ended before its length");
      }
    }
    std::memset(buffer.data() + filled, 0, r - filled);
    left_ -= r;
    if (total_ != 0) {
      callbacks_.SetAudioDecoderProgress(
          1.0f - static_cast<float>(left_) / static_cast<float>(total_), path_, 0);
    }
    return static_cast<int64_t>(r);
  }

  uint32_t GetBlockSize() const override { return kAudioSectorBytes; }
  int32_t GetError() const override { return error_; }

 private:
  void Fail(int32_t code, std::u16string_view what) {
    if (error_ == 0) error_ = code;
    callbacks_.GetLogger().Line(core::Format(
        u"Audio file %ls %ls: the rest of its track is silence.", path_, KWideString(what)));
  }

  KWideString path_;
  CallBacks& callbacks_;
  uint64_t total_;
  uint64_t left_;
  uint64_t expected_ = 0;
  uint64_t decoded_ = 0;
  std::unique_ptr<audio::PcmStream> stream_;
  int32_t error_ = 0;
};

class AudioTrackItem final : public IBurnItem {
 public:
  AudioTrackItem(const FileSys::File& track, CallBacks& callbacks)
      : track_(track), callbacks_(callbacks) {}

  std::unique_ptr<IReader> CreateReader(uint32_t) override {
    return std::make_unique<AudioReader>(track_, callbacks_);
  }
  int64_t GetSectorCount() const override { return AudioTrackSectors(track_); }
  KWideString GetName() const override {
    const KWideString& path = track_.GetSourcePath();
    const auto slash = path.str().find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : KWideString(path.str().substr(slash + 1));
  }

 private:
  const FileSys::File& track_;
  CallBacks& callbacks_;
};

// The CD-Text groups, repeated through `blocks` lead-in sectors.
class CDTextReader final : public IReader {
 public:
  CDTextReader(std::vector<uint8_t> groups, uint64_t blocks)
      : groups_(std::move(groups)), left_(blocks) {}

  int64_t Read(std::span<uint8_t> buffer) override {
    const uint64_t k = std::min<uint64_t>(left_, buffer.size() / kSubChannelBytes);
    uint8_t* out = buffer.data();
    for (uint64_t block = 0; block < k; ++block) {
      for (size_t g = 0; g < 4; ++g) {
        std::memcpy(out, groups_.data() + offset_, kGroupBytes);
        out += kGroupBytes;
        offset_ += kGroupBytes;
        if (offset_ >= groups_.size()) offset_ = 0;
      }
    }
    left_ -= k;
    return static_cast<int64_t>(k * kSubChannelBytes);
  }
  uint32_t GetBlockSize() const override { return kSubChannelBytes; }

 private:
  std::vector<uint8_t> groups_;
  uint64_t left_;
  size_t offset_ = 0;
};

class CDTextItem final : public IBurnItem {
 public:
  explicit CDTextItem(std::vector<uint8_t> groups) : groups_(std::move(groups)) {}

  std::unique_ptr<IReader> CreateReader(uint32_t address) override {
    const auto start = static_cast<int32_t>(address);
    if (start > kProgramAreaStart - 1 || groups_.empty()) return nullptr;
    return std::make_unique<CDTextReader>(groups_,
                                          static_cast<uint64_t>(kProgramAreaStart - start));
  }
  int64_t GetSectorCount() const override { return kUncounted; }
  KWideString GetName() const override { return u"CD-TEXT"; }

 private:
  std::vector<uint8_t> groups_;
};

}  // namespace

std::unique_ptr<IBurnItem> CreateAudioTrackItem(const FileSys::File& track, CallBacks& callbacks) {
  return std::make_unique<AudioTrackItem>(track, callbacks);
}

std::unique_ptr<IBurnItem> CreateCDTextItem(const FileSys::FSObject& disc,
                                            std::span<const FileSys::File* const> tracks,
                                            size_t leading, bool unicode) {
  const auto textsOf = [](const FileSys::FSObject& node) {
    const AudioAttribs* attribs = FindAudioAttribs(node);
    return attribs ? attribs->texts : CDTextFields();
  };
  std::vector<CDTextFields> records{textsOf(disc)};
  for (size_t i = 1; i < leading; ++i) records.emplace_back();
  for (const FileSys::File* track : tracks) records.push_back(textsOf(*track));
  const CDTextPackEncoder encoder(std::move(records), unicode);
  std::vector<uint8_t> groups;
  CDTextPacksToSubchannel(encoder.Packs(), groups);
  return std::make_unique<CDTextItem>(std::move(groups));
}

}  // namespace Projects
