#include "discbrowser/row_jobs.h"

#include <QFileInfo>
#include <QPointer>

#include "framework/sdk/yarrowkin_sdk.h"

namespace discbrowser {
namespace {

// The engine's text of its unrecovered read error, which starts both BurnDone's text of an
// import that met unreadable sectors and each InfoText that names an unreadable entry.
const QString kUnreadableText = QStringLiteral("Unrecovered read error");

}  // namespace

RowJobQueue::RowJobQueue(std::function<void()> abort, QObject* parent)
    : QObject(parent), abort_(std::move(abort)) {}

QString RowJobQueue::UnreadablePath(const QString& infoText) {
  const QString prefix = kUnreadableText + QStringLiteral(": ");
  if (!infoText.startsWith(prefix)) return {};
  return infoText.mid(prefix.size());
}

bool RowJobQueue::Failed() const {
  if (cancelled_) return true;
  for (const RowResult& result : results_) {
    if (result.outcome == RowOutcome::Failed || result.outcome == RowOutcome::Refused ||
        result.outcome == RowOutcome::Cancelled) {
      return true;
    }
  }
  return false;
}

bool RowJobQueue::Start(int count, Plan plan) {
  if (running_) return false;
  plan_ = std::move(plan);
  count_ = std::max(count, 0);
  results_.assign(static_cast<size_t>(count_), RowResult{});
  row_ = -1;
  running_ = true;
  jobRunning_ = false;
  locating_ = false;
  cancelled_ = false;
  Advance();
  return true;
}

void RowJobQueue::Cancel() {
  if (!running_ || cancelled_) return;
  cancelled_ = true;
  if (jobRunning_) {
    abort_();
  } else if (!advancing_) {
    End();
  }
}

// Rows that need no job are passed over in this loop, so a long run of them costs nothing
// but their plans; a row whose job runs ends the loop until its JobDone.
void RowJobQueue::Advance() {
  QPointer<RowJobQueue> self(this);
  advancing_ = true;
  while (true) {
    if (cancelled_ || row_ + 1 >= count_) break;
    ++row_;
    RowStep step = plan_(row_);
    if (!self) return;
    if (cancelled_) break;
    if (step.kind == RowStep::Kind::Stop) {
      cancelled_ = true;
      break;
    }
    if (step.kind == RowStep::Kind::Skip || step.kind == RowStep::Kind::Fail) {
      RowResult passed;
      passed.outcome = step.kind == RowStep::Kind::Skip ? RowOutcome::Skipped : RowOutcome::Failed;
      passed.error = step.why;
      EndRow(passed);
      if (!self) return;
      continue;
    }
    job_ = std::move(step.job);
    current_ = {};
    emit RowStarted(row_);
    if (!self) return;
    jobRunning_ = true;
    locating_ = false;
    const int code = job_.start ? job_.start() : -1;
    if (!self) return;
    if (code == 0) {
      advancing_ = false;
      return;
    }
    jobRunning_ = false;
    current_.outcome = RowOutcome::Refused;
    current_.startCode = code;
    EndRow(current_);
    if (!self) return;
    if (!goOnAfterRefusal_) break;
  }
  advancing_ = false;
  End();
}

void RowJobQueue::EndRow(RowResult result) {
  results_[static_cast<size_t>(row_)] = result;
  emit RowFinished(row_, result);
}

void RowJobQueue::End() {
  if (!running_) return;
  running_ = false;
  jobRunning_ = false;
  plan_ = nullptr;
  emit Finished(Failed());
}

void RowJobQueue::OnBurnDone(const QString& error) {
  if (jobRunning_ && !locating_) current_.error = error;
}

void RowJobQueue::OnInfoText(const QString& text) {
  if (!jobRunning_ || locating_) return;
  const QString path = UnreadablePath(text);
  if (!path.isEmpty() && !current_.unreadable.contains(path)) current_.unreadable.append(path);
}

void RowJobQueue::OnVerifyError(const QString& fileName, const QString&) {
  if (jobRunning_ && locating_ && !current_.unreadable.contains(fileName)) {
    current_.unreadable.append(fileName);
  }
}

void RowJobQueue::OnJobDone() {
  if (!jobRunning_) return;
  if (locating_) {
    locating_ = false;
  } else {
    // The engine's word decides: a cancel that came too late to stop the job leaves a job
    // that ended well.
    if (!current_.error.isEmpty()) {
      current_.outcome = cancelled_ ? RowOutcome::Cancelled : RowOutcome::Failed;
    } else if (!current_.unreadable.isEmpty()) {
      current_.outcome = RowOutcome::Failed;
    } else if (!job_.output.isEmpty() && !QFileInfo::exists(job_.output)) {
      current_.outcome = RowOutcome::Failed;
      current_.error = QStringLiteral("Nothing was written.");
    } else {
      current_.outcome = RowOutcome::Done;
    }
    // The import tells that sectors did not read, not always of which file: a read back of
    // the same entry names each file that does not read.
    if (current_.outcome == RowOutcome::Failed && current_.unreadable.isEmpty() && job_.locate &&
        current_.error.startsWith(kUnreadableText) && !cancelled_) {
      locating_ = true;
      if (job_.locate() == 0) return;
      locating_ = false;
    }
  }
  jobRunning_ = false;
  QPointer<RowJobQueue> self(this);
  EndRow(current_);
  if (!self || !running_) return;
  Advance();
}

void RowJobQueue::Attach(framework::sdk::TYarrowkinSDK& sdk) {
  using framework::sdk::TYarrowkinSDK;
  connect(&sdk, &TYarrowkinSDK::OnBurnDone, this, &RowJobQueue::OnBurnDone);
  connect(&sdk, &TYarrowkinSDK::OnInfoText, this,
          [this](const QString& text, int) { OnInfoText(text); });
  connect(&sdk, &TYarrowkinSDK::OnVerifyError, this, &RowJobQueue::OnVerifyError);
  connect(&sdk, &TYarrowkinSDK::OnJobDone, this, &RowJobQueue::OnJobDone);
}

}  // namespace discbrowser
