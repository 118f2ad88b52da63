// The Blu-ray project: the players' file order (folders told by their path components), a file
// added over another, the session information of a new tree, the UDF revision each medium and
// recorder takes, and a UDF 2.50 BDMV image that udfinfo reads and that reads back as the tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "../filesystems/session_trees.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_session_reader.h"
#include "project_fixture.h"
#include "projects/bluray_project.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::MediumType::Code;
using Projects::BlurayProject;

class BlurayTest : public projects_test::LayoutTest<BlurayProject> {
 protected:
  static uint64_t UniqueId(FileSys::FSObject& node) {
    const auto* alloc = dynamic_cast<const FileSys::UDFLib::AllocAttributes*>(
        node.GetAttribute(FileSys::UDFLib::AllocAttributes::kKey));
    return alloc ? alloc->uniqueId : 0;
  }
  void SetUDF(int32_t revision, int32_t partition, uint8_t avchd = 0) {
    TUDFOptionsExData udf = Projects::DefaultUDFOptions();
    udf.Version = revision;
    udf.PartitionType = partition;
    udf.IsAvchdDisc = avchd;
    ASSERT_EQ(project_.SetUDFOptions(udf), VX_OK);
  }
  TUDFOptionsExData UDF() const {
    TUDFOptionsExData udf{};
    project_.GetUDFOptions(udf);
    return udf;
  }
};

TEST_F(BlurayTest, BDMVFilesAreLaidOutInThePlayersOrderAndReadBack) {
  AddAt("CERTIFICATE/id.bdmv", "certificate");
  AddAt("BDMV/BACKUP/index.bdmv", "backup index");
  AddAt("BDMV/STREAM/00002.m2ts", std::string(70000, 's'));
  AddAt("BDMV/CLIPINF/00002.clpi", "clip 2");
  AddAt("BDMV/STREAM/00001.m2ts", std::string(5000, 't'));
  AddAt("BDMV/CLIPINF/00001.clpi", "clip 1");
  AddAt("BDMV/index.bdmv", "index");
  AddAt("BDMV/MovieObject.bdmv", "objects");
  // Not the backup folder, though its name begins alike: the players' "other" files.
  AddAt("BDMV/BACKUPS/old.bdmv", "old");
  auto recorder = Recorder(Code::kBDRE);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"file system", "MovieObject.bdmv", "index.bdmv", "00001.clpi",
                                      "00001.m2ts", "00002.clpi", "00002.m2ts", "old.bdmv",
                                      "id.bdmv", "index.bdmv", "file system"}));
  EXPECT_EQ(project_.GetImageSize() % 2048, 0u);

  const fs::path image = Stream();
  EXPECT_TRUE(projects_test::UdfinfoReadsRevision(image, "2.50"));
  auto disc = sessiontest::OpenImage(image);
  const auto root = FileSys::ReadUDFSessionTree(*disc, -1);
  ASSERT_TRUE(root);
  // The BDMV folder is the root's first entry on the disc.
  EXPECT_EQ(root->Children().front()->GetName().str(), u"BDMV");
  const auto tree = sessiontest::ListTree(*root);
  EXPECT_EQ(tree.at("BDMV/STREAM/00002.m2ts").bytes(*disc), std::string(70000, 's'));
  EXPECT_EQ(tree.at("BDMV/BACKUP/index.bdmv").bytes(*disc), "backup index");
  EXPECT_EQ(tree.at("CERTIFICATE/id.bdmv").bytes(*disc), "certificate");
}

TEST_F(BlurayTest, AFileAddedOverAnotherReplacesIt) {
  AddAt("BDMV/index.bdmv", "old index");
  AddAt("BDMV/index.bdmv", "new index");
  FileSys::Directory& bdmv = *project_.GetRoot().FindDirectory(u"BDMV");
  ASSERT_EQ(bdmv.GetSize(), 1);
  EXPECT_EQ(project_.SessionInfo().fileCount, 1u);
  // A file over a folder: the folder goes with what it holds.
  AddAt("BDMV/STREAM/00001.m2ts", "stream");
  ASSERT_EQ(project_.AddFile(bdmv, Put("STREAM", "a file now"), u"STREAM", VX_SAVE_PATH_NONE),
            VX_OK);
  EXPECT_TRUE(bdmv.FindFile(u"STREAM"));
  EXPECT_EQ(project_.SessionInfo().fileCount, 2u);

  auto recorder = Recorder(Code::kBDRE);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  auto disc = sessiontest::OpenImage(Stream());
  const auto root = FileSys::ReadUDFSessionTree(*disc, -1);
  ASSERT_TRUE(root);
  const auto tree = sessiontest::ListTree(*root);
  EXPECT_EQ(tree.at("BDMV/index.bdmv").bytes(*disc), "new index");
  EXPECT_EQ(tree.at("BDMV/STREAM").bytes(*disc), "a file now");
  EXPECT_FALSE(tree.contains("BDMV/STREAM/00001.m2ts"));
}

