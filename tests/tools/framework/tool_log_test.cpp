/*
 * Fills one log with three lines, checks a stamped text and the colours chosen for the kinds, then
 * saves that same log, so the expected bytes follow the order of the Add calls.
 */
#include "framework/tool_log.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace framework {
namespace {

TEST(ToolLogTest, LinesAreStampedColouredAndSaved) {
  ToolLog log;
  log.Add(ToolLog::Stamp(QStringLiteral("Checking files"), QTime(9, 5, 7)), LogKind::Information);
  // An empty line is kept without a stamp and becomes the blank line in the saved file.
  log.Add(QString(), LogKind::Information);
  log.Add(ToolLog::Stamp(QStringLiteral("Burn process failed"), QTime(23, 0, 0)), LogKind::Error);
  EXPECT_EQ(log.Lines()[0].text, QStringLiteral("[09:05:07] Checking files"));

  struct Case {
    LogKind kind;
    bool dark;
    uint32_t colour;
  };
  // Information returns the colour passed in; the others ignore 0x123456 and differ between light
  // and dark.
  for (const Case& c :
       {Case{LogKind::Information, false, 0x123456}, Case{LogKind::Error, false, 0xFF0000},
        Case{LogKind::Error, true, 0xE46161}, Case{LogKind::Success, false, 0x008000},
        Case{LogKind::Success, true, 0x37DD82}, Case{LogKind::Summary, false, 0x0000FF},
        Case{LogKind::Summary, true, 0x62A2E4}}) {
    EXPECT_EQ(ToolLog::Colour(c.kind, c.dark, 0x123456), c.colour);
  }

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("log.txt"));
  ASSERT_TRUE(log.Save(path));
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  EXPECT_EQ(file.readAll(), "[09:05:07] Checking files\n\n[23:00:00] Burn process failed\n");
}

}  // namespace
}  // namespace framework
