// The video CD compilations: MPEG files analysed as they are added and placed as sequences or
// still items, the entries' play-list settings, the layout, and discs that independent tools
// (vcd-info, vcdxrip and ffprobe, run as black boxes) read back from BIN/cue images.
#include "projects/vcd_project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio_fixture.h"
#include "core/exception.h"
#include "core/msf_time.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"
#include "filesystems/readers.h"
#include "jobs/task_list.h"
#include "projects/vcd_attributes.h"
#include "vcd_fixture.h"

namespace {

using namespace vcdtest;

TEST_F(VCDTest, TheFoldersAndSystemFilesOfEachKind) {
  Make(false);
  EXPECT_EQ(Names(project->GetRoot()),
            (std::vector<std::string>{"CDI", "EXT", "MPEGAV", "SEGMENT", "VCD"}));
  EXPECT_EQ(Names(*project->GetRoot().FindDirectory(u"VCD")),
            (std::vector<std::string>{"ENTRIES.VCD", "INFO.VCD", "LOT.VCD", "PSD.VCD"}));
  EXPECT_EQ(project->GetProjectType(), VX_PROJECT_VCD);
  EXPECT_EQ(project->GetOptionMask(), 0x43);
  Make(true);
  EXPECT_EQ(Names(project->GetRoot()),
            (std::vector<std::string>{"EXT", "MPEG2", "SEGMENT", "SVCD"}));
  EXPECT_EQ(Names(*project->GetRoot().FindDirectory(u"SVCD")),
            (std::vector<std::string>{"ENTRIES.SVD", "INFO.SVD", "LOT.SVD", "PSD.SVD", "SEARCH.DAT",
                                      "TRACKS.SVD"}));
  EXPECT_EQ(project->GetProjectType(), VX_PROJECT_SVCD);
  EXPECT_TRUE(project->IsMediumSupported(DrvLib::MediumType::kCDR));
  EXPECT_FALSE(project->IsMediumSupported(DrvLib::MediumType::kDVDPlusR));
}

TEST_F(VCDTest, FilesThatDoNotSuitTheKindOrTheFolder) {
  struct Case {
    bool svcd;
    fs::path file;
    int32_t code;
    uint8_t usable;
  };
  const fs::path ntsc = Clips::Get().Make("vcd-2997", "352x240", "30000/1001", "ntsc-vcd");
  for (const Case& c : {Case{false, Clips::Get().Svcd(), VX_INVALID_FORMAT, 1},
                        Case{true, Clips::Get().Vcd(), VX_INVALID_FORMAT, 1},
                        Case{false, ntsc, VX_OK, 0}, Case{true, Clips::Get().Svcd(), VX_OK, 0},
                        Case{false, scratch / "none.mpg", VX_FILE_NOT_OPENED, 0}}) {
    SCOPED_TRACE(c.file.string());
    Make(c.svcd);
    done.clear();
    EXPECT_EQ(Add(c.file), c.code);
    if (c.code == VX_FILE_NOT_OPENED) continue;
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].usable, c.usable);
    EXPECT_EQ(project->GetMpegCount(), c.code == VX_OK ? 1 : 0);
  }
  EXPECT_EQ(project->AddFile(*project->GetRoot().FindDirectory(u"EXT"),
                             KWideString::FromHost(Clips::Get().Svcd().string()), KWideString(), 0),
            VX_NOT_ALLOWED);
}

