// What the burning exports refuse before any job starts, and the image recorder's file.
#include <gtest/gtest.h>

#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

class BurnExports : public simdrives::WithDrives<> {};

std::u16string ErrorDevice() {
  vx_char name[64] = {};
  EXPECT_EQ(GetErrorDeviceName(name, 64), VX_OK);
  return name;
}

TEST_F(BurnExports, RefuseWithoutAnEngineADeviceOrAUsableDisc) {
  PravikProjectOptions options = UnchangedOptions();
  double size = 0;
  EXPECT_EQ(Burn(), VX_NOT_ALLOWED);
  EXPECT_EQ(GetImageSize(&size), VX_NOT_ALLOWED);
  EXPECT_EQ(SetImageFilePath(u"a.iso"), VX_NOT_ALLOWED);

  Start({"cd-rom", "none", "cd-r"});
  EXPECT_EQ(DABurn(u"Q:"), VX_NOT_ALLOWED);
  EXPECT_EQ(DABurn(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(DAErase(u"Q:", 1, 0), VX_NOT_ALLOWED);
  EXPECT_EQ(BurnISO(nullptr, &options), VX_BAD_PARAMETER);
  EXPECT_EQ(BurnISO(u"/x.iso", nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(GetImageSize(nullptr), VX_BAD_PARAMETER);
  // Laying out against no device is nothing to do; an empty compilation is not laid out.
  EXPECT_EQ(DAPrepare(u"Q:"), VX_OK);
  EXPECT_EQ(DAPrepare(u"F:"), VX_NOT_ALLOWED);

  const fs::path scratch = ScratchFolder("exports");
  WriteTree(scratch / "tree", {{"a.txt", "a"}});
  ASSERT_EQ(CompileFolder(scratch / "tree"), VX_OK);
  // A pressed disc, an empty drive, a disc that cannot be erased; the drive is named.
  EXPECT_EQ(DABurn(u"D:"), VX_DISC_NOT_WRITABLE);
  EXPECT_EQ(ErrorDevice().substr(0, 2), u"D:");
  EXPECT_EQ(ErrorDevice(), u"");
  EXPECT_EQ(DAPrepare(u"E:"), VX_NO_MEDIUM);
  EXPECT_EQ(DABurn(u"E:"), VX_NO_MEDIUM);
  EXPECT_EQ(ErrorDevice().substr(0, 2), u"E:");
  EXPECT_EQ(DAErase(u"F:", 1, 0), VX_DISC_NOT_ERASABLE);
  EXPECT_EQ(DABurnISOImage(u"F:", U16((scratch / "none.iso").string()).c_str(), &options),
            VX_INVALID_SOURCE_PATH);

  // Sessions are closed on a selected device only.
  EXPECT_EQ(CloseSession(5), VX_BAD_REQUEST);
  EXPECT_EQ(DACloseSession(u"Q:"), VX_NOT_ALLOWED);
  fs::remove_all(scratch);
}

TEST_F(BurnExports, TheImageRecordersFile) {
  Start({});
  vx_char buffer[64] = {u'x'};
  int32_t length = 64;
  ASSERT_EQ(GetImageFilePath(buffer, &length), VX_OK);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer[0], u'\0');

  // A cue sheet names the BIN file beside it.
  ASSERT_EQ(SetImageFilePath(u"/images/Disc.CUE"), VX_OK);
  length = 64;
  ASSERT_EQ(GetImageFilePath(buffer, &length), VX_OK);
  EXPECT_EQ(std::u16string(buffer), u"/images/Disc.bin");
  EXPECT_EQ(length, 16);
  // The buffer must hold the terminator too; it is left alone when it cannot.
  buffer[0] = u'x';
  length = 16;
  EXPECT_EQ(GetImageFilePath(buffer, &length), VX_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, 17);
  EXPECT_EQ(buffer[0], u'x');
  EXPECT_EQ(GetImageFilePath(nullptr, &length), VX_BAD_PARAMETER);
  EXPECT_EQ(GetImageFilePath(buffer, nullptr), VX_BAD_PARAMETER);

  // A path without any "." is kept, but refused.
  EXPECT_EQ(SetImageFilePath(u"/images/plain"), VX_NOT_ALLOWED);
  length = 64;
  ASSERT_EQ(GetImageFilePath(buffer, &length), VX_OK);
  EXPECT_EQ(std::u16string(buffer), u"/images/plain");
  EXPECT_EQ(SetImageFilePath(nullptr), VX_OK);
}

}  // namespace
