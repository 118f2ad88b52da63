// The settings pages as widgets over a fake engine, on the offscreen platform.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <memory>

#include "dialogs/compress_encrypt.h"
#include "dialogs/engine_link.h"
#include "dialogs/settings_pages.h"
#include "dialogs/udf_rules.h"
#include "fake_engine.h"

namespace {

using namespace dialogs;
using Pages = std::vector<SettingsPage*>;

// Looks the control up by its object name and its type. A miss is recorded with the name, and the
// result is then null.
template <typename T>
T* Find(QWidget* page, const char* name) {
  T* control = page->findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(control) << name;
  return control;
}

// Each test gets a new owner and a reset fake engine, filled with a project whose values differ
// from the defaults where a page might otherwise seem to have read them.
class SettingsPages : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QWidget>();
    fake::Engine& e = fake::Reset();
    e.options = UnchangedOptions();
    const char16_t label[] = u"Holiday";
    // The end of the array lies behind its terminating zero, so the copy ends the label properly.
    std::copy(std::begin(label), std::end(label), e.options.VolumeLabel);
    e.options.WriteMethod = VX_WRITE_METHOD_TAO;
    // 4 MB is eight steps of 512 KB, which the slider shows as position 8.
    e.options.CacheSize = 4 * 1024 * 1024;
    e.options.NCopies = 3;
    e.options.Bootable = 0;
    e.options.Finalize = 1;
    e.options.TestBurn = 0;
    e.options.UnderrunProtection = 1;
    e.options.EjectAfterBurn = 1;
    e.options.VerifyAfterBurn = 0;
    e.options.AutoErase = 0;
    e.options.RockRidgeFileSystem = 1;
    e.options.PadDataTracks = 0;
    e.options.JolietFileSystem = 255;  // this project has no Joliet
    e.compress.Compression = 1;
    e.compress.CompressionLevel = 6;
    e.compress.Encryption = 0;
    e.udf = UdfQuery();
    e.udf.Version = VX_UDF_250;
    e.udf.PartitionType = VX_UDF_SPARABLE;
    e.udf.IsAvchdDisc = 1;
    e.speeds = {{8.0f, 11080, {}}, {4.0f, 5540, {}}};
  }

  // Creates no project in the engine: the type reaches the pages only through the setup record.
  Pages Make(bool imageMode, int32_t projectType = VX_PROJECT_DATA) {
    return MakeSettingsPages(link_, PageSetup{imageMode, projectType}, owner_.get());
  }

  // Unlike a plain search, a missing page is a failure here, so the tests using it expect the page
  // to exist.
  SettingsPage* ByName(const Pages& pages, const char* name) {
    for (const auto& page : pages) {
      if (page->objectName() == QLatin1String(name)) return page;
    }
    ADD_FAILURE() << name;
    return nullptr;
  }

  VxDialogsTable table_ = fake::Table();
  EngineLink link_{table_};
  std::unique_ptr<QWidget> owner_;  // made once the application is
};

QStringList Names(const Pages& pages) {
  QStringList names;
  for (const auto& page : pages) names << page->objectName();
  return names;
}

TEST_F(SettingsPages, TheSheetsPagesAndTheirTitles) {
  const Pages all = Make(false);
  // The UDF page is there although the setup names a data project: with the fake, its answer to
  // the UDF query decides, as the refusals below show.
  EXPECT_EQ(Names(all), (QStringList{"medium", "burning", "general", "other", "udf"}));
  QStringList titles;
  for (const auto& page : all) titles << page->Title();
  EXPECT_EQ(titles, (QStringList{"T753", "T754", "T755", "T764", "T768"}));
  // Making the pages reads no values yet; that waits until a page is shown or EnsureLoaded is
  // called.
  for (const auto& page : all) EXPECT_FALSE(page->Loaded());

  // In image mode the last two pages are left out although the fake would answer both queries.
  EXPECT_EQ(Names(Make(true)), (QStringList{"medium", "burning", "general"}));
  fake::State().getCompressResult = VX_NOT_FOR_BURNER;
  EXPECT_EQ(Names(Make(false)), (QStringList{"medium", "burning", "general", "udf"}));
  // The refusal set for the compression is still in force, so now both pages are missing.
  fake::State().getUdfResult = VX_NOT_FOR_BURNER;
  EXPECT_EQ(Names(Make(false)), (QStringList{"medium", "burning", "general"}));
}

