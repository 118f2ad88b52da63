#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"
#include "vxdata.h"

namespace {

// Each test runs in a process of its own, so the first one sees the flag as the library
// loads it: clear.
class DialogExports : public ::testing::Test {
 protected:
  void TearDown() override { DeInitialize(); }
};

TEST_F(DialogExports, AnswerNotAllowedUntilInitializeHasRunThenBadRequestWithoutEngine) {
  int32_t handle = -5;
  EXPECT_EQ(BurnDialog(0, 1, 1, nullptr, nullptr), VX_NOT_ALLOWED);
  EXPECT_EQ(EraseDialog(nullptr), VX_NOT_ALLOWED);
  EXPECT_EQ(MultiDeviceDialog(), VX_NOT_ALLOWED);
  EXPECT_EQ(TagsFromNetworkDialog(-1, &handle), VX_NOT_ALLOWED);
  EXPECT_EQ(SetHostApp(nullptr), VX_NOT_IMPLEMENTED);

  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  ASSERT_EQ(DeInitialize(), VX_OK);
  // The flag stays set: without an engine now the burn, erase and several-recorder dialogs
  // answer VX_BAD_REQUEST; the disc-title dialog, which does not look at the flag, still 1.
  EXPECT_EQ(BurnDialog(0, 1, 1, nullptr, nullptr), VX_BAD_REQUEST);
  EXPECT_EQ(EraseDialog(u"Erase"), VX_BAD_REQUEST);
  EXPECT_EQ(MultiDeviceDialog(), VX_BAD_REQUEST);
  EXPECT_EQ(TagsFromNetworkDialog(-1, &handle), VX_NOT_ALLOWED);
  EXPECT_EQ(SetHostApp(&handle), VX_NOT_IMPLEMENTED);
  EXPECT_EQ(handle, -5);
}

TEST_F(DialogExports, AnImagePathWithAForbiddenCharacterIsRefusedBeforeAnyDialog) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  for (const std::u16string path :
       {u"a*b.iso", u"a?b.iso", u"a<b.iso", u"a>b.iso", u"a|b.iso", u"a\"b.iso"}) {
    EXPECT_EQ(BurnDialog(0, 1, 1, nullptr, path.c_str()), VX_INVALID_PATH)
        << platform::text::Utf16ToUtf8(path);
  }
  EXPECT_EQ(TagsFromNetworkDialog(-1, nullptr), VX_NOT_ALLOWED);
}

}  // namespace