TEST_F(BlurayTest, ANewTreeNumbersItsNodesFrom16) {
  ASSERT_EQ(project_.ClearAll(), VX_OK);
  EXPECT_EQ(UniqueId(project_.GetRoot()), 16u);
  AddAt("a.m2ts", "a");
  AddAt("b.m2ts", "b");
  EXPECT_EQ(UniqueId(*project_.GetRoot().FindFile(u"a.m2ts")), 16u);
  EXPECT_EQ(UniqueId(*project_.GetRoot().FindFile(u"b.m2ts")), 17u);
  const auto& session = project_.SessionInfo();
  EXPECT_EQ(session.revision, 0x0260);
  EXPECT_EQ(session.fileCount, 2u);
  EXPECT_EQ(session.directoryCount, 1u);
  EXPECT_EQ(session.nextUniqueId, 18u);
  // An existing folder of the name stays as it is.
  ASSERT_EQ(project_.CreateDir(project_.GetRoot(), u"BDMV"), VX_OK);
  ASSERT_EQ(project_.CreateDir(project_.GetRoot(), u"bdmv"), VX_OK);
  EXPECT_EQ(project_.GetRoot().GetSize(), 3);
  EXPECT_EQ(session.directoryCount, 2u);
}

TEST_F(BlurayTest, EachMediumAndRecorderTakesItsRevision) {
  EXPECT_EQ(project_.GetProjectType(), VX_PROJECT_BLURAY);
  EXPECT_EQ(project_.GetOptionMask(), 0x61);
  EXPECT_EQ(project_.SetIgnoreFileExist(true), VX_NOT_FOR_PROJECT_TYPE);
  EXPECT_EQ(UDF().Version, VX_UDF_250);
  EXPECT_EQ(project_.SetDefaultOptions(), VX_OK);  // every call

  TUDFOptionsExData udf = UDF();
  udf.Version = VX_UDF_201;
  EXPECT_EQ(project_.SetUDFOptions(udf), VX_NOT_ALLOWED);
  udf.Version = VX_UDF_250;
  udf.PartitionType = VX_UDF_SPARABLE;
  EXPECT_EQ(project_.SetUDFOptions(udf), VX_NOT_ALLOWED);
  EXPECT_EQ(UDF().PartitionType, VX_UDF_PHYSICAL);
  SetUDF(VX_UDF_260, VX_UDF_VIRTUAL);
  EXPECT_EQ(UDF().PartitionType, VX_UDF_PHYSICAL);  // 2.60 is physical
  EXPECT_EQ(project_.GetImageMediumType(), Code::kBDR);
  EXPECT_FALSE(project_.IsMediumSupported(Code::kDVDPlusR));
  SetUDF(VX_UDF_260, VX_UDF_PHYSICAL, 1);
  EXPECT_EQ(UDF().Version, VX_UDF_250);  // AVCHD is 2.50
  EXPECT_TRUE(project_.IsMediumSupported(Code::kDVDPlusR));
  EXPECT_TRUE(project_.IsMediumSupported(Code::kBDRE));
  EXPECT_EQ(project_.GetImageMediumType(), Code::kBDRE);

  AddAt("BDMV/index.bdmv", "index");
  SetUDF(VX_UDF_260, VX_UDF_PHYSICAL);
  auto rewritable = Recorder(Code::kBDRE);
  EXPECT_EQ(project_.PrepareForDevice(*rewritable), VX_INVALID_UDF_VERSION);
  EXPECT_NE(events_.Log().find("Only UDF 2.50 physical partition should be recorded on BD-RE"),
            std::string::npos);

  // A BD-R that holds a session, in a recorder without pseudo-overwrite, takes 2.50 only.
  DrvLib::fake::Device used;
  DrvLib::fake::BDRPseudoOverwrite(used);
  EXPECT_EQ(project_.PrepareForDevice(used), VX_INVALID_UDF_VERSION);
  EXPECT_NE(events_.Log().find("UDF 2.50 should be recorded in SRM-POW mode"), std::string::npos);
  SetUDF(VX_UDF_250, VX_UDF_PHYSICAL);
  EXPECT_EQ(project_.PrepareForDevice(used), VX_OK);
  EXPECT_EQ(project_.Image().GetStart(), 100000u);  // after the session on the disc

  // A blank BD-R takes 2.50 through the track-at-once path, whatever write method a caller
  // asks for: the kind has none.
  auto blank = DrvLib::fake::BlankDVDPlusR(1000000);
  blank->code = Code::kBDR;
  SetOption([](PravikProjectOptions& o) { o.WriteMethod = VX_WRITE_METHOD_DAO; });
  ASSERT_EQ(project_.PrepareForDevice(*blank), VX_OK);
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project_.CreateWriteTasks(*blank, tasks), VX_OK);
  ASSERT_TRUE(tasks);
}

