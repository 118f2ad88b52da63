// The copy-to-image tool over simulated drives: the program run with "-X" reads back an ISO
// disc and an audio CD with CD-Text equal to what was burned, with a cue sheet that an
// independent reader accepts; the window's refusals and questions; the options dialog.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <optional>

#include "disc_fixtures.h"
#include "disc_images.h"
#include "framework/desktop.h"
#include "framework/settings.h"
#include "image_plan.h"
#include "recorder/drive_panel.h"
#include "recorder/progress_page.h"
#include "snapora_options.h"
#include "snapora_window.h"
#include "tools_test_support.h"
#include "vxdata.h"

namespace snapora {
namespace {

using framework::sdk::TBurningOptions;
using framework::sdk::TProjectType;
using framework::sdk::TSavePath;
using framework::sdk::TWriteMethod;
using framework::sdk::TYarrowkinSDK;
using toolstest::RunUntil;

// Where two byte strings first differ, as a text for a failure; "equal" when they do not.
std::string Difference(const QByteArray& got, const QByteArray& wanted) {
  // The common part is compared before the lengths, so damaged bytes are told apart from a cut-off
  // copy: "abc" against "abd" gives "first difference at byte 2", while "ab" against "abc" gives
  // "sizes 2 and 3".
  const qsizetype n = std::min(got.size(), wanted.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (got[i] != wanted[i]) return "first difference at byte " + std::to_string(i);
  }
  if (got.size() != wanted.size()) {
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(wanted.size());
  }
  return "equal";
}

// A file that cannot be opened reads as empty, just like an empty one. Where both sides of a
// comparison come from here, the test has to make sure that the expected side is not empty.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A WAVE file of 16-bit stereo at 44.1 kHz around `pcm`.
QByteArray Wave(const QByteArray& pcm) {
  QByteArray wave;
  // Writes the low byte first whatever the host's byte order: 44100 is 0xAC44 and becomes 44 AC 00
  // 00.
  const auto le32 = [&wave](uint32_t v) {
    for (int i = 0; i < 4; ++i) wave.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto le16 = [&wave](uint16_t v) {
    wave.append(static_cast<char>(v & 0xFF));
    wave.append(static_cast<char>(v >> 8));
  };
  wave.append("RIFF");
  // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk with its
  // header and 8 for the data chunk's header make 36, then the samples. 300 sectors of 2352 bytes
  // give 705600 + 36 = 705636.
  le32(36 + static_cast<uint32_t>(pcm.size()));
  wave.append("WAVEfmt ");
  le32(16);
  le16(1);
  le16(2);
  le32(44100);
  // Bytes per second: two channels of two bytes make 4 bytes per sample frame, the same 4 that
  // follows as the block size.
  le32(44100 * 4);
  le16(4);
  le16(16);
  wave.append("data");
  le32(static_cast<uint32_t>(pcm.size()));
  return wave + pcm;
}

// An empty title or performer means that the track has no such text. Whole sectors matter because
// the tests compare the BIN image with these samples byte by byte, and padding at a track's end
// would shift all that follows.
struct AudioTrack {
  QString title, performer;
  QByteArray pcm;  // whole sectors
};

// The CD-Text setter is no part of the component: it is taken from the engine that the
// component loaded.
using SetProperty = decltype(&::SetAudioFileProperty);
SetProperty PropertySetter() {
  // RTLD_NOLOAD gives a handle only if the library is in the process already, so call this after a
  // TYarrowkinSDK has loaded it. The dlclose below gives back just the reference taken here; the
  // setter stays valid while the component keeps the engine loaded.
  void* engine = ::dlopen(TYarrowkinSDK::kDefaultLibrary, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(engine, nullptr);
  auto* setter = reinterpret_cast<SetProperty>(::dlsym(engine, "SetAudioFileProperty"));
  ::dlclose(engine);
  return setter;
}

// Burns an audio CD disc-at-once onto the blank CD-R in the only drive, with CD-Text; with
// `dataFile`, a mixed-mode CD whose data track holds that file before the audio tracks.
void BurnAudioCd(const QString& folder, const QString& title, const QString& performer,
                 const std::vector<AudioTrack>& tracks, const QString& dataFile = {}) {
  TYarrowkinSDK sdk;
  // The scan comes before a device is chosen, and an empty result ends the burn here. The only
  // drive is device 1.
  ASSERT_FALSE(recorder::ScanDrives(sdk, false).drives.isEmpty());
  sdk.SetBurnDevice(1);
  const bool mixed = !dataFile.isEmpty();
  sdk.SetProjectType(mixed ? TProjectType::ptMixedMode : TProjectType::ptAudio);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  TBurningOptions options;
  options.WriteMethod = TWriteMethod::wmDAO;
  sdk.SetOptions(options);
  // The data file is added ahead of the audio files and under a folder of its own, which puts the
  // data track first on the disc.
  if (mixed) {
    ASSERT_TRUE(sdk.AddFile(dataFile, QStringLiteral("\\data"), QString(), false,
                            TSavePath::spDontSavePath))
        << sdk.LastErrorText().toStdString();
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    // Files are numbered from one: t1.wav, t2.wav. They go to the caller's folder, which has to
    // exist until the burn is over.
    const QString wave = folder + QStringLiteral("/t%1.wav").arg(i + 1);
    toolstest::WriteFile(wave, Wave(tracks[i].pcm));
    ASSERT_TRUE(sdk.AddFile(wave, mixed ? QStringLiteral("\\audio") : QStringLiteral("\\"),
                            QString(), false, TSavePath::spDontSavePath))
        << sdk.LastErrorText().toStdString();
  }
  // Looked up this late because the component must have loaded the engine by now. PropertySetter
  // itself cannot use ASSERT, as it returns a value, so the null check stands here.
  const SetProperty set = PropertySetter();
  ASSERT_NE(set, nullptr);
  const auto property = [&](const QString& name, const QString& t, const QString& p) {
    // Value-initialised, so fields that are not set below are zero. The structure holds bare
    // pointers into the three strings, which live until set() has returned because they are the
    // lambda's arguments.
    TAudioFilePropertyData data{};
    data.SourceFilePath = reinterpret_cast<const vx_char*>(name.utf16());
    data.Title = reinterpret_cast<const vx_char*>(t.utf16());
    data.Performer = reinterpret_cast<const vx_char*>(p.utf16());
    data.Pause = mixed ? 2 : 0;  // a mixed-mode CD pauses before its audio
    return set(&data);
  };
  // The disc's texts are set on the folder that holds the audio tracks. A mixed-mode caller must
  // pass a title or a performer: without either, this call is left out and the pause that goes
  // with it is never set.
  if (!title.isEmpty() || !performer.isEmpty()) {
    ASSERT_EQ(property(mixed ? QStringLiteral("\\audio") : QStringLiteral("\\"), title, performer),
              VX_OK);
  }
  // Skipped altogether for a mixed-mode disc, whose track texts are therefore ignored. Tracks are
  // addressed by their two-digit number, "01" for the first, and not by the name of the WAVE file.
  for (size_t i = 0; i < tracks.size() && !mixed; ++i) {
    const QString name = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    ASSERT_EQ(property(name, tracks[i].title, tracks[i].performer), VX_OK) << i;
  }
  ASSERT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();
  bool done = false;
  QString error;
  // Both signals are connected before Burn starts the job. OnBurnDone brings the error text, and
  // OnJobDone is what ends the wait.
  QObject::connect(&sdk, &TYarrowkinSDK::OnBurnDone, [&](const QString& e) { error = e; });
  QObject::connect(&sdk, &TYarrowkinSDK::OnJobDone, [&] { done = true; });
  ASSERT_TRUE(sdk.Burn()) << sdk.LastErrorText().toStdString();
  RunUntil([&] { return done; });
  // A null string equals an empty one in Qt, so this holds when no error text came at all as well
  // as when an empty one did.
  ASSERT_EQ(error, QString());
}

// Seed 3 gives 3, 6, 9 and so on, starting over after 256 bytes. A sector is 9 * 256 + 48 bytes
// long, so neighbouring sectors start at different places in that cycle and a copy shifted by one
// sector shows. The sequence repeats after 16 sectors, so a shift by 16 would not show within a
// track.
QByteArray Pattern(int sectors, int seed) {
  QByteArray pcm(sectors * 2352, '\0');
  for (int i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<char>((i * seed + seed) & 0xFF);
  return pcm;
}

// At 75 sectors a second, four seconds are 300 sectors, so the first track is exactly at the
// limit. Lengths and seeds differ, which makes swapped tracks visible. The quotation marks and the
// missing performer are there for the cue sheet's escaping and for the line it must leave out.
std::vector<AudioTrack> ThreeTracks() {
  // Each at least the four seconds a track takes.
  return {{QStringLiteral("Say \"Hi\""), QStringLiteral("First"), Pattern(300, 3)},
          {QStringLiteral("Second"), QString(), Pattern(320, 5)},
          {QStringLiteral("Third"), QStringLiteral("Third one"), Pattern(310, 7)}};
}

// The tracks a cue sheet lists, in order: each one's type and the disc address of its INDEX 01.
std::vector<std::pair<QString, int>> CueTracks(const QString& sheet) {
  std::vector<std::pair<QString, int>> tracks;
  for (const QString& raw : sheet.split(QLatin1Char('\n'))) {
    const QStringList words = raw.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Starts at -1, so a track without an INDEX 01 cannot pass for one at address 0. Trimming has
    // taken off the indent and the carriage return that splitting at the line feed leaves behind.
    if (words.size() == 3 && words[0] == QStringLiteral("TRACK")) tracks.push_back({words[2], -1});
    // An INDEX 00, which marks a pre-gap, is passed over, and so is an index ahead of the first
    // track.
    if (words.size() == 3 && words[0] == QStringLiteral("INDEX") &&
        words[1] == QStringLiteral("01") && !tracks.empty()) {
      const QStringList msf = words[2].split(QLatin1Char(':'));
      // Minutes, seconds and frames, with 75 frames to the second: 00:04:05 is (0 * 60 + 4) * 75 +
      // 5 = 305.
      tracks.back().second =
          (msf.value(0).toInt() * 60 + msf.value(1).toInt()) * 75 + msf.value(2).toInt();
    }
  }
  return tracks;
}

// What a BIN image of whole sectors holds of `track`: the 2048 user bytes of each Mode 1
// sector, or the 2352 bytes of each audio sector.
QByteArray TrackInBin(const QByteArray& bin, const discimages::ImageTrack& track) {
  QByteArray bytes;
  for (int i = 0; i < track.sectors; ++i) {
    // Widened before the multiplication, so the byte offset is not limited to 32 bits on a 64-bit
    // system. Sector 10 starts at byte 23520.
    const qsizetype at = qsizetype{track.start + i} * discimages::kRawBytes;
    // The user bytes of a Mode 1 sector come after 12 bytes of sync and 4 of header, hence the 16.
    // Past the end of a short image mid() returns fewer bytes or none, which Difference then
    // reports as a difference in size.
    bytes +=
        track.audio ? bin.mid(at, discimages::kRawBytes) : bin.mid(at + 16, discimages::kUserBytes);
  }
  return bytes;
}

// Gives each test its own temporary folder with APPDATA pointing into it. A window built in the
// test and the programs it runs share that folder, so settings, logs and images of one test do not
// reach the next.
class SnaporaTest : public ::testing::Test {
 protected:
  SnaporaTest() { ::setenv("APPDATA", appData().toLocal8Bit().constData(), 1); }
  ~SnaporaTest() override { ::unsetenv("APPDATA"); }

  QString appData() const { return dir_.filePath(QStringLiteral("appdata")); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  // The program itself, as a user runs it from a shell.
  int RunProgram(const QStringList& arguments, QString* errors = nullptr) {
    return RunSuiteProgram(QStringLiteral("snapora"), arguments, errors);
  }

  // A program of the suite, as a user runs it from a shell; its exit code. Every run here has
  // "-X", which needs no display: none is named, nor a platform.
  int RunSuiteProgram(const QString& name, const QStringList& arguments, QString* errors) {
    QProcess program;
    // Copied from this process, so the program also gets the APPDATA that the fixture has set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
      environment.remove(QString::fromLatin1(variable));
    }
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + name,
                  arguments);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // program may take up to two minutes.
    EXPECT_TRUE(program.waitForFinished(120000));
    if (errors) *errors = QString::fromLocal8Bit(program.readAllStandardError());
    return program.exitCode();
  }

  // Burns `image` with the image burning tool ("IMAGE D -B -X"), then reads the disc back with
  // this one into `copy` ("D COPY -X"): the copy holds every track of the image and lists each
  // where the image has it.
  void BurnAndReadBack(const discimages::TestImage& image, const QString& copy) {
    // The tray stays closed after the burn.
    toolstest::WriteFile(appData() + QStringLiteral("/Quillmere/Quillmere/quillmere.ini"),
                         "[Quillmere]\nEject=0\n");
    QString errors;
    // The burn has to succeed first, since the read below would otherwise tell nothing about the
    // copy. Both runs use the same `errors`, and the second replaces the text of the first.
    ASSERT_EQ(
        RunSuiteProgram(
            QStringLiteral("imprina"),
            {image.path, QStringLiteral("D"), QStringLiteral("-B"), QStringLiteral("-X")}, &errors),
        0)
        << errors.toStdString();
    ASSERT_EQ(RunProgram({QStringLiteral("D"), copy, QStringLiteral("-X")}, &errors), 0)
        << errors.toStdString();

    const QByteArray bin = ReadAll(copy);
    const auto& last = image.tracks.back();
    EXPECT_EQ(bin.size(), qsizetype{last.start + last.sectors} * discimages::kRawBytes)
        << "whole sectors from the first track's start to the last one's end";
    const QString sheet = QString::fromUtf8(ReadAll(WithExtension(copy, QStringLiteral(".cue"))));
    const auto listed = CueTracks(sheet);
    // Fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(listed.size(), image.tracks.size()) << sheet.toStdString();
    for (size_t i = 0; i < image.tracks.size(); ++i) {
      // Names the track by its number, counted from one as in the cue sheet, in each failure
      // below.
      SCOPED_TRACE(i + 1);
      const auto& track = image.tracks[i];
      EXPECT_EQ(listed[i].first,
                track.audio ? QStringLiteral("AUDIO") : QStringLiteral("MODE1/2352"));
      EXPECT_EQ(listed[i].second, track.start);
      // Place and type can be right while the bytes are wrong, so the content is compared as well,
      // cut out of the BIN at the image's own address for the track.
      EXPECT_EQ(Difference(TrackInBin(bin, track), track.content), "equal");
    }

    // An independent reader takes the sheet.
    QProcess reader;
    reader.start(QStringLiteral("cd-info"),
                 {QStringLiteral("--no-device-info"), QStringLiteral("--no-cddb"),
                  QStringLiteral("--cue-file"), WithExtension(copy, QStringLiteral(".cue"))});
    // Also fails when cd-info cannot be started, so the test needs it installed.
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardOutput().toStdString();
  }

  std::unique_ptr<SnaporaWindow> Start(CommandLine line = {}) {
    auto window = std::make_unique<SnaporaWindow>(context_, std::move(line));
    // The sinks are in place before the window is shown, so what it reports while starting up is
    // recorded too. The flag tells an error from a plain report; messages are recorded as errors.
    window->SetReportSink([this](const QString& text, bool error) {
      reports_.push_back({text, error});
    });
    window->SetMessageSink([this](const QString& text) { reports_.push_back({text, true}); });
    window->SetQuestion([this](const QString& text) {
      questions_ << text;
      // Read when the question is asked, so a test can change `answer_` after the window has
      // started.
      return answer_;
    });
    bool started = false;
    QObject::connect(window.get(), &SnaporaWindow::StartedUp, [&] { started = true; });
    window->show();
    RunUntil([&] { return started; });
    return window;
  }

  // A copy into "stop.iso" that is still going when the test acts: the disc is one large
  // file. `ended` takes the copy's outcome.
  std::unique_ptr<SnaporaWindow> StartLongCopy(toolstest::SimulatedDrives& drives,
                                               std::optional<bool>& ended) {
    const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
    // 64 << 20 is 67108864 bytes, or 32768 sectors of 2048 bytes for this one file.
    discfixtures::PutIsoDisc(drive, {{QStringLiteral("large.dat"), QByteArray(64 << 20, 'x')}});
    auto window = Start();
    window->ImagePath().setText(Path("stop.iso"));
    // This connection lasts as long as the window and writes to the caller's variable. Declare
    // `drives` and `ended` before the window that this returns, so that they are destroyed after
    // it.
    QObject::connect(window.get(), &SnaporaWindow::CopyEnded, [&ended](bool ok) { ended = ok; });
    window->Backup();
    return window;
  }

  // Backup, then the copy's end.
  bool Copy(SnaporaWindow& window, const QString& path) {
    window.ImagePath().setText(path);
    // Empty until the signal comes, which keeps "not ended yet" apart from "failed". A copy that
    // is refused ends with false as well, so the wait below covers refusals too.
    std::optional<bool> ended;
    const auto c = QObject::connect(&window, &SnaporaWindow::CopyEnded,
                                    [&](bool succeeded) { ended = succeeded; });
    window.Backup();
    RunUntil([&] { return ended.has_value(); });
    // The slot refers to the local `ended`. Left connected, it would write to a variable that is
    // gone when the same window copies again.
    QObject::disconnect(c);
    return *ended;
  }

  // Must stay ahead of `context_`, which is built from its path: members are initialised in the
  // order of their declaration.
  QTemporaryDir dir_;
  framework::ToolContext context_{QStringLiteral("snapora"),
                                  std::make_unique<framework::RecordingDesktop>(), dir_.path(),
                                  dir_.filePath(QStringLiteral("appdata/quillmere.ini"))};
  std::vector<std::pair<QString, bool>> reports_;
  QStringList questions_;
  bool answer_ = true;
};

TEST_F(SnaporaTest, TheProgramReadsAnIsoDiscBackEqual) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  discfixtures::PutIsoDisc(drive, discfixtures::SampleFiles());
  const QString image = Path("copy.iso");
  EXPECT_EQ(RunProgram({QStringLiteral("D"), image, QStringLiteral("-X")}), 0);
  const QByteArray source = ReadAll(drive + QStringLiteral("/disc.iso"));
  // Two files that cannot be read would both come back empty and compare equal.
  ASSERT_FALSE(source.isEmpty());
  EXPECT_EQ(Difference(ReadAll(image), source), "equal") << "the image holds the disc's sectors";
}

// Ended from outside, the tool clears up as when it closes: its temporary folder goes, and its
// exit status tells that a signal ended it.
TEST_F(SnaporaTest, TheProgramEndedByATerminationSignalLeavesNoTemporaryFolder) {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The window is really created here, unlike in the runs with "-X", so a platform is named that
  // needs no display.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(environment);
  program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/snapora"));
  ASSERT_TRUE(program.waitForStarted());
  const QDir temp(appData() + QStringLiteral("/Quillmere/Temp"));
  const auto folders = [&] { return temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
  // The wait doubles as a pause of 50 ms between two looks at the folder. It returns true if the
  // program ends early, which leaves the loop, and the check of the state then reports that.
  while (folders().isEmpty() && !program.waitForFinished(50)) {
  }
  ASSERT_EQ(program.state(), QProcess::Running) << "the tool ended by itself";
  ASSERT_EQ(folders().size(), 1);
  // The folder's name starts with the process number and a hyphen, such as "4711-" for process
  // 4711.
  EXPECT_TRUE(folders().front().startsWith(QString::number(program.processId()) + u'-'));
  program.terminate();  // SIGTERM
  ASSERT_TRUE(program.waitForFinished(120000));
  // A process killed by the signal itself would count as crashed. A normal exit with 128 + 15 =
  // 143 shows that the program caught the signal and ended on its own.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 128 + SIGTERM);
  EXPECT_EQ(folders(), QStringList());
}

TEST_F(SnaporaTest, TheProgramReadsAnAudioCdIntoBinAndACueSheetWithItsCdText) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const auto tracks = ThreeTracks();
  BurnAudioCd(dir_.path(), QStringLiteral("An \"Album\""), QStringLiteral("The Band"), tracks);

  const QString image = Path("album.bin");
  QString errors;
  ASSERT_EQ(RunProgram({QStringLiteral("D"), image, QStringLiteral("-X")}, &errors), 0)
      << errors.toStdString();
  QByteArray pcm;
  // The BIN has the tracks back to back with nothing between them: 300 + 320 + 310 = 930 sectors,
  // or 2187360 bytes.
  for (const auto& t : tracks) pcm += t.pcm;
  const QByteArray bin = ReadAll(image);
  EXPECT_EQ(Difference(bin, pcm), "equal") << "every track's samples, in order";

  const QString sheet = QString::fromUtf8(ReadAll(Path("album.cue")));
  // A quotation mark would end the quoted text in a cue sheet, so two apostrophes take its place.
  // The disc's own texts stand before the FILE line, which keeps them apart from those of a track.
  EXPECT_TRUE(
      sheet.startsWith(QStringLiteral("TITLE \"An ''Album''\"\r\nPERFORMER \"The Band\""
                                      "\r\nFILE ")))
      << sheet.toStdString();
  EXPECT_TRUE(
      sheet.contains(QStringLiteral("  TRACK 01 AUDIO\r\n   TITLE \"Say ''Hi''\"\r\n"
                                    "   PERFORMER \"First\"\r\n")))
      << sheet.toStdString();
  // INDEX straight after TITLE proves that a track without a performer gets no PERFORMER line, not
  // even an empty one.
  EXPECT_TRUE(sheet.contains(QStringLiteral("  TRACK 02 AUDIO\r\n   TITLE \"Second\"\r\n   INDEX")))
      << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(
      QStringLiteral("  TRACK 03 AUDIO\r\n   TITLE \"Third\"\r\n   PERFORMER \"Third one\"")))
      << sheet.toStdString();

  // An independent reader takes the sheet and finds the texts whole.
  QProcess reader;
  reader.start(QStringLiteral("cd-info"),
               {QStringLiteral("--no-device-info"), QStringLiteral("--no-cddb"),
                QStringLiteral("--cue-file"), Path("album.cue")});
  ASSERT_TRUE(reader.waitForFinished(60000));
  const QString out = QString::fromLocal8Bit(reader.readAllStandardOutput());
  EXPECT_EQ(reader.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("TITLE: An ''Album''"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("TITLE: Say ''Hi''"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("PERFORMER: Third one"))) << out.toStdString();
}

// What the image burning tool burned reads back as its image: the three audio tracks of a
// BIN/CUE image, and the data track, the stored pre-gap and the audio track of a Nero image.
TEST_F(SnaporaTest, TheProgramReadsBackTheImagesTheBurningToolBurned) {
  const struct {
    const char* name;
    discimages::TestImage (*make)(const QString& folder);
    const char* copy;
    bool storedPregap;  // the audio track's pre-gap comes from the image too
  } kImages[] = {{"BIN/CUE", discimages::BinCueImage, "three-copy.bin", false},
                 {"NRG", discimages::NeroImage, "two-copy.bin", true}};
  for (const auto& c : kImages) {
    SCOPED_TRACE(c.name);
    // Made anew for each image, because a burn needs a blank CD-R and the one from the round
    // before is written.
    toolstest::SimulatedDrives drives;
    drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
    QTemporaryDir source;
    const discimages::TestImage image = c.make(source.path());
    BurnAndReadBack(image, Path(c.copy));
    if (!c.storedPregap) continue;
    // The pre-gap is described as if it were an audio track that ends where the second track
    // starts, so TrackInBin can cut it out. The cue sheet's INDEX 01 does not cover it, and
    // BurnAndReadBack compares only the tracks proper. Its Pattern arguments have to match what
    // NeroImage stores there.
    const discimages::ImageTrack gap{
        true, image.tracks[1].start - discimages::kPregap, discimages::kPregap,
        discimages::Pattern(9, discimages::kPregap, discimages::kRawBytes)};
    EXPECT_EQ(Difference(TrackInBin(ReadAll(Path(c.copy)), gap), gap.content), "equal");
  }
}

TEST_F(SnaporaTest, ALetterThatNamesNoDriveFailsAndReadsNothing) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  discfixtures::PutIsoDisc(drive, discfixtures::SampleFiles());
  // The only drive is D. "Q" names none, and "d" shows that a lower-case letter is not taken for
  // the drive.
  for (const char* letter : {"Q", "d"}) {
    SCOPED_TRACE(letter);
    QString errors;
    EXPECT_EQ(
        RunProgram({QString::fromLatin1(letter), Path("none.iso"), QStringLiteral("-X")}, &errors),
        1);
    EXPECT_TRUE(errors.contains(QStringLiteral("There is no drive"))) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(Path("none.iso")));
  }
}

TEST_F(SnaporaTest, AnAudioCdAskedForAsIsoIsAskedAboutAndNothingIsOverwrittenUnasked) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  BurnAudioCd(dir_.path(), QString(), QString(), {{QString(), QString(), Pattern(300, 9)}});
  auto window = Start();

