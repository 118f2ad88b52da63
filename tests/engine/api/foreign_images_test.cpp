// Images that other programs made (xorriso, genisoimage with and without UDF, mkudffs), opened
// through the C interface one after another in one process as the image file read as a disc:
// each one's session is listed and extracted, and a session left open on one image is never
// handed out for the next.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

Tree ForeignTree() {
  Tree tree = {{"a.txt", std::string("hello")},
               {"Grüße aus Köln.txt", Bytes(3000, 1)},
               {"sub/b.bin", Bytes(70000, 2)},
               {"sub/deeper/empty", std::string()},
               {"sub/deeper/last.dat", Bytes(2049, 3)}};
  tree["sub"] = std::nullopt;
  tree["sub/deeper"] = std::nullopt;
  return tree;
}

class ForeignImages : public simdrives::WithDrives<> {
 protected:
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  // The image's last session as the image file read as a disc, opened as `fileSystem` asks.
  uint64_t Open(const fs::path& image, int32_t fileSystem = 0) {
    EXPECT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    uint64_t session = 0;
    EXPECT_EQ(OpenDiskSession(-2, -1, &session, fileSystem), VX_OK);
    EXPECT_NE(session, 0u);
    return session;
  }

  // Everything of the session, extracted into a new folder.
  Tree Extract(uint64_t session, const std::string& name) {
    const fs::path target = scratch_ / name;
    EXPECT_EQ(ImportFile(session, u"", U16(target.string()).c_str()), VX_OK);
    EXPECT_EQ(events_.WaitForJobDone().burnDone, u"");
    return ReadTree(target);
  }

  JobEvents events_;
  fs::path scratch_ = ScratchFolder("foreign");
};

TEST_F(ForeignImages, OpenListAndExtractOneAfterAnother) {
  // The image recorder is the one burn device; the image file is read through ">".
  Start({}, true);
  events_.Register();
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  const Tree tree = ForeignTree();
  const fs::path source = scratch_ / "tree";
  WriteTree(source, tree);
  const std::string from = "'" + source.string() + "'";
  const fs::path xorriso = scratch_ / "xorriso.iso";
  const fs::path genisoimage = scratch_ / "genisoimage.iso";
  const fs::path bridge = scratch_ / "genisoimage-udf.iso";
  const fs::path udf = scratch_ / "mkudffs.iso";
  Shell("xorriso -as mkisofs -R -J -V XORRISO -o '" + xorriso.string() + "' " + from);
  Shell("genisoimage -R -J -V GENISO -o '" + genisoimage.string() + "' " + from);
  Shell("genisoimage -udf -R -J -V BRIDGE -o '" + bridge.string() + "' " + from);
  // mkudffs makes an empty volume: filling it takes a mount.
  Shell("mkudffs --new-file -b 2048 -m hd -r 2.01 -l Empty '" + udf.string() + "' 4000");

  const std::vector<std::u16string> root = {u"a.txt", u"Grüße aus Köln.txt", u"sub"};
  // Each session stays open while the next image is opened: an open session of another
  // image is never taken for this one's.
  const uint64_t first = Open(xorriso);
  EXPECT_EQ(FolderNames(first, nullptr), root);
  EXPECT_EQ(FolderNames(first, u"sub\\deeper"),
            (std::vector<std::u16string>{u"empty", u"last.dat"}));
  EXPECT_EQ(Extract(first, "from-xorriso"), tree);
  TISOVolumeInfoData iso{};
  ASSERT_EQ(GetISOVolumeInformation(first, &iso), VX_OK);
  EXPECT_EQ(std::u16string(iso.VolumeLabel), u"XORRISO");
  TUDFVolumeInfoData volume{};
  EXPECT_EQ(GetUDFVolumeInformation(first, &volume), VX_NOT_ALLOWED);

  const uint64_t second = Open(genisoimage);
  EXPECT_NE(second, first);
  EXPECT_EQ(FolderNames(second, nullptr), root);
  EXPECT_EQ(Extract(second, "from-genisoimage"), tree);
  ASSERT_EQ(GetISOVolumeInformation(second, &iso), VX_OK);
  EXPECT_EQ(std::u16string(iso.VolumeLabel), u"GENISO");

  // The bridge disc reads as UDF unless ISO 9660 is asked for.
  const uint64_t third = Open(bridge);
  EXPECT_EQ(FolderNames(third, nullptr), root);
  EXPECT_EQ(Extract(third, "from-bridge"), tree);
  ASSERT_EQ(GetUDFVolumeInformation(third, &volume), VX_OK);
  EXPECT_EQ(volume.PartitionType, VX_UDF_PHYSICAL);
  EXPECT_NE(volume.RootFEAddress, 0);
  EXPECT_EQ(GetISOVolumeInformation(third, &iso), VX_NOT_ALLOWED);
  const uint64_t third9660 = Open(bridge, VX_SESSION_FS_ISO9660);
  EXPECT_NE(third9660, third);
  ASSERT_EQ(GetISOVolumeInformation(third9660, &iso), VX_OK);
  EXPECT_EQ(GetUDFVolumeInformation(third9660, &volume), VX_NOT_ALLOWED);

  const uint64_t fourth = Open(udf);
  ASSERT_EQ(GetUDFVolumeInformation(fourth, &volume), VX_OK);
  EXPECT_EQ(std::u16string(volume.VolumeLabel), u"Empty");
  EXPECT_EQ(volume.Version, VX_UDF_201);
  EXPECT_EQ(volume.PartitionType, VX_UDF_PHYSICAL);
  EXPECT_EQ(volume.FileCount, 0);
  EXPECT_EQ(FolderNames(fourth, nullptr), std::vector<std::u16string>{});
  EXPECT_EQ(Extract(fourth, "from-mkudffs"), Tree{});

  // Back to the first image: the session still open is its own.
  const uint64_t again = Open(xorriso);
  EXPECT_EQ(again, first);
  for (uint64_t session : {first, first, second, third, third9660, fourth}) {
    EXPECT_EQ(CloseDiskSession(session), VX_OK);
  }
}

