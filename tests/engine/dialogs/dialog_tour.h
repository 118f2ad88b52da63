#pragma once
// A tour of every dialog of the module and every page of their tab sheets, as a new user
// would open them: each dialog is opened through the module's entry on a thread of its own,
// looked at on the GUI thread once it is ready, page by page, and closed as Esc closes it.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QTabWidget>
#include <chrono>
#include <functional>
#include <thread>

#include "dialog_robot.h"
#include "dialogs/dialogs.h"

namespace dialogtour {

// The dialog the tour opened, while it is shown. Used on the GUI thread only.
inline QDialog* ShownDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog && dialog->isVisible() && !dialog->objectName().isEmpty()) return dialog;
  }
  return nullptr;
}

inline void Escape(QDialog* dialog) {
  if (!dialog) return;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog, &escape);
}

// Every text the window shows or may show: titles, captions, list entries, column heads,
// tool tips, a spin box's affixes.
inline QStringList TextsOf(QWidget* window) {
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  QStringList texts;
  for (QWidget* widget : widgets) {
    const QString name = widget->objectName() + ": ";
    auto add = [&](const QString& text) {
      if (!text.isEmpty()) texts << name + text;
    };
    add(widget->windowTitle());
    add(widget->toolTip());
    if (auto* label = qobject_cast<QLabel*>(widget)) add(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(widget)) add(group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
      add(edit->text()), add(edit->placeholderText());
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) add(spin->prefix()), add(spin->suffix());
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) add(spin->specialValueText());
    if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) add(tabs->tabText(i));
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      for (int i = 0; i < combo->count(); ++i) add(combo->itemText(i));
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
      const QAbstractItemModel* model = view->model();
      for (int c = 0; c < model->columnCount(); ++c) {
        add(model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(); ++r) add(model->index(r, c).data().toString());
      }
    }
  }
  return texts;
}

struct Stop {
  QString name;  // of the pictures
  VxDialogRequest request;
  // True on the GUI thread once the dialog shows what it is to be looked at with.
  std::function<bool(QDialog*)> ready = [](QDialog*) { return true; };
  // Run on the tour's thread before the dialog is opened: what the engine is to hold for it.
  std::function<void()> before = [] {};
};

// Called on the GUI thread for each dialog once ready, and again for each page of each of its
// tab sheets with that page shown: `name` is the stop's, with "-page" after it for a page.
using Look = std::function<void(const QString& name, QDialog* dialog)>;

// Opens each stop's dialog with `table`, looks at it and closes it; the names of the stops
// whose dialog was never shown (the call ended first, or nothing was ready within a minute).
inline QStringList Tour(const VxDialogsTable& table, const std::vector<Stop>& stops,
                        const Look& look) {
  QStringList missed;
  for (const Stop& stop : stops) {
    stop.before();
    robot::DialogCall call([&table, &stop] { return dialogs::Run(&table, &stop.request); });
    bool seen = false;
    const auto look_once = [&] {
      QDialog* dialog = ShownDialog();
      if (!dialog || !stop.ready(dialog)) return;
      seen = true;
      look(stop.name, dialog);
      for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
          tabs->setCurrentIndex(i);
          const QString page = tabs->widget(i)->objectName();
          look(stop.name + "-" + (page.isEmpty() ? QString::number(i) : page), dialog);
        }
      }
    };
    // A dialog that is not built ends its call without a window, and maybe without the
    // module's application: the tour goes on to the next.
    const auto deadline = std::chrono::steady_clock::now() + robot::kPatience;
    while (!seen && !call.Ended() && std::chrono::steady_clock::now() < deadline) {
      if (robot::Application()) robot::OnGui(look_once);
      if (!seen) std::this_thread::sleep_for(robot::kLookAgain);
    }
    if (!seen) missed << stop.name;
    // Closed as Esc closes it, also when it never became ready.
    if (!call.Ended()) robot::OnGui([] { Escape(ShownDialog()); });
    call.Result();
  }
  return missed;
}

}  // namespace dialogtour
