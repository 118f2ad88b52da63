// The disc copy's road over the real engine and simulated recorders: direct and through an
// image, with one drive and two, twice over, each copy equal to the source sector by sector;
// an image stage that fails burns nothing and leaves no image; Cancel stops the copies that
// remain; a disc that an image cannot carry is refused.
#include "copy_road.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "disc_fixtures.h"
#include "framework/desktop.h"
#include "framework/job_runner.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "tools_test_support.h"

namespace replicor {
namespace {

using framework::sdk::TYarrowkinSDK;
using toolstest::RunUntil;

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's part, played by the test: questions answered as set, the target prompt
// changing the disc as a user does (the tray is open when it answers).
class TestHost final : public CopyHost {
 public:
  explicit TestHost(TYarrowkinSDK& sdk) : sdk_(sdk) {}

  recorder::DiscState ReadDisc() override { return recorder::ReadDisc(sdk_); }
  bool Confirm(const QString& text) override {
    asked.push_back(text);
    return confirm;
  }
  void Warn(const QString& text) override { warnings.push_back(text); }
  void ShowError(const QString& text) override { warnings.push_back(text); }
  bool AskForDisc(int slot, const QString& letter, const QString& message,
                  const QString&) override {
    prompts.push_back(letter + QLatin1Char(' ') + message);
    sdk_.UnlockDevice(slot);
    sdk_.EjectDevice(slot);
    return onPrompt && onPrompt(slot);
  }
  EraseAnswer OfferErase(int) override { return {}; }
  void RunWaiting(const QString&, const std::function<void()>& work) override { work(); }

  bool confirm = true;
  std::function<bool(int slot)> onPrompt;
  QStringList asked, warnings, prompts;

 private:
  TYarrowkinSDK& sdk_;
};

class CopyRoadTest : public ::testing::Test {
 protected:
  CopyRoadTest() : runner_(desktop_, [this] { sdk_.Abort(); }), host_(sdk_) {
    runner_.Attach(sdk_);
  }

  // A source drive "a" holding a closed DVD with the sample files; its image's bytes.
  QByteArray PutSource() {
    source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("none"));
    discfixtures::PutIsoDisc(source_, discfixtures::SampleFiles());
    return ReadAll(source_ + QStringLiteral("/disc.iso"));
  }
  void StartEngine() {
    ASSERT_FALSE(recorder::ScanDrives(sdk_, false).drives.isEmpty());
    road_ = std::make_unique<CopyRoad>(sdk_, runner_, host_, settings_, words_, temp_.path());
    QObject::connect(road_.get(), &CopyRoad::Log,
                     [this](const QString& text, framework::LogKind kind, bool) {
                       log_.push_back(text);
                       if (kind == framework::LogKind::Error) errors_.push_back(text);
                     });
    QObject::connect(road_.get(), &CopyRoad::Ended, [this](bool ok) {
      ended_ = true;
      succeeded_ = ok;
    });
    QObject::connect(road_.get(), &CopyRoad::DiscDone,
                     [this](bool ok) { discsDone_.push_back(ok); });
  }
  CopyRoad::Drives Pair(int source, int target) {
    const auto entry = [this](int slot) {
      return sdk_.GetDevicesEntry(slot) + QStringLiteral(" X");
    };
    return {source, target, entry(source), entry(target)};
  }
  void Copy(int source, int target) {
    ended_ = false;
    road_->Start(Pair(source, target));
    if (road_->Running()) RunUntil([this] { return ended_; });
  }
  // Puts a new blank disc of `type` in the drive folder; a capacity of its own makes it
  // another disc than the one before.
  void NewBlank(const QString& drive, const QString& type) {
    ++discs_;
    toolstest::WriteFile(drive + QStringLiteral("/drive.ini"),
                         QStringLiteral("[disc]\ntype = %1\ncapacity = %2\n")
                             .arg(type)
                             .arg(2000000 - discs_)
                             .toUtf8());
  }
  // The target's recorded user data begins with the source's sectors.
  static void ExpectCopy(const QString& drive, const QByteArray& sectors) {
    const QByteArray copy = ReadAll(drive + QStringLiteral("/user.img"));
    ASSERT_GE(copy.size(), sectors.size()) << drive.toStdString();
    EXPECT_TRUE(copy.left(sectors.size()) == sectors) << drive.toStdString();
  }

