// The image extraction tool's rules without a window: its command line, the file an image is
// read from, the names of its tracks, the commands it offers and its settings.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "command_line.h"
#include "command_states.h"
#include "extract_plan.h"
#include "extrava_settings.h"
#include "framework/settings.h"
#include "image_file.h"
#include "tools_test_support.h"

namespace extrava {
namespace {

using toolstest::WriteFile;

TEST(ExtravaCommandLine, TheSwitchCountsOnlyInTheThirdPlaceInAnyCase) {
  const struct {
    QStringList arguments;
    QString image, folder;
    bool exit;
  } cases[] = {
      {{}, {}, {}, false},
      {{"a.iso"}, "a.iso", {}, false},
      {{"a.iso", "out", "-X"}, "a.iso", "out", true},
      {{"a.iso", "out", "-x"}, "a.iso", "out", true},
      // In the second place it is the output folder's name.
      {{"a.iso", "-X"}, "a.iso", "-X", false},
      {{"a.iso", "out", "-Y"}, "a.iso", "out", false},
  };
  for (const auto& c : cases) {
    const CommandLine line = CommandLine::Parse(c.arguments);
    EXPECT_EQ(line.image, c.image) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.folder, c.folder) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.exitAfterRun, c.exit) << c.arguments.join(' ').toStdString();
  }
}

// The BIN of a cue sheet is the one its FILE line names, whatever the case of either name: on
// this file system "DISC.CUE" beside "disc.bin" is no "DISC.bin".
TEST(ExtravaImageFile, ACueSheetIsReadForTheBinItsFileLineNames) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  WriteFile(folder + "/Disc.bin", QByteArray(2352, '\0'));
  WriteFile(folder + "/DISC.CUE",
            "FILE \"Disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteFile(folder + "/lost.cue",
            "FILE \"gone.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  WriteFile(folder + "/a.iso", QByteArray(2048, '\0'));

  const ImageBehind cue = ImageFileOf(folder + "/DISC.CUE");
  EXPECT_TRUE(cue.found);
  EXPECT_EQ(QFileInfo(cue.path).canonicalFilePath(),
            QFileInfo(folder + "/Disc.bin").canonicalFilePath());

  const ImageBehind lost = ImageFileOf(folder + "/lost.cue");
  EXPECT_FALSE(lost.found);
  EXPECT_EQ(lost.path, folder + "/gone.bin");

  const ImageBehind iso = ImageFileOf(folder + "/a.iso");
  EXPECT_TRUE(iso.found);
  EXPECT_EQ(iso.path, folder + "/a.iso");
}

TEST(ExtravaImageFile, TracksAreNamedFromTheSheetBesideTheBinElseByNumber) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  WriteFile(folder + "/disc.bin", QByteArray(2352 * 2, '\0'));
  WriteFile(folder + "/DISC.Cue",
            "FILE \"disc.bin\" BINARY\n"
            "  TRACK 01 AUDIO\n    TITLE \"../x\"\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    INDEX 01 00:00:01\n");
  const auto titles = TrackTitles(folder + "/disc.bin");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles.at(1), QStringLiteral("../x"));
  EXPECT_EQ(TrackFileName(1, titles.at(1)), QStringLiteral("../x.wav"));
  EXPECT_EQ(TrackFileName(2, {}), QStringLiteral("Track 02.wav"));
  EXPECT_TRUE(TrackTitles(folder + "/none.bin").empty());
}

TEST(ExtravaCommands, TheListCommandsFollowTheImageAndTheSelection) {
  // No image: after Close nothing works on the list, Extract all among them.
  const CommandStates closed = CommandsFor({false, false, 5, 2});
  EXPECT_FALSE(closed.extractAll || closed.extract || closed.close || closed.checksum ||
               closed.verify || closed.properties || closed.selectAll);

  const CommandStates data = CommandsFor({true, false, 3, 0});
  EXPECT_TRUE(data.close && data.checksum && data.extractAll && data.selectAll);
  EXPECT_FALSE(data.extract || data.verify || data.properties);

  const CommandStates selected = CommandsFor({true, false, 3, 1});
  EXPECT_TRUE(selected.extract && selected.verify && selected.properties);

  // Tracks are saved, never verified.
  const CommandStates audio = CommandsFor({true, true, 3, 1});
  EXPECT_TRUE(audio.extract && audio.properties);
  EXPECT_FALSE(audio.verify);

  const CommandStates empty = CommandsFor({true, false, 0, 0});
  EXPECT_FALSE(empty.extractAll || empty.selectAll);
}

TEST(ExtravaSettingsTest, WidthsAreUsedOnlyWhenStoredAndWrittenBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("quillmere.ini");
  WriteFile(path, "[Extrava]\nTreeview=210\nColumn2=77\nColumn3=-4\n[Quillmere]\nSleep=0\n");
  framework::Settings settings(path);
  const ExtravaSettings loaded = ExtravaSettings::Load(settings);
  EXPECT_EQ(loaded.treeWidth, 210);
  EXPECT_FALSE(loaded.columns[0]);
  EXPECT_EQ(loaded.columns[1], 77);
  EXPECT_FALSE(loaded.columns[2]);
  EXPECT_FALSE(loaded.keepAwake);

  ExtravaSettings changed = loaded;
  changed.columns[0] = 300;
  changed.Save(settings);
  ASSERT_TRUE(settings.Save());
  const ExtravaSettings again = ExtravaSettings::Load(framework::Settings(path));
  EXPECT_EQ(again.columns[0], 300);
  EXPECT_EQ(again.treeWidth, 210);
  EXPECT_TRUE(ExtravaSettings::Load(framework::Settings(dir.filePath("none.ini"))).keepAwake);
}

// The whole root, with no name taken, is one import of the root; anything else a job a row.
TEST(ExtravaExtractPlan, TheWholeRootIsOneImportUnlessANameIsTaken) {
  QTemporaryDir dir;
  const QString folder = dir.path();
  using discbrowser::ExtractRow;
  const auto rows = [](bool secondSelected) {
    return std::vector<ExtractRow>{{"a.txt", "\\a.txt", false, true, false, 0},
                                   {"docs", "\\docs", true, secondSelected, false, 0}};
  };
  const auto one = PlanRows(folder, "\\", rows(true), false);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].discPath, QStringLiteral("\\"));
  EXPECT_EQ(PlanRows(folder, "\\", rows(false), true).size(), 1u);

  EXPECT_EQ(PlanRows(folder, "\\", rows(false), false).size(), 2u);
  EXPECT_EQ(PlanRows(folder, "\\docs", rows(true), false).size(), 2u);
  WriteFile(folder + "/docs", "taken");
  EXPECT_EQ(PlanRows(folder, "\\", rows(true), false).size(), 2u);
  // Tracks are saved one by one.
  EXPECT_EQ(PlanRows(folder, "\\", {{"Track 01.wav", {}, false, true, false, 1}}, false).size(),
            1u);
  EXPECT_EQ(PlanRows(folder, "\\", {{"Track 01.wav", {}, false, true, false, 1}}, false)[0].track,
            1);
}

}  // namespace
}  // namespace extrava
