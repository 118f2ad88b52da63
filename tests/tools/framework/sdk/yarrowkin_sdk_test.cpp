// The SDK component over the real engine library and simulated recorders.
#include "framework/sdk/yarrowkin_sdk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "../tools_test_support.h"

namespace framework::sdk {
namespace {

using toolstest::RunUntil;

// The events of one job as the main thread receives them.
struct JobEvents {
  explicit JobEvents(TYarrowkinSDK& sdk) {
    QObject::connect(&sdk, &TYarrowkinSDK::OnProcess,
                     [this](float percent, float, float, double, double) {
                       last = percent;
                       Check();
                     });
    QObject::connect(&sdk, &TYarrowkinSDK::OnBurnDone, [this](const QString& error) {
      burnDone = true;
      burnError = error;
      Check();
    });
    QObject::connect(&sdk, &TYarrowkinSDK::OnJobDone, [this] {
      jobDone = burnDone;
      Check();
      EXPECT_TRUE(elsewhere.empty()) << "events came on another thread";
    });
  }
  void Check() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) elsewhere.push_back(1);
  }
  std::vector<int> elsewhere;
  float last = -1;
  bool burnDone = false;
  bool jobDone = false;  // after BurnDone
  QString burnError;
};

// The names in an image or a recorded disc as an independent reader lists them.
QString ListedBy7zip(const QString& image) {
  QProcess lister;
  lister.start(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-slt"), image});
  lister.waitForFinished(-1);
  return QString::fromUtf8(lister.readAllStandardOutput());
}

TEST(YarrowkinSdkTest, InactiveComponentRefusesAndNamesItsOwnCodes) {
  TYarrowkinSDK sdk;
  EXPECT_THROW(sdk.ClearAll(), EYarrowkinSDK);
  EXPECT_EQ(sdk.LastError(), kSdkNotInitialized);
  EXPECT_EQ(sdk.LastErrorText(), QStringLiteral("SDK DLL is not initialized"));
  EXPECT_THROW(sdk.SetBurnDevice(27), EYarrowkinSDK);
  EXPECT_THROW(sdk.GetDevicesEntry(1), EYarrowkinSDK);

  sdk.SetDLLName(QStringLiteral("libvxdata_none.so"));
  sdk.SetActive(true);
  EXPECT_FALSE(sdk.Active());
  EXPECT_EQ(sdk.LastError(), kSdkLibraryNotFound);
  EXPECT_EQ(sdk.LastErrorText(), QStringLiteral("SDK DLL file not found"));

  // A library that loads but is not the engine.
  sdk.SetDLLName(QStringLiteral("libquillmere_simulator.so"));
  sdk.SetActive(true);
  EXPECT_FALSE(sdk.Active());
  EXPECT_EQ(sdk.LastError(), kSdkFunctionsMissing);
  EXPECT_EQ(sdk.LastErrorText(), QStringLiteral("Structure error in SDK DLL: functions not found"));
}

TEST(YarrowkinSdkTest, OnlyOneComponentIsActive) {
  TYarrowkinSDK first, second;
  first.SetActive(true);
  ASSERT_TRUE(first.Active()) << first.LastError();
  EXPECT_THROW(second.SetActive(true), EYarrowkinSDK);
  first.SetActive(false);
  second.SetActive(true);
  EXPECT_TRUE(second.Active());
}

// Switching the component off ends its engine: what it knew of that engine's project and
// devices must not outlive it.
TEST(YarrowkinSdkTest, DeactivationForgetsProjectAndReadDevice) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.GetDevices());
  ASSERT_EQ(sdk.DeviceCount(), 1);
  sdk.SetReadDevice(1);
  sdk.SetProjectType(TProjectType::ptData);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  ASSERT_EQ(sdk.ReadDevice(), 1);

  sdk.SetActive(false);
  EXPECT_EQ(sdk.ProjectType(), TProjectType::ptNone);
  EXPECT_EQ(sdk.ReadDevice(), 0);
  EXPECT_EQ(sdk.DeviceCount(), 0);

  // Active again, the same type creates a project: it is not taken as already set.
  sdk.SetActive(true);
  sdk.SetProjectType(TProjectType::ptData);
  EXPECT_EQ(sdk.LastError(), 0);
  EXPECT_TRUE(sdk.ClearAll());
}

// The read speed goes to the engine's read device; a slot of the device list is no selector
// of the engine's, and with one drive slot 1 names no device there at all.
TEST(YarrowkinSdkTest, ReadSpeedAddressesTheReadDevice) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.GetDevices());
  sdk.SetReadDevice(1);
  sdk.SetReadSpeed(-1);
  EXPECT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
}

class SdkBurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(source_.isValid());
    toolstest::WriteFile(source_.filePath(QStringLiteral("Data/readme.txt")), "hello\n");
    toolstest::WriteFile(source_.filePath(QStringLiteral("Data/sub/zeros.bin")),
                         QByteArray(100000, '\0'));
  }
  // Adds the folder "Data" below the root: as a folder, or its contents alone.
  ::testing::AssertionResult AddData(TYarrowkinSDK& sdk, TSavePath savePath) {
    if (sdk.AddDir(source_.filePath(QStringLiteral("Data")), QStringLiteral("\\"),
                   QStringLiteral("*.*"), {TFileAttribute::ftAll}, true, savePath)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << sdk.LastErrorText().toStdString();
  }

  // Lays the project out, runs its job to the end, which must be a success, and gives the
  // last progress that came.
  static float PrepareAndBurn(TYarrowkinSDK& sdk) {
    EXPECT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();
    JobEvents events(sdk);
    if (!sdk.Burn()) {
      ADD_FAILURE() << sdk.LastErrorText().toStdString();
      return -1;
    }
    RunUntil([&] { return events.jobDone; });
    EXPECT_EQ(events.burnError, QString());
    return events.last;
  }

  // The paths an independent reader lists in an image or a recorded disc include `paths`.
  static void ExpectListed(const QString& image, const QStringList& paths) {
    const QString listing = ListedBy7zip(image);
    for (const QString& path : paths) {
      EXPECT_TRUE(listing.contains(QStringLiteral("Path = ") + path)) << path.toStdString() << "\n"
                                                                      << listing.toStdString();
    }
  }

  QTemporaryDir source_;
};

// The console burner's road: the first recorder, a UDF 2.01 project with a folder, one job.
TEST_F(SdkBurnTest, BurnsAFolderAsUdfOnTheFirstRecorder) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"));
  TYarrowkinSDK sdk;
  sdk.SetBurningDevicesOnly(true);
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.Active()) << sdk.LastError();
  ASSERT_TRUE(sdk.GetDevices());
  ASSERT_EQ(sdk.DeviceCount(), 1);
  EXPECT_TRUE(sdk.GetDevicesEntry(1).startsWith(QStringLiteral("D:")));
  sdk.SetBurnDevice(1);
  ASSERT_EQ(sdk.LastError(), 0);
  EXPECT_EQ(sdk.BurnDevice(), 1);
  ASSERT_TRUE(sdk.GetMediumInformation(0));
  EXPECT_EQ(sdk.MediumInformation().MediumTypeCode, TMediumTypeCode::mtcDVD_PLUS_R);
  EXPECT_EQ(sdk.MediumInformation().MediumStatus, TMediumStatus::mtEmptyDisk);

  sdk.SetProjectType(TProjectType::ptUDFDVD);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  TUDFOptions udf;
  udf.Version = TUDFVersion::uv201;
  sdk.SetUDFOptions(udf);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  TBurningOptions options = sdk.Options();
  options.VolumeLabel = QStringLiteral("Backup");
  sdk.SetOptions(options);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  ASSERT_TRUE(AddData(sdk, TSavePath::spParentDirOnly));
  EXPECT_GE(PrepareAndBurn(sdk), 0);
  ExpectListed(drive + QStringLiteral("/user.img"),
               {QStringLiteral("Data/readme.txt"), QStringLiteral("Data/sub/zeros.bin")});
}

// A data disc on the recorder, read back by an independent reader.
TEST_F(SdkBurnTest, BurnsAnIsoDiscOnTheRecorder) {
  toolstest::SimulatedDrives drives;
  const QString drive = drives.Add(QStringLiteral("a"), QStringLiteral("cd-r"));
  TYarrowkinSDK sdk;
  sdk.SetBurningDevicesOnly(true);
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.GetDevices());
  sdk.SetBurnDevice(1);
  sdk.SetProjectType(TProjectType::ptData);
  TBurningOptions options;
  options.VolumeLabel = QStringLiteral("Backup");
  options.Switches = {TBurningOptionSwitch::osJolietFileSystem, TBurningOptionSwitch::osFinalize};
  sdk.SetOptions(options);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  ASSERT_TRUE(AddData(sdk, TSavePath::spDontSavePath));
  PrepareAndBurn(sdk);
  ExpectListed(drive + QStringLiteral("/user.img"),
               {QStringLiteral("readme.txt"), QStringLiteral("sub/zeros.bin")});
  EXPECT_TRUE(sdk.UnlockDevice(1)) << sdk.LastErrorText().toStdString();
  EXPECT_TRUE(sdk.EjectDevice(1)) << sdk.LastErrorText().toStdString();
}

