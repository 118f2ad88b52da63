/*
 * Reads host files and folders on a worker thread behind a modal progress window, and merges
 * scanned entries into the compilation tree. The dialog starts its job when first shown, polls the
 * job's counters by a timer and closes when the job reports its end. The worker shares the
 * progress counters and the cancel flag with the owner's thread; its result travels back as a
 * queued call. MergeScanned stands apart from the threads: it attaches finished entries to a
 * folder and settles name clashes by asking.
 */
#include "compilation/adding.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace compilation {

// Returns the entries that were attached and not replaced later in the same call. If two scanned
// entries are both named "x" and the second overwrites, the tree and the result keep the second
// alone.
std::vector<Entry*> MergeScanned(CompilationTree& tree, Entry& folder,
                                 std::vector<std::unique_ptr<Entry>> entries,
                                 const ClashQuestion& ask,
                                 const std::function<void(const std::vector<Entry*>&)>& removing) {
  std::vector<Entry*> added;
  // Set only by an answer meant for all; a single Overwrite or Skip leaves it empty, and the next
  // clash asks again.
  std::optional<ClashAnswer> standing;
  for (auto& entry : entries) {
    // Looked up afresh for each entry, because those attached in earlier rounds can clash as well.
    const std::vector<Entry*> clashing = tree.Named(folder, entry->name);
    if (!clashing.empty()) {
      ClashAnswer answer = standing ? *standing : ask(entry->name);
      // The answers for all are reduced to their plain forms, so the code below tells just Skip
      // from Overwrite.
      if (answer == ClashAnswer::OverwriteAll) standing = answer = ClashAnswer::Overwrite;
      if (answer == ClashAnswer::SkipAll) standing = answer = ClashAnswer::Skip;
      // A skipped entry stays in `entries` and is destroyed with it.
      if (answer == ClashAnswer::Skip) continue;
      // The callback is optional and runs while the clashing entries are still in the tree.
      if (removing) removing(clashing);
      tree.Remove(clashing);
      // An entry added before may be among those replaced.
      std::erase_if(added, [&](Entry* e) {
        return std::find(clashing.begin(), clashing.end(), e) != clashing.end();
      });
    }
    added.push_back(tree.Attach(folder, std::move(entry)));
  }
  return added;
}

AddingJob::AddingJob(QObject* parent) : QObject(parent) {}

// A std::thread destroyed before it is joined ends the program, and the worker uses this object's
// progress. The flag asks the scan to stop early; the join waits until it has.
AddingJob::~AddingJob() {
  progress_.cancel = true;
  if (worker_.joinable()) worker_.join();
}

bool AddingJob::Start(const QStringList& paths) {
  if (running_) return false;
  // Assigning to a thread that is still joinable would end the program.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  // Counters and cancel flag are reset before the thread exists; a flag left from a cancelled run
  // would otherwise stop the new one.
  progress_.files = progress_.folders = progress_.bytes = 0;
  progress_.cancel = false;
  result_ = {};
  // The paths are copied into the thread, so the caller's list need not outlive this call.
  worker_ = std::thread([this, paths] {
    ScanResult result = ScanHostPaths(paths, progress_);
    // Handed to the owner's thread, which alone touches result_ afterwards.
    QMetaObject::invokeMethod(
        this,
        [this, r = std::make_shared<ScanResult>(std::move(result))]() mutable {
          // The shared pointer lets the functor be copied without copying the result. The result
          // is stored before Done(), so receivers of Finished find it in place.
          result_ = std::move(*r);
          Done();
        },
        Qt::QueuedConnection);
  });
  return true;
}

void AddingJob::Done() {
  // The wait is short, as posting the result was the worker's last step.
  worker_.join();
  // Cleared before the signal, so that a receiver may start the next run.
  running_ = false;
  emit Finished();
}

AddingDialog::AddingDialog(const QStringList& paths, QWidget* parent)
    : QDialog(parent),
      paths_(paths),
      status_(new QLabel(this)),
      counts_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(this)),
      refresh_(new QTimer(this)) {
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  bar_->setRange(0, 0);  // how much there is to read is known only at the end
  bar_->setTextVisible(false);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  layout->addWidget(counts_);
  layout->addWidget(buttons);
  setMinimumWidth(fontMetrics().averageCharWidth() * 56);
  connect(buttons, &QDialogButtonBox::rejected, this, &AddingDialog::reject);
  connect(&job_, &AddingJob::Finished, this, &AddingDialog::Ended);
  refresh_->setInterval(100);
  connect(refresh_, &QTimer::timeout, this, &AddingDialog::Refresh);
  texts_
      .Add(QStringLiteral("Captions"), QStringLiteral("Adding"), QStringLiteral("Adding files"),
           [this](const QString& t) { setWindowTitle(t); })
      .Add(QStringLiteral("Strings"), QStringLiteral("AddingWait"),
           QStringLiteral("Adding files and folders, please wait..."),
           [this](const QString& t) { status_->setText(t); })
      .Add(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
           [this](const QString& t) { cancel_->setText(t); })
      .Add(QStringLiteral("Strings"), QStringLiteral("Files"), QStringLiteral("Files:"),
           [this](const QString& t) { filesWord_ = t; })
      .Add(QStringLiteral("Strings"), QStringLiteral("Folders"), QStringLiteral("Folders:"),
           [this](const QString& t) { foldersWord_ = t; })
      .Add(QStringLiteral("Strings"), QStringLiteral("Cancelling"), QStringLiteral("Cancelling"),
           [this](const QString& t) { cancellingText_ = t; });
  // Comes before Refresh, which builds its line from the words set here.
  texts_.Apply();
  Refresh();
}

AddingDialog::~AddingDialog() = default;

void AddingDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown more than once; the scan starts the first time only.
  if (started_) return;
  started_ = true;
  job_.Start(paths_);
  refresh_->start();
  // Most adds end at once: the window shows itself only when this one takes a while, so that
  // it does not flash up for nothing.
  setWindowOpacity(0);
  // With the dialog as its context, the timer does nothing once the dialog is gone.
  QTimer::singleShot(400, this, [this] { setWindowOpacity(1); });
}

void AddingDialog::Refresh() {
  const QLocale locale;
  // Gives "Files: 12    Folders: 3" with the English words. All four values go in at one pass, so
  // a "%1" within a translated word stays plain text.
  counts_->setText(QStringLiteral("%1 %2    %3 %4")
                       .arg(filesWord_, locale.toString(qlonglong(job_.Progress().files)),
                            foldersWord_, locale.toString(qlonglong(job_.Progress().folders))));
}

QString AddingDialog::CountsText() const { return counts_->text(); }

// While the scan runs this asks it to stop and leaves the window open; Ended closes it when the
// worker has finished. The Cancel button and the Escape key both come here.
void AddingDialog::reject() {
  if (!job_.Running()) {
    QDialog::reject();
    return;
  }
  job_.Cancel();
  cancel_->setEnabled(false);
  status_->setText(cancellingText_ + QStringLiteral("..."));
}

void AddingDialog::Ended() {
  refresh_->stop();
  // One more refresh after the timer has stopped shows the final counts.
  Refresh();
  // The flag decides, not how far the scan came: a cancel that arrives just as the reading ends
  // still rejects.
  if (job_.Progress().cancel) {
    QDialog::reject();
  } else {
    accept();
  }
}

}  // namespace compilation
