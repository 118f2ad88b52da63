// The settings pages over the engine itself, with a simulated recorder: what the fake engine of
// the other tests stands for, the engine does.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <memory>

#include "dialogs/engine_link.h"
#include "dialogs/settings_pages.h"
#include "dialogs/speed_list.h"
#include "engine/api/simulated_drives.h"

namespace {

using namespace dialogs;

// Builds the table the dialogs call through from the engine's real functions, in place of the fake
// one. The empty braces zero whatever is not assigned below.
VxDialogsTable EngineTable() {
  VxDialogsTable table{};
  table.version = VX_DIALOGS_TABLE_VERSION;
  table.size = sizeof table;
// Applied to each name in the export list, this assigns the global function to the table member of
// the same name, so a new entry in the list is filled in here without another line.
#define VX_TABLE_EXPORT(name) table.name = ::name;
  VX_DIALOGS_ENGINE_EXPORTS(VX_TABLE_EXPORT)
#undef VX_TABLE_EXPORT
  return table;
}

// Runs the pages against the real engine with one simulated recorder, chosen as the burning device
// before each test begins.
class PagesOverTheEngine : public simdrives::WithDrives<> {
 protected:
  void SetUp() override {
    owner_ = std::make_unique<QWidget>();
    Start({"dvd-r"});
    const QStringList devices = link_.Devices(true);
    ASSERT_EQ(devices.size(), 1);
    ASSERT_EQ(SetBurnDevice(ToVx(devices[0]).c_str()), VX_OK);
  }
  void TearDown() override {
    // The widgets go first, while the simulated drives they were built over still exist.
    owner_.reset();
    simdrives::WithDrives<>::TearDown();
  }

  // The project has to exist before the pages are made, because the engine's answers for it decide
  // which pages there are.
  std::vector<SettingsPage*> Make(int32_t projectType) {
    EXPECT_EQ(CreateProject(projectType, -1), VX_OK);
    return MakeSettingsPages(link_, PageSetup{false, projectType}, owner_.get());
  }

  // Gives null for a page that is not there without reporting a failure, so a test can also check
  // that a page is missing.
  static SettingsPage* ByName(const std::vector<SettingsPage*>& pages, const char* name) {
    for (SettingsPage* page : pages) {
      if (page->objectName() == QLatin1String(name)) return page;
    }
    return nullptr;
  }

  VxDialogsTable table_ = EngineTable();
  EngineLink link_{table_};
  std::unique_ptr<QWidget> owner_;
};

TEST_F(PagesOverTheEngine, ADataProjectKeepsItsCopiesAndTakesTheUsersName) {
  const std::vector<SettingsPage*> pages = Make(VX_PROJECT_DATA);
  EXPECT_TRUE(ByName(pages, "other"));
  EXPECT_FALSE(ByName(pages, "udf"));
  PravikProjectOptions options = UnchangedOptions();
  ASSERT_EQ(GetOptions(&options), VX_OK);
  // Set in the engine before the page loads, so the 4 seen in the control must have been read from
  // there.
  options.NCopies = 4;
  ASSERT_EQ(SetOptions(&options), VX_OK);

  SettingsPage* medium = ByName(pages, "medium");
  medium->EnsureLoaded();
  EXPECT_EQ(medium->findChild<QSpinBox*>("copies")->value(), 4);
  medium->findChild<QLineEdit*>("mediumName")->setText("Summer");
  // Only collects the values into a record; the engine has them after SetOptions.
  const PravikProjectOptions chosen = PageOptions(link_, false, pages);
  ASSERT_EQ(SetOptions(&chosen), VX_OK);
  // Read back, so the checks below see what the engine kept and not what was sent.
  ASSERT_EQ(GetOptions(&options), VX_OK);
  EXPECT_EQ(QString::fromUtf16(options.VolumeLabel), "Summer");
  EXPECT_EQ(+options.NCopies, 4);

  SettingsPage* other = ByName(pages, "other");
  other->EnsureLoaded();
  other->findChild<QCheckBox*>("encryption")->click();
  other->findChild<QLineEdit*>("password")->setText("k\u00e4se");
  other->findChild<QLineEdit*>("confirmPassword")->setText("k\u00e4se");
  // The password holds a letter outside ASCII, so its conversion is put to the engine as well.
  EXPECT_EQ(other->ApplyToEngine(), VX_OK);
  TCompressEncryptData data{};
  ASSERT_EQ(GetCompressEncrypt(&data), VX_OK);
  EXPECT_EQ(+data.Encryption, 1);
}

TEST_F(PagesOverTheEngine, ABluRayProjectShowsItsUdfOptions) {
  // Make is not used here, because the AVCHD flag must be set between creating the project and
  // making the pages.
  ASSERT_EQ(CreateProject(VX_PROJECT_BLURAY, -1), VX_OK);
  TUDFOptionsExData avchd{};
  avchd.Size = sizeof avchd;
  avchd.Mask = VX_UDF_MASK_IS_AVCHD_DISC;
  avchd.IsAvchdDisc = 1;
  ASSERT_EQ(SetUDFOptionsEx(&avchd), VX_OK);
  const std::vector<SettingsPage*> pages =
      MakeSettingsPages(link_, PageSetup{false, VX_PROJECT_BLURAY}, owner_.get());
  SettingsPage* udf = ByName(pages, "udf");
  ASSERT_TRUE(udf);
  udf->EnsureLoaded();
  auto* box = udf->findChild<QCheckBox*>("avchd");
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(box->isEnabled());
  auto* version = udf->findChild<QComboBox*>("udfVersion");
  const QString before = version->currentText();
  // A Blu-ray disc takes no revision below 2.50: the page shows the one the engine kept.
  emit version->activated(0);
  EXPECT_EQ(version->currentText(), before);
  // A click takes effect in the engine at once; ApplyToEngine is not called before the value is
  // read back.
  box->click();
  TUDFOptionsExData read{};
  read.Size = sizeof read;
  read.Mask = VX_UDF_MASK_IS_AVCHD_DISC;
  ASSERT_EQ(GetUDFOptionsEx(&read), VX_OK);
  EXPECT_EQ(+read.IsAvchdDisc, 0);
}

// The recorder's speeds, fastest first, then "max."; the speed chosen is the one listed.
TEST_F(PagesOverTheEngine, TheRecordersSpeeds) {
  const SpeedChoice choice = ReadSpeeds(link_);
  // At least two speeds and the maximum, so the loop below compares at least one pair and the
  // index of the slowest is valid.
  ASSERT_GE(choice.items.size(), 3);
  const qsizetype maximum = choice.items.size() - 1;
  EXPECT_EQ(choice.items[maximum].kbps, 0);
  for (qsizetype i = 1; i < maximum; ++i) {
    EXPECT_GT(choice.items[i - 1].kbps, choice.items[i].kbps);
  }
  const int32_t slowest = choice.items[maximum - 1].kbps;
  ASSERT_EQ(SetBurnSpeed(-1, slowest), VX_OK);
  const SpeedChoice again = ReadSpeeds(link_);
  // The slowest speed cannot be confused with the fallback, since the maximum has the speed 0.
  EXPECT_EQ(again.items[again.selected].kbps, slowest);
}

}  // namespace