// A burn the engine refuses sends no event: the result is all the caller gets.
TEST_F(SdkBurnTest, RefusedBurnReportsOnlyItsCode) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("none"));
  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.GetDevices());
  sdk.SetBurnDevice(1);
  ASSERT_FALSE(sdk.GetMediumInformation(0) &&
               sdk.MediumInformation().MediumTypeCode != TMediumTypeCode::mtcUnknown);
  sdk.SetProjectType(TProjectType::ptData);
  ASSERT_TRUE(sdk.AddFile(source_.filePath(QStringLiteral("Data/readme.txt")), QStringLiteral("\\"),
                          QString(), false, TSavePath::spDontSavePath));
  EXPECT_FALSE(sdk.Burn());
  EXPECT_NE(sdk.LastError(), 0);
  EXPECT_FALSE(sdk.LastErrorText().isEmpty());
}

// A component switched off (or destroyed) during a job aborts it and waits for its end, since
// the engine cannot be taken down under a running job.
TEST_F(SdkBurnTest, DeactivationDuringAJobAbortsAndWaits) {
  toolstest::SimulatedDrives drives;
  drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r"), QString());
  const QString ini = QDir(qEnvironmentVariable("QUILLMERE_DRIVES")).filePath("a/drive.ini");
  QFile slow(ini);
  ASSERT_TRUE(slow.open(QIODevice::Append));
  slow.write("[speed]\nwrite_delay_ms = 20\n");
  slow.close();
  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.GetDevices());
  sdk.SetBurnDevice(1);
  sdk.SetProjectType(TProjectType::ptData);
  ASSERT_TRUE(sdk.AddFile(source_.filePath(QStringLiteral("Data/sub/zeros.bin")),
                          QStringLiteral("\\"), QString(), false, TSavePath::spDontSavePath));
  ASSERT_TRUE(sdk.Burn()) << sdk.LastErrorText().toStdString();
  sdk.SetActive(false);
  EXPECT_FALSE(sdk.Active());
  sdk.SetActive(true);
  EXPECT_TRUE(sdk.Active()) << sdk.LastError();
}

// The ISO tool's road: the image recorder as device 1 writes the file SetImageFilePath names.
TEST_F(SdkBurnTest, WritesAnIsoImageThroughTheImageRecorder) {
  toolstest::SimulatedDrives drives;
  TYarrowkinSDK sdk;
  sdk.SetImageDevice(true);
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.Active());
  ASSERT_GE(sdk.DeviceCount(), 1);
  EXPECT_TRUE(sdk.GetDevicesEntry(1).startsWith(QStringLiteral("#")));
  sdk.SetBurnDevice(1);
  ASSERT_EQ(sdk.LastError(), 0);

  sdk.SetProjectType(TProjectType::ptData);
  TBurningOptions options;
  options.VolumeLabel = QStringLiteral("MyISO");
  options.Switches = {TBurningOptionSwitch::osJolietFileSystem};
  options.CacheSize = int64_t{8192} * 1048576;  // beyond the engine's 32-bit field
  sdk.SetOptions(options);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  TISOInfo iso;
  iso.Level = TISOLevel::ilLevel2;
  iso.PublisherIdentifier = QStringLiteral("Publisher");
  sdk.SetISOInfo(iso);
  ASSERT_EQ(sdk.LastError(), 0) << sdk.LastErrorText().toStdString();
  ASSERT_TRUE(sdk.CreateDir(QStringLiteral("Docs"), QStringLiteral("\\")));
  ASSERT_TRUE(sdk.AddFile(source_.filePath(QStringLiteral("Data/readme.txt")),
                          QStringLiteral("\\Docs"), QStringLiteral("notes.txt"), false,
                          TSavePath::spDontSavePath))
      << sdk.LastErrorText().toStdString();
  const QDateTime moment(QDate(2024, 5, 6), QTime(7, 8, 9));
  EXPECT_TRUE(sdk.SetFileTimes(QStringLiteral("\\Docs\\notes.txt"), moment, moment, moment));
  EXPECT_TRUE(sdk.SetFileAttr(QStringLiteral("\\Docs\\notes.txt"), {TFileAttribute::ftHidden}));
  const QString image = source_.filePath(QStringLiteral("out.iso"));
  ASSERT_TRUE(sdk.SetImageFilePath(image));
  PrepareAndBurn(sdk);
  ExpectListed(image, {QStringLiteral("Docs/notes.txt")});
  EXPECT_TRUE(ListedBy7zip(image).contains(QStringLiteral("Modified = 2024-05-06 07:08:09")));
}