  toolstest::SimulatedDrives drives_;
  QTemporaryDir temp_;
  QString source_;
  framework::RecordingDesktop desktop_;
  TYarrowkinSDK sdk_;
  framework::JobRunner runner_;
  TestHost host_;
  ReplicorSettings settings_;
  CopyWords words_;
  std::unique_ptr<CopyRoad> road_;
  QStringList log_, errors_;
  bool ended_ = false, succeeded_ = false;
  std::vector<bool> discsDone_;  // each disc's result, as the window sounds it
  int discs_ = 0;
};

TEST_F(CopyRoadTest, CopiesDirectlyBetweenTwoRecorders) {
  const QByteArray sectors = PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  StartEngine();
  Copy(1, 2);
  ASSERT_TRUE(succeeded_) << errors_.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(road_->ThroughImage());
  ExpectCopy(target, sectors);
  EXPECT_TRUE(log_.contains(QStringLiteral("Copy process completed successfully")));
}

// Two copies through an image with two drives: the first is ejected, the prompt asks for the
// second disc, and both hold the source's sectors; the image goes when the road does.
TEST_F(CopyRoadTest, CopiesTwiceThroughAnImageWithTwoDrives) {
  const QByteArray sectors = PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  settings_.direct = false;
  settings_.copies = 2;
  StartEngine();
  int checked = 0;
  host_.onPrompt = [&](int slot) {
    EXPECT_EQ(slot, 2);
    ExpectCopy(target, sectors);
    ++checked;
    NewBlank(target, QStringLiteral("dvd+r"));
    return true;
  };
  Copy(1, 2);
  ASSERT_TRUE(succeeded_) << errors_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(road_->ThroughImage());
  EXPECT_EQ(checked, 1);
  ExpectCopy(target, sectors);
  ASSERT_EQ(host_.prompts.size(), 1);
  EXPECT_TRUE(host_.prompts[0].startsWith(QStringLiteral("E "))) << host_.prompts[0].toStdString();
  EXPECT_TRUE(log_.contains(QStringLiteral("Copying to disc #2")));
  EXPECT_EQ(discsDone_, (std::vector<bool>{true, true}));
  EXPECT_TRUE(road_->ImagePath().startsWith(temp_.path()));
  EXPECT_TRUE(QFile::exists(road_->ImagePath()));
}

// Cancel in the prompt for the next copy's disc ends the run there: the first disc stands,
// no further copy is burned, and the copy ends as given up.
TEST_F(CopyRoadTest, CancelAtTheNextCopysPromptEndsTheRun) {
  const QByteArray sectors = PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  settings_.direct = false;
  settings_.copies = 3;
  StartEngine();
  host_.onPrompt = [&](int) { return false; };
  Copy(1, 2);
  EXPECT_FALSE(succeeded_);
  EXPECT_EQ(road_->CopyNumber(), 1);
  ASSERT_EQ(host_.prompts.size(), 1);
  EXPECT_TRUE(host_.prompts[0].endsWith(words_.noDisc)) << host_.prompts[0].toStdString();
  EXPECT_FALSE(log_.contains(QStringLiteral("Copying to disc #2")));
  EXPECT_EQ(errors_, QStringList{words_.copyCancel});
  EXPECT_EQ(discsDone_, (std::vector<bool>{true, false}));
  ExpectCopy(target, sectors);
}

// The direct road copies one disc a run, whatever number of copies the image road is set to;
// run twice over with a new blank disc, each copy holds the source's sectors.
TEST_F(CopyRoadTest, CopiesDirectlyTwiceOver) {
  const QByteArray sectors = PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  settings_.copies = 2;
  settings_.eject = false;
  StartEngine();
  for (int run = 1; run <= 2; ++run) {
    if (run == 2) {
      NewBlank(target, QStringLiteral("dvd+r"));
      QFile::remove(target + QStringLiteral("/user.img"));
    }
    Copy(1, 2);
    ASSERT_TRUE(succeeded_) << run << errors_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(road_->CopyNumber(), 1) << run;
    ExpectCopy(target, sectors);
  }
  EXPECT_TRUE(host_.prompts.isEmpty());
  EXPECT_EQ(discsDone_, (std::vector<bool>{true, true}));
}

// A temporary folder chosen in the options holds each copy's image in a folder of its own, so
// that a second copy running beside the first neither reads nor removes the first one's image.
TEST_F(CopyRoadTest, EachCopyHasAnImageFolderOfItsOwn) {
  PutSource();
  drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  QTemporaryDir chosen;
  settings_.direct = false;
  settings_.tempFolder = chosen.path();
  settings_.eject = false;
  StartEngine();
  Copy(1, 2);
  ASSERT_TRUE(succeeded_) << errors_.join(QLatin1Char('\n')).toStdString();
  const QString first = road_->ImagePath();
  EXPECT_TRUE(first.startsWith(chosen.path() + QLatin1Char('/'))) << first.toStdString();
  EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(chosen.path()).absoluteFilePath());

