// What the discs of "vidora MODE PATH... -B -X" hold, read by other readers: every title of a
// converted DVD-Video in lsdvd, in both standards; a failed conversion that burns nothing and
// leaves no temporary folder behind; a BDMV tree on a BD-R in udfinfo and 7zz.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "program_run.h"
#include "tools_test_support.h"
#include "vidora_run_fixture.h"

namespace {

using vidoratest::MakeClip;
using vidoratest::Succeeds;

// What a reader prints on standard output.
QString Printed(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Waits without a limit. The exit code and standard error are not looked at, so a reader that is
  // missing or fails shows only as empty or partial text, which the callers' expectations then
  // catch.
  process.waitForFinished(-1);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Trims the line end the readers print. Text that is not a number gives 0, not an error.
double Seconds(const QString& text) { return text.trimmed().toDouble(); }

// The length of a clip as ffprobe gives it.
double SourceLength(const QString& clip) {
  // "csv=p=0" leaves out the section name, so the output is the bare number.
  return Seconds(Printed(
      QStringLiteral("ffprobe"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
       QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), clip}));
}

// The presentation times of a clip's pictures, in order.
std::vector<double> PictureTimes(const QString& clip) {
  // Asks for the packets' times, which needs no decoding. Packets come in storage order, which can
  // differ from the order of showing, hence the sort below.
  const QString times = Printed(
      QStringLiteral("ffprobe"),
      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
       QStringLiteral("v"), QStringLiteral("-show_entries"), QStringLiteral("packet=pts_time"),
       QStringLiteral("-of"), QStringLiteral("csv=p=0"), clip});
  std::vector<double> seconds;
  // The empty part after the last line end would otherwise become a time of 0 and, once sorted,
  // shift each index by one.
  for (const QString& line : times.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    seconds.push_back(Seconds(line));
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds;
}

// A title as lsdvd reads it.
struct Title {
  // The length is in seconds. The zeros and empty texts stay when lsdvd does not report a value,
  // so a missing field fails the comparison with the expected one.
  double length = 0;
  QString format, aspect;
  int width = 0, height = 0;
  QStringList audio;  // "format frequency channels" of each stream
};

std::vector<Title> Titles(const QString& image) {
  // Its XML follows whatever libdvdread says first.
  QString xml =
      Printed(QStringLiteral("lsdvd"), {QStringLiteral("-x"), QStringLiteral("-Ox"), image});
  // Without an XML header indexOf gives -1; the 0 then keeps the whole text, so that the reader
  // reports the error and the message shows what lsdvd said.
  xml = xml.mid(std::max<qsizetype>(0, xml.indexOf(QStringLiteral("<?xml"))));
  // It writes some texts ("P&S + Letter") with a bare ampersand.
  xml.replace(QRegularExpression(QStringLiteral("&(?![a-z]+;)")), QStringLiteral("&amp;"));
  std::vector<Title> titles;
  QXmlStreamReader reader(xml);
  // The names of the open elements from the root down. Each start pushes one and each end pops
  // one, so the depth tells a track's own "format" (3 names) from that of its audio stream (4
  // names).
  QStringList path;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) {
      path.removeLast();
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    const QString name = reader.name().toString();
    path << name;
    const QString at = path.join(QLatin1Char('/'));
    if (at == QStringLiteral("lsdvd/track")) {
      titles.emplace_back();
    } else if (at == QStringLiteral("lsdvd/track/audio")) {
      // An empty entry for each stream, filled by its child elements as they arrive; a stream
      // without any still counts as one.
      titles.back().audio << QString();
    } else if (path.size() == 3 && path[1] == QStringLiteral("track") &&
               QStringList{QStringLiteral("length"), QStringLiteral("format"),
                           QStringLiteral("aspect"), QStringLiteral("width"),
                           QStringLiteral("height")}
                   .contains(name)) {
      // readElementText also consumes the end element, so the loop never sees it. The name has to
      // be popped here, or every later path would be one level too deep.
      const QString text = reader.readElementText();
      path.removeLast();
      Title& title = titles.back();
      if (name == QStringLiteral("length")) title.length = Seconds(text);
      if (name == QStringLiteral("format")) title.format = text;
      if (name == QStringLiteral("aspect")) title.aspect = text;
      if (name == QStringLiteral("width")) title.width = text.toInt();
      if (name == QStringLiteral("height")) title.height = text.toInt();
    } else if (path.size() == 4 && path[2] == QStringLiteral("audio") &&
               QStringList{QStringLiteral("format"), QStringLiteral("frequency"),
                           QStringLiteral("channels")}
                   .contains(name)) {
      const QString text = reader.readElementText();
      path.removeLast();
      QString& audio = titles.back().audio.last();
      // Joins the fields in the order lsdvd writes them: "ac3", then "48000", then "2" gives "ac3
      // 48000 2".
      audio += (audio.isEmpty() ? QString() : QStringLiteral(" ")) + text;
    }
  }
  // An XML error also ends the loop above, so the titles read until then are returned and the
  // failure is recorded here.
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString() << xml.toStdString();
  return titles;
}

