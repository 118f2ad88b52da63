// Image files that we write, read by programs that others wrote: bchunk and cd-info take apart
// our BIN files and cue sheets (one the cue sheet writer wrote, one the audio image recorder
// wrote track at once), and vcdimager's Mode 2 sectors come out of our encoders unchanged.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../core/host_folder.h"
#include "devices/cue_sheet.h"
#include "devices/image_reader.h"
#include "devices/image_recorders.h"
#include "devices/sector_codec.h"

namespace {

namespace fs = std::filesystem;
using SectorCodec::kSectorSize;

constexpr int kDataSectors = 40;
constexpr int kPregapSectors = 75;
constexpr int kAudioSectors = 60;

class ImageReaders : public HostFolderTest {
 protected:
  // Runs a shell command in the test's folder; its output, or a failure.
  std::string Run(const std::string& command) const {
    const std::string out = (dir_ / "out.txt").string();
    const int status =
        std::system(("cd '" + dir_.string() + "' && " + command + " >'" + out + "' 2>&1").c_str());
    const std::string text = Get("out.txt");
    EXPECT_EQ(status, 0) << command << "\n" << text;
    return text;
  }

  static std::string UserData(int sector) {
    std::string data(2048, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(sector * 7 + i * 13);
    if (sector == 16) {
      // ECMA-119 8.4: a primary volume descriptor, so that cd-info finds a file system.
      data.replace(0, 6,
                   "\x01"
                   "CD001");
      data[6] = 1;
      data.replace(8, 32, std::string(32, ' '));
      data.replace(40, 32, "OUR_VOLUME" + std::string(22, ' '));
      const char size[8] = {kDataSectors, 0, 0, 0, 0, 0, 0, kDataSectors};
      data.replace(80, 8, size, 8);
    }
    if (sector == 17)
      data.replace(0, 7,
                   "\xFF"
                   "CD001\x01");
    return data;
  }

  // A data track of Mode 1 sectors, then an audio track with a pre-gap in INDEX 00.
  std::string MakeImage() const {
    std::string bin;
    for (int i = 0; i < kDataSectors; ++i) {
      std::array<uint8_t, kSectorSize> sector{};
      const std::string data = UserData(i);
      std::copy(data.begin(), data.end(), sector.begin() + 16);
      SectorCodec::EncodeMode1Sector(sector, MSFTime(i, 150), true, true);
      bin.append(sector.begin(), sector.end());
    }
    for (int i = 0; i < kPregapSectors + kAudioSectors; ++i) {
      bin.append(kSectorSize, static_cast<char>(i));
    }
    return bin;
  }

  CueSheet MakeSheet(const KWideString& binPath) const {
    CueSheet sheet;
    sheet.catalogue = u"4006381333931";
    sheet.title = u"A \u00E9 disc";
    CueSheetTrack data(CueTrackType::Mode1_2352);
    data.indexes[1] = MSFTime(0, 0, 0);
    CueSheetTrack audio(CueTrackType::Audio);
    audio.dcp = true;
    audio.isrc = u"GBAYE6700012";
    audio.title = u"Song";
    audio.indexes[0] = MSFTime(kDataSectors, 0);
    audio.indexes[1] = MSFTime(kDataSectors + kPregapSectors, 0);
    sheet.files = {{CueFileType::Binary, binPath, {data, audio}}};
    return sheet;
  }
};

TEST_F(ImageReaders, BchunkAndCdInfoReadWhatWeWrite) {
  const std::string bin = MakeImage();
  Put("my disc.bin", bin);
  const CueSheet sheet = MakeSheet(Host("my disc.bin"));
  CueSheetWriter::Write(Host("my disc.cue"), sheet, u"test image");

  const std::string split = Run("bchunk 'my disc.bin' 'my disc.cue' part");
  EXPECT_NE(split.find("Track  1: MODE1/2352    01 00:00:00"), std::string::npos) << split;
  EXPECT_NE(split.find("Track  2: AUDIO         00 00:00:40 01 00:01:40"), std::string::npos)
      << split;
  std::string userData;
  for (int i = 0; i < kDataSectors; ++i) userData += UserData(i);
  EXPECT_EQ(Get("part01.iso"), userData);
  const size_t audioStart = (kDataSectors + kPregapSectors) * kSectorSize;
  EXPECT_EQ(Get("part02.cdr"), bin.substr(audioStart));

  const std::string info =
      Run("cd-info --no-device-info --no-header --no-cddb -q "
          "--cue-file 'my disc.cue'");
  for (const char* line :
       {"  1: 00:02:00  000000 data", "  2: 00:03:40  000115 audio",
        "170: 00:04:25  000175 leadout", "Media Catalog Number (MCN): 4006381333931",
        "ISO 9660: 40 blocks, label `OUR_VOLUME"}) {
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  }

  // The audio image recorder, track at once: three tracks with the default pause of 150
  // sectors, which it writes before tracks 2 and 3 as a drive does; none follows the last.
  DrvLib::CDAudioImageDevice recorder(Host("audio.bin"), true);
  std::vector<std::string> samples;
  for (int track = 0; track < 3; ++track) {
    std::string data(300 * kSectorSize, '\0');
    for (size_t i = 0; i < data.size(); ++i)
      data[i] = static_cast<char>(track + i / kSectorSize + i % 7);
    const std::vector<uint8_t> bytes(data.begin(), data.end());
    ASSERT_TRUE(recorder.Write10(track * 450, 300, bytes));
    ASSERT_TRUE(recorder.FlushCache(DrvLib::Milliseconds(0), false));
    ASSERT_TRUE(recorder.CloseTrackSession(0));
    samples.push_back(std::move(data));
  }
  ASSERT_TRUE(recorder.CloseTrackSession(1));
  EXPECT_EQ(Get("audio.bin").size(), (3 * 450 - 150) * kSectorSize);
  const std::string cue = Get("audio.cue");
  for (const char* text : {"FILE \"audio.bin\" BINARY", "TRACK 01 AUDIO\r\n   INDEX 01 00:00:00",
                           "TRACK 02 AUDIO\r\n   INDEX 00 00:04:00\r\n   INDEX 01 00:06:00",
                           "TRACK 03 AUDIO\r\n   INDEX 00 00:10:00\r\n   INDEX 01 00:12:00"}) {
    EXPECT_NE(cue.find(text), std::string::npos) << text << "\n" << cue;
  }
  const std::string tracks = Run("bchunk -w audio.bin audio.cue out");
  for (const char* line :
       {"Track  1: AUDIO         01 00:00:00", "Track  2: AUDIO         00 00:04:00 01 00:06:00",
        "Track  3: AUDIO         00 00:10:00 01 00:12:00"}) {
    EXPECT_NE(tracks.find(line), std::string::npos) << line << "\n" << tracks;
  }
  // Each WAVE file: its 44-byte header, then the track up to the next one's pause.
  const auto samplesOf = [&](const std::string& name) {
    constexpr size_t kWaveHeader = 44;
    const std::string wave = Get(name);
    EXPECT_GT(wave.size(), kWaveHeader) << name;
    return wave.size() > kWaveHeader ? wave.substr(kWaveHeader) : std::string();
  };
  EXPECT_EQ(samplesOf("out01.wav"), samples[0]);
  EXPECT_EQ(samplesOf("out02.wav"), samples[1]);
  EXPECT_EQ(samplesOf("out03.wav"), samples[2]);
  const std::string audioInfo =
      Run("cd-info --no-device-info --no-header --no-cddb -q --cue-file audio.cue");
  for (const char* line :
       {"CD-ROM Track List (1 - 3)", "  1: 00:02:00  000000 audio", "  2: 00:08:00  000450 audio",
        "  3: 00:14:00  000900 audio", "170: 00:18:00  001200 leadout"}) {
    EXPECT_NE(audioInfo.find(line), std::string::npos) << line << "\n" << audioInfo;
  }
  // And the engine's own reader sees the same three tracks.
  DrvLib::VDImageDevice reader(Host("audio.bin"), false);
  ASSERT_EQ(reader.GetLayout().tracks.size(), 3u);
  EXPECT_EQ(reader.GetLayout().tracks[1].start, 450u);
}

TEST_F(ImageReaders, VcdimagerSectorsComeOutOfOurEncodersUnchanged) {
  Run("ffmpeg -loglevel error -f lavfi -i testsrc=duration=1:size=352x240:rate=30000/1001 "
      "-f lavfi -i sine=duration=1 -target ntsc-vcd v.mpg");
  Run("vcdimager -t vcd2 -c v.cue -b v.bin v.mpg");
  const std::string bin = Get("v.bin");
  ASSERT_EQ(bin.size() % kSectorSize, 0u);
  int form1 = 0;
  int form2 = 0;
  for (size_t at = 0; at < bin.size(); at += kSectorSize) {
    std::array<uint8_t, kSectorSize> theirs;
    std::copy_n(bin.begin() + static_cast<ptrdiff_t>(at), kSectorSize, theirs.begin());
    auto ours = theirs;
    const bool isForm2 = theirs[18] & 0x20;  // submode, ECMA-130 14.5.1
    const MSFTime address(static_cast<int32_t>(at / kSectorSize), 150);
    if (isForm2) {
      ++form2;
      SectorCodec::EncodeMode2Form2Sector(ours, address, true, true);
    } else {
      ++form1;
      SectorCodec::EncodeMode2Form1Sector(ours, address, true, true);
    }
    ASSERT_EQ(ours, theirs) << "sector " << at / kSectorSize;
  }
  EXPECT_GT(form1, 100);
  EXPECT_GT(form2, 100);
}

}  // namespace
