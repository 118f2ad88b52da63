// The UDF and ISO/UDF projects without a recorder: laid out for a blank image recorder, their
// burn items streamed through their readers read back as the tree; the CD's shortest track,
// the pregap of session-at-once, the options they keep, the rules of the bridge disc, and a
// continued session whose disc did not give every entry back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "../filesystems/session_trees.h"
#include "../filesystems/udf/udf_image.h"
#include "core/fs_object_streams.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/udf/udf_session_reader.h"
#include "project_fixture.h"
#include "projects/udf_project.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::MediumType::Code;

template <typename Project>
class UDFProjectTest : public projects_test::LayoutTest<Project> {
 protected:
  using Base = projects_test::LayoutTest<Project>;
  using Base::Add;
  using Base::AddAt;
  using Base::dir_;
  using Base::events_;
  using Base::Names;
  using Base::project_;
  using Base::Put;
  using Base::Recorder;
  using Base::Stream;

  void SetUDF(int32_t revision, int32_t partition) {
    TUDFOptionsExData udf = Projects::DefaultUDFOptions();
    udf.Version = revision;
    udf.PartitionType = partition;
    ASSERT_EQ(project_.SetUDFOptions(udf), VX_OK);
  }
  // A first session burned by the project: kept.txt, lost.txt and broken\inner.txt. Read back
  // from a disc on which the entry of lost.txt and the contents of broken do not read, it is
  // imported, and new.txt is added to continue it.
  void ContinueADamagedSession() {
    Add("kept.txt", std::string(5000, 'k'));
    Add("lost.txt", std::string(3000, 'l'));
    ASSERT_EQ(project_.CreateDir(project_.GetRoot(), u"broken"), VX_OK);
    ASSERT_EQ(
        project_.AddFile(*project_.GetRoot().FindDirectory(u"broken"),
                         Put("inner.txt", std::string(4000, 'i')), u"inner.txt", VX_SAVE_PATH_NONE),
        VX_OK);
    auto recorder = Recorder(Code::kDVDPlusR);
    ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
    const fs::path disc = dir_ / "first.iso";
    fs::rename(Stream(), disc);

    std::set<uint32_t> bad;
    {
      const auto root = FileSys::ReadUDFSessionTree(*sessiontest::OpenImage(disc), -1);
      ASSERT_TRUE(root && root->FindFile(u"lost.txt") && root->FindDirectory(u"broken"));
      bad = {udftest::EntrySector(*root->FindFile(u"lost.txt")),
             udftest::ContentsSector(*root->FindDirectory(u"broken"))};
    }
    sessiontest::DamagedImage damaged(disc, bad);
    const auto session = FileSys::ReadUDFSessionTree(damaged, -1);
    ASSERT_TRUE(session);
    ASSERT_TRUE(FileSys::HasUnreadableEntry(*session->FindFile(u"lost.txt")));
    ASSERT_TRUE(FileSys::HasUnreadableEntry(*session->FindDirectory(u"broken")));
    ASSERT_FALSE(FileSys::HasUnreadableEntry(*session->FindFile(u"kept.txt")));
    project_.ClearAll();
    ASSERT_EQ(project_.ImportSession(*session), VX_OK);
    Add("new.txt", "new");
  }
  // PrepareForDevice refuses with the read error, naming the entry in the log and in an
  // InfoText, and leaves no layout standing.
  void ExpectRefusedFor(DrvLib::MMDevice& recorder, const std::string& path) {
    EXPECT_EQ(project_.PrepareForDevice(recorder), VX_UNRECOVERED_READ_ERROR) << path;
    EXPECT_FALSE(project_.IsPrepared());
    EXPECT_EQ(project_.GetImageSize(), 0u);
    EXPECT_EQ(events_.Events().back(), "InfoText 0 Unrecovered read error: " + path);
    EXPECT_NE(events_.Log().find("Error: " + path + " of the continued session"), std::string::npos)
        << events_.Log();
  }
  // The way out: the unreadable folder removed, the unreadable file replaced by a local one.
  void ExpectTheWayOut() {
    auto recorder = Recorder(Code::kDVDPlusR);
    ExpectRefusedFor(*recorder, "\\broken");
    FileSys::Directory& root = project_.GetRoot();
    ASSERT_EQ(project_.RemoveDir(root, root.Find(u"broken")), VX_OK);
    ExpectRefusedFor(*recorder, "\\lost.txt");
    ASSERT_EQ(project_.RemoveFile(root, root.Find(u"lost.txt")), VX_OK);
    Add("lost.txt", "a local copy");
    ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
    EXPECT_TRUE(project_.IsPreparedFor(*recorder));
    // Only the new files are written; kept.txt stays where it is on the disc.
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"file system", "lost.txt", "new.txt", "file system"}));
  }
};

