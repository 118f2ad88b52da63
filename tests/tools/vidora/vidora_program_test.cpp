// The program run as a script runs it, "vidora MODE PATH... -B -X", against a simulated
// recorder, with each disc read back by other readers: an MP3 disc in isoinfo and 7zz, a
// converted DVD-Video in lsdvd, an AVCHD disc in udfinfo; and the conversion folder of another
// tool left whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>

#include "program_run.h"
#include "tools_test_support.h"
#include "vidora_run_fixture.h"

namespace {

using vidoratest::MakeClip;
using vidoratest::Succeeds;
const QString kTone = QStringLiteral("sine=frequency=440:sample_rate=44100");
const QStringList kOneSecond{QStringLiteral("-t"), QStringLiteral("1")};

using Outcome = toolstest::ProgramRun;
using toolstest::Output;

QByteArray Md5(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&file);
  return hash.result().toHex();
}

// The digests of every file below `folder`, sorted.
QList<QByteArray> Digests(const QString& folder) {
  QList<QByteArray> digests;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) digests << Md5(it.next());
  std::sort(digests.begin(), digests.end());
  return digests;
}

// The volume identifier of the Joliet descriptor (isoinfo tells the primary one's only).
QString JolietVolumeId(const QString& image) {
  QFile file(image);
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (int sector = 16; sector < 32; ++sector) {
    file.seek(sector * 2048);
    const QByteArray block = file.read(2048);
    if (block.size() < 2048 || block[0] == '\xFF') break;
    // A supplementary descriptor with a UCS-2 escape sequence.
    if (block[0] != 2 || block.mid(88, 2) != "%/") continue;
    QString id;
    for (int i = 40; i < 72; i += 2) {
      id += QChar(static_cast<char16_t>(uint8_t(block[i]) << 8 | uint8_t(block[i + 1])));
    }
    // Padded with blanks, or as this engine does with NUL characters.
    while (id.endsWith(QChar(0)) || id.endsWith(QLatin1Char(' '))) id.chop(1);
    return id;
  }
  return {};
}

class VidoraProgramTest : public vidoratest::VidoraRun {
 protected:
  VidoraProgramTest() : VidoraRun("dvd+r") {}
};

