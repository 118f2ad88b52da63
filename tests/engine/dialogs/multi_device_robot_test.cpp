// The multi-device dialog as a caller gets it: through its export, over two simulated
// recorders, while the robot chooses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "engine/api/burn_helpers.h"
#include "engine/api/simulated_drives.h"
#include "engine/dialogs/dialog_robot.h"
#include "vxdata.h"

namespace {

// Both windows of the two-caller test carry this one object name, so the name alone can't tell
// them apart.
const QString kWindow = QStringLiteral("multiDevice");

QString EngineText(int32_t id) { return QString::fromStdU16String(burntest::TextOf(id)); }

// Copies only the first count entries into strings of their own, so the result outlives the local
// list it was read from.
std::vector<std::u16string> Names(const TDeviceList& list, int32_t count) {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(list.Names[i]);
  return names;
}

std::vector<std::u16string> Recorders() {
  TDeviceList list{};
  int32_t count = 0;
  EXPECT_EQ(GetDevices(&list, &count, 1), VX_OK);
  return Names(list, count);
}

std::vector<std::u16string> BurnDevices() {
  TDeviceList list{};
  int32_t count = 0;
  EXPECT_EQ(GetBurnDevices(&list, &count), VX_OK);
  return Names(list, count);
}

std::vector<bool> Selection() { return robot::Selection(kWindow, QStringLiteral("devices")); }

void Select(int row, bool on) {
  EXPECT_TRUE(robot::Select(kWindow, QStringLiteral("devices"), row, on));
}

using MultiDeviceRobot = simdrives::WithDrives<>;

TEST_F(MultiDeviceRobot, OkMakesTheChosenRecordersTheBurnDevicesAndExitLeavesThem) {
  Start({"dvd+r", "cd-rw"});
  const auto recorders = Recorders();
  ASSERT_EQ(recorders.size(), 2u);
  // Only the first recorder is a burn device at the start, which is why the dialog's list is
  // expected as {true, false} below.
  ASSERT_EQ(BurnDevices(), (std::vector<std::u16string>{recorders[0]}));
  {
    // The block ends this call before the second dialog opens under the same window name.
    robot::DialogCall call([] { return MultiDeviceDialog(); });
    ASSERT_TRUE(robot::WaitForWindow(kWindow, &call));
    EXPECT_EQ(robot::OnGui([] { return robot::Window(kWindow)->windowTitle(); }), EngineText(772));
    EXPECT_EQ(robot::OnGui([] {
                // Qt keeps the shortcut marker '&' in a button's text; it is removed before
                // comparing with the engine's text.
                return robot::Control<QPushButton>(kWindow, QStringLiteral("exit"))
                    ->text()
                    .remove(QLatin1Char('&'));
              }),
              EngineText(737));
    EXPECT_EQ(robot::FrameFaults(kWindow, Qt::ApplicationModal), QStringList());
    EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
    // Row 0 stays selected, so OK has to yield both recorders, in the order the engine lists them.
    Select(1, true);
    EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("ok")));
    EXPECT_EQ(call.Result(), VX_OK);
  }
  EXPECT_EQ(BurnDevices(), recorders);
  {
    // Both start selected now; what the user changes before Exit is not made.
    robot::DialogCall call([] { return MultiDeviceDialog(); });
    ASSERT_TRUE(robot::WaitForWindow(kWindow, &call));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
    // Were this change made, only the second recorder would be left, and the last check would
    // fail.
    Select(0, false);
    EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
    EXPECT_EQ(call.Result(), VX_ABORTED_BY_USER);
  }
  EXPECT_EQ(BurnDevices(), recorders);
}

// Two callers on two threads, neither the main one: both windows are open at once, and each
// call ends with its own window's answer.
TEST_F(MultiDeviceRobot, TwoCallersOnTwoThreadsEachGetTheirOwnWindow) {
  Start({"dvd+r", "cd-rw"});
  const auto recorders = Recorders();
  ASSERT_EQ(recorders.size(), 2u);
  robot::DialogCall first([] { return MultiDeviceDialog(); });
  robot::DialogCall second([] { return MultiDeviceDialog(); });
  const auto shown = [] {
    int windows = 0;
    // Adds one for each window that is visible and has the name; a hidden one doesn't count.
    for (QWidget* window : QApplication::topLevelWidgets())
      windows += window->objectName() == kWindow && window->isVisible();
    return windows;
  };
  // Both windows must be up before either is answered, or the calls might merely run one after the
  // other.
  ASSERT_TRUE(robot::WaitFor([&] { return shown() == 2; }));
  // One takes both recorders, the other leaves; whichever window comes first.
  Select(1, true);
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("ok")));
  // Waits until the accepted window is gone, so that the Exit click can only reach the other one.
  ASSERT_TRUE(robot::WaitFor([&] { return shown() == 1; }));
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  // Which caller got which window is not fixed, so the answers are counted instead of matched to
  // first and second: one VX_OK and one VX_ABORTED_BY_USER.
  const int32_t answers[] = {first.Result(), second.Result()};
  EXPECT_EQ(std::count(std::begin(answers), std::end(answers), VX_OK), 1);
  EXPECT_EQ(std::count(std::begin(answers), std::end(answers), VX_ABORTED_BY_USER), 1);
  // The window left by Exit must not undo what OK set in the other.
  EXPECT_EQ(BurnDevices(), recorders);
}

}  // namespace
