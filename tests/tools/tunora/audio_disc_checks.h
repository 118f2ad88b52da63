#pragma once
// What the burn tests of the audio CD tool share: sources made by ffmpeg from its own signals,
// the output of the readers, and the check of a track that bchunk cut from a BIN image against
// its source decoded by ffmpeg.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tunoratest {

// What `program` prints on both streams; it must succeed.
inline QByteArray Printed(const QString& program, const QStringList& arguments,
                          const QString& folder = {}) {
  QProcess process;
  if (!folder.isEmpty()) process.setWorkingDirectory(folder);
  process.start(program, arguments);
  process.waitForFinished(-1);
  EXPECT_EQ(process.exitCode(), 0)
      << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString();
  return process.readAllStandardOutput() + process.readAllStandardError();
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An audio file of ffmpeg's signal `source` (a lavfi graph), with `more` before the output.
inline void MakeAudio(const QString& path, const QString& source, const QStringList& more = {}) {
  Printed(QStringLiteral("ffmpeg"),
          QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                      QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source} +
              more + QStringList{path});
}

// The samples of a file as a CD holds them: 44.1 kHz, 16-bit, stereo.
inline QByteArray CdSamples(const QString& path) {
  return Printed(
      QStringLiteral("ffmpeg"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
       QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"),
       QStringLiteral("44100"), QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-")});
}

// The WAVE file that bchunk wrote for a track begins with the source's samples, whole, and
// only silence follows them (the rest of the last sector, the next track's pause).
inline void ExpectTrackHolds(const QString& wave, const QString& source) {
  SCOPED_TRACE(wave.toStdString());
  const QByteArray file = ReadFile(wave);
  constexpr int kWaveHeader = 44;
  ASSERT_GT(file.size(), kWaveHeader);
  const QByteArray samples = file.mid(kWaveHeader);
  const QByteArray expected = CdSamples(source);
  ASSERT_FALSE(expected.isEmpty());
  ASSERT_GE(samples.size(), expected.size());
  EXPECT_TRUE(samples.left(expected.size()) == expected) << "the source's samples, whole";
  EXPECT_EQ(samples.mid(expected.size()).count('\0'), samples.size() - expected.size())
      << "only silence after them";
}

}  // namespace tunoratest
