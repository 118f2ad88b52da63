#pragma once
// The disc-title dialog as a test drives it: each step runs on the module's GUI thread while
// the dialog call waits on a thread of the test's.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <thread>
#include <type_traits>

#include "dialogs/dialogs.h"

namespace tagswindow {

// Runs `step` on the GUI thread and waits for it.
template <typename Step>
auto OnGui(Step step) {
  using Result = decltype(step());
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(qApp, step, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        qApp, [&] { result = step(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Used on the GUI thread only.
inline QDialog* Dialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "tagsFromNetwork" && widget->isVisible()) {
      return qobject_cast<QDialog*>(widget);
    }
  }
  return nullptr;
}
template <typename Widget>
Widget* Control(const char* name) {
  QDialog* dialog = Dialog();
  return dialog ? dialog->template findChild<Widget*>(name) : nullptr;
}

inline QString Status() {
  return OnGui([] {
    auto* status = Control<QLabel>("status");
    return status ? status->text() : QString();
  });
}

// Polls the window until its status is `text`; false after a minute.
inline bool WaitForStatus(const QString& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Status() != text) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline bool TakeEnabled() {
  return OnGui([] { return Control<QPushButton>("take")->isEnabled(); });
}
inline void Click(const char* button) {
  OnGui([button] { Control<QPushButton>(button)->click(); });
}

// One call of the dialog, made on a thread of its own.
class TagsCall {
 public:
  TagsCall(const VxDialogsTable& table, int32_t deviceIndex) : table_(table) {
    thread_ = std::thread([this, deviceIndex] {
      VxDialogRequest request{};
      request.kind = VX_DIALOG_TAGS_FROM_NETWORK;
      request.deviceIndex = deviceIndex;
      request.handle = &handle_;
      code_ = dialogs::Run(&table_, &request);
    });
  }
  ~TagsCall() {
    if (thread_.joinable()) thread_.join();
  }
  TagsCall(const TagsCall&) = delete;
  TagsCall& operator=(const TagsCall&) = delete;

  // The call's answer once the dialog has ended.
  int32_t Code() {
    if (thread_.joinable()) thread_.join();
    return code_;
  }
  // The handle the call wrote: -1 when it wrote none. Read after Code.
  int32_t Handle() const { return handle_; }

 private:
  const VxDialogsTable table_;
  int32_t code_ = -1;
  int32_t handle_ = -1;
  std::thread thread_;
};

}  // namespace tagswindow
