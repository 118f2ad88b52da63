/*
 * Shows one verify run in a dialog: a coloured log, the name being checked, two counts and one
 * button. Begin keeps the rows until the window is shown, then showEvent hands them to run_, whose
 * signals fill the log and the labels. The button and Escape both end in OnButton, which cancels
 * until OnFinished has set done_ and closes after that.
 */
#include "discbrowser/verify_window.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "coloured_log.h"
#include "framework/language.h"

namespace discbrowser {
namespace {

using framework::GetLangText;
using framework::LogKind;

QString FilesCaption() {
  return GetLangText(QStringLiteral("Strings"), QStringLiteral("Files"), QStringLiteral("Files:"));
}
QString ErrorsCaption() {
  return GetLangText(QStringLiteral("Strings"), QStringLiteral("Errors"),
                     QStringLiteral("Errors:"));
}

LogKind KindOf(VerifyLine::Kind kind) {
  switch (kind) {
    case VerifyLine::Kind::Heading:
      return LogKind::Information;
    case VerifyLine::Kind::Good:
      return LogKind::Success;
    case VerifyLine::Kind::Error:
      return LogKind::Error;
    case VerifyLine::Kind::Closing:
      return LogKind::Summary;
  }
  // Reached only by a value outside the enumeration, since each named kind returns above.
  return LogKind::Information;
}

}  // namespace

// The window flags leave out a close button, so leaving goes through OnButton.
VerifyWindow::VerifyWindow(framework::sdk::TYarrowkinSDK& sdk, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      run_(sdk),
      log_(NewLogView()),
      name_(new QLabel),
      files_(new QLabel),
      errors_(new QLabel),
      button_(new QPushButton) {
  setWindowTitle(GetLangText(QStringLiteral("Strings2"), QStringLiteral("Verifying"),
                             QStringLiteral("Verifying")) +
                 QStringLiteral("..."));
  // Disc paths are shown as they are; a label left to detect the format could take one for markup.
  name_->setTextFormat(Qt::PlainText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(log_, 1);
  layout->addWidget(name_);
  layout->addWidget(files_);
  layout->addWidget(errors_);
  layout->addWidget(button_, 0, Qt::AlignHCenter);
  button_->setText(
      GetLangText(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel")));
  // Fills both count labels before the run has sent its first CountsChanged.
  OnCounts();
  resize(409, 315);

  connect(button_, &QPushButton::clicked, this, &VerifyWindow::OnButton);
  connect(&run_, &VerifyRun::LineAdded, this, &VerifyWindow::OnLine);
  connect(&run_, &VerifyRun::CountsChanged, this, &VerifyWindow::OnCounts);
  connect(&run_, &VerifyRun::CurrentChanged, name_, &QLabel::setText);
  connect(&run_, &VerifyRun::Finished, this, &VerifyWindow::OnFinished);
}

void VerifyWindow::Begin(std::vector<ExtractRow> rows) {
  rows_ = std::move(rows);
  pending_ = true;
  // A window already on screen gets no new show event, so the pending rows are taken up here; the
  // null event skips the base handler.
  if (isVisible()) showEvent(nullptr);
}

void VerifyWindow::showEvent(QShowEvent* event) {
  if (event) QDialog::showEvent(event);
  if (!pending_) return;
  // Cleared first, so that showing the window again does not start a run with rows already moved
  // away.
  pending_ = false;
  // Started from the event loop, once the show event has returned; the timer is dropped if the
  // window goes first.
  QTimer::singleShot(0, this, [this] { run_.Start(std::move(rows_)); });
}

// Escape and the button alike: a cancel while the check runs, a close after it.
void VerifyWindow::reject() { OnButton(); }

void VerifyWindow::OnButton() {
  if (done_) {
    // The base class is called by name: the window's own reject() leads back here and would
    // recurse.
    QDialog::reject();
    return;
  }
  // One cancel is enough; OnFinished enables the button again, then as the one that closes.
  button_->setEnabled(false);
  run_.Cancel();
}

void VerifyWindow::OnLine(const VerifyLine& line) {
  AppendLine(*log_, line.text, KindOf(line.kind));
}

void VerifyWindow::OnCounts() {
  files_->setText(FilesCaption() + QLatin1Char(' ') + QString::number(run_.Files()));
  errors_->setText(ErrorsCaption() + QLatin1Char(' ') + QString::number(run_.Errors()));
}

void VerifyWindow::OnFinished(bool) {
  done_ = true;
  button_->setText(
      GetLangText(QStringLiteral("Buttons"), QStringLiteral("OK"), QStringLiteral("OK")));
  button_->setEnabled(true);
  button_->setFocus();
}

}  // namespace discbrowser
