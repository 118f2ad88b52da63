/*
 * Checks that aligned blocks start where asked and are usable to their last byte, and that the
 * page size is plausible.
 */
#include "core/aligned_memory.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

TEST(AlignedAlloc, AlignsAndRefusesOtherAlignments) {
  for (const size_t alignment : {size_t{1}, size_t{16}, size_t{2048}, GetSystemPageSize()}) {
    for (const size_t size : {size_t{0}, size_t{1}, size_t{5000}}) {
      const auto block = AlignedAlloc(size, alignment);
      // Size 0 must also yield a block, not null.
      ASSERT_TRUE(block) << size << " " << alignment;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.get()) % alignment, 0u);
      if (size) block[size - 1] = 1;  // the whole size is usable (ASan checks)
    }
  }
  // Refused are 24, no power of two, 0, and a size that would overflow when rounded up to 4096.
  EXPECT_FALSE(AlignedAlloc(64, 24));
  EXPECT_FALSE(AlignedAlloc(64, 0));
  EXPECT_FALSE(AlignedAlloc(SIZE_MAX - 8, 4096));
}

TEST(GetSystemPageSize, IsAPowerOfTwo) {
  EXPECT_TRUE(std::has_single_bit(GetSystemPageSize()));
  EXPECT_GE(GetSystemPageSize(), 4096u);
}

}  // namespace
