#pragma once
// The session that the browser shows. Opening reads the session of the engine's read device
// (a drive's disc, or an image made the read device) through the component on a worker, since
// a damaged disc can take minutes to list, and hands the whole tree back on the main thread.
// Nothing is mounted: every read goes through the engine's session reader. The session's
// handle stays open for what the tools run on it (extraction, verification) and is closed on
// Close, before an eject and when the disc changes.
#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

#include "discbrowser/disc_tree.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace discbrowser {

struct SessionOpenResult {
  bool opened = false;
  int code = 0;       // the engine's code when the session could not be opened
  QString errorText;  // its text
  int session = 0;
};

class SessionSource : public QObject {
  Q_OBJECT

 public:
  explicit SessionSource(framework::sdk::TYarrowkinSDK& sdk, QObject* parent = nullptr);
  // Waits for a reading still running and closes the session.
  ~SessionSource() override;

  // Closes what is open and opens session `session` (1..) of the read device on a worker;
  // Opened follows on this object's thread. A session that holds no file system the engine
  // reads (bytes that are no image of one) is not opened: it never shows as an empty one. While it
  // reads (Busy), the main thread makes no call of the component. False when a reading runs
  // already.
  bool Open(int session);
  bool Busy() const { return worker_.joinable(); }
  // A session is open (its tree may still be empty: a disc without files).
  bool IsOpen() const { return open_; }
  int Session() const { return session_; }
  const DiscTree& Tree() const { return tree_; }
  QString VolumeLabel() const { return volumeLabel_; }

  // Closes the session and forgets its tree; a reading still running is stopped first and its
  // result dropped.
  void Close();
  // Closes the session, then opens the tray of device `index` (1..): the handle never
  // outlives the disc it was opened on. The component's answer.
  bool Eject(int index);
  // The disc in the read device was changed or taken out: what was open belongs to the old one.
  void DiscChanged() { Close(); }

 signals:
  void Opened(const discbrowser::SessionOpenResult& result);
  void Closed();

 private:
  void Finish(unsigned generation, const SessionOpenResult& result, DiscTree tree,
              const QString& label);
  void Join();

  framework::sdk::TYarrowkinSDK& sdk_;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  unsigned generation_ = 0;
  bool open_ = false;
  int session_ = 0;
  DiscTree tree_;
  QString volumeLabel_;
};

}  // namespace discbrowser
