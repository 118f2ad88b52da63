/*
 * A modal dialog probes the given paths one by one and fills the track list while it shows
 * progress. The first showEvent() starts runner_, whose results come to Take() and whose end comes
 * to Ended(). Take() appends a track or logs a refusal, and log_ then decides whether Ended()
 * closes the window or leaves it open for reading. started_ and ended_ tell reject() whether to
 * close or only to ask for a cancel.
 */
#include "tunora/adding_window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tunora {

AddingWindow::AddingWindow(TrackList& list, QStringList paths, Probe probe, AddingOptions options,
                           QWidget* parent)
    : QDialog(parent),
      list_(list),
      paths_(std::move(paths)),
      probe_(std::move(probe)),
      options_(options),
      runner_(this) {
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* nameLabel = new QLabel(this);
  auto* folderLabel = new QLabel(this);
  auto* handledLabel = new QLabel(this);
  auto* errorLabel = new QLabel(this);
  name_ = new QLabel(this);
  folder_ = new QLabel(this);
  folder_->setWordWrap(true);
  handledCount_ = new QLabel(QStringLiteral("0"), this);
  errorCount_ = new QLabel(QStringLiteral("0"), this);
  for (QLabel* value : {name_, folder_}) {
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  logView_ = new QTextEdit(this);
  logView_->setReadOnly(true);
  logView_->setLineWrapMode(QTextEdit::NoWrap);
  logView_->hide();
  button_ = new QPushButton(this);
  button_->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(nameLabel, 0, 0, Qt::AlignTop);
  grid->addWidget(name_, 0, 1, 1, 3);
  grid->addWidget(folderLabel, 1, 0, Qt::AlignTop);
  grid->addWidget(folder_, 1, 1, 1, 3);
  grid->addWidget(handledLabel, 2, 0);
  grid->addWidget(handledCount_, 2, 1);
  grid->addWidget(errorLabel, 2, 2, Qt::AlignRight);
  grid->addWidget(errorCount_, 2, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* buttons = new QDialogButtonBox(this);
  // RejectRole sends each press to reject(), both while the button aborts and after Ended() has
  // turned it into OK.
  buttons->addButton(button_, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(logView_, 1);
  layout->addStretch();
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &AddingWindow::reject);

  const auto set = [](auto* widget) { return [widget](const QString& t) { widget->setText(t); }; };
  texts_.Add("Captions", "Progress", "Progress", [this](const QString& t) { setWindowTitle(t); })
      .Add("v5.1", "Abort", "Abort", set(button_))
      .Add("Strings", "Tracks", "Tracks:", set(handledLabel))
      .Add("Strings", "Errors", "Errors:", set(errorLabel))
      .Add("Strings", "Cannot", "Cannot add track", [this](const QString& t) { cannotAdd_ = t; })
      .Add("v5.1", "Path", "Path:", set(folderLabel))
      .Add("v5.1", "Name", "Name:", set(nameLabel))
      .Add("Buttons", "OK", "OK", [this](const QString& t) { okText_ = t; });
  texts_.Apply();
  const int charWidth = fontMetrics().averageCharWidth();
  setMinimumWidth(charWidth * 72);
}

AddingWindow::~AddingWindow() = default;

bool AddingWindow::LogShown() const { return !logView_->isHidden(); }
QString AddingWindow::NameText() const { return name_->text(); }
QString AddingWindow::FolderText() const { return folder_->text(); }

void AddingWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown again after being hidden; without this the paths would be probed and
  // appended twice.
  if (started_) return;
  started_ = true;
  if (paths_.isEmpty()) {
    Ended(false);
    return;
  }
  Show(0);
  // The probing job gets its own copies and so reads no member of the window from the worker. The
  // other two callbacks touch widgets and must run in the GUI thread.
  const QStringList paths = paths_;
  const Probe probe = probe_;
  runner_.Start(
      static_cast<int>(paths.size()), [paths, probe](int row) { return probe(paths[row]); },
      [this](int row, TrackProbe result) { Take(row, std::move(result)); },
      [this](bool cancelled) { Ended(cancelled); });
}

void AddingWindow::Show(int row) {
  const QFileInfo info(paths_[row]);
  name_->setText(info.fileName());
  folder_->setText(QDir::toNativeSeparators(info.path()));
}

void AddingWindow::Take(int row, TrackProbe probe) {
  // A passed-over file changes neither count: of five paths with one passed over and one refused,
  // the window ends at 4 tracks and 1 error.
  if (probe.outcome != TrackProbe::Outcome::kPassedOver) {
    ++handled_;
    if (probe.outcome == TrackProbe::Outcome::kRefused) {
      AddLog(RefusalLine(probe.error, cannotAdd_, paths_[row]));
    } else {
      list_.Append(TrackOf(paths_[row], probe, options_));
    }
    const QLocale locale;
    handledCount_->setText(locale.toString(handled_));
    errorCount_->setText(locale.toString(static_cast<int>(log_.size())));
  }
  // The next probe begins once this hand-over has run: the window shows its file now.
  if (row + 1 < paths_.size()) Show(row + 1);
}

void AddingWindow::AddLog(const QString& line) {
  log_ << line;
  // Only the first refusal opens the log and makes room for about 20 lines; later ones leave a
  // height the user has set.
  if (logView_->isHidden()) {
    logView_->show();
    resize(width(), std::max(height(), logView_->fontMetrics().height() * 20));
  }
  logView_->setTextColor(QColor(255, 0, 0));
  logView_->append(line);
  // The newest line in view from its start, where the error code stands.
  logView_->verticalScrollBar()->setValue(logView_->verticalScrollBar()->maximum());
  logView_->horizontalScrollBar()->setValue(0);
}

void AddingWindow::Ended(bool cancelled) {
  ended_ = true;
  if (log_.isEmpty()) {
    // Without refusals there is nothing to read, so the dialog closes itself. Tracks appended
    // before a cancel stay in the list.
    done(cancelled ? Rejected : Accepted);
    return;
  }
  // Stays on its log until the user has read it.
  button_->setText(okText_);
  // A cancel has disabled the button in reject(); it must work again to close the log.
  button_->setEnabled(true);
  button_->setFocus();
}

// Escape and the title bar's close button come here as well. During a run the dialog stays open
// until Ended() arrives, so the runner's callbacks still find it.
void AddingWindow::reject() {
  if (started_ && !ended_) {
    runner_.Cancel();
    button_->setEnabled(false);
    return;
  }
  QDialog::reject();
}

}  // namespace tunora
