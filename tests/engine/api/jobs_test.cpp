// The job exports as a caller without a running job sees them.
#include <gtest/gtest.h>

#include "vxdata.h"

namespace {

TEST(JobExports, AnswerThatNoJobRuns) {
  uint8_t verify = 0;
  EXPECT_EQ(SetVerify(1), VX_NOT_ALLOWED);
  EXPECT_EQ(GetVerify(&verify), VX_NOT_ALLOWED);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_EQ(SetVerify(1), VX_NOT_ALLOWED);
  EXPECT_EQ(GetVerify(&verify), VX_NOT_ALLOWED);
  EXPECT_EQ(verify, 255);
  EXPECT_EQ(GetVerify(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(Abort(), VX_NOT_ALLOWED);
  EXPECT_EQ(DeInitialize(), VX_OK);
}

}  // namespace