  answer_ = false;
  EXPECT_FALSE(Copy(*window, Path("music.iso")));
  // The count shows that refusing BIN ends the copy without a further question, and it guards the
  // index below.
  ASSERT_EQ(questions_.size(), 1);
  EXPECT_EQ(questions_[0], QStringLiteral("Audio CD can be saved into BIN format only."));
  EXPECT_TRUE(reports_.empty()) << "Cancel needs no message";
  EXPECT_FALSE(QFile::exists(Path("music.bin")));

  // The BIN image that will be written exists: the question names it, and No keeps it.
  toolstest::WriteFile(Path("music.bin"), "keep");
  questions_.clear();
  answer_ = true;
  window->SetQuestion([this](const QString& text) {
    questions_ << text;
    // The text is added before the count is looked at, so the first question finds one entry and
    // gets yes, the second finds two and gets no.
    return questions_.size() == 1;  // BIN: yes; overwrite: no
  });
  EXPECT_FALSE(Copy(*window, Path("music.iso")));
  ASSERT_EQ(questions_.size(), 2);
  EXPECT_TRUE(questions_[1].contains(Path("music.bin"))) << questions_[1].toStdString();
  // Equal to what the test wrote, so the file was not opened for writing before the answer came.
  EXPECT_EQ(ReadAll(Path("music.bin")), QByteArray("keep"));
  EXPECT_EQ(window->ImagePath().text(), Path("music.bin")) << "the path shows what is written";

