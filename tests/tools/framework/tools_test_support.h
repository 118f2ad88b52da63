#pragma once
// What the tests of the tools share: simulated drives, waiting for a signal without a clock,
// and small host folders.
#include <stdlib.h>

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

namespace toolstest {

// A folder of simulated drives that the engine lists while the object lives; drive folders
// get the letters D:, E:, ... in name order.
class SimulatedDrives {
 public:
  SimulatedDrives() : previous_(qEnvironmentVariable("QUILLMERE_DRIVES")) {
    ::setenv("QUILLMERE_DRIVES", folder_.path().toLocal8Bit().constData(), 1);
  }
  ~SimulatedDrives() { ::setenv("QUILLMERE_DRIVES", previous_.toLocal8Bit().constData(), 1); }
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

}  // namespace toolstest
