// The audio grabbing tool's window as a user drives it on the offscreen platform, with the
// real engine and the simulated drives of the rip tests: the drive chosen is the one read, a
// folder picker that was cancelled extracts nothing, and the stored settings are checked.
#include "ripola_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "compilation/folder_list_model.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "options_dialog.h"
#include "recorder/disc_info_form.h"
#include "recorder/drive_panel.h"
#include "rip_discs.h"
#include "tools_test_support.h"
#include "track_list.h"
#include "window/tool_window.h"

namespace ripola {
namespace {

using toolstest::RunUntil;

class RipolaWindowTest : public ::testing::Test {
 protected:
  RipolaWindowTest() {
    ripolatest::Discs();
    ::setenv("APPDATA", Path("appdata").toLocal8Bit().constData(), 1);
    toolstest::WriteFile(Path("appdata/quillmere.ini"), "[Quillmere]\nGrabFormat=4\n");
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("ripola"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        Path("appdata/quillmere.ini"));
    window_ = std::make_unique<RipolaWindow>(*context_);
    window_->SetReportSink([](const QString&, bool) {});
    bool started = false;
    QObject::connect(window_.get(), &recorder::DiscToolWindow::StartedUp, [&] { started = true; });
    window_->show();
    RunUntil([&] { return started; });
  }
  ~RipolaWindowTest() override {
    window_.reset();
    ::unsetenv("APPDATA");
  }

  QString Path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

  // The user picks the drive of `slot` in the drive list.
  void ChooseDrive(int slot) {
    window_->Drives().DriveList().setCurrentIndex(slot - 1);
    emit window_->Drives().DriveList().activated(slot - 1);
  }

  // Extract all into what the picker answers; whether a run ended, and how.
  std::optional<bool> ExtractAllInto(const QString& answer) {
    window_->SetFolderPicker([answer](const QString&) { return answer; });
    std::optional<bool> ended;
    const auto c = QObject::connect(window_.get(), &RipolaWindow::RunEnded,
                                    [&](bool succeeded) { ended = succeeded; });
    window_->ExtractAll();
    QObject::disconnect(c);
    return ended;
  }

  QTemporaryDir dir_;
  std::unique_ptr<framework::ToolContext> context_;
  std::unique_ptr<RipolaWindow> window_;
};

// D: holds no disc, E: the audio CD: the tracks listed and ripped are E:'s, so the engine reads
// the drive chosen, not only writes to it.
TEST_F(RipolaWindowTest, TheChosenDriveIsListedAndRead) {
  EXPECT_EQ(window_->Tracks().rowCount(), 0);
  ChooseDrive(2);
  ASSERT_EQ(window_->Tracks().rowCount(), 4);
  EXPECT_EQ(window_->Tracks().item(0)->text(), QStringLiteral("AC/DC"));
  EXPECT_EQ(window_->Tracks().item(3)->text(), QStringLiteral("one\ntwo"));
  QTemporaryDir out;
  const auto ended = ExtractAllInto(out.path());
  ASSERT_TRUE(ended.has_value());
  EXPECT_TRUE(*ended) << window_->LastRunLines().join('\n').toStdString();
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name),
            QStringList({QStringLiteral("AC_DC.wav"), QStringLiteral("_._x.wav"),
                         QStringLiteral("a_b.wav"), QStringLiteral("one_two.wav")}));
  tunoratest::ExpectTrackHolds(out.filePath(QStringLiteral("AC_DC.wav")),
                               ripolatest::Discs().Wave(0));
}

// The taskbar button follows the whole run while it goes and is cleared after a good one.
TEST_F(RipolaWindowTest, TheTaskbarShowsTheRunsShare) {
  ChooseDrive(2);
  QTemporaryDir out;
  ASSERT_TRUE(ExtractAllInto(out.path()).value_or(false));
  auto& desktop = static_cast<framework::RecordingDesktop&>(context_->Session());
  QStringList taskbar = desktop.Calls().filter(QStringLiteral("Taskbar "));
  ASSERT_GE(taskbar.size(), 5) << desktop.Calls().join('\n').toStdString();
  for (const char* start :
       {"Taskbar normal 0", "Taskbar normal 25", "Taskbar normal 50", "Taskbar normal 75"}) {
    EXPECT_TRUE(taskbar.contains(QString::fromLatin1(start))) << start;
  }
  EXPECT_EQ(taskbar.last(), QStringLiteral("Taskbar none 0"));
}

