#pragma once
// CMPEG2Analyzer reads an MPEG program stream (ISO/IEC 11172-1 or 13818-1 packs of 2324 bytes,
// as a video CD holds them) once from its start and reports what a video CD needs to accept it
// and lay it out: picture size, frame rate, bit rate, aspect ratio, VBV buffer size and play
// time, and on request the scan points (one every half second of presentation time) and one
// video/audio bit per pack. A video CD project runs it twice per file: a quick pass that stops
// at the first sequence header, and a full pass that collects.
//
// The system layer is read by its lengths: packets are passed over whole, so that bytes of an
// audio packet never pass for a start code, and the payload of the video packets is joined
// into the video stream before its headers are read, since a picture header may begin in one
// pack and end in the next. A file that begins with a video start code instead of a pack is
// read as a video elementary stream.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/wide_string.h"

namespace Projects {

// The analyser's progress: called after every block read.
class IMPEGAnalyserProgress {
 public:
  virtual ~IMPEGAnalyserProgress() = default;
  virtual void OnProgress(uint64_t blocksRead, uint64_t blocksInFile) = 0;
};

// A pack count as minutes, seconds and frames of 75 packs to the second (binary).
using MPEGScanPoint = std::array<uint8_t, 3>;

struct MPEGAnalysisResult {
  int32_t bitRate = 0;     // bit/s: (value + extension x 2^18) x 400
  double frameRate = 0.0;  // ISO/IEC 13818-2 table 6-4; 0 for a code outside it
  int32_t width = 0;
  int32_t height = 0;
  uint8_t aspect = 0;         // aspect_ratio_information
  uint16_t vbvSize = 0;       // vbv_buffer_size_value
  uint32_t bitRateValue = 0;  // the sequence header's 18-bit field
  int32_t hours = 0, minutes = 0, seconds = 0;
  int32_t iPictures = 0, bPictures = 0, pPictures = 0;
  int32_t longestBRun = 0;
};

// A bit reader over a file, read strictly in order in blocks of one size.
class CMPEGBitstream {
 public:
  // A read that came back short of a block: the file has ended.
  static constexpr int32_t kEndOfFile = 101;
  // An end status at or above this ends every loop.
  static constexpr int32_t kEndLimit = 50;

  virtual ~CMPEGBitstream() = default;

  bool Open(const KWideString& path, uint32_t blockSize);
  void Close();
  // n <= 32. Bits beyond the end of the file read as zeros.
  uint32_t GetBits(uint32_t n);
  uint32_t ShowBits(uint32_t n);
  void SkipBits(uint32_t n) { (void)GetBits(n); }
  uint8_t GetByte() { return static_cast<uint8_t>(GetBits(8)); }
  uint16_t GetWord() { return static_cast<uint16_t>(GetBits(16)); }
  // To the next byte boundary, then byte by byte until the next 24 bits are 0x000001 or the
  // file has ended.
  void NextStartCode();
  // The 32 bits of the start code at the reading position (NextStartCode first).
  uint32_t GetStartCode();
  // Re-synchronises on the next start code after the current one.
  void Resync();

  int32_t EndStatus() const { return endStatus_; }
  // Every byte of the file has been taken.
  bool AtEnd() const {
    return endStatus_ >= kEndLimit && position_ >= block_.size() && realBits_ == 0;
  }
  uint64_t BlocksInFile() const { return blocksInFile_; }

 protected:
  void SetProgress(IMPEGAnalyserProgress* progress) { progress_ = progress; }

 private:
  void ReadBlock();
  uint8_t NextByte();

  KFile file_;
  uint32_t blockSize_ = 0;
  std::vector<uint8_t> block_;
  size_t position_ = 0;  // in block_
  uint64_t window_ = 0;  // the next bits_ bits of the stream, lowest bits
  uint32_t bits_ = 0;
  uint32_t realBits_ = 0;  // of bits_, those read from the file (the rest are zeros past its end)
  uint64_t bytesRead_ = 0;
  uint64_t blocksInFile_ = 0;
  int32_t endStatus_ = 0;
  IMPEGAnalyserProgress* progress_ = nullptr;
};

class CMPEG2Analyzer : public CMPEGBitstream {
 public:
  static constexpr uint32_t kPackBytes = 2324;

  enum Outcome : int32_t { kAborted = 0, kAnalysed = 1, kCannotOpen = 2 };

  // kAborted when `abort` was already set, kCannotOpen when the file does not open, else
  // kAnalysed (also for a file without a sequence header, whose width and height stay 0).
  // With `scanPoints` or `packBits` given it reads the whole file and collects them (both
  // are replaced: the bit vector holds one bit per pack, 1 video, 0 audio);
  // without, it stops after the first sequence header.
  int32_t Analyse(const KWideString& path, MPEGAnalysisResult& result,
                  const std::atomic<bool>& abort, IMPEGAnalyserProgress* progress,
                  std::vector<MPEGScanPoint>* scanPoints, std::vector<bool>* packBits);

  uint32_t PackCount() const { return packs_; }

 private:
  // The bytes of one start code unit of the video stream, from after its start code.
  class VideoUnit;

  void Reset();
  void ParseStream(const std::atomic<bool>& abort);
  void SkipPackHeader();
  void SkipBytes(uint32_t count);
  // A video packet of `length` bytes after its length field.
  void ParseVideoPacket(uint32_t length);
  // Reads the PES header's time stamp; the bytes it took.
  uint32_t ParsePESHeader(uint32_t length);
  void MarkPack(bool video);

  // The video stream, a byte at a time; a unit is read once the next start code shows where
  // it ends.
  void FeedVideo(uint8_t byte);
  void EndVideo();
  void ParseVideoUnit();
  void ParsePicture(VideoUnit& unit);
  void ParseSequenceHeader(VideoUnit& unit);
  void ParseExtension(VideoUnit& unit);

  bool collect_ = false;
  bool done_ = false;  // the quick pass has what it needs
  std::vector<bool>* packBits_ = nullptr;
  std::vector<MPEGScanPoint> scanPoints_;
  uint32_t packs_ = 0;
  bool packHasSystemHeader_ = false;
  // The video stream: the last four bytes, the unit being gathered and its start code.
  uint32_t videoShift_ = 0xFFFFFFFF;
  std::vector<uint8_t> unit_;
  uint64_t unitLength_ = 0;
  int32_t unitCode_ = -1;  // none yet
  int32_t iPictures_ = 0, pPictures_ = 0, bPictures_ = 0, totalPictures_ = 0;
  int32_t bRun_ = 0, longestBRun_ = 0;
  bool sequenceSeen_ = false, bitRateExtensionSeen_ = false;
  uint32_t width_ = 0, height_ = 0, aspect_ = 0, frameRateCode_ = 0;
  uint32_t bitRateValue_ = 0, bitRateExtension_ = 0, vbvSize_ = 0;
  bool firstStampSeen_ = false;
  uint64_t lastScanStamp_ = 0;
};

// ISO/IEC 13818-2 table 6-4; 0 for the forbidden and reserved codes.
double FrameRateOfCode(uint32_t code);

}  // namespace Projects
