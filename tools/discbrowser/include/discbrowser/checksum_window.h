#pragma once
// The checksum window: the MD5 digest of the open image, in upper and in lower case, computed
// on a worker when the window is shown. A file that does not read whole shows why, not a
// digest.
#include <QDialog>
#include <atomic>
#include <thread>

#include "discbrowser/file_digest.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace discbrowser {

class ChecksumWindow : public QDialog {
  Q_OBJECT

 public:
  // `imagePath`: the image as it was opened (a cue sheet stands for its BIN file).
  explicit ChecksumWindow(const QString& imagePath, QWidget* parent = nullptr);
  ~ChecksumWindow() override;

  QString Upper() const;
  QString Lower() const;
  // The error shown instead of a digest; empty when there is a digest or none yet.
  QString Error() const;

 signals:
  void Computed(const discbrowser::FileDigest& digest);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Show(const FileDigest& digest);

  QString file_;
  QLineEdit* upper_;
  QLineEdit* lower_;
  QLabel* error_;
  QPushButton* ok_;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  bool started_ = false;
};

}  // namespace discbrowser