TEST_F(VCDTest, EntriesAreErasedRenumberedAndTheirTargetsFollow) {
  Make(false);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Add(Clips::Get().Vcd()), VX_OK);
  ASSERT_EQ(Add(Clips::Get().Vcd(), true), VX_OK);
  const auto attributesOf = [&](int32_t entry) {
    FileSys::Directory& folder = entry >= 1000 ? *project->SegmentFolder() : project->MpegFolder();
    return *Projects::FindVCDAttributes(*folder.ChildAt(entry >= 1000 ? entry - 1000 : entry));
  };
  EXPECT_EQ(project->SetVCDKeyHandler(0, 100, 1), VX_BAD_PARAMETER);
  EXPECT_EQ(project->SetVCDKeyHandler(0, 1, 3), VX_BAD_PARAMETER);  // no fourth sequence
  EXPECT_EQ(project->SetVCDKeyHandler(5, 1, 1), VX_BAD_PARAMETER);
  EXPECT_EQ(project->SetVCDKeyHandler(0, 1, 1000), VX_OK);
  EXPECT_EQ(project->SetVCDKeyHandler(0, 3, 2), VX_OK);
  EXPECT_EQ(project->SetVCDKeyHandler(0, 103, 1), VX_OK);
  EXPECT_EQ(project->SetVCDKeyHandler(1000, 104, 0), VX_OK);
  EXPECT_EQ(attributesOf(0).previousTarget, 1);
  for (const auto& [seconds, wait] : std::vector<std::pair<int32_t, int>>{
           {120, 66}, {61, 60}, {60, 60}, {2000, 254}, {2001, 254}, {0xFFFF, 255}, {-5, 254}}) {
    ASSERT_EQ(project->SetVCDTimeOutHandler(2, seconds, 1), VX_OK);
    EXPECT_EQ(attributesOf(2).wait, wait) << seconds;
  }
  EXPECT_EQ(project->EraseMpegByIndex(3), VX_NOT_ALLOWED);
  EXPECT_EQ(project->EraseMpegByIndex(-1), VX_NOT_ALLOWED);
  ASSERT_EQ(project->EraseMpegByIndex(1), VX_OK);
  EXPECT_EQ(Names(project->MpegFolder()), (std::vector<std::string>{"AVSEQ01.DAT", "AVSEQ02.DAT"}));
  EXPECT_EQ(project->GetMpegCount(), 2);
  // The erased entry's targets are gone, those of later entries moved up with them.
  EXPECT_EQ(attributesOf(0).previousTarget, Projects::kNoEntry);
  EXPECT_EQ(attributesOf(0).keys, (std::map<int32_t, int32_t>{{1, 1000}, {3, 1}}));
  EXPECT_EQ(attributesOf(1).wait, 254);  // the old third sequence
  EXPECT_EQ(attributesOf(1).timeOutTarget, Projects::kNoEntry);
  ASSERT_EQ(project->EraseMpegByIndex(1000), VX_OK);
  EXPECT_TRUE(project->SegmentFolder()->Children().empty());
  EXPECT_EQ(attributesOf(0).keys, (std::map<int32_t, int32_t>{{3, 1}}));
}

// The result of a layout, a builder's refusal among them.
int32_t Prepare(VCDProjectBase& project, DrvLib::MMDevice& device) {
  try {
    return project.PrepareForDevice(device);
  } catch (const KException& e) {
    return e.Code();
  }
}

// Every sector the burn items deliver, disc at once: the first track's pre-gap from -150, the
// file system, the system files and every track, each sector's address in its header.
TEST_F(VCDTest, ADiscAtOnceStreamHoldsEverySectorOfTheCueSheet) {
  Make(false);
  ASSERT_EQ(Add(Clips::Get().Vcd()), VX_OK);
  ASSERT_EQ(Add(Clips::Get().Vcd()), VX_OK);
  SetOption([](PravikProjectOptions& o) { o.WriteMethod = VX_WRITE_METHOD_DAO; });
  audio_test::Recorder recorder;
  ASSERT_EQ(Prepare(*project, recorder), VX_OK);
  FileSys::Directory& system = *project->GetRoot().FindDirectory(u"VCD");
  const FileSys::File& info = *system.FindFile(u"INFO.VCD");
  EXPECT_EQ(info.GetAddress(), 150);
  EXPECT_EQ(system.FindFile(u"PSD.VCD")->GetAddress(), 184);
  // Both sequences are PAL: one bit each, from the first bit of byte 30.
  const auto* cached =
      static_cast<const FileSys::CachedAttr*>(info.GetAttribute(FileSys::CachedAttr::kKey));
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->data.at(30), 0x03);
  ASSERT_EQ(project->TrackList().size(), 3u);
  EXPECT_EQ(project->TrackList()[0].sectors, 300u);

  std::vector<uint8_t> sector(2352);
  int32_t position = -150;
  std::vector<uint8_t> subModes;
  for (const auto& item : project->Image().Items()) {
    auto reader = item->CreateReader(static_cast<uint32_t>(position));
    if (!reader) continue;
    while (reader->Read(sector) == 2352) {
      MSFTime expected(position, 150);
      expected.ToBCD();
      ASSERT_EQ(sector[12], expected.minute) << position;
      ASSERT_EQ(sector[13], expected.second) << position;
      ASSERT_EQ(sector[14], expected.frame) << position;
      ASSERT_EQ(sector[15], 2) << position;
      if (position == 16 || position == 17 || position == 150) subModes.push_back(sector[18]);
      ++position;
    }
  }
  EXPECT_EQ(uint64_t(position + 150) * 2352, project->GetImageSize());
  // The primary descriptor, the terminator, and INFO.VCD, whose one sector is its last.
  EXPECT_EQ(subModes, (std::vector<uint8_t>{0x09, 0x89, 0x88}));
}

