// What a tool finds beside itself: the theme its settings name, the guide, other programs.
#include "framework/tool_context.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/language.h"
#include "tools_test_support.h"

namespace framework {
namespace {

TEST(ToolContextTest, FindsThemeGuideLanguageAndPrograms) {
  QTemporaryDir program, settings;
  toolstest::WriteFile(program.filePath(QStringLiteral("themes/Dark.qss")), "/* palette: dark */");
  toolstest::WriteFile(program.filePath(QStringLiteral("en.lng")), "[Messages]\nNoDisc=None\n");
  const QString ini = settings.filePath(QStringLiteral("quillmere.ini"));
  toolstest::WriteFile(ini, "[Quillmere]\nTheme=Dark\n");
  ToolContext context(QStringLiteral("imagent"), std::make_unique<RecordingDesktop>(),
                      program.path(), ini);
  EXPECT_TRUE(context.ThemeFile().endsWith(QStringLiteral("/themes/Dark.qss")));
  EXPECT_EQ(GetLangText(QStringLiteral("Messages"), QStringLiteral("NoDisc"), QString()),
            QStringLiteral("None"));
  EXPECT_TRUE(context.HelpFile().isEmpty());
  EXPECT_TRUE(context.SiblingProgram(QStringLiteral("quillmere")).isEmpty());
  EXPECT_TRUE(QDir(context.TempFolder()).exists());

  // A stored name is a file name of the themes folder, nothing more.
  for (const char* name : {"Missing", "../themes/Dark", ".hidden", ""}) {
    context.SharedSettings().SetText(QStringLiteral("Quillmere"), QStringLiteral("Theme"),
                                     QString::fromLatin1(name));
    EXPECT_TRUE(context.ThemeFile().isEmpty()) << name;
  }
  Language::SetCurrent({});
}

}  // namespace
}  // namespace framework
