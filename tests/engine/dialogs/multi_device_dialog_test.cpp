// The multi-device dialog against a table of plain functions: which recorders it shows
// selected, when OK can be had, what OK changes and what Exit leaves alone, and a change the
// engine refuses.
#include <gtest/gtest.h>

#include <QPushButton>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "engine/dialogs/dialog_robot.h"
#include "engine/dialogs/fake_table.h"

namespace {

using Names = std::vector<std::u16string>;

const std::u16string kD = u"D:  [1;0;0] SIM DVD 1.0";
const std::u16string kE = u"E:  [1;1;0] SIM DVD 1.0";
const std::u16string kF = u"F:  [1;2;0] SIM DVD 1.0";
const QString kWindow = QStringLiteral("multiDevice");

// The selection of the list, entry by entry.
std::vector<bool> Selection() { return robot::Selection(kWindow, QStringLiteral("devices")); }

void Select(int row, bool on) {
  EXPECT_TRUE(robot::Select(kWindow, QStringLiteral("devices"), row, on));
}

bool OkEnabled() {
  return robot::OnGui([] {
    auto* ok = robot::Control<QPushButton>(kWindow, QStringLiteral("ok"));
    return ok && ok->isEnabled();
  });
}

class MultiDeviceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { faketable::Reset(); }

  // Opens the dialog on a thread of its own, and waits for its window.
  std::unique_ptr<robot::DialogCall> Open() {
    auto call = std::make_unique<robot::DialogCall>(
        [this] { return dialogs::RunMultiDeviceDialog(table_); });
    EXPECT_TRUE(robot::WaitForWindow(kWindow, call.get()));
    return call;
  }

  const VxDialogsTable table_ = faketable::Table();
};

TEST_F(MultiDeviceDialogTest, TheBurnDevicesStartSelectedAndOkNeedsOne) {
  faketable::SetDevices({kD, kE, kF}, {kF, kD});
  auto call = Open();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(OkEnabled());
  Select(0, false);
  Select(2, false);
  EXPECT_FALSE(OkEnabled());
  EXPECT_FALSE(robot::Click(kWindow, QStringLiteral("ok")));
  Select(1, true);
  EXPECT_TRUE(OkEnabled());
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("ok")));
  EXPECT_EQ(call->Result(), VX_OK);
  // Added first, then the others removed: the set is never empty on the way.
  EXPECT_EQ(faketable::Changes(), (Names{u"+" + kE, u"-" + kD, u"-" + kF}));
  EXPECT_EQ(faketable::BurnDevices(), (Names{kE}));
}

TEST_F(MultiDeviceDialogTest, WithNoBurnDeviceListedOkWaitsForAChoice) {
  faketable::SetDevices({kD, kE}, {u""});
  auto call = Open();
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false}));
  EXPECT_FALSE(OkEnabled());
  EXPECT_TRUE(robot::Close(kWindow));
  EXPECT_EQ(call->Result(), VX_ABORTED_BY_USER);
}

// However the dialog is left other than by OK, it answers 138 and changes nothing, even what
// the user changed in the list.
TEST_F(MultiDeviceDialogTest, LeavingWithoutOkChangesNothing) {
  const std::pair<const char*, std::function<bool()>> ways[] = {
      {"Exit", [] { return robot::Click(kWindow, QStringLiteral("exit")); }},
      {"Esc", [] { return robot::PressEscape(kWindow); }},
      {"close box", [] { return robot::Close(kWindow); }},
  };
  for (const auto& [way, leave] : ways) {
    SCOPED_TRACE(way);
    faketable::Reset();
    faketable::SetDevices({kD, kE}, {kD});
    auto call = Open();
    Select(1, true);
    EXPECT_TRUE(leave());
    EXPECT_EQ(call->Result(), VX_ABORTED_BY_USER);
    EXPECT_TRUE(faketable::Changes().empty());
    EXPECT_EQ(faketable::BurnDevices(), (Names{kD}));
  }
}

// A change the engine refuses (a job runs) is shown, the other changes are made, and the call
// answers the refusal instead of success.
TEST_F(MultiDeviceDialogTest, ARefusedChangeIsShownAndAnswered) {
  faketable::SetDevices({kD, kE, kF}, {kD});
  faketable::Refuse(kE, VX_BUSY_BURNING);
  faketable::SetText(VX_BUSY_BURNING, u"A burn is running.");
  auto call = Open();
  Select(1, true);
  Select(2, true);
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("ok")));
  ASSERT_TRUE(robot::WaitForMessageBox(call.get()));
  const QString shown = robot::OnGui([] { return robot::ShownMessageBox()->text(); });
  EXPECT_TRUE(shown.contains(QString::fromStdU16String(kE))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("A burn is running."))) << shown.toStdString();
  EXPECT_FALSE(call->Ended());
  EXPECT_TRUE(robot::Answer(QMessageBox::Ok));
  EXPECT_EQ(call->Result(), VX_BUSY_BURNING);
  EXPECT_EQ(faketable::BurnDevices(), (Names{kD, kF}));
}

}  // namespace