using UDFTest = UDFProjectTest<Projects::UDFProject>;
using BridgeTest = UDFProjectTest<Projects::ISOUDFProject>;

TEST_F(UDFTest, ItsBurnItemsStreamAnImageThatReadsAsTheTree) {
  auto recorder = Recorder(Code::kDVDPlusR);
  EXPECT_EQ(project_.PrepareForDevice(*recorder), VX_NOT_ALLOWED);  // nothing to burn
  Add("b.txt", std::string(5000, 'b'));
  Add("a.txt", "alpha");
  SetUDF(VX_UDF_201, VX_UDF_SPARABLE);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  // The structures, the files, the tail with the sparing tables and the last anchor.
  EXPECT_EQ(Names(), (std::vector<std::string>{"file system", "a.txt", "b.txt", "file system"}));
  const fs::path image = Stream();
  EXPECT_EQ(fs::file_size(image), project_.GetImageSize());
  const std::string command = "udfinfo '" + image.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(project_.GetProjectType(), VX_PROJECT_UDF_DVD);
  EXPECT_EQ(project_.GetOptionMask(), 0x73);
  EXPECT_EQ(project_.SetDefaultOptions(), VX_NOT_ALLOWED);
}

// An AVCHD disc is UDF 2.50, whatever revision is asked, with its BDMV folder first and the
// files in the players' order, as the Blu-ray project lays one out; without the flag the tree
// keeps its own order.
TEST_F(UDFTest, AnAvchdDiscIsUDF250InThePlayersOrder) {
  AddAt("ALBUM/cover.jpg", "cover");
  AddAt("BDMV/STREAM/00001.m2ts", std::string(9000, 's'));
  AddAt("BDMV/CLIPINF/00001.clpi", "clip");
  AddAt("BDMV/PLAYLIST/00000.mpls", "list");
  AddAt("BDMV/index.bdmv", "index");
  AddAt("BDMV/MovieObject.bdmv", "objects");
  AddAt("BDMV/BACKUP/index.bdmv", "backup");
  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(Names().at(1), "cover.jpg");

  TUDFOptionsExData udf = Projects::DefaultUDFOptions();
  udf.Version = VX_UDF_201;
  udf.IsAvchdDisc = 1;
  ASSERT_EQ(project_.SetUDFOptions(udf), VX_OK);
  TUDFOptionsExData stored{};
  project_.GetUDFOptions(stored);
  EXPECT_EQ(stored.Version, VX_UDF_250);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(Names(), (std::vector<std::string>{"file system", "MovieObject.bdmv", "index.bdmv",
                                               "00001.clpi", "00001.m2ts", "00000.mpls",
                                               "cover.jpg", "index.bdmv", "file system"}));
  const fs::path image = Stream();
  EXPECT_TRUE(projects_test::UdfinfoReadsRevision(image, "2.50"));
  auto disc = sessiontest::OpenImage(image);
  const auto root = FileSys::ReadUDFSessionTree(*disc, -1);
  ASSERT_TRUE(root);
  // The root's identifiers name BDMV first (the reader's tree is in name order).
  const std::vector<uint8_t> ids = isotest::ReadSector(image, udftest::ContentsSector(*root));
  const std::string identifiers(ids.begin(), ids.end());
  const auto at = [&](const std::string& name) {
    std::string wide;
    for (const char c : name) wide.append(1, '\0').append(1, c);
    return identifiers.find(wide);
  };
  EXPECT_LT(at("BDMV"), at("ALBUM"));
  EXPECT_NE(at("ALBUM"), std::string::npos);
  const auto tree = sessiontest::ListTree(*root);
  EXPECT_EQ(tree.at("BDMV/STREAM/00001.m2ts").bytes(*disc), std::string(9000, 's'));
  EXPECT_EQ(tree.at("ALBUM/cover.jpg").bytes(*disc), "cover");
  // The project's own tree is as it was made.
  EXPECT_EQ(project_.GetRoot().Children().front()->GetName().str(), u"ALBUM");
}

