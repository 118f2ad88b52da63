#include "discbrowser/verify_run.h"

#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace discbrowser {
namespace {

using framework::GetLangText;

QString FileNamePart(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

}  // namespace

VerifyRun::VerifyRun(framework::sdk::TYarrowkinSDK& sdk, QObject* parent)
    : QObject(parent), sdk_(sdk), queue_([&sdk] { sdk.Abort(); }) {
  queue_.SetGoOnAfterRefusal(true);
  queue_.Attach(sdk);
  using framework::sdk::TYarrowkinSDK;
  connect(&sdk, &TYarrowkinSDK::OnVerifyFile, this, &VerifyRun::OnVerifyFile);
  connect(&sdk, &TYarrowkinSDK::OnVerifyError, this, &VerifyRun::OnVerifyError);
  connect(&queue_, &RowJobQueue::RowFinished, this, &VerifyRun::OnRowEnded);
  connect(&queue_, &RowJobQueue::Finished, this, &VerifyRun::OnEnd);
}

bool VerifyRun::Start(std::vector<ExtractRow> rows) {
  if (queue_.Running()) return false;
  rows_.clear();
  for (ExtractRow& row : rows) {
    if (row.selected && !row.parent) rows_.push_back(std::move(row));
  }
  lines_.clear();
  folder_.clear();
  current_.clear();
  files_ = 0;
  errors_ = 0;
  emit CountsChanged();
  return queue_.Start(static_cast<int>(rows_.size()), [this](int index) {
    const QString path = rows_[static_cast<size_t>(index)].discPath;
    current_ = path;
    errorSeen_ = false;
    // Each row's files come under headings of their own.
    folder_.clear();
    emit CurrentChanged(current_);
    RowJob job;
    job.start = [this, path] {
      return sdk_.VerifyFile(path) ? 0 : (sdk_.LastError() != 0 ? sdk_.LastError() : -1);
    };
    return RowStep::Run(std::move(job));
  });
}

void VerifyRun::Add(VerifyLine::Kind kind, const QString& text) {
  lines_.push_back({kind, text});
  emit LineAdded(lines_.back());
}

// Files come under a heading of their folder ("dir\\sub\\": the folder part with its last "\\"
// but without the leading one), a new heading after an empty line. Files at the session's root
// have an empty folder part: the run begins with no heading for them.
void VerifyRun::Heading(const QString& fileName) {
  const qsizetype cut = fileName.lastIndexOf(QLatin1Char('\\'));
  const QString folder = fileName.left(cut + 1).mid(1);
  if (folder == folder_) return;
  if (!lines_.empty()) Add(VerifyLine::Kind::Good, QString());
  folder_ = folder;
  Add(VerifyLine::Kind::Heading, folder_);
}

// The engine names a file as it begins to read it: the file is told good only once it has
// been read without an error, when the next file begins or the row ends.
void VerifyRun::OnVerifyFile(const QString& fileName) {
  if (!queue_.Running()) return;
  Flush();
  reading_ = fileName;
  ++files_;
  emit CountsChanged();
}

void VerifyRun::Flush() {
  if (reading_.isEmpty()) return;
  Heading(reading_);
  Add(VerifyLine::Kind::Good, FileNamePart(reading_) + QStringLiteral("... OK"));
  reading_.clear();
}

void VerifyRun::OnVerifyError(const QString& fileName, const QString& error) {
  if (!queue_.Running()) return;
  if (fileName == reading_) {
    reading_.clear();
    Heading(fileName);
  } else {
    Flush();
  }
  errorSeen_ = true;
  ++errors_;
  Add(VerifyLine::Kind::Error, fileName.mid(1) + QStringLiteral("... ") + error);
  emit CountsChanged();
}

// A row whose check could not start, or that failed whole without naming a file, is an error
// of the run as much as a file that does not read.
void VerifyRun::OnRowEnded(int row, const RowResult& result) {
  Flush();
  const QString name = FileNamePart(rows_[static_cast<size_t>(row)].discPath);
  if (result.outcome == RowOutcome::Refused) {
    ++errors_;
    Add(VerifyLine::Kind::Error,
        name + QStringLiteral("... ") +
            GetLangText(QStringLiteral("v6.4"), QStringLiteral("Error"), QStringLiteral("Error")));
    emit CountsChanged();
  } else if (result.outcome == RowOutcome::Failed && !errorSeen_) {
    ++errors_;
    Add(VerifyLine::Kind::Error, name + QStringLiteral("... ") + result.error);
    emit CountsChanged();
  }
}

void VerifyRun::OnEnd(bool failed) {
  const QString end =
      queue_.Cancelled() ? GetLangText(QStringLiteral("Strings"), QStringLiteral("VerifyCancelled"),
                                       QStringLiteral("Cancelled"))
                         : GetLangText(QStringLiteral("Captions4"), QStringLiteral("Done"),
                                       QStringLiteral("Done"));
  Add(VerifyLine::Kind::Closing, QString());
  Add(VerifyLine::Kind::Closing, end + QLatin1Char('.'));
  current_ = end + QLatin1Char('.');
  emit CurrentChanged(current_);
  emit Finished(failed || errors_ > 0);
}

}  // namespace discbrowser
