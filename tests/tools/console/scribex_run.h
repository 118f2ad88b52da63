#pragma once
// Runs the console burner as a user would, with its input given, and reads what independent
// readers find on the disc it burned.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

namespace scribextest {

struct Run {
  int exitCode = -1;
  QString output;
};

// `whileRunning`, when given, is called once the output holds `when` (by default the first
// progress line), with the program still running and its input still open.
inline Run RunScribex(const QStringList& arguments, const QByteArray& input = {},
                      const std::function<void(QProcess&)>& whileRunning = {},
                      const QString& program = QStringLiteral(SCRIBEX_PROGRAM),
                      const QByteArray& when = "Progress:") {
  QProcess scribex;
  scribex.setProcessChannelMode(QProcess::MergedChannels);
  scribex.start(program, arguments);
  EXPECT_TRUE(scribex.waitForStarted(-1));
  scribex.write(input);
  Run run;
  if (whileRunning) {
    QByteArray seen;
    while (!seen.contains(when) && scribex.waitForReadyRead(-1)) seen += scribex.readAll();
    EXPECT_TRUE(seen.contains(when)) << seen.toStdString();
    whileRunning(scribex);
    run.output = QString::fromUtf8(seen);
  }
  scribex.closeWriteChannel();
  scribex.waitForFinished(-1);
  run.output += QString::fromUtf8(scribex.readAll());
  run.exitCode = scribex.exitStatus() == QProcess::NormalExit ? scribex.exitCode() : -1;
  return run;
}

// A checker's output; 7-Zip warns (exit 1) about the unrecorded rest of a simulated disc.
inline QByteArray Checker(const QString& program, const QStringList& arguments, int worstExit = 0) {
  QProcess checker;
  checker.start(program, arguments);
  checker.waitForFinished(-1);
  EXPECT_LE(checker.exitCode(), worstExit) << program.toStdString() << " failed";
  return checker.readAllStandardOutput();
}

// A disc of UDF 2.01 with the label given, whose files udftools and 7-Zip read: each path on
// the disc holds the bytes of its source file.
inline void ExpectUdfDisc(const QString& image, const QString& label,
                          const std::map<QString, QString>& files) {
  const QString info = QString::fromUtf8(Checker(QStringLiteral("udfinfo"), {image}));
  EXPECT_TRUE(info.contains(QStringLiteral("\nudfrev=2.01\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("\nlabel=") + label + QLatin1Char('\n')))
      << info.toStdString();
  const QString listing = QString::fromUtf8(
      Checker(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"), image}, 1));
  for (const auto& [path, source] : files) {
    EXPECT_TRUE(listing.contains(QStringLiteral("Path = ") + path + QLatin1Char('\n')))
        << path.toStdString() << " missing in\n"
        << listing.toStdString();
    QFile original(source);
    EXPECT_TRUE(original.open(QIODevice::ReadOnly)) << source.toStdString();
    const QByteArray burned = Checker(QStringLiteral("7zz"),
                                      {QStringLiteral("e"), QStringLiteral("-so"), image, path}, 1);
    EXPECT_TRUE(burned == original.readAll()) << path.toStdString() << " differs";
  }
}

}  // namespace scribextest
