// The DVD-Video project: its standard folders and the rule of VIDEO_TS, the player's file order
// with the padding of short VOB parts, files of VIDEO_TS that have no place in that order, a
// disc that holds a session already, and a title set made by dvdauthor that lsdvd reads back
// from the image with every file where its IFO says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "../filesystems/session_trees.h"
#include "dvd_title.h"
#include "filesystems/iso/iso_session_reader.h"
#include "filesystems/udf/udf_session_reader.h"
#include "project_fixture.h"
#include "projects/dvd_video_project.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::MediumType::Code;
using Projects::DVDVideoProject;

class DVDVideoTest : public projects_test::LayoutTest<DVDVideoProject> {
 protected:
  FileSys::Directory& VideoTS() { return *project_.VideoTS(); }
  // The names of a folder's children in the folder's order, "/" after a folder.
  static std::vector<std::string> ChildNames(const FileSys::Directory& folder) {
    std::vector<std::string> names;
    for (const auto& child : folder.Children()) {
      names.push_back(projects_test::U8(child->GetName()) + (child->IsFile() ? "" : "/"));
    }
    return names;
  }
  // A source of `sectors` whole sectors added to VIDEO_TS under `name`.
  int32_t AddVideo(const std::string& name, uint32_t sectors) {
    return project_.AddFile(VideoTS(), Put(name, std::string(sectors * 2048, name[0])),
                            KWideString::FromHost(name), VX_SAVE_PATH_NONE);
  }
  // The image streamed from the burn items, with the tree its UDF side and its ISO side read
  // back as: path -> what the entry says.
  struct ReadBack {
    std::map<std::string, sessiontest::Found> udf;
    std::map<std::string, sessiontest::Found> iso;
    fs::path image;
  };
  ReadBack Burn() {
    ReadBack back;
    back.image = Stream();
    auto disc = sessiontest::OpenImage(back.image);
    udfRoot_ = FileSys::ReadUDFSessionTree(*disc, -1);
    EXPECT_TRUE(udfRoot_);
    if (udfRoot_) back.udf = sessiontest::ListTree(*udfRoot_);
    FileSys::ISOLib::ISOSessionReader reader(*disc, -1);
    isoRoot_ = reader.ReadISO9660Tree();
    EXPECT_TRUE(isoRoot_);
    if (isoRoot_) back.iso = sessiontest::ListTree(*isoRoot_);
    return back;
  }
  std::unique_ptr<FileSys::DirectoryImpl> udfRoot_;
  std::unique_ptr<FileSys::DirectoryImpl> isoRoot_;
};

TEST(DVDVideoNames, AreTheMenuAndTitleSetFilesIgnoringCase) {
  const std::map<std::u16string, bool> names = {
      {u"VIDEO_TS.IFO", true},  {u"video_ts.vob", true},  {u"VIDEO_TS.BUP", true},
      {u"VTS_01_0.IFO", true},  {u"vts_01_1.vob", true},  {u"VTS_99_9.BUP", true},
      {u"VIDEO_TS.DAT", false}, {u"VTS_1_1.VOB", false},  {u"VTS_01_1.VOBX", false},
      {u"VTS-01_1.VOB", false}, {u"VTS_0A_1.VOB", false}, {u"readme.txt", false},
  };
  for (const auto& [name, expected] : names) {
    EXPECT_EQ(Projects::IsDVDVideoFileName(name), expected) << projects_test::U8(name);
  }
}

