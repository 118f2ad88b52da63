#include "multirecorder/burn_state.h"

#include <gtest/gtest.h>

namespace multirecorder {
namespace {

TEST(BlocksFor, CountsThePartialLastBlockAndImagesPastFourGiB) {
  EXPECT_EQ(BlocksFor(0), 0u);
  EXPECT_EQ(BlocksFor(1), 1u);
  EXPECT_EQ(BlocksFor(2048), 1u);
  EXPECT_EQ(BlocksFor(100 * 1024), 50u);
  EXPECT_EQ(BlocksFor(5ull * 1024 * 1024 * 1024 + 1), 2621441u);
}

// A stop requested before the job's threads run is not undone by them: only BeginJob, run
// once before they start, clears it.
TEST(BurnState, ANewJobClearsTheLastJobsStopAndVerdictOnly) {
  BurnState state;
  state.aborted = true;
  state.errorNumber = ErrorNumber::Aborted;
  state.blocksWritten = 9;
  state.totalImageSize = 50;
  state.componentStatus = ComponentStatus::Writing;
  state.BeginJob();
  EXPECT_FALSE(state.aborted);
  EXPECT_EQ(state.errorNumber, ErrorNumber::None);
  EXPECT_EQ(state.blocksWritten, 0u);
  EXPECT_EQ(state.componentStatus, ComponentStatus::Writing);
}

}  // namespace
}  // namespace multirecorder