// A DVD or BD recorded in sequence ends its track in a whole ECC block or cluster; the session
// ends with it, and its last sector is the anchor, which udfinfo finds at the track's end.
TEST_F(UDFTest, TheLastAnchorEndsTheTrackOfASequentialDisc) {
  Add("a.txt", std::string(5000, 'a'));
  struct Case {
    uint8_t medium;
    int32_t revision;
    uint32_t unit;
  } cases[] = {{Code::kDVDR, VX_UDF_250, 16},
               {Code::kDVDPlusR, VX_UDF_201, 16},
               {Code::kBDR, VX_UDF_250, 32},
               {Code::kBDR, VX_UDF_102, 32}};
  for (const Case c : cases) {
    SCOPED_TRACE(std::to_string(c.medium) + "/" + std::to_string(c.revision));
    SetUDF(c.revision, VX_UDF_PHYSICAL);
    auto recorder = DrvLib::fake::BlankDVDPlusR(100000);
    recorder->code = c.medium;
    ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
    const fs::path image = Stream();
    const uint64_t sectors = fs::file_size(image) / 2048;
    EXPECT_EQ(project_.GetImageSize(), sectors * 2048);
    EXPECT_EQ(sectors % c.unit, 0u);
    const std::vector<uint8_t> last =
        isotest::ReadSector(image, static_cast<uint32_t>(sectors - 1));
    EXPECT_EQ(last[0] | last[1] << 8, 2);  // an anchor
    EXPECT_EQ(last[12] | last[13] << 8 | last[14] << 16 | uint32_t{last[15]} << 24, sectors - 1);
    // What a reader of the closed disc sees: the track up to the end of its last unit.
    fs::resize_file(image, (sectors + c.unit - 1) / c.unit * c.unit * 2048);
    int status = -1;
    const std::string info = projects_test::ReaderOutput("udfinfo", image, status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    EXPECT_NE(info.find("start=" + std::to_string(sectors - 1) + ", blocks=1, type=ANCHOR"),
              std::string::npos)
        << info;
  }
  // A disc written in place keeps its session's length: its anchors are written at the disc's
  // ends after the burn.
  SetUDF(VX_UDF_250, VX_UDF_PHYSICAL);
  auto recorder = Recorder(Code::kBDRE);
  ASSERT_TRUE(DrvLib::IsWrittenInPlace(recorder->GetMediumType()));
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_NE(project_.GetImageSize() / 2048 % 32, 0u);
}

TEST_F(UDFTest, ANamedStreamIsBurnedWithItsFileWhenStreamsAreWritten) {
  Add("a.txt", "alpha");
  const fs::path source = dir_ / "src" / "a.txt-meta";
  std::ofstream(source, std::ios::binary) << "the stream";
  auto streams = FileSys::NewDirectory(FileSys::FileTimes(), 0);
  FileSys::FSObject& stream = streams->AddChild(
      u"meta", FileSys::NewFile(KWideString::FromHost(source.string()), FileSys::FileTimes(), 0,
                                static_cast<int64_t>(fs::file_size(source))));
  project_.GetRoot().FindChild(u"a.txt")->AddAttribute(
      FileSys::StreamDirectory::kKey,
      std::make_unique<FileSys::StreamDirectory>(std::move(streams)));
  TUDFOptionsExData udf = Projects::DefaultUDFOptions();
  udf.Version = VX_UDF_201;
  udf.WriteFileStreams = 1;
  ASSERT_EQ(project_.SetUDFOptions(udf), VX_OK);
  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  // The stream's bytes have a place after its file's, and go to the disc with them.
  EXPECT_EQ(Names(), (std::vector<std::string>{"file system", "a.txt", "meta", "file system"}));
  EXPECT_EQ(stream.AsFile()->GetAddress(),
            project_.GetRoot().FindChild(u"a.txt")->AsFile()->GetAddress() + 1);
}

TEST_F(UDFTest, ACDTrackHas300SectorsAndSessionAtOnceAPregap) {
  Add("one", "1");
  auto dvd = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*dvd), VX_OK);
  const uint64_t plain = project_.GetImageSize();
  EXPECT_LT(plain, 300u * 2048);
  auto cd = Recorder(Code::kCDR);
  ASSERT_EQ(project_.PrepareForDevice(*cd), VX_OK);
  EXPECT_EQ(project_.GetImageSize(), 300u * 2048);
  // The pad lies between the files and the tail, whose last sector is the anchor.
  EXPECT_EQ(Names(), (std::vector<std::string>{"file system", "one", "pregap", "file system"}));
  const fs::path padded = Stream();
  EXPECT_EQ(fs::file_size(padded), 300u * 2048);
  const std::string command = "udfinfo '" + padded.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);

  this->SetOption([](PravikProjectOptions& o) { o.WriteMethod = VX_WRITE_METHOD_DAO; });
  ASSERT_EQ(project_.PrepareForDevice(*cd), VX_OK);
  EXPECT_EQ(Names().front(), "pregap");
  EXPECT_EQ(project_.GetImageSize(), 300u * 2048);
  EXPECT_EQ(fs::file_size(Stream()), project_.GetImageSize() + 150u * 2048);
}

