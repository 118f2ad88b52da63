/*
 * Shows the reading options on one page and hands them back through Result. The constructor builds
 * the controls, registers their texts and fills the page last; accept then reads the page, updates
 * options_ and saves the store. Until accept succeeds, options_ keeps the values the dialog was
 * opened with.
 */
#include "snapora_options.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace snapora {

OptionsDialog::OptionsDialog(const recorder::ReadOptions& options, framework::Settings& store,
                             QWidget* parent)
    : QDialog(parent),
      okButton(new QPushButton),
      defaultButton(new QPushButton),
      options_(options),
      store_(store),
      page_(new recorder::ReadOptionsPage(recorder::ReadOptionParts::All())) {
  messageSink_ = [this](const QString& text) {
    QMessageBox::warning(this, QString::fromLatin1(framework::kSuiteName), text);
  };
  auto* pages = new QTabWidget;
  // The page is made without a parent; the tab widget takes it over, and the layout below gives
  // the tab widget to the dialog.
  pages->addTab(page_, QString());
  auto* cancel = new QPushButton;
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &OptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(defaultButton, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);

  // The setter is kept in texts_ and runs later, so the setters capture the widget pointers by
  // value.
  const auto text = [this](const char* section, const char* key, const char* english,
                           std::function<void(const QString&)> apply) {
    texts_.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
               std::move(apply));
  };
  const auto caption = [](QAbstractButton* button) {
    return [button](const QString& t) { button->setText(t); };
  };
  text("v2.3.3", "Options", "Options", [this](const QString& t) { setWindowTitle(t); });
  text("v3.1.2", "Read", "Read", [pages](const QString& t) { pages->setTabText(0, t); });
  page_->AddTexts(texts_);
  text("v2.3.3", "Default", "Default", caption(defaultButton));
  text("Buttons", "OK", "OK", caption(okButton));
  text("Buttons", "Cancel", "Cancel", caption(cancel));
  // The English text is in place from the start, and the setters below replace it with the
  // translation.
  badValue_ = QStringLiteral("Enter a cache size from 0 to 1024 MB.");
  saveFailed_ = QStringLiteral("the settings file cannot be written.");
  text("Messages2", "CacheRange", "Enter a cache size from 0 to 1024 MB.",
       [this](const QString& t) { badValue_ = t; });
  text("Messages2", "SaveSettings", "the settings file cannot be written.",
       [this](const QString& t) { saveFailed_ = t; });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(defaultButton);
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addLayout(buttons);

  texts_.Apply();
  // Mnemonics are chosen from the captions, so the texts have to be applied before.
  window::AssignMnemonics(this);
  page_->Show(options_);
}

void OptionsDialog::FillDefaults() { page_->Show(recorder::ReadOptions{}); }

void OptionsDialog::accept() {
  const auto values = page_->Values(options_);
  // Returning without QDialog::accept keeps the dialog open with the user's entries, and options_
  // and the store stay as they were.
  if (!values) {
    messageSink_(badValue_);
    return;
  }
  options_ = *values;
  recorder::StoreReadOptions(store_, options_, recorder::ReadOptionParts::All());
  // The window has the values already; the settings keep them for the next save.
  if (!store_.Save()) messageSink_(store_.Path() + QStringLiteral(": ") + saveFailed_);
  QDialog::accept();
}

}  // namespace snapora