// With no language file: the menus and the pop-up as the tool's texts give them, each with its
// keys, and each control and menu reached by a letter of its own.
TEST_F(RipolaWindowTest, TheMenusHoldTheCommandsWithTheirKeys) {
  const auto entries = [](const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions()) {
      if (a->isSeparator()) continue;
      texts << a->text() + QLatin1Char('|') + a->shortcut().toString();
    }
    return texts.join(QLatin1Char(',')).toStdString();
  };
  const auto list = [](const QStringList& texts) {
    return texts.join(QLatin1Char(',')).toStdString();
  };
  QStringList titles;
  for (const QAction* title : window_->menuBar()->actions()) titles << title->text();
  EXPECT_EQ(titles, QStringList({QStringLiteral("&File"), QStringLiteral("&Recorder"),
                                 QStringLiteral("&Help")}));
  const QList<QAction*> menus = window_->menuBar()->actions();
  EXPECT_EQ(entries(window_->FileMenu()),
            list({QStringLiteral("Extract...|Ctrl+B"), QStringLiteral("Extract all|"),
                  QStringLiteral("Save as disc image...|Ctrl+S"), QStringLiteral("Options|F10"),
                  QStringLiteral("Return to Welcome Screen|Alt+Backspace"),
                  QStringLiteral("Exit|") + QKeySequence(QKeySequence::Quit).toString()}));
  EXPECT_EQ(entries(*menus[1]->menu()),
            list({QStringLiteral("Disc information|F5"), QStringLiteral("Eject disc|Ctrl+E"),
                  QStringLiteral("Refresh|")}));
  EXPECT_EQ(entries(*menus[2]->menu()),
            list({QStringLiteral("Help|F1"), QStringLiteral("About|")}));
  EXPECT_EQ(
      entries(window_->Popup()),
      list({QStringLiteral("Extract...|Ctrl+B"), QStringLiteral("Extract all|"),
            QStringLiteral("Save as disc image...|Ctrl+S"), QStringLiteral("Select all|Ctrl+A")}));

  QString letters;
  for (const QAction* title : menus) letters += window::MnemonicLetter(title->text());
  for (const QPushButton* b : window_->findChildren<QPushButton*>()) {
    if (b->isVisibleTo(window_.get())) letters += window::MnemonicLetter(b->text());
  }
  for (const QLabel* l : window_->findChildren<QLabel*>()) {
    if (l->buddy() && l->isVisibleTo(window_.get())) letters += window::MnemonicLetter(l->text());
  }
  EXPECT_EQ(letters.size(), 5) << "File, Recorder, Help, Drive, Extract: " << letters.toStdString();
  QString unique = letters;
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << letters.toStdString();

  // The File menu offers what the disc allows when it opens.
  ChooseDrive(1);
  window_->UpdateCommands();
  EXPECT_FALSE(window_->Actions().extractAll->isEnabled());
  EXPECT_FALSE(window_->Actions().image->isEnabled());
  ChooseDrive(2);
  window_->UpdateCommands();
  EXPECT_TRUE(window_->Actions().extractAll->isEnabled());
  EXPECT_TRUE(window_->Actions().image->isEnabled());
  EXPECT_FALSE(window_->Actions().extract->isEnabled()) << "no row selected";
  // Once the menu has closed, the keys follow the selection.
  window_->Actions().selectAll->trigger();
  EXPECT_TRUE(window_->Actions().extract->isEnabled());
}

// The toolbar's pictures carry their hints with their keys and show no caption; the columns
// are stored at the widths they show, the last one as wide as its default.
TEST_F(RipolaWindowTest, TheToolbarHintsAndTheStoredColumns) {
  for (const char* hint : {"Extract all", "Disc information (F5)", "Refresh",
                           "Save as disc image (Ctrl+S)", "Options (F10)"}) {
    SCOPED_TRACE(hint);
    QToolButton* found = nullptr;
    for (QToolButton* b : window_->findChildren<QToolButton*>()) {
      if (b->toolTip() == QString::fromLatin1(hint)) found = b;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->text().isEmpty());
    EXPECT_FALSE(found->icon().isNull());
  }
  const QPushButton* extract = nullptr;
  for (const QPushButton* b : window_->findChildren<QPushButton*>()) {
    if (QString(b->text()).remove(QLatin1Char('&')) == QStringLiteral("Extract")) extract = b;
  }
  ASSERT_NE(extract, nullptr);
  EXPECT_EQ(extract->toolTip(), QStringLiteral("Extract selected (Ctrl+B)"));

  window_->resize(1400, 700);
  QApplication::processEvents();
  window_->close();
  const auto& s = context_->SharedSettings();
  const int widths[] = {360, 140, 200, 140};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Integer(QStringLiteral("Grabber"), QStringLiteral("Column%1").arg(i + 1), 0),
              widths[i])
        << i;
  }
}

