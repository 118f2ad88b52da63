// The shared parts over the engine and simulated drives: the drive scan, the medium read, the
// description of a disc of two sessions and the read-back walk of a disc with a bad sector.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "disc_fixtures.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "recorder/disc_description.h"
#include "recorder/disc_space.h"
#include "recorder/drive_scan.h"
#include "recorder/read_back.h"
#include "recorder/target_check.h"
#include "tools_test_support.h"

namespace recorder {
namespace {

using discfixtures::BurnSession;
using discfixtures::PutIsoDisc;
using discfixtures::SampleFiles;

using framework::sdk::TProjectType;
using framework::sdk::TYarrowkinSDK;
using toolstest::RunUntil;
using toolstest::SimulatedDrives;
using toolstest::WriteFile;

ReadBackResult WalkDisc(TYarrowkinSDK& sdk) {
  ReadBack walk(sdk);
  std::optional<ReadBackResult> result;
  std::vector<ReadFailure> told;
  QObject::connect(&walk, &ReadBack::Failed, [&](const ReadFailure& f) { told.push_back(f); });
  QObject::connect(&walk, &ReadBack::Finished, [&](const ReadBackResult& r) { result = r; });
  EXPECT_TRUE(walk.Start());
  RunUntil([&] { return result.has_value(); });
  EXPECT_EQ(told.size(), result->failures.size()) << "each failure is told as it happens";
  return *result;
}

TEST(DriveScanTest, ListsDrivesByLetterVendorAndProduct) {
  SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  drives.Add(QStringLiteral("b"), QStringLiteral("none"));
  TYarrowkinSDK sdk;
  const StartupResult result = ScanDrives(sdk, true);
  EXPECT_EQ(result.failure, QString());
  EXPECT_EQ(result.drives, (QStringList{QStringLiteral("D: QUILLMRE SIMULATED REC"),
                                        QStringLiteral("E: QUILLMRE SIMULATED REC")}));
  sdk.SetBurnDevice(2);
  EXPECT_TRUE(ReadDisc(sdk).noDisc);
  sdk.SetBurnDevice(1);
  const DiscState blank = ReadDisc(sdk);
  EXPECT_FALSE(blank.noDisc);
  EXPECT_EQ(blank.mediumClass, MediumClass::DVD);
  // The empty drive after a disc: nothing of the disc before is kept.
  sdk.SetBurnDevice(2);
  const DiscState none = ReadDisc(sdk);
  EXPECT_TRUE(none.noDisc);
  EXPECT_EQ(none.medium.MediumTypeCode, framework::sdk::TMediumTypeCode::mtcUnknown);
}

TEST(DriveScanTest, NoDriveAtAllIsTheNoDriveFailure) {
  SimulatedDrives drives;
  TYarrowkinSDK sdk;
  EXPECT_EQ(ScanDrives(sdk, true).failure, QString::fromLatin1(kNoDriveFailure));
}

TEST(DriveScanTest, WithoutARecorderTheReadersAreListed) {
  SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  PutIsoDisc(drive, SampleFiles());
  TYarrowkinSDK sdk;
  const StartupResult result = ScanDrives(sdk, true);
  EXPECT_EQ(result.failure, QString());
  EXPECT_EQ(result.drives.size(), 1);
}

// One unreadable sector inside one file: exactly that file is listed, with its folder.
TEST(ReadBackTest, OneBadSectorListsExactlyItsFile) {
  SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  PutIsoDisc(drive, SampleFiles());
  int bigStart = 0;
  {
    TYarrowkinSDK sdk;
    ASSERT_EQ(ScanDrives(sdk, false).failure, QString());
    sdk.SetBurnDevice(1);
    const ReadBackResult clean = WalkDisc(sdk);
    EXPECT_TRUE(clean.Succeeded());
    EXPECT_EQ(clean.files, 3);
    const uint64_t session = sdk.OpenDiskSession(-1);
    std::vector<framework::sdk::TFileEntry> entries;
    ASSERT_TRUE(sdk.ReadDirectory(session, QStringLiteral("\\dir"), entries));
    for (const auto& e : entries) {
      if (e.FileName == QStringLiteral("big.bin")) bigStart = e.Address;
    }
    sdk.CloseDiskSession(session);
  }
  ASSERT_GT(bigStart, 0);
  PutIsoDisc(drive, SampleFiles(), QStringLiteral("unreadable = %1").arg(bigStart + 40));
  TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, false).failure, QString());
  sdk.SetBurnDevice(1);
  const ReadBackResult result = WalkDisc(sdk);
  EXPECT_EQ(result.files, 3);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].name, QStringLiteral("big.bin"));
  EXPECT_EQ(result.failures[0].folder, QStringLiteral("\\dir\\"));
  EXPECT_FALSE(result.Succeeded());
}

