/*
 * Turns a list of rows into jobs for a RowJobQueue and passes the queue's reports on as signals.
 * Start counts the rows that take part and gives the queue Plan, which decides for one row at a
 * time whether it is skipped, run or failed, or whether the run stops. A row with a track number
 * goes through the track saver if one is set, the others through the sdk's ImportFile. Questions
 * and error boxes go through ExtractQuestions, so the run itself does not depend on message boxes.
 */
#include "discbrowser/extraction.h"

#include <QFileInfo>
#include <QMessageBox>

#include "discbrowser/output_names.h"
#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"

namespace discbrowser {
namespace {

using framework::GetLangText;

// The start of a component's job as the queue wants it: 0, or the code it was refused with.
int Started(bool started, const framework::sdk::TYarrowkinSDK& sdk) {
  // A refusal for which the sdk holds no error code becomes -1, because 0 would be taken as a
  // successful start.
  return started ? 0 : (sdk.LastError() != 0 ? sdk.LastError() : -1);
}

}  // namespace

// "A/B" becomes "A_B". An empty name, "." and ".." become "_", since joined to a folder they would
// mean that folder or its parent and not an entry in it. PlanImport looks for existing files under
// this name.
QString ImportedName(const QString& discName) {
  QString name = discName;
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QChar(u'\0'), QLatin1Char('_'));
  if (name.isEmpty() || name == u"." || name == u"..") return QStringLiteral("_");
  return name;
}

ExtractQuestions::Answer BoxQuestions::AskOverwrite(QWidget* parent, const QString& text) {
  const auto button =
      QMessageBox::warning(parent, QStringLiteral("Quillmere"), text,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (button == QMessageBox::Yes) return Answer::Yes;
  if (button == QMessageBox::No) return Answer::No;
  // Escape ends here too, and the answer stops the whole run, not just this row.
  return Answer::Cancel;
}

void BoxQuestions::ShowError(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QStringLiteral("Quillmere"), text);
}

Extraction::Extraction(framework::sdk::TYarrowkinSDK& sdk, ExtractQuestions& questions,
                       QWidget* questionParent, QObject* parent)
    : QObject(parent),
      sdk_(sdk),
      questions_(questions),
      questionParent_(questionParent),
      queue_([&sdk] { sdk.Abort(); }) {
  queue_.Attach(sdk);
  connect(&queue_, &RowJobQueue::RowFinished, this, [this](int row, const RowResult& result) {
    if (result.outcome == RowOutcome::Refused) {
      // The same test as in Plan, so the message fits the way the row was run.
      const bool track = trackSaver_ && rows_[static_cast<size_t>(row)].track > 0;
      const QString message = (track ? QStringLiteral("Unable to save track (error %1).")
                                     : QStringLiteral("Unable to save data (error %1)."))
                                  .arg(result.startCode);
      questions_.ShowError(questionParent_, GetLangText(QStringLiteral("v3.0"),
                                                        track ? QStringLiteral("NoSaveTrack")
                                                              : QStringLiteral("NoSaveData"),
                                                        message));
    }
    // Sent after the error box: with BoxQuestions, which waits for the user, receivers hear of a
    // refused row only once the box is closed.
    emit RowEnded(row, result);
  });
  connect(&queue_, &RowJobQueue::Finished, this, &Extraction::Finished);
}

// Answers false during a run and leaves that run's rows and counts as they are.
bool Extraction::Start(const QString& folder, std::vector<ExtractRow> rows, bool extractAll) {
  if (queue_.Running()) return false;
  folder_ = folder;
  rows_ = std::move(rows);
  extractAll_ = extractAll;
  number_ = 0;
  total_ = 0;
  for (const ExtractRow& row : rows_) {
    // The same condition as in Plan, so that number_ reaches total_ when the run gets to its last
    // row. Of 5 rows, one of them the parent row and 2 selected, this counts 2, or 4 with
    // extractAll. The total must be ready before the queue starts, as receivers of RowBegun read
    // it.
    if (!row.parent && (extractAll_ || row.selected)) ++total_;
  }
  return queue_.Start(static_cast<int>(rows_.size()), [this](int row) { return Plan(row); });
}

