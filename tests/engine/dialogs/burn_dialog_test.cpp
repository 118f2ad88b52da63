// The burn dialog over a table of plain functions: what it does with what the platform tells,
// which only a program that holds the module's code can raise.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTabWidget>

#include "dialogs/dialogs.h"
#include "engine/dialogs/dialog_robot.h"
#include "engine/dialogs/fake_table.h"
#include "platform/device_events.h"

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using platform::devices::Change;
using platform::devices::FakeDeviceEvents;

const QString kWindow = QStringLiteral("burnDialog");

// The engine's answers the dialog and its pages need beyond the fake table's: a data project
// without compression or UDF settings, and a recorder of two speeds.
namespace engine {
VxResult GetProjectType(int32_t* type) {
  *type = VX_PROJECT_DATA;
  return VX_OK;
}
VxResult GetOptions(PravikProjectOptions* options) {
  *options = PravikProjectOptions{};
  return VX_OK;
}
VxResult SetOptions(const PravikProjectOptions*) { return VX_OK; }
VxResult NoCompression(TCompressEncryptData*) { return VX_NOT_FOR_PROJECT_TYPE; }
VxResult NoUdf(TUDFOptionsExData*) { return VX_NOT_FOR_PROJECT_TYPE; }
VxResult Speeds(int32_t, TSpeedEntry* entries, int32_t* count) {
  const TSpeedEntry speeds[] = {{8, 11080, {}}, {4, 5540, {}}};
  if (entries) std::copy(std::begin(speeds), std::end(speeds), entries);
  *count = 2;
  return VX_OK;
}
VxResult GetBurnSpeed(int32_t, int32_t* speed) {
  *speed = 0;
  return VX_OK;
}
VxResult SetBurnSpeed(int32_t, int32_t) { return VX_OK; }
}  // namespace engine

// GUI thread: the entries of the speed list.
int SpeedsListed() {
  auto* speed = robot::Control<QComboBox>(kWindow, QStringLiteral("speed"));
  return speed ? speed->count() : -1;
}

// The fake table with the answers above, over one recorder.
VxDialogsTable Table() {
  faketable::Reset();
  faketable::SetDevices({u"D: SIMULATED"}, {u"D: SIMULATED"});
  VxDialogsTable table = faketable::Table();
  table.GetProjectType = &engine::GetProjectType;
  table.GetOptions = &engine::GetOptions;
  table.SetOptions = &engine::SetOptions;
  table.GetCompressEncrypt = &engine::NoCompression;
  table.GetUDFOptionsEx = &engine::NoUdf;
  table.GetPossibleBurnSpeeds = &engine::Speeds;
  table.GetBurnSpeed = &engine::GetBurnSpeed;
  table.SetBurnSpeed = &engine::SetBurnSpeed;
  return table;
}

VxDialogRequest Request(const vx_char* caption = nullptr) {
  VxDialogRequest request{};
  request.kind = VX_DIALOG_BURN;
  request.showSettings = 1;
  request.allowSettings = 1;
  request.caption = caption;
  return request;
}

// A disc put in or taken out, and a drive that comes or goes, leave only "max." in the speed
// list, whose speeds were the old disc's; the watch ends with the dialog.
TEST(BurnDialogDevices, AChangedDiscOrDriveResetsTheSpeedList) {
  FakeDeviceEvents events;
  platform::devices::ScopedDeviceEventSource source(events);
  const VxDialogsTable table = Table();
  const VxDialogRequest request = Request();

  robot::DialogCall call([&] { return dialogs::RunBurnDialog(table, request); });
  ASSERT_TRUE(robot::WaitForWindow(kWindow, &call));
  EXPECT_EQ(events.Watches(), 1u);
  for (const Change change : {Change::MediumChanged, Change::Added, Change::Removed}) {
    robot::OnGui([] {
      auto* sheet = robot::Control<QTabWidget>(kWindow, QStringLiteral("project"));
      sheet->setCurrentWidget(sheet->findChild<QWidget*>(QStringLiteral("burning")));
      auto* speed = robot::Control<QComboBox>(kWindow, QStringLiteral("speed"));
      speed->showPopup();
      speed->hidePopup();
    });
    ASSERT_EQ(robot::OnGui(SpeedsListed), 3);
    events.Raise({change, "sr0"});
    EXPECT_TRUE(robot::WaitFor([] { return SpeedsListed() == 1; }, &call));
  }
  ASSERT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
  EXPECT_EQ(call.Result(), VX_OK);
  EXPECT_EQ(events.Watches(), 0u);
}

// The caller's caption is the window's title as given, even one that holds the keys'
// delimiter; without one, the engine's title.
TEST(BurnDialogCaption, TheCallersCaptionIsShownAsGiven) {
  const struct {
    const vx_char* caption;
    QString title;
  } cases[] = {{u"Backup ##Start## of ##2##", QStringLiteral("Backup ##Start## of ##2##")},
               {u"Nightly backup", QStringLiteral("Nightly backup")},
               {nullptr, QStringLiteral("Burner of the engine")}};
  for (const auto& c : cases) {
    const VxDialogsTable table = Table();
    faketable::SetText(731, u"Burner of the engine");
    const VxDialogRequest request = Request(c.caption);
    robot::DialogCall call([&] { return dialogs::RunBurnDialog(table, request); });
    ASSERT_TRUE(robot::WaitForWindow(kWindow, &call));
    EXPECT_EQ(robot::OnGui([] { return robot::Window(kWindow)->windowTitle(); }), c.title);
    ASSERT_TRUE(robot::Click(kWindow, QStringLiteral("exit")));
    EXPECT_EQ(call.Result(), VX_OK);
  }
}

}  // namespace