// A cancel in the middle of the walk stops it after the piece being read: the walk ends as
// cancelled, never as a success, reads no further file, and names the file it cut short apart
// from the failures.
TEST(ReadBackTest, ACancelMidWalkEndsItAsCancelled) {
  SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  // The large file is read first; the cancel comes while it is being read.
  PutIsoDisc(drive, {{QStringLiteral("a.dat"), QByteArray(64 << 20, 'a')},
                     {QStringLiteral("b.txt"), "b\n"},
                     {QStringLiteral("c.txt"), "c\n"}});
  TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, false).failure, QString());
  sdk.SetBurnDevice(1);
  ReadBack walk(sdk);
  std::optional<ReadBackResult> result;
  QObject::connect(&walk, &ReadBack::Reading, [&walk] { walk.Cancel(); });
  QObject::connect(&walk, &ReadBack::Finished, [&](const ReadBackResult& r) { result = r; });
  ASSERT_TRUE(walk.Start());
  RunUntil([&] { return result.has_value(); });
  EXPECT_TRUE(result->cancelled);
  EXPECT_FALSE(result->Succeeded());
  EXPECT_EQ(result->files, 1) << "no file after the one being read";
  EXPECT_TRUE(result->failures.empty()) << "a file left unread is not known to be bad";
  ASSERT_TRUE(result->cutShort.has_value()) << "the file being read is told apart";
  EXPECT_EQ(result->cutShort->name, QStringLiteral("a.dat"));
  EXPECT_EQ(result->cutShort->folder, QStringLiteral("\\"));
  EXPECT_FALSE(walk.Running());
}

// A disc with no file tree is not a disc whose files all read.
TEST(ReadBackTest, ABlankDiscIsNoSuccess) {
  SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+rw"));
  TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, false).failure, QString());
  sdk.SetBurnDevice(1);
  const ReadBackResult result = WalkDisc(sdk);
  EXPECT_TRUE(result.treeUnreadable);
  EXPECT_FALSE(result.Succeeded());
}

TEST(DiscDescriptionOnDriveTest, TwoSessionDiscIsDescribedSessionBySession) {
  SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  QTemporaryDir source;
  WriteFile(source.filePath(QStringLiteral("one.txt")), "first\n");
  WriteFile(source.filePath(QStringLiteral("two.bin")), QByteArray(500000, 'x'));
  TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, true).failure, QString());
  sdk.SetBurnDevice(1);
  BurnSession(sdk, source.filePath(QStringLiteral("one.txt")));
  BurnSession(sdk, source.filePath(QStringLiteral("two.bin")));
  sdk.SetProjectType(TProjectType::ptNone);

  const DiscState disc = ReadDisc(sdk);
  ASSERT_FALSE(disc.noDisc);
  SdkDiscSource source2(sdk);
  const DiscDescription d = DescribeDisc(disc.medium, disc.noDisc, source2);
  ASSERT_TRUE(d.disc);
  EXPECT_EQ(d.disc->text, QStringLiteral("DVD+R"));
  ASSERT_EQ(d.disc->children.size(), 2u) << d.summary.join('\n').toStdString();
  for (int s = 0; s < 2; ++s) {
    const DiscNode& session = d.disc->children[static_cast<size_t>(s)];
    EXPECT_TRUE(session.text.startsWith(QStringLiteral("Session %1: ").arg(s + 1)));
    ASSERT_EQ(session.children.size(), 1u);
    const DiscNode& track = session.children[0];
    EXPECT_TRUE(track.text.startsWith(QStringLiteral("Track %1: ").arg(s + 1)))
        << track.text.toStdString();
    EXPECT_TRUE(track.text.endsWith(QStringLiteral(", MODE1")));
    ASSERT_FALSE(track.children.empty());
    EXPECT_EQ(track.children.back().text, QStringLiteral("ISO9660 + Joliet"));
  }
  EXPECT_NE(d.disc->children[0].text, d.disc->children[1].text);
  EXPECT_EQ(d.rows[1].second, QStringLiteral("Incomplete disc"));
  EXPECT_EQ(d.rows[5].second, QStringLiteral("2"));
}

