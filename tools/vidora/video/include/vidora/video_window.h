#pragma once
// The conversion window: the file being converted, its percent and the size written, the time
// elapsed and the estimate of what remains, and Cancel. It starts the job once it is on screen
// and closes itself when the job has ended; closing it before stops the job and waits for it.
#include <QDialog>
#include <memory>

#include "framework/language.h"
#include "vidora/dvd_steps.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vidora {

class VideoWindow : public QDialog {
  Q_OBJECT

 public:
  VideoWindow(DvdRequest request, DvdLog log, QWidget* parent = nullptr);
  ~VideoWindow() override;

  framework::TextTable& Texts() { return texts_; }
  DvdJob& Job() { return *job_; }
  const DvdResult& Result() const { return job_->Result(); }
  QString FileText() const;
  QString PercentText() const;
  QString SizeText() const;
  QString ElapsedText() const;
  QString RemainingValue() const;
  // Cancel, Esc and the close box: the job stops, and the window closes once it has ended.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FileStarted(int index, const QString& name);
  void Progress(int percent, qint64 bytes);
  void Tick();
  void Ended();

  framework::TextTable texts_;
  DvdTexts words_;
  QString calculation_;
  std::unique_ptr<DvdJob> job_;
  QLabel* file_;
  QLabel* percent_;
  QProgressBar* bar_;
  QLabel* elapsedLabel_;
  QLabel* elapsed_;
  QLabel* size_;
  QLabel* remainingLabel_;
  QLabel* remaining_;
  QPushButton* cancel_;
  QTimer* clock_;
  int elapsedSeconds_ = 0;
  int fileSeconds_ = 0;
  int filePercent_ = 0;
  bool shown_ = false;
};

}  // namespace vidora
