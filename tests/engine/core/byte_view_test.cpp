/*
 * Checks that reads, indexing and slices of a byte view throw when they leave its five bytes.
 */
#include "core/byte_view.h"

#include <gtest/gtest.h>

#include <array>

#include "core/byte_order.h"

namespace core {
namespace {

struct Pair {
  Be16 a;
  uint8_t b;
};
// Without padding, a Pair at offset 2 ends exactly at the last byte.
static_assert(sizeof(Pair) == 3);

TEST(ByteView, ReadsInsideAndThrowsOutside) {
  const std::array<uint8_t, 5> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  const ByteView view(bytes);
  EXPECT_EQ(view.read<Pair>(2).a.value(), 0x5678);
  EXPECT_EQ(view.read<Pair>(2).b, 0x9A);
  EXPECT_THROW(view.read<Pair>(3), KException);
  // Offset plus size would wrap round to 2 here, so a check on the plain sum would pass.
  EXPECT_THROW(view.read<Pair>(SIZE_MAX), KException);
  EXPECT_EQ(view[4], 0x9A);
  EXPECT_THROW(view[5], KException);
  EXPECT_EQ(view.slice(1, 4).size(), 4u);
  EXPECT_THROW(view.slice(1, 5), KException);
  EXPECT_THROW(view.slice(6), KException);
  // A slice may start at the very end and is then empty.
  EXPECT_EQ(view.slice(5).size(), 0u);
  EXPECT_THROW(view.slice(SIZE_MAX, 2), KException);
  // A claimed length never reaches past the bytes that are there.
  EXPECT_EQ(view.first(100).size(), 5u);
  EXPECT_EQ(view.first(2).size(), 2u);
}

}  // namespace
}  // namespace core
