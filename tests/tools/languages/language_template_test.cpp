// The English language-file template that the build writes: loaded as a program's language it
// changes no text of any window, and a translated copy of it reaches every text the windows
// show from their tables.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <set>

#include "framework/desktop.h"
#include "framework/language.h"
#include "program_windows.h"
#include "window/tool_window.h"

namespace {

using framework::Language;
using framework::TextCatalog;
using framework::ToolContext;

QByteArray Template() {
  QFile file(QStringLiteral(LANGUAGE_TEMPLATE));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << LANGUAGE_TEMPLATE;
  return file.readAll();
}

// A program's windows made in `programFolder`, whose language file (if any) they read: the
// top-level windows that appear while the program makes them. Those built on the tool window
// have applied their table as at their first show.
struct Made {
  std::unique_ptr<ToolContext> context;
  std::shared_ptr<void> owner;
  std::vector<QWidget*> windows;
};

Made MakeWindows(const languages::ProgramWindows& program, const QString& programFolder) {
  qputenv("APPDATA", QFile::encodeName(programFolder));
  Made made;
  made.context = std::make_unique<ToolContext>(
      program.program, std::make_unique<framework::RecordingDesktop>(), programFolder,
      programFolder + QStringLiteral("/settings.ini"));
  const QWidgetList before = QApplication::topLevelWidgets();
  made.owner = program.make(*made.context);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (before.contains(window)) continue;
    if (auto* tool = qobject_cast<window::ToolWindow*>(window)) tool->Texts().Apply();
    made.windows.push_back(window);
  }
  return made;
}

// Every text a window shows that can come from a table.
QStringList ShownTexts(QWidget& window) {
  QStringList texts{window.windowTitle()};
  for (auto* button : window.findChildren<QAbstractButton*>()) texts << button->text();
  for (auto* label : window.findChildren<QLabel*>()) texts << label->text();
  for (auto* group : window.findChildren<QGroupBox*>()) texts << group->title();
  for (auto* edit : window.findChildren<QLineEdit*>()) texts << edit->placeholderText();
  for (auto* menu : window.findChildren<QMenu*>()) texts << menu->title();
  for (auto* action : window.findChildren<QAction*>()) texts << action->text();
  for (auto* widget : window.findChildren<QWidget*>()) texts << widget->toolTip();
  for (auto* list : window.findChildren<QComboBox*>()) {
    for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
  }
  for (auto* pages : window.findChildren<QTabWidget*>()) {
    for (int i = 0; i < pages->count(); ++i) texts << pages->tabText(i);
  }
  for (auto* header : window.findChildren<QHeaderView*>()) {
    // The file browser's columns are Qt's own, in Qt's language.
    if (!header->model() || qobject_cast<QFileSystemModel*>(header->model())) continue;
    for (int i = 0; i < header->count(); ++i) {
      texts << header->model()->headerData(i, header->orientation()).toString();
    }
  }
  texts.removeAll(QString());
  return texts;
}

TEST(LanguageTemplateTest, HoldsEveryTextOfEveryProgramAndChangesNone) {
  const QByteArray english = Template();
  const Language language = Language::FromText(english);
  const QString text = QString::fromUtf8(english);
  const QString missing = QStringLiteral("\x01missing");
  QTemporaryDir folder;
  for (const auto& program : languages::Programs()) {
    SCOPED_TRACE(program.program.toStdString());
    TextCatalog catalog;
    const Made made = MakeWindows(program, folder.path());
    EXPECT_GT(made.windows.size(), 1u);
    ASSERT_FALSE(catalog.Texts().Entries().empty());
    for (const auto& entry : catalog.Texts().Entries()) {
      // A key written commented out (two English texts) gives each place its own.
      const QString read = language.Text(entry.section, entry.key, missing);
      const bool commented = text.contains(QStringLiteral("\n;") + entry.key + QLatin1Char('=') +
                                           entry.english + QLatin1Char('\n'));
      EXPECT_TRUE(read == entry.english || (read == missing && commented))
          << entry.section.toStdString() << "/" << entry.key.toStdString() << ": \""
          << entry.english.toStdString() << "\" reads \"" << read.toStdString() << "\"";
    }
  }
}

TEST(LanguageTemplateTest, ATranslatedCopyReachesEveryShownText) {
  // Every text of the copy gets a mark, the code page aside. A key that the programs show with
  // several English texts is written commented out, each text on a line; the translator gives
  // it one translation, as the template says: the first of them, marked.
  QString translated;
  std::set<QString> englishTexts;
  std::set<QString> commentedKeys;  // of the section at hand
  bool languageSection = false;
  for (const QString& line : QString::fromUtf8(Template()).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1Char('['))) {
      languageSection = line == QStringLiteral("[Language]");
      commentedKeys.clear();
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (!languageSection && line.startsWith(QLatin1Char(';')) && equals > 1) {
      translated += line + QLatin1Char('\n');
      if (commentedKeys.insert(line.mid(1, equals - 1)).second) {
        translated += line.mid(1, equals) + QStringLiteral("\u00bb") + line.mid(equals + 1) +
                      QLatin1Char('\n');
      }
      continue;
    }
    if (languageSection || line.startsWith(QLatin1Char(';')) || equals <= 0) {
      translated += line + QLatin1Char('\n');
      continue;
    }
    englishTexts.insert(line.mid(equals + 1));
    translated +=
        line.left(equals + 1) + QStringLiteral("\u00bb") + line.mid(equals + 1) + QLatin1Char('\n');
  }
  QTemporaryDir folder;
  QFile copy(folder.filePath(QStringLiteral("Deutsch.lng")));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(translated.toUtf8());
  copy.close();

  for (const auto& program : languages::Programs()) {
    SCOPED_TRACE(program.program.toStdString());
    const Made made = MakeWindows(program, folder.path());
    int marked = 0;
    for (QWidget* window : made.windows) {
      for (const QString& shown : ShownTexts(*window)) {
        if (shown.contains(QStringLiteral("\u00bb"))) ++marked;
        // A mnemonic that the window gives a text itself does not make it a translation.
        const QString plain = QString(shown).remove(QRegularExpression(QStringLiteral("&(?!&)")));
        EXPECT_FALSE(englishTexts.count(shown) || englishTexts.count(plain))
            << window->metaObject()->className() << " shows \"" << shown.toStdString()
            << "\" untranslated";
      }
    }
    EXPECT_GT(marked, 0);
  }
  Language::SetCurrent({});
}

}  // namespace
