// The disc tools' rules without a drive: medium kinds, the speed list, the disc's description,
// what a failed start shows, and the window a wait form leaves active.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <map>

#include "recorder/disc_description.h"
#include "recorder/drive_scan.h"
#include "recorder/image_files.h"
#include "recorder/medium_rules.h"
#include "recorder/speed_list.h"
#include "recorder/target_check.h"

namespace recorder {
namespace {

using framework::sdk::TCDTextTags;
using framework::sdk::TExtendedMediumType;
using framework::sdk::TFileSystemType;
using framework::sdk::TMediumInfo;
using framework::sdk::TMediumStatus;
using framework::sdk::TSessionInfo;
using framework::sdk::TTrackFormatType;
using framework::sdk::TTrackInfo;
using C = TMediumTypeCode;

TEST(MediumRulesTest, ErasableAndOverwritableKinds) {
  struct Case {
    C code;
    bool erasable, overwritable;
    MediumClass cls;
  };
  const Case cases[] = {
      {C::mtcCD_RW, true, false, MediumClass::CD},
      {C::mtcCD_R, false, false, MediumClass::CD},
      {C::mtcDVD_RW_RO, true, true, MediumClass::DVD},
      {C::mtcDVD_RW, true, true, MediumClass::DVD},
      {C::mtcDVD_RW_SR, true, true, MediumClass::DVD},
      {C::mtcDVD_PLUS_RW, true, true, MediumClass::DVD},
      {C::mtcDVD_RWDL_Plus, true, true, MediumClass::DVD},
      {C::mtcBluray_RE, true, true, MediumClass::BluRay},
      {C::mtcDVD_RAM, false, false, MediumClass::DVD},
      {C::mtcDD_CD_RW, false, false, MediumClass::DVD},
      {C::mtcHD_DVD_RW, false, false, MediumClass::BluRay},
      {C::mtcDVD_PLUS_R, false, false, MediumClass::DVD},
      {C::mtcUnknown, false, false, MediumClass::CD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(IsErasable(c.code), c.erasable);
    EXPECT_EQ(IsOverwritable(c.code), c.overwritable);
    EXPECT_EQ(ClassOf(c.code), c.cls);
  }
}

TEST(MediumRulesTest, DiscTypeNamesLargeBluRayAndDvdRwModes) {
  const auto text = [](C code, const char* type, double size) {
    TMediumInfo m;
    m.MediumTypeCode = code;
    m.MediumType = QString::fromLatin1(type);
    m.MediumSize = size;
    return DiscTypeText(m).toStdString();
  };
  EXPECT_EQ(text(C::mtcBluray_R, "BD-R", 25025314816.0), "BD-R");
  EXPECT_EQ(text(C::mtcBluray_R, "BD-R", kBluRayDualLayerBytes), "BD-R DL");
  EXPECT_EQ(text(C::mtcBluray_RE, "BD-RE", kBluRayMultiLayerBytes), "BD-RE DL XL");
  EXPECT_EQ(text(C::mtcDVD_PLUS_R, "DVD+R", kBluRayMultiLayerBytes), "DVD+R");
  EXPECT_EQ(text(C::mtcDVD_RW_RO, "DVD-RW Restricted Overwr", 4.7e9), "DVD-RW");
  EXPECT_EQ(text(C::mtcDVD_RW_SR, "DVD-RW Sequential Record", 4.7e9), "DVD-RW");
}

// A recorder whose speeds are a table: asked for a speed, it takes the nearest one at or
// below it (its lowest when none is), and tells factors of 1385 KB/s.
class TableDrive final : public SpeedDrive {
 public:
  explicit TableDrive(std::vector<int> speeds) : speeds_(std::move(speeds)) {}
  int BurnSpeed() override { return current_; }
  void SetBurnSpeed(int speed) override {
    ++sets_;
    current_ = speeds_.back();
    for (int s : speeds_) {
      if (speed < 0 || s <= speed) {
        current_ = s;
        break;
      }
    }
  }
  QString SpeedToText(int speed) override {
    if (speed <= 0 || noText_) return {};
    if (zeroFactor_) return QStringLiteral("0x");
    return QString::number(std::lround(speed / 1385.0)) + QLatin1Char('x');
  }
  std::vector<int> speeds_;  // fastest first
  int current_ = 0;
  int sets_ = 0;
  bool noText_ = false;
  bool zeroFactor_ = false;
};

TEST(SpeedListTest, ListsEachSpeedOnceFromTheMaximum) {
  // 16x, 12x, 8x, 4x; the drive rounds the requests between them down.
  TableDrive drive({22160, 16620, 11080, 5540});
  const SpeedList list = BuildSpeedList(drive, false);
  EXPECT_EQ(list.entries, (QStringList{"16x", "12x", "8x", "4x"}));
  EXPECT_EQ(list.step, 1385);
  EXPECT_FALSE(list.fixed);
  EXPECT_EQ(SpeedOfChoice(list, 0, false), -1);
  EXPECT_EQ(SpeedOfChoice(list, 2, false), 8 * 1385);
  EXPECT_EQ(SpeedOfChoice(list, 2, true), 1);
  EXPECT_EQ(InitialChoice(list, true), 3);
  EXPECT_EQ(InitialChoice(list, false), 0);
}

// The drive is left at the entry shown, not at the lowest speed the list probed last.
TEST(SpeedListTest, TheSpeedShownIsTheSpeedApplied) {
  for (const bool low : {false, true}) {
    TableDrive drive({22160, 16620, 11080, 5540});
    const ShownSpeeds shown = BuildAndApply(drive, false, low);
    EXPECT_EQ(shown.choice, low ? 3 : 0);
    EXPECT_EQ(drive.SpeedToText(drive.BurnSpeed()), shown.list.entries.at(shown.choice)) << low;
  }
}

TEST(SpeedListTest, NoMediumOrNoFactorGivesNoProbing) {
  TableDrive drive({22160, 5540});
  const SpeedList none = BuildSpeedList(drive, true);
  EXPECT_EQ(none.entries, (QStringList{"52x", "32x", "24x", "16x", "8x", "4x"}));
  EXPECT_EQ(none.step, SpeedList::kNoMediumStep);
  EXPECT_TRUE(none.fixed);
  // Without a disc the list is that of the kind of disc expected, and a factor asks for the
  // KB/s of that kind.
  const struct {
    MediumClass kind;
    QStringList entries;
    QString chosen;
    int kbs;
  } kinds[] = {
      {MediumClass::CD, {"52x", "32x", "24x", "16x", "8x", "4x"}, "8x", 8 * 150},
      {MediumClass::DVD, {"16x", "12x", "8x", "6x", "4x", "2x"}, "8x", 8 * 1385},
      {MediumClass::BluRay, {"6x", "4x", "2x", "1x"}, "2x", 2 * 4495},
  };
  for (const auto& k : kinds) {
    const SpeedList list = BuildSpeedList(drive, true, k.kind);
    EXPECT_EQ(list.entries, k.entries);
    EXPECT_EQ(SpeedOfChoice(list, static_cast<int>(list.entries.indexOf(k.chosen)), false), k.kbs);
  }

  drive.noText_ = true;
  drive.sets_ = 0;
  const SpeedList unknown = BuildSpeedList(drive, false);
  EXPECT_EQ(unknown.entries.size(), 1);
  EXPECT_EQ(drive.sets_, 1) << "only the maximum was asked for";
  EXPECT_EQ(SpeedOfChoice(unknown, 0, false), -1);

  // A maximum told as "0x" gives no step to go down by: the list ends at once.
  drive.noText_ = false;
  drive.zeroFactor_ = true;
  drive.sets_ = 0;
  const SpeedList zero = BuildSpeedList(drive, false);
  EXPECT_EQ(zero.entries, QStringList{QStringLiteral("0x")});
  EXPECT_EQ(drive.sets_, 1);
  EXPECT_EQ(SpeedOfChoice(zero, 0, false), -1);
}

// A disc made up of records; a session or track listed as failing cannot be read.
class FakeDisc final : public DiscSource {
 public:
  bool Session(int s, TSessionInfo& info) override {
    if (!sessions.count(s)) return false;
    info = sessions[s];
    return true;
  }
  bool Track(int t, TTrackInfo& info) override {
    if (!tracks.count(t)) return false;
    info = tracks[t];
    return true;
  }
  bool CdText(std::vector<TCDTextTags>& entries) override {
    ++cdTextReads;
    entries = cdText;
    return !cdText.empty();
  }
  std::map<int, TSessionInfo> sessions;
  std::map<int, TTrackInfo> tracks;
  std::vector<TCDTextTags> cdText;
  int cdTextReads = 0;
};

TTrackInfo DataTrack(int number, int lba, int size, std::initializer_list<TFileSystemType> fs) {
  TTrackInfo t;
  t.TrackNumber = number;
  t.StartLBA = lba;
  t.Size = size;
  t.Format = TTrackFormatType::tftDataMode1;
  for (auto f : fs) t.FileSystem.Include(f);
  return t;
}

TEST(DiscDescriptionTest, TwoSessionsWithTheirTracksAndFileSystems) {
  TMediumInfo m;
  m.MediumType = QStringLiteral("DVD+R");
  m.MediumTypeCode = C::mtcDVD_PLUS_R;
  m.MediumStatus = TMediumStatus::mtIncompleteDisk;
  m.MediumSize = 4700372992.0;
  m.MediumUsedSize = 1.0;  // what cannot be written any longer counts instead
  m.MediumFreeSize = 4000000000.0;
  m.FirstSession = 1;
  m.LastSession = 2;
  FakeDisc disc;
  disc.sessions[1] = {1024, false, 0, 1, 1};
  disc.sessions[2] = {2048, true, 3072, 2, 2};
  disc.tracks[1] = DataTrack(1, 0, 1024, {TFileSystemType::fstISO9660, TFileSystemType::fstJoliet});
  disc.tracks[2] = DataTrack(
      2, 3072, 2048,
      {TFileSystemType::fstISO9660, TFileSystemType::fstUDF, TFileSystemType::fstBootable});
  const auto d = DescribeDisc(m, false, disc);
  ASSERT_TRUE(d.disc);
  ASSERT_EQ(d.disc->children.size(), 2u);
  EXPECT_EQ(d.disc->children[1].text, QStringLiteral("Session 2: 4 MB, LBA: 3072"));
  const QStringList expected = {
      "DVD+R",
      " -Session 1: 2 MB, LBA: 0",
      " --Track 1: 2 MB, LBA: 0, MODE1",
      " ---ISO9660 + Joliet",
      " -Session 2: 4 MB, LBA: 3072",
      " --Track 2: 4 MB, LBA: 3072, MODE1",
      " ---Bootable",
      " ---UDF",
      " ---ISO9660",
      "Disc status: Incomplete disc",
      "Disc space: " + SpaceText(m.MediumSize, {}),
      "Used space: " + SpaceText(m.MediumSize - m.MediumFreeSize, {}),
      "Free space: " + SpaceText(m.MediumFreeSize, {}),
  };
  EXPECT_EQ(d.summary, expected);
  EXPECT_EQ(d.usedBytes, m.MediumSize - m.MediumFreeSize);
  EXPECT_EQ(d.usedPercent, 14);
  EXPECT_EQ(d.rows.back(), (std::pair<QString, QString>{"Sessions", "2"}));
}

// A session or track that cannot be read is left out: no node carries another's values.
TEST(DiscDescriptionTest, UnreadableSessionAndTrackAreLeftOut) {
  TMediumInfo m;
  m.MediumType = QStringLiteral("CD-R");
  m.MediumTypeCode = C::mtcCD_R;
  m.MediumStatus = TMediumStatus::mtCompleteDisk;
  m.MediumSize = m.MediumUsedSize = 100 * 2048.0;
  m.MediumFreeSize = 5000;
  m.FirstSession = 1;
  m.LastSession = 2;
  FakeDisc disc;
  disc.sessions[2] = {100, true, 0, 1, 2};
  disc.tracks[2] = DataTrack(2, 50, 50, {});
  const auto d = DescribeDisc(m, false, disc);
  ASSERT_EQ(d.disc->children.size(), 1u);
  ASSERT_EQ(d.disc->children[0].children.size(), 1u);
  EXPECT_TRUE(d.disc->children[0].children[0].text.startsWith(QStringLiteral("Track 2:")));
  // A complete disc has no free space, whatever the drive says.
  EXPECT_EQ(d.rows[4].second, SpaceText(0, {}));
}

// CD-Text entries count from the disc's first track, whatever its number.
TEST(DiscDescriptionTest, AudioTracksTakeCdTextFromTheFirstTrackOn) {
  TMediumInfo m;
  m.MediumType = QStringLiteral("CD-ROM");
  m.MediumTypeCode = C::mtcCD_ROM;
  m.ExtendedMediumType = TExtendedMediumType::emtCD_Audio;
  m.MediumStatus = TMediumStatus::mtCompleteDisk;
  m.MediumUsedSize = 1;
  m.FirstSession = m.LastSession = 1;
  m.FirstTrack = 3;
  m.LastTrack = 4;
  FakeDisc disc;
  disc.sessions[1] = {600, true, 0, 3, 4};
  for (int t : {3, 4}) {
    TTrackInfo track;
    track.TrackNumber = t;
    track.Size = 300;
    track.Format = TTrackFormatType::tftAudio;
    disc.tracks[t] = track;
  }
  disc.cdText = {{{}, {}, "Album", {}, "Band", {}},
                 {{}, {}, "First", {}, "Singer", {}},
                 {{}, {}, "Second", {}, "  ", {}}};
  const auto d = DescribeDisc(m, false, disc);
  EXPECT_EQ(d.disc->text, QStringLiteral("Audio CD"));
  EXPECT_EQ(d.disc->picture, DiscPicture::AudioDisc);
  const auto& tracks = d.disc->children[0].children;
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].text, QStringLiteral("Track 3: 1 MB, LBA: 0"));
  ASSERT_EQ(tracks[0].children.size(), 1u);
  EXPECT_EQ(tracks[0].children[0].text, QStringLiteral("Singer - First"));
  EXPECT_EQ(tracks[1].children[0].text, QStringLiteral("Second"));
  EXPECT_EQ(disc.cdTextReads, 1);
  EXPECT_EQ(d.rows[0].second, QStringLiteral("CD-ROM"));
}

TEST(DiscDescriptionTest, StatusOfEmptyAndOverwritableDiscs) {
  struct Case {
    C code;
    TMediumStatus status;
    double used;
    bool trackReadable;
    std::initializer_list<TFileSystemType> fs;
    const char* shown;
  };
  const Case cases[] = {
      // An overwritable disc tells by its first track's file system.
      {C::mtcDVD_PLUS_RW, TMediumStatus::mtCompleteDisk, 5e9, true, {}, "Empty disc"},
      {C::mtcDVD_PLUS_RW,
       TMediumStatus::mtCompleteDisk,
       5e9,
       true,
       {TFileSystemType::fstUDF},
       "Complete disc"},
      {C::mtcBluray_RE, TMediumStatus::mtEmptyDisk, 0, true, {TFileSystemType::fstISO9660}, ""},
      // Its track unreadable: the medium's own status tells, not an earlier disc's track.
      {C::mtcDVD_PLUS_RW, TMediumStatus::mtCompleteDisk, 5e9, false, {}, "Complete disc"},
      // A write-once disc: empty by status or by a used size of 0.
      {C::mtcDVD_PLUS_R, TMediumStatus::mtCompleteDisk, 0, true, {}, "Empty disc"},
      {C::mtcDVD_PLUS_R, TMediumStatus::mtOther, 10, true, {}, "Unknown"},
  };
  for (const Case& c : cases) {
    TMediumInfo m;
    m.MediumTypeCode = c.code;
    m.MediumStatus = c.status;
    m.MediumUsedSize = c.used;
    m.MediumSize = 0;  // no division for the wheel
    FakeDisc disc;
    if (c.trackReadable) disc.tracks[1] = DataTrack(1, 0, 10, c.fs);
    const auto d = DescribeDisc(m, false, disc);
    EXPECT_EQ(d.rows[1].second.toStdString(), c.shown) << static_cast<int>(c.code);
    EXPECT_EQ(d.usedPercent, 0);
  }
}

TEST(DiscDescriptionTest, NoDiscIsOneRowAndOneLine) {
  FakeDisc disc;
  const auto d = DescribeDisc({}, true, disc);
  EXPECT_FALSE(d.disc);
  EXPECT_EQ(d.rows.size(), 1u);
  EXPECT_EQ(d.summary, QStringList{"No disc"});
  EXPECT_EQ(d.usedPercent, 0);
}

TEST(StartupFailureTest, NoDriveTellsWhyAndWhatToDo) {
  const auto found = DescribeStartupFailure(QString::fromLatin1(kNoDriveFailure), true);
  EXPECT_EQ(found.caption, QStringLiteral("Error 452"));
  EXPECT_EQ(found.message, QStringLiteral("Initialization failed"));
  EXPECT_EQ(found.lines[0].text, QStringLiteral("Initialization failed 452"));
  EXPECT_EQ(found.lines[1].text, QStringLiteral("Optical drive found, but cannot be accessed"));
  const auto missing = DescribeStartupFailure(QString::fromLatin1(kNoDriveFailure), false);
  EXPECT_EQ(missing.lines[1].text, QStringLiteral("Optical drive cannot be detected"));
  const auto engine = DescribeStartupFailure(QStringLiteral("SCSI error 5"), true);
  EXPECT_EQ(engine.caption, QStringLiteral("Error"));
  EXPECT_EQ(engine.lines[0].text, QStringLiteral("SCSI error 5"));
  EXPECT_EQ(engine.lines[0].kind, framework::LogKind::Error);
  // On standard error the reason and what to do follow the failure, not the failure alone.
  EXPECT_EQ(StartupFailureText(missing),
            QStringLiteral("Initialization failed 452\nOptical drive cannot be detected\n"
                           "Make sure that optical device is connected to the computer."));
}

// The window a wait form came from is the active one again once the form has gone, so that its
// keys answer; the form itself takes no focus.
TEST(WaitFormTest, TheWindowItCameFromIsActiveAgain) {
  QWidget window;
  auto* field = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  field->setFocus();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &window);
  bool ran = false;
  RunWithWaitForm(&window, QStringLiteral("Gathering information, please wait..."),
                  [&] { ran = true; });
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
  EXPECT_EQ(QApplication::activeWindow(), &window);
  EXPECT_EQ(QApplication::focusWidget(), field);
}

}  // namespace
}  // namespace recorder