QByteArray Md5(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty digest, which no readable file has: theirs are 32
  // hex digits.
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Md5);
  hash.addData(&file);
  return hash.result().toHex();
}

// The digest of every file below `folder`, by its path there.
std::map<QString, QByteArray> Files(const QString& folder) {
  // Keyed by the path relative to `folder`, so two trees in different places are equal when names
  // and contents agree. Empty folders do not appear.
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[QDir(folder).relativeFilePath(path)] = Md5(path);
  }
  return files;
}

using Outcome = toolstest::ProgramRun;

class VidoraDiscTest : public vidoratest::VidoraRun {
 protected:
  // Each test begins with a DVD-R in the drive; one that needs another disc calls Drive() itself.
  VidoraDiscTest() : VidoraRun("dvd-r") {}

  // The simulator records nothing of a disc that was never written.
  bool Blank() const { return QFileInfo(Disc()).size() == 0; }
  // Where each process of the tools makes its temporary folder.
  QString TempRoot() const { return Path("appdata/Quillmere/Temp"); }
  // Also empty when the root itself was never made, so a program that stops before it needs a
  // folder passes as well.
  QStringList TempFolders() const {
    return QDir(TempRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }

  // Starts the program; `path` replaces PATH when given.
  void Start(QProcess& process, const QStringList& arguments, const QString& path) {
    // The changed PATH goes to the child alone; the test keeps its own and can still run ffprobe
    // and the other readers.
    QProcessEnvironment environment = toolstest::ProgramEnvironment(dir_.path());
    if (!path.isEmpty()) environment.insert(QStringLiteral("PATH"), path);
    process.setProcessEnvironment(environment);
    process.start(toolstest::ProgramPath(QStringLiteral("vidora")), arguments);
    ASSERT_TRUE(process.waitForStarted(-1));
  }
};

TEST_F(VidoraDiscTest, EveryClipBecomesItsTitleInEitherStandard) {
  // Each a quarter of a second longer than the one before, so that a title shows its clip.
  const struct {
    const char* name;
    const char* size;
    int rate;
    int audio;  // its sample rate; 0: no sound
    double gap = 0;
  } sources[] = {
      {"one.mp4", "320x240", 25, 44100},         {"two.mkv", "352x288", 30, 0},
      {"three.avi", "320x240", 25, 22050},       {"four.mov", "640x360", 24, 48000},
      {"five.wmv", "320x240", 25, 44100},        {"six.vob", "720x576", 25, 48000},
      {"seven.mkv", "320x240", 25, 48000, 0.24},
  };
  QStringList clips;
  // The seven clips run from 1.0 to 2.5 seconds.
  double length = 1.0;
  for (const auto& source : sources) {
    const QString clip = Path(QStringLiteral("clips/") + QString::fromLatin1(source.name));
    QStringList more;
    if (source.gap > 0) {
      // Every other picture 20 ms late, and the gap after the thirtieth: no constant frame rate.
      more = QStringList{
          QStringLiteral("-vf"),
          QStringLiteral("settb=1/1000,setpts=N*40+20*mod(N\\,2)+if(gte(N\\,30)\\,%1\\,0)")
              .arg(source.gap * 1000),
          QStringLiteral("-fps_mode"),
          QStringLiteral("passthrough"),
          QStringLiteral("-enc_time_base"),
          QStringLiteral("1/1000")};
    }
    // The gap is taken off the picture's duration because the filter adds it back: for the last
    // clip 2.5 - 0.24 = 2.26 s of pictures spread over 2.5 s, as long as its sound. A rate of 0
    // passes an empty sound source instead.
    MakeClip(clip,
             QStringLiteral("testsrc=size=%1:rate=%2:duration=%3")
                 .arg(QString::fromLatin1(source.size))
                 .arg(source.rate)
                 .arg(length - source.gap),
             source.audio ? QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2")
                                .arg(source.audio)
                                .arg(length)
                          : QString(),
             more);
    clips << clip;
    length += 0.25;
  }
  // Makes sure the encoder kept the uneven times; had it evened them out, the titles below would
  // prove nothing about such a clip.
  const std::vector<double> times = PictureTimes(clips.last());
  ASSERT_GT(times.size(), 31u);
  // By the filter, pictures 1, 2 and 3 stand at 60, 80 and 140 ms, so the steps are 20 and 60 ms.
  // Picture 29 stands at 29 * 40 + 20 = 1180 and picture 30 at 1200 + 240 = 1440, a step of 260
  // ms.
  EXPECT_NEAR(times[2] - times[1], 0.020, 0.002);
  EXPECT_NEAR(times[3] - times[2], 0.060, 0.002);
  EXPECT_NEAR(times[30] - times[29], 0.260, 0.002);

  // Two of the four settings are enough to meet both standards and both aspects.
  const struct {
    const char* index;  // the DVD-Video mode's standard
    const char* format;
    const char* aspect;
    int height;
  } standards[] = {{"0", "PAL", "16/9", 576}, {"3", "NTSC", "4/3", 480}};
  for (const auto& standard : standards) {
    SCOPED_TRACE(standard.format);
    // Takes away the disc burnt in the pass before, so the second pass gets a blank one and cannot
    // read the first one's titles.
    ASSERT_TRUE(QDir(Path("drives")).removeRecursively());
    Drive("dvd-r");
    Settings(QByteArray("PAL=") + standard.index + "\n");
    const Outcome run = Vidora(QStringList{QStringLiteral("DVD")} + clips +
                               QStringList{QStringLiteral("-B"), QStringLiteral("-X")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const std::vector<Title> titles = Titles(Disc());
    // Stops here on a wrong count, because the loop uses the same index for titles and clips.
    ASSERT_EQ(titles.size(), size_t(clips.size()));
    for (size_t i = 0; i < titles.size(); ++i) {
      const Title& title = titles[i];
      SCOPED_TRACE(clips[qsizetype(i)].toStdString());
      EXPECT_EQ(title.format, QString::fromLatin1(standard.format));
      EXPECT_EQ(title.aspect, QString::fromLatin1(standard.aspect));
      EXPECT_EQ(title.width, 720);
      EXPECT_EQ(title.height, standard.height);
      // One stereo stream at 48 kHz for every title, whatever the source had: the clips at 22050
      // and 44100 Hz are resampled, and two.mkv, which has no sound, still gets a stream.
      EXPECT_EQ(title.audio, QStringList{QStringLiteral("ac3 48000 2")});
      // The tolerance is well below the 0.25 s between neighbouring clips, so titles in the wrong
      // order or a title cut short by the gap would fail. The clip is measured because its
      // container may round the length asked for.
      EXPECT_NEAR(title.length, SourceLength(clips[qsizetype(i)]), 0.1);
    }
  }
}

TEST_F(VidoraDiscTest, AConversionThatFailsBurnsNothingAndLeavesNoFolder) {
  // Has a video's name but one repeated byte as content, so no reader can find a stream in it.
  toolstest::WriteFile(Path("clips/broken.mp4"), QByteArray(100000, '\x5A'));
  MakeClip(Path("clips/short.mp4"), QStringLiteral("testsrc=size=320x240:rate=25:duration=1"),
           QStringLiteral("sine=sample_rate=48000:duration=1"));
  // Long enough to be stopped while it converts.
  MakeClip(Path("clips/long.mp4"), QStringLiteral("testsrc=size=640x480:rate=25:duration=60"),
           QStringLiteral("sine=sample_rate=48000:duration=60"));
  // An empty folder that serves as the whole PATH, so no helper program can be found by name. The
  // clip of that case is sound, which leaves the missing program as the cause.
  QDir().mkpath(Path("nothing"));
  const auto dvd = [](const QString& clip) {
    return QStringList{QStringLiteral("DVD"), clip, QStringLiteral("-B"), QStringLiteral("-X")};
  };
  // All cases share one disc and one temporary root, so whatever a case burns or leaves behind
  // fails the later ones too. A shell reports a death by signal as 128 plus its number, here 128 +
  // 15 = 143.
  const struct {
    const char* what;
    QStringList arguments;
    QString path;
    bool kill;
    const char* cause;  // on standard error
    int code;
  } cases[] = {
      {"a broken source", dvd(Path("clips/broken.mp4")), {}, false, "broken.mp4", 1},
      {"no dvdauthor on PATH", dvd(Path("clips/short.mp4")), Path("nothing"), false, "dvdauthor",
       1},
      // The signal's exit code tells the cause.
      {"a killed conversion", dvd(Path("clips/long.mp4")), {}, true, "", 128 + SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess process;
    Start(process, c.arguments, c.path);
    if (c.kill) {
      // Once its first program stream is there, the conversion has begun.
      const auto converting = [&] {
        // The name of the program's temporary folder is not known here, so each folder found is
        // searched.
        for (const QString& folder : TempFolders()) {
          if (QFile::exists(TempRoot() + QLatin1Char('/') + folder +
                            QStringLiteral("/DVDVIDEO/dvd1.mpg"))) {
            return true;
          }
        }
        return false;
      };
      // The wait doubles as the 20 ms pause between two looks, and it ends the loop if the program
      // stops early; without it a failed start of the conversion would loop for ever.
      while (!converting() && !process.waitForFinished(20)) {
      }
      // processId() is 0 once the program has ended, and kill(0) would signal the test's own
      // process group, so this must stop the test before the kill.
      ASSERT_EQ(process.state(), QProcess::Running) << "ended before it converted";
      ::kill(pid_t(process.processId()), SIGTERM);
    }
    const Outcome run = toolstest::FinishProgram(process, 300000);
    EXPECT_EQ(run.code, c.code) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.cause))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("successfully"))) << run.err.toStdString();
    EXPECT_TRUE(Blank());
    // Holds for the killed run too: the program has to remove its folder on SIGTERM before it
    // ends.
    EXPECT_EQ(TempFolders(), QStringList{});
  }
}

