// The media tool's two dialogs under the offscreen platform: what the DVD-Video mode dialog
// tells of each choice (a chosen folder without a DVD-Video set is refused), and what the
// options dialog shows, inserts, restores and saves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "dvd_mode_dialog.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "tools_test_support.h"
#include "window/tool_window.h"

namespace vidora {
namespace {

TEST(DvdModeDialog, EachChoice) {
  // The constructor takes the index of the standard to show first: 3 is "NTSC (4:3)". Converting
  // is the choice already checked.
  DvdModeDialog convert(3);
  EXPECT_EQ(convert.standards->currentText(), QStringLiteral("NTSC (4:3)"));
  EXPECT_TRUE(convert.convert->isChecked());
  convert.standards->setCurrentIndex(1);
  convert.ok->click();
  EXPECT_EQ(convert.result(), QDialog::Accepted);
  EXPECT_EQ(convert.Choice(), DvdChoice::Convert);
  EXPECT_EQ(convert.Standard(), 1);

  // Another choice still keeps the standard shown; the list is off while it cannot apply.
  DvdModeDialog asIs(2);
  asIs.asIs->setChecked(true);
  // Switching the list off must not clear its index: Standard() still gives the 2 passed in, so
  // the caller can keep it for the next time.
  EXPECT_FALSE(asIs.standards->isEnabled());
  asIs.ok->click();
  EXPECT_EQ(asIs.Choice(), DvdChoice::AsIs);
  EXPECT_EQ(asIs.Standard(), 2);

  // A cancelled browse closes with no folder.
  DvdModeDialog cancelled(0);
  // An empty string from the chooser stands for a cancelled browse. The dialog is accepted all the
  // same, so a caller that reads VideoTsFolder must also check Folder() for an empty string.
  cancelled.SetFolderChooser([](const QString&) { return QString(); });
  cancelled.videoTs->setChecked(true);
  cancelled.ok->click();
  EXPECT_EQ(cancelled.result(), QDialog::Accepted);
  EXPECT_EQ(cancelled.Choice(), DvdChoice::VideoTsFolder);
  EXPECT_TRUE(cancelled.Folder().isEmpty());
  // Esc does not close it.
  DvdModeDialog esc(0);
  esc.show();
  // QDialog answers Esc by calling reject(), so the direct call tests the key without sending one.
  esc.reject();
  EXPECT_TRUE(esc.isVisible());
}

TEST(DvdModeDialog, AFolderWithoutAVideoSetIsRefused) {
  QTemporaryDir dir;
  const QString plain = dir.filePath(QStringLiteral("plain"));
  const QString authored = dir.filePath(QStringLiteral("My Film"));
  // A VOB alone does not make a set. The accepted folder holds video_ts.ifo directly, not in a
  // VIDEO_TS folder below it, and its lower-case name counts.
  toolstest::WriteFile(plain + QStringLiteral("/VTS_01_1.VOB"), "x");
  toolstest::WriteFile(authored + QStringLiteral("/video_ts.ifo"), "x");
  QStringList chosen{plain, authored};
  QStringList told;
  DvdModeDialog dialog(0);
  // Each click on OK that browses takes one folder from the list: the first gets "plain", the
  // second "My Film". The list then is empty, and takeFirst must not be called on an empty list.
  dialog.SetFolderChooser([&](const QString&) { return chosen.takeFirst(); });
  dialog.SetMessageSink([&](const QString& t) { told << t; });
  dialog.videoTs->setChecked(true);
  dialog.show();
  dialog.ok->click();
  // An assertion that ends the test, because told[0] below needs an entry.
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(plain)) << told[0].toStdString();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.Folder().isEmpty());
  dialog.ok->click();
  // The count is still 1: the accepted folder brings no message of its own.
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Folder(), authored);
  // A folder that does not exist is a problem too, reported as a text that is not empty.
  EXPECT_FALSE(VideoTsFolderProblem(dir.filePath(QStringLiteral("none")), QStringLiteral("a"),
                                    QStringLiteral("b"))
                   .isEmpty());
}