// A page never shown writes nothing, into the record or the engine.
TEST_F(SettingsPages, PagesNeverShownWriteNothing) {
  const Pages pages = Make(false);
  const PravikProjectOptions options = PageOptions(link_, false, pages);
  // Compares the whole record byte by byte, so a change in a field that no page shows would be
  // noticed too.
  EXPECT_EQ(std::memcmp(&options, &fake::State().options, sizeof options), 0);
  // A page that was not loaded reports success and sends nothing.
  for (const auto& page : pages) EXPECT_EQ(page->ApplyToEngine(), VX_OK);
  EXPECT_EQ(fake::State().compressSends, 0);
  EXPECT_TRUE(fake::State().udfSent.empty());
  // In image mode the record starts from the markers alone.
  const PravikProjectOptions image = PageOptions(link_, true, Make(true));
  // The fake's project has a name and three copies, so equality with the markers proves that
  // nothing of it was taken over.
  const PravikProjectOptions unchanged = UnchangedOptions();
  EXPECT_EQ(std::memcmp(&image, &unchanged, sizeof image), 0);
}

// Shown and changed: the user's values of the enabled controls, the engine's of the others.
TEST_F(SettingsPages, ShownPagesWriteTheirEnabledControls) {
  const Pages pages = Make(false);
  QTabWidget sheet;
  // Adding a page to the tab widget makes the widget its parent, so from here on the sheet deletes
  // the pages and not owner_.
  for (const auto& page : pages) sheet.addTab(page, page->Title());
  sheet.show();
  // Each page becomes visible in turn, which is what loads it; EnsureLoaded is deliberately not
  // called in this test.
  for (int i = 0; i < sheet.count(); ++i) sheet.setCurrentIndex(i);
  for (const auto& page : pages) EXPECT_TRUE(page->Loaded()) << page->objectName().toStdString();

  SettingsPage* medium = ByName(pages, "medium");
  SettingsPage* burning = ByName(pages, "burning");
  SettingsPage* general = ByName(pages, "general");
  // The caller's copies, not one.
  EXPECT_EQ(Find<QSpinBox>(medium, "copies")->value(), 3);
  EXPECT_EQ(Find<QLineEdit>(medium, "mediumName")->text(), "Holiday");
  EXPECT_EQ(Find<QSlider>(general, "cacheSize")->value(), 8);
  EXPECT_FALSE(Find<QCheckBox>(general, "joliet")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(general, "eject")->isChecked());

  Find<QLineEdit>(medium, "mediumName")->setText("Summer");
  Find<QCheckBox>(burning, "simulate")->setChecked(true);
  // The third entry of the list stands for DAO96, as the record checked below shows.
  Find<QComboBox>(burning, "writeMethod")->setCurrentIndex(2);
  Find<QCheckBox>(general, "joliet")->setChecked(true);  // disabled: not written
  Find<QCheckBox>(general, "eject")->setChecked(false);
  Find<QSlider>(general, "cacheSize")->setValue(1);

  const PravikProjectOptions options = PageOptions(link_, false, pages);
  EXPECT_EQ(QString::fromUtf16(options.VolumeLabel), "Summer");
  // The copies were not touched, but the control is enabled, so the 3 that was read is written
  // back.
  EXPECT_EQ(+options.NCopies, 3);
  EXPECT_EQ(+options.TestBurn, 1);
  EXPECT_EQ(+options.WriteMethod, VX_WRITE_METHOD_DAO96);
  EXPECT_EQ(+options.JolietFileSystem, 255);
  EXPECT_EQ(+options.EjectAfterBurn, 0);
  EXPECT_EQ(+options.CacheSize, 524288);
  EXPECT_EQ(+options.UnderrunProtection, 1);

  // Works on a copy, so the user's choices remain as collected. Three copies become one and the
  // simulation goes from 1 to 0; eject and verify were 0 before and must stay so.
  PravikProjectOptions run = options;
  ImageRecorderOverrides(run);
  EXPECT_EQ(+run.EjectAfterBurn, 0);
  EXPECT_EQ(+run.NCopies, 1);
  EXPECT_EQ(+run.TestBurn, 0);
  EXPECT_EQ(+run.VerifyAfterBurn, 0);
}

