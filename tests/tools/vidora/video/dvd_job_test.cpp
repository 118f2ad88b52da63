// Whole conversions: clips of every container the media tool takes, made by ffmpeg, converted
// and authored in the conversion folder, and read back by lsdvd (every title's standard,
// picture, sound and length against ffprobe's length of its source); and each way a conversion
// fails, with its cause named and nothing left that a burn could take.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <sstream>

#include "engine/jobs/audio_fixture.h"
#include "framework/desktop.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_context.h"
#include "tools_test_support.h"
#include "vidora/dvd_steps.h"

namespace {

using namespace vidora;
using audiotest::Capture;
using audiotest::Quoted;
using framework::LogKind;

struct Logged {
  QString text;
  LogKind kind;
};

// A job of its own with its log, run to its end by Wait.
struct JobRun {
  explicit JobRun(DvdRequest request)
      : job(std::move(request), DvdTexts{}, [this](const QString& line, LogKind kind) {
          log.push_back({line, kind});
          if (onLine) onLine(line);
        }) {}
  std::vector<Logged> log;
  std::function<void(const QString&)> onLine;
  DvdJob job;

  bool Logs(const QString& part, LogKind kind) const {
    for (const auto& line : log)
      if (line.kind == kind && line.text.contains(part)) return true;
    return false;
  }
  int Count(LogKind kind) const {
    int count = 0;
    for (const auto& line : log) count += line.kind == kind;
    return count;
  }
  std::string Lines() const {
    std::string all;
    for (const auto& line : log) all += "  " + line.text.toStdString() + "\n";
    return all;
  }
};

// Runs the event loop until every job has ended (a job that hangs fails the test after
// minutes, not at a deadline that a slow machine could miss).
void Wait(std::initializer_list<JobRun*> runs) {
  const auto ended = [runs] {
    for (JobRun* run : runs)
      if (!run->job.Finished()) return false;
    return true;
  };
  QEventLoop loop;
  for (JobRun* run : runs)
    QObject::connect(&run->job, &DvdJob::Ended, &loop, [&] {
      if (ended()) loop.quit();
    });
  QTimer::singleShot(240000, &loop, &QEventLoop::quit);
  if (!ended()) loop.exec();
  for (JobRun* run : runs) ASSERT_TRUE(run->job.Finished()) << run->Lines();
}

// A clip of testsrc (with a tone unless `sound` is off) of one second, made by ffmpeg.
QString MakeClip(const QString& file, bool sound, const std::string& options,
                 const std::string& size = "320x240") {
  const std::string inputs =
      "-f lavfi -i testsrc=size=" + size + ":rate=30:duration=1" +
      std::string(sound ? " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1" : "");
  EXPECT_TRUE(Capture("ffmpeg -nostdin -y -v error " + inputs + " " + options + " " +
                      Quoted(file.toStdString())))
      << file.toStdString();
  return file;
}

// The length of a source's picture, from its first picture to the end of its last (every clip
// has 30 pictures a second), as ffprobe gives their times.
double SourceSeconds(const QString& file) {
  std::string out;
  EXPECT_TRUE(
      Capture("ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
              "-of csv=p=0 " +
                  Quoted(file.toStdString()),
              &out));
  double first = 1e9, last = -1e9;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line.find("N/A") != std::string::npos) continue;
    const double pts = std::stod(line);
    first = std::min(first, pts);
    last = std::max(last, pts);
  }
  return last - first + 1.0 / 30;
}

// A title as lsdvd reads it.
struct Title {
  std::map<std::string, std::string> fields;
  std::vector<std::map<std::string, std::string>> audio;
};

