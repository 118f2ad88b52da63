#pragma once
// The copy-to-image options: one "Read" page with the shared reading options (retries,
// blanking, full capacity, cache, lowest speed). OK takes the values only when every field
// holds one, then hands them to the window and writes them to the settings, all of them or
// none; Cancel drops them, and Default only fills the controls.
#include <QDialog>
#include <functional>

#include "framework/language.h"
#include "recorder/read_options.h"

class QPushButton;

namespace framework {
class Settings;
}

namespace snapora {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  OptionsDialog(const recorder::ReadOptions& options, framework::Settings& store,
                QWidget* parent = nullptr);

  const recorder::ReadOptions& Result() const { return options_; }
  recorder::ReadOptionsPage& Page() const { return *page_; }
  const framework::TextTable& Texts() const { return texts_; }
  // Where the dialog's warnings go; a message box by default.
  void SetMessageSink(std::function<void(const QString&)> sink) { messageSink_ = std::move(sink); }

  void FillDefaults();
  void accept() override;

  QPushButton* okButton;
  QPushButton* defaultButton;

 private:
  recorder::ReadOptions options_;
  framework::Settings& store_;
  framework::TextTable texts_;
  std::function<void(const QString&)> messageSink_;
  recorder::ReadOptionsPage* page_;
  QString badValue_, saveFailed_;
};

}  // namespace snapora