TEST(BlurayOrder, ComparesFoldersByComponentIgnoringCase) {
  auto root = FileSys::NewDirectory(FileSys::FileTimes(), FileSys::kAttributeDirectory);
  const auto file = [&](std::initializer_list<const char16_t*> folders, const char16_t* name) {
    FileSys::Directory* at = root.get();
    for (const char16_t* folder : folders) {
      FileSys::Directory* next = at->FindDirectory(folder);
      if (!next) {
        next =
            at->AddChild(folder, FileSys::NewDirectory(FileSys::FileTimes(), 0x10)).AsDirectory();
      }
      at = next;
    }
    return at->AddChild(name, FileSys::NewFile(u"/x", FileSys::FileTimes(), 0, 1)).AsFile();
  };
  const FileSys::File* index = file({u"bdmv"}, u"index.bdmv");
  const FileSys::File* clip = file({u"BDMV", u"clipinf"}, u"00001.clpi");
  const FileSys::File* nested = file({u"BDMV", u"STREAM", u"SSIF"}, u"00001.ssif");
  const FileSys::File* backup = file({u"BDMV", u"BACKUP", u"CLIPINF"}, u"00001.clpi");
  const FileSys::File* backupIndex = file({u"BDMV", u"BACKUP"}, u"index.bdmv");
  using Projects::BlurayFileBefore;
  EXPECT_TRUE(BlurayFileBefore(*index, *clip));
  EXPECT_TRUE(BlurayFileBefore(*clip, *nested));  // STREAM\SSIF is no clip folder
  EXPECT_FALSE(BlurayFileBefore(*nested, *clip));
  EXPECT_TRUE(BlurayFileBefore(*nested, *backup));
  EXPECT_TRUE(BlurayFileBefore(*backup, *backupIndex));  // "CLIPINF" < "index.bdmv"
  EXPECT_FALSE(BlurayFileBefore(*backupIndex, *backup));
}

}  // namespace

namespace {

using FileSys::UDFLib::AllocAttributes;
using FileSys::UDFLib::UDFSessionInfo;

// A session as the reader gives it: a metadata file of two extents, a folder and two files,
// each entry recorded where it lies on the disc and none marked for writing.
std::unique_ptr<FileSys::DirectoryImpl> RecordedSession() {
  const auto recorded = [](FileSys::FSObject& node, uint32_t entrySector, uint64_t id) {
    auto alloc = std::make_unique<AllocAttributes>();
    alloc->entryRecorded = alloc->extentsRecorded = true;
    alloc->writeEntry = alloc->writeData = false;
    alloc->entrySector = entrySector;
    alloc->uniqueId = id;
    node.AddAttribute(AllocAttributes::kKey, std::move(alloc));
  };
  auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0x10);
  recorded(*root, 320, 0);
  auto& docs = root->AddChild(u"docs", FileSys::NewDirectory(FileSys::FileTimes(), 0x10));
  recorded(docs, 321, 16);
  recorded(docs.AsDirectory()->AddChild(u"a.txt", FileSys::NewFile({}, FileSys::FileTimes(), 0, 9)),
           322, 17);
  // In the metadata file's second extent: its block 32 + 3.
  recorded(root->AddChild(u"b.txt", FileSys::NewFile({}, FileSys::FileTimes(), 0, 9)), 1027, 18);
  auto info = std::make_unique<UDFSessionInfo>();
  info->revision = 0x0260;
  info->partitionKind = FileSys::UDFLib::kPartitionMetadata;
  info->fileCount = 2;
  info->directoryCount = 2;
  info->nextUniqueId = 19;
  // Every block of both extents holds an entry, as far as the reader knows.
  info->metadataBitmap = {0, 0};
  info->metadataFile = std::make_shared<AllocAttributes>();
  info->metadataFile->extents.Add({32 * 2048, 320});
  info->metadataFile->extents.Add({32 * 2048, 1024});
  root->AddAttribute(UDFSessionInfo::kKey, std::move(info));
  return root;
}