// Priorities order the files only through the arrangement question, asked on the thread that
// lays the project out.
TEST_F(SdkBurnTest, ArrangementQuestionIsAskedWhileLayingOut) {
  toolstest::SimulatedDrives drives;
  TYarrowkinSDK sdk;
  sdk.SetImageDevice(true);
  sdk.SetActive(true);
  sdk.SetBurnDevice(1);
  int asked = 0;
  sdk.SetOnCompareFilesForArrangement([&](const TFileEntry& first, const TFileEntry& second) {
    ++asked;
    return first.FileName > second.FileName;
  });
  sdk.SetProjectType(TProjectType::ptData);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    ASSERT_TRUE(sdk.AddFile(source_.filePath(QStringLiteral("Data/readme.txt")),
                            QStringLiteral("\\"), QString::fromLatin1(name), false,
                            TSavePath::spDontSavePath));
  }
  ASSERT_TRUE(sdk.SetImageFilePath(source_.filePath(QStringLiteral("ordered.iso"))));
  ASSERT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();
  EXPECT_GT(asked, 0);
}

// The copy and image jobs send their records as the engine reads them: a closed DVD holding
// an ISO image can be imaged as ISO only, its image and its copy hold the disc's sectors, and
// a path longer than the record holds is refused instead of cut.
TEST_F(SdkBurnTest, ImagesAndCopiesADisc) {
  toolstest::SimulatedDrives drives;
  const QString source = drives.Add(QStringLiteral("a"), QStringLiteral("dvd-rom"));
  const QString target = drives.Add(QStringLiteral("b"), QStringLiteral("dvd+r"));
  QProcess maker;
  maker.start(QStringLiteral("genisoimage"),
              {QStringLiteral("-quiet"), QStringLiteral("-o"), source + QStringLiteral("/disc.iso"),
               source_.filePath(QStringLiteral("Data"))});
  ASSERT_TRUE(maker.waitForFinished(-1));
  ASSERT_EQ(maker.exitCode(), 0);
  toolstest::WriteFile(source + QStringLiteral("/drive.ini"),
                       "[disc]\ntype = dvd-rom\nimage = disc.iso\n");
  QFile iso(source + QStringLiteral("/disc.iso"));
  ASSERT_TRUE(iso.open(QIODevice::ReadOnly));
  const QByteArray sectors = iso.readAll();

  TYarrowkinSDK sdk;
  sdk.SetActive(true);
  ASSERT_TRUE(sdk.GetDevices());
  ASSERT_EQ(sdk.DeviceCount(), 2);
  EXPECT_EQ(sdk.GetPossibleImageFormats(1), kImageFormatIso);
  EXPECT_EQ(sdk.GetPossibleImageFormats(2), 0);

  sdk.SetReadDevice(1);
  ASSERT_EQ(sdk.LastError(), 0);
  const QString image = source_.filePath(QStringLiteral("copy.iso"));
  EXPECT_FALSE(sdk.CreateImage(QString(300, QLatin1Char('x')), QString(), kImageFormatIso,
                               {TImageTask::itCreate}, 8, false));
  EXPECT_EQ(sdk.LastError(), 2);
  {
    JobEvents events(sdk);
    ASSERT_TRUE(
        sdk.CreateImage(image, QString(), kImageFormatIso, {TImageTask::itCreate}, 8, false))
        << sdk.LastErrorText().toStdString();
    RunUntil([&] { return events.jobDone; });
    EXPECT_EQ(events.burnError, QString());
  }
  QFile made(image);
  ASSERT_TRUE(made.open(QIODevice::ReadOnly));
  EXPECT_TRUE(made.readAll() == sectors);

  sdk.SetBurnDevice(2);
  sdk.SetProjectType(TProjectType::ptUDFDVD);
  {
    JobEvents events(sdk);
    ASSERT_TRUE(sdk.CopyDisk(TWriteMethod::wmDAO, TReadMode::rmRaw, true, false, 8, false))
        << sdk.LastErrorText().toStdString();
    RunUntil([&] { return events.jobDone; });
    EXPECT_EQ(events.burnError, QString());
  }
  QFile copy(target + QStringLiteral("/user.img"));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_TRUE(copy.read(sectors.size()) == sectors);
}

}  // namespace
}  // namespace framework::sdk
