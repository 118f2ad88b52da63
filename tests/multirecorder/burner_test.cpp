#include "multirecorder/burner.h"

#include <gtest/gtest.h>

#include "multirecorder/image_writer.h"

namespace multirecorder {
namespace {

// The cache is set in MiB: it never wraps and never outgrows the packet table.
TEST(CacheSize, IsBroughtIntoWhatThePacketTableHolds) {
  EXPECT_EQ(ClampCacheMiB(0), 2u);
  EXPECT_EQ(ClampCacheMiB(1), 2u);
  EXPECT_EQ(ClampCacheMiB(32), 32u);
  EXPECT_EQ(PacketsForCache(uint64_t{ClampCacheMiB(32)} << 20), 512u);
  EXPECT_EQ(ClampCacheMiB(4096), kMaxCacheMiB);
  EXPECT_EQ(ClampCacheMiB(UINT32_MAX), kMaxCacheMiB);
  EXPECT_LE(uint64_t{kMaxCacheMiB} << 20, uint64_t{kMaxPackets} * kPacketSize);
}

}  // namespace
}  // namespace multirecorder
