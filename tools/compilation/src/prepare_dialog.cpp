/*
 * Hands the tree of a compilation to the engine's project and then has the project prepared,
 * behind a modal window with progress and a cancel button. The work runs on a worker thread that
 * starts when the window is first shown; its log lines and its end are queued to the window's
 * thread. A timer there shows the file count. Cancelling sets a flag and leaves the window open
 * until the worker has ended, and the window is accepted only without errors or a cancel. The
 * engine sits behind an interface, so a window can also be built with no project.
 */
#include "compilation/prepare_dialog.h"
#include "compilation/frame_icons.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "framework/sdk/yarrowkin_sdk.h"

namespace compilation {
namespace {

using framework::LogKind;
using framework::ToolLog;
using framework::sdk::TFileAttribute;
using framework::sdk::TFileAttributes;

constexpr int kBadDestination = 9;  // the engine's code for a destination folder it lacks

// Image paths use backslashes, and the root already ends in one: "\" and "a" give "\a", while "\a"
// and "b" give "\a\b".
QString Joined(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('\\')) ? folder + name : folder + QLatin1Char('\\') + name;
}

// The project of a window that is made only for its texts or its picture: it takes nothing.
class NoProject : public ProjectSink {
 public:
  bool AddFile(const QString&, const QString&, const QString&) override { return false; }
  bool CreateDir(const QString&, const QString&) override { return false; }
  bool SetFileAttr(const QString&, TFileAttributes) override { return false; }
  bool SetFileTimes(const QString&, const QDateTime&, const QDateTime&, const QDateTime&) override {
    return false;
  }
  bool SetFileUserParam(const QString&, int64_t) override { return false; }
  bool Prepare() override { return false; }
  int LastError() const override { return kNoProject; }

 private:
  static constexpr int kNoProject = 3;
};

}  // namespace

// The sink and the tree are held by reference and must outlive this object. The adding state
// starts from the options, so a status text asked for before Run is already the right one.
HandOver::HandOver(ProjectSink& sink, const CompilationTree& tree, PrepareOptions options,
                   HandOverTexts texts, Log log)
    : sink_(sink),
      tree_(tree),
      options_(std::move(options)),
      texts_(std::move(texts)),
      log_(std::move(log)),
      started_(QDateTime::currentDateTime()),
      adding_(options_.addData) {}

void HandOver::Run() {
  if (options_.addData) {
    log_(ToolLog::Stamp(texts_.checkingFiles), LogKind::Information);
    AddFolder(tree_.Root(), QStringLiteral("\\"));
    // Cleared before the early return, so the state is also right when errors or a cancel end the
    // run here. Preparing starts only if the whole tree went in without an error.
    adding_ = false;
    if (errors_ > 0 || cancel_) return;
  }
  Layout();
}

// An exception that left the worker's function would end the program, so standard ones become a
// logged error here. A false return and an exception both raise the error count, which is what
// makes the window end as rejected.
void HandOver::Layout() {
  log_(ToolLog::Stamp(texts_.preparing), LogKind::Information);
  try {
    if (!sink_.Prepare()) {
      ++errors_;
      log_(QStringLiteral("(Error %1) ").arg(sink_.LastError()) + texts_.prepareFailed,
           LogKind::Error);
    }
  } catch (const std::exception& error) {
    ++errors_;
    log_(ToolLog::Stamp(QStringLiteral("Error... ") + QString::fromUtf8(error.what())),
         LogKind::Error);
  }
}

void HandOver::Failed(const QString& line) {
  ++errors_;
  log_(line, LogKind::Error);
}

// Splits a name so that the extension survives the cut. With a limit of 10, "holiday2024.jpg" has
// the extension ".jpg", which leaves 6 for the stem: "holida.jpg". At least one character of the
// stem is kept, even if the extension alone fills the limit.
HandOver::Cut HandOver::CutOf(const QString& name) const {
  if (name.size() < options_.maxNameLength) return {name, {}, name.size()};
  const QString suffix = QFileInfo(name).suffix();
  const QString extension = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
  const qsizetype keep = std::max<qsizetype>(options_.maxNameLength - extension.size(), 1);
  return {name.left(keep), extension, keep};
}

// Collected before any file of the folder is handed over, so that a shortened name cannot take the
// name of an entry that comes later. Folder names count as they are, since folders are not
// shortened.
QSet<QString> HandOver::KeptNames(const Entry& folder) const {
  QSet<QString> kept;
  for (const auto& child : folder.children) {
    if (child->folder || CutOf(child->name).Text() == child->name) {
      kept.insert(FoldedName(child->name));
    }
  }
  return kept;
}

// Continuing with a limit of 10: if "holida.jpg" is taken, the stem gives up one more character
// for the digit and the result is "holid2.jpg", again 10 long. The chosen name is added to the
// set, so the next clash moves on to 3.
QString HandOver::ShortName(const QString& name, QSet<QString>& taken) const {
  const Cut cut = CutOf(name);
  if (cut.Text() == name) return name;  // among the kept names already
  QString candidate = cut.Text();
  // Numbered until no other entry of the folder has it, case ignored: "name" + 2 + extension,
  // cut to fit.
  for (int i = 2; taken.contains(FoldedName(candidate)); ++i) {
    const QString digits = QString::number(i);
    candidate =
        cut.stem.left(std::max<qsizetype>(cut.keep - digits.size(), 0)) + digits + cut.extension;
  }
  taken.insert(FoldedName(candidate));
  return candidate;
}

