// Post-burn steps as the track-at-once task runs them on the simulated recorder: after a write
// that reached the disc in full, pointing the disc at the new session; a step that fails fails
// the write, and a write that failed runs none.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fake_cacher.h"
#include "jobs/post_burn_tasks.h"
#include "jobs/write_tasks.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace jobtest {
namespace {

// Burns 300 patterned sectors at sector 5000 through the track-at-once task, handing it an ordered
// list of steps. One test uses the real steps and reads the disc back to see what they left. The
// other two use counting steps, so the counts show which steps ran and the result of the burn
// shows whose failure came through.
constexpr uint32_t kSessionStart = 5000;
constexpr uint32_t kSectors = 300;

// A step that answers `result` and counts its runs.
class CountedStep final : public Projects::IPostBurnTask {
 public:
  CountedStep(int32_t result, int& runs) : result_(result), runs_(runs) {}
  int32_t Run(DrvLib::MMDevice&) override {
    ++runs_;
    return result_;
  }

 private:
  int32_t result_;
  // A reference, because the step is moved into the task and destroyed with it when Burn returns;
  // the counter must outlive both.
  int& runs_;
};

class PostBurnWrites : public SimulatedRecorder {
 protected:
  int32_t Burn(DrvLib::MMDevice& device, Projects::PostBurnTaskList steps) {
    Projects::WriteTaskParams params;
    params.startAddress = kSessionStart;
    auto task = Projects::CreateTAOTask(device.GetMediumType(),
                                        std::make_unique<FakeCacher>(Pattern(kSectors)), params,
                                        callbacks, std::move(steps));
    // Without a task there is nothing to run, and -1 stands in for its result.
    return task ? task->Run(device) : -1;
  }
};

TEST_F(PostBurnWrites, ALaterSessionOnABDREIsShownFromTheStartOfTheDisc) {
  DrvLib::MMDevice& device = Drive("bd-re");
  Projects::AnchorVolumeDescriptorPointer anchor{};
  anchor.tag.identifier = Projects::AnchorVolumeDescriptorPointer::kTagIdentifier;
  // The length is in bytes, 16 sectors of 2048, while the location is a sector number, 5032.
  anchor.mainSequence = {.length = 16 * 2048, .location = kSessionStart + 32};
  Projects::PostBurnTaskList steps;
  steps.push_back(std::make_unique<Projects::Rewrite32Task>(kSessionStart));
  // The second argument is the last sector burned, 5000 + 300 - 1 = 5299.
  steps.push_back(
      std::make_unique<Projects::WriteAVDPs>(true, kSessionStart + kSectors - 1, anchor));
  ASSERT_EQ(Burn(device, std::move(steps)), VX_OK) << Log();

  EXPECT_EQ(Recorded(0, 32), Recorded(kSessionStart, 32));
  const auto sector = Recorded(256, 1);
  // Stops the test before the copy below could read from a short or empty buffer.
  ASSERT_EQ(sector.size(), 2048u);
  Projects::AnchorVolumeDescriptorPointer written;
  std::memcpy(&written, sector.data(), sizeof written);
  EXPECT_EQ(written.tag.identifier, 2);
  // The anchor passed in had a zero tag location, so 256 here was filled in by the step.
  EXPECT_EQ(written.tag.location, 256u);
  EXPECT_EQ(written.mainSequence.location, kSessionStart + 32);
}

TEST_F(PostBurnWrites, AFailingStepFailsTheWrite) {
  DrvLib::MMDevice& device = Drive("dvd-ram");
  int first = 0, second = 0;
  Projects::PostBurnTaskList steps;
  // The failing step goes first, so a zero count for the second proves that the list stops there.
  steps.push_back(std::make_unique<CountedStep>(VX_WRITE_ERROR, first));
  steps.push_back(std::make_unique<CountedStep>(VX_OK, second));
  EXPECT_EQ(Burn(device, std::move(steps)), VX_WRITE_ERROR);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST_F(PostBurnWrites, AWriteThatFailedRunsNoStep) {
  // Sector 5100 lies inside the burned range of 5000 to 5299.
  DrvLib::MMDevice& device = Drive("dvd-ram", "[faults]\nwrite_error = 5100\n");
  int runs = 0;
  Projects::PostBurnTaskList steps;
  steps.push_back(std::make_unique<CountedStep>(VX_OK, runs));
  EXPECT_NE(Burn(device, std::move(steps)), VX_OK);
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace jobtest