// F5 shows the disc in the drive chosen: E:'s CD-R, none in D:.
TEST_F(RipolaWindowTest, DiscInformationDescribesTheChosenDrive) {
  for (const auto& [slot, holdsCd] : {std::pair{2, true}, {1, false}}) {
    SCOPED_TRACE(slot);
    ChooseDrive(slot);
    QStringList shown;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<recorder::DiscInfoForm*>(w);
        if (!form || !form->isVisible()) continue;
        for (int row = 0; row < form->Rows().rowCount(); ++row) {
          shown << form->Rows().item(row, 1)->text();
        }
        form->reject();
      }
    });
    watch.start();
    window_->Actions().info->trigger();
    watch.stop();
    EXPECT_EQ(shown.contains(QStringLiteral("CD-R")), holdsCd) << shown.join('|').toStdString();
  }
}

// After a rip into one folder, a picker that is cancelled starts nothing there.
TEST_F(RipolaWindowTest, ACancelledFolderPickerExtractsNothing) {
  ChooseDrive(2);
  QTemporaryDir out;
  ASSERT_TRUE(ExtractAllInto(out.path()).value_or(false));
  const QStringList first = QDir(out.path()).entryList(QDir::Files);
  EXPECT_FALSE(ExtractAllInto(QString()).has_value());
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), first);
}

// Save as disc image asks about the two files the engine writes, whatever name was typed: a
// "No" leaves an existing sheet as it was, and a name ending in ".cue" never lets the sheet
// overwrite the image.
TEST_F(RipolaWindowTest, SaveAsDiscImageAsksAboutTheBinAndTheSheet) {
  ChooseDrive(2);
  QTemporaryDir out;
  toolstest::WriteFile(out.filePath(QStringLiteral("disc.cue")), "kept");
  QStringList asked;
  bool answer = false;
  window_->SetQuestion([&](const QString& text) {
    asked << text;
    return answer;
  });
  const auto save = [&](const QString& chosen) {
    window_->SetImagePicker([chosen](const QString&) { return chosen; });
    std::optional<bool> ended;
    const auto c = QObject::connect(window_.get(), &RipolaWindow::RunEnded,
                                    [&](bool succeeded) { ended = succeeded; });
    window_->SaveImage();
    QObject::disconnect(c);
    return ended;
  };

  EXPECT_FALSE(save(out.filePath(QStringLiteral("disc"))).has_value());
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains(out.filePath(QStringLiteral("disc.cue"))))
      << asked[0].toStdString();
  EXPECT_FALSE(asked[0].contains(QStringLiteral("disc.bin")));
  EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("disc.cue")});

  asked.clear();
  EXPECT_TRUE(save(out.filePath(QStringLiteral("odd.cue"))).value_or(false))
      << window_->LastRunLines().join('\n').toStdString();
  EXPECT_TRUE(asked.isEmpty());
  const QFileInfo bin(out.filePath(QStringLiteral("odd.cue.bin")));
  EXPECT_GT(bin.size(), 1000000);
  EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("odd.cue.cue"))));
}

// A stored number outside its list is read as the default; the others as stored.
TEST(GrabSettingsTest, NumbersOutsideTheirListsAreReadAsTheDefault) {
  struct Case {
    const char* ini;
    int format, bitrate, quality;
  };
  QTemporaryDir dir;
  for (const Case& c : {Case{"GrabFormat=7\nGrabBitrate=6\nQuality=9\n", 0, 5, 0},
                        Case{"GrabFormat=-1\nGrabBitrate=-3\nQuality=99999999999\n", 0, 5, 0},
                        Case{"GrabFormat=3\nGrabBitrate=0\nQuality=8\n", 3, 0, 8},
                        Case{"GrabFormat=x\n", 0, 5, 0}}) {
    SCOPED_TRACE(c.ini);
    const QString path = dir.filePath(QStringLiteral("q.ini"));
    toolstest::WriteFile(path, QByteArray("[Quillmere]\n") + c.ini);
    const GrabSettings s = GrabSettings::Load(framework::Settings(path));
    EXPECT_EQ(s.format, c.format);
    EXPECT_EQ(s.bitrate, c.bitrate);
    EXPECT_EQ(s.quality, c.quality);
  }
}

