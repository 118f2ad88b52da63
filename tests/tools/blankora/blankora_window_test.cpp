// The erasing tool's window over simulated recorders: an erase that empties a disc, the media
// it refuses, the eject after an erase, and the speed it erases at.
#include "blankora_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <optional>

#include "framework/settings.h"

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "recorder/disc_description.h"
#include "recorder/drive_panel.h"
#include "tools_test_support.h"

namespace blankora {
namespace {

using toolstest::RunUntil;

class BlankoraWindowTest : public ::testing::Test {
 protected:
  BlankoraWindowTest() {
    ::setenv("APPDATA", dir_.filePath(QStringLiteral("appdata")).toLocal8Bit().constData(), 1);
  }
  ~BlankoraWindowTest() override { ::unsetenv("APPDATA"); }

  std::unique_ptr<BlankoraWindow> Start() {
    auto window = std::make_unique<BlankoraWindow>(*context_);
    window->SetReportSink([this](const QString& text, bool error) {
      reports_.push_back({text, error});
    });
    bool started = false;
    QObject::connect(window.get(), &BlankoraWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }
  void MakeContext(const QByteArray& settings = {}) {
    toolstest::WriteFile(dir_.filePath(QStringLiteral("appdata/quillmere.ini")), settings);
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("blankora"), std::make_unique<framework::RecordingDesktop>(), dir_.path(),
        dir_.filePath(QStringLiteral("appdata/quillmere.ini")));
  }
  framework::RecordingDesktop& Desktop() {
    return static_cast<framework::RecordingDesktop&>(context_->Session());
  }

  QTemporaryDir dir_;
  std::unique_ptr<framework::ToolContext> context_;
  std::vector<std::pair<QString, bool>> reports_;
};

// A disc that held a session is empty after the erase, and the system was kept awake
// meanwhile.
TEST_F(BlankoraWindowTest, EraseEmptiesARewritableDisc) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+rw"));
  discfixtures::BurnSmallSession();
  MakeContext();
  auto window = Start();
  window->Erase();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], (std::pair<QString, bool>{"Disc erased successfully.", false}));
  EXPECT_TRUE(Desktop().Calls().contains(QStringLiteral("KeepAwake 1")));
  EXPECT_FALSE(Desktop().Awake());

  const auto disc = recorder::ReadDisc(window->Sdk());
  ASSERT_FALSE(disc.noDisc);
  recorder::SdkDiscSource source2(window->Sdk());
  const auto description = recorder::DescribeDisc(disc.medium, false, source2);
  EXPECT_EQ(description.rows[1].second, QStringLiteral("Empty disc"));
}

TEST_F(BlankoraWindowTest, RefusesWhatCannotBeErasedAndAnEmptyDrive) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  drives.Add(QStringLiteral("b"), QStringLiteral("none"));
  drives.Add(QStringLiteral("c"), QStringLiteral("dvd-ram"));
  MakeContext();
  auto window = Start();
  window->Erase();
  for (int slot : {2, 3}) {
    window->Drives().ChooseDrive(slot);
    window->Refresh();
    window->Erase();
  }
  const std::vector<std::pair<QString, bool>> expected = {{"The disc is not erasable.", true},
                                                          {"There is no disc in the drive.", true},
                                                          {"The disc is not erasable.", true}};
  EXPECT_EQ(reports_, expected);
  EXPECT_FALSE(Desktop().Calls().contains(QStringLiteral("KeepAwake 1")));
}

// A full format with the eject ticked, and the system left to sleep as the settings say.
TEST_F(BlankoraWindowTest, FormatsAndEjectsWithoutKeepingAwake) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"));
  MakeContext("[Quillmere]\nSleep=0\n");
  auto window = Start();
  window->EjectAfterErase().setChecked(true);
  window->FullFormat().setChecked(true);
  window->Erase();
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_FALSE(reports_[0].second) << reports_[0].first.toStdString();
  EXPECT_FALSE(Desktop().Calls().contains(QStringLiteral("KeepAwake 1")));
}

// With "Eject disc after erase" the tray opens once the erase form has gone and before the
// result is told, after a failed erase as well; without it the disc stays in.
TEST_F(BlankoraWindowTest, TheTrayOpensBeforeTheResultAlsoAfterAFailure) {
  struct Case {
    const char* name;
    QString faults;
    bool eject;
    bool failed;
  };
  const Case cases[] = {{"erased", {}, true, false},
                        {"failed", QStringLiteral("blank_error = true"), true, true},
                        {"kept in", {}, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolstest::SimulatedDrives drives;
    drives.Add(QStringLiteral("a"), QStringLiteral("cd-rw"), c.faults);
    MakeContext();
    reports_.clear();
    auto window = Start();
    std::optional<bool> openWhenTold;
    window->SetReportSink([&](const QString& text, bool error) {
      reports_.push_back({text, error});
      openWhenTold = recorder::ReadDisc(window->Sdk()).noDisc;
    });
    window->EjectAfterErase().setChecked(c.eject);
    window->Erase();
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].second, c.failed) << reports_[0].first.toStdString();
    ASSERT_TRUE(openWhenTold.has_value());
    EXPECT_EQ(*openWhenTold, c.eject);
  }
}

// The two switches it reads; a value that is no number is the default.
TEST(BlankoraSettingsTest, ReadsLowSpeedAndSleepWithTheirDefaults) {
  QTemporaryDir dir;
  struct Case {
    QByteArray file;
    bool lowSpeed, keepAwake;
  };
  const Case cases[] = {{"", false, true},
                        {"[Quillmere]\nLowSpeed=1\nSleep=0\n", true, false},
                        {"[Quillmere]\nLowSpeed=yes\nSleep=off\n", false, true}};
  for (const Case& c : cases) {
    const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
    toolstest::WriteFile(path, c.file);
    const auto settings = BlankoraSettings::Load(framework::Settings(path));
    EXPECT_EQ(settings.lowSpeed, c.lowSpeed) << c.file.toStdString();
    EXPECT_EQ(settings.keepAwake, c.keepAwake) << c.file.toStdString();
  }
}

}  // namespace
}  // namespace blankora
