/*
 * Checks that medium codes index a table of distinct names and that a code outside it raises a
 * KException instead of reading past the table.
 */
#include "core/name_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "core/exception.h"
#include "vxdata.h"

namespace {

TEST(MediumNames, ByCodeAndOutOfRange) {
  EXPECT_EQ(DrvLib::MediumType::GetName(0), u"UNKNOWN");
  EXPECT_EQ(DrvLib::MediumType::GetName(9), u"DVD-RW Sequential Recording");
  EXPECT_EQ(DrvLib::MediumType::GetName(18), u"BD-R");
  EXPECT_EQ(DrvLib::MediumType::GetName(27), u"HD DVD-RW DL");
  // The set drops repeats, so it matches the table in size only if no two codes share a name.
  const std::set<std::u16string_view> distinct(DrvLib::MediumType::kNames.begin(),
                                               DrvLib::MediumType::kNames.end());
  EXPECT_EQ(distinct.size(), DrvLib::MediumType::kNames.size());
  // 27 is the last valid code, so 28 tests the exact upper edge.
  for (const int32_t code : {28, -1, 1000}) {
    try {
      DrvLib::MediumType::GetName(code);
      ADD_FAILURE() << code;
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_GENERAL_ERROR);
    }
  }
}

}  // namespace
