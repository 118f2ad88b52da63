#pragma once
// The disc-title dialog's lookup, on a thread of its own: it opens a session, reads the disc's
// table of contents, asks the database for the matches and then reads the match the user takes.
// It tells each step through a report on its own thread and never touches a window; Stop ends
// the step in progress at once (the session's socket is shut) and joins the thread.
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "vxdialogs_table.h"

namespace dialogs {

enum class LookupStep { Session, Disc, Query, Read };

// One match as the list shows it.
struct LookupRow {
  QString category;
  QString artist;
  QString title;
  QString discId;
};

struct LookupReport {
  enum class Kind {
    Started,  // `step` began (Disc, Query)
    Failed,   // `step` failed with `errorKind` and `errorText`
    Listed,   // the query succeeded with `rows`
    Read,     // the match taken was read and stored under `handle`
  };
  Kind kind = Kind::Started;
  LookupStep step = LookupStep::Session;
  int32_t errorKind = 0;
  QString errorText;
  std::vector<LookupRow> rows;
  int32_t handle = 0;

  static LookupReport Start(LookupStep step) { return Of(Kind::Started, step); }
  static LookupReport Failure(LookupStep step, int32_t kind, const QString& text) {
    LookupReport report = Of(Kind::Failed, step);
    report.errorKind = kind;
    report.errorText = text;
    return report;
  }
  static LookupReport List(std::vector<LookupRow> rows) {
    LookupReport report = Of(Kind::Listed, LookupStep::Query);
    report.rows = std::move(rows);
    return report;
  }
  static LookupReport Answer(int32_t handle) {
    LookupReport report = Of(Kind::Read, LookupStep::Read);
    report.handle = handle;
    return report;
  }

 private:
  static LookupReport Of(Kind kind, LookupStep step) {
    LookupReport report;
    report.kind = kind;
    report.step = step;
    return report;
  }
};

class LookupWorker {
 public:
  // Called on the worker's thread.
  using Report = std::function<void(const LookupReport& report)>;

  // Starts the lookup of the disc in `deviceIndex` at once. The table is copied.
  LookupWorker(const VxDialogsTable& table, int32_t deviceIndex, Report report);
  ~LookupWorker();
  LookupWorker(const LookupWorker&) = delete;
  LookupWorker& operator=(const LookupWorker&) = delete;

  // Reads match `index` once the matches are listed; the answer is a report. A request made
  // while a read runs replaces none: it is dropped.
  void Read(int32_t index);
  // Ends the step in progress and the thread, and joins it; no report comes after. Idempotent.
  void Stop();
  // The answer a read stored, also when its report came too late to be heard.
  std::optional<int32_t> Handle() const;

 private:
  void Body();
  void Lookup(VxLookupSession* session);
  void Say(const LookupReport& report);
  void Fail(LookupStep step, const VxLookupError& error);
  // False once Stop was called; else waits for a read request and takes it.
  bool NextRead(int32_t& index);

  const VxDialogsTable table_;
  const int32_t deviceIndex_;
  const Report report_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;               // guarded by mutex_
  bool reading_ = false;                // guarded by mutex_
  std::optional<int32_t> readRequest_;  // guarded by mutex_
  VxLookupSession* session_ = nullptr;  // guarded by mutex_; cancelled under it
  std::optional<int32_t> handle_;       // guarded by mutex_
  std::thread thread_;
};

}  // namespace dialogs