// Every simulated disc kind, blank and with data, through the one reckoning of its space: used
// and free make the capacity of a disc that can take more, a closed one has nothing free, a CD
// holds its 2048-byte data capacity, and the description the disc tools show (probera's rows,
// the disc information of snapora and imprina) tells the same figures.
TEST(DiscSpaceOnDriveTest, EveryKindOfDiscIsReckonedAlike) {
  struct Case {
    const char* type;
    int sessions;  // burned before the disc is asked
  };
  const Case cases[] = {{"cd-r", 0},    {"cd-r", 2},  {"cd-rw", 0},  {"dvd-r", 0},
                        {"dvd+r", 0},   {"dvd+r", 1}, {"dvd+rw", 0}, {"dvd+rw", 1},
                        {"dvd-ram", 0}, {"bd-r", 0},  {"bd-re", 0},  {"bd-re", 1}};
  QTemporaryDir source;
  WriteFile(source.filePath(QStringLiteral("one.txt")), QByteArray(300000, 'x'));
  constexpr double kMiB = 1048576.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.sessions) + " sessions");
    SimulatedDrives drives;
    drives.Add(QStringLiteral("a"), QString::fromLatin1(c.type));
    TYarrowkinSDK sdk;
    ASSERT_EQ(ScanDrives(sdk, true).failure, QString());
    sdk.SetBurnDevice(1);
    for (int i = 0; i < c.sessions; ++i)
      BurnSession(sdk, source.filePath(QStringLiteral("one.txt")));
    sdk.SetProjectType(TProjectType::ptNone);
    const DiscState disc = ReadDisc(sdk);
    ASSERT_FALSE(disc.noDisc);
    const DiscSpace space = SpaceOf(disc.medium);
    EXPECT_GT(space.capacityBytes, 0);
    EXPECT_EQ(space.usedBytes + space.freeBytes, space.capacityBytes);
    if (c.sessions == 0) {
      EXPECT_EQ(space.freeBytes, space.capacityBytes);
    } else {
      EXPECT_GE(space.usedBytes, 300000);
    }
    if (QByteArray(c.type).startsWith("cd")) {
      // 80 minutes of 2048-byte sectors: under 703 MB, nothing like a CD's 2352-byte size.
      EXPECT_LT(space.capacityBytes / kMiB, 703);
      EXPECT_GT(space.capacityBytes / kMiB, 700);
    }
    SdkDiscSource discSource(sdk);
    const DiscDescription d = DescribeDisc(disc.medium, disc.noDisc, discSource);
    ASSERT_EQ(d.rows.size(), 6u);
    EXPECT_EQ(d.rows[2].second, SpaceText(space.capacityBytes, {}));
    EXPECT_EQ(d.rows[3].second, SpaceText(space.usedBytes, {}));
    EXPECT_EQ(d.rows[4].second, SpaceText(space.freeBytes, {}));
    EXPECT_TRUE(space.Holds(static_cast<int64_t>(space.freeBytes)));
    EXPECT_FALSE(space.Holds(static_cast<int64_t>(space.freeBytes) + 1));
  }
}

}  // namespace
}  // namespace recorder

namespace recorder {
namespace {

// The prompt names the target, opens its tray, and lets Cancel through only then.
TEST(InsertDiscPromptTest, OpensTheTrayBeforeCancelCounts) {
  SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  drives.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  TYarrowkinSDK sdk;
  ASSERT_EQ(ScanDrives(sdk, true).failure, QString());
  InsertDiscPrompt prompt(sdk, 2, QStringLiteral("E"), QStringLiteral("Insert a blank disc."),
                          QStringLiteral("DVD+R"), {});
  EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Waiting for disc [E:]"));
  prompt.show();
  QDialog& dialog = prompt;
  dialog.reject();
  EXPECT_TRUE(prompt.isVisible()) << "Cancel before the tray opened";
  RunUntil([&] { return prompt.TrayOpened(); });
  EXPECT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  dialog.reject();
  EXPECT_FALSE(prompt.isVisible());
  EXPECT_EQ(prompt.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace recorder
