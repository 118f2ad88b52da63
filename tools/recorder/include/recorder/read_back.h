#pragma once
// The read-back walk: every file on the disc in the burn device is read to its end through the
// engine's session reader (the system need not mount the disc), on a worker. A file that
// cannot be opened or read, or that gives fewer bytes than its size, is a failure; a folder
// whose entries cannot be read is one too. A disc without a readable file tree is no
// success. Each file read and each failure comes back on the main thread as it happens.
#include <QObject>
#include <QString>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

struct ReadFailure {
  QString name;    // the file's name
  QString folder;  // its folder on the disc, "\" for the root, with a trailing "\"
};

struct ReadBackResult {
  int files = 0;  // the files read, to the end or not
  std::vector<ReadFailure> failures;
  bool cancelled = false;
  // The disc's file tree could not be read at all: nothing was checked.
  bool treeUnreadable = false;
  // The file being read when the walk was stopped: not read whole, but not found bad either.
  std::optional<ReadFailure> cutShort;
  bool Succeeded() const { return !cancelled && !treeUnreadable && failures.empty(); }
};

class ReadBack : public QObject {
  Q_OBJECT

 public:
  explicit ReadBack(framework::sdk::TYarrowkinSDK& sdk, QObject* parent = nullptr);
  ~ReadBack() override;

  // Starts the walk; false while one runs. The window makes no other call of the component
  // until Finished.
  bool Start();
  bool Running() const { return running_; }
  // Stops the walk after the piece being read; Finished follows with `cancelled` and the file
  // it cut short.
  void Cancel() { stop_ = true; }
  bool Stopping() const { return stop_; }

  // The size of one read.
  static constexpr int kPieceBytes = 64 * 1024;

 signals:
  // A file is about to be read; `files` counts it.
  void Reading(const QString& path, int files);
  void Failed(const recorder::ReadFailure& failure);
  void Finished(const recorder::ReadBackResult& result);

 private:
  void Walk();
  void WalkFolder(uint64_t session, const QString& folder, ReadBackResult& result, int depth);
  bool ReadWhole(uint64_t session, const QString& path, int64_t size);
  void Fail(ReadBackResult& result, ReadFailure failure);

  framework::sdk::TYarrowkinSDK& sdk_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
};

}  // namespace recorder

Q_DECLARE_METATYPE(recorder::ReadFailure)
Q_DECLARE_METATYPE(recorder::ReadBackResult)
