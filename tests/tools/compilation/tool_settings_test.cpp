// What the compiling tools keep alike in the settings: the volume texts under their keys, the
// disc colour as "$" and 0x00BBGGRR, and the custom dates in the forms they are read in.
#include "compilation/tool_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/settings.h"
#include "tools_test_support.h"

namespace compilation {
namespace {

TEST(ToolSettings, VolumeTextsAndTheDiscColourComeBackUnderTheirKeys) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  {
    framework::Settings settings(path);
    VolumeTexts texts;
    texts.publisher = QStringLiteral("Press");
    texts.systemId = QStringLiteral("LINUX");
    SaveVolumeTexts(settings, texts);
    SaveDiscColor(settings, QColor(0x12, 0x34, 0x56));
    ASSERT_TRUE(settings.Save());
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  EXPECT_TRUE(stored.contains("Publisher=Press")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("SystemID=LINUX"));
  EXPECT_TRUE(stored.contains("App=Quillmere"));
  EXPECT_TRUE(stored.contains("DiscColor=$00563412"));

  const framework::Settings settings(path);
  VolumeTexts read;
  LoadVolumeTexts(settings, read);
  EXPECT_EQ(read.publisher, QStringLiteral("Press"));
  EXPECT_EQ(read.systemId, QStringLiteral("LINUX"));
  EXPECT_EQ(LoadDiscColor(settings), QColor(0x12, 0x34, 0x56));
  // A colour that is no number is the default one; a decimal one is read as well.
  EXPECT_EQ(ColorOfSetting(QStringLiteral("$zz")), QColor(0x01, 0xA6, 0xAB));
  EXPECT_EQ(ColorOfSetting(QStringLiteral("255")), QColor(0xFF, 0, 0));
}

TEST(ToolSettings, DatesAreReadInTheirFormsAndOtherwiseNow) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  toolstest::WriteFile(
      path,
      "[Quillmere]\nCreated=2020-05-06 07:08:09\nModified=2021-02-03T04:05:06\nAccessed=never\n");
  const framework::Settings settings(path);
  const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5));
  EXPECT_EQ(LoadDateTime(settings, QStringLiteral("Created"), now),
            QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
  EXPECT_EQ(LoadDateTime(settings, QStringLiteral("Modified"), now),
            QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6)));
  EXPECT_EQ(LoadDateTime(settings, QStringLiteral("Accessed"), now), now);
  EXPECT_EQ(LoadDateTime(settings, QStringLiteral("Missing"), now), now);
  EXPECT_EQ(DateTimeText(QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9))),
            QStringLiteral("2020-05-06 07:08:09"));
}

}  // namespace
}  // namespace compilation