// lsdvd's report of the DVD-Video whose VIDEO_TS lies in `folder` (its Python form: one
// "'key' : value," a line, lists opened by "[" and closed by "]").
std::vector<Title> Lsdvd(const QString& folder) {
  std::string out;
  EXPECT_TRUE(Capture("lsdvd -x -Oy " + Quoted(folder.toStdString()), &out)) << out;
  std::vector<Title> titles;
  std::istringstream lines(out);
  std::string list;  // the list the line is in, below a title
  bool inTracks = false;
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    if (line.rfind("'track'", 0) == 0) {
      inTracks = true;
      continue;
    }
    if (!inTracks) continue;
    if (line.rfind("],", 0) == 0 || line == "]") {
      if (list.empty()) inTracks = false;
      list.clear();
      continue;
    }
    const auto colon = line.find("' : ");
    if (line[0] != '\'' || colon == std::string::npos) continue;
    const std::string key = line.substr(1, colon - 1);
    std::string value = line.substr(colon + 4);
    if (value == "[") {
      list = key;
      continue;
    }
    if (!value.empty() && value.back() == ',') value.pop_back();
    if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
    if (list.empty()) {
      if (key == "ix") titles.emplace_back();
      if (!titles.empty()) titles.back().fields[key] = value;
    } else if (list == "audio" && !titles.empty()) {
      if (key == "ix") titles.back().audio.emplace_back();
      if (!titles.back().audio.empty()) titles.back().audio.back()[key] = value;
    }
  }
  return titles;
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Both standards side by side, each in a conversion folder of its own below one temporary
// root, as two tools running at once hold theirs; a third tool's VIDEO_TS beside them stays.
TEST(DvdJob, AuthorsEveryContainerAsTitlesThatLsdvdReads) {
  QTemporaryDir root;
  const QString clips = root.filePath("clips/");
  ASSERT_TRUE(QDir().mkpath(clips));
  // Intra pictures, one shown 0.1 s late, a gap of 0.5 s in the picture after the 25th and of
  // 0.3 s in the sound, all 10 s after zero.
  const std::string odd =
      "-c:v mjpeg -c:a libvorbis -bsf:v "
      "'setts=pts=PTS+gt(N\\,25)*500+eq(N\\,10)*100:dts=DTS+gt(N\\,"
      "25)*500' -bsf:a 'setts=ts=TS+gt(N\\,40)*300' -output_ts_offset 10";
  const QStringList pal{
      MakeClip(clips + "film.mp4", true, "-c:v libx264 -pix_fmt yuv420p -c:a aac"),
      MakeClip(clips + "film & co's.avi", true, "-c:v mpeg4 -c:a libmp3lame"),
      MakeClip(clips + "film.wmv", true, "-c:v wmv2 -c:a wmav2", "640x360"),
      MakeClip(clips + "silent.mp4", false, "-c:v libx264 -pix_fmt yuv420p"),
  };
  const QStringList ntsc{
      MakeClip(clips + "film.mkv", true, "-c:v libx264 -c:a libvorbis -ac 2"),
      MakeClip(clips + "film.mov", true, "-c:v mjpeg -c:a pcm_s16le"),
      MakeClip(clips + "film.vob", true, "-f vob -c:v mpeg2video -c:a mp2"),
      MakeClip(clips + "odd.mkv", true, odd),
  };
  const QString other = root.filePath("third/DVDVIDEO/VIDEO_TS/VIDEO_TS.IFO");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
  QFile(other).open(QIODevice::WriteOnly);

  // The component's own check of the authored folders, with no drive of the machine in sight.
  toolstest::SimulatedDrives drives;
  framework::sdk::TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.Active()) << sdk.LastErrorText().toStdString();
  EXPECT_FALSE(sdk.IsValidVideoTSFolder(root.filePath("none")));
  QStringList checked;
  const auto check = [&checked, &sdk](const QString& videoTs) {
    checked << videoTs;
    return sdk.IsValidVideoTSFolder(videoTs);
  };
  JobRun palRun({pal, kPal16x9, root.filePath("one/DVDVIDEO/"), check});
  JobRun ntscRun({ntsc, kNtsc4x3, root.filePath("two/DVDVIDEO"), check});
  palRun.job.Start();
  ntscRun.job.Start();
  Wait({&palRun, &ntscRun});
  EXPECT_TRUE(QFile::exists(other));

  const struct {
    JobRun& run;
    const QStringList& sources;
    const char* folder;
    const char* format;
    const char* height;
    const char* aspect;
  } sets[] = {{palRun, pal, "one/DVDVIDEO", "PAL", "576", "16/9"},
              {ntscRun, ntsc, "two/DVDVIDEO", "NTSC", "480", "4/3"}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.format);
    const DvdResult& result = set.run.job.Result();
    ASSERT_TRUE(result.ok) << result.reason.toStdString() << "\n" << set.run.Lines();
    const QString folder = root.filePath(set.folder);
    EXPECT_EQ(result.videoTs, folder + "/VIDEO_TS");
    EXPECT_TRUE(checked.contains(result.videoTs));
    EXPECT_EQ(set.run.Count(LogKind::Error), 0) << set.run.Lines();
    EXPECT_EQ(set.run.Count(LogKind::Success), set.sources.size()) << set.run.Lines();
    for (int i = 0; i < set.sources.size(); ++i) {
      EXPECT_TRUE(set.run.Logs("Converting... " + QFileInfo(set.sources[i]).fileName() + " (",
                               LogKind::Information));
      EXPECT_TRUE(set.run.Logs(QStringLiteral("dvd%1.mpg... OK (").arg(i + 1), LogKind::Success));
    }
    EXPECT_TRUE(set.run.Logs("Preparing DVD table of contents", LogKind::Information));
    // dvdauthor's own words are kept.
    EXPECT_TRUE(set.run.Logs("creating table of contents", LogKind::Information))
        << set.run.Lines();
    for (const QString& name : Entries(result.videoTs)) {
      EXPECT_TRUE(name.startsWith("VIDEO_TS.") || name.startsWith("VTS_01_")) << name.toStdString();
    }
    EXPECT_TRUE(QFile::exists(result.videoTs + "/VIDEO_TS.IFO"));

    const auto titles = Lsdvd(folder);
    ASSERT_EQ(titles.size(), size_t(set.sources.size()));
    for (size_t i = 0; i < titles.size(); ++i) {
      SCOPED_TRACE(set.sources[int(i)].toStdString());
      auto fields = titles[i].fields;
      EXPECT_EQ(fields["format"], set.format);
      EXPECT_EQ(fields["width"], "720");
      EXPECT_EQ(fields["height"], set.height);
      EXPECT_EQ(fields["aspect"], set.aspect);
      EXPECT_NEAR(std::stod(fields["length"] + "0"), SourceSeconds(set.sources[int(i)]), 0.1);
      ASSERT_EQ(titles[i].audio.size(), 1u);
      auto audio = titles[i].audio[0];
      EXPECT_EQ(audio["format"], "ac3");
      EXPECT_EQ(audio["frequency"], "48000");
      EXPECT_EQ(audio["channels"], "2");
    }
    // The caller removes the program streams once VIDEO_TS is in the project.
    RemoveConvertedFiles(folder);
    EXPECT_EQ(Entries(folder), (QStringList{"AUDIO_TS", "dvd.xml", "VIDEO_TS"}));
  }
}

