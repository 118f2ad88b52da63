// The BD-R pseudo-overwrite job on a simulated recorder: a blank disc formatted, split and
// appended to; a second run that appends to both tracks and rewrites a cluster of the first,
// after a test write of the same plan that leaves the disc as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesystems/sector_map.h"
#include "jobs/pow_job.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace {

using Projects::BDRTrackSpace;
using Projects::BDRTrackSpaces;

// 2048 bytes that tell the sector and the run that wrote it.
std::vector<uint8_t> Sector(uint32_t sector, uint8_t run) {
  std::vector<uint8_t> bytes(2048, run);
  std::memcpy(bytes.data() + 4, &sector, sizeof sector);
  return bytes;
}

class POWRecording : public jobtest::SimulatedRecorder {
 protected:
  static void Place(FileSys::FileSysImage2& image, uint32_t first, uint32_t count, uint8_t run) {
    for (uint32_t s = first; s < first + count; ++s) {
      auto data = FileSys::NewSector();
      const auto bytes = Sector(s, run);
      std::copy(bytes.begin(), bytes.end(), data->begin());
      image.Write(s, std::move(data));
    }
  }
  int32_t Run(DrvLib::MMDevice& drive, const BDRTrackSpaces& plan,
              const FileSys::FileSysImage2& image, bool test = false) {
    Projects::WriteTaskParams params;
    params.testWrite = test;
    return Projects::CreatePOWJob(params, plan, &image, 1u << 20, callbacks)->Run(drive);
  }
  BDRTrackSpaces Tracks(DrvLib::MMDevice& drive) {
    BDRTrackSpaces tracks;
    EXPECT_EQ(Projects::ReadBDRTrackSpaces(drive, tracks), VX_OK);
    return tracks;
  }
  std::vector<uint8_t> Expected(std::initializer_list<std::pair<uint32_t, uint8_t>> runs) {
    std::vector<uint8_t> bytes;
    for (const auto& [sector, run] : runs) {
      const auto one = run == 0 ? std::vector<uint8_t>(2048, 0) : Sector(sector, run);
      bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
  }
};

TEST_F(POWRecording, TwoRunsAppendToTheirTracksAndRewriteWhatChanged) {
  DrvLib::MMDevice& drive = Drive("bd-r");
  // The first run plans on the blank disc as it is before formatting: 100 sectors in a track
  // that ends at 1024, the rest of the disc a second track.
  const BDRTrackSpaces blank = Tracks(drive);
  ASSERT_EQ(blank.size(), 1u);
  FileSys::FileSysImage2 first(static_cast<uint32_t>(blank[0].size), 32);
  Place(first, 0, 100, 1);
  BDRTrackSpaces plan = {{0, 1024, -1, 0}, {1024, blank[0].size - 1024, -1, 1024}};
  plan[0].Allocate(100);
  ASSERT_EQ(Run(drive, plan, first), VX_OK) << Log();

  const BDRTrackSpaces afterFirst = Tracks(drive);
  ASSERT_EQ(afterFirst.size(), 2u);
  // The append was a whole number of clusters; formatting left room for spare areas.
  EXPECT_EQ(afterFirst[0], (BDRTrackSpace{0, 1024, 127, 128}));
  EXPECT_EQ(afterFirst[1].start, 1024);
  EXPECT_EQ(afterFirst[1].nextWritable, 1024);
  EXPECT_LT(afterFirst[1].End(), blank[0].End());
  EXPECT_EQ(Recorded(0, 2), Expected({{0, 1}, {1, 1}}));
  EXPECT_EQ(Recorded(99, 2), Expected({{99, 1}, {100, 0}}));

  // The second run changes sectors 16-19, adds 12 sectors to track 1 and 32 to track 2.
  FileSys::FileSysImage2 second(static_cast<uint32_t>(blank[0].size), 32);
  Place(second, 16, 4, 2);
  Place(second, 128, 12, 2);
  Place(second, 1024, 32, 2);
  plan = afterFirst;
  plan[0].Allocate(12);
  plan[1].Allocate(32);
  const std::string stateBefore = State();
  const auto recordedBefore = Recorded(0, 1100);
  ASSERT_EQ(Run(drive, plan, second, true), VX_OK) << Log();
  EXPECT_EQ(State(), stateBefore);
  EXPECT_EQ(Recorded(0, 1100), recordedBefore);

  ASSERT_EQ(Run(drive, plan, second), VX_OK) << Log();
  const BDRTrackSpaces afterSecond = Tracks(drive);
  ASSERT_EQ(afterSecond.size(), 2u);
  EXPECT_EQ(afterSecond[0].nextWritable, 160);
  EXPECT_EQ(afterSecond[1].nextWritable, 1056);
  // The rewritten cluster keeps what the image leaves of it.
  EXPECT_EQ(Recorded(15, 6), Expected({{15, 1}, {16, 2}, {17, 2}, {18, 2}, {19, 2}, {20, 1}}));
  EXPECT_EQ(Recorded(127, 2), Expected({{127, 0}, {128, 2}}));
  EXPECT_EQ(Recorded(139, 2), Expected({{139, 2}, {140, 0}}));
  EXPECT_EQ(Recorded(1024, 1), Expected({{1024, 2}}));
  EXPECT_EQ(Recorded(1055, 1), Expected({{1055, 2}}));
}

}  // namespace
