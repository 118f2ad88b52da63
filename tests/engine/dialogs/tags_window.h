#pragma once
// The disc-title dialog as the robot (dialog_robot.h) drives it: one call of the dialog through
// the module's entry, and the few looks at its window the tests take.
#include <QPushButton>
#include <memory>

#include "dialog_robot.h"
#include "dialogs/dialogs.h"

namespace tagswindow {

inline const QString kWindow = QStringLiteral("tagsFromNetwork");

// One call of the dialog for `deviceIndex`, made on a thread of its own.
class TagsCall {
 public:
  TagsCall(const VxDialogsTable& table, int32_t deviceIndex)
      : table_(std::make_unique<VxDialogsTable>(table)),
        handle_(std::make_unique<int32_t>(-1)),
        call_([table = table_.get(), handle = handle_.get(), deviceIndex] {
          VxDialogRequest request{};
          request.kind = VX_DIALOG_TAGS_FROM_NETWORK;
          request.deviceIndex = deviceIndex;
          request.handle = handle;
          return dialogs::Run(table, &request);
        }) {}

  const robot::DialogCall* call() const { return &call_; }
  // The call's answer once the dialog has ended.
  int32_t Code() { return call_.Result(); }
  // The handle the call wrote, -1 when it wrote none; read after Code.
  int32_t Handle() const { return *handle_; }

 private:
  // Made before the call's thread starts, kept until it has been joined.
  std::unique_ptr<VxDialogsTable> table_;
  std::unique_ptr<int32_t> handle_;
  robot::DialogCall call_;
};

inline QString Status() { return robot::Text(kWindow, "status"); }

// Waits until the status line is `text`; false when the call ended first or at the robot's
// deadline.
inline bool WaitForStatus(const TagsCall& call, const QString& text) {
  return robot::WaitFor(
      [text] {
        auto* status = robot::Control<QLabel>(kWindow, "status");
        return status && status->text() == text;
      },
      call.call());
}

inline bool TakeEnabled() {
  return robot::OnGui([] {
    auto* take = robot::Control<QPushButton>(kWindow, "take");
    return take && take->isEnabled();
  });
}

}  // namespace tagswindow