  window->SetQuestion([](const QString&) { return true; });
  // Both questions get yes this time, so the existing file is replaced. No ISO file appears beside
  // it although one was asked for.
  EXPECT_TRUE(Copy(*window, Path("music.iso")));
  EXPECT_EQ(Difference(ReadAll(Path("music.bin")), Pattern(300, 9)), "equal");
  EXPECT_FALSE(QFile::exists(Path("music.iso")));
}

TEST_F(SnaporaTest, AMixedModeCdIsReadWholeNeverAsZeroFilledUserData) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const QString data = Path("readme.txt");
  toolstest::WriteFile(data, "the data track\n");
  const QByteArray pcm = Pattern(300, 11);
  // The last argument makes this a mixed-mode disc. The title is needed as well, since BurnAudioCd
  // sets the pause before the audio together with the disc's texts.
  BurnAudioCd(dir_.path(), QStringLiteral("Mixed"), QString(), {{QString(), QString(), pcm}}, data);
  auto window = Start();
  EXPECT_EQ(window->DiscStatusValue().text(), QStringLiteral("Mixed-mode disc"));

  EXPECT_TRUE(Copy(*window, Path("mixed.iso")));
  // One question and no more: mixed.bin does not exist yet, so nothing has to be asked about
  // overwriting.
  EXPECT_EQ(questions_, QStringList{QStringLiteral("Audio CD can be saved into BIN format only.")});
  EXPECT_FALSE(QFile::exists(Path("mixed.iso")));
  const QByteArray bin = ReadAll(Path("mixed.bin"));
  EXPECT_EQ(bin.size() % 2352, 0);
  // Searched for rather than expected at a fixed place, because the length of the data track is
  // not known here. Audio sectors have no headers in a BIN image, so the samples stand there in
  // one piece.
  EXPECT_TRUE(bin.contains(pcm)) << "the audio track's samples, not zeros";
  EXPECT_TRUE(bin.contains("the data track")) << "the data track's file";
  const QString sheet = QString::fromUtf8(ReadAll(Path("mixed.cue")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("TRACK 01 MODE1/2352"))) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("  TRACK 02 AUDIO"))) << sheet.toStdString();
}