TEST(DvdJob, TheFolderIsThisProcesssOwn) {
  QTemporaryDir dir;
  framework::ToolContext one{QStringLiteral("vidora"),
                             std::make_unique<framework::RecordingDesktop>(), dir.path(),
                             dir.filePath(QStringLiteral("appdata/quillmere.ini"))};
  framework::ToolContext two{QStringLiteral("vidora"),
                             std::make_unique<framework::RecordingDesktop>(), dir.path(),
                             dir.filePath(QStringLiteral("appdata/quillmere.ini"))};
  ASSERT_FALSE(one.TempFolder().isEmpty());
  EXPECT_EQ(DvdFolder(one), one.TempFolder() + "DVDVIDEO/");
  EXPECT_NE(DvdFolder(one), DvdFolder(two));
}

// A fake dvdauthor first on PATH: a shell script that does what `body` says. An empty body: no
// dvdauthor on PATH, whose only entries are relative, and one that would succeed in the current
// folder, which they would reach.
class FakeAuthor {
 public:
  explicit FakeAuthor(const QByteArray& body)
      : path_(qgetenv("PATH")), current_(QDir::currentPath()) {
    QFile script(bin_.filePath("dvdauthor"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + (body.isEmpty() ? QByteArray("exit 0\n") : body));
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (body.isEmpty()) {
      qputenv("PATH", ".::bin");
      QDir::setCurrent(bin_.path());
    } else {
      qputenv("PATH", bin_.path().toUtf8() + ":" + path_);
    }
  }
  ~FakeAuthor() {
    qputenv("PATH", path_);
    QDir::setCurrent(current_);
  }
  QString File(const QString& name) const { return bin_.filePath(name); }

 private:
  QTemporaryDir bin_;
  QByteArray path_;
  QString current_;
};

// Each way a conversion fails ends it with the cause named in a red line and in the result,
// logs no success after the failure, and leaves neither program streams nor VIDEO_TS.
TEST(DvdJob, AFailureNamesItsCauseAndLeavesNothingToBurn) {
  QTemporaryDir root;
  const QString good = MakeClip(root.filePath("good.mkv"), true, "-c:v mpeg4 -c:a libvorbis");
  const QString other = MakeClip(root.filePath("other.mp4"), false, "-c:v mpeg4");
  const QString broken = root.filePath("broken.mp4");
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
  }
  const QString missing = root.filePath("missing.avi");
  QStringList hundred;
  for (int i = 0; i < 100; ++i) hundred << good;