// A continued session stays in the partition kind the disc has: after a physical or virtual
// partition neither a sparable nor a metadata partition may follow; clearing forgets the disc.
TEST_F(UDFTest, AnImportedSessionLimitsTheOptions) {
  struct Case {
    int32_t kind;  // of the imported session; -1 for a tree without session information
    int32_t revision;
    int32_t partition;
    int32_t result;
  };
  const Case cases[] = {
      {FileSys::UDFLib::kPartitionPhysical, VX_UDF_250, VX_UDF_PHYSICAL, VX_NOT_ALLOWED},
      {FileSys::UDFLib::kPartitionPhysical, VX_UDF_201, VX_UDF_SPARABLE, VX_NOT_ALLOWED},
      {FileSys::UDFLib::kPartitionVirtual, VX_UDF_201, VX_UDF_VIRTUAL, VX_OK},
      {FileSys::UDFLib::kPartitionSparable, VX_UDF_260, VX_UDF_SPARABLE, VX_OK},
      {FileSys::UDFLib::kPartitionMetadata, VX_UDF_250, VX_UDF_PHYSICAL, VX_OK},
      {7, VX_UDF_201, VX_UDF_PHYSICAL, VX_GENERAL_ERROR},
      {-1, VX_UDF_250, VX_UDF_SPARABLE, VX_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
    if (c.kind >= 0) {
      auto info = std::make_unique<FileSys::UDFLib::UDFSessionInfo>();
      info->partitionKind = static_cast<uint16_t>(c.kind);
      root->AddAttribute(FileSys::UDFLib::UDFSessionInfo::kKey, std::move(info));
    }
    ASSERT_EQ(project_.ImportSession(*root), VX_OK);
    TUDFOptionsExData udf = Projects::DefaultUDFOptions();
    udf.Version = c.revision;
    udf.PartitionType = c.partition;
    EXPECT_EQ(project_.SetUDFOptions(udf), c.result);
    TUDFOptionsExData stored{};
    ASSERT_EQ(project_.GetUDFOptions(stored), VX_OK);
    EXPECT_EQ(stored.Version, c.result == VX_OK ? c.revision : VX_UDF_102);
    ASSERT_EQ(project_.SetUDFOptions(Projects::DefaultUDFOptions()),
              c.kind == 7 ? VX_GENERAL_ERROR : VX_OK);
    project_.ClearAll();
  }
  auto root = FileSys::NewDirectory(FileSys::FileTimes(), 0);
  auto info = std::make_unique<FileSys::UDFLib::UDFSessionInfo>();
  info->partitionKind = FileSys::UDFLib::kPartitionPhysical;
  root->AddAttribute(FileSys::UDFLib::UDFSessionInfo::kKey, std::move(info));
  ASSERT_EQ(project_.ImportSession(*root), VX_OK);
  project_.ClearAll();
  TUDFOptionsExData udf = Projects::DefaultUDFOptions();
  udf.Version = VX_UDF_250;
  EXPECT_EQ(project_.SetUDFOptions(udf), VX_OK);
}

TEST_F(UDFTest, ALayoutStandsOnlyForTheOptionsItWasMadeWith) {
  Add("a.txt", "a");
  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  SetUDF(Projects::DefaultUDFOptions().Version, Projects::DefaultUDFOptions().PartitionType);
  EXPECT_TRUE(project_.IsPreparedFor(*recorder)) << "the same options";
  SetUDF(VX_UDF_201, VX_UDF_VIRTUAL);
  EXPECT_FALSE(project_.IsPrepared());
}

TEST_F(BridgeTest, ALayoutThatFailsLeavesNoneStanding) {
  Add("a.txt", std::string(3000, 'a'));
  // The same drive and kind of medium: a disc with room, then one with too little.
  auto roomy = DrvLib::fake::BlankDVDPlusR(100000);
  ASSERT_EQ(project_.PrepareForDevice(*roomy), VX_OK);
  ASSERT_TRUE(project_.IsPrepared());
  auto small = DrvLib::fake::BlankDVDPlusR(100);
  EXPECT_EQ(project_.PrepareForDevice(*small), VX_TOO_MUCH_DATA);
  EXPECT_FALSE(project_.IsPreparedFor(*small));
  EXPECT_EQ(project_.GetImageSize(), 0u);
}

TEST_F(BridgeTest, FilesAbove2GiBNeedLevel3AndAnEmptyDiscIsLaidOut) {
  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_GT(project_.GetImageSize(), 257u * 2048);
  const fs::path large = dir_ / "src" / "large";
  std::ofstream(large).close();
  fs::resize_file(large, 0x80000001);  // sparse
  const KWideString path = KWideString::FromHost(large.string());
  EXPECT_EQ(project_.AddFile(project_.GetRoot(), path, u"large", 0), VX_FILE_TOO_BIG);
  TISOInfoExData info{};
  ASSERT_EQ(project_.GetISOInfoEx(info), VX_OK);
  info.Level = VX_ISO_LEVEL_3;
  EXPECT_TRUE(project_.IsPrepared());
  ASSERT_EQ(project_.SetISOInfoEx(info), VX_OK);
  EXPECT_FALSE(project_.IsPrepared());  // the ISO side's names change with the level
  EXPECT_EQ(project_.AddFile(project_.GetRoot(), path, u"large", 0), VX_OK);
  EXPECT_EQ(project_.GetProjectType(), VX_PROJECT_ISO_UDF);
  EXPECT_EQ(project_.GetOptionMask(), 0xFF);
  TBootInfoExData boot{};
  ASSERT_EQ(project_.GetBootInfoEx(boot), VX_OK);
  EXPECT_EQ(std::u16string(boot.DeveloperID, 13), u"Harbelund Dev");
  EXPECT_EQ(project_.SetDefaultOptions(), VX_NOT_ALLOWED);
}

TEST_F(BridgeTest, TheISOVolumeEndsBeforeTheLastAnchor) {
  Add("a.txt", std::string(3000, 'a'));
  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  const fs::path image = Stream();
  const uint64_t sectors = fs::file_size(image) / 2048;
  std::ifstream in(image, std::ios::binary);
  std::vector<uint8_t> pvd(2048);
  in.seekg(16 * 2048);
  in.read(reinterpret_cast<char*>(pvd.data()), 2048);
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(pvd.data()) + 1, 5), "CD001");
  const uint32_t space = pvd[80] | pvd[81] << 8 | pvd[82] << 16 | uint32_t{pvd[83]} << 24;
  EXPECT_EQ(space, sectors - 1);
  const std::string command = "xorriso -indev '" + image.string() + "' -ls / 2>&1 | grep -q a.txt";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// A continued session whose disc did not give a file's entry or a folder's contents back: the
// layout refuses it instead of writing them into the next session as a good, empty file and
// folder, until they are removed or replaced.
TEST_F(UDFTest, ASessionWithUnreadableEntriesIsNotContinuedUntilTheyAreGone) {
  ContinueADamagedSession();
  ExpectTheWayOut();
}

TEST_F(BridgeTest, ASessionWithUnreadableEntriesIsNotContinuedUntilTheyAreGone) {
  ContinueADamagedSession();
  ExpectTheWayOut();
}

}  // namespace
