#pragma once
// The verify window: the log of the entries read back, in colour, the row in progress, the
// counts of files and errors, and one button, Cancel during the check and OK after it. It
// shows a VerifyRun.
#include <QDialog>

#include "discbrowser/verify_run.h"

class QLabel;
class QPushButton;
class QTextEdit;

namespace discbrowser {

class VerifyWindow : public QDialog {
  Q_OBJECT

 public:
  explicit VerifyWindow(framework::sdk::TYarrowkinSDK& sdk, QWidget* parent = nullptr);

  VerifyRun& Run() { return run_; }
  // Starts the check once the window is shown.
  void Begin(std::vector<ExtractRow> rows);
  // Escape and Cancel: a cancel while the run goes on, a close after it.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnLine(const VerifyLine& line);
  void OnCounts();
  void OnFinished(bool failed);
  void OnButton();

  VerifyRun run_;
  QTextEdit* log_;
  QLabel* name_;
  QLabel* files_;
  QLabel* errors_;
  QPushButton* button_;
  bool pending_ = false;
  bool done_ = false;
  std::vector<ExtractRow> rows_;
};

}  // namespace discbrowser
