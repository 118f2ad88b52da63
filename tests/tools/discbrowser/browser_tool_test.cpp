// What the tools that show the browser share around it: the folder picker of an extraction (its
// title and button text as the language gives them, folders only, opening where it is told; a
// folder remembered only once it is one) and the widths they keep, each tool in its section.
#include "discbrowser/browser_tool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/language.h"
#include "framework/settings.h"

namespace discbrowser {
namespace {

TEST(ExtractFolderPickerTest, ShowsItsTextsAndOpensWhereItIsTold) {
  QTemporaryDir dir;
  ExtractFolderPicker picker;
  framework::TextTable texts;
  picker.AddTexts(texts);
  texts.Apply(framework::Language::FromText("[v18.0]\nSelectDir=Choisir un dossier\n"));
  // The button's text has no translation here: the English one stays.
  EXPECT_EQ(picker.Title(), "Choisir un dossier");
  EXPECT_EQ(picker.SelectText(), "Select");

  QString title, button, opened;
  bool foldersOnly = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      title = dialog->windowTitle();
      button = dialog->labelText(QFileDialog::Accept);
      opened = dialog->directory().absolutePath();
      foldersOnly = dialog->fileMode() == QFileDialog::Directory &&
                    dialog->testOption(QFileDialog::ShowDirsOnly);
      dialog->reject();
    }
  });
  EXPECT_TRUE(picker.Show(nullptr, dir.path()).isEmpty());
  EXPECT_EQ(title, "Choisir un dossier");
  EXPECT_EQ(button, "Select");
  EXPECT_EQ(opened, QDir(dir.path()).absolutePath());
  EXPECT_TRUE(foldersOnly);
}

TEST(ExtractFolderPickerTest, RemembersOnlyAFolderThatIsThere) {
  QTemporaryDir dir;
  ExtractFolderPicker picker;
  EXPECT_TRUE(picker.Remember(dir.path()));
  EXPECT_EQ(picker.Last(), dir.path());
  // A cancelled picker, or a path that is no folder, chooses nothing and keeps the last one.
  for (const QString& chosen : {QString(), dir.filePath("missing")}) {
    EXPECT_FALSE(picker.Remember(chosen));
    EXPECT_EQ(picker.Last(), dir.path());
  }
}

TEST(BrowserLayoutTest, UsableWidthsOfItsOwnSectionOnlyAndWrittenBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("quillmere.ini");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[Tool]\nTreeview=240\nColumn1=0\nColumn2=-5\nColumn3=wide\nColumn4=999999\n"
        "Maximized=1\n[Other]\nColumn4=50\n");
  }
  framework::Settings settings(path);
  const auto layout = BrowserLayout::Load(settings, "Tool");
  EXPECT_EQ(layout.treeWidth, 240);
  for (const auto& width : layout.columns) EXPECT_EQ(width, std::nullopt);

  BrowserLayout changed;
  changed.columns = {310, std::nullopt, 160, 125};
  changed.Save(settings, "Tool");
  ASSERT_TRUE(settings.Save());
  const framework::Settings reread(path);
  const auto back = BrowserLayout::Load(reread, "Tool");
  EXPECT_EQ(back.treeWidth, 240);
  EXPECT_EQ(back.columns[0], 310);
  EXPECT_EQ(back.columns[1], std::nullopt);
  EXPECT_EQ(back.columns[3], 125);
  EXPECT_EQ(BrowserLayout::Load(reread, "Other").columns[3], 50);
  EXPECT_TRUE(reread.Boolean("Tool", "Maximized", false));
}

}  // namespace
}  // namespace discbrowser