// The path must already exist in the project, so this runs after AddFile or CreateDir, with the
// shortened name where there is one.
void HandOver::Attributes(const Entry& entry, const QString& path) {
  // The first step that fails ends the steps of this entry, without a message.
  if (PriorityPosition(entry.priority) > 0 && !sink_.SetFileUserParam(path, entry.priority)) return;
  if (entry.hidden) {
    TFileAttributes attributes{TFileAttribute::ftHidden};
    attributes.Set(TFileAttribute::ftDirectory, entry.folder);
    if (!sink_.SetFileAttr(path, attributes)) return;
  }
  switch (options_.dates) {
    case FileDates::Compilation:
      sink_.SetFileTimes(path, options_.compilationDate, options_.compilationDate,
                         options_.compilationDate);
      break;
    case FileDates::Custom:
      sink_.SetFileTimes(path, options_.customCreated, options_.customModified,
                         options_.customAccessed);
      break;
    case FileDates::Original:
      // Files keep the dates the engine reads from them; folders take their own.
      if (entry.folder) {
        // Folders without a valid date share the moment at which this object was made, so they
        // agree with each other however long the run takes.
        const QDateTime date = entry.date.isValid() ? entry.date : started_;
        sink_.SetFileTimes(path, date, date, date);
      }
      break;
  }
}