TEST_F(DVDVideoTest, TheStandardFoldersStayAndVIDEO_TSTakesOnlyDVDVideoFiles) {
  FileSys::Directory& root = project_.GetRoot();
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"AUDIO_TS/", "VIDEO_TS/"}));
  EXPECT_EQ(project_.GetProjectType(), VX_PROJECT_VIDEO_DVD);
  EXPECT_EQ(project_.GetOptionMask(), 0x63);
  EXPECT_EQ(project_.SetDefaultOptions(), VX_NOT_ALLOWED);

  EXPECT_EQ(project_.CreateDir(VideoTS(), u"menus"), VX_NOT_ALLOWED);
  EXPECT_EQ(project_.CreateDir(*project_.AudioTS(), u"tracks"), VX_NOT_ALLOWED);
  for (const char16_t* name : {u"VIDEO_TS", u"AUDIO_TS"}) {
    EXPECT_EQ(project_.RemoveDir(root, root.Find(name)), VX_NOT_ALLOWED);
    EXPECT_EQ(project_.RenameDir(root, root.Find(name), root, u"OTHER"), VX_NOT_ALLOWED);
    EXPECT_NE(root.FindDirectory(name), nullptr);
  }
  EXPECT_EQ(AddVideo("readme.txt", 1), VX_NOT_ALLOWED);
  EXPECT_EQ(AddVideo("vts_01_1.vob", 1), VX_OK);
  Add("readme.txt", "text");
  EXPECT_EQ(project_.RenameFile(root, root.Find(u"readme.txt"), VideoTS(), u"readme.txt"),
            VX_NOT_ALLOWED);
  EXPECT_EQ(project_.RenameFile(root, root.Find(u"readme.txt"), VideoTS(), u"VTS_01_0.IFO"), VX_OK);

  ASSERT_EQ(project_.ClearAll(), VX_OK);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"AUDIO_TS/", "VIDEO_TS/"}));
  EXPECT_EQ(AddVideo("VIDEO_TS.IFO", 1), VX_OK);  // the new folder takes files

  TDVDVideoOptionsData options{};
  std::fill(std::begin(options.Reserved), std::end(options.Reserved), uint8_t{7});
  ASSERT_EQ(project_.GetDVDVideoOptions(options), VX_OK);
  EXPECT_EQ(options.Padding, 0);
  EXPECT_EQ(options.ForceUppercase, 1);
  EXPECT_EQ(std::count(std::begin(options.Reserved), std::end(options.Reserved), 0), 24);
  options.Padding = 1;
  options.ForceUppercase = Projects::kUnchangedByte;
  ASSERT_EQ(project_.SetDVDVideoOptions(options), VX_OK);
  ASSERT_EQ(project_.GetDVDVideoOptions(options), VX_OK);
  EXPECT_EQ(options.Padding, 1);
  EXPECT_EQ(options.ForceUppercase, 1);
}

