// The cue sheet compilation: which sheets it takes, the recorder's cue sheet it makes of one,
// and the sectors its items deliver, BINARY files at each track's own sector size and WAVE
// files decoded, with the pauses the sheet asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../devices/ecma130_checker.h"
#include "../devices/fake_disc_device.h"
#include "audio_fixture.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"
#include "jobs/task_list.h"
#include "projects/cue_project.h"

namespace {

using namespace audio_test;

class CueProjectTest : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    ASSERT_EQ(project.SetDefaultOptions(), VX_OK);
  }
  int32_t AddSheet(const std::string& text) {
    HostFolderTest::Put("disc.cue", text);
    return project.AddFile(project.GetRoot(), Host("disc.cue"), {}, 0);
  }
  // The whole stream of the items, as the cacher reads it: one string per item.
  std::vector<std::string> Stream() {
    std::vector<std::string> parts;
    for (const auto& item : project.Items()) {
      auto reader = item->CreateReader(0);
      EXPECT_NE(reader, nullptr);
      std::string part = ReadAll(*reader, reader->GetBlockSize() * 7);
      EXPECT_EQ(part.size(), static_cast<size_t>(item->GetSectorCount()) * reader->GetBlockSize());
      EXPECT_EQ(reader->GetError(), VX_OK);
      parts.push_back(std::move(part));
    }
    return parts;
  }

  KLogger log;
  CallBacks callbacks{log};
  Projects::CUEProject project{callbacks};
  Recorder recorder;
};