TEST_F(SnaporaTest, ABinImageOfADvdAndAnEmptyDriveAreRefused) {
  toolstest::SimulatedDrives drives;
  const QString dvd = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  discfixtures::PutIsoDisc(dvd, discfixtures::SampleFiles());
  drives.Add(QStringLiteral("b"), QStringLiteral("none"));
  auto window = Start();
  EXPECT_EQ(window->DiscStatusValue().text(), QStringLiteral("Complete disc"));

  // The extension alone decides the kind of image asked for. Unlike an audio CD asked for as ISO,
  // this ends with a report and not with a question.
  EXPECT_FALSE(Copy(*window, Path("dvd.bin")));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_TRUE(reports_[0].first.contains(QStringLiteral("CD only")))
      << reports_[0].first.toStdString();
  EXPECT_FALSE(QFile::exists(Path("dvd.bin")));

  window->Drives().ChooseDrive(2);
  window->RefreshDisc();
  EXPECT_EQ(window->DiscTypeValue().text(), QStringLiteral("No disc"));
  // Cleared so that the count below covers this copy alone.
  reports_.clear();
  EXPECT_FALSE(Copy(*window, Path("empty.iso")));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].first, QStringLiteral("There is no disc in the source drive."));
}

TEST_F(SnaporaTest, AFailedReadEndsAsAFailureAndLeavesNoImage) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  discfixtures::PutIsoDisc(drive, discfixtures::SampleFiles(), QStringLiteral("unreadable = 20"));
  framework::Settings& settings = context_.SharedSettings();
  // Set before the window is built, so the setting is in place when the copy begins.
  settings.SetBoolean(QString::fromLatin1(framework::kSharedSection), QStringLiteral("Retry"),
                      false);
  auto window = Start();
  EXPECT_FALSE(Copy(*window, Path("bad.iso")));
  EXPECT_FALSE(QFile::exists(Path("bad.iso")));
  // The result stays on the progress page after a failure; the window does not fall back to its
  // first page by itself.
  EXPECT_TRUE(window->ProgressShown());
  EXPECT_EQ(window->Log().Lines().back().kind, framework::LogKind::Error);
  // The result page does not read as finished, and keeps the copy's time.
  EXPECT_FALSE(window->windowTitle().startsWith(QStringLiteral("100%")))
      << window->windowTitle().toStdString();
  EXPECT_LT(window->Progress().DiscBar().value(), 100);
  EXPECT_EQ(window->Progress().Remaining().text(), QStringLiteral("..."));
  EXPECT_NE(window->Progress().Elapsed().text(), QStringLiteral("..."));
  // The window is gone before the program is run on the same drive.
  window.reset();

  // Run unattended, the same read ends the program with exit code 1 and its error.
  toolstest::WriteFile(appData() + QStringLiteral("/Quillmere/Quillmere/quillmere.ini"),
                       "[Quillmere]\nRetry=0\n");
  // The window above took "Retry" from the context's settings, whose file is another one. The
  // program has it from the file just written under APPDATA.
  QString errors;
  EXPECT_EQ(RunProgram({QStringLiteral("D"), Path("bad.iso"), QStringLiteral("-X")}, &errors), 1);
  EXPECT_FALSE(errors.isEmpty());
  EXPECT_FALSE(QFile::exists(Path("bad.iso")));
}