namespace recorder {
namespace {

// Whether a target is written as it is, offered an erase, or asked to be changed.
TEST(TargetCheckTest, BlankErasableOrNotWritable) {
  struct Case {
    C code;
    TMediumStatus status;
    double used;
    bool trackReadable;
    bool fileSystem;
    TargetState expected;
  };
  const Case cases[] = {
      {C::mtcDVD_PLUS_R, TMediumStatus::mtEmptyDisk, 0, true, false, TargetState::Blank},
      {C::mtcDVD_PLUS_R, TMediumStatus::mtCompleteDisk, 5e6, true, true, TargetState::NotWritable},
      {C::mtcCD_RW, TMediumStatus::mtIncompleteDisk, 5e6, true, true, TargetState::Erasable},
      // An overwritable disc reading empty but holding a file system is not blank.
      {C::mtcDVD_PLUS_RW, TMediumStatus::mtEmptyDisk, 0, true, true, TargetState::Erasable},
      {C::mtcDVD_PLUS_RW, TMediumStatus::mtCompleteDisk, 5e9, true, false, TargetState::Blank},
      // Its first track unreadable: it may hold data, and is never written over unasked.
      {C::mtcBluray_RE, TMediumStatus::mtEmptyDisk, 0, false, false, TargetState::Erasable},
  };
  for (const Case& c : cases) {
    DiscState disc;
    disc.noDisc = false;
    disc.medium.MediumTypeCode = c.code;
    disc.medium.MediumStatus = c.status;
    disc.medium.MediumUsedSize = c.used;
    FakeDisc source;
    if (c.trackReadable) {
      source.tracks[1] =
          c.fileSystem ? DataTrack(1, 0, 10, {TFileSystemType::fstUDF}) : DataTrack(1, 0, 10, {});
    }
    EXPECT_EQ(CheckTarget(disc, source), c.expected) << static_cast<int>(c.code);
  }
  FakeDisc none;
  EXPECT_EQ(CheckTarget(DiscState{}, none), TargetState::NoDisc);
}

// The two files of a BIN/CUE image: a chosen name never makes the sheet overwrite the BIN,
// and the sheet is named as the engine names it.
TEST(ImageFilesTest, TheBinAndTheSheetAreTwoFiles) {
  struct Case {
    const char *chosen, *bin, *cue;
  };
  const Case cases[] = {
      {"/a.b/quillmere.bin", "/a.b/quillmere.bin", "/a.b/quillmere.cue"},
      {"/a.b/disc.BIN", "/a.b/disc.BIN", "/a.b/disc.cue"},
      {"/a.b/image", "/a.b/image.bin", "/a.b/image.cue"},
      {"/a.b/odd.cue", "/a.b/odd.cue.bin", "/a.b/odd.cue.cue"},
      {"/a.b/.bin", "/a.b/.bin", "/a.b/.cue"},
  };
  for (const Case& c : cases) {
    const QString bin = BinImagePath(QString::fromLatin1(c.chosen));
    EXPECT_EQ(bin, QString::fromLatin1(c.bin)) << c.chosen;
    EXPECT_EQ(CueSheetBeside(bin), QString::fromLatin1(c.cue)) << c.chosen;
    EXPECT_NE(CueSheetBeside(bin), bin) << c.chosen;
  }

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString bin = folder.filePath(QStringLiteral("disc.bin"));
  const QString cue = folder.filePath(QStringLiteral("disc.cue"));
  EXPECT_TRUE(ExistingFiles({bin, cue}).isEmpty());
  QFile file(cue);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(ExistingFiles({bin, QString(), cue}), QStringList{cue});
}

}  // namespace
}  // namespace recorder