  const struct {
    const char* what;
    QStringList sources;
    QByteArray author;  // the fake dvdauthor's script; empty: the real one
    const char* module;
    bool cancelAtProgress;
    bool cancelAtAuthorLine;
    bool checkFails;
    QString cause;  // in the reason and the red line
    int converted;  // the files converted (each logged green) before the failure
  } cases[] = {
      {"broken source",
       {good, broken, other},
       {},
       platform::video::kModule,
       false,
       false,
       false,
       broken + ": unreadable source",
       1},
      {"missing source",
       {missing, good},
       {},
       platform::video::kModule,
       false,
       false,
       false,
       missing + ": the file does not exist",
       0},
      {"no module",
       {good},
       {},
       "libquillmere_no_video.so",
       false,
       false,
       false,
       "libquillmere_no_video.so",
       0},
      {"more than 99",
       hundred,
       {},
       platform::video::kModule,
       false,
       false,
       false,
       "at most 99 titles",
       0},
      {"cancelled conversion",
       {good, other},
       {},
       platform::video::kModule,
       true,
       false,
       false,
       "Operation cancelled by user",
       0},
      {"no dvdauthor",
       {good},
       "",
       platform::video::kModule,
       false,
       false,
       false,
       "dvdauthor was not found on PATH",
       1},
      {"dvdauthor fails",
       {good},
       "echo 'ERR: no room'; exit 3\n",
       platform::video::kModule,
       false,
       false,
       false,
       "dvdauthor failed with exit code 3: ERR: no room",
       1},
      {"dvdauthor writes nothing",
       {good, other},
       "exit 0\n",
       platform::video::kModule,
       false,
       false,
       false,
       "dvdauthor wrote no VIDEO_TS/VIDEO_TS.IFO",
       2},
      {"dvdauthor cancelled",
       {good},
       "echo $$ > \"$0.pid\"; echo waiting; exec sleep 60\n",
       platform::video::kModule,
       false,
       true,
       false,
       "Operation cancelled by user",
       1},
      {"folder refused",
       {other},
       {},
       platform::video::kModule,
       false,
       false,
       true,
       "no valid DVD-Video folder",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<FakeAuthor> fake;
    if (!c.author.isNull()) fake = std::make_unique<FakeAuthor>(c.author);
    const QString folder = root.filePath("DVDVIDEO/");
    JobRun run({c.sources, kNtsc16x9, folder, [&c](const QString&) { return !c.checkFails; }});
    run.job.SetModule(c.module);
    if (c.cancelAtProgress) {
      QObject::connect(&run.job, &DvdJob::Progress, &run.job, [&run](int percent, qint64) {
        if (percent >= 30) run.job.Cancel();
      });
    }
    if (c.cancelAtAuthorLine) {
      run.onLine = [&run](const QString& line) {
        if (line == "waiting") run.job.Cancel();
      };
    }
    run.job.Start();
    Wait({&run});
    const DvdResult& result = run.job.Result();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.videoTs.isEmpty());
    EXPECT_TRUE(result.reason.contains(c.cause)) << result.reason.toStdString();
    EXPECT_TRUE(run.Logs(c.cause, LogKind::Error)) << run.Lines();
    EXPECT_EQ(run.Count(LogKind::Success), c.converted) << run.Lines();
    // A missing source is never begun: its failure is the one line that names it.
    int naming = 0;
    for (const auto& line : run.log) naming += line.text.contains(QFileInfo(missing).fileName());
    EXPECT_EQ(naming, c.sources.contains(missing) ? 1 : 0) << run.Lines();
    // Nothing after the failure: the red line is the last one of the log.
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back().kind, LogKind::Error) << run.Lines();
    EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(' ').toStdString();
    if (c.cancelAtAuthorLine) {
      QFile pid(fake->File("dvdauthor.pid"));
      ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
      // Killed and reaped: no process of that number is left.
      EXPECT_NE(::kill(pid.readAll().trimmed().toInt(), 0), 0);
    }
  }
}

}  // namespace