  CopyRoad other(sdk_, runner_, host_, settings_, words_, temp_.path());
  EXPECT_TRUE(ReadAll(first).size() > 0);
  QObject::connect(&other, &CopyRoad::Ended, [this](bool) { ended_ = true; });
  ended_ = false;
  host_.onPrompt = [&](int) { return false; };  // the target is full now: give up at once
  other.Start(Pair(1, 2));
  if (other.Running()) RunUntil([this] { return ended_; });
  EXPECT_TRUE(other.ImagePath().startsWith(chosen.path() + QLatin1Char('/')));
  EXPECT_NE(QFileInfo(other.ImagePath()).absolutePath(), QFileInfo(first).absolutePath());
  EXPECT_TRUE(QFile::exists(first)) << "the other copy left this one's image alone";
}

// Burns a CD in drive 1 through a cue sheet: two audio tracks of kAudioSectors each, after a
// data track of an ISO image with `withData`. Gives the address of the first audio sector.
constexpr int kAudioSectors = 400;
int BurnCueDisc(const QTemporaryDir& files, bool withData) {
  QByteArray bin;
  QString cue = QStringLiteral("FILE \"disc.bin\" BINARY\n");
  const auto msf = [](int frames) {
    return QStringLiteral("%1:%2:%3")
        .arg(frames / 4500, 2, 10, QLatin1Char('0'))
        .arg(frames / 75 % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % 75, 2, 10, QLatin1Char('0'));
  };
  int audioStart = 0, track = 1;
  if (withData) {
    bin = QByteArray(300 * 2048, 'd');
    cue += QStringLiteral("  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n");
    audioStart = 300;
    ++track;
  }
  QByteArray audio(2 * kAudioSectors * 2352, '\0');
  for (qsizetype i = 0; i < audio.size(); ++i) audio[i] = static_cast<char>(i * 13 % 251);
  bin += audio;
  for (int i = 0; i < 2; ++i, ++track) {
    const int at = audioStart + i * kAudioSectors;
    cue += QStringLiteral("  TRACK %1 AUDIO\n").arg(track, 2, 10, QLatin1Char('0'));
    if (withData && i == 0) cue += QStringLiteral("    INDEX 00 %1\n").arg(msf(at));
    cue += QStringLiteral("    INDEX 01 %1\n").arg(msf(withData && i == 0 ? at + 150 : at));
  }
  toolstest::WriteFile(files.filePath(QStringLiteral("disc.bin")), bin);
  toolstest::WriteFile(files.filePath(QStringLiteral("disc.cue")), cue.toUtf8());
  TYarrowkinSDK burner;
  EXPECT_FALSE(recorder::ScanDrives(burner, false).drives.isEmpty());
  burner.SetBurnDevice(1);
  burner.SetProjectType(framework::sdk::TProjectType::ptCue);
  EXPECT_TRUE(burner.AddFile(files.filePath(QStringLiteral("disc.cue")), QStringLiteral("\\"),
                             QString(), false, framework::sdk::TSavePath::spDontSavePath));
  EXPECT_TRUE(burner.Prepare()) << burner.LastErrorText().toStdString();
  bool done = false;
  QObject::connect(&burner, &TYarrowkinSDK::OnJobDone, [&] { done = true; });
  EXPECT_TRUE(burner.Burn()) << burner.LastErrorText().toStdString();
  RunUntil([&] { return done; });
  return withData ? audioStart + 150 : 0;
}

