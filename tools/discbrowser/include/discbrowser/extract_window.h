#pragma once
// The extraction window: the row in progress and its percentage, the whole run's bar, "n of
// N", the elapsed time and Cancel. It shows an Extraction; it decides nothing itself. Each row
// that failed is named in red in its log, and the window says at the end whether the run was
// good.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "discbrowser/extraction.h"

namespace framework {
class Desktop;
}

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace discbrowser {

class ExtractWindow : public QDialog {
  Q_OBJECT

 public:
  ExtractWindow(framework::sdk::TYarrowkinSDK& sdk, ExtractQuestions& questions,
                QWidget* parent = nullptr);

  Extraction& Run() { return extraction_; }
  // The taskbar entry that shows the run: normal while it goes on, at the whole run's share;
  // the error state where a failed run stopped; hidden when the window closes.
  void SetDesktop(framework::Desktop& desktop) { desktop_ = &desktop; }
  // Starts the run once the window is shown; the window stays open at the end when a row
  // failed (its log names it), and closes itself after a good run.
  void Begin(const QString& folder, std::vector<ExtractRow> rows, bool extractAll);
  // Whether the last run failed (a failed or refused row, a cancel).
  bool Failed() const { return failed_; }
  // Escape and Cancel: a cancel while the run goes on, a close after it.
  void reject() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnRowBegun(int row, int number, const QString& name);
  void OnRowEnded(int row, const RowResult& result);
  void OnFinished(bool failed);
  void OnProcess(float percent);
  void Tick();
  void ShowTotal(int value);
  // How the row is named on screen: its name, the session's root as the session writes it.
  QString Shown(int row) const;

  Extraction extraction_;
  framework::Desktop* desktop_ = nullptr;
  QLabel* name_;
  QProgressBar* row_;
  QLabel* percent_;
  QProgressBar* total_;
  QLabel* of_;
  QLabel* elapsed_;
  QTextEdit* log_;
  QPushButton* cancel_;
  QTimer clock_;
  int seconds_ = 0;
  bool pending_ = false;
  bool failed_ = false;
  bool finished_ = false;
  QString folder_;
  std::vector<ExtractRow> rows_;
  bool extractAll_ = false;
};

}  // namespace discbrowser