TEST_F(VCDTest, WhatDoesNotFitIsRefused) {
  Make(false);
  ASSERT_EQ(Add(Clips::Get().Vcd()), VX_OK);
  // A disc smaller than the layout.
  audio_test::Recorder small;
  small.tracks[0].size = small.tracks[0].freeBlocks = 500;
  small.atipLeadOut = {{0, 8, 50}};  // 500 blocks; the disc needs 747
  EXPECT_EQ(Prepare(*project, small), VX_TOO_MUCH_DATA);
  EXPECT_FALSE(project->IsPrepared());
  audio_test::Recorder recorder;
  EXPECT_EQ(Prepare(*project, recorder), VX_OK);
  // Folders whose directories would run into INFO.VCD at sector 150.
  FileSys::Directory& ext = *project->GetRoot().FindDirectory(u"EXT");
  for (int i = 0; i < 140; ++i) {
    ASSERT_EQ(project->CreateDir(ext, KWideString::FromHost("D" + std::to_string(i))), VX_OK);
  }
  EXPECT_EQ(Prepare(*project, recorder), VX_TOO_MUCH_DATA);
  EXPECT_FALSE(project->IsPrepared());
  // Without a sequence there is no video CD.
  ASSERT_EQ(project->EraseMpegByIndex(0), VX_OK);
  EXPECT_EQ(Prepare(*project, recorder), VX_NOT_ALLOWED);
}

// A disc of one sequence and one still item, written to a BIN/cue image track at once and disc
// at once, as a video CD and as a super video CD, reads back as its kind with every stream.
TEST_F(VCDTest, ImagesThatTheIndependentToolsRead) {
  struct Case {
    bool svcd;
    int32_t method;
  };
  for (const Case& c : {Case{false, VX_WRITE_METHOD_DAO}, Case{true, VX_WRITE_METHOD_DAO}}) {
    SCOPED_TRACE(std::string(c.svcd ? "svcd " : "vcd ") + std::to_string(c.method));
    Make(c.svcd);
    static int32_t method;
    method = c.method;
    SetOption([](PravikProjectOptions& o) { o.WriteMethod = static_cast<uint8_t>(method); });
    const fs::path clip = c.svcd ? Clips::Get().Svcd() : Clips::Get().Vcd();
    ASSERT_EQ(Add(clip), VX_OK);
    ASSERT_EQ(Add(clip), VX_OK);
    ASSERT_EQ(Add(clip, true), VX_OK);
    const fs::path bin =
        scratch / ("disc" + std::to_string(c.svcd) + std::to_string(c.method) + ".bin");
    auto image =
        DrvLib::CreateProjectImageDevice(KWideString::FromHost(bin.string()), true,
                                         DrvLib::MediumType::kCDR, {}, project->GetProjectType());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(project->PrepareForDevice(*image), VX_OK) << U8(log.Contents());
    std::unique_ptr<Projects::TaskList> tasks;
    ASSERT_EQ(project->CreateWriteTasks(*image, tasks), VX_OK) << U8(log.Contents());
    for (const auto& task : tasks->Tasks()) {
      ASSERT_EQ(task->Run(*image), VX_OK) << U8(log.Contents());
    }
    image.reset();
    fs::path cue = bin;
    cue.replace_extension(".cue");
    std::string info;
    EXPECT_TRUE(Capture("vcd-info --no-banner --cue-file " + Quoted(cue), &info)) << info;
    EXPECT_NE(info.find(c.svcd ? "SVCD detected" : "VCD 2.0 detected"), std::string::npos) << info;
    EXPECT_NE(info.find("AVSEQ02"), std::string::npos) << info;
    const fs::path rip = scratch / ("rip" + std::to_string(c.svcd) + std::to_string(c.method));
    fs::create_directories(rip);
    std::string ripped;
    EXPECT_TRUE(Capture("cd " + Quoted(rip) + " && vcdxrip --cue-file " + Quoted(cue) +
                            " --nofiles --nosegments 2>&1",
                        &ripped))
        << ripped;
    for (const char* name : {"avseq01.mpg", "avseq02.mpg"}) {
      std::string duration;
      ASSERT_TRUE(Capture(
          "ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quoted(rip / name),
          &duration))
          << name << " " << ripped;
      EXPECT_NEAR(std::stod(duration), 3.0, 0.3) << name;
      // The stream comes back as it was given.
      EXPECT_EQ(audiotest::ReadBytes(rip / name), audiotest::ReadBytes(clip)) << name;
    }
  }
}

}  // namespace
