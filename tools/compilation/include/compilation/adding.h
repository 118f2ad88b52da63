#pragma once
// Adding host files to the compilation: the scan on a worker (AddingJob), the window that shows
// its progress and can cancel it (AddingDialog), and the step that puts what was scanned into
// the tree on the main thread, asking about names that are there already (MergeScanned).
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <thread>

#include "compilation/host_scan.h"
#include "framework/language.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace compilation {

// The answer to "File or folder with following name already exists: ... Overwrite?".
enum class ClashAnswer { Overwrite, Skip, OverwriteAll, SkipAll };
using ClashQuestion = std::function<ClashAnswer(const QString& name)>;

// Puts the scanned entries below `folder`, in order. A name that the folder holds already
// (case ignored) is put to `ask`: Overwrite replaces what has that name, Skip leaves the new
// entry out, and the "All" answers stand for the names that follow. `removing` hears of
// entries about to be replaced, before they go. The entries added.
std::vector<Entry*> MergeScanned(
    CompilationTree& tree, Entry& folder, std::vector<std::unique_ptr<Entry>> entries,
    const ClashQuestion& ask, const std::function<void(const std::vector<Entry*>&)>& removing = {});

// One scan on a worker thread; Finished comes on the thread that started it.
class AddingJob : public QObject {
  Q_OBJECT

 public:
  explicit AddingJob(QObject* parent = nullptr);
  ~AddingJob() override;

  // False when a scan runs already.
  bool Start(const QStringList& paths);
  void Cancel() { progress_.cancel = true; }
  bool Running() const { return running_; }
  const ScanProgress& Progress() const { return progress_; }
  // What the scan found; once, after Finished.
  ScanResult TakeResult() { return std::move(result_); }

 signals:
  void Finished();

 private:
  void Done();

  std::thread worker_;
  ScanProgress progress_;
  ScanResult result_;
  bool running_ = false;
};

// The modal window over a scan: what has been found so far, and Cancel. It closes itself when
// the scan ends: accepted when it ran to its end, rejected when it was cancelled.
class AddingDialog : public QDialog {
  Q_OBJECT

 public:
  AddingDialog(const QStringList& paths, QWidget* parent = nullptr);
  ~AddingDialog() override;

  framework::TextTable& Texts() { return texts_; }
  AddingJob& Job() { return job_; }
  ScanResult TakeResult() { return job_.TakeResult(); }
  // "Files: n    Folders: m" as shown.
  QString CountsText() const;
  // Cancel, Esc and the close box: stops the scan; the window goes when the worker has.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();
  void Ended();

  QStringList paths_;
  AddingJob job_;
  framework::TextTable texts_;
  QLabel* status_;
  QLabel* counts_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  QTimer* refresh_;
  QString filesWord_, foldersWord_, cancellingText_;
  bool started_ = false;
};

}  // namespace compilation
