#pragma once
// The program run as a script runs it, "vidora MODE PATH... -B -X", in a folder of its own: the
// settings folder, a simulated recorder with a blank disc, and what the run recorded on it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "program_run.h"
#include "tools_test_support.h"

namespace vidoratest {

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
