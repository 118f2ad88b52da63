// The UDF option rules that the exports apply before a project stores them, and what file
// systems a project will write.
#include "projects/support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "project_fixture.h"

namespace projects_test {
namespace {

// Each row is merged over the default options before the check, so the verdict falls on the
// complete set of options and not on the caller's fields alone.
TEST(UDFOptions, CheckedAfterTheMerge) {
  struct Case {
    int32_t version, partition;
    uint8_t streams;
    int32_t result;
  };
  // Some rows hold a limit from both sides: file streams are refused at 1.50 and taken at 2.00.
  // The last two rows share the unknown revision 0x0300; with partition type 3 the result is the
  // option error, so a bad partition type is reported ahead of a bad revision.
  const std::vector<Case> cases = {
      {VX_UDF_102, VX_UDF_PHYSICAL, 0, VX_OK},
      {VX_UDF_102, VX_UDF_VIRTUAL, 0, VX_INVALID_UDF_OPTION},
      {VX_UDF_102, VX_UDF_PHYSICAL, 1, VX_INVALID_UDF_OPTION},
      {VX_UDF_150, VX_UDF_SPARABLE, 0, VX_OK},
      {VX_UDF_150, VX_UDF_PHYSICAL, 1, VX_INVALID_UDF_OPTION},
      {VX_UDF_200, VX_UDF_VIRTUAL, 1, VX_OK},
      {VX_UDF_201, VX_UDF_SPARABLE, 1, VX_OK},
      {VX_UDF_250, VX_UDF_PHYSICAL, 1, VX_OK},
      {VX_UDF_260, VX_UDF_VIRTUAL, 0, VX_OK},
      {VX_UDF_260, 3, 0, VX_INVALID_UDF_OPTION},
      {VX_UDF_260, -1, 0, VX_INVALID_UDF_OPTION},
      {0x0300, VX_UDF_PHYSICAL, 0, VX_INVALID_UDF_VERSION},
      {0x0300, 3, 0, VX_INVALID_UDF_OPTION},
  };
  for (const auto& c : cases) {
    // The version is printed in decimal, so the last row is labelled 768/3.
    SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.partition));
    TUDFOptionsExData given{};
    // A field left out of this mask would keep its default, and the row would test that default
    // instead of its own value.
    given.Mask = VX_UDF_MASK_VERSION | VX_UDF_MASK_PARTITION_TYPE | VX_UDF_MASK_WRITE_FILE_STREAMS;
    given.Version = c.version;
    given.PartitionType = c.partition;
    given.WriteFileStreams = c.streams;
    EXPECT_EQ(
        Projects::CheckUDFOptions(Projects::MergeUDFOptions(Projects::DefaultUDFOptions(), given)),
        c.result);
  }
}

TEST(UDFOptions, OnlyTheMaskedFieldsTakePart) {
  TUDFOptionsExData stored = Projects::DefaultUDFOptions();
  std::memcpy(stored.ImplementationID, "*Stored", 7);
  TUDFOptionsExData given{};
  given.Mask = VX_UDF_MASK_PARTITION_TYPE | VX_UDF_MASK_IS_AVCHD_DISC;
  // The mask names neither Version nor ImplementationID, so these values must be passed over: the
  // merged options keep 1.02 and *Stored.
  given.Version = VX_UDF_260;
  given.PartitionType = VX_UDF_SPARABLE;
  given.IsAvchdDisc = 1;
  std::memcpy(given.ImplementationID, "*Given", 6);
  const TUDFOptionsExData merged = Projects::MergeUDFOptions(stored, given);
  EXPECT_EQ(+merged.Version, VX_UDF_102);
  EXPECT_EQ(+merged.PartitionType, VX_UDF_SPARABLE);
  EXPECT_EQ(merged.IsAvchdDisc, 1);
  EXPECT_EQ(std::memcmp(merged.ImplementationID, "*Stored", 7), 0);
  // A mask of 0 changes nothing.
  given.Mask = 0;
  const TUDFOptionsExData same = Projects::MergeUDFOptions(stored, given);
  // The whole structure is compared, so the result's own Mask must also be the stored one.
  EXPECT_EQ(std::memcmp(&same, &stored, sizeof same), 0);

  TUDFOptionsExData out{};
  // A marker: merged holds 1.02, so a copy that ignored its mask would replace the 77.
  out.Version = 77;
  Projects::CopyUDFOptions(merged, VX_UDF_MASK_PARTITION_TYPE, out);
  EXPECT_EQ(+out.Version, 77);
  EXPECT_EQ(+out.PartitionType, VX_UDF_SPARABLE);
}

// A data project that compresses.
class CompressingProject : public Projects::ISupportCompressEncrypt {
 public:
  int32_t SetCompressEncrypt(const TCompressEncryptData&) override { return VX_OK; }
  int32_t GetCompressEncrypt(TCompressEncryptData& data) const override {
    // Compression on and encryption off give the two flags different answers, which shows up a
    // mix-up between them.
    data.Compression = 1;
    data.Encryption = 0;
    return VX_OK;
  }
};

class FileSystemOfAProject : public ProjectTest {};

TEST_F(FileSystemOfAProject, FromTheKindAndItsCompression) {
  const DrvLib::TrackFileSystems plain = Projects::GetProjectFileSystem(project);
  EXPECT_EQ(plain.kind, DrvLib::TrackFileSystems::kISO9660);
  EXPECT_FALSE(plain.compressed);
  // One object is both project and compression source, as GetProjectFileSystem is handed nothing
  // else to ask.
  struct Compressed : TestProject, CompressingProject {
    using TestProject::TestProject;
  };
  Compressed compressed{callbacks};
  const DrvLib::TrackFileSystems found = Projects::GetProjectFileSystem(compressed);
  EXPECT_TRUE(found.compressed);
  EXPECT_FALSE(found.encrypted);
}

}  // namespace
}  // namespace projects_test