TEST_F(SnaporaTest, ACancelledCopyEndsAsAFailureAndTheWindowStaysOpenUntilItHasEnded) {
  toolstest::SimulatedDrives drives;
  std::optional<bool> ended;
  auto window = StartLongCopy(drives, ended);
  window->SetStopQuestion([](const QString&) { return true; });
  // Without this check a copy that had already ended would make the rest of the test meaningless.
  ASSERT_TRUE(window->Runner().Busy());
  // Closing while the job runs cancels it; the window waits for the job's end.
  window->close();
  // close() has returned by now, but the window may not go while the job is running.
  EXPECT_TRUE(window->isVisible());
  RunUntil([&] { return ended.has_value(); });
  EXPECT_FALSE(*ended);
  EXPECT_FALSE(QFile::exists(Path("stop.iso"))) << "the engine removes what it began";
  // Nobody closes the window a second time: the close asked for above takes effect once the job
  // has ended.
  RunUntil([&] { return !window->isVisible(); });
}

// Cancel stops the copy without a question; closing the window asks first, and No keeps the
// copy going.
TEST_F(SnaporaTest, CancelStopsTheCopyWithoutAQuestion) {
  toolstest::SimulatedDrives drives;
  std::optional<bool> ended;
  auto window = StartLongCopy(drives, ended);
  int asked = 0;
  window->SetStopQuestion([&](const QString&) {
    ++asked;
    // Refusing matters for the second half: the copy survives the attempt to close, so the Cancel
    // button has something left to stop.
    return false;
  });
  ASSERT_TRUE(window->Runner().Busy());
  window->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(window->isVisible());
  window->Progress().CancelButton().click();
  RunUntil([&] { return ended.has_value(); });
  // Still the one question from close(). Had the button asked too, the answer would have been no
  // and the copy would have gone on.
  EXPECT_EQ(asked, 1) << "the button asks nothing";
  EXPECT_FALSE(*ended);
  EXPECT_FALSE(QFile::exists(Path("stop.iso")));
  // A cancelled copy must not look finished in the title or on the bar, yet its elapsed time is
  // kept.
  EXPECT_FALSE(window->windowTitle().startsWith(QStringLiteral("100%")));
  EXPECT_LT(window->Progress().DiscBar().value(), 100);
  EXPECT_NE(window->Progress().Elapsed().text(), QStringLiteral("..."));
}