TEST_F(DVDVideoTest, FilesAreLaidOutInThePlayersOrderWithShortVOBPartsPadded) {
  // Added in no particular order, some in lower case.
  Add("extra.txt", "not part of the video");
  ASSERT_EQ(AddVideo("vts_02_0.ifo", 1), VX_OK);
  ASSERT_EQ(AddVideo("VTS_02_1.VOB", 30), VX_OK);
  ASSERT_EQ(AddVideo("VTS_01_2.VOB", 12), VX_OK);
  ASSERT_EQ(AddVideo("VTS_01_1.VOB", 8), VX_OK);
  ASSERT_EQ(AddVideo("VTS_01_0.BUP", 1), VX_OK);
  ASSERT_EQ(AddVideo("VTS_01_0.IFO", 1), VX_OK);
  ASSERT_EQ(AddVideo("VTS_02_0.BUP", 1), VX_OK);
  ASSERT_EQ(AddVideo("VTS_03_1.VOB", 4), VX_OK);  // a title set without its IFO
  ASSERT_EQ(AddVideo("VTS_01_1.IFO", 1), VX_OK);  // no place in the order
  ASSERT_EQ(AddVideo("VIDEO_TS.BUP", 1), VX_OK);
  ASSERT_EQ(AddVideo("VIDEO_TS.VOB", 10), VX_OK);
  ASSERT_EQ(AddVideo("video_ts.ifo", 1), VX_OK);
  TDVDVideoOptionsData options{};
  options.Padding = 1;
  options.ForceUppercase = 1;
  ASSERT_EQ(project_.SetDVDVideoOptions(options), VX_OK);

  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  // 10 menu sectors get 6 of padding, title set 1's 20 none, title set 2's 30 none.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"file system", "VIDEO_TS.IFO", "VIDEO_TS.VOB", "PADDING",
                                      "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB",
                                      "VTS_01_2.VOB", "VTS_01_0.BUP", "VTS_02_0.IFO",
                                      "VTS_02_1.VOB", "VTS_02_0.BUP", "extra.txt", "file system"}));
  // The names were upper-cased in the project's own tree.
  const std::vector<std::string> inTree = ChildNames(VideoTS());
  EXPECT_NE(std::find(inTree.begin(), inTree.end(), "VTS_02_0.IFO"), inTree.end());
  EXPECT_NE(std::find(inTree.begin(), inTree.end(), "VTS_03_1.VOB"), inTree.end());

  const ReadBack back = Burn();
  for (const auto* tree : {&back.udf, &back.iso}) {
    // Neither side names a file whose data was not burned.
    EXPECT_FALSE(tree->contains("VIDEO_TS/VTS_03_1.VOB"));
    EXPECT_FALSE(tree->contains("VIDEO_TS/VTS_01_1.IFO"));
    ASSERT_TRUE(tree->contains("VIDEO_TS/VIDEO_TS.IFO"));
    const auto at = [&](const std::string& name) { return tree->at("VIDEO_TS/" + name).address; };
    const int32_t vmg = at("VIDEO_TS.IFO");
    EXPECT_EQ(at("VIDEO_TS.VOB"), vmg + 1);
    EXPECT_EQ(at("VIDEO_TS.BUP"), vmg + 1 + 10 + 6);
    EXPECT_EQ(at("VTS_01_0.IFO"), at("VIDEO_TS.BUP") + 1);
    EXPECT_EQ(at("VTS_01_1.VOB"), at("VTS_01_0.IFO") + 1);
    EXPECT_EQ(at("VTS_01_2.VOB"), at("VTS_01_1.VOB") + 8);
    EXPECT_EQ(at("VTS_01_0.BUP"), at("VTS_01_2.VOB") + 12);
    EXPECT_EQ(at("VTS_02_0.IFO"), at("VTS_01_0.BUP") + 1);
    EXPECT_EQ(at("VTS_02_0.BUP"), at("VTS_02_0.IFO") + 1 + 30);
    const std::string extra = tree == &back.udf ? "extra.txt" : "EXTRA.TXT";
    EXPECT_GT(tree->at(extra).address, at("VTS_02_0.BUP"));
  }
  auto disc = sessiontest::OpenImage(back.image);
  EXPECT_EQ(back.udf.at("VIDEO_TS/VTS_01_2.VOB").bytes(*disc), std::string(12 * 2048, 'V'));
  const std::string command = "udfinfo '" + back.image.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);

  // Without a BUP no padding is added.
  ASSERT_EQ(project_.RemoveFile(VideoTS(), VideoTS().Find(u"VIDEO_TS.BUP")), VX_OK);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  EXPECT_EQ(Names()[3], "VTS_01_0.IFO");
}

TEST_F(DVDVideoTest, ADiscThatHoldsASessionIsRefusedWithNoLayoutStanding) {
  ASSERT_EQ(AddVideo("VIDEO_TS.IFO", 1), VX_OK);
  auto blank = DrvLib::fake::BlankDVDPlusR(100000);
  ASSERT_EQ(project_.PrepareForDevice(*blank), VX_OK);
  EXPECT_TRUE(project_.IsPreparedFor(*blank));
  auto used = DrvLib::fake::BlankDVDPlusR(100000);
  used->discStatus = 1;
  used->tracks.front().start = 0;
  used->tracks.front().nextWritable = 4000;
  EXPECT_EQ(project_.PrepareForDevice(*used), VX_ERASE_BEFORE_WRITING);
  EXPECT_FALSE(project_.IsPrepared());
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project_.CreateWriteTasks(*used, tasks), VX_NOT_ALLOWED);
}

