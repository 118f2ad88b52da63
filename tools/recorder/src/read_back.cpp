/*
 * Reads the files of a disc's last data session to the end on a worker thread and reports those
 * that cannot be read. Start launches Walk, which descends through WalkFolder and reads each file
 * with ReadWhole. The worker does not emit directly: it posts queued calls, so the signals are
 * emitted on this object's own thread. stop_ is the flag that both threads look at, and it ends
 * the walk between pieces, files and folders.
 */
#include "recorder/read_back.h"

#include <QMetaObject>
#include <vector>

#include "framework/sdk/yarrowkin_sdk.h"

namespace recorder {
namespace {

using framework::sdk::TFileAttribute;
using framework::sdk::TFileEntry;

// The last session that holds data.
constexpr int kLastDataSession = -1;
// Deeper folders than a disc's file systems allow are not followed.
constexpr int kMaxDepth = 64;

}  // namespace

ReadBack::ReadBack(framework::sdk::TYarrowkinSDK& sdk, QObject* parent)
    : QObject(parent), sdk_(sdk) {
  qRegisterMetaType<ReadFailure>();
  qRegisterMetaType<ReadBackResult>();
}

ReadBack::~ReadBack() {
  // The flag must be set before the join, or the destructor would wait for the whole disc to be
  // read. Qt drops queued calls still waiting for a destroyed object.
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

bool ReadBack::Start() {
  if (running_) return false;
  // The last worker may have ended without being joined, and assigning to a joinable std::thread
  // terminates the program.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  stop_ = false;
  worker_ = std::thread([this] { Walk(); });
  return true;
}

void ReadBack::Fail(ReadBackResult& result, ReadFailure failure) {
  result.failures.push_back(failure);
  QMetaObject::invokeMethod(
      this, [this, failure] { emit Failed(failure); }, Qt::QueuedConnection);
}

void ReadBack::Walk() {
  ReadBackResult result;
  const uint64_t session = sdk_.OpenDiskSession(kLastDataSession);
  if (session == 0) {
    result.treeUnreadable = true;
  } else {
    WalkFolder(session, QString(), result, 0);
    sdk_.CloseDiskSession(session);
  }
  // Taken after the walk, so a stop during the last file is recorded too.
  result.cancelled = stop_;
  QMetaObject::invokeMethod(
      this,
      [this, result] {
        // Cleared before the signal, so a slot of Finished can call Start again.
        running_ = false;
        emit Finished(result);
      },
      Qt::QueuedConnection);
}

void ReadBack::WalkFolder(uint64_t session, const QString& folder, ReadBackResult& result,
                          int depth) {
  std::vector<TFileEntry> entries;
  const QString shown = folder + QLatin1Char('\\');
  if (!sdk_.ReadDirectory(session, folder, entries)) {
    // Splits the folder into its name and its parent: "\A\B" is reported as "B" in "\A\".
    const int cut = folder.lastIndexOf(QLatin1Char('\\'));
    Fail(result, {folder.mid(cut + 1), folder.left(cut) + QLatin1Char('\\')});
    return;
  }
  for (const TFileEntry& entry : entries) {
    if (stop_) return;
    const QString path = folder + QLatin1Char('\\') + entry.FileName;
    if (entry.Attrib.Contains(TFileAttribute::ftDirectory)) {
      if (depth < kMaxDepth) WalkFolder(session, path, result, depth + 1);
      continue;
    }
    // Counts the files begun, including those that turn out unreadable.
    ++result.files;
    const int files = result.files;
    QMetaObject::invokeMethod(
        this, [this, path, files] { emit Reading(path, files); }, Qt::QueuedConnection);
    if (ReadWhole(session, path, entry.FileSize)) continue;
    // A file the stop cut short is not known to be bad: the caller tells it apart.
    if (stop_) {
      result.cutShort = ReadFailure{entry.FileName, shown};
    } else {
      Fail(result, {entry.FileName, shown});
    }
  }
}

bool ReadBack::ReadWhole(uint64_t session, const QString& path, int64_t size) {
  // The data is read and dropped, not compared with anything. A short read moves on by what it
  // returned, while 0 or less before the end counts as a failure. An empty file succeeds without a
  // read.
  std::vector<char> piece(kPieceBytes);
  int64_t offset = 0;
  while (offset < size) {
    if (stop_) return false;
    const int got = sdk_.ReadFileContents(session, path, offset, piece.data(), kPieceBytes);
    if (got <= 0) return false;
    offset += got;
  }
  return true;
}

}  // namespace recorder
