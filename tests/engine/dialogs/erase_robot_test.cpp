// The erase dialog as a caller gets it: through its export, over simulated recorders, while the
// robot erases.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <tuple>

#include "engine/api/simulated_drives.h"
#include "engine/dialogs/dialog_robot.h"
#include "vxdata.h"

namespace {

const QString kWindow = QStringLiteral("erase");

QString EngineText(int32_t id) {
  vx_char buffer[512] = {};
  int32_t length = 512;
  EXPECT_EQ(GetText(id, buffer, &length), VX_OK);
  return QString::fromUtf16(buffer, length);
}

// The status line as it shows the engine's text `id` on its second line.
QString Shown(const QString& text) { return QLatin1Char('\n') + text; }

bool Enabled(const QString& control) {
  return robot::OnGui([control] {
    auto* widget = robot::Control<QWidget>(kWindow, control);
    return widget && widget->isEnabled();
  });
}

// Waits for the run's end: the Exit button back.
bool WaitForTheEnd(const robot::DialogCall& call) {
  return robot::WaitFor(
      [] {
        auto* exit = robot::Control<QPushButton>(kWindow, QStringLiteral("exit"));
        return exit && exit->isEnabled();
      },
      &call);
}

class EraseRobot : public simdrives::WithDrives<> {
 protected:
  // A CD-RW that holds a closed session of `blocks` blocks, with the faults `faults` (ini
  // lines of [faults]).
  void StartWithWrittenCdRw(const std::string& faults = {}) {
    const std::string folder = drives_.path() + "/a";
    std::filesystem::create_directories(folder);
    {
      std::ofstream image(folder + "/data.iso");
      image << std::string(300 * 2048, '\1');
    }
    drives_.Add("a", "[disc]\ntype = cd-rw\nimage = data.iso\n" +
                         (faults.empty() ? std::string() : "[faults]\n" + faults + "\n"));
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  }

  static uint32_t MediumStatus() {
    TMediumInfoData info{};
    EXPECT_EQ(GetMediumInformation(-1, &info), VX_OK);
    return info.MediumStatus;
  }

  // Opens the dialog; sets its eject box and presses `button` in one step, so that nothing of
  // the run comes between.
  std::unique_ptr<robot::DialogCall> OpenAndPress(const char* button, bool eject) {
    auto call = std::make_unique<robot::DialogCall>([] { return EraseDialog(nullptr); });
    EXPECT_TRUE(robot::WaitForWindow(kWindow, call.get()));
    EXPECT_TRUE(robot::OnGui([button, eject] {
      auto* box = robot::Control<QCheckBox>(kWindow, QStringLiteral("eject"));
      auto* press = robot::Control<QPushButton>(kWindow, QString::fromLatin1(button));
      if (!box || !press || !box->isChecked()) return false;
      box->setChecked(eject);
      press->click();
      return true;
    }));
    return call;
  }
};

TEST_F(EraseRobot, ACdRwWithDataIsBlankAfterwardsAndStaysInWithoutEject) {
  StartWithWrittenCdRw();
  ASSERT_EQ(MediumStatus(), static_cast<uint32_t>(VX_MEDIUM_STATUS_COMPLETE));
  auto call = OpenAndPress("fast", false);
  EXPECT_EQ(robot::OnGui([] { return robot::Window(kWindow)->windowTitle(); }), EngineText(730));
  ASSERT_TRUE(WaitForTheEnd(*call));
  EXPECT_EQ(robot::Text(kWindow, QStringLiteral("status")), Shown(EngineText(709)));
  EXPECT_EQ(robot::OnGui([] {
              return robot::Control<QProgressBar>(kWindow, QStringLiteral("progress"))->value();
            }),
            0);
  // Opened without a parent, it holds the whole application.
  EXPECT_EQ(robot::FrameFaults(kWindow, Qt::ApplicationModal), QStringList());
  for (const char* control : {"device", "fast", "complete", "eject", "rescan"}) {
    EXPECT_TRUE(Enabled(QString::fromLatin1(control))) << control;
  }
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  EXPECT_EQ(call->Result(), VX_OK);
  // The tray stayed closed: the disc is there, and blank.
  EXPECT_EQ(MediumStatus(), static_cast<uint32_t>(VX_MEDIUM_STATUS_EMPTY));
}

TEST_F(EraseRobot, WithEjectTheDiscComesOut) {
  StartWithWrittenCdRw();
  auto call = OpenAndPress("complete", true);
  ASSERT_TRUE(WaitForTheEnd(*call));
  EXPECT_EQ(robot::Text(kWindow, QStringLiteral("status")), Shown(EngineText(709)));
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  EXPECT_EQ(call->Result(), VX_OK);
  TMediumInfoData info{};
  EXPECT_NE(GetMediumInformation(-1, &info), VX_OK);
}

// The error text of the erase's end, as the caller's own callback hears it: the dialog hands
// each event to the caller's callback before its own.
struct CaughtEnd {
  std::mutex lock;
  QString errorText;
  static void Heard(const vx_char* errorText, void* userData) {
    auto* caught = static_cast<CaughtEnd*>(userData);
    std::lock_guard hold(caught->lock);
    caught->errorText = QString::fromUtf16(errorText);
  }
  QString Text() {
    std::lock_guard hold(lock);
    return errorText;
  }
};

// The erase's failure, which its end reports, stays in the status line: the start's "Erasing"
// never comes after it.
TEST_F(EraseRobot, AFailedEraseLeavesItsErrorInTheStatus) {
  StartWithWrittenCdRw("blank_error = true");
  CaughtEnd caught;
  ASSERT_EQ(SetEraseDoneEventCallback(&CaughtEnd::Heard, &caught), VX_OK);
  auto call = OpenAndPress("fast", false);
  ASSERT_TRUE(WaitForTheEnd(*call));
  ASSERT_FALSE(caught.Text().isEmpty());
  EXPECT_EQ(robot::Text(kWindow, QStringLiteral("status")), Shown(caught.Text()));
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  EXPECT_EQ(call->Result(), VX_OK);
  EXPECT_EQ(MediumStatus(), static_cast<uint32_t>(VX_MEDIUM_STATUS_COMPLETE));
  EXPECT_EQ(SetEraseDoneEventCallback(nullptr, nullptr), VX_OK);
}

// A start the engine refuses (a CD-R cannot be erased) shows why and gives the controls back.
TEST_F(EraseRobot, ARefusedStartShowsWhy) {
  Start({"cd-r"});
  auto call = OpenAndPress("fast", false);
  ASSERT_TRUE(WaitForTheEnd(*call));
  EXPECT_EQ(robot::Text(kWindow, QStringLiteral("status")),
            Shown(EngineText(VX_DISC_NOT_ERASABLE)));
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  EXPECT_EQ(call->Result(), VX_OK);
}

// While the erase runs, Exit, Esc and the close box are refused with the two-line text; once
// it has ended the window closes.
TEST_F(EraseRobot, ClosingWhileErasingIsRefused) {
  StartWithWrittenCdRw();
  auto call = std::make_unique<robot::DialogCall>([] { return EraseDialog(u"Erase it"); });
  ASSERT_TRUE(robot::WaitForWindow(kWindow, call.get()));
  const QString refused = EngineText(702) + QLatin1Char('\n') + EngineText(703);
  const auto tries = robot::OnGui([] {
    QWidget* window = robot::Window(kWindow);
    robot::Control<QPushButton>(kWindow, QStringLiteral("fast"))->click();
    // The Exit button is off while the erase runs; Esc and the close box still ask.
    const bool exitOff = !robot::Control<QPushButton>(kWindow, QStringLiteral("exit"))->isEnabled();
    window->close();
    const bool stayed = window->isVisible();
    const QString afterClose = robot::Control<QLabel>(kWindow, QStringLiteral("status"))->text();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &escape);
    return std::tuple(exitOff, stayed && window->isVisible(), afterClose, window->windowTitle());
  });
  EXPECT_TRUE(std::get<0>(tries));
  EXPECT_TRUE(std::get<1>(tries));
  EXPECT_EQ(std::get<2>(tries), refused);
  EXPECT_EQ(std::get<3>(tries), QStringLiteral("Erase it"));
  ASSERT_TRUE(WaitForTheEnd(*call));
  EXPECT_FALSE(call->Ended());
  EXPECT_TRUE(robot::Close(kWindow));
  EXPECT_EQ(call->Result(), VX_OK);
}

