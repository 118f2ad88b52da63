#pragma once
// The program run as a script runs it, "vidora MODE PATH... -B -X", in a folder of its own: the
// settings folder, a simulated recorder with a blank disc, and what the run recorded on it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "program_run.h"
#include "tools_test_support.h"

namespace vidoratest {

inline bool Succeeds(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// A clip of ffmpeg's own sources: `video` and, when given, `audio` as lavfi inputs, with
// `more` before the output.
inline void MakeClip(const QString& path, const QString& video, const QString& audio,
                     const QStringList& more = {}) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QStringList arguments{QStringLiteral("-loglevel"),
                        QStringLiteral("error"),
                        QStringLiteral("-y"),
                        QStringLiteral("-f"),
                        QStringLiteral("lavfi"),
                        QStringLiteral("-i"),
                        video};
  if (!audio.isEmpty()) {
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << audio;
  }
  ASSERT_TRUE(Succeeds(QStringLiteral("ffmpeg"), arguments + more + QStringList{path}))
      << path.toStdString();
}

class VidoraRun : public ::testing::Test {
 protected:
  explicit VidoraRun(const char* disc) {
    QDir().mkpath(Path("appdata"));
    Drive(disc);
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Path(const char* name) const { return Path(QString::fromUtf8(name)); }
  // The recorder holds a blank disc of `type`.
  void Drive(const char* type) {
    toolstest::WriteFile(Path("drives/d1/drive.ini"), QByteArray("[disc]\ntype = ") + type + "\n");
  }
  QString Disc() const { return Path("drives/d1/user.img"); }
  void Settings(const QByteArray& lines) {
    toolstest::WriteFile(Path("appdata/Quillmere/Quillmere/quillmere.ini"),
                         "[Quillmere]\n" + lines);
  }

  toolstest::ProgramRun Vidora(const QStringList& arguments) {
    return toolstest::RunProgram(QStringLiteral("vidora"), arguments, dir_.path(), 300000);
  }

  QTemporaryDir dir_;
};

}  // namespace vidoratest