// An audio CD goes through whole sectors and its cue sheet, and the copy holds the source's
// audio sectors where the source has them.
TEST_F(CopyRoadTest, CopiesAnAudioCdThroughItsCueSheet) {
  source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("cd-r"));
  QTemporaryDir files;
  const int first = BurnCueDisc(files, false);
  settings_.direct = false;
  StartEngine();
  Copy(1, 2);
  ASSERT_TRUE(succeeded_) << log_.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(road_->ImagePath().endsWith(QStringLiteral("quillmere.bin")));
  // raw.img: 2352 bytes and 96 of sub-channel for each block from address -45150.
  const QByteArray sourceRaw = ReadAll(source_ + QStringLiteral("/raw.img"));
  const QByteArray targetRaw = ReadAll(target + QStringLiteral("/raw.img"));
  const auto audioOf = [](const QByteArray& raw, int lba) {
    return raw.mid((static_cast<qsizetype>(lba) + 45150) * 2448, 2352);
  };
  int compared = 0;
  for (int lba = first; lba < first + 2 * kAudioSectors; lba += 37, ++compared) {
    const QByteArray expected = audioOf(sourceRaw, lba);
    ASSERT_EQ(expected.size(), 2352) << lba;
    EXPECT_TRUE(audioOf(targetRaw, lba) == expected) << lba;
  }
  EXPECT_GT(compared, 20);
}

// Raw with sub-channel copies a CD on the fly written with its 96 bytes of sub-channel.
TEST_F(CopyRoadTest, CopiesAnAudioCdRawWithItsSubChannel) {
  source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("cd-r"));
  QTemporaryDir files;
  BurnCueDisc(files, false);
  settings_.readMode = 2;
  StartEngine();
  Copy(1, 2);
  ASSERT_TRUE(succeeded_) << log_.join(QLatin1Char('\n')).toStdString();
  const QByteArray sourceRaw = ReadAll(source_ + QStringLiteral("/raw.img"));
  const QByteArray targetRaw = ReadAll(target + QStringLiteral("/raw.img"));
  for (int lba = 0; lba < 2 * kAudioSectors; lba += 41) {
    const qsizetype at = (static_cast<qsizetype>(lba) + 45150) * 2448;
    EXPECT_TRUE(targetRaw.mid(at, 2352) == sourceRaw.mid(at, 2352)) << lba;
  }
}

// Data and audio tracks together are refused on the image road before anything is read.
TEST_F(CopyRoadTest, RefusesAnImageOfAMixedModeCd) {
  source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  drives_.Add(QStringLiteral("b"), QStringLiteral("cd-r"));
  QTemporaryDir files;
  BurnCueDisc(files, true);
  settings_.direct = false;
  StartEngine();
  Copy(1, 2);
  EXPECT_EQ(host_.warnings, QStringList{words_.mixedTracks});
  EXPECT_FALSE(road_->Running());
  EXPECT_TRUE(log_.isEmpty());
}

// One drive is source and target: the user confirms the two stages, the tray opens for the
// blank disc, and each of two copies holds the source's sectors.
TEST_F(CopyRoadTest, CopiesTwiceWithOneDrive) {
  const QByteArray sectors = PutSource();
  settings_.copies = 2;
  StartEngine();
  int copies = 0;
  host_.onPrompt = [&](int) {
    if (copies++ > 0) ExpectCopy(source_, sectors);
    NewBlank(source_, QStringLiteral("dvd+r"));
    return true;
  };
  Copy(1, 1);
  ASSERT_TRUE(succeeded_) << errors_.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(host_.asked.size(), 1);
  EXPECT_TRUE(host_.asked[0].startsWith(QStringLiteral("Disc will be copied in two stages")));
  EXPECT_FALSE(settings_.direct);
  EXPECT_EQ(copies, 2);
  ExpectCopy(source_, sectors);
}

