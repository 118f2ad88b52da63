/*
 * Builds the options dialog in code, fills its controls from the given settings and holds those
 * settings in result_ until OK. Widgets are created without captions: BuildTexts registers a
 * setter for each caption with the text table, and applying the table runs the setters. Editing
 * and RestoreDefaults touch the controls alone; accept checks the number fields, then moves all
 * values into result_ and the store together. Mnemonics, the final size and the first focus wait
 * for the first show.
 */
#include "imprina_options.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace imprina {

OptionsDialog::OptionsDialog(const ImprinaSettings& current, framework::Settings& store,
                             QWidget* parent)
    : QDialog(parent),
      result_(current),
      store_(store),
      cacheLabel_(new QLabel),
      cache_(new QSpinBox),
      copiesLabel_(new QLabel),
      copies_(new QSpinBox),
      burnProof_(new QCheckBox),
      eject_(new QCheckBox),
      finalize_(new QCheckBox),
      lowest_(new QCheckBox),
      opc_(new QCheckBox),
      verify_(new QCheckBox),
      page_(new QWidget),
      tabs_(new QTabWidget),
      ok_(new QPushButton),
      cancel_(new QPushButton),
      default_(new QPushButton) {
  warn_ = [this](const QString& text) {
    QMessageBox::warning(this, QString::fromLatin1(framework::kSuiteName), text);
  };
  // The ranges come before the values set further down, because a spin box clamps setValue to its
  // current range. With Qt's default range of 0 to 99, a cache of 128 would be cut to 99.
  cache_->setRange(0, ImprinaSettings::kMaxCacheMB);
  copies_->setRange(1, ImprinaSettings::kMaxCopies);
  cacheLabel_->setBuddy(cache_);
  copiesLabel_->setBuddy(copies_);
  auto* form = new QFormLayout;
  form->addRow(cacheLabel_, cache_);
  form->addRow(copiesLabel_, copies_);
  auto* pageLayout = new QVBoxLayout(page_);
  pageLayout->addLayout(form);
  for (QCheckBox* box : {burnProof_, eject_, finalize_, lowest_, opc_, verify_}) {
    pageLayout->addWidget(box);
  }
  pageLayout->addStretch();
  tabs_->addTab(page_, QString());

  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &OptionsDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &OptionsDialog::reject);
  connect(default_, &QPushButton::clicked, this, &OptionsDialog::RestoreDefaults);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(default_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  setTabOrder(cache_, copies_);

  cache_->setValue(current.cacheMB);
  copies_->setValue(current.copies);
  burnProof_->setChecked(current.burnProof);
  eject_->setChecked(current.eject);
  finalize_->setChecked(current.finalize);
  lowest_->setChecked(current.lowSpeed);
  opc_->setChecked(current.opc);
  verify_->setChecked(current.verify);
  BuildTexts();
  // The texts before the first show, so that the dialog takes its size from them.
  texts_.Apply();
}

void OptionsDialog::BuildTexts() {
  const auto text = [this](const char* section, const char* key, const char* english,
                           std::function<void(const QString&)> apply) {
    texts_.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
               std::move(apply));
  };
  // Generic because labels and buttons each have setText but share no base class that declares it.
  // The widget pointer is captured by value, so the setter still works after this function has
  // returned.
  const auto set = [](auto* widget) {
    return [widget](const QString& value) { widget->setText(value); };
  };
  text("v6.0", "CacheMB", "Cache size (MB):", set(cacheLabel_));
  text("v7.1", "LowSpeed", "Use lowest write speed", set(lowest_));
  text("Settings", "Verify", "Verify data on disc after burning", set(verify_));
  text("Settings", "Eject", "Eject disc after burn process is complete", set(eject_));
  // The window title and the tab caption have no setText of their own widget to call, so they get
  // their own setters.
  text("v2.3.3", "Options", "Options", [this](const QString& v) { setWindowTitle(v); });
  text("Buttons", "OK", "OK", set(ok_));
  text("Buttons", "Cancel", "Cancel", set(cancel_));
  text("Settings", "Buffer", "Buffer underrun protection (BurnProof, JustLink etc.)",
       set(burnProof_));
  text("v3.0", "UseOPC", "Use optimum power calibration (OPC)", set(opc_));
  text("Settings", "Finalize", "Finalize disc (No further writing possible)", set(finalize_));
  text("v3.1.2", "Copies", "Number of copies:", set(copiesLabel_));
  text("Settings", "Burn", "Burn", [this](const QString& v) { tabs_->setTabText(0, v); });
  text("v2.3.3", "Default", "Default", set(default_));
  // The built-in English message is passed as the default text, and the setter overwrites the same
  // member, so accept warns with whatever the table last applied.
  texts_.Add(QStringLiteral("Imprina"), QStringLiteral("InvalidNumber"), invalid_,
             [this](const QString& v) { invalid_ = v; });
}

void OptionsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog gets a show event each time it is shown again. The guard keeps a later show from
  // assigning mnemonics anew, resizing the dialog or moving the focus.
  if (shown_) return;
  shown_ = true;
  window::AssignMnemonics(this, {page_});
  adjustSize();
  cache_->setFocus();
}

void OptionsDialog::RestoreDefaults() {
  for (QCheckBox* on : {eject_, burnProof_, opc_, finalize_}) on->setChecked(true);
  for (QCheckBox* off : {verify_, lowest_}) off->setChecked(false);
  copies_->setValue(1);
}

void OptionsDialog::accept() {
  // Every field is checked before anything changes, so that a field without a number leaves
  // the settings whole.
  for (QSpinBox* field : {cache_, copies_}) {
    // The text is checked as well as the range because value() can still return an earlier number
    // while the field is empty. Only the first bad field is reported, cache before copies, and it
    // is focused with its text selected for retyping.
    if (!field->hasAcceptableInput() || field->cleanText().trimmed().isEmpty()) {
      warn_(invalid_);
      field->setFocus();
      field->selectAll();
      return;
    }
  }
  // Starting from a copy of result_ carries over any setting that has no control in this dialog.
  ImprinaSettings next = result_;
  next.cacheMB = cache_->value();
  next.copies = copies_->value();
  next.burnProof = burnProof_->isChecked();
  next.eject = eject_->isChecked();
  next.finalize = finalize_->isChecked();
  next.lowSpeed = lowest_->isChecked();
  next.opc = opc_->isChecked();
  next.verify = verify_->isChecked();
  // result_ must be assigned before StoreOptions, which writes from it, and the dialog closes
  // last, so a caller that sees it accepted reads the new values from Result().
  result_ = next;
  result_.StoreOptions(store_);
  QDialog::accept();
}

}  // namespace imprina
