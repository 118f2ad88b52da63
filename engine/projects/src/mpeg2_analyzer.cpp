// The MPEG program stream analyser of the video CD projects: a bit reader over the file and
// one pass over its start codes (ISO/IEC 11172-1, 13818-1 and 13818-2).
#include "projects/mpeg2_analyzer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "core/logger.h"

namespace Projects {
namespace {

// ISO/IEC 13818-1 table 2-30 and 13818-2 table 6-1.
constexpr uint32_t kPictureStart = 0x00000100;
constexpr uint32_t kUserDataStart = 0x000001B2;
constexpr uint32_t kSequenceHeader = 0x000001B3;
constexpr uint32_t kExtensionStart = 0x000001B5;
constexpr uint32_t kPackStart = 0x000001BA;
constexpr uint32_t kSystemHeader = 0x000001BB;
constexpr uint32_t kPaddingStream = 0x000001BE;
constexpr uint32_t kAudioStream0 = 0x000001C0, kAudioStream1 = 0x000001C1;
constexpr uint32_t kVideoStream0 = 0x000001E0;
constexpr uint32_t kStartCodePrefix = 0x000001;

// 13818-2 table 6-12.
constexpr uint32_t kIPicture = 1, kPPicture = 2, kBPicture = 3;
// 13818-2 table 6-2.
constexpr uint32_t kSequenceExtension = 1;

// The padding packet lengths that a video CD multiplexer gives a video and an audio pack whose
// system header leaves the rest of the pack empty.
constexpr uint32_t kVideoPaddingLength = 2291, kAudioPaddingLength = 2271;

// Half a second of the 90 kHz system clock.
constexpr uint64_t kScanInterval = 45000;
constexpr uint32_t kPacksPerSecond = 75;

}  // namespace

double FrameRateOfCode(uint32_t code) {
  switch (code) {
    case 1:
      return 24000.0 / 1001.0;
    case 2:
      return 24.0;
    case 3:
      return 25.0;
    case 4:
      return 30000.0 / 1001.0;
    case 5:
      return 30.0;
    case 6:
      return 50.0;
    case 7:
      return 60000.0 / 1001.0;
    case 8:
      return 60.0;
    default:
      return 0.0;
  }
}

// ---- The bit reader -----------------------------------------------------------------------

bool CMPEGBitstream::Open(const KWideString& path, uint32_t blockSize) {
  Close();
  if (!file_.Open(path, KFile::Mode::Read)) return false;
  blockSize_ = blockSize;
  blocksInFile_ = file_.GetSize() / blockSize;
  block_.assign(blockSize, 0);
  ReadBlock();
  for (int i = 0; i < 4; ++i) {
    window_ = (window_ << 8) | NextByte();
    bits_ += 8;
  }
  return true;
}

void CMPEGBitstream::Close() {
  file_.Close();
  block_.clear();
  position_ = 0;
  window_ = 0;
  bits_ = 0;
  realBits_ = 0;
  bytesRead_ = 0;
  blocksInFile_ = 0;
  endStatus_ = 0;
}

void CMPEGBitstream::ReadBlock() {
  position_ = 0;
  block_.resize(blockSize_);
  const size_t count = file_.IsOpen() ? file_.Read(block_).value_or(0) : 0;
  block_.resize(count);
  bytesRead_ += count;
  if (count < blockSize_) endStatus_ = kEndOfFile;
  if (progress_) progress_->OnProgress(bytesRead_ / blockSize_, blocksInFile_);
}

uint8_t CMPEGBitstream::NextByte() {
  if (position_ >= block_.size() && endStatus_ < kEndLimit) ReadBlock();
  // Past the end of the file there is nothing more to read: zeros.
  if (position_ >= block_.size()) return 0;
  realBits_ += 8;
  return block_[position_++];
}

uint32_t CMPEGBitstream::ShowBits(uint32_t n) {
  while (bits_ < n) {
    window_ = (window_ << 8) | NextByte();
    bits_ += 8;
  }
  if (n == 0) return 0;
  return static_cast<uint32_t>((window_ >> (bits_ - n)) & ((uint64_t{1} << n) - 1));
}

uint32_t CMPEGBitstream::GetBits(uint32_t n) {
  const uint32_t value = ShowBits(n);
  bits_ -= n;
  // The bits from the file come first in the window, the zeros past its end after them.
  realBits_ -= std::min(realBits_, n);
  return value;
}

void CMPEGBitstream::NextStartCode() {
  SkipBits(bits_ % 8);
  while (!AtEnd() && ShowBits(24) != kStartCodePrefix) SkipBits(8);
}

uint32_t CMPEGBitstream::GetStartCode() {
  NextStartCode();
  return GetBits(32);
}

void CMPEGBitstream::Resync() {
  SkipBits(8);
  NextStartCode();
}

// ---- The analyser ---------------------------------------------------------------------------

// A bounded bit reader over the gathered bytes of one video unit; zeros past its end.
class CMPEG2Analyzer::VideoUnit {
 public:
  explicit VideoUnit(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t Get(uint32_t n) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const size_t byte = bit_ / 8;
      const uint32_t bit = byte < bytes_.size() ? (bytes_[byte] >> (7 - bit_ % 8)) & 1 : 0;
      value = value << 1 | bit;
      ++bit_;
    }
    return value;
  }
  void Skip(uint32_t n) { bit_ += n; }
  bool AtEnd() const { return bit_ >= bytes_.size() * 8; }

