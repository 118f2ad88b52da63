#pragma once
// A robot for the dialogs that the real library shows: the test calls a dialog export on a
// thread of its own, and the robot works the window from the test's thread by steps run on the
// module's GUI thread, finding widgets by their object names. The test program links the same
// Qt as the module and makes no application object of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>

namespace robot {

// A step that never comes true fails the test after this long, instead of hanging it.
inline constexpr auto kPatience = std::chrono::minutes(2);

// Runs `step` on the GUI thread, once it exists, and answers its result.
template <typename Step>
auto OnGui(Step step) -> std::invoke_result_t<Step> {
  while (!QCoreApplication::instance()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if constexpr (std::is_void_v<std::invoke_result_t<Step>>) {
    QMetaObject::invokeMethod(qApp, step, Qt::BlockingQueuedConnection);
  } else {
    std::invoke_result_t<Step> result{};
    QMetaObject::invokeMethod(
        qApp, [&] { result = step(); }, Qt::BlockingQueuedConnection);
    return result;
  }
}

// Waits until `ready` (run on the GUI thread) holds; false, and a failure of the test, when it
// does not within kPatience.
inline bool WaitUntil(const std::function<bool()>& ready, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!OnGui(ready)) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "never came: " << what;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// On the GUI thread: the visible window named `window`, or null.
inline QWidget* Window(const char* window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->objectName() == QLatin1String(window)) return top;
  }
  return nullptr;
}

// On the GUI thread: the widget `name` of type T in the visible window `window`, or null.
template <typename T = QWidget>
T* Find(const char* window, const char* name) {
  QWidget* top = Window(window);
  return top ? top->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Waits until the button is there, visible and enabled, and clicks it.
inline bool Click(const char* window, const char* button) {
  const auto ready = [=] {
    auto* b = Find<QAbstractButton>(window, button);
    return b && b->isVisible() && b->isEnabled();
  };
  if (!WaitUntil(ready, std::string(window) + "/" + button)) return false;
  OnGui([=] { Find<QAbstractButton>(window, button)->click(); });
  return true;
}

// Waits for the message box `box` and answers it with `button`.
inline bool Answer(const char* box, QMessageBox::StandardButton button) {
  const auto ready = [=] { return qobject_cast<QMessageBox*>(Window(box)) != nullptr; };
  if (!WaitUntil(ready, std::string("the question ") + box)) return false;
  OnGui([=] { qobject_cast<QMessageBox*>(Window(box))->button(button)->click(); });
  return true;
}

// Waits for the file dialog `dialog` and chooses `path` in it, as typed.
inline bool ChooseFile(const char* dialog, const QString& path) {
  const auto ready = [=] { return qobject_cast<QFileDialog*>(Window(dialog)) != nullptr; };
  if (!WaitUntil(ready, std::string("the file dialog ") + dialog)) return false;
  OnGui([=] {
    auto* chooser = qobject_cast<QFileDialog*>(Window(dialog));
    // Typed as a user types it: the folder, then the name into the name field.
    const QFileInfo file(path);
    chooser->setDirectory(file.absolutePath());
    chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file.fileName());
    static_cast<QDialog*>(chooser)->accept();  // as its Save button does
  });
  return true;
}

}  // namespace robot