TEST_F(VidoraDiscTest, ABdmvTreeOnABdRIsUdf250WithEveryFileWhole) {
  // Replaces the DVD-R that the fixture put in the drive.
  Drive("bd-r");
  const QString camera = Path("camera");
  // Contents that depend on seed and position. i * 7 alone repeats every 256 bytes, which would
  // make all 2048-byte sectors alike; i / 251 shifts the pattern, so swapped or repeated sectors
  // change the digest.
  const auto bytes = [](int size, char seed) {
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = char(seed + i * 7 + i / 251);
    return data;
  };
  toolstest::WriteFile(camera + QStringLiteral("/BDMV/index.bdmv"), bytes(1000, 'i'));
  toolstest::WriteFile(camera + QStringLiteral("/BDMV/MovieObject.bdmv"), bytes(600, 'm'));
  toolstest::WriteFile(camera + QStringLiteral("/BDMV/PLAYLIST/00000.mpls"), bytes(700, 'p'));
  toolstest::WriteFile(camera + QStringLiteral("/BDMV/CLIPINF/00000.clpi"), bytes(300, 'c'));
  // 3000001 = 1464 * 2048 + 1729, so the last sector is only partly filled and a length rounded to
  // whole sectors would show.
  toolstest::WriteFile(camera + QStringLiteral("/BDMV/STREAM/00000.m2ts"), bytes(3000001, 's'));
  toolstest::WriteFile(camera + QStringLiteral("/BDMV/BACKUP/index.bdmv"), bytes(1000, 'i'));
  toolstest::WriteFile(camera + QStringLiteral("/CERTIFICATE/id.bdmv"), bytes(1024, 'x'));
  toolstest::WriteFile(camera + QStringLiteral("/CERTIFICATE/BACKUP/id.bdmv"), bytes(1024, 'x'));
  // The folder's entries, as a shell gives "camera/*".
  QStringList arguments{QStringLiteral("AVCHD")};
  // BDMV and CERTIFICATE are passed one by one, so they must land in the root of the disc and not
  // below a "camera" folder.
  for (const QString& entry : QDir(camera).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    arguments << camera + QLatin1Char('/') + entry;
  }
  const Outcome run = Vidora(arguments + QStringList{QStringLiteral("-B"), QStringLiteral("-X")});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();

  QProcess udfinfo;
  udfinfo.start(QStringLiteral("udfinfo"), {Disc()});
  ASSERT_TRUE(udfinfo.waitForFinished(-1));
  const QString info = QString::fromUtf8(udfinfo.readAllStandardOutput());
  EXPECT_EQ(udfinfo.exitCode(), 0);
  // The line ends on both sides make the whole line match, so a longer revision text does not
  // pass.
  EXPECT_TRUE(info.contains(QStringLiteral("\nudfrev=2.50\n"))) << info.toStdString();
  // 7zz calls the headers of a UDF 2.50 disc faulty yet reads its files: the files are asked
  // for, not its result.
  const QString out = Path("out");
  QProcess sevenZip;
  // 7zz takes the output folder joined to -o in one argument; "x" keeps the folders, which the
  // comparison by path needs.
  sevenZip.start(QStringLiteral("7zz"), {QStringLiteral("x"), QStringLiteral("-o") + out, Disc()});
  ASSERT_TRUE(sevenZip.waitForFinished(-1));
  const auto files = Files(camera);
  // The eight files written above. The count keeps two empty maps from passing as equal; the
  // comparison after it then finds missing, extra and changed files alike.
  EXPECT_EQ(files.size(), 8u);
  EXPECT_EQ(Files(out), files);
}

}  // namespace