 private:
  std::span<const uint8_t> bytes_;
  size_t bit_ = 0;
};

namespace {
// More than the longest header the analyser reads (a sequence header with both matrices).
constexpr size_t kUnitBytes = 256;
constexpr uint32_t kFirstSystemCode = 0xB9;
constexpr uint32_t kEndCode = 0x000001B9;
}  // namespace

void CMPEG2Analyzer::Reset() {
  scanPoints_.clear();
  done_ = false;
  packs_ = 0;
  packHasSystemHeader_ = false;
  videoShift_ = 0xFFFFFFFF;
  unit_.clear();
  unitLength_ = 0;
  unitCode_ = -1;
  iPictures_ = pPictures_ = bPictures_ = totalPictures_ = 0;
  bRun_ = longestBRun_ = 0;
  sequenceSeen_ = bitRateExtensionSeen_ = false;
  width_ = height_ = aspect_ = frameRateCode_ = 0;
  bitRateValue_ = bitRateExtension_ = vbvSize_ = 0;
  firstStampSeen_ = false;
  lastScanStamp_ = 0;
}

int32_t CMPEG2Analyzer::Analyse(const KWideString& path, MPEGAnalysisResult& result,
                                const std::atomic<bool>& abort, IMPEGAnalyserProgress* progress,
                                std::vector<MPEGScanPoint>* scanPoints,
                                std::vector<bool>* packBits) {
  if (abort.load(std::memory_order_acquire)) return kAborted;
  if (scanPoints) scanPoints->clear();
  if (packBits) packBits->clear();
  collect_ = scanPoints != nullptr || packBits != nullptr;
  packBits_ = packBits;
  Reset();
  SetProgress(progress);
  if (!Open(path, kPackBytes)) {
    SetProgress(nullptr);
    return kCannotOpen;
  }
  ParseStream(abort);
  EndVideo();
  KLogDebugPrintf(u"Total packs in file: %d", packs_);

  result = MPEGAnalysisResult();
  const int64_t bitRate = (int64_t{bitRateValue_} + (int64_t{bitRateExtension_} << 18)) * 400;
  result.bitRate = static_cast<int32_t>(std::min<int64_t>(bitRate, INT32_MAX));
  result.bitRateValue = bitRateValue_;
  result.frameRate = FrameRateOfCode(frameRateCode_);
  result.width = static_cast<int32_t>(width_);
  result.height = static_cast<int32_t>(height_);
  result.aspect = static_cast<uint8_t>(aspect_);
  result.vbvSize = static_cast<uint16_t>(vbvSize_);
  result.iPictures = iPictures_;
  result.pPictures = pPictures_;
  result.bPictures = bPictures_;
  result.longestBRun = longestBRun_;
  // A frame rate outside the table gives no play time rather than a division by zero.
  const int64_t total =
      result.frameRate > 0
          ? static_cast<int64_t>(double(iPictures_ + pPictures_ + bPictures_) / result.frameRate)
          : 0;
  result.hours = static_cast<int32_t>(total / 3600);
  result.minutes = static_cast<int32_t>(total % 3600 / 60);
  result.seconds = static_cast<int32_t>(total % 60);

  if (scanPoints) *scanPoints = std::move(scanPoints_);
  scanPoints_.clear();
  packBits_ = nullptr;
  Close();
  SetProgress(nullptr);
  return kAnalysed;
}

