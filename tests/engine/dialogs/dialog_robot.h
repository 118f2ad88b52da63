#pragma once
// A robot for the tests that drive a dialog of the module in-process: a dialog call runs on a
// thread of its own (DialogCall) while the test steps through the window from its own thread.
// Every step runs on the module's GUI thread (OnGui) and finds its widgets by object name, as a
// user finds them by their place. The test program makes no application object of its own: the
// module makes one on its first call, on the offscreen platform unless the run names another.
//
// The waits end when what they wait for has come, or when the dialog call has returned, or at a
// deadline far beyond any run's length, which fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "engine/dialogs/offscreen.h"

namespace robot {

// Far beyond any step of a test: reaching it is a failure, not a measurement.
inline constexpr std::chrono::seconds kPatience{120};
// How often a wait looks again.
inline constexpr std::chrono::milliseconds kLookAgain{10};

// The module's application, once its GUI thread has made it; null before.
inline QApplication* Application() {
  return qobject_cast<QApplication*>(QCoreApplication::instance());
}

namespace detail {

// Runs `step` on `application`'s thread and waits for it. The step and its end are handed over
// under a lock of ours, not only through Qt's queue: a thread sanitizer over a Qt built
// without it sees this lock, and would not see Qt's.
inline void RunOn(QApplication* application, const std::function<void()>& step) {
  static std::mutex handOver;
  std::mutex mutex;
  std::condition_variable ran;
  bool done = false;
  {
    std::lock_guard lock(handOver);
    QMetaObject::invokeMethod(
        application,
        [&] {
          { std::lock_guard taken(handOver); }
          step();
          std::lock_guard ending(mutex);
          done = true;
          ran.notify_all();
        },
        Qt::QueuedConnection);
  }
  std::unique_lock waiting(mutex);
  ran.wait(waiting, [&] { return done; });
}

}  // namespace detail

// Runs `step` on the GUI thread and gives back its result. Waits for the application first;
// never to be called on the GUI thread.
template <typename Step>
auto OnGui(Step step) -> decltype(step()) {
  using Result = decltype(step());
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!Application() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(kLookAgain);
  }
  QApplication* application = Application();
  if (!application) {
    ADD_FAILURE() << "the module made no application";
    if constexpr (!std::is_void_v<Result>)
      return Result{};
    else
      return;
  }
  if constexpr (std::is_void_v<Result>) {
    detail::RunOn(application, step);
  } else {
    Result result{};
    detail::RunOn(application, [&] { result = step(); });
    return result;
  }
}

// GUI thread: the shown window named `name`, or null.
inline QWidget* Window(const QString& name) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->objectName() == name && window->isVisible()) return window;
  }
  return nullptr;
}

// GUI thread: the widget named `name` in the shown window `window`, or null.
template <typename T = QWidget>
T* Control(const QString& window, const QString& name) {
  QWidget* top = Window(window);
  return top ? top->findChild<T*>(name) : nullptr;
}

// GUI thread: the message box that is shown, or null.
inline QMessageBox* ShownMessageBox() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) return box;
  }
  return nullptr;
}

// A dialog call (an export, or a run function of the module) on a thread of its own. A test
// that stops early (a failed assertion) leaves its window open: the call is then ended by
// closing the windows, so that the failure is reported instead of the test hanging.
class DialogCall {
 public:
  explicit DialogCall(std::function<int32_t()> call)
      : thread_([this, call = std::move(call)] {
          result_ = call();
          ended_ = true;
        }) {}
  ~DialogCall() {
    if (!thread_.joinable()) return;
    if (!ended_) {
      ADD_FAILURE() << "the dialog was left open";
      CloseEverything(*this);
    }
    thread_.join();
  }
  DialogCall(const DialogCall&) = delete;
  DialogCall& operator=(const DialogCall&) = delete;

  bool Ended() const { return ended_; }
  // Waits for the call's end: its answer.
  int32_t Result() {
    if (thread_.joinable()) thread_.join();
    return result_;
  }

 private:
  static void CloseEverything(const DialogCall& call);

  std::atomic<bool> ended_{false};
  int32_t result_ = -1;
  std::thread thread_;
};

// Waits until `condition` (run on the GUI thread) holds; false when `call` ended first or the
// deadline came.
inline bool WaitFor(const std::function<bool()>& condition, const DialogCall* call = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (OnGui(condition)) return true;
    if (call && call->Ended()) return OnGui(condition);
    std::this_thread::sleep_for(kLookAgain);
  }
  return false;
}