// With "-X" nobody is there to answer: a question counts as Cancel, and the run fails with
// the question on standard error, writing nothing.
TEST_F(SnaporaTest, AnUnattendedRunFailsWhereItWouldAsk) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  BurnAudioCd(dir_.path(), QString(), QString(), {{QString(), QString(), Pattern(300, 9)}});
  QString errors;
  // The window test for the same disc gets a choice here; unattended, the question itself is the
  // error text.
  EXPECT_EQ(RunProgram({QStringLiteral("D"), Path("music.iso"), QStringLiteral("-X")}, &errors), 1);
  EXPECT_TRUE(errors.contains(QStringLiteral("Audio CD can be saved into BIN format only.")))
      << errors.toStdString();
  EXPECT_FALSE(QFile::exists(Path("music.bin")));

  toolstest::WriteFile(Path("kept.bin"), "keep");
  // A BIN is asked for this time, so the question about the format does not come up and the one
  // about overwriting is reached.
  EXPECT_EQ(RunProgram({QStringLiteral("D"), Path("kept.bin"), QStringLiteral("-X")}, &errors), 1);
  EXPECT_TRUE(errors.contains(QStringLiteral("exists already"))) << errors.toStdString();
  EXPECT_EQ(ReadAll(Path("kept.bin")), QByteArray("keep"));
}