void CMPEG2Analyzer::SkipBytes(uint32_t count) {
  for (uint32_t i = 0; i < count && !AtEnd(); ++i) SkipBits(8);
}

void CMPEG2Analyzer::ParseStream(const std::atomic<bool>& abort) {
  while (!done_ && !abort.load(std::memory_order_acquire)) {
    NextStartCode();
    if (AtEnd()) return;
    const uint32_t code = GetBits(32);
    if ((code & 0xFF) < kFirstSystemCode) {
      // No pack before it: the file is the video stream itself.
      if (packs_ != 0) continue;
      for (int shift = 24; shift >= 0; shift -= 8) FeedVideo(static_cast<uint8_t>(code >> shift));
      while (!done_ && !AtEnd() && !abort.load(std::memory_order_acquire)) FeedVideo(GetByte());
      return;
    }
    if (code == kPackStart) {
      ++packs_;
      packHasSystemHeader_ = false;
      SkipPackHeader();
      continue;
    }
    if (code == kEndCode) continue;
    // Every other code of the system layer is followed by its length.
    const uint32_t length = GetBits(16);
    switch (code) {
      case kSystemHeader:
        packHasSystemHeader_ = true;
        SkipBytes(length);
        break;
      case kPaddingStream:
        if (packHasSystemHeader_) {
          if (length == kVideoPaddingLength) MarkPack(true);
          if (length == kAudioPaddingLength) MarkPack(false);
        }
        SkipBytes(length);
        break;
      case kAudioStream0:
      case kAudioStream1:
        MarkPack(false);
        SkipBytes(length);
        break;
      case kVideoStream0:
        MarkPack(true);
        ParseVideoPacket(length);
        break;
      default:
        SkipBytes(length);
        break;
    }
  }
}

// ISO/IEC 13818-1 2.5.3.3 and 11172-1 2.4.3.2.
void CMPEG2Analyzer::SkipPackHeader() {
  if (ShowBits(2) == 0b01) {
    SkipBytes(9);
    SkipBytes(GetBits(8) & 0x07);  // pack_stuffing_length
  } else {
    SkipBytes(8);
  }
}

void CMPEG2Analyzer::ParseVideoPacket(uint32_t length) {
  const uint32_t header = ParsePESHeader(length);
  for (uint32_t i = header; i < length && !AtEnd() && !done_; ++i) FeedVideo(GetByte());
}

uint32_t CMPEG2Analyzer::ParsePESHeader(uint32_t length) {
  uint32_t taken = 0;
  if (ShowBits(2) != 0b10) {
    // ISO/IEC 11172-1 2.4.3.3: stuffing, the STD buffer size, then the time stamps.
    while (taken < length && ShowBits(8) == 0xFF && !AtEnd()) {
      SkipBits(8);
      ++taken;
    }
    if (taken + 2 <= length && ShowBits(2) == 0b01) {
      SkipBits(16);
      taken += 2;
    }
    const uint32_t kind = ShowBits(4);
    const uint32_t stamps = kind == 0b0011 ? 10 : kind == 0b0010 ? 5 : 1;
    SkipBytes(std::min(stamps, length - std::min(taken, length)));
    return std::min(taken + stamps, length);
  }
  SkipBits(2 + 2 + 4);  // '10', scrambling control, four flags
  const uint32_t ptsDtsFlags = GetBits(2);
  const uint32_t flags = GetBits(6);
  const uint32_t headerLength = GetBits(8);
  taken = 3;
  uint32_t stampBytes = 0;
  // Only a header with a PES extension gives the time of a scan point.
  if ((flags & 1) != 0 && ptsDtsFlags >= 2 && headerLength >= 5) {
    SkipBits(4);
    uint64_t pts = uint64_t{GetBits(3)} << 30;
    SkipBits(1);
    pts |= uint64_t{GetBits(15)} << 15;
    SkipBits(1);
    pts |= GetBits(15);
    SkipBits(1);
    stampBytes = 5;
    if (!firstStampSeen_) {
      firstStampSeen_ = true;
      lastScanStamp_ = pts;
    } else if (pts >= lastScanStamp_ + kScanInterval) {
      lastScanStamp_ = pts;
      scanPoints_.push_back(
          {static_cast<uint8_t>(packs_ / (60 * kPacksPerSecond)),
           static_cast<uint8_t>(packs_ % (60 * kPacksPerSecond) / kPacksPerSecond),
           static_cast<uint8_t>(packs_ % kPacksPerSecond)});
    }
  }
  SkipBytes(headerLength - stampBytes);
  return std::min(taken + headerLength, length);
}