// A title of one second, authored by dvdauthor from an NTSC DVD clip, burned into an image: lsdvd
// reads its title, and every start sector that the IFO files give is where the file lies.
TEST_F(DVDVideoTest, ATitleSetOfDvdauthorIsReadByLsdvdWithItsFilesWhereTheIFOsSay) {
  ASSERT_TRUE(dvdtest::AuthorTitle(dir_));
  const fs::path authored = dir_ / "dvd";
  const KWideString source = KWideString::FromHost((authored / "VIDEO_TS").string() + "/");
  ASSERT_EQ(project_.AddDir(VideoTS(), source, u"*", 0, false, VX_SAVE_PATH_NONE), VX_OK);

  auto recorder = Recorder(Code::kDVDPlusR);
  ASSERT_EQ(project_.PrepareForDevice(*recorder), VX_OK);
  const ReadBack back = Burn();
  const std::string lsdvd = "lsdvd '" + back.image.string() + "' 2>/dev/null | grep -q 'Title: 01'";
  EXPECT_EQ(std::system(lsdvd.c_str()), 0);

  // IFO fields are big-endian sector numbers counted from the IFO's own first sector.
  const auto fileBytes = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const auto be32 = [](const std::string& bytes, size_t at) {
    return static_cast<int32_t>(
        static_cast<uint8_t>(bytes.at(at)) << 24 | static_cast<uint8_t>(bytes.at(at + 1)) << 16 |
        static_cast<uint8_t>(bytes.at(at + 2)) << 8 | static_cast<uint8_t>(bytes.at(at + 3)));
  };
  const std::string vmgi = fileBytes(authored / "VIDEO_TS" / "VIDEO_TS.IFO");
  const std::string vtsi = fileBytes(authored / "VIDEO_TS" / "VTS_01_0.IFO");
  ASSERT_EQ(vmgi.substr(0, 12), "DVDVIDEO-VMG");
  ASSERT_EQ(vtsi.substr(0, 12), "DVDVIDEO-VTS");
  for (const auto* tree : {&back.udf, &back.iso}) {
    const auto at = [&](const std::string& name) { return tree->at("VIDEO_TS/" + name).address; };
    const auto last = [&](const std::string& name) {
      const auto& found = tree->at("VIDEO_TS/" + name);
      return found.address + static_cast<int32_t>((found.size + 2047) / 2048) - 1;
    };
    const int32_t vmg = at("VIDEO_TS.IFO");
    // VMGI_MAT: the last sector of the video manager, then of its IFO.
    EXPECT_EQ(be32(vmgi, 0x0C), last("VIDEO_TS.BUP") - vmg);
    EXPECT_EQ(be32(vmgi, 0x1C), last("VIDEO_TS.IFO") - vmg);
    // TT_SRPT: the first title's title set starts at its IFO.
    const size_t titles = static_cast<size_t>(be32(vmgi, 0xC4)) * 2048;
    EXPECT_EQ(be32(vmgi, titles + 8 + 8), at("VTS_01_0.IFO") - vmg);
    // VTSI_MAT: the last sector of the title set and of its IFO, and where its titles begin.
    const int32_t vts = at("VTS_01_0.IFO");
    EXPECT_EQ(be32(vtsi, 0x0C), last("VTS_01_0.BUP") - vts);
    EXPECT_EQ(be32(vtsi, 0x1C), last("VTS_01_0.IFO") - vts);
    EXPECT_EQ(be32(vtsi, 0xC4), at("VTS_01_1.VOB") - vts);
  }
  auto disc = sessiontest::OpenImage(back.image);
  EXPECT_EQ(back.udf.at("VIDEO_TS/VTS_01_1.VOB").bytes(*disc),
            fileBytes(authored / "VIDEO_TS" / "VTS_01_1.VOB"));
}

}  // namespace