TEST_F(SettingsPages, ImageModeDisablesWhatAnImageDoesNotUse) {
  // Marked as unused before the pages load. Image mode must enable the control all the same, which
  // the last check shows.
  fake::State().options.Finalize = 255;
  const Pages pages = Make(true);
  // Loads the values without showing the pages.
  for (const auto& page : pages) page->EnsureLoaded();
  SettingsPage* medium = ByName(pages, "medium");
  SettingsPage* general = ByName(pages, "general");
  EXPECT_FALSE(Find<QLineEdit>(medium, "mediumName")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>(medium, "bootable")->isEnabled());
  for (const char* name : {"joliet", "rockRidge", "verify", "padDataTracks"}) {
    EXPECT_FALSE(Find<QCheckBox>(general, name)->isEnabled()) << name;
  }
  EXPECT_TRUE(Find<QCheckBox>(general, "eject")->isEnabled());
  EXPECT_TRUE(Find<QCheckBox>(ByName(pages, "burning"), "finalize")->isEnabled());
}

// The list asks the engine when it drops down; only the user's choice sets a speed.
TEST_F(SettingsPages, SpeedsWhenTheListDropsDown) {
  fake::State().burnSpeed = 11080;
  const Pages pages = Make(false);
  SettingsPage* burning = ByName(pages, "burning");
  burning->EnsureLoaded();
  auto* speed = Find<QComboBox>(burning, "speed");
  // Loading the page asks for no speeds: until the list is opened it holds the maximum alone.
  EXPECT_EQ(speed->count(), 1);
  EXPECT_EQ(speed->itemText(0), "T710");

  burning->show();
  // Opening the list is what reads the speeds. Closing it again leaves the entries in place for
  // the checks.
  speed->showPopup();
  speed->hidePopup();
  ASSERT_EQ(speed->count(), 3);
  EXPECT_EQ(speed->currentText(), "8.0x (11080 KB/s)");
  EXPECT_EQ(speed->itemText(2), "T710");
  // Filling the list and selecting the current speed in it must not count as a choice by the user.
  EXPECT_TRUE(fake::State().burnSpeedsSet.empty());
  // Qt emits this signal for a choice by the user and not for a change made by the program, so
  // emitting it stands for picking the second entry, 5540.
  emit speed->activated(1);
  EXPECT_EQ(fake::State().burnSpeedsSet, std::vector<int32_t>{5540});

  burning->ResetSpeeds();
  EXPECT_EQ(speed->count(), 1);
  EXPECT_EQ(speed->currentIndex(), 0);
  // Still the one speed from before: the reset changes the list and sends nothing.
  EXPECT_EQ(fake::State().burnSpeedsSet, std::vector<int32_t>{5540});
}

TEST_F(SettingsPages, OtherPageChecksThePasswordAndSends) {
  const Pages pages = Make(false);
  SettingsPage* other = ByName(pages, "other");
  other->EnsureLoaded();
  auto* compression = Find<QCheckBox>(other, "compression");
  auto* encryption = Find<QCheckBox>(other, "encryption");
  auto* level = Find<QSlider>(other, "compressionLevel");
  auto* password = Find<QLineEdit>(other, "password");
  auto* confirm = Find<QLineEdit>(other, "confirmPassword");
  EXPECT_TRUE(compression->isChecked());
  EXPECT_TRUE(level->isEnabled());
  EXPECT_EQ(level->value(), 6);
  // The level is reached by a label of its own (its Alt letter), named as the compression.
  auto* levelLabel = Find<QLabel>(other, "compressionLevelLabel");
  ASSERT_TRUE(levelLabel);
  // The buddy is the control that receives the focus when the label's shortcut is pressed.
  EXPECT_EQ(levelLabel->buddy(), level);
  EXPECT_EQ(levelLabel->text(), "T765");
  EXPECT_EQ(level->accessibleName(), "T765");
  EXPECT_FALSE(password->isEnabled());

  encryption->click();
  EXPECT_TRUE(password->isEnabled());
  EXPECT_TRUE(confirm->isEnabled());
  // Both fields are empty and so equal, yet the page refuses them: equality alone is not enough.
  EXPECT_EQ(other->ApplyToEngine(), kPasswordEmpty);
  password->setText("one");
  confirm->setText("two");
  EXPECT_EQ(other->ApplyToEngine(), kPasswordsDiffer);
  // Neither refused attempt got as far as the engine.
  EXPECT_EQ(fake::State().compressSends, 0);
  confirm->setText("one");
  compression->click();
  EXPECT_FALSE(level->isEnabled());
  // The engine's own refusal has to come back unchanged as the result of the page. The send is
  // counted all the same.
  fake::State().setCompressResult = VX_BUSY_BURNING;
  EXPECT_EQ(other->ApplyToEngine(), VX_BUSY_BURNING);
  EXPECT_EQ(fake::State().compressSends, 1);
  // The checkbox was clicked off after loading with 1, so the record must carry the new state.
  EXPECT_EQ(+fake::State().compressSent.Compression, 0);
  EXPECT_EQ(+fake::State().compressSent.Encryption, 1);
  EXPECT_EQ(fake::State().passwordSent, "one");
}