// dir must stay declared before store: members are built in that order, and the path of the store
// comes from dir. Each test gets a new fixture, so no settings pass from one to the next.
struct OptionsFixture : ::testing::Test {
  QTemporaryDir dir;
  framework::Settings store{dir.filePath(QStringLiteral("quillmere.ini"))};
};

TEST_F(OptionsFixture, ShowsInsertsAndSaves) {
  VidoraSettings s;
  s.discLabel = QStringLiteral("%time%_");
  s.copies = 3;
  s.cacheMiB = 4096;  // beyond the list: shown at its top
  OptionsDialog dialog(s, Mode::Mp3, false, store);
  // For Mp3 the DVD page is not among the tabs, hence two pages and the index -1.
  EXPECT_EQ(dialog.Pages()->count(), 2);
  EXPECT_EQ(dialog.Pages()->indexOf(dialog.DvdPage()), -1);
  EXPECT_EQ(dialog.copies->value(), 3);
  EXPECT_EQ(dialog.cache->value(), 1024);
  // "%time%_" is 7 characters long, so 7 is its end. The 4 characters of "%dd%" then leave the
  // caret at 11.
  dialog.discName->setCursorPosition(7);
  dialog.InsertMacro(QStringLiteral("%dd%"));
  EXPECT_EQ(dialog.discName->text(), QStringLiteral("%time%_%dd%"));
  EXPECT_EQ(dialog.discName->cursorPosition(), 11);
  // Selects the 6 characters of "%time%". A macro replaces a selection and is inserted at the
  // caret when there is none.
  dialog.discName->setSelection(0, 6);
  dialog.InsertMacro(QStringLiteral("%disc%"));
  EXPECT_EQ(dialog.discName->text(), QStringLiteral("%disc%_%dd%"));
  dialog.opc->setChecked(false);
  QString applied;
  // The callback gets the settings as OK applies them, so it must be set before the click.
  dialog.SetOnApplied([&](const VidoraSettings& r) { applied = r.discLabel; });
  dialog.okButton->click();
  EXPECT_EQ(applied, QStringLiteral("%disc%_%dd%"));
  EXPECT_FALSE(dialog.Result().opc);
  EXPECT_EQ(dialog.Result().copies, 3);
  // A second Settings object on the same path, so the values are checked apart from what store
  // holds in memory.
  const framework::Settings saved(store.Path());
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("MP3DiscLabel")),
            QStringLiteral("%disc%_%dd%"));
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("OPC")), QStringLiteral("0"));
  // The number of copies comes back in Result() but is not written to the file.
  EXPECT_FALSE(saved.Find(QStringLiteral("Quillmere"), QStringLiteral("Copies")));
}

TEST_F(OptionsFixture, TheDvdPageWhileConvertingAndDefaultThenCancel) {
  VidoraSettings s;
  s.pal = true;
  s.eject = false;
  OptionsDialog dialog(s, Mode::Dvd, true, store);
  // With a Dvd project being converted the DVD page is the second tab.
  EXPECT_EQ(dialog.Pages()->indexOf(dialog.DvdPage()), 1);
  EXPECT_EQ(dialog.standard->currentText(), QStringLiteral("PAL"));
  // The ampersand that marks the shortcut letter is taken out, so the check does not depend on
  // which letter is marked.
  EXPECT_EQ(dialog.resizeVideo->text().remove(QLatin1Char('&')).toStdString(),
            "Use standard DVD-Video resolution (720x480)");
  // The Default button changes only what the controls show. Result() and the file stay as they
  // were until OK, which the checks after reject() prove: eject is still the false passed in, and
  // no file exists.
  dialog.defaultButton->click();
  EXPECT_TRUE(dialog.eject->isChecked());
  EXPECT_EQ(dialog.standard->currentText(), QStringLiteral("NTSC"));
  EXPECT_FALSE(dialog.resizeVideo->isChecked());
  EXPECT_EQ(dialog.discName->text(), QStringLiteral("%time%_%dd%%mm%%yyyy%"));
  EXPECT_EQ(dialog.volumeTexts[1]->text(), QStringLiteral("Quillmere"));
  dialog.reject();
  EXPECT_FALSE(dialog.Result().eject);
  EXPECT_FALSE(QFile::exists(store.Path()));
}