RowStep Extraction::Plan(int index) {
  const ExtractRow& row = rows_[static_cast<size_t>(index)];
  if (row.parent || (!extractAll_ && !row.selected)) return RowStep::Skip();
  // Raised before the signal, so the first row is number 1. A row that the user then declines to
  // overwrite has been counted too.
  ++number_;
  emit RowBegun(index, number_, row.name);
  return trackSaver_ && row.track > 0 ? PlanTrack(row) : PlanImport(row);
}

// The engine writes the entry into the folder under its own name: that name is the one asked
// about, so that no file is replaced unasked.
RowStep Extraction::PlanImport(const ExtractRow& row) {
  const QString source = row.discPath;
  // "\A\B.txt" gives "B.txt". A path that ends in a backslash gives an empty name and is treated
  // as the root.
  const qsizetype cut = source.lastIndexOf(QLatin1Char('\\'));
  const QString discName = cut >= 0 ? source.mid(cut + 1) : source;
  // The session's root: its entries go straight into the folder.
  const bool root = discName.isEmpty();
  const QString name = root ? QString() : ImportedName(discName);
  const QString target = root ? folder_ : folder_ + QLatin1Char('/') + name;
  const QFileInfo taken(target);
  // QFileInfo::exists follows links and answers false for one whose target is gone, so links are
  // asked for separately. The root has no name of its own to ask about.
  if (!root && (taken.exists() || taken.isSymLink())) {
    const QString what =
        taken.isDir() ? GetLangText(QStringLiteral("Messages2"), QStringLiteral("FolderExists"),
                                    QStringLiteral("Folder with following name already exists."))
                      : GetLangText(QStringLiteral("Messages2"), QStringLiteral("FileExists"),
                                    QStringLiteral("File with following name already exists:"));
    const QString text = what + QStringLiteral("\n\n\"") + name + QStringLiteral("\"\n\n") +
                         GetLangText(QStringLiteral("v8.0"), QStringLiteral("Overwrite"),
                                     QStringLiteral("Overwrite?"));
    // Yes goes on to the job below, No passes over this row only, and Cancel ends the run.
    switch (questions_.AskOverwrite(questionParent_, text)) {
      case ExtractQuestions::Answer::Yes:
        break;
      case ExtractQuestions::Answer::No:
        return RowStep::Skip();
      case ExtractQuestions::Answer::Cancel:
        return RowStep::Stop();
    }
  }
  RowJob job;
  // The path is copied into the job because the job may start after this function has returned,
  // when the local is gone.
  job.start = [this, source] { return Started(sdk_.ImportFile(source, folder_), sdk_); };
  job.locate = [this, source] { return Started(sdk_.VerifyFile(source), sdk_); };
  // For the root no output is named, since its entries land in a folder that may hold other
  // things.
  if (!root) job.output = target;
  return RowStep::Run(std::move(job));
}

// A track is written under a name of its own, made free beside what is there: no question.
RowStep Extraction::PlanTrack(const ExtractRow& row) {
  // If "Track.wav" is taken, "Track(1).wav" is tried next, and so on up to uniqueAttempts_. An
  // empty answer means that none was free, and the row fails without a job.
  const QString target = UniqueFileName(OutputPath(folder_, row.name), uniqueAttempts_);
  if (target.isEmpty()) {
    return RowStep::Fail(GetLangText(QStringLiteral("Strings"), QStringLiteral("NoFreeName"),
                                     QStringLiteral("no free file name")));
  }
  RowJob job;
  // The saver's answer is used as the start code itself, so it must be 0 when the saving has
  // begun.
  job.start = [this, track = row.track, target] { return trackSaver_(track, target); };
  job.output = target;
  return RowStep::Run(std::move(job));
}

}  // namespace discbrowser
