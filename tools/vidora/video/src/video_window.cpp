/*
 * Shows one conversion while it runs and holds its caller until the job has ended. The constructor
 * builds the controls, fills in their texts and connects the job, and the first show event starts
 * both the job and a one-second clock. From then on two sources feed the display: the job's
 * signals set file, percent and size, and the clock advances the times, using the last percent for
 * its estimate. Closing goes through the job, whose end decides whether the dialog is accepted or
 * rejected.
 */
#include "vidora/video_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vidora {

VideoWindow::VideoWindow(DvdRequest request, DvdLog log, QWidget* parent)
    : QDialog(parent),
      file_(new QLabel(QStringLiteral("Saving video..."), this)),
      percent_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      elapsedLabel_(new QLabel(this)),
      elapsed_(new QLabel(framework::ClockText(0), this)),
      size_(new QLabel(this)),
      remainingLabel_(new QLabel(this)),
      remaining_(new QLabel(this)),
      cancel_(new QPushButton(this)),
      clock_(new QTimer(this)) {
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // Measured in characters, so that the width follows the font.
  setMinimumWidth(fontMetrics().averageCharWidth() * 60);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A file name is shown as it is, even if it contains what a label would take for markup.
  file_->setTextFormat(Qt::PlainText);
  auto* grid = new QGridLayout;
  grid->addWidget(file_, 0, 0, 1, 2);
  grid->addWidget(percent_, 0, 2);
  grid->addWidget(bar_, 1, 0, 1, 3);
  grid->addWidget(elapsedLabel_, 2, 0);
  grid->addWidget(elapsed_, 2, 1);
  grid->addWidget(size_, 2, 2);
  grid->addWidget(remainingLabel_, 3, 0);
  grid->addWidget(remaining_, 3, 1);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QDialogButtonBox(this);
  // The reject role leads the button to reject(), the same way out that Esc and the close box
  // take.
  buttons->addButton(cancel_, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &VideoWindow::reject);

  // Two kinds of receivers for the texts: one stores a word for later use, the other writes
  // straight to a label. They refer to members and children of this window, so the table must not
  // be applied once the window is gone.
  const auto word = [](QString& field) { return [&field](const QString& t) { field = t; }; };
  const auto text = [](QLabel* label) { return [label](const QString& t) { label->setText(t); }; };
  texts_.Add("v11.0", "Converting", "Converting", word(words_.converting))
      .Add("Strings2", "MB", "MB", word(words_.mb))
      .Add("v3.0", "Calculation", "calculation", word(calculation_))
      .Add("Strings", "Elapsed", "Time elapsed:", text(elapsedLabel_))
      .Add("v3.0", "Remaining", "Time remaining:", text(remainingLabel_))
      .Add("Buttons", "Cancel", "Cancel", [this](const QString& t) { cancel_->setText(t); })
      .Add("Messages", "Prepare", "Preparing DVD table of contents", word(words_.preparing))
      .Add("Captions4", "Cancelled", "Operation cancelled by user", word(words_.cancelled));
  // Must come before the job is made: the job takes a copy of words_, and texts applied afterwards
  // would not reach its log lines.
  texts_.Apply();
  remaining_->setText(calculation_ + QStringLiteral("..."));

  job_ = std::make_unique<DvdJob>(std::move(request), words_, std::move(log));
  setWindowTitle(words_.converting + QStringLiteral("... [1/%1]").arg(job_->Count()));
  connect(job_.get(), &DvdJob::FileStarted, this, &VideoWindow::FileStarted);
  connect(job_.get(), &DvdJob::Progress, this, &VideoWindow::Progress);
  // Authoring reports no percent, so the display is set to its final state and the elapsed time
  // stands still until the job ends.
  connect(job_.get(), &DvdJob::AuthoringStarted, this, [this] {
    clock_->stop();
    bar_->setValue(100);
    percent_->setText(QStringLiteral("100%"));
    remaining_->setText(framework::ClockText(0));
  });
  connect(job_.get(), &DvdJob::Ended, this, &VideoWindow::Ended);
  clock_->setInterval(1000);
  connect(clock_, &QTimer::timeout, this, &VideoWindow::Tick);
}

// The job is destroyed with the members, before the base class deletes the child widgets, so a
// worker still running is joined while they exist.
VideoWindow::~VideoWindow() = default;

QString VideoWindow::FileText() const { return file_->text(); }
QString VideoWindow::PercentText() const { return percent_->text(); }
QString VideoWindow::SizeText() const { return size_->text(); }
QString VideoWindow::ElapsedText() const { return elapsed_->text(); }
QString VideoWindow::RemainingValue() const { return remaining_->text(); }

void VideoWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown more than once; the clock and the job are started the first time only.
  if (shown_) return;
  shown_ = true;
  clock_->start();
  // Once the window is on screen.
  QTimer::singleShot(0, job_.get(), &DvdJob::Start);
}

// Resets what belongs to the file alone. elapsedSeconds_ runs on, since it covers the whole
// conversion.
void VideoWindow::FileStarted(int index, const QString& name) {
  fileSeconds_ = 0;
  filePercent_ = 0;
  setWindowTitle(words_.converting +
                 QStringLiteral("... [%1/%2]").arg(index + 1).arg(job_->Count()));
  file_->setText(name);
  bar_->setValue(0);
  percent_->setText(QStringLiteral("0%"));
  size_->clear();
  remaining_->setText(calculation_ + QStringLiteral("..."));
}

void VideoWindow::Progress(int percent, qint64 bytes) {
  // Kept for Tick, which works out the remaining time once a second rather than at each report.
  filePercent_ = percent;
  bar_->setValue(percent);
  percent_->setText(QString::number(percent) + QLatin1Char('%'));
  size_->setText(WrittenSizeText(bytes, words_.mb));
}

// If a second file begins after 40 seconds, the next tick shows 41 elapsed but counts 1 for the
// file, so the estimate returns to the calculation text.
void VideoWindow::Tick() {
  ++elapsedSeconds_;
  ++fileSeconds_;
  elapsed_->setText(framework::ClockText(elapsedSeconds_));
  remaining_->setText(RemainingText(fileSeconds_, filePercent_, calculation_));
}

void VideoWindow::reject() {
  if (job_->Finished()) {
    QDialog::reject();
    return;
  }
  // The worker still converts into what the job holds: the window waits for its end.
  cancel_->setEnabled(false);
  // Esc may call this again while the job winds down; the job ignores the repeat. If the job has
  // not started yet, it ends within this call, and Ended closes the window from here.
  job_->Cancel();
}

void VideoWindow::Ended() {
  clock_->stop();
  if (job_->Result().ok) {
    accept();
  } else {
    QDialog::reject();
  }
}

// exec() runs an event loop, which delivers the worker's queued signals while the caller waits.
// The result is copied out before the window and its job are destroyed.
DvdResult RunDvdConversion(const DvdRequest& request, const DvdLog& log, QWidget* parent) {
  VideoWindow window(request, log, parent);
  window.exec();
  return window.Result();
}

}  // namespace vidora
