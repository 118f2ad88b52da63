// Track at once on every writable medium of the simulated recorder: what the cacher streams is
// what the disc holds, a disc left open takes a second session, a finalized one is closed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "devices/image_recorders.h"
#include "devices/medium_info.h"
#include "devices/medium_type.h"
#include "devices/write_address.h"
#include "fake_cacher.h"
#include "jobs/write_tasks.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using DrvLib::MediumType::Code;

struct Medium {
  const char* type;
  uint8_t code;     // as the recorder reports the blank disc
  bool sequential;  // written in sessions one after another
};

constexpr Medium kMedia[] = {
    {"cd-r", Code::kCDR, true},
    {"cd-rw", Code::kCDRW, true},
    {"dvd-r", Code::kDVDR, true},
    {"dvd-r-dl", Code::kDVDRDL, true},
    {"dvd-rw", Code::kDVDRWSequential, false},
    {"dvd+r", Code::kDVDPlusR, true},
    {"dvd+r-dl", Code::kDVDPlusRDL, true},
    {"dvd+rw", Code::kDVDPlusRW, false},
    {"dvd-ram", Code::kDVDRAM, false},
    {"bd-r", Code::kBDR, true},
    {"bd-re", Code::kBDRE, false},
};

class TrackAtOnce : public SimulatedRecorder {
 protected:
  // One track-at-once task of `sectors` sectors from `start` on the drive's disc.
  int32_t Burn(DrvLib::MMDevice& device, const std::vector<uint8_t>& data, bool finalize,
               int32_t start) {
    Projects::WriteTaskParams params;
    params.finalize = finalize;
    params.startAddress = start;
    params.performOPC = true;
    auto task = Projects::CreateTAOTask(device.GetMediumType(), std::make_unique<FakeCacher>(data),
                                        params, callbacks);
    if (!task) return -1;
    return task->Run(device);
  }
  uint8_t Status(DrvLib::MMDevice& device) {
    DrvLib::MediumInfo info;
    EXPECT_EQ(DrvLib::GetMediumInformation(device, info), VX_OK);
    return info.status;
  }
};

TEST_F(TrackAtOnce, EveryMediumHoldsWhatWasStreamed) {
  for (const Medium& m : kMedia) {
    for (const bool finalize : {false, true}) {
      const std::string name = std::string(m.type) + (finalize ? " finalized" : " open");
      DrvLib::MMDevice& device = Drive(m.type);
      ASSERT_EQ(device.GetMediumType(), m.code) << name;
      const auto first = Pattern(100, 2048, 1);
      const int32_t start = m.sequential ? Projects::WriteTaskParams::kNextWritableAddress : 0;
      ASSERT_EQ(Burn(device, first, finalize, start), VX_OK) << name << "\n" << Log();
      EXPECT_EQ(Recorded(0, 100), first) << name;
      if (!m.sequential) continue;
      if (finalize) {
        EXPECT_EQ(Status(device), VX_MEDIUM_STATUS_COMPLETE) << name;
        continue;
      }
      // The disc stays open for a session behind the first.
      EXPECT_EQ(Status(device), VX_MEDIUM_STATUS_INCOMPLETE) << name;
      uint32_t next = 0;
      ASSERT_EQ(DrvLib::GetNextWritableAddress(device, next, log), VX_OK) << name;
      EXPECT_GT(next, 100u) << name;
      const auto second = Pattern(40, 2048, 2);
      ASSERT_EQ(Burn(device, second, false, Projects::WriteTaskParams::kNextWritableAddress), VX_OK)
          << name << "\n"
          << Log();
      EXPECT_EQ(Recorded(next, 40), second) << name;
      EXPECT_EQ(Recorded(0, 100), first) << name;
    }
  }
}

// An image recorder takes the stream as fast as it comes, and its file holds the stream.
TEST_F(TrackAtOnce, ImageRecordersHoldTheStreamAndAreNotWaitedFor) {
  const auto data = Pattern(1000, 2048, 4);
  const auto path = (root_ / "image.bin").string();
  std::vector<std::unique_ptr<DrvLib::ImageDeviceBase>> recorders;
  recorders.push_back(std::make_unique<DrvLib::CDImageDevice>(KWideString::FromHost(path), true));
  recorders.push_back(std::make_unique<DrvLib::DVDImageDevice>(KWideString::FromHost(path), true));
  recorders.push_back(std::make_unique<DrvLib::BDREImageDevice>(KWideString::FromHost(path), true));
  for (auto& recorder : recorders) {
    std::filesystem::remove(path);
    const auto start = clock.Now();
    ASSERT_EQ(Burn(*recorder, data, true, 0), VX_OK) << int{recorder->GetMediumType()} << Log();
    EXPECT_EQ(clock.Now(), start) << int{recorder->GetMediumType()};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    // A BD is written in whole 32-sector packets: the last one ends in zero sectors.
    if (recorder->GetMediumType() == Code::kBDRE) {
      ASSERT_EQ(file.size(), size_t{1024} * 2048);
      EXPECT_TRUE(std::all_of(file.begin() + ptrdiff_t(data.size()), file.end(),
                              [](uint8_t b) { return b == 0; }));
      file.resize(data.size());
    }
    EXPECT_EQ(file, data) << int{recorder->GetMediumType()};
  }
}

// A medium without a track-at-once task gets none, and its cacher goes with the refusal.
TEST_F(TrackAtOnce, OtherMediaHaveNoTask) {
  for (const uint8_t code : {Code::kUnknown, Code::kCDROM, Code::kDVDROM, Code::kDVDRW,
                             Code::kBDROM, Code::kBDRRRM, Code::kHDDVDR}) {
    EXPECT_EQ(Projects::CreateTAOTask(code, std::make_unique<FakeCacher>(Pattern(1)),
                                      Projects::WriteTaskParams{}, callbacks),
              nullptr)
        << int{code};
  }
}

}  // namespace
}  // namespace jobtest
