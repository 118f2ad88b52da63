#pragma once
// Reading back the selected entries of the open session, one verify job a row through the
// row-job queue, and what the verify window's log and counts say of it. "Files:" counts every
// file the engine reports it reads, one that then fails among them; each file comes under a
// heading for its folder and is told good ("... OK") only once it has read without an error.
// Each verify error is an error, and so is a row whose job the engine refused or that failed
// whole, so that no run that failed reads "Errors: 0". A cancelled run ends with "Cancelled.",
// not "Done.".
#include <QObject>
#include <QString>
#include <vector>

#include "discbrowser/extraction.h"
#include "discbrowser/row_jobs.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace discbrowser {

struct VerifyLine {
  enum class Kind { Heading, Good, Error, Closing };
  Kind kind = Kind::Good;
  QString text;
};

class VerifyRun : public QObject {
  Q_OBJECT

 public:
  explicit VerifyRun(framework::sdk::TYarrowkinSDK& sdk, QObject* parent = nullptr);

  // The selected rows that are not ".."; false while a run goes on.
  bool Start(std::vector<ExtractRow> rows);
  void Cancel() { queue_.Cancel(); }
  bool Running() const { return queue_.Running(); }
  bool Cancelled() const { return queue_.Cancelled(); }

  // Files the engine reported reading; verify errors and failed rows.
  int Files() const { return files_; }
  int Errors() const { return errors_; }
  const std::vector<VerifyLine>& Lines() const { return lines_; }
  // The path of the row in progress; at the end "Done." or "Cancelled.".
  const QString& Current() const { return current_; }
  RowJobQueue& Queue() { return queue_; }

  // The component's verify events, connected in the constructor (or called by a test).
  void OnVerifyFile(const QString& fileName);
  void OnVerifyError(const QString& fileName, const QString& error);

 signals:
  void LineAdded(const discbrowser::VerifyLine& line);
  void CountsChanged();
  void CurrentChanged(const QString& text);
  void Finished(bool failed);

 private:
  void Add(VerifyLine::Kind kind, const QString& text);
  void Heading(const QString& fileName);
  void Flush();
  void OnRowEnded(int row, const RowResult& result);
  void OnEnd(bool failed);

  framework::sdk::TYarrowkinSDK& sdk_;
  RowJobQueue queue_;
  std::vector<ExtractRow> rows_;
  std::vector<VerifyLine> lines_;
  QString folder_;
  QString current_;
  QString reading_;  // the file the engine reads, not yet told good
  int files_ = 0;
  int errors_ = 0;
  bool errorSeen_ = false;  // the row in progress had a verify error
};

}  // namespace discbrowser