// Our own UDF images of several revisions and partition kinds, metadata partitions among them,
// read back through the same exports: listed and extracted whole.
TEST_F(ForeignImages, OurUDFImagesReadBackWhole) {
  Start({}, true);
  events_.Register();
  const Tree tree = AwkwardTree();
  WriteTree(scratch_ / "tree", tree);
  int32_t files = 0, folders = 1;  // the root among the folders
  for (const auto& [name, bytes] : CompiledTree(tree)) ++(bytes ? files : folders);
  struct Kind {
    int32_t revision;
    int32_t partition;
  };
  int n = 0;
  for (const Kind kind : {Kind{VX_UDF_102, VX_UDF_PHYSICAL}, Kind{VX_UDF_150, VX_UDF_VIRTUAL},
                          Kind{VX_UDF_201, VX_UDF_SPARABLE}, Kind{VX_UDF_250, VX_UDF_PHYSICAL},
                          Kind{VX_UDF_260, VX_UDF_VIRTUAL}}) {
    SCOPED_TRACE(std::to_string(kind.revision) + "/" + std::to_string(kind.partition));
    const fs::path image = scratch_ / ("ours" + std::to_string(n++) + ".iso");
    ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
    ASSERT_EQ(CompileFolder(scratch_ / "tree", {}, VX_PROJECT_UDF_DVD), VX_OK);
    TUDFOptionsExData udf{};
    udf.Size = sizeof udf;
    udf.Mask = VX_UDF_MASK_VERSION | VX_UDF_MASK_PARTITION_TYPE;
    udf.Version = kind.revision;
    udf.PartitionType = kind.partition;
    ASSERT_EQ(SetUDFOptionsEx(&udf), VX_OK);
    ASSERT_EQ(Burn(), VX_OK);
    ASSERT_EQ(events_.WaitForJobDone().burnDone, u"");

    ASSERT_EQ(SetReadDevice(u">"), VX_OK);
    const uint64_t session = Open(image, VX_SESSION_FS_UDF);
    TUDFVolumeInfoData volume{};
    ASSERT_EQ(GetUDFVolumeInformation(session, &volume), VX_OK);
    EXPECT_EQ(volume.Version, kind.revision);
    EXPECT_EQ(volume.PartitionType, kind.partition);
    // Where the builder put the volume's structures, as the reader found them.
    const bool metadata = kind.revision >= VX_UDF_250 && kind.partition != VX_UDF_VIRTUAL;
    EXPECT_EQ(volume.PVDAddress, 32);
    EXPECT_EQ(volume.MVDSAddress, 32);
    EXPECT_EQ(volume.LVDAddress, 35);
    EXPECT_EQ(volume.RVDSAddress, 48);
    EXPECT_EQ(volume.PartitionAddress,
              kind.revision >= VX_UDF_250 || kind.partition == VX_UDF_SPARABLE ? 288 : 257);
    EXPECT_EQ(volume.VATAddress != 0, kind.partition == VX_UDF_VIRTUAL);
    EXPECT_EQ(volume.SparingAddress != 0, kind.partition == VX_UDF_SPARABLE);
    EXPECT_EQ(volume.MetadataAddress != 0, metadata);
    EXPECT_EQ(volume.FileCount, files);
    EXPECT_EQ(volume.DirCount, folders);
    EXPECT_EQ(Differences(Extract(session, "ours" + std::to_string(n)), CompiledTree(tree)),
              std::vector<std::string>{});
    EXPECT_EQ(CloseDiskSession(session), VX_OK);
  }
}