// A macro link clicked, or reached with Tab and pressed with Enter, takes the focus from the
// disc name and still writes over what was selected there, with the caret after the macro.
TEST_F(OptionsFixture, AMacroLinkReplacesTheSelectedDiscName) {
  OptionsDialog dialog(VidoraSettings{}, Mode::Mp3, false, store);
  dialog.Pages()->setCurrentIndex(1);
  dialog.show();
  dialog.activateWindow();
  // A widget gets the keyboard focus only in an active window, so the hasFocus() check below
  // depends on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  QLabel* day = nullptr;
  // The links are rich text inside labels, with no member to reach them by, so the label is found
  // by the text of its link.
  for (auto* label : dialog.findChildren<QLabel*>()) {
    if (label->text().contains(QStringLiteral(">Day<"))) day = label;
  }
  ASSERT_NE(day, nullptr);
  // Both halves of the test start from this state. The selection is set last, after the focus has
  // settled, and covers "ABC", 3 characters from position 5. An ASSERT in here leaves only the
  // lambda, not the test.
  const auto select = [&] {
    dialog.discName->setText(QStringLiteral("Disc ABC end"));
    dialog.discName->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(dialog.discName->hasFocus());
    dialog.discName->setSelection(5, 3);
  };
  select();
  // The point lies one "D" from the left edge at half height, on the word "Day". The middle of the
  // label could miss the link if the label is wider than its text.
  QTest::mouseClick(
      day, Qt::LeftButton, {},
      QPoint(day->fontMetrics().horizontalAdvance(QStringLiteral("D")), day->height() / 2));
  EXPECT_EQ(dialog.discName->text(), QStringLiteral("Disc %dd% end"));
  // The macro starts at 5 and has 4 characters, which gives 9; "%time%" below has 6, which gives
  // 11.
  EXPECT_EQ(dialog.discName->cursorPosition(), 9);

  // The first link, "Time", follows the edit in the Tab order: Tab reaches the label, Tab again
  // its link.
  select();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // If the focus had stayed in the edit, the keys below would go there and not to the link.
  ASSERT_NE(QApplication::focusWidget(), dialog.discName);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(dialog.discName->text(), QStringLiteral("Disc %time% end"));
  EXPECT_EQ(dialog.discName->cursorPosition(), 11);
}

TEST_F(OptionsFixture, EveryControlHasItsOwnLetter) {
  OptionsDialog dialog(VidoraSettings{}, Mode::Dvd, true, store);
  // The third page exists only because the dialog is opened for Dvd with converting on; in a
  // dialog of two pages widget(2) would be null.
  for (QWidget* page :
       {dialog.Pages()->widget(0), dialog.Pages()->widget(1), dialog.Pages()->widget(2)}) {
    // The letters start afresh on each page, since only one tab is shown at a time and pages may
    // share a letter.
    QList<QChar> letters;
    // findChildren searches all levels, so buttons inside group boxes count. QAbstractButton
    // covers check boxes and radio buttons as well as push buttons.
    for (auto* button : page->findChildren<QAbstractButton*>()) {
      const QChar letter = window::MnemonicLetter(button->text());
      EXPECT_FALSE(letter.isNull()) << button->text().toStdString();
      EXPECT_FALSE(letters.contains(letter)) << button->text().toStdString();
      letters << letter;
    }
  }
  DvdModeDialog mode(0);
  QList<QChar> letters;
  for (auto* button : mode.findChildren<QAbstractButton*>()) {
    const QChar letter = window::MnemonicLetter(button->text());
    EXPECT_FALSE(letter.isNull() || letters.contains(letter)) << button->text().toStdString();
    letters << letter;
  }
}

}  // namespace
}  // namespace vidora