// A source that does not read ends the image stage: nothing is burned, and neither the partial
// image nor an earlier one is left.
TEST_F(CopyRoadTest, FailedImageStageWritesNothing) {
  source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("none"));
  discfixtures::PutIsoDisc(source_, discfixtures::SampleFiles(), QStringLiteral("unreadable = 30"));
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  settings_.direct = false;
  settings_.read.retry = false;
  const QString earlier = temp_.filePath(QStringLiteral("quillmere.iso"));
  toolstest::WriteFile(earlier, QByteArray(64 * 2048, 'E'));
  StartEngine();
  Copy(1, 2);
  EXPECT_FALSE(succeeded_);
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("read"), Qt::CaseInsensitive))
      << errors_[0].toStdString();
  EXPECT_FALSE(QFile::exists(earlier));
  EXPECT_TRUE(host_.prompts.isEmpty());
  EXPECT_TRUE(ReadAll(target + QStringLiteral("/user.img")).isEmpty());
  EXPECT_FALSE(log_.contains(QStringLiteral("Copying to disc")));
}

// Sectors that do not read and are blanked by the reading options give a whole disc that is
// not the source's: on either road the copy ends as failed and says how many were blanked.
class BlankedCopyTest : public CopyRoadTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BlankedCopyTest, NeverEndsAsASuccess) {
  source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("none"));
  discfixtures::PutIsoDisc(source_, discfixtures::SampleFiles(),
                           QStringLiteral("unreadable = 30-31"));
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  settings_.direct = GetParam();
  settings_.read.retry = true;
  settings_.read.blank = true;
  StartEngine();
  Copy(1, 2);
  EXPECT_FALSE(succeeded_);
  EXPECT_EQ(discsDone_, std::vector<bool>{false});
  EXPECT_FALSE(ReadAll(target + QStringLiteral("/user.img")).isEmpty());
  EXPECT_FALSE(log_.contains(QStringLiteral("Copy process completed successfully")));
  ASSERT_FALSE(errors_.isEmpty());
  EXPECT_TRUE(errors_.back().contains(QStringLiteral("2 unreadable sectors")))
      << errors_.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, BlankedCopyTest, ::testing::Values(true, false),
                         [](const auto& road) { return road.param ? "Direct" : "ThroughAnImage"; });

// Cancel during the first of three copies: no further copy is asked for.
TEST_F(CopyRoadTest, CancelStopsTheCopiesThatRemain) {
  PutSource();
  const QString target = drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  toolstest::WriteFile(target + QStringLiteral("/drive.ini"),
                       "[disc]\ntype = dvd+r\n[speed]\nwrite_delay_ms = 20\n");
  settings_.direct = false;
  settings_.copies = 3;
  StartEngine();
  host_.onPrompt = [&](int) { return false; };
  QObject::connect(&runner_, &framework::JobRunner::Started, [&] {
    if (road_->CurrentStage() == CopyRoad::Stage::Burn) road_->Cancel();
  });
  Copy(1, 2);
  EXPECT_FALSE(succeeded_);
  EXPECT_EQ(road_->CopyNumber(), 1);
  EXPECT_TRUE(host_.prompts.isEmpty());
}

// Two sessions cannot go through an image: the copy is refused before anything starts.
TEST_F(CopyRoadTest, RefusesAnImageOfLaterSessions) {
  source_ = drives_.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  QTemporaryDir files;
  toolstest::WriteFile(files.filePath(QStringLiteral("one.txt")), "one\n");
  toolstest::WriteFile(files.filePath(QStringLiteral("two.txt")), "two\n");
  {
    TYarrowkinSDK burner;
    ASSERT_FALSE(recorder::ScanDrives(burner, false).drives.isEmpty());
    burner.SetBurnDevice(1);
    discfixtures::BurnSession(burner, files.filePath(QStringLiteral("one.txt")));
    discfixtures::BurnSession(burner, files.filePath(QStringLiteral("two.txt")));
  }
  settings_.direct = false;
  StartEngine();
  Copy(1, 2);
  EXPECT_FALSE(road_->Running());
  EXPECT_EQ(host_.warnings, QStringList{words_.laterSessions});
  EXPECT_FALSE(desktop_.Calls().contains(QStringLiteral("KeepAwake 1")));
}

TEST_F(CopyRoadTest, WarnsOfAnEmptySourceDrive) {
  drives_.Add(QStringLiteral("a"), QStringLiteral("none"));
  drives_.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  StartEngine();
  Copy(1, 2);
  EXPECT_EQ(host_.warnings, QStringList{QStringLiteral("There is no disc in the source drive.")});
  EXPECT_EQ(road_->CurrentStage(), CopyRoad::Stage::Idle);
}

}  // namespace
}  // namespace replicor