void HandOver::AddFolder(const Entry& top, const QString& topDestination) {
  // Depth first in document order, with an explicit stack. Each folder keeps the names its
  // entries have in the image, case folded: those that stay as they are, then each shortened
  // one as it is made, so that a shortened name is unique among all of them.
  struct Open {
    const Entry* folder;
    QString destination;
    size_t next = 0;
    QSet<QString> taken;
  };
  std::vector<Open> stack;
  stack.push_back({&top, topDestination, 0, KeptNames(top)});
  // The walk goes on past single errors so that one run can name several. It stops once the count
  // exceeds kMaxErrors, or at the next entry after a cancel.
  while (!stack.empty() && errors_ <= kMaxErrors && !cancel_) {
    Open& open = stack.back();
    if (open.next == open.folder->children.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& child = *open.folder->children[open.next++];
    // The open reference is not used after the push at the end of the loop, which may move the
    // stack's elements.
    const QString folder = open.destination;
    if (!child.folder) {
      ++files_;
      const QString name = ShortName(child.name, open.taken);
      const QString path = Joined(folder, name);
      // An entry with a parameter skips AddFile and goes straight on to its attributes.
      if (child.parameter.isEmpty() && !sink_.AddFile(child.source, folder, name)) {
        // Read before any other call to the sink, which could replace the code. For a bad
        // destination the folder is logged too, as the message itself names just the source.
        const int code = sink_.LastError();
        Failed(QStringLiteral("(Error %1) ").arg(code) + texts_.cannotFile + QLatin1Char(' ') +
               (child.source.isEmpty() ? child.name : child.source));
        if (code == kBadDestination) log_(folder, LogKind::Error);
        continue;
      }
      Attributes(child, path);
      continue;
    }
    const QString path = Joined(folder, child.name);
    if (!sink_.CreateDir(child.name, folder)) {
      Failed(QStringLiteral("(Error %1) ").arg(sink_.LastError()) + texts_.cannotFolder +
             QLatin1Char(' ') + child.name);
    } else {
      Attributes(child, path);
    }
    // Walked even when the folder could not be made: its entries fail against it, and each is
    // named.
    stack.push_back({&child, path, 0, KeptNames(child)});
  }
}

bool SdkProject::AddFile(const QString& source, const QString& folder, const QString& name) {
  return sdk_.AddFile(source, folder, name, false, framework::sdk::TSavePath::spDontSavePath);
}
bool SdkProject::CreateDir(const QString& name, const QString& folder) {
  return sdk_.CreateDir(name, folder);
}
bool SdkProject::SetFileAttr(const QString& path, TFileAttributes attributes) {
  return sdk_.SetFileAttr(path, attributes);
}
bool SdkProject::SetFileTimes(const QString& path, const QDateTime& creation,
                              const QDateTime& modification, const QDateTime& access) {
  return sdk_.SetFileTimes(path, creation, modification, access);
}
bool SdkProject::SetFileUserParam(const QString& path, int64_t value) {
  return sdk_.SetFileUserParam(path, value);
}
bool SdkProject::Prepare() { return sdk_.Prepare(); }
int SdkProject::LastError() const { return sdk_.LastError(); }

// The engine is held by reference inside the wrapper, so it must outlive the window.
PrepareDialog::PrepareDialog(framework::sdk::TYarrowkinSDK& sdk, const CompilationTree& tree,
                             PrepareOptions options, HandOver::Log log, QWidget* parent)
    : PrepareDialog(std::make_unique<SdkProject>(sdk), tree, std::move(options), std::move(log),
                    parent) {}

// A null project is replaced by one that refuses every call, so the rest of the class can use the
// sink without testing it.
PrepareDialog::PrepareDialog(std::unique_ptr<ProjectSink> project, const CompilationTree& tree,
                             PrepareOptions options, HandOver::Log log, QWidget* parent)
    : QDialog(parent),
      project_(project ? std::move(project) : std::make_unique<NoProject>()),
      tree_(tree),
      options_(std::move(options)),
      log_(std::move(log)),
      icon_(new QLabel(this)),
      status_(new QLabel(this)),
      cancel_(new QPushButton(this)),
      refresh_(new QTimer(this)) {
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  const int side = fontMetrics().height() * 2;
  icon_->setPixmap(FrameIcon("disc").pixmap(side, side));
  status_->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
  status_->setWordWrap(true);
  auto* row = new QHBoxLayout;
  row->addWidget(icon_);
  row->addWidget(status_, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &PrepareDialog::reject);
  refresh_->setInterval(100);
  connect(refresh_, &QTimer::timeout, this, &PrepareDialog::Refresh);
  // Makes a callback that writes a table text into a member. It keeps a reference to that member,
  // so it is valid just as long as the window.
  const auto word = [](QString& field) { return [&field](const QString& t) { field = t; }; };
  texts_.Add("Captions", "Prepare", "Preparing", [this](const QString& t) { setWindowTitle(t); })
      .Add("Buttons", "Cancel", "Cancel", [this](const QString& t) { cancel_->setText(t); })
      .Add("v6.7", "CheckingFiles", "Checking files", word(words_.checkingFiles))
      .Add("Messages", "Prepare", "Preparing compilation", word(words_.preparing))
      .Add("v3.0", "PrepareFailed", "Prepare process failed", word(words_.prepareFailed))
      .Add("Strings", "CannotFile", "Cannot add file", word(words_.cannotFile))
      .Add("Strings", "CannotFolder", "Cannot add folder", word(words_.cannotFolder))
      .Add("Strings", "Of", "of", word(of_));
  // Has to come before the hand-over is made: that takes its own copy of the words, and a later
  // change to them would not reach it.
  texts_.Apply();
  // Log lines come from the worker and are shown on the window's thread.
  handOver_ = std::make_unique<HandOver>(*project_, tree_, options_, words_,
                                         [this](const QString& line, framework::LogKind kind) {
                                           // The window is the context object of the queued call,
                                           // so lines still waiting when it is destroyed are
                                           // dropped instead of run on a dead object.
                                           QMetaObject::invokeMethod(
                                               this,
                                               [this, line, kind] {
                                                 if (log_) log_(line, kind);
                                               },
                                               Qt::QueuedConnection);
                                         });
  Refresh();
}

// The worker uses members of this window, so it must end before they go, and destroying a thread
// that is still joinable would end the program. The cancel shortens the wait during the walk; a
// Prepare already running is waited for to its end.
PrepareDialog::~PrepareDialog() {
  if (worker_.joinable()) {
    handOver_->Cancel();
    worker_.join();
  }
}

void PrepareDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown more than once, for example after being hidden, but the tree must be
  // handed over once. A window that is never shown starts no worker.
  if (started_) return;
  started_ = true;
  refresh_->start();
  worker_ = std::thread([this] {
    handOver_->Run();
    // Queued as the worker's last step, after its log lines, and run on the window's thread,
    // because Ended joins the worker and a thread cannot join itself.
    QMetaObject::invokeMethod(this, &PrepareDialog::Ended, Qt::QueuedConnection);
  });
}

QString PrepareDialog::StatusText() const { return status_->text(); }

// Runs once from the constructor, so that the window opens with a text, and then at each tick of
// the timer. While files are added the text reads like "Checking files... 1,200 of 5,000", with
// digits grouped as the locale does.
void PrepareDialog::Refresh() {
  if (!handOver_->AddingData()) {
    status_->setText(words_.preparing + QStringLiteral("..."));
    return;
  }
  const QLocale locale;
  status_->setText(words_.checkingFiles + QStringLiteral("... ") +
                   locale.toString(qlonglong(handOver_->FilesDone())) + QLatin1Char(' ') + of_ +
                   QLatin1Char(' ') + locale.toString(qlonglong(tree_.Total().files)));
}

// The Cancel button and Escape both arrive here. During a run the window stays open, because the
// worker still needs it; Ended closes it. Before the start or after the end it closes at once.
void PrepareDialog::reject() {
  if (ended_ || !started_) {
    QDialog::reject();
    return;
  }
  handOver_->Cancel();
  cancel_->setEnabled(false);
}

void PrepareDialog::Ended() {
  ended_ = true;
  // Waits hardly at all, since the worker had nothing left to do but return. Afterwards it is no
  // longer joinable, so the destructor skips its own cancel and join.
  worker_.join();
  refresh_->stop();
  // Log lines queued before this call have been delivered: they were queued first.
  if (handOver_->Cancelled() || handOver_->Errors() > 0) {
    QDialog::reject();
  } else {
    accept();
  }
}

}  // namespace compilation