// Every copy's log is saved as the tools' log file, unless the settings say not to.
TEST_F(SnaporaTest, TheLogIsSavedAfterEachCopy) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  discfixtures::PutIsoDisc(drive, discfixtures::SampleFiles());
  auto window = Start();
  const QString logFile = appData() + QStringLiteral("/Quillmere/Quillmere/log.txt");
  EXPECT_TRUE(Copy(*window, Path("one.iso")));
  // The file can be read as soon as Copy returns, so the log is saved by the time the copy is
  // reported as ended.
  EXPECT_TRUE(ReadAll(logFile).contains("Copy process completed successfully"));
  // The result page reads as a success.
  EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("100% ")));
  EXPECT_EQ(window->Progress().DiscBar().value(), 100);
  EXPECT_EQ(window->Progress().Remaining().text(), QStringLiteral("00:00:00"));

  // The first copy's log has to go, or its presence would hide whether the second copy wrote one.
  QFile::remove(logFile);
  context_.SharedSettings().SetBoolean(QString::fromLatin1(framework::kSharedSection),
                                       QStringLiteral("SaveLog"), false);
  // Leaves the first copy's result before the second copy is started in the same window.
  window->Advance();
  EXPECT_TRUE(Copy(*window, Path("two.iso")));
  EXPECT_FALSE(QFile::exists(logFile));
}

