// The multi-device dialog. Object names, for tests and screenshots: the window
// "multiDevice", its list "devices" (one entry per recorder, several selectable), the buttons
// "ok" and "exit"; a refusal is shown in a message box "refusal".
#include "dialogs/multi_device_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "dialogs/common.h"
#include "dialogs/dialogs.h"
#include "dialogs/engine_link.h"
#include "dialogs/gui_thread.h"
#include "dialogs/multi_device_choice.h"
#include "dialogs/window_frame.h"

namespace dialogs {
namespace {

constexpr int32_t kTitle = 772;  // "Select multiple devices"

class MultiDeviceDialog : public QDialog {
 public:
  MultiDeviceDialog(const VxDialogsTable& table, QWidget* parent)
      : QDialog(parent), engine_(table), list_(new QListWidget), ok_(new QPushButton) {
    setObjectName(QStringLiteral("multiDevice"));
    setWindowTitle(engine_.Text(kTitle));
    // The list has no label, and so no Alt letter: the engine has no text that names it beyond
    // the window's title, and a label of our own would be the one text the engine cannot
    // translate. It comes first in the tab order, so the window opens with the focus on it.
    list_->setObjectName(QStringLiteral("devices"));
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setText(QStringLiteral("OK"));
    ok_->setDefault(true);
    auto* exit = new QPushButton(engine_.Text(kExitText));
    exit->setObjectName(QStringLiteral("exit"));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(ok_, QDialogButtonBox::AcceptRole);
    buttons->addButton(exit, QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);

    devices_ = engine_.Devices(true);
    const std::vector<bool> selected = PreSelected(devices_, engine_.BurnDevices());
    for (qsizetype i = 0; i < devices_.size(); ++i) {
      auto* item = new QListWidgetItem(devices_[i], list_);
      item->setSelected(selected[size_t(i)]);
    }
    // Each name shown whole.
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() +
                           list_->verticalScrollBar()->sizeHint().width());
    // OK needs a recorder, from the start on.
    ok_->setEnabled(!list_->selectedItems().isEmpty());
    connect(list_, &QListWidget::itemSelectionChanged, this,
            [this] { ok_->setEnabled(!list_->selectedItems().isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &MultiDeviceDialog::Apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    FinishWindow(this);
  }

  // The call's result: the engine's code, which QDialog's own result cannot tell from Rejected.
  int32_t Result() const { return result_; }

 private:
  void Apply() {
    std::vector<bool> selected;
    for (int i = 0; i < list_->count(); ++i) selected.push_back(list_->item(i)->isSelected());
    const Refusal refusal = ApplyChoice(engine_, devices_, selected);
    if (refusal.result == VX_OK) {
      result_ = VX_OK;
      accept();
      return;
    }
    // The dialog ends with the refusal once the user has read it.
    result_ = refusal.result;
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                refusal.device + QLatin1Char('\n') + engine_.Text(refusal.result),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("refusal"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open(this, SLOT(accept()));
  }

  EngineLink engine_;
  QListWidget* list_;
  QPushButton* ok_;
  QStringList devices_;
  int32_t result_ = VX_ABORTED_BY_USER;
};

}  // namespace

void OpenMultiDeviceDialog(const VxDialogsTable& table, QWidget* parent,
                           std::function<void(int32_t result)> ended) {
  auto* dialog = new MultiDeviceDialog(table, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [dialog, ended = std::move(ended)](int) { ended(dialog->Result()); });
  OpenModal(dialog);
}

int32_t RunMultiDeviceDialog(const VxDialogsTable& table) {
  return RunModal([&table](const Done& done) { OpenMultiDeviceDialog(table, nullptr, done); });
}

}  // namespace dialogs