const AllocAttributes& AllocOf(const FileSys::FSObject& node) {
  return *dynamic_cast<const AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey));
}

// What a continued session writes again: the folders whose children came, went or moved, the
// moved node's entry; the blocks of removed entries are recorded as freed.
TEST_F(BlurayTest, AContinuedSessionMarksWhatChanged) {
  const auto session = RecordedSession();
  ASSERT_EQ(project_.ImportSession(*session), VX_OK);
  FileSys::Directory& root = project_.GetRoot();
  FileSys::Directory& docs = *root.FindDirectory(u"docs");
  EXPECT_FALSE(AllocOf(root).writeData);

  ASSERT_EQ(project_.RemoveFile(root, root.Find(u"b.txt")), VX_OK);
  EXPECT_TRUE(AllocOf(root).writeEntry && AllocOf(root).writeData);
  EXPECT_FALSE(AllocOf(docs).writeData);
  EXPECT_EQ(project_.SessionInfo().fileCount, 1u);
  // Block 35 of the metadata partition is free now: word 1, bit 3.
  EXPECT_EQ(project_.SessionInfo().metadataBitmap, (std::vector<uint32_t>{0, 1u << 3}));

  ASSERT_EQ(project_.MoveNode(docs, docs.Find(u"a.txt"), root, u"a.txt"), VX_OK);
  EXPECT_TRUE(AllocOf(docs).writeData && AllocOf(docs).writeEntry);
  const FileSys::FSObject& moved = *root.FindChild(u"a.txt");
  EXPECT_TRUE(AllocOf(moved).writeEntry);
  EXPECT_FALSE(AllocOf(moved).writeData);
  EXPECT_EQ(AllocOf(moved).entrySector, 322u);

  ASSERT_EQ(project_.CreateDir(docs, u"sub"), VX_OK);
  EXPECT_EQ(UniqueId(*docs.FindChild(u"sub")), 19u);
  EXPECT_EQ(project_.SessionInfo().nextUniqueId, 20u);
}

// A part of a file joins a recorded folder as a whole file does, in place of the file of its
// name; a changed attribute or time is written in the node's entry.
TEST_F(BlurayTest, AContinuedSessionWritesAFilePartAndAChangedEntry) {
  const auto session = RecordedSession();
  ASSERT_EQ(project_.ImportSession(*session), VX_OK);
  FileSys::Directory& root = project_.GetRoot();
  FileSys::Directory& docs = *root.FindDirectory(u"docs");
  ASSERT_FALSE(AllocOf(docs).writeData);
  ASSERT_EQ(project_.AddFileEx(docs, Put("part", "0123456789"), u"a.txt", VX_SAVE_PATH_NONE, 2, 4),
            VX_OK);
  ASSERT_EQ(docs.GetSize(), 1);
  EXPECT_EQ(docs.FindFile(u"a.txt")->GetSize(), 4);
  EXPECT_TRUE(AllocOf(docs).writeData && AllocOf(docs).writeEntry);
  EXPECT_EQ(UniqueId(*docs.FindChild(u"a.txt")), 19u);
  EXPECT_EQ(project_.SessionInfo().nextUniqueId, 20u);
  EXPECT_EQ(project_.SessionInfo().fileCount, 2u);

  FileSys::FSObject& b = *root.FindChild(u"b.txt");
  ASSERT_FALSE(AllocOf(b).writeEntry);
  ASSERT_EQ(project_.SetFileAttr(b, 0x01), VX_OK);
  EXPECT_TRUE(AllocOf(b).writeEntry);
  ASSERT_FALSE(AllocOf(root).writeEntry);
  ASSERT_EQ(project_.SetFileTimes(root, FileSys::FileTimes()), VX_OK);
  EXPECT_TRUE(AllocOf(root).writeEntry);
  EXPECT_FALSE(AllocOf(root).writeData);  // its identifiers are as they were
}

}  // namespace
