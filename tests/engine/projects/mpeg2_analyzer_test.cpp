// The MPEG program stream analyser: streams written here pack by pack, and clips that ffmpeg
// (run as a black box) makes for a video CD and a super video CD.
#include "projects/mpeg2_analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../jobs/audio_fixture.h"
#include "bit_writer.h"

namespace {

using Projects::CMPEG2Analyzer;
using Projects::MPEGAnalysisResult;
using Projects::MPEGScanPoint;
namespace fs = std::filesystem;

constexpr size_t kPack = 2324;

using projecttest::Bits;

struct Sequence {
  uint32_t width = 352, height = 288, aspect = 2, frameRateCode = 3;
  uint32_t bitRateValue = 2880, vbv = 20;
  bool loadIntra = false;
};

// A stream assembled from parts; Pack() pads what was written since the last pack to 2324
// bytes and begins a new one.
class Stream {
 public:
  Stream& Pack() {
    PadPack();
    packStart_ = bytes_.size();
    Bits b;
    b.Code(0x000001BA);
    b.Put(0x44, 8);
    for (int i = 0; i < 9; ++i) b.Put(0, 8);  // the SCR and mux rate do not matter here
    Append(b.Take());
    return *this;
  }
  Stream& SystemHeader() {
    Bits b;
    b.Code(0x000001BB);
    b.Put(6, 16);
    for (int i = 0; i < 6; ++i) b.Put(0xFF, 8);
    Append(b.Take());
    return *this;
  }
  Stream& Padding(uint32_t length) {
    Bits b;
    b.Code(0x000001BE);
    b.Put(length, 16);
    Append(b.Take());
    return *this;
  }
  Stream& Audio() {
    Bits b;
    b.Code(0x000001C0);
    b.Put(100, 16);
    Append(b.Take());
    return *this;
  }
  // A 13818-1 PES header of the video stream; a PTS only with `pts` >= 0.
  Stream& Video(int64_t pts, bool extensionFlag) {
    Bits b;
    b.Code(0x000001E0);
    b.Put(2000, 16);
    b.Put(0b10, 2);
    b.Put(0, 6);
    b.Put(pts >= 0 ? 2 : 0, 2);
    b.Put(extensionFlag ? 1 : 0, 6);
    b.Put(pts >= 0 ? 5 : 0, 8);
    if (pts >= 0) {
      const uint64_t p = static_cast<uint64_t>(pts);
      b.Put(0b0010, 4);
      b.Put(p >> 30, 3);
      b.Put(1, 1);
      b.Put((p >> 15) & 0x7FFF, 15);
      b.Put(1, 1);
      b.Put(p & 0x7FFF, 15);
      b.Put(1, 1);
    }
    Append(b.Take());
    return *this;
  }
  Stream& SequenceHeader(const Sequence& s, int bitRateExtension = -1) {
    Bits b;
    b.Code(0x000001B3);
    b.Put(s.width, 12);
    b.Put(s.height, 12);
    b.Put(s.aspect, 4);
    b.Put(s.frameRateCode, 4);
    b.Put(s.bitRateValue, 18);
    b.Put(1, 1);
    b.Put(s.vbv, 10);
    b.Put(0, 1);
    b.Put(s.loadIntra ? 1 : 0, 1);
    // A loaded matrix full of start code prefixes: read as start codes it would break the
    // sequence header's values.
    if (s.loadIntra) {
      for (int i = 0; i < 64; ++i) b.Put(i % 3 == 2 ? 1 : 0, 8);
    }
    b.Put(0, 1);
    if (bitRateExtension >= 0) {
      b.Code(0x000001B5);
      b.Put(1, 4);
      b.Put(0x48, 8);
      b.Put(1, 1);
      b.Put(1, 2);
      b.Put(0, 2);
      b.Put(0, 2);
      b.Put(static_cast<uint32_t>(bitRateExtension), 12);
      b.Put(1, 1);
      b.Put(0, 8 + 1 + 2 + 5);
    }
    Append(b.Take());
    return *this;
  }
  // Pictures by their letters: "IBBP".
  Stream& Pictures(const std::string& types) {
    for (char t : types) {
      const uint32_t type = t == 'I' ? 1 : t == 'P' ? 2 : 3;
      Bits b;
      b.Code(0x00000100);
      b.Put(0, 10);
      b.Put(type, 3);
      b.Put(0xFFFF, 16);
      if (type >= 2) b.Put(0b0111, 4);
      if (type == 3) b.Put(0b0111, 4);
      b.Put(0, 1);  // no extra information
      Append(b.Take());
    }
    return *this;
  }
  Stream& Raw(std::vector<uint8_t> bytes) {
    Append(bytes);
    return *this;
  }
  // The stream, its last pack padded to 2324 bytes unless `padLast` is false.
  std::vector<uint8_t> Bytes(bool padLast = true) {
    if (padLast) PadPack();
    return bytes_;
  }