// Rejects every window shown, message boxes first, until the call has ended; a window that
// refuses to close (a job still runs) is asked again.
inline void DialogCall::CloseEverything(const DialogCall& call) {
  WaitFor(
      [] {
        if (QMessageBox* box = ShownMessageBox()) {
          box->reject();
          return false;
        }
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (window->isVisible()) window->close();
        }
        return false;
      },
      &call);
}

inline bool WaitForWindow(const QString& name, const DialogCall* call = nullptr) {
  return WaitFor([name] { return Window(name) != nullptr; }, call);
}

inline bool WaitForMessageBox(const DialogCall* call = nullptr) {
  return WaitFor([] { return ShownMessageBox() != nullptr; }, call);
}

// Clicks the button `name` of the window `window`, as the user would; false when it is not
// there or not enabled.
inline bool Click(const QString& window, const QString& name) {
  return OnGui([&] {
    auto* button = Control<QAbstractButton>(window, name);
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    return true;
  });
}

// Picks entry `index` of the drop-down list `name`, as the user would (which a refill of the
// list does not).
inline bool Choose(const QString& window, const QString& name, int index) {
  return OnGui([&] {
    auto* list = Control<QComboBox>(window, name);
    if (!list || !list->isEnabled() || index < 0 || index >= list->count()) return false;
    list->setCurrentIndex(index);
    emit list->activated(index);
    return true;
  });
}

// The selection of the list `name`, entry by entry; empty when the list is not there.
inline std::vector<bool> Selection(const QString& window, const QString& name) {
  return OnGui([&] {
    std::vector<bool> selected;
    if (auto* list = Control<QListWidget>(window, name)) {
      for (int i = 0; i < list->count(); ++i) selected.push_back(list->item(i)->isSelected());
    }
    return selected;
  });
}

// Selects entry `row` of the list `name`, or takes it out of the selection, as a click on it
// would; false when there is no such entry.
inline bool Select(const QString& window, const QString& name, int row, bool on) {
  return OnGui([&] {
    auto* list = Control<QListWidget>(window, name);
    if (!list || !list->item(row)) return false;
    list->item(row)->setSelected(on);
    return true;
  });
}

// The text of the label `name` (the status line is "status").
inline QString Text(const QString& window, const QString& name) {
  return OnGui([&] {
    auto* label = Control<QLabel>(window, name);
    return label ? label->text() : QString();
  });
}

// Answers the shown message box with `button`; false when no box is shown or it has no such
// button.
inline bool Answer(QMessageBox::StandardButton button) {
  return OnGui([button] {
    QMessageBox* box = ShownMessageBox();
    QAbstractButton* answer = box ? box->button(button) : nullptr;
    if (!answer) return false;
    answer->click();
    return true;
  });
}

// Closes the window `name` as its close box would; false when it is not shown.
inline bool Close(const QString& window) {
  return OnGui([&] {
    QWidget* top = Window(window);
    if (!top) return false;
    top->close();
    return true;
  });
}

// Presses Esc in the window `name`, where the focus is; false when it is not shown.
inline bool PressEscape(const QString& window) {
  return OnGui([&] {
    QWidget* top = Window(window);
    if (!top) return false;
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    return true;
  });
}

// What is wrong with the frame of the shown window `name`, as lines (none when all is well): an
// engine text left as its "##key##", a button or a field's label without an Alt letter or with
// one another control of the window has, no window icon, or a modality other than `modality`.
inline QStringList FrameFaults(const QString& name, Qt::WindowModality modality) {
  return OnGui([&] {
    QStringList faults;
    QWidget* window = Window(name);
    if (!window) return QStringList{QStringLiteral("no window")};
    if (window->windowIcon().isNull()) faults << QStringLiteral("no icon");
    if (window->windowModality() != modality) faults << QStringLiteral("modality");
    QStringList texts{window->windowTitle()};
    QList<QKeySequence> letters;
    const auto lettered = [&](const QString& text) {
      const QKeySequence letter = QKeySequence::mnemonic(text);
      if (letter.isEmpty() || letters.contains(letter)) {
        faults << QStringLiteral("letter: ") + text;
      }
      letters << letter;
    };
    for (auto* button : window->findChildren<QAbstractButton*>()) {
      texts << button->text();
      if (button->isVisibleTo(window)) lettered(button->text());
    }
    for (auto* label : window->findChildren<QLabel*>()) {
      texts << label->text();
      if (label->buddy()) lettered(label->text());
    }
    for (auto* list : window->findChildren<QComboBox*>()) {
      for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    }
    for (const QString& text : texts) {
      if (text.contains(QStringLiteral("##"))) faults << QStringLiteral("key: ") + text;
    }
    return faults;
  });
}

}  // namespace robot
