// "Multiple devices" in the burn dialog: the user chooses two recorders in the multi-device
// dialog that the list's last entry opens, and one Start writes the project to both discs,
// once each.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <atomic>
#include <filesystem>
#include <string>

#include "engine/api/burn_helpers.h"
#include "engine/api/simulated_drives.h"
#include "engine/dialogs/dialog_robot.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;

const QString kBurn = QStringLiteral("burnDialog");
const QString kChoice = QStringLiteral("multiDevice");

std::atomic<int> jobsDone{0};
void CountJobDone(void*) { ++jobsDone; }

// The dialog is idle: Start can be pressed.
bool Idle() {
  auto* start = robot::Control<QAbstractButton>(kBurn, QStringLiteral("start"));
  return start && start->isVisible() && start->isEnabled();
}

class MultipleDevicesBurn : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = burntest::ScratchFolder("multiple-devices"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  static TMediumInfoData MediumIn(const char16_t* drive) {
    TMediumInfoData info{};
    EXPECT_EQ(DAGetMediumInformation(drive, &info), VX_OK);
    return info;
  }

  fs::path scratch_;
};

TEST_F(MultipleDevicesBurn, TwoChosenRecordersAreEachWrittenOnce) {
  Start({"dvd+r", "dvd+r"});
  const burntest::Tree tree = {{"readme.txt", std::string("Written to both discs.\n")},
                               {"data", std::nullopt},
                               {"data/noise.bin", burntest::Bytes(150000, 7)}};
  burntest::WriteTree(scratch_ / "source", tree);
  ASSERT_EQ(burntest::CompileFolder(scratch_ / "source"), VX_OK);
  jobsDone = 0;
  ASSERT_EQ(SetJobDoneEventCallback(&CountJobDone, nullptr), VX_OK);

  robot::DialogCall call([] { return BurnDialog(0, 1, 1, nullptr, nullptr); });
  ASSERT_TRUE(robot::WaitForWindow(kBurn, &call));
  const int entries = robot::OnGui(
      [] { return robot::Control<QComboBox>(kBurn, QStringLiteral("device"))->count(); });
  ASSERT_EQ(entries, 3);
  ASSERT_TRUE(robot::Choose(kBurn, QStringLiteral("device"), 2));
  ASSERT_TRUE(robot::WaitForWindow(kChoice, &call));
  ASSERT_TRUE(robot::Select(kChoice, QStringLiteral("devices"), 0, true));
  ASSERT_TRUE(robot::Select(kChoice, QStringLiteral("devices"), 1, true));
  ASSERT_TRUE(robot::Click(kChoice, QStringLiteral("ok")));
  ASSERT_TRUE(robot::WaitFor([] { return robot::Window(kChoice) == nullptr && Idle(); }, &call));
  // The list shows the choice, and no second choice opened of itself.
  EXPECT_EQ(robot::OnGui([] {
              return robot::Control<QComboBox>(kBurn, QStringLiteral("device"))->currentIndex();
            }),
            2);
  TDeviceList burning{};
  int32_t count = 0;
  ASSERT_EQ(GetBurnDevices(&burning, &count), VX_OK);
  ASSERT_EQ(count, 2);

  ASSERT_TRUE(robot::Click(kBurn, QStringLiteral("start")));
  ASSERT_TRUE(robot::WaitFor(Idle, &call))
      << robot::Text(kBurn, QStringLiteral("status")).toStdString();
  EXPECT_EQ(robot::Text(kBurn, QStringLiteral("status")),
            QLatin1Char('\n') + QString::fromStdU16String(burntest::TextOf(709)));
  EXPECT_TRUE(robot::Click(kBurn, QStringLiteral("exit")));
  EXPECT_EQ(call.Result(), VX_OK);

  EXPECT_EQ(jobsDone.load(), 1);
  for (const char* drive : {"a", "b"}) {
    SCOPED_TRACE(drive);
    burntest::ExpectImageHolds(fs::path(drives_.path()) / drive / "user.img", tree,
                               scratch_ / drive);
  }
  // Once each: one session of one track on either disc.
  for (const char16_t* drive : {u"D:", u"E:"}) {
    // Read by value: the record is packed, and a reference to its field may be misaligned.
    const TMediumInfoData info = MediumIn(drive);
    const int32_t lastSession = info.LastSession;
    const int32_t lastTrack = info.LastTrack;
    EXPECT_EQ(lastSession, 1);
    EXPECT_EQ(lastTrack, 1);
  }
}

}  // namespace
