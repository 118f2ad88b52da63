#pragma once
// What the tests of the tools share: simulated drives, waiting for a signal without a clock,
// and small host folders.
#include <stdlib.h>

#include <functional>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace toolstest {

// A folder of simulated drives that the engine lists while the object lives; drive folders
// get the letters D:, E:, ... in name order.
class SimulatedDrives {
 public:
  SimulatedDrives() : previous_(qEnvironmentVariable("QUILLMERE_DRIVES")) {
    ::setenv("QUILLMERE_DRIVES", folder_.path().toLocal8Bit().constData(), 1);
  }
  ~SimulatedDrives() { ::setenv("QUILLMERE_DRIVES", previous_.toLocal8Bit().constData(), 1); }
  QString Folder() const { return folder_.path(); }
  SimulatedDrives(const SimulatedDrives&) = delete;
  SimulatedDrives& operator=(const SimulatedDrives&) = delete;

  // A drive holding a blank disc of `type` ("dvd+r", "cd-r", "none"); its folder.
  QString Add(const QString& name, const QString& type, const QString& faults = {}) {
    const QString drive = QDir(folder_.path()).filePath(name);
    QDir().mkpath(drive);
    QFile ini(drive + QStringLiteral("/drive.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(QStringLiteral("[disc]\ntype = %1\n").arg(type).toUtf8());
    if (!faults.isEmpty()) ini.write(QStringLiteral("[faults]\n%1\n").arg(faults).toUtf8());
    return drive;
  }

 private:
  QString previous_;
  QTemporaryDir folder_;
};

// Runs the main thread's events until `done` holds; it sleeps while no event comes, and a test
// that never gets there ends at the test's time limit.
inline void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(bytes);
}

// A run of two copies on one drive whose second copy stops at its checks, or whose second burn
// fails: what every burning window does with it alike.
struct LaterCopyStop {
  const char* what;
  const char* disc;     // the drive's first disc
  bool unattended;      // "-X": nobody there to answer
  bool promptGoesOn;    // the insert prompt: another disc put in and OK
  QByteArray nextDisc;  // the drive's set-up once the prompt or the erase question is up
  bool eraseAccepted;
  bool shutsDown;  // with the shut-down box ticked
};

// The insert prompt cancelled, the erase question declined, the erase failed, nobody there to
// answer, and a second burn that fails.
inline std::vector<LaterCopyStop> LaterCopyStops() {
  return {
      {"prompt cancelled", "dvd+r", false, false, {}, false, false},
      {"erase declined", "cd-rw", false, false, {}, false, false},
      {"erase failed", "cd-rw", false, false,
       "[disc]\ntype = cd-rw\n[faults]\nblank_error = true\n", true, false},
      {"unattended", "dvd+r", true, false, {}, false, false},
      {"burn failed", "dvd+r", false, true, "[disc]\ntype = dvd-r\n[faults]\nwrite_error = 20\n",
       false, true},
  };
}

// Answers `window`'s insert prompt and erase question as `stop` says, putting the next disc
// into the drive folder `drive` while they are up; unattended, nothing is answered.
template <typename Window>
void AnswerTheLaterCopy(Window& window, const LaterCopyStop& stop, const QString& drive) {
  if (stop.unattended) return;
  const auto putIn = [stop, drive] {
    if (!stop.nextDisc.isEmpty()) WriteFile(drive + QStringLiteral("/drive.ini"), stop.nextDisc);
  };
  window.SetPromptRunner([putIn, stop](auto&) {
    putIn();
    return stop.promptGoesOn;
  });
  window.Offer().SetQuestion([putIn, stop](QWidget*, const QString&) {
    putIn();
    return stop.eraseAccepted;
  });
}

}  // namespace toolstest
