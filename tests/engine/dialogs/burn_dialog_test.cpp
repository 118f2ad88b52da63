// The burn dialog as a caller of the C interface opens it: the real library over simulated
// drives, BurnDialog called on a thread of the test, and a robot working the window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "../api/burn_helpers.h"
#include "../api/simulated_drives.h"
#include "burn_robot.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;
using burntest::Tree;

// The callbacks of the program that opens the dialog: each counts its calls, and JobDone can
// be waited for.
class CallerEvents {
 public:
  void Register() {
    SetJobDoneEventCallback(&CallerEvents::OnJobDone, this);
    SetBurnDoneEventCallback(&CallerEvents::OnBurnDone, this);
    SetProcessEventCallback(&CallerEvents::OnProcess, this);
  }
  // The registered callbacks are still ours, with our user data.
  void ExpectRegistered() {
    void* data = nullptr;
    EXPECT_EQ(GetJobDoneEventCallback(&data), &CallerEvents::OnJobDone);
    EXPECT_EQ(data, this);
    data = nullptr;
    EXPECT_EQ(GetBurnDoneEventCallback(&data), &CallerEvents::OnBurnDone);
    EXPECT_EQ(data, this);
    data = nullptr;
    EXPECT_EQ(GetProcessEventCallback(&data), &CallerEvents::OnProcess);
    EXPECT_EQ(data, this);
  }
  int JobsDone() {
    std::lock_guard lock(mutex_);
    return jobsDone_;
  }
  std::vector<std::u16string> BurnDoneTexts() {
    std::lock_guard lock(mutex_);
    return burnDone_;
  }
  bool ProcessSeen() {
    std::lock_guard lock(mutex_);
    return process_ > 0;
  }

 private:
  static void OnJobDone(void* self) {
    auto& events = *static_cast<CallerEvents*>(self);
    std::lock_guard lock(events.mutex_);
    ++events.jobsDone_;
  }
  static void OnBurnDone(const vx_char* text, void* self) {
    auto& events = *static_cast<CallerEvents*>(self);
    std::lock_guard lock(events.mutex_);
    events.burnDone_.emplace_back(text ? text : u"");
  }
  static void OnProcess(float, float, float, double, double, void* self) {
    auto& events = *static_cast<CallerEvents*>(self);
    std::lock_guard lock(events.mutex_);
    ++events.process_;
  }

  std::mutex mutex_;
  int jobsDone_ = 0;
  int process_ = 0;
  std::vector<std::u16string> burnDone_;
};

// BurnDialog on a thread of its own, joined by Result.
class DialogCall {
 public:
  explicit DialogCall(std::function<VxResult()> call)
      : thread_([this, call] { result_ = call(); }) {}
  ~DialogCall() {
    if (thread_.joinable()) thread_.join();
  }
  VxResult Result() {
    thread_.join();
    return result_;
  }

 private:
  VxResult result_ = -1;
  std::thread thread_;
};

QString StatusText() { return robot::Find<QLabel>("burnDialog", "status")->text(); }

QString EngineText(int32_t id) { return QString::fromStdU16String(burntest::TextOf(id)); }

// Waits until the dialog is idle again after a run: Start can be pressed.
bool WaitIdle() {
  return robot::WaitUntil(
      [] {
        auto* start = robot::Find<QAbstractButton>("burnDialog", "start");
        return start && start->isVisible() && start->isEnabled();
      },
      "the dialog idle");
}

class BurnDialogRobot : public simdrives::WithDrives<> {
 protected:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    scratch_ = burntest::ScratchFolder("dialog");
  }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  // A data compilation of a small tree, which the disc must hold afterwards.
  Tree Compile(const std::function<void(PravikProjectOptions&)>& adjust = {}) {
    const Tree tree = {{"readme.txt", std::string("The burn dialog wrote this.\n")},
                       {"data", std::nullopt},
                       {"data/noise.bin", burntest::Bytes(100000, 3)}};
    burntest::WriteTree(scratch_ / "source", tree);
    EXPECT_EQ(burntest::CompileFolder(scratch_ / "source", adjust), VX_OK);
    return tree;
  }
  fs::path UserImage(const char* drive = "a") const {
    return fs::path(drives_.path()) / drive / "user.img";
  }

  fs::path scratch_;
};

TEST_F(BurnDialogRobot, BurnsTheProjectToADvdPlusRAndGivesTheCallbacksBack) {
  Start({"dvd+r"});
  const Tree tree = Compile();
  CallerEvents caller;
  caller.Register();

  DialogCall call([] { return BurnDialog(0, 1, 1, nullptr, nullptr); });
  ASSERT_TRUE(robot::Click("burnDialog", "start"));
  ASSERT_TRUE(robot::WaitUntil([&] { return caller.JobsDone() == 1; }, "the job's end"));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(robot::OnGui(StatusText), "\n" + EngineText(709));
  ASSERT_TRUE(robot::Click("burnDialog", "exit"));
  EXPECT_EQ(call.Result(), VX_OK);

  // The caller heard the job as though the dialog were not there, and has its callbacks back.
  EXPECT_EQ(caller.BurnDoneTexts(), std::vector<std::u16string>{u""});
  EXPECT_TRUE(caller.ProcessSeen());
  caller.ExpectRegistered();
  burntest::ExpectImageHolds(UserImage(), tree, scratch_);
}

}  // namespace