TEST_F(SnaporaTest, TheOptionsStoreEverythingOrNothing) {
  framework::Settings& store = context_.SharedSettings();
  const QString section = QString::fromLatin1(framework::kSharedSection);
  store.SetText(section, QStringLiteral("CacheSize"), QStringLiteral("5000"));  // out of range
  const recorder::ReadOptions loaded =
      recorder::LoadReadOptions(store, recorder::ReadOptionParts::All());
  // A stored value outside the range is not cut down to the nearest limit; 80 is used in its
  // place.
  EXPECT_EQ(loaded.cacheMiB, 80);

  OptionsDialog dialog(loaded, store);
  QStringList warnings;
  dialog.SetMessageSink([&](const QString& text) { warnings << text; });
  // A valid change made along with an invalid one: the dialog must keep it out of the file as long
  // as the cache field is wrong.
  dialog.Page().blank->setChecked(true);
  // Goes to the spin box's inner line edit, because the box has no empty value that could be set
  // through its number.
  dialog.Page().cache->findChild<QLineEdit*>()->clear();
  dialog.accept();
  EXPECT_EQ(warnings.size(), 1);
  // Rejected is also the result a dialog has before it is closed, so this shows that accept() did
  // not go through.
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
  // A new object on the same path reads what is stored in the file, not what `store` holds in
  // memory.
  EXPECT_FALSE(framework::Settings(store.Path()).Find(section, QStringLiteral("Blank")));

  dialog.Page().cache->findChild<QLineEdit*>()->setText(QStringLiteral("1024"));
  // The same dialog is accepted again with just the cache corrected, so the tick in "Blank" has to
  // have survived the refusal.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Result().cacheMiB, 1024);
  // 1024 MiB are 1073741824 bytes.
  EXPECT_EQ(dialog.Result().CacheBytes(), int64_t{1024} * 1024 * 1024);
  const framework::Settings reread(store.Path());
  EXPECT_TRUE(reread.Boolean(section, QStringLiteral("Blank"), false));
  EXPECT_EQ(reread.Integer(section, QStringLiteral("CacheSize"), 0), 1024);
}

}  // namespace
}  // namespace snapora