TEST_F(VidoraProgramTest, Mp3DiscReadsWithLevelOneJolietAndTheLabel) {
  Settings("MP3DiscLabel=Songs %disc%\n");
  const QString music = Path("Music");
  const QString stem = QStringLiteral(
      "A song whose title goes on well beyond the sixty-four "
      "characters of a name, take ");
  toolstest::WriteFile(music + QLatin1Char('/') + stem + QStringLiteral("one.mp3"),
                       QByteArray(300000, 'a'));
  toolstest::WriteFile(music + QLatin1Char('/') + stem + QStringLiteral("two.mp3"),
                       QByteArray(200000, 'b'));
  toolstest::WriteFile(music + QStringLiteral("/Live/encore.mp3"), "encore");
  const Outcome run =
      Vidora({QStringLiteral("mp3"), music, QStringLiteral("-B"), QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();

  const QString info =
      Output(QStringLiteral("isoinfo"), {QStringLiteral("-d"), QStringLiteral("-i"), Disc()});
  // The label of the first copy: in d-characters in the primary descriptor, as it is in Joliet's.
  EXPECT_TRUE(info.contains(QStringLiteral("Volume id: SONGS_1\n"))) << info.toStdString();
  EXPECT_EQ(JolietVolumeId(Disc()), QStringLiteral("Songs 1"));
  EXPECT_TRUE(info.contains(QStringLiteral("Joliet with UCS level"))) << info.toStdString();
  // Level 1: every ISO 9660 name is 8.3 at most.
  const QString plain =
      Output(QStringLiteral("isoinfo"), {QStringLiteral("-f"), QStringLiteral("-i"), Disc()});
  for (const QString& line : plain.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString name = line.section(QLatin1Char('/'), -1).section(QLatin1Char(';'), 0, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9_]{1,8}(\\.[A-Z0-9_]{0,3})?$"))
                    .match(name)
                    .hasMatch())
        << line.toStdString();
  }
  // Joliet: the long names cut within 64 characters, and still two.
  const QString joliet =
      Output(QStringLiteral("isoinfo"),
             {QStringLiteral("-J"), QStringLiteral("-f"), QStringLiteral("-i"), Disc()});
  QStringList names;
  for (const QString& line : joliet.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString name = line.section(QLatin1Char('/'), -1);
    EXPECT_LE(name.size(), 64) << line.toStdString();
    if (name.startsWith(QStringLiteral("A song"))) names << name;
  }
  ASSERT_EQ(names.size(), 2) << joliet.toStdString();
  EXPECT_NE(names[0], names[1]);
  // Every file whole.
  const QString out = Path("out");
  ASSERT_TRUE(
      Succeeds(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-o") + out, Disc()}));
  EXPECT_EQ(Digests(out), Digests(music));
  EXPECT_EQ(Digests(out).size(), 3);
}

TEST_F(VidoraProgramTest, VideosConvertedAndBurnedAsDvdVideo) {
  Settings("PAL=3\n");  // NTSC 4:3
  MakeClip(Path("clips/first.mp4"), QStringLiteral("testsrc=size=320x240:rate=25"), kTone,
           kOneSecond);
  MakeClip(Path("clips/second.mkv"), QStringLiteral("testsrc2=size=352x288:rate=30"), {},
           kOneSecond);
  toolstest::WriteFile(Path("clips/notes.txt"), "not a video");
  const Outcome run =
      Vidora({QStringLiteral("DVD"), Path("clips/first.mp4"), Path("clips/second.mkv"),
              Path("clips/notes.txt"), QStringLiteral("-B"), QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString titles = Output(QStringLiteral("lsdvd"), {QStringLiteral("-x"), Disc()});
  EXPECT_EQ(titles.count(QStringLiteral("Format: NTSC, Aspect ratio: 4/3")), 2)
      << titles.toStdString();
  EXPECT_EQ(titles.count(QStringLiteral("Format: ac3, Frequency: 48000")), 2)
      << titles.toStdString();
  // Only the authored set is on the disc.
  const QString listing =
      Output(QStringLiteral("isoinfo"), {QStringLiteral("-f"), QStringLiteral("-i"), Disc()});
  EXPECT_TRUE(listing.contains(QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO"))) << listing.toStdString();
  EXPECT_FALSE(listing.contains(QStringLiteral("NOTES"))) << listing.toStdString();
}

TEST_F(VidoraProgramTest, AFailedConversionBurnsNothing) {
  toolstest::WriteFile(Path("clips/broken.avi"), "this is no video");
  const Outcome run = Vidora({QStringLiteral("DVD"), Path("clips/broken.avi"), QStringLiteral("-B"),
                              QStringLiteral("-X")});
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("broken.avi"))) << run.err.toStdString();
  EXPECT_EQ(QFileInfo(Disc()).size(), 0);
  // No video at all: nothing of an earlier conversion stands in for it.
  toolstest::WriteFile(Path("clips/readme.txt"), "text");
  const Outcome none = Vidora({QStringLiteral("DVD"), Path("clips/readme.txt"),
                               QStringLiteral("-B"), QStringLiteral("-X")});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(QFileInfo(Disc()).size(), 0);
}

TEST_F(VidoraProgramTest, WhatCannotBeBurnedEndsWithItsReason) {
  toolstest::WriteFile(Path("music/a.mp3"), "a");
  const struct {
    QStringList arguments;
    const char* reason;
  } cases[] = {
      {{QStringLiteral("MP3"), Path("music/missing.mp3"), QStringLiteral("-B"),
        QStringLiteral("-X")},
       "missing.mp3"},
      {{QStringLiteral("MP3"), QStringLiteral("-B"), QStringLiteral("-X")},
       "Please add at least one file"},
  };
  for (const auto& c : cases) {
    const Outcome run = Vidora(c.arguments);
    EXPECT_EQ(run.code, 1) << c.reason;
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.reason))) << run.err.toStdString();
    EXPECT_EQ(QFileInfo(Disc()).size(), 0) << c.reason;
  }
  // No recorder: the start fails, and so does the run, writing nothing to the settings.
  ASSERT_TRUE(QDir(Path("drives/d1")).removeRecursively());
  Settings("Device=0\n");
  const QString ini = Path("appdata/Quillmere/Quillmere/quillmere.ini");
  const Outcome none = Vidora(
      {QStringLiteral("MP3"), Path("music/a.mp3"), QStringLiteral("-B"), QStringLiteral("-X")});
  EXPECT_EQ(none.code, 1);
  EXPECT_FALSE(none.err.isEmpty());
  QFile kept(ini);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("[Quillmere]\nDevice=0\n"));
  kept.close();
  ASSERT_TRUE(QFile::remove(ini));
  Vidora({QStringLiteral("DVD"), QStringLiteral("-B"), QStringLiteral("-X")});
  EXPECT_FALSE(QFile::exists(ini));
}

TEST_F(VidoraProgramTest, AvchdDiscIsUdf250) {
  Drive("bd-r");
  toolstest::WriteFile(Path("camera/BDMV/index.bdmv"), QByteArray(1000, 'i'));
  toolstest::WriteFile(Path("camera/BDMV/STREAM/00000.m2ts"), QByteArray(200000, 's'));
  const Outcome run = Vidora(
      {QStringLiteral("AVCHD"), Path("camera/BDMV"), QStringLiteral("-B"), QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  const QString info = Output(QStringLiteral("udfinfo"), {Disc()});
  EXPECT_TRUE(info.contains(QStringLiteral("udfrev=2.50"))) << info.toStdString();
  const QString out = Path("out");
  // 7zz reads the files of a UDF 2.50 disc, though it calls its headers faulty: its result is
  // not asked for, the files are.
  Succeeds(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-o") + out, Disc()});
  EXPECT_EQ(Md5(out + QStringLiteral("/BDMV/index.bdmv")), Md5(Path("camera/BDMV/index.bdmv")));
  EXPECT_EQ(Md5(out + QStringLiteral("/BDMV/STREAM/00000.m2ts")),
            Md5(Path("camera/BDMV/STREAM/00000.m2ts")));
}

TEST_F(VidoraProgramTest, ClosingLeavesAnotherToolsConversionFolderWhole) {
  // Another tool's conversion folder below the same temporary root, and the folder that every
  // tool once shared.
  const QString other = Path("appdata/Quillmere/Temp/1-other/DVDVIDEO/VIDEO_TS/VIDEO_TS.IFO");
  const QString shared = Path("appdata/Quillmere/Temp/DVDVIDEO/VIDEO_TS/VIDEO_TS.IFO");
  toolstest::WriteFile(other, "ifo");
  toolstest::WriteFile(shared, "ifo");
  MakeClip(Path("clips/clip.mov"), QStringLiteral("testsrc=size=320x240:rate=25"), kTone,
           kOneSecond);
  const Outcome run = Vidora(
      {QStringLiteral("DVD"), Path("clips/clip.mov"), QStringLiteral("-B"), QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(QFile::exists(other));
  EXPECT_TRUE(QFile::exists(shared));
  // Its own folder went with it.
  const QStringList left =
      QDir(Path("appdata/Quillmere/Temp")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  EXPECT_EQ(left, (QStringList{QStringLiteral("1-other"), QStringLiteral("DVDVIDEO")}));
}

}  // namespace