 private:
  void Append(const std::vector<uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
  }
  void PadPack() {
    if (bytes_.empty()) return;
    const size_t used = bytes_.size() - packStart_;
    ASSERT_LE(used, kPack);
    bytes_.resize(packStart_ + kPack, 0);
  }

  std::vector<uint8_t> bytes_;
  size_t packStart_ = 0;
};

class AnalyserTest : public ::testing::Test {
 protected:
  struct Progress final : Projects::IMPEGAnalyserProgress {
    void OnProgress(uint64_t read, uint64_t all) override {
      last = read;
      total = all;
      ++calls;
    }
    uint64_t last = 0, total = 0;
    int calls = 0;
  };

  KWideString Put(const std::vector<uint8_t>& bytes, const std::string& name = "s.mpg") {
    audiotest::WriteBytes(scratch / name, bytes);
    return KWideString::FromHost((scratch / name).string());
  }
  // The full pass.
  int32_t Collect(const std::vector<uint8_t>& bytes) {
    return analyser.Analyse(Put(bytes), result, abort, &progress, &points, &bits);
  }

  audiotest::Scratch scratch;
  CMPEG2Analyzer analyser;
  MPEGAnalysisResult result;
  std::atomic<bool> abort{false};
  Progress progress;
  std::vector<MPEGScanPoint> points;
  std::vector<bool> bits;
};

TEST_F(AnalyserTest, SequenceHeaderValuesAndPlayTime) {
  Sequence s;
  s.width = 480;
  s.height = 576;
  s.aspect = 3;
  s.frameRateCode = 4;  // 29.97
  s.vbv = 300;
  s.bitRateValue = 5000;
  s.loadIntra = true;
  Stream stream;
  stream.Pack().Video(-1, false).SequenceHeader(s, 2);
  // 1000 pictures at 29.97 frames a second: 33.37 seconds.
  for (int pack = 0; pack < 10; ++pack)
    stream.Pack().Video(-1, false).Pictures(std::string(100, 'P'));
  ASSERT_EQ(Collect(stream.Bytes()), CMPEG2Analyzer::kAnalysed);
  EXPECT_EQ(result.width, 480);
  EXPECT_EQ(result.height, 576);
  EXPECT_EQ(result.aspect, 3);
  EXPECT_EQ(result.vbvSize, 300);
  EXPECT_EQ(result.bitRateValue, 5000u);
  EXPECT_EQ(result.bitRate, (5000 + (2 << 18)) * 400);
  EXPECT_NEAR(result.frameRate, 29.97, 0.001);
  EXPECT_EQ(result.pPictures, 1000);
  EXPECT_EQ(result.hours * 3600 + result.minutes * 60 + result.seconds, 33);
  EXPECT_EQ(analyser.PackCount(), 11u);
  EXPECT_EQ(progress.total, 11u);
  EXPECT_EQ(progress.last, 11u);
}

TEST_F(AnalyserTest, PictureCountsAndTheLongestBRun) {
  Stream stream;
  stream.Pack().Video(-1, false).SequenceHeader(Sequence()).Pictures("IBBBIBBPBP");
  ASSERT_EQ(Collect(stream.Bytes()), CMPEG2Analyzer::kAnalysed);
  EXPECT_EQ(result.iPictures, 2);
  EXPECT_EQ(result.pPictures, 2);
  EXPECT_EQ(result.bPictures, 6);
  EXPECT_EQ(result.longestBRun, 3);
}

TEST_F(AnalyserTest, EachPackIsMarkedVideoOrAudio) {
  Stream stream;
  stream.Pack().SystemHeader().Padding(2291);  // video by its padding alone
  stream.Pack().SystemHeader().Padding(2271);  // audio by its padding alone
  stream.Pack().Padding(2271);                 // no system header: padding says nothing
  stream.Pack().Audio();
  stream.Pack().Video(-1, false).SequenceHeader(Sequence());
  stream.Pack().Audio();
  ASSERT_EQ(Collect(stream.Bytes()), CMPEG2Analyzer::kAnalysed);
  EXPECT_EQ(bits, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(AnalyserTest, APacketBeforeAnyPackMarksNothing) {
  Stream stream;
  stream.Raw({0x00, 0x00, 0x01, 0xC0, 0x00, 0x00}).Pack().Audio();
  ASSERT_EQ(Collect(stream.Bytes()), CMPEG2Analyzer::kAnalysed);
  EXPECT_EQ(bits, (std::vector<bool>{false}));
}

TEST_F(AnalyserTest, ScanPointsEveryHalfSecondOfVideoStamps) {
  Stream stream;
  stream.Pack().Video(1000, true).SequenceHeader(Sequence());  // the origin
  stream.Pack().Video(1000 + 44999, true);                     // too early
  stream.Pack().Video(1000 + 45000, true);                     // pack 3
  stream.Pack().Video(1000 + 200000, false);                   // no extension: no stamp read
  stream.Pack().Video(1000 + 90000, true);                     // pack 5
  for (int i = 0; i < 4500; ++i) stream.Pack();
  stream.Pack().Video(1000 + 135000, true);  // pack 4506: one minute and one pack in
  ASSERT_EQ(Collect(stream.Bytes()), CMPEG2Analyzer::kAnalysed);
  EXPECT_EQ(points, (std::vector<MPEGScanPoint>{{0, 0, 3}, {0, 0, 5}, {1, 0, 6}}));
}

TEST_F(AnalyserTest, TheQuickPassStopsAtTheFirstSequenceHeader) {
  Stream stream;
  stream.Pack().Video(-1, false).SequenceHeader(Sequence()).Pictures("IPP");
  stream.Pack().Video(-1, false).Pictures("IPP");
  ASSERT_EQ(analyser.Analyse(Put(stream.Bytes()), result, abort, &progress, nullptr, nullptr),
            CMPEG2Analyzer::kAnalysed);
  EXPECT_EQ(result.width, 352);
  EXPECT_EQ(result.height, 288);
  EXPECT_EQ(result.frameRate, 25.0);
  EXPECT_EQ(result.iPictures, 0);
  EXPECT_EQ(analyser.PackCount(), 1u);
}

TEST_F(AnalyserTest, OddEndsOfFilesAndStreams) {
  {  // the last block is short: the loop ends once it has been loaded
    Stream stream;
    stream.Pack().Video(-1, false).SequenceHeader(Sequence());
    stream.Pack().Raw(std::vector<uint8_t>(100, 0xFF));
    std::vector<uint8_t> bytes = stream.Bytes(false);
    ASSERT_EQ(Collect(bytes), CMPEG2Analyzer::kAnalysed);
    EXPECT_EQ(result.width, 352);
  }
  {  // a picture header whose extra information runs to the end of the file
    Stream stream;
    stream.Pack().Video(-1, false).SequenceHeader(Sequence()).Raw({0, 0, 1, 0, 0, 0x0F});
    std::vector<uint8_t> bytes = stream.Bytes(false);
    bytes.resize(bytes.size() + 3 * kPack, 0xFF);
    ASSERT_EQ(Collect(bytes), CMPEG2Analyzer::kAnalysed);
  }
  {  // no sequence header: nothing known, and a frame rate of 0 divides nothing
    ASSERT_EQ(Collect(std::vector<uint8_t>(kPack * 2, 0)), CMPEG2Analyzer::kAnalysed);
    EXPECT_EQ(result.width, 0);
    EXPECT_EQ(result.seconds, 0);
  }
  {  // a frame rate code outside the table
    Sequence s;
    s.frameRateCode = 12;
    Stream stream;
    stream.Pack().Video(-1, false).SequenceHeader(s).Pictures("IPPP");
    ASSERT_EQ(Collect(stream.Bytes()), CMPEG2Analyzer::kAnalysed);
    EXPECT_EQ(result.frameRate, 0.0);
    EXPECT_EQ(result.seconds, 0);
  }
}

TEST_F(AnalyserTest, AbortAndMissingFile) {
  abort = true;
  EXPECT_EQ(Collect(std::vector<uint8_t>(kPack, 0)), CMPEG2Analyzer::kAborted);
  abort = false;
  EXPECT_EQ(analyser.Analyse(KWideString::FromHost((scratch / "none.mpg").string()), result, abort,
                             nullptr, nullptr, nullptr),
            CMPEG2Analyzer::kCannotOpen);
}

// Clips of three seconds as a video CD and a super video CD hold them.
TEST_F(AnalyserTest, ClipsThatFfmpegMakes) {
  struct Case {
    const char* target;
    const char* size;
    const char* rate;
    int width, height;
    double fps;
    int aspect;  // MPEG-1 gives the pel aspect ratio, MPEG-2 the display's
  };
  for (const Case& c : {Case{"pal-vcd", "352x288", "25", 352, 288, 25.0, 8},
                        Case{"ntsc-svcd", "480x480", "30000/1001", 480, 480, 29.97, 2}}) {
    SCOPED_TRACE(c.target);
    const fs::path clip = scratch / (std::string(c.target) + ".mpg");
    ASSERT_TRUE(
        audiotest::Capture(std::string("ffmpeg -v error -y -f lavfi -i testsrc=duration=3:size=") +
                           c.size + ":rate=" + c.rate + " -f lavfi -i sine=duration=3 -target " +
                           c.target + " -aspect 4:3 " + audiotest::Quoted(clip)));
    const KWideString path = KWideString::FromHost(clip.string());
    ASSERT_EQ(analyser.Analyse(path, result, abort, &progress, &points, &bits),
              CMPEG2Analyzer::kAnalysed);
    EXPECT_EQ(result.width, c.width);
    EXPECT_EQ(result.height, c.height);
    EXPECT_NEAR(result.frameRate, c.fps, 0.01);
    EXPECT_EQ(result.aspect, c.aspect);
    EXPECT_EQ(result.seconds, 3);
    const uint64_t packs = fs::file_size(clip) / kPack;
    EXPECT_EQ(analyser.PackCount(), packs);
    ASSERT_EQ(bits.size(), packs);
    // Each pack's first packet after its headers says what it carries.
    EXPECT_TRUE(std::find(bits.begin(), bits.end(), false) != bits.end());
    const std::vector<uint8_t> bytes = audiotest::ReadBytes(clip);
    for (size_t pack = 0; pack < packs; ++pack) {
      const uint8_t* p = bytes.data() + pack * kPack;
      const size_t header = (p[4] & 0xC0) == 0x40 ? 14 : 12;
      size_t at = header;
      if (p[at + 3] == 0xBB) at += 6 + (p[at + 4] << 8 | p[at + 5]);
      uint8_t id = p[at + 3];
      // A padding packet of another length than the two known ones says nothing: the pack
      // counts as video.
      if (id == 0xBE) id = (p[at + 4] << 8 | p[at + 5]) == 2271 ? 0xC0 : 0xE0;
      EXPECT_EQ(bits[pack], id == 0xE0) << "pack " << pack;
    }
  }
}

}  // namespace
