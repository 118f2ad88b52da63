/*
 * Modal form that runs one erase as a job and shows the time it has taken. Showing the form starts
 * the job; its end, or a refused start, stores any error text and closes the form. Both outcomes
 * close it with accept(), so the caller must look at the error text and not at the dialog's
 * result.
 */
#include "recorder/erase_form.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/job_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_context.h"

namespace recorder {

EraseForm::EraseForm(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner, bool quick,
                     const QString& text, QWidget* parent)
    : QDialog(parent),
      sdk_(sdk),
      runner_(runner),
      quick_(quick),
      words_(text),
      label_(new QLabel),
      clock_(new QTimer(this)) {
  setWindowTitle(QString::fromLatin1(framework::kSuiteName));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 20);
  label_->setAlignment(Qt::AlignCenter);
  label_->setText(words_ + QStringLiteral(" 00:00"));
  label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(label_->text()) + 60);
  layout->addWidget(label_);
  clock_->setInterval(1000);
  connect(clock_, &QTimer::timeout, this, &EraseForm::Tick);
  // The engine's own message is kept apart from the job's result, because Ended prefers it.
  connect(&sdk_, &framework::sdk::TYarrowkinSDK::OnEraseDone, this,
          [this](const QString& error) { eraseError_ = error; });
  // Any Finished from this runner ends the form, so the runner must have no other job under way.
  connect(&runner_, &framework::JobRunner::Finished, this, &EraseForm::Ended);
}

QString EraseForm::Text() const { return label_->text(); }

void EraseForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A form can be shown more than once, for example after being minimised; the erase must start
  // only the first time.
  if (started_) return;
  started_ = true;
  // Delayed so that exec() is already running when Start calls accept() on a refused start.
  QTimer::singleShot(10, this, &EraseForm::Start);
}

void EraseForm::Start() {
  elapsed_.start();
  clock_->start();
  const bool quick = quick_;
  auto& sdk = sdk_;
  // The job gets copies and a reference to the engine, not the form. Its code is 0 for success,
  // else the engine's last error.
  if (!runner_.Start([&sdk, quick] { return sdk.Erase(quick, false) ? 0 : sdk.LastError(); })) {
    error_ = sdk_.LastErrorText();
    ended_ = true;
    accept();
  }
}

void EraseForm::Tick() {
  // Minutes are not split into hours: 125 seconds show as 02:05, 3700 as 61:40.
  const qint64 seconds = elapsed_.elapsed() / 1000;
  label_->setText(words_ + QStringLiteral(" %1:%2")
                               .arg(seconds / 60, 2, 10, QLatin1Char('0'))
                               .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void EraseForm::Ended(const framework::JobResult& result) {
  clock_->stop();
  if (!result.started) {
    // For a job that never started, the engine's text comes first and the start code fills in if
    // it is empty.
    error_ = sdk_.LastErrorText();
    if (error_.isEmpty()) error_ = QStringLiteral("Error %1").arg(result.startCode);
  } else if (!result.error.isEmpty() || !eraseError_.isEmpty()) {
    error_ = eraseError_.isEmpty() ? result.error : eraseError_;
  }
  // Set before accept(), since reject() lets the form go only once this is true.
  ended_ = true;
  accept();
}

// An erase cannot be stopped: Esc and the window's close wait for its end.
void EraseForm::reject() {
  if (ended_) QDialog::reject();
}

}  // namespace recorder
