// The recovery tool's own keys: the tree's and the columns' widths, taken only where the file
// holds a usable one, and written back beside the window's place.
#include "salvara_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/settings.h"

namespace salvara {
namespace {

// Each call opens the same quillmere.ini for writing, which cuts off what the file held, so a
// second call in one folder replaces the first text. The file is closed before Settings takes the
// path, so the bytes are on disk by then.
framework::Settings SettingsOf(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  return framework::Settings(path);
}

TEST(RecoveryLayoutTest, WidthsAreTakenOnlyWhereTheFileHoldsAUsableOne) {
  QTemporaryDir dir;
  const auto settings = SettingsOf(dir,
                                   "[Recovery]\nTreeview=240\nColumn1=0\nColumn2=-5\n"
                                   "Column3=wide\nColumn4=130\n[Other]\nColumn1=50\n");
  const auto layout = RecoveryLayout::Load(settings);
  // Zero, a negative number and a word all give an unset width, and the 50 under [Other] must not
  // fill in for the Column1=0 of [Recovery].
  EXPECT_EQ(layout.treeWidth, 240);
  EXPECT_EQ(layout.columnWidths[0], std::nullopt);
  EXPECT_EQ(layout.columnWidths[1], std::nullopt);
  EXPECT_EQ(layout.columnWidths[2], std::nullopt);
  EXPECT_EQ(layout.columnWidths[3], 130);
  EXPECT_EQ(RecoveryLayout::Load(SettingsOf(dir, "")).treeWidth, std::nullopt);
}

TEST(RecoveryLayoutTest, SavedWidthsReadBackAndKeepTheSectionsOtherKeys) {
  QTemporaryDir dir;
  // Column2=99 stands in the file while the layout saved leaves that width unset, so Save has to
  // pass over it: the 99 read back is the old value, neither erased nor replaced.
  auto settings = SettingsOf(dir, "[Recovery]\nMaximized=1\nColumn2=99\n");
  RecoveryLayout layout;
  layout.treeWidth = 200;
  layout.columnWidths = {310, std::nullopt, 160, 125};
  layout.Save(settings);
  ASSERT_TRUE(settings.Save());
  const framework::Settings reread(settings.Path());
  const auto back = RecoveryLayout::Load(reread);
  EXPECT_EQ(back.treeWidth, 200);
  EXPECT_EQ(back.columnWidths[0], 310);
  EXPECT_EQ(back.columnWidths[1], 99);
  EXPECT_EQ(back.columnWidths[3], 125);
  EXPECT_TRUE(reread.Boolean(QStringLiteral("Recovery"), QStringLiteral("Maximized"), false));
}

}  // namespace
}  // namespace salvara
