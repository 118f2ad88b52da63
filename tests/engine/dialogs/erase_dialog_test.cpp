// The erase dialog against a table of plain functions: an erase whose engine goes away before
// it has ended, so that its end never comes.
#include <gtest/gtest.h>

#include <QPushButton>
#include <atomic>

#include "dialogs/dialogs.h"
#include "engine/dialogs/dialog_robot.h"
#include "engine/dialogs/fake_table.h"

namespace {

const QString kWindow = QStringLiteral("erase");

// Whether the engine is there: without it every call on the engine answers VX_NOT_ALLOWED.
std::atomic<bool> engineThere{true};

// An erase that starts, while the engine is there, and never reports its end.
VxResult Erase(int32_t, int32_t) { return VX_OK; }
VxResult GetProjectType(int32_t* type) {
  *type = 0;
  return engineThere ? VX_OK : VX_NOT_ALLOWED;
}

TEST(EraseDialog, ClosesOnceTheEngineOfARunningEraseHasGone) {
  faketable::Reset();
  faketable::SetDevices({u"D:  [1;0;0] SIM CD 1.0"}, {u"D:  [1;0;0] SIM CD 1.0"});
  VxDialogsTable table = faketable::Table();
  table.Erase = &Erase;
  table.GetProjectType = &GetProjectType;
  const VxDialogRequest request{};
  robot::DialogCall call([&] { return dialogs::RunEraseDialog(table, request); });
  ASSERT_TRUE(robot::WaitForWindow(kWindow, &call));
  ASSERT_TRUE(robot::Click(kWindow, QStringLiteral("fast")));
  // Once the start has been answered, the run waits for its end: closing is refused.
  ASSERT_TRUE(robot::WaitFor([] {
    auto* exit = robot::Control<QPushButton>(kWindow, QStringLiteral("exit"));
    return exit && !exit->isEnabled() && robot::Window(kWindow)->close() == false;
  }));
  EXPECT_NE(robot::Window(kWindow), nullptr);
  engineThere = false;
  EXPECT_TRUE(robot::Close(kWindow));
  EXPECT_EQ(call.Result(), VX_OK);
}

}  // namespace
