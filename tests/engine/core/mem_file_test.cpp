/*
 * Checks KMemFile, a growing byte buffer with a file position, by following its size, capacity and
 * position through writes, seeks, resizing, Clear and Detach. Refused calls must leave the
 * position where it was.
 */
#include "core/mem_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace {

// A view without a copy: the characters must outlive the span.
std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string Content(const KMemFile& f) { return {f.Data().begin(), f.Data().end()}; }

TEST(KMemFile, GrowsInStepsAndSeeksFromTheEnd) {
  KMemFile f(1024);
  ASSERT_TRUE(f.Write(Bytes("0123456789")));
  EXPECT_EQ(f.GetCapacity(), 1024u);
  EXPECT_EQ(f.GetSize(), 10u);
  EXPECT_TRUE(f.Seek(-1, SeekOrigin::End));
  EXPECT_EQ(f.Tell(), 9u);
  EXPECT_FALSE(f.Seek(1, SeekOrigin::End));
  EXPECT_FALSE(f.Seek(-11, SeekOrigin::Current));
  EXPECT_EQ(f.Tell(), 9u);
  std::array<uint8_t, 4> out{};
  EXPECT_EQ(f.Read(out), 1u);
  EXPECT_EQ(out[0], '9');
  EXPECT_EQ(f.Read(out), 0u);
  // Growing takes the data plus twice the position, in whole steps.
  ASSERT_TRUE(f.Seek(1020, SeekOrigin::Begin));
  ASSERT_TRUE(f.Write(Bytes("abcdefghij")));
  // 10 + 2 * 1020 is 2050, rounded up to three steps of 1024.
  EXPECT_EQ(f.GetCapacity(), 3072u);
  EXPECT_EQ(f.GetSize(), 1030u);
  EXPECT_EQ(Content(f).substr(8, 4), std::string("89\0\0", 4));  // the gap reads as zeros
}

TEST(KMemFile, ClearKeepsTheGrowthStep) {
  KMemFile f(16);
  ASSERT_TRUE(f.Write(Bytes("first")));
  f.Clear();
  EXPECT_EQ(f.GetSize(), 0u);
  ASSERT_TRUE(f.Write(Bytes("second")));
  EXPECT_EQ(Content(f), "second");
  EXPECT_EQ(f.GetCapacity(), 16u);
  const auto detached = f.Detach();
  EXPECT_EQ(std::string(detached.begin(), detached.end()), "second");
  EXPECT_EQ(f.GetSize(), 0u);
  ASSERT_TRUE(f.Write(Bytes("third")));
  EXPECT_EQ(Content(f), "third");
}

TEST(KMemFile, SizesAndRefusals) {
  KMemFile f(0);
  ASSERT_TRUE(f.Write(Bytes("abcdef")));
  // With a step of 0 the capacity is exactly what was written.
  EXPECT_EQ(f.GetCapacity(), 6u);
  ASSERT_TRUE(f.SetSize(3));
  // Shrinking pulls the position back from 6 to the new end; growing to 5 afterwards leaves it at
  // 3.
  EXPECT_EQ(f.Tell(), 3u);
  ASSERT_TRUE(f.SetSize(5));
  EXPECT_EQ(Content(f), std::string("abc\0\0", 5));  // no stale bytes come back
  EXPECT_FALSE(f.Seek(INT64_MAX, SeekOrigin::Begin));
  EXPECT_FALSE(f.SetSize(UINT64_MAX));
  EXPECT_EQ(f.GetSize(), 5u);
  EXPECT_EQ(f.Tell(), 3u);
}

}  // namespace