void CMPEG2Analyzer::MarkPack(bool video) {
  // A packet before any pack belongs to no pack: there is no bit to mark.
  if (!packBits_ || packs_ == 0) return;
  if (packBits_->size() < packs_) packBits_->resize(packs_, true);
  (*packBits_)[packs_ - 1] = video;
}

// ---- The video stream -----------------------------------------------------------------------

void CMPEG2Analyzer::FeedVideo(uint8_t byte) {
  videoShift_ = videoShift_ << 8 | byte;
  ++unitLength_;
  if (unit_.size() < kUnitBytes) unit_.push_back(byte);
  if ((videoShift_ >> 8) != kStartCodePrefix) return;
  // The unit before ends with this start code's prefix, which is not its own.
  if (unitLength_ >= 4) {
    unit_.resize(static_cast<size_t>(std::min<uint64_t>(unit_.size(), unitLength_ - 4)));
    ParseVideoUnit();
  }
  unitCode_ = byte;
  unit_.clear();
  unitLength_ = 0;
  videoShift_ = 0xFFFFFFFF;
}

void CMPEG2Analyzer::EndVideo() {
  if (!done_) ParseVideoUnit();
  unitCode_ = -1;
  unit_.clear();
}

void CMPEG2Analyzer::ParseVideoUnit() {
  if (unitCode_ < 0) return;
  const uint32_t code = 0x100 | static_cast<uint32_t>(unitCode_);
  VideoUnit unit(unit_);
  // The quick pass ends with what follows the first sequence header and its extensions.
  if (!collect_ && sequenceSeen_ && code != kExtensionStart && code != kUserDataStart) {
    done_ = true;
    return;
  }
  switch (code) {
    case kPictureStart:
      ParsePicture(unit);
      break;
    case kSequenceHeader:
      ParseSequenceHeader(unit);
      break;
    case kExtensionStart:
      ParseExtension(unit);
      break;
    default:
      break;
  }
}

void CMPEG2Analyzer::ParsePicture(VideoUnit& unit) {
  unit.Skip(10);  // temporal_reference
  const uint32_t type = unit.Get(3);
  switch (type) {
    case kIPicture:
      ++iPictures_;
      bRun_ = 0;
      break;
    case kPPicture:
      ++pPictures_;
      bRun_ = 0;
      break;
    case kBPicture:
      ++bPictures_;
      longestBRun_ = std::max(longestBRun_, ++bRun_);
      break;
    default:
      break;
  }
  ++totalPictures_;
}

void CMPEG2Analyzer::ParseSequenceHeader(VideoUnit& unit) {
  if (sequenceSeen_) return;
  sequenceSeen_ = true;
  width_ = unit.Get(12);
  height_ = unit.Get(12);
  aspect_ = unit.Get(4);
  frameRateCode_ = unit.Get(4);
  bitRateValue_ = unit.Get(18);
  unit.Skip(1);  // marker
  vbvSize_ = unit.Get(10);
}

void CMPEG2Analyzer::ParseExtension(VideoUnit& unit) {
  // Only the first sequence extension's bit rate counts.
  if (unit.Get(4) != kSequenceExtension || !sequenceSeen_ || bitRateExtensionSeen_) return;
  // profile_and_level (8), progressive (1), chroma format (2), size extensions (2 + 2)
  unit.Skip(8 + 1 + 2 + 2 + 2);
  bitRateExtension_ = unit.Get(12);
  bitRateExtensionSeen_ = true;
}

}  // namespace Projects
