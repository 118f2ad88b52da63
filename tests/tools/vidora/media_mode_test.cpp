// The rules of the media tool's three modes: words, disc sizes and the medium's choice of one,
// the size estimate, speeds without a disc, the required disc, the disc set-up, the video
// hand-off and the copy number in the label.
#include "media_mode.h"

#include <gtest/gtest.h>

#include "compilation/compilation_tree.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace vidora {
namespace {

using framework::sdk::TMediumTypeCode;
using framework::sdk::TProjectType;

TEST(MediaMode, Words) {
  // No word at all means Dvd, the same as a command line without arguments.
  EXPECT_EQ(ParseMode(QString()), Mode::Dvd);
  EXPECT_EQ(ParseMode(QStringLiteral("dvd")), Mode::Dvd);
  EXPECT_EQ(ParseMode(QStringLiteral("avchd")), Mode::Avchd);
  EXPECT_EQ(ParseMode(QStringLiteral("Mp3")), Mode::Mp3);
  // The whole word must match: "DVDX" begins with a mode and "MP 3" has a space inside, and both
  // are refused. "BDMV" is refused although the caption of Avchd shows it.
  for (const char* word : {"BDMV", "DATA", "DVDX", "MP 3", "/home/a.mp3"}) {
    EXPECT_FALSE(ParseMode(QString::fromLatin1(word))) << word;
  }
  // Only ASCII letters change case: a dotless i is no "i".
  EXPECT_FALSE(ParseMode(QStringLiteral("avch\u0131d")));
  // Avchd has a fixed caption and drops the name passed in, while Mp3 puts that name before the
  // program's.
  EXPECT_EQ(Caption(Mode::Avchd, QStringLiteral("ignored")),
            QStringLiteral("BDMV/AVCHD - Quillmere Stratelle"));
  EXPECT_EQ(Caption(Mode::Mp3, QStringLiteral("MP3 Disc")),
            QStringLiteral("MP3 Disc - Quillmere Stratelle"));
}

TEST(MediaMode, DiscSizesOfEachMode) {
  // The unit words are passed in, so a translation can change them, as "Mo" and "Go" do below.
  EXPECT_EQ(DiscSizeItems(Mode::Dvd, QStringLiteral("MB"), QStringLiteral("GB")),
            (QStringList{QStringLiteral("DVD 4.7GB"), QStringLiteral("DVD DL 8.5GB")}));
  const QStringList mp3 = DiscSizeItems(Mode::Mp3, QStringLiteral("Mo"), QStringLiteral("Go"));
  // The position in this list is the item number that the other functions take, so a change of
  // order here also changes the disc that ComputeFill, FixedSpeeds and RequiredDiscName work with.
  // The assertion guards the access to first() and last().
  ASSERT_EQ(mp3.size(), 7);
  EXPECT_EQ(mp3.first(), QStringLiteral("CD 700Mo"));
  EXPECT_EQ(mp3.last(), QStringLiteral("Blu-ray XL 128Go"));
  const QStringList avchd = DiscSizeItems(Mode::Avchd, QStringLiteral("MB"), QStringLiteral("GB"));
  ASSERT_EQ(avchd.size(), 6);
  // Blu-ray 25GB is item 2 here but item 3 for Mp3, whose list begins with a CD.
  EXPECT_EQ(avchd[2], QStringLiteral("Blu-ray 25GB"));
}

TEST(MediaMode, TheMediumChoosesTheDiscSize) {
  // The type of the medium picks the family and its bytes pick the size within it: for Avchd a
  // Blu-ray medium of 25025314816 bytes gives item 2, 50050629632 gives 3, 100103356416 gives 4
  // and 128001769472 gives 5. For Mp3 the same sizes lie one item higher.
  const struct {
    Mode mode;
    TMediumTypeCode code;
    double bytes;
    int expected;  // the current item is 1 in every row
  } cases[] = {
      {Mode::Dvd, TMediumTypeCode::mtcDVD_RDL_Plus, 8.5e9, 1},
      {Mode::Dvd, TMediumTypeCode::mtcDVD_PLUS_R, 4.7e9, 0},
      {Mode::Dvd, TMediumTypeCode::mtcCD_R, 7e8, 1},                // unchanged
      {Mode::Dvd, TMediumTypeCode::mtcBluray_R, 25025314816.0, 1},  // unchanged
      {Mode::Avchd, TMediumTypeCode::mtcCD_RW, 7e8, 1},             // unchanged
      {Mode::Avchd, TMediumTypeCode::mtcDVD_ROM, 4.7e9, 0},
      {Mode::Avchd, TMediumTypeCode::mtcBluray_R, 25025314816.0, 2},
      {Mode::Avchd, TMediumTypeCode::mtcBluray_RE, 50050629632.0, 3},
      {Mode::Avchd, TMediumTypeCode::mtcBluray_R, 100103356416.0, 4},
      {Mode::Avchd, TMediumTypeCode::mtcBluray_R_RRM, 128001769472.0, 5},
      {Mode::Mp3, TMediumTypeCode::mtcCD_R, 7e8, 0},
      {Mode::Mp3, TMediumTypeCode::mtcDVD_R, 4.7e9, 1},
      {Mode::Mp3, TMediumTypeCode::mtcDVD_MRDL, 8.5e9, 2},
      {Mode::Mp3, TMediumTypeCode::mtcBluray_ROM, 25025314816.0, 3},
      {Mode::Mp3, TMediumTypeCode::mtcBluray_R, 50050629632.0, 4},
      {Mode::Mp3, TMediumTypeCode::mtcBluray_R, 128001769472.0, 6},
      {Mode::Mp3, TMediumTypeCode::mtcHD_DVD_R, 15e9, 1},  // unchanged
      {Mode::Mp3, TMediumTypeCode::mtcUnknown, 0, 1},      // unchanged
      {Mode::Mp3, TMediumTypeCode::mtcDD_CD_R, 1.3e9, 1},  // unchanged
  };
  for (const auto& c : cases) {
    // The last argument is the current item. It comes back as it is when the mode has no size for
    // the medium, as with a CD in Dvd mode, so an unsuitable disc does not change the user's
    // choice.
    EXPECT_EQ(DiscItemForMedium(c.mode, c.code, c.bytes, 1), c.expected)
        << ModeWord(c.mode).toStdString() << " " << int(c.code) << " " << c.bytes;
  }
}

TEST(MediaMode, SizeOnDisc) {
  const compilation::Words words;
  // The fields are bytes, folders and files, as the text "Files: 1, Folders: 0" below shows.
  const compilation::Totals one{1'000'000, 0, 1};
  // The estimate adds file system overhead to the bytes: 4'330 for this one file in Dvd and Mp3,
  // and 3'247 in Avchd.
  EXPECT_EQ(ComputeFill(Mode::Dvd, one, 0, words).sizeOnDisc, 1'004'330);
  EXPECT_EQ(ComputeFill(Mode::Mp3, one, 0, words).sizeOnDisc, 1'004'330);
  EXPECT_EQ(ComputeFill(Mode::Avchd, one, 0, words).sizeOnDisc, 1'003'247);
  EXPECT_TRUE(
      ComputeFill(Mode::Dvd, one, 0, words)
          .totalText.startsWith(QStringLiteral("Size on disc: 1 MB (Files: 1, Folders: 0)")));
  // Item 0 is a different disc in each mode.
  const compilation::Fill empty = ComputeFill(Mode::Mp3, {}, 0, words);
  // An empty project carries no overhead, so the free space is the whole disc: 703 MB on the CD
  // that is item 0 of Mp3, and 4'706'074'624 bytes on the DVD that is item 0 of Dvd.
  EXPECT_EQ(empty.percent, 0);
  EXPECT_EQ(empty.freeText, QStringLiteral("Free space: 703 MB"));
  EXPECT_EQ(ComputeFill(Mode::Dvd, {}, 0, words).free, 4'706'074'624);
  EXPECT_EQ(ComputeFill(Mode::Avchd, {}, 2, words).free, 25'025'314'816);
  // Exactly full leaves nothing free: red, "0 MB required".
  const compilation::Fill full = ComputeFill(Mode::Dvd, {4'706'074'624 - 4'330, 0, 1}, 0, words);
  EXPECT_FALSE(full.fits);
  EXPECT_EQ(full.freeText, QStringLiteral("Free space: 0 MB required"));
}

TEST(MediaMode, WhatEachModeAllows) {
  // Mp3 discs use Joliet, as DiscSetUp below checks, and Joliet names end at 64 characters.
  EXPECT_EQ(MaxNameLength(Mode::Mp3), 64);
  EXPECT_EQ(MaxNameLength(Mode::Dvd), 127);
  EXPECT_EQ(MaxNameLength(Mode::Avchd), 127);
  EXPECT_EQ(LabelKey(Mode::Mp3), QStringLiteral("MP3DiscLabel"));
  // Avchd has no label key of its own and uses the one named after the DVD.
  EXPECT_EQ(LabelKey(Mode::Avchd), QStringLiteral("DVDDiscLabel"));
  EXPECT_EQ(CompilationKind(Mode::Dvd), compilation::Kind::DvdVideo);
  EXPECT_EQ(CompilationKind(Mode::Avchd), compilation::Kind::Bdmv);
  EXPECT_EQ(CompilationKind(Mode::Mp3), compilation::Kind::Mp3);
}

TEST(MediaMode, SpeedsWithoutADiscAndTheRequiredDisc) {
  // For Mp3 the speeds follow the chosen disc: step 150 for the CD, 1385 for the DVD and 4495 for
  // Blu-ray. For Avchd they do not: item 0 is a DVD and still gets step 4495 with 6x to 1x.
  const struct {
    Mode mode;
    int item;
    int step;
    const char* first;
    const char* last;
    const char* disc;
  } cases[] = {
      {Mode::Dvd, 0, 1385, "16x", "2x", "DVD\u00B1R/RW"},
      {Mode::Dvd, 1, 1385, "16x", "2x", "DVD\u00B1R/RW DL"},
      {Mode::Mp3, 0, 150, "52x", "4x", "CD-R/RW"},
      {Mode::Mp3, 2, 1385, "16x", "2x", "DVD\u00B1R/RW DL"},
      {Mode::Mp3, 3, 4495, "6x", "1x", "BD-R/RE"},
      {Mode::Mp3, 6, 4495, "6x", "1x", "BD-R/RE XL"},
      {Mode::Avchd, 0, 4495, "6x", "1x", "DVD\u00B1R/RW"},
      {Mode::Avchd, 3, 4495, "6x", "1x", "BD-R/RE DL"},
      {Mode::Avchd, 5, 4495, "6x", "1x", "BD-R/RE XL"},
  };
  for (const auto& c : cases) {
    const recorder::SpeedList speeds = FixedSpeeds(c.mode, c.item);
    EXPECT_EQ(speeds.step, c.step);
    // The list runs from the fastest speed down to the slowest.
    EXPECT_EQ(speeds.entries.first(), QString::fromLatin1(c.first));
    EXPECT_EQ(speeds.entries.last(), QString::fromLatin1(c.last));
    // The disc names hold a plus-minus sign, which takes two bytes in UTF-8, so they are read with
    // fromUtf8; the speeds are plain ASCII.
    EXPECT_EQ(RequiredDiscName(c.mode, c.item), QString::fromUtf8(c.disc));
  }
}

TEST(MediaMode, DiscSetUp) {
  framework::sdk::TYarrowkinSDK avchd;
  ApplyDiscSetup(Mode::Avchd, avchd);
  EXPECT_EQ(avchd.ProjectType(), TProjectType::ptUDFDVD);
  EXPECT_EQ(avchd.UDFOptions().Version, framework::sdk::TUDFVersion::uv250);
  EXPECT_TRUE(avchd.UDFOptions().IsAvchdDisc);

  // A new object for each mode, so that nothing set for Avchd can make the Mp3 checks pass.
  framework::sdk::TYarrowkinSDK mp3;
  ApplyDiscSetup(Mode::Mp3, mp3);
  EXPECT_EQ(mp3.ProjectType(), TProjectType::ptData);
  // ISO 9660 stays at level 1 with long names off, and the long names are left to the Joliet file
  // system checked below.
  EXPECT_EQ(mp3.ISOInfo().Level, framework::sdk::TISOLevel::ilLevel1);
  EXPECT_TRUE(mp3.ISOInfo().AllowManyDirectories);
  EXPECT_FALSE(mp3.ISOInfo().AllowLongISO9660Names);
  EXPECT_TRUE(
      mp3.Options().Switches.Contains(framework::sdk::TBurningOptionSwitch::osJolietFileSystem));

  // Without conversion after a conversion: ISO 9660 level 3 with UDF.
  framework::sdk::TYarrowkinSDK dvd;
  // One object goes through all three choices in turn, because a user may choose again: each call
  // must replace the project type that the one before it set. The last step goes from ptISOUDF
  // back to ptVideoDVD.
  ApplyDvdChoice(DvdChoice::Convert, dvd);
  EXPECT_EQ(dvd.ProjectType(), TProjectType::ptVideoDVD);
  ApplyDvdChoice(DvdChoice::AsIs, dvd);
  EXPECT_EQ(dvd.ProjectType(), TProjectType::ptISOUDF);
  EXPECT_EQ(dvd.ISOInfo().Level, framework::sdk::TISOLevel::ilLevel3);
  EXPECT_TRUE(dvd.ISOInfo().AllowLowercaseNames);
  EXPECT_TRUE(dvd.ISOInfo().AllowLongISO9660Names);
  ApplyDvdChoice(DvdChoice::VideoTsFolder, dvd);
  EXPECT_EQ(dvd.ProjectType(), TProjectType::ptVideoDVD);
}

TEST(MediaMode, VideoSourcesDepthFirst) {
  compilation::Entry root;
  root.folder = true;
  // Builds an entry the way the tree holds it: the folder owns the child and the child points back
  // to its folder. The returned pointer stays valid when the list of children grows, since each
  // entry has its own place on the heap; sub relies on this while root gets more entries.
  const auto add = [](compilation::Entry& folder, const char* name, bool isFolder) {
    auto entry = std::make_unique<compilation::Entry>();
    entry->name = QString::fromLatin1(name);
    entry->folder = isFolder;
    entry->source = QStringLiteral("/src/") + entry->name;
    entry->parent = &folder;
    folder.children.push_back(std::move(entry));
    return folder.children.back().get();
  };
  // The folder stands between two files of root, so the order of the result shows whether it is
  // entered where it stands or after the files.
  add(root, "b.txt", false);
  compilation::Entry* sub = add(root, "sub", true);
  add(*sub, "a.vob", false);
  add(*sub, "movie.mpeg", false);
  add(root, "clip.MKV", false);
  add(root, "mp4", false);
  // a.vob comes before clip.MKV, so the folder is entered in its place. movie.mpeg is left out
  // because .mpeg is not among the endings taken, and "mp4" because it is a bare name with no dot.
  EXPECT_EQ(VideoSources(root),
            (QStringList{QStringLiteral("/src/a.vob"), QStringLiteral("/src/clip.MKV")}));
  // The endings that are taken, in mixed case since letter case does not count.
  for (const char* name : {"x.vob", "x.MPG", "x.avi", "x.Mov", "x.mp4", "x.wmv", "x.mkv"}) {
    EXPECT_TRUE(IsVideoName(QString::fromLatin1(name))) << name;
  }
}

TEST(MediaMode, TheLabelCountsCopiesFromOne) {
  // A fixed time keeps the expected labels the same on every run. Its hour, minute, day and month
  // have one digit each, so the zeros put before them are tested too.
  const QDateTime now(QDate(2024, 3, 7), QTime(9, 5));
  // The copy index counts from 0 and the label from 1, so index 0 gives "Disc 1". The macro is
  // found in either letter case.
  EXPECT_EQ(ExpandLabel(QStringLiteral("Disc %disc%"), 0, now), QStringLiteral("Disc 1"));
  EXPECT_EQ(ExpandLabel(QStringLiteral("Disc %DISC%"), 1, now), QStringLiteral("Disc 2"));
  // 9:05 gives "0905", and 7 March 2024 gives "07", "03" and "2024" with nothing between them.
  EXPECT_EQ(ExpandLabel(QStringLiteral("%time%_%dd%%mm%%yyyy%"), 0, now),
            QStringLiteral("0905_07032024"));
  // The copy's number comes after the date: it neither makes nor breaks a date macro.
  EXPECT_EQ(ExpandLabel(QStringLiteral("%dd%disc%"), 0, now), QStringLiteral("07disc%"));
}

}  // namespace
}  // namespace vidora