TEST_F(CueProjectTest, OnlySheetsThatCanBeBurnedAreTaken) {
  HostFolderTest::Put("a.bin", std::string(2352 * 400, 'a'));
  HostFolderTest::Put("b.bin", std::string(2352 * 400, 'b'));
  HostFolderTest::Put("a.wav", Wave(Pcm(44100 * 5, 1)));
  std::string hundred = "FILE \"a.bin\" BINARY\n";
  for (int t = 1; t <= 100; ++t) {
    char index[32];
    std::snprintf(index, sizeof index, "INDEX 01 00:%02d:%02d\n", t / 75, t % 75);
    hundred += "TRACK 01 AUDIO\n" + std::string(index);
  }
  struct Case {
    const char* what;
    std::string sheet;
    int32_t result;
  } const cases[] = {
      {"good", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", VX_OK},
      {"a file without tracks",
       "FILE \"a.bin\" BINARY\nFILE \"b.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       VX_CUE_CORRUPT},
      {"only index 0", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n", VX_CUE_CORRUPT},
      {"four channels", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nFLAGS 4CH\nINDEX 01 00:00:00\n",
       VX_CUE_CORRUPT},
      {"pre-emphasis", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nFLAGS PRE\nINDEX 01 00:00:00\n",
       VX_CUE_CORRUPT},
      {"copy permission on data",
       "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nFLAGS DCP\nINDEX 01 00:00:00\n",
       VX_CUE_CORRUPT},
      {"copy permission on audio",
       "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nFLAGS DCP\nINDEX 01 00:00:00\n", VX_OK},
      {"a hundred tracks", hundred, VX_CUE_CORRUPT},
      {"a missing file", "FILE \"none.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       VX_BIN_NOT_FOUND},
      {"no keyword", "TRACKS 01 AUDIO\n", VX_INVALID_COMMAND},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddSheet(c.sheet), c.result) << c.what;
    EXPECT_EQ(project.GetSheet() != nullptr, c.result == VX_OK) << c.what;
  }
}

TEST_F(CueProjectTest, ABinaryTrackIsItsSilentPregapThenTheFile) {
  const std::string bin = Pcm(400 * 588, 5);  // 400 sectors
  HostFolderTest::Put("a.bin", bin);
  ASSERT_EQ(AddSheet("CATALOG 0123456789012\nFILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\n"
                     "INDEX 01 00:00:00\n"),
            VX_OK);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(Describe(project.GetCueSheet()), (std::vector<std::string>{
                                                 "ADR 2",
                                                 "ADR 2",
                                                 "01 00 00 01 00:00:00",
                                                 "41 01 00 11 00:00:00",
                                                 "41 01 01 11 00:02:00",
                                                 "01 AA 01 01 00:07:25",
                                             }));
  const auto parts = Stream();
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].size(), 150 * kSector + bin.size());
  EXPECT_EQ(parts[0].substr(150 * kSector), bin);
  // The host sends a MODE1/2352 track's sectors whole, so its silent pre-gap is Mode 1 sectors
  // of zero user data with their sync, the header of their address (-150 is 00:00:00) and
  // their check bytes: a recorder takes no raw data sector without them.
  for (size_t i = 0; i < 150; ++i) {
    const auto* sector = reinterpret_cast<const uint8_t*>(parts[0].data() + i * kSector);
    const std::span<const uint8_t> bytes(sector, kSector);
    EXPECT_EQ(std::string(parts[0], i * kSector, 12),
              std::string("\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0", 12))
        << i;
    const auto bcd = [](size_t v) { return static_cast<uint8_t>(v / 10 * 16 + v % 10); };
    EXPECT_EQ(sector[12], 0) << i;
    EXPECT_EQ(sector[13], bcd(i / 75)) << i;
    EXPECT_EQ(sector[14], bcd(i % 75)) << i;
    EXPECT_EQ(sector[15], 1) << i;
    EXPECT_EQ(std::string(parts[0], i * kSector + 16, 2048), std::string(2048, '\0')) << i;
    EXPECT_TRUE(ecma130::EdcHolds(bytes, 0, 2064)) << i;
    EXPECT_TRUE(ecma130::ParityHolds(bytes)) << i;
  }
  EXPECT_EQ(project.GetImageSize(), 550 * kSector);
  // Every burn reads the items anew.
  EXPECT_EQ(Stream(), parts);
}

TEST_F(CueProjectTest, PausesIndexesAndShortTracksAreAsTheSheetSays) {
  const std::string bin = Pcm(1000 * 588, 6);  // 1000 sectors
  HostFolderTest::Put("a.bin", bin);
  // Track 1: 225 sectors (3 s) and a postgap; track 2: INDEX 00 in the file, a PREGAP of
  // silence, index 2 and an ISRC; track 3 SCMS.
  ASSERT_EQ(AddSheet("FILE \"a.bin\" BINARY\n"
                     "TRACK 01 AUDIO\nINDEX 01 00:00:00\nPOSTGAP 00:00:10\n"
                     "TRACK 02 AUDIO\nISRC USRC17607839\nPREGAP 00:00:05\n"
                     "INDEX 00 00:03:00\nINDEX 01 00:05:00\nINDEX 02 00:06:00\n"
                     "TRACK 03 AUDIO\nFLAGS SCMS\nINDEX 01 00:10:00\n"),
            VX_OK);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(Describe(project.GetCueSheet()), (std::vector<std::string>{
                                                 "01 00 00 01 00:00:00",
                                                 "01 01 00 00 00:00:00",
                                                 "01 01 01 00 00:02:00",
                                                 // 225 sectors, 75 of silence to 4 s, and 10
                                                 "01 01 02 00 00:05:00",
                                                 "ADR 3",
                                                 "ADR 3",
                                                 "01 02 00 00 00:06:10",
                                                 "01 02 01 00 00:08:15",
                                                 "01 02 02 00 00:09:15",
                                                 // 250 sectors: 50 more
                                                 "01 03 01 00 00:13:15",
                                                 "01 03 02 00 00:16:40",
                                                 "01 AA 01 01 00:17:15",
                                             }));
  EXPECT_EQ(project.GetCueSheet().Entries()[9].scms, 0x80);
  std::string expected = std::string(150 * kSector, '\0') + bin.substr(0, 225 * kSector) +
                         std::string(85 * kSector, '\0') + std::string(5 * kSector, '\0') +
                         bin.substr(225 * kSector, 525 * kSector) + bin.substr(750 * kSector) +
                         std::string(50 * kSector, '\0');
  std::string all;
  for (const auto& part : Stream()) all += part;
  EXPECT_EQ(all.size(), expected.size());
  EXPECT_TRUE(all == expected);
}

TEST_F(CueProjectTest, AMixedBinaryFileIsReadAtEachTracksSectorSize) {
  // Our own mixed-mode images: a data track of 2048-byte sectors, then audio of 2352, in one
  // file; and data that begins after the file's start.
  const std::string head = std::string(2048 * 3, 'h');
  const std::string data = Pcm(400 * 512, 7);   // 400 sectors of 2048
  const std::string music = Pcm(320 * 588, 8);  // 320 sectors of 2352
  HostFolderTest::Put("mixed.bin", head + data + music);
  ASSERT_EQ(AddSheet("FILE \"mixed.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:03\n"
                     "TRACK 02 AUDIO\nINDEX 01 00:05:28\n"),
            VX_OK);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  const auto parts = Stream();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_TRUE(parts[0] == std::string(150 * 2048, '\0') + data);
  EXPECT_TRUE(parts[1] == music);
  EXPECT_EQ(project.GetImageSize(), uint64_t{550} * 2048 + 320 * kSector);
  EXPECT_EQ(Describe(project.GetCueSheet()).back(), "01 AA 01 01 00:11:45");  // 150 + 400 + 320
}

TEST_F(CueProjectTest, WaveFilesAreDecodedToTheSampleAndMustHoldTheirIndexes) {
  const std::string pcm = Pcm(44100 * 5 + 300, 9);  // 375.5 sectors: 376
  HostFolderTest::Put("a.wav", Wave(pcm));
  ASSERT_EQ(AddSheet("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                     "TRACK 02 AUDIO\nINDEX 01 00:02:00\n"),
            VX_OK);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  const auto parts = Stream();
  ASSERT_EQ(parts.size(), 1u);
  // Both tracks are raised to four seconds; track 2 runs to the file's last sector, which is
  // whole.
  std::string expected = std::string(150 * kSector, '\0') + pcm.substr(0, 150 * kSector) +
                         std::string(150 * kSector, '\0') + pcm.substr(150 * kSector);
  expected.resize(expected.size() + (376 * kSector - pcm.size()) + 74 * kSector, '\0');
  EXPECT_TRUE(parts[0] == expected);
  EXPECT_EQ(Describe(project.GetCueSheet()).back(), "01 AA 01 01 00:10:00");

  ASSERT_EQ(AddSheet("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                     "TRACK 02 AUDIO\nINDEX 01 00:06:00\n"),
            VX_OK);
  EXPECT_EQ(project.PrepareForDevice(recorder), VX_CUE_CORRUPT);
  std::filesystem::remove(dir_ / "a.wav");
  EXPECT_EQ(project.PrepareForDevice(recorder), VX_INVALID_FORMAT);
}

// A file that is gone or broken when the disc is burned is a read error of its item, which
// still delivers its full length.
TEST_F(CueProjectTest, AFileThatCannotBeReadAtTheBurnIsAReadError) {
  const std::string pcm = Pcm(44100 * 5, 4);
  struct Case {
    const char* what;
    const char* file;
    std::string sheet;
    std::string content;  // what stands at the path when the item is read; empty: nothing
  } const cases[] = {
      {"a binary file gone", "a.bin", "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
       ""},
      {"a binary file cut short", "a.bin",
       "FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", pcm.substr(0, 100 * kSector)},
      {"a wave file gone", "a.wav", "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", ""},
      {"a wave file no longer audio", "a.wav",
       "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n", "garbage"},
  };
  for (const auto& c : cases) {
    HostFolderTest::Put("a.bin", pcm);
    HostFolderTest::Put("a.wav", Wave(pcm));
    ASSERT_EQ(AddSheet(c.sheet), VX_OK) << c.what;
    ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK) << c.what;
    if (c.content.empty()) {
      std::filesystem::remove(dir_ / c.file);
    } else {
      HostFolderTest::Put(c.file, c.content);
    }
    ASSERT_EQ(project.Items().GetCount(), 1u) << c.what;
    auto& item = project.Items()[0];
    auto reader = item.CreateReader(0);
    EXPECT_EQ(ReadAll(*reader, kSector * 7).size(),
              static_cast<size_t>(item.GetSectorCount()) * kSector)
        << c.what;
    EXPECT_EQ(reader->GetError(), VX_UNRECOVERED_READ_ERROR) << c.what;
  }
}

TEST_F(CueProjectTest, TheBurnNeedsALayoutForTheRecorderAndADiscAtOnceMethod) {
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project.PrepareForDevice(recorder), VX_NOT_ALLOWED);  // no sheet
  HostFolderTest::Put("a.bin", std::string(2352 * 400, 'a'));
  ASSERT_EQ(AddSheet("FILE \"a.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), VX_OK);
  EXPECT_EQ(project.CreateWriteTasks(recorder, tasks), VX_NOT_ALLOWED);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(project.CreateWriteTasks(recorder, tasks), VX_OK);
  PravikProjectOptions options = Projects::UnchangedOptions();
  options.WriteMethod = VX_WRITE_METHOD_TAO;
  project.SetOptions(options);
  ASSERT_EQ(project.PrepareForDevice(recorder), VX_OK);
  EXPECT_EQ(project.CreateWriteTasks(recorder, tasks), VX_NOT_ALLOWED);
  std::filesystem::remove(dir_ / "a.bin");
  EXPECT_EQ(project.PrepareForDevice(recorder), VX_BIN_NOT_FOUND);
  EXPECT_EQ(project.GetOptionMask(), 0x52);
  EXPECT_EQ(project.SetIgnoreFileExist(true), VX_NOT_FOR_PROJECT_TYPE);
}

// The image recorder of a cue sheet compilation keeps 2048 bytes of user data a sector: a sheet
// of such tracks written session at once becomes their image, and any other sheet, or any
// written raw, is refused before the image is begun, though still sized against that recorder.
TEST_F(CueProjectTest, TheDataImageRecorderTakesOnlyASheetOfUserData) {
  const std::string data(2048 * 320, 'd');
  HostFolderTest::Put("a.bin", data);
  for (const int32_t method : {VX_WRITE_METHOD_DAO96, VX_WRITE_METHOD_DAO}) {
    SCOPED_TRACE(method);
    PravikProjectOptions options = Projects::UnchangedOptions();
    options.WriteMethod = static_cast<uint8_t>(method);
    project.SetOptions(options);
    const std::string file = "image" + std::to_string(method) + ".iso";
    auto image = DrvLib::CreateImageDevice(Host(file), true, DrvLib::MediumType::kCDRW, {});
    ASSERT_NE(image, nullptr);
    std::unique_ptr<Projects::TaskList> tasks;
    for (const char* type : {"AUDIO", "MODE1/2352", "MODE2/2336", "MODE1/2048"}) {
      if (method == VX_WRITE_METHOD_DAO && std::string(type) == "MODE1/2048") continue;
      SCOPED_TRACE(type);
      ASSERT_EQ(AddSheet(std::string("FILE \"a.bin\" BINARY\nTRACK 01 ") + type +
                         "\nINDEX 01 00:00:00\n"),
                VX_OK);
      ASSERT_EQ(project.PrepareForDevice(*image), VX_OK);
      EXPECT_GT(project.GetImageSize(), 0u);
      EXPECT_EQ(project.CreateWriteTasks(*image, tasks), VX_MEDIUM_NOT_SUPPORTED);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / file));
    if (method == VX_WRITE_METHOD_DAO96) continue;
    ASSERT_EQ(AddSheet("FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n"), VX_OK);
    ASSERT_EQ(project.PrepareForDevice(*image), VX_OK);
    ASSERT_EQ(project.CreateWriteTasks(*image, tasks), VX_OK);
    for (const auto& task : tasks->Tasks()) ASSERT_EQ(task->Run(*image), VX_OK);
    EXPECT_EQ(HostFolderTest::Get(file), data);
  }
}

}  // namespace
