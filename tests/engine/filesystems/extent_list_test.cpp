// Extent lists: contiguous runs cut at the longest extent, merging, and sizing.
#include "filesystems/extent_list.h"

#include <gtest/gtest.h>

#include "core/exception.h"

namespace {

using FileSys::Extent;
using FileSys::ExtentList;

TEST(ExtentList, ARunIsCutAtTheLongestExtent) {
  const ExtentList list(100, uint64_t{2} << 30);
  const std::vector<Extent> expected = {{ExtentList::kMaxExtentBytes, 100},
                                        {ExtentList::kMaxExtentBytes, 100 + 524287},
                                        {4096, 100 + 2 * 524287}};
  EXPECT_EQ(list.Extents(), expected);
  EXPECT_EQ(list.GetTotalSize(), uint64_t{2} << 30);
  EXPECT_TRUE(ExtentList(7, 0).IsEmpty());
}

TEST(ExtentList, AppendMergesOnlyWhatContinues) {
  struct Case {
    Extent last;
    Extent next;
    size_t count;
  };
  for (const Case c : {Case{{2048, 10}, {4096, 11}, 1}, Case{{2048, 10}, {4096, 12}, 2},
                       Case{{2000, 10}, {4096, 11}, 2},
                       // A recorded extent never swallows a hole that follows it.
                       Case{{2048, 10}, {4096 | 0x80000000u, 11}, 2}}) {
    ExtentList list;
    list.Add(c.last);
    ExtentList other;
    other.Add(c.next);
    list.Append(other);
    EXPECT_EQ(list.Extents().size(), c.count);
    if (c.count == 1) {
      EXPECT_EQ(list.Extents()[0], (Extent{6144, 10}));
    }
  }
}

TEST(ExtentList, SetSizeStaysWithinTheSectors) {
  ExtentList list;
  list.Add({4096, 5});
  EXPECT_THROW(list.SetSize(5000), KException);
  list.SetSize(4000);
  EXPECT_EQ(list.Extents()[0].length, 4000u);
  list.SetSize(4096);
  EXPECT_EQ(list.Extents()[0].length, 4096u);
  list.Add({2048, 9});
  list.SetSize(1000);
  EXPECT_EQ(list.Extents(), (std::vector<Extent>{{1000, 5}}));
}

// A list read from a disc carries each extent's type in the top two bits of its length: the
// sizes count bytes only.
TEST(ExtentList, TypeBitsAreNoBytes) {
  ExtentList list;
  list.Add({4096, 5});
  list.Add({8192 | (1u << 30), 0});
  list.Add({100 | (2u << 30), 0});
  EXPECT_EQ(list.GetTotalSize(), 4096u + 8192 + 100);
  list.SetSize(4096 + 8192 + 50);
  EXPECT_EQ(list.Extents().back(), (Extent{50 | (2u << 30), 0}));
  EXPECT_EQ(list.Extents().back().Type(), 2u);
  // Growing stays inside the last extent's own sectors.
  ExtentList partial;
  partial.Add({1000, 5});
  partial.Add({2048, 9});
  EXPECT_THROW(partial.SetSize(3500), KException);
}

}  // namespace