// With two recorders the list ends with "Multiple devices", which opens the multi-device dialog
// as a child; the list filled again afterwards opens nothing by itself.
TEST_F(EraseRobot, MultipleDevicesOpensTheChoiceOnceAndTheListShowsIt) {
  Start({"cd-rw", "cd-rw"});
  auto call = std::make_unique<robot::DialogCall>([] { return EraseDialog(nullptr); });
  ASSERT_TRUE(robot::WaitForWindow(kWindow, call.get()));
  const auto entries = robot::OnGui(
      [] { return robot::Control<QComboBox>(kWindow, QStringLiteral("device"))->count(); });
  ASSERT_EQ(entries, 3);
  EXPECT_EQ(robot::OnGui([] {
              return robot::Control<QComboBox>(kWindow, QStringLiteral("device"))->itemText(2);
            }),
            EngineText(773));
  EXPECT_TRUE(robot::Choose(kWindow, QStringLiteral("device"), 2));
  ASSERT_TRUE(robot::WaitForWindow(QStringLiteral("multiDevice"), call.get()));
  EXPECT_TRUE(robot::OnGui([] {
    return robot::Window(QStringLiteral("multiDevice"))->parentWidget() == robot::Window(kWindow);
  }));
  EXPECT_EQ(robot::FrameFaults(QStringLiteral("multiDevice"), Qt::WindowModal), QStringList());
  EXPECT_TRUE(robot::Select(QStringLiteral("multiDevice"), QStringLiteral("devices"), 1, true));
  EXPECT_TRUE(robot::Click(QStringLiteral("multiDevice"), QStringLiteral("ok")));
  // Once the choice has ended, the list shows it and no second choice opens.
  EXPECT_TRUE(
      robot::WaitFor([] { return robot::Window(QStringLiteral("multiDevice")) == nullptr; }));
  EXPECT_EQ(robot::OnGui([] {
              return robot::Control<QComboBox>(kWindow, QStringLiteral("device"))->currentIndex();
            }),
            2);
  robot::OnGui([] {});
  EXPECT_EQ(robot::OnGui([] { return robot::Window(QStringLiteral("multiDevice")); }), nullptr);
  TDeviceList list{};
  int32_t count = 0;
  EXPECT_EQ(GetBurnDevices(&list, &count), VX_OK);
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  EXPECT_EQ(call->Result(), VX_OK);
}

}  // namespace
