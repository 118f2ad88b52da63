// The image tool's options dialog: its pages by mode and file system, the automatic switches,
// OK, Default, and values that have no item in their list.
#include "options_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

#include "framework/settings.h"

namespace imagent {
namespace {

// Drives the options dialog through its public controls, with no event loop run by the tests, and
// checks what it shows and what it stores. Each test builds settings in memory, opens a dialog on
// them for one image mode and file system, and then works the check boxes and fields. Where saving
// matters, the ini file is opened again after accept() and compared with the values put in. The
// temporary folder is new for each test, so no stored value carries over from one test to the
// next.
class OptionsDialogTest : public ::testing::Test {
 protected:
  // The same path on each call within a test, so a second Settings object opened on it reads what
  // the dialog wrote.
  QString Path() const { return folder_.filePath(QStringLiteral("quillmere.ini")); }
  QTemporaryDir folder_;
};

TEST_F(OptionsDialogTest, PagesFollowModeAndFileSystem) {
  framework::Settings store(Path());
  const ImagentSettings s;
  // indexOf gives -1 for a page that is not among the tabs, so a page left out is told apart from
  // the tab at index 0.
  const auto shown = [](OptionsDialog& d, QWidget* page) { return d.Pages()->indexOf(page) >= 0; };

  OptionsDialog udf(s, ImageMode::Plain, ImageFileSystem::UDF, store);
  EXPECT_FALSE(shown(udf, udf.BootPage()));
  EXPECT_FALSE(shown(udf, udf.IsoPage()));
  EXPECT_EQ(udf.Pages()->currentWidget(), udf.UdfPage());

  OptionsDialog bridge(s, ImageMode::Plain, ImageFileSystem::ISOUDF, store);
  EXPECT_TRUE(shown(bridge, bridge.IsoPage()));
  EXPECT_TRUE(shown(bridge, bridge.UdfPage()));

  // Boot mode outranks the file system: UDF is passed here, yet the ISO page is present and the
  // UDF page is not.
  OptionsDialog boot(s, ImageMode::Boot, ImageFileSystem::UDF, store);
  EXPECT_EQ(boot.Pages()->currentWidget(), boot.BootPage());
  EXPECT_TRUE(shown(boot, boot.IsoPage()));
  EXPECT_FALSE(shown(boot, boot.UdfPage()));
  EXPECT_EQ(boot.Pages()->count(), 4);
}

TEST_F(OptionsDialogTest, AutomaticSettingsDisableTheManualOnes) {
  framework::Settings store(Path());
  OptionsDialog d(ImagentSettings{}, ImageMode::Boot, ImageFileSystem::ISO, store);
  EXPECT_FALSE(d.isoFileSystem->isEnabled());
  EXPECT_FALSE(d.ext->isEnabled());
  EXPECT_FALSE(d.segment->isEnabled());
  // The boot image stays editable because the automatic switch does not choose it.
  EXPECT_TRUE(d.bootImage->isEnabled());
  EXPECT_FALSE(d.createdDate->isEnabled());
  // The switches act at once on the controls they govern; no accept() is needed in between.
  d.autoISO->setChecked(false);
  d.autoBoot->setChecked(false);
  d.custom->setChecked(true);
  EXPECT_TRUE(d.isoFileSystem->isEnabled());
  EXPECT_TRUE(d.ext->isEnabled());
  EXPECT_TRUE(d.segment->isEnabled());
  EXPECT_TRUE(d.createdTime->isEnabled());
}

// A page with automatic settings shows, greyed, what the image gets, whatever was chosen by
// hand before; switched off it shows the hand choices again, and OK keeps them.
TEST_F(OptionsDialogTest, AutomaticPagesShowWhatTheImageGets) {
  framework::Settings store(Path());
  ImagentSettings s;
  s.isoFileSystem = 1;  // Joliet
  s.fileLength = 2;     // Level 3
  s.depth = false;
  s.ext = true;
  s.udfVersion = 5;
  s.udfPartition = 2;
  s.segment = QStringLiteral("7");
  s.emulation = 0;
  OptionsDialog boot(s, ImageMode::Boot, ImageFileSystem::ISO, store);
  // MadeWith gives the settings with the automatic values put in place, so the greyed controls are
  // held against the same values the image is made with.
  const ImagentSettings made = MadeWith(s);
  EXPECT_EQ(boot.isoFileSystem->currentIndex(), made.isoFileSystem);
  EXPECT_EQ(boot.isoFileSystem->currentText(), QStringLiteral("ISO 9660"));
  EXPECT_EQ(boot.fileLength->currentText(), QStringLiteral("ISO Level 2 (31 chars)"));
  EXPECT_TRUE(boot.depth->isChecked());
  EXPECT_FALSE(boot.ext->isChecked());
  EXPECT_EQ(boot.segment->text(), QStringLiteral("1984"));
  EXPECT_EQ(boot.emulation->currentIndex(), 2);
  EXPECT_EQ(made.bootMessage, QStringLiteral("Quillmere Boot Loader"));

  OptionsDialog d(s, ImageMode::Plain, ImageFileSystem::ISOUDF, store);
  EXPECT_EQ(d.udfVersion->currentText(), QStringLiteral("2.01"));
  EXPECT_EQ(d.udfPartition->currentIndex(), 0);
  d.autoISO->setChecked(false);
  EXPECT_EQ(d.isoFileSystem->currentIndex(), 1);
  EXPECT_EQ(d.fileLength->currentIndex(), 2);
  EXPECT_TRUE(d.ext->isChecked());
  // The hand choice goes from the stored 2 to 0 here. Switching to automatic shows index 1, and
  // switching back must bring up 0, neither the 1 just shown nor the 2 first loaded.
  d.fileLength->setCurrentIndex(0);
  d.autoISO->setChecked(true);
  EXPECT_EQ(d.fileLength->currentIndex(), 1);
  d.autoUDF->setChecked(false);
  EXPECT_EQ(d.udfVersion->currentIndex(), 5);
  d.autoISO->setChecked(false);
  EXPECT_EQ(d.fileLength->currentIndex(), 0) << "the hand choice came back";
  // OK is pressed with the automatic value 1 on show, so the 0 read back below proves that the
  // hand choice is saved and not the control's current index.
  d.autoISO->setChecked(true);
  d.accept();
  const auto r = ImagentSettings::Load(framework::Settings(Path()));
  EXPECT_TRUE(r.autoISO);
  EXPECT_FALSE(r.autoUDF);
  EXPECT_EQ(r.fileLength, 0);
  EXPECT_EQ(r.isoFileSystem, 1);
  EXPECT_TRUE(r.ext);
  EXPECT_EQ(r.udfVersion, 5);
  EXPECT_EQ(d.Result().fileLength, 0);
}

TEST_F(OptionsDialogTest, OkSavesCustomDatesAndValuesWithoutAnItemAsTheyWere) {
  framework::Settings store(Path());
  ImagentSettings s;
  s.autoISO = false;
  s.autoBoot = false;
  s.isoFileSystem = 2;  // Rock Ridge: stored, but not in the list
  s.emulation = 9;
  s.udfVersion = 4;
  OptionsDialog d(s, ImageMode::Boot, ImageFileSystem::ISO, store);
  QString applied;
  d.SetOnApplied([&](const ImagentSettings& r) { applied = r.discLabel; });
  // An index of -1 means no selection. Storing it as it stands would lose the 2, which must
  // survive accept() below.
  EXPECT_EQ(d.isoFileSystem->currentIndex(), -1);
  d.custom->setChecked(true);
  d.createdDate->setDate(QDate(2025, 3, 1));
  d.createdTime->setTime(QTime(10, 30));
  d.publisher->setText(QStringLiteral("Me"));
  d.discName->setText(QStringLiteral("Backup"));
  // setText leaves the cursor at the end, so it is moved to the front for the macro to land before
  // "Backup".
  d.discName->setCursorPosition(0);
  d.InsertMacro(QStringLiteral("%disc%"));
  d.platform->setCurrentIndex(2);
  d.accept();
  EXPECT_EQ(applied, QStringLiteral("%disc%Backup"));

  framework::Settings saved(Path());
  const auto r = ImagentSettings::Load(saved);
  EXPECT_EQ(r.isoFileSystem, 2);
  EXPECT_EQ(r.emulation, 9);
  EXPECT_EQ(r.udfVersion, 4);  // no UDF page in a boot image: kept
  EXPECT_EQ(r.bootPlatform, 2);
  EXPECT_EQ(r.dates, 2);
  // The date and the time come from two separate controls and are stored as one moment.
  EXPECT_EQ(r.customCreated, QDateTime(QDate(2025, 3, 1), QTime(10, 30)));
  EXPECT_EQ(r.publisher, QStringLiteral("Me"));
  EXPECT_EQ(r.discLabel, QStringLiteral("%disc%Backup"));
}

TEST_F(OptionsDialogTest, DefaultFillsTheControlsOnly) {
  framework::Settings store(Path());
  ImagentSettings s;
  s.autoISO = false;
  s.ext = true;
  s.application = QStringLiteral("Other");
  s.dates = 1;
  OptionsDialog d(s, ImageMode::Plain, ImageFileSystem::ISOUDF, store);
  d.FillDefaults();
  EXPECT_TRUE(d.autoISO->isChecked());
  EXPECT_FALSE(d.ext->isChecked());
  EXPECT_EQ(d.application->text(), QStringLiteral("Quillmere"));
  EXPECT_TRUE(d.original->isChecked());
  // Without accept() nothing may reach the file, so a fresh read finds no App entry even though
  // the field already shows the default.
  EXPECT_FALSE(
      framework::Settings(Path()).Find(QStringLiteral("Quillmere"), QStringLiteral("App")));
}

}  // namespace
}  // namespace imagent