// FLAC takes a level and no rate, WAVE neither; Default fills the controls and Cancel keeps
// the settings as they were.
TEST(OptionsDialogTest, TheListsFollowTheFormatAndDefaultStoresNothing) {
  GrabSettings flac;
  flac.format = static_cast<int>(GrabFormat::Flac);
  flac.quality = 6;
  flac.tagsAsName = false;
  OptionsDialog dialog(flac);
  // Each list's label is enabled with it; the options stand on one page, Read.
  const auto label = [&dialog](const QComboBox& list) {
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
      if (l->buddy() == &list) return l;
    }
    return static_cast<QLabel*>(nullptr);
  };
  ASSERT_NE(label(dialog.Quality()), nullptr);
  ASSERT_NE(label(dialog.Bitrate()), nullptr);
  EXPECT_EQ(label(dialog.Quality())->text().remove(QLatin1Char('&')), QStringLiteral("Quality:"));
  auto* pages = dialog.findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 1);
  EXPECT_EQ(QString(pages->tabText(0)).remove(QLatin1Char('&')), QStringLiteral("Read"));
  EXPECT_EQ(dialog.Quality().currentText(), QStringLiteral("7"));
  EXPECT_TRUE(dialog.Quality().isEnabled());
  EXPECT_TRUE(label(dialog.Quality())->isEnabled());
  EXPECT_FALSE(dialog.Bitrate().isEnabled());
  EXPECT_FALSE(label(dialog.Bitrate())->isEnabled());
  dialog.Format().setCurrentIndex(static_cast<int>(GrabFormat::Wave));
  EXPECT_FALSE(dialog.Quality().isEnabled());
  EXPECT_FALSE(label(dialog.Quality())->isEnabled());
  EXPECT_FALSE(dialog.Bitrate().isEnabled());
  dialog.Defaults();
  EXPECT_EQ(dialog.Edited().format, 0);
  EXPECT_EQ(dialog.Edited().BitrateKbits(), 320);
  EXPECT_TRUE(dialog.Edited().tagsAsName);
  EXPECT_TRUE(dialog.Bitrate().isEnabled());
}

// The Type column names a track's file type as the desktop does, or by the tool's own text
// where the desktop knows no such type.
TEST(TrackListTest, TheTypeIsTheDesktopsNameOrTheToolsOwn) {
  compilation::FileTypes types;
  const QString plain = QMimeDatabase().mimeTypeForName(QStringLiteral("text/plain")).comment();
  ASSERT_FALSE(plain.isEmpty());
  EXPECT_EQ(types.TypeNameOr(QStringLiteral("notes.txt"), QStringLiteral("fallback")), plain);
  EXPECT_EQ(types.TypeNameOr(QStringLiteral("track.qzqzq"), QStringLiteral("fallback")),
            QStringLiteral("fallback"));
}

TEST(TrackListTest, SelectionSizesReadInTheirUnit) {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English));
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 bytes"},        {1023, "1,023 bytes"},  {1024, "1 KB"},
               {1048575, "1,024 KB"}, {44217216, "42.17 MB"}, {1048576, "1 MB"},
               {1572864, "1.5 MB"},   {int64_t{1} << 30, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(SizeText(c.bytes, {}).toStdString(), c.text) << c.bytes;
  }
  QLocale::setDefault(before);
}

// The Name column counts as sorted ascending from the start: its first click sorts descending.
// Another column starts ascending, a second click on it turns it round.
TEST(TrackListTest, HeaderClicksSortAsTheListKeepsThem) {
  TrackSort sort;
  sort.Click(kNameColumn);
  EXPECT_TRUE(sort.descending);
  EXPECT_GT(sort.Compare(QStringLiteral("a"), 0, QStringLiteral("B"), 0), 0);
  sort.Click(kSizeColumn);
  EXPECT_FALSE(sort.descending);
  EXPECT_LT(sort.Compare(QStringLiteral("z"), 9, QStringLiteral("a"), 10), 0);
  sort.Click(kSizeColumn);
  EXPECT_GT(sort.Compare(QStringLiteral("z"), 9, QStringLiteral("a"), 10), 0);
  sort.Click(kTypeColumn);
  EXPECT_EQ(sort.Compare(QStringLiteral("z"), 9, QStringLiteral("a"), 10), 0);
}

}  // namespace
}  // namespace ripola
