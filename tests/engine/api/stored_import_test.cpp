// Files that a data disc stores compressed, encrypted or both, imported and verified through
// the C interface from the disc's last session: they come back as they were before they were
// stored, the empty and the incompressible ones among them; the password is needed and
// checked; a sector that does not read costs its file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

constexpr char16_t kPassword16[] = u"s\u00E9same";

struct Layout {
  const char* name;
  uint8_t compress;
  uint8_t encrypt;
};

class StoredImport : public simdrives::WithDrives<::testing::TestWithParam<Layout>> {
 protected:
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Layout>>::TearDown();
    fs::remove_all(scratch_);
  }

  // Burns the tree stored as the layout says onto a disc of `type` (with `faults`) and opens
  // the disc's last session.
  uint64_t BurnAndOpen(const Layout& layout, const std::string& type,
                       const std::string& faults = "") {
    drives_.Add("a", "[disc]\ntype = " + type + "\n" + faults);
    EXPECT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    events_.Register();
    EXPECT_EQ(SetBurnDevice(u"D:"), VX_OK);
    EXPECT_EQ(SetReadDevice(u"D:"), VX_OK);
    WriteTree(scratch_ / "tree", StoredTree());
    EXPECT_EQ(CompileFolder(scratch_ / "tree"), VX_OK);
    TCompressEncryptData stored{};
    stored.Compression = layout.compress;
    stored.CompressionLevel = 6;
    stored.Encryption = layout.encrypt;
    stored.Password = kStoredPassword;
    EXPECT_EQ(SetCompressEncrypt(&stored), VX_OK);
    EXPECT_EQ(Burn(), VX_OK);
    EXPECT_EQ(events_.WaitForJobDone().burnDone, u"");
    uint64_t session = 0;
    EXPECT_EQ(OpenDiskSession(-2, -1, &session, 0), VX_OK);
    EXPECT_NE(session, 0u);
    return session;
  }

  // Imports everything of the session into a new folder: the job's text.
  std::u16string Import(uint64_t session, const fs::path& target, const char16_t* password) {
    fs::remove_all(target);
    EXPECT_EQ(ImportFileEx(session, u"", U16(target.string()).c_str(), password), VX_OK);
    return events_.WaitForJobDone().burnDone;
  }

  JobEvents events_;
  fs::path scratch_ = ScratchFolder("stored-import");
};

TEST_P(StoredImport, GivesBackTheFilesAsTheyWereAndVerifies) {
  const Layout layout = GetParam();
  const uint64_t session = BurnAndOpen(layout, "dvd+r");
  const fs::path target = scratch_ / "imported";
  if (layout.encrypt) {
    // Without the password nothing is written; with a wrong one a compressed file does not
    // inflate (an encrypted one alone has nothing to tell a wrong password by).
    EXPECT_EQ(Import(session, target, nullptr), TextOf(VX_EMPTY_PASSWORD));
    EXPECT_FALSE(fs::exists(target));
    if (layout.compress) {
      EXPECT_EQ(Import(session, target, u"wrong"), TextOf(VX_GENERAL_ERROR));
    }
  }
  EXPECT_EQ(Import(session, target, kPassword16), u"");
  EXPECT_EQ(ReadTree(target), StoredTree());

  // Every sector of the stored files reads: the verification passes.
  ASSERT_EQ(VerifyFile(session, u""), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.verifyFiles.size(), 6u);
  EXPECT_EQ(end.verifyErrors, std::vector<std::u16string>{});
  EXPECT_EQ(end.verifyErrorCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StoredImport,
                         ::testing::Values(Layout{"compressed", 1, 0}, Layout{"encrypted", 0, 1},
                                           Layout{"both", 1, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

class StoredImportUnreadable : public StoredImport {};

TEST_P(StoredImportUnreadable, CostsTheOneFileAndEndsWithAReadError) {
  // The files' session holds the marker's 32 sectors, then the root's files in name order:
  // "empty.bin" at 32 and "noise.bin" from 33 on, whatever its stored form.
  const uint64_t session = BurnAndOpen(GetParam(), "cd-r", "[faults]\nunreadable = 36\n");
  const fs::path target = scratch_ / "imported";
  EXPECT_EQ(Import(session, target, kPassword16), TextOf(VX_UNRECOVERED_READ_ERROR));
  Tree expected = StoredTree();
  Tree found = ReadTree(target);
  ASSERT_TRUE(found.contains("noise.bin"));
  // What decoded before the sector, and nothing made up: the file ends there.
  const std::string noise = *found["noise.bin"];
  EXPECT_LT(noise.size(), expected["noise.bin"]->size());
  EXPECT_EQ(noise, expected["noise.bin"]->substr(0, noise.size()));
  // Encrypted alone, every sector before the one that does not read comes: noise.bin starts
  // at sector 33 at the latest.
  if (!GetParam().compress) {
    EXPECT_GE(noise.size(), 3u * 2048);
  }
  expected.erase("noise.bin");
  found.erase("noise.bin");
  EXPECT_EQ(found, expected);

  ASSERT_EQ(VerifyFile(session, u""), VX_OK);
  const JobEvents::End end = events_.WaitForJobDone();
  EXPECT_EQ(end.verifyErrorCount, 1);
  ASSERT_EQ(end.verifyErrors.size(), 1u);
  EXPECT_NE(end.verifyErrors[0].find(u"noise.bin"), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StoredImportUnreadable,
                         ::testing::Values(Layout{"compressed", 1, 0}, Layout{"encrypted", 0, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