TEST_F(SettingsPages, UdfPageShowsWhatTheEngineKeeps) {
  const Pages bluRay = Make(false, VX_PROJECT_BLURAY);
  SettingsPage* udf = ByName(bluRay, "udf");
  udf->EnsureLoaded();
  auto* version = Find<QComboBox>(udf, "udfVersion");
  auto* partition = Find<QComboBox>(udf, "udfPartition");
  auto* streams = Find<QCheckBox>(udf, "writeStreams");
  auto* avchd = Find<QCheckBox>(udf, "avchd");
  EXPECT_EQ(version->currentText(), "2.50");
  // The list has the partition types in the order of their constants, so the index can be compared
  // with the constant directly.
  EXPECT_EQ(partition->currentIndex(), VX_UDF_SPARABLE);
  EXPECT_TRUE(avchd->isChecked());  // read from the engine, not left at its default
  EXPECT_TRUE(avchd->isEnabled());
  EXPECT_TRUE(streams->isEnabled());

  // 1.02 forces the physical partition and no streams; the page shows the engine's values.
  emit version->activated(0);
  // The choice goes to the engine immediately, as one record that covers version, partition and
  // streams together.
  ASSERT_EQ(fake::State().udfSent.size(), 1u);
  EXPECT_EQ(+fake::State().udfSent[0].Mask, 0x07u);
  EXPECT_EQ(version->currentText(), "1.02");
  EXPECT_EQ(partition->currentIndex(), VX_UDF_PHYSICAL);
  EXPECT_FALSE(partition->isEnabled());
  EXPECT_FALSE(streams->isEnabled());
  // A partition the engine refuses for 1.02: the refresh shows the physical one again.
  emit partition->activated(1);
  // The signal is emitted directly, so it arrives although the control is disabled.
  EXPECT_EQ(partition->currentIndex(), VX_UDF_PHYSICAL);

  avchd->click();
  // The latest record, because the version and partition changes above have been sent before it.
  EXPECT_EQ(+fake::State().udfSent.back().Mask, 0x08u);
  EXPECT_EQ(+fake::State().udfSent.back().IsAvchdDisc, 0);
  EXPECT_FALSE(avchd->isChecked());

  const Pages dvd = Make(false, VX_PROJECT_UDF_DVD);
  ByName(dvd, "udf")->EnsureLoaded();
  // The engine state is the same as for the Blu-ray pages; the project type alone disables the
  // control.
  EXPECT_FALSE(Find<QCheckBox>(ByName(dvd, "udf"), "avchd")->isEnabled());
}

// Every text a page shows is the engine's or its own: no key is left.
TEST_F(SettingsPages, NoKeyIsLeft) {
  // No option is refused here, so all five pages are made and examined.
  const Pages pages = Make(false, VX_PROJECT_BLURAY);
  for (const auto& page : pages) {
    page->EnsureLoaded();
    // The search goes through all levels below the page, so labels and buttons inside group boxes
    // are included.
    for (QWidget* child : page->findChildren<QWidget*>()) {
      QString text;
      if (auto* label = qobject_cast<QLabel*>(child)) text = label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
      // Two number signs mark a text key that was not replaced. Widgets without a text of their
      // own leave the string empty and pass.
      EXPECT_FALSE(text.contains("##")) << text.toStdString();
      // Only labels and buttons must have a text; for other widgets an empty string says nothing.
      if (qobject_cast<QLabel*>(child) || qobject_cast<QAbstractButton*>(child)) {
        EXPECT_FALSE(text.isEmpty()) << child->objectName().toStdString();
      }
    }
  }
}

}  // namespace