// A genisoimage image whose records were forged as a fuzzer forges them: one file starts
// beyond the image's end, one claims 3.4 GB from where it lies. Through the C interface each
// of the two is an error of its own, named in an InfoText and in a VerifyError, made empty and
// never read; the other files import and verify whole. An empty file's allocation table holds
// no extent.
TEST_F(ForeignImages, ForgedFilesAreErrorsOfTheirOwn) {
  Start({}, true);
  events_.Register();
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  const Tree tree = {{"a.txt", std::string("hello")},
                     {"big.bin", Bytes(70000, 2)},
                     {"empty", std::string()},
                     {"far.bin", Bytes(3000, 4)}};
  WriteTree(scratch_ / "tree", tree);
  const fs::path image = scratch_ / "forged.iso";
  Shell("genisoimage -R -o '" + image.string() + "' '" + (scratch_ / "tree").string() + "'");
  std::string bytes = FileBytes(image);
  const auto le32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  const auto setBoth32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      bytes[at + i] = static_cast<char>(v >> (8 * i));
      bytes[at + 7 - i] = static_cast<char>(v >> (8 * i));
    }
  };
  // The root's record of the ISO 9660 name, whose Rock Ridge name the session shows.
  const size_t root = size_t{le32(16 * 2048 + 156 + 2)} * 2048;
  const auto record = [&](const std::string& id) {
    for (size_t at = root; bytes[at] != 0; at += static_cast<uint8_t>(bytes[at])) {
      if (bytes.compare(at + 33, id.size(), id) == 0) return at;
    }
    ADD_FAILURE() << "no record " << id;
    return root;
  };
  setBoth32(record("FAR.BIN;1") + 2, static_cast<uint32_t>(bytes.size() / 2048 + 1000));
  setBoth32(record("BIG.BIN;1") + 10, 3'400'000'000u);
  std::ofstream(image, std::ios::binary | std::ios::trunc) << bytes;

  const uint64_t session = Open(image);
  std::vector<uint8_t> record3(3);
  int32_t size = 3;
  auto* table = reinterpret_cast<TFileAllocationTableData*>(record3.data());
  ASSERT_EQ(GetFileAllocationTable(session, u"empty", table, &size), VX_OK);
  EXPECT_EQ(table->ExtentCount, 0);
  EXPECT_EQ(table->EmbeddedFileOffset, 0);

  const fs::path target = scratch_ / "imported";
  ASSERT_EQ(ImportFile(session, u"", U16(target.string()).c_str()), VX_OK);
  const JobEvents::End imported = events_.WaitForJobDone();
  EXPECT_EQ(imported.burnDone, TextOf(VX_UNRECOVERED_READ_ERROR));
  const std::u16string error = TextOf(VX_UNRECOVERED_READ_ERROR) + u": ";
  EXPECT_EQ(imported.infoTexts,
            (std::vector<std::u16string>{error + u"\\big.bin", error + u"\\far.bin"}));
  Tree expected = tree;
  expected["big.bin"] = std::string();
  expected["far.bin"] = std::string();
  EXPECT_EQ(ReadTree(target), expected);

  ASSERT_EQ(VerifyFile(session, u""), VX_OK);
  const JobEvents::End verified = events_.WaitForJobDone();
  EXPECT_EQ(verified.verifyErrors, (std::vector<std::u16string>{u"\\big.bin: Reading error",
                                                                u"\\far.bin: Reading error"}));
  EXPECT_EQ(verified.verifyErrorCount, 2);
  EXPECT_EQ(CloseDiskSession(session), VX_OK);
}

}  // namespace
