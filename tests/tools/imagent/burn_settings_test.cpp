// How the image tool's settings become the engine's records, and its settings file.
#include "burn_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/settings.h"
#include "imagent_settings.h"

namespace imagent {
namespace {

using namespace framework::sdk;

// One row of input with the longest name expected. As the rows show, fileLength 0 gives 12
// characters, 1 gives 31, and 2 and 3 give 127, unless something of higher rank decides first.
struct NameLimitCase {
  ImageMode mode;
  ImageFileSystem fileSystem;
  // When set, the two fields below do not count: the third row asks for Joliet, which would give
  // 64, and still expects 31.
  bool autoISO;
  int isoFileSystem;
  int fileLength;
  int expected;
};

TEST(BurnSettings, NameLimitFollowsTheFileSystemAndLevel) {
  // The rank of the rules is mode, file system, automatic switch, Joliet, then level. In the last
  // row Boot sets aside the 127 of UDF, the automatic switch is off, and Joliet's 64 wins over the
  // 127 that fileLength 2 would give.
  const NameLimitCase cases[] = {
      {ImageMode::Plain, ImageFileSystem::UDF, true, 1, 2, 127},
      {ImageMode::Plain, ImageFileSystem::ISOUDF, false, 0, 0, 127},
      {ImageMode::Plain, ImageFileSystem::ISO, true, 1, 0, 31},   // automatic: level 2
      {ImageMode::Plain, ImageFileSystem::ISO, false, 1, 0, 64},  // Joliet
      {ImageMode::Plain, ImageFileSystem::ISO, false, 0, 0, 12},
      {ImageMode::Plain, ImageFileSystem::ISO, false, 2, 1, 31},  // Rock Ridge, level 2
      {ImageMode::Plain, ImageFileSystem::ISO, false, 0, 2, 127},
      {ImageMode::Plain, ImageFileSystem::ISO, false, 0, 3, 127},
      // A boot image is ISO 9660 whatever the hidden file-system list says.
      {ImageMode::Boot, ImageFileSystem::UDF, false, 0, 0, 12},
      {ImageMode::Boot, ImageFileSystem::ISOUDF, true, 1, 2, 31},
      {ImageMode::Boot, ImageFileSystem::UDF, false, 1, 2, 64},
  };
  for (const auto& c : cases) {
    ImagentSettings s;
    s.autoISO = c.autoISO;
    s.isoFileSystem = c.isoFileSystem;
    s.fileLength = c.fileLength;
    const auto out = ApplyBurnSettings(s, c.mode, c.fileSystem, {});
    EXPECT_EQ(out.maxNameLength, c.expected)
        << static_cast<int>(c.mode) << " fs " << static_cast<int>(c.fileSystem) << " auto "
        << c.autoISO << " iso " << c.isoFileSystem << " level " << c.fileLength;
  }
}

TEST(BurnSettings, ProjectTypes) {
  EXPECT_EQ(ProjectTypeFor(ImageMode::Plain, ImageFileSystem::UDF), TProjectType::ptUDFDVD);
  EXPECT_EQ(ProjectTypeFor(ImageMode::Plain, ImageFileSystem::ISO), TProjectType::ptData);
  EXPECT_EQ(ProjectTypeFor(ImageMode::Plain, ImageFileSystem::ISOUDF), TProjectType::ptISOUDF);
  // The mode is decided before the file system, so UDF has no effect here.
  EXPECT_EQ(ProjectTypeFor(ImageMode::Boot, ImageFileSystem::UDF), TProjectType::ptData);
}

TEST(BurnSettings, ManualValuesOutOfRangeLeaveTheComponentsValue) {
  // The records start with distinctive values, so a field that was reset or overwritten can be
  // told from one left alone.
  EngineRecords current;
  current.udfOptions.Version = TUDFVersion::uv250;
  current.udfOptions.PartitionType = TUDFPartition::upSparable;
  current.bootInfo.Emulation = TBootEmulation::beHDD;
  current.bootInfo.PlatformID = TBootPlatformID::bpMac;
  ImagentSettings s;
  // The manual indexes count only with the automatic switches off, here for UDF and below for the
  // boot entry.
  s.autoUDF = false;
  // This and the three other indexes, -1, 7 and 3, fall outside their lists. Each must leave its
  // field as it came in and not be cast to an enumerator that does not exist.
  s.udfVersion = 9;
  s.udfPartition = -1;
  s.autoBoot = false;
  s.emulation = 7;
  s.bootPlatform = 3;
  const auto out = ApplyBurnSettings(s, ImageMode::Boot, ImageFileSystem::ISO, current);
  EXPECT_EQ(out.records.udfOptions.Version, TUDFVersion::uv250);
  EXPECT_EQ(out.records.udfOptions.PartitionType, TUDFPartition::upSparable);
  EXPECT_EQ(out.records.bootInfo.Emulation, TBootEmulation::beHDD);
  EXPECT_EQ(out.records.bootInfo.PlatformID, TBootPlatformID::bpMac);

  // The same four fields with indexes in range now replace the incoming values; version index 1,
  // for example, becomes uv150. This shows that the fields above were kept because of the range
  // and not because they are ignored.
  s.udfVersion = 1;
  s.udfPartition = 1;
  s.emulation = 0;
  s.bootPlatform = 1;
  const auto set = ApplyBurnSettings(s, ImageMode::Boot, ImageFileSystem::ISO, current);
  EXPECT_EQ(set.records.udfOptions.Version, TUDFVersion::uv150);
  EXPECT_EQ(set.records.udfOptions.PartitionType, TUDFPartition::upVirtual);
  EXPECT_EQ(set.records.bootInfo.Emulation, TBootEmulation::beNone);
  EXPECT_EQ(set.records.bootInfo.PlatformID, TBootPlatformID::bpPowerPC);
}

TEST(BurnSettings, AutomaticBootEntryAndItsSwitch) {
  ImagentSettings s;
  s.bootImage = QStringLiteral("/boot/floppy.img");
  // Set so that the DeveloperID expected below cannot have come from the settings: the automatic
  // entry uses its own text.
  s.bootMessage = QStringLiteral("mine");
  const auto boot = ApplyBurnSettings(s, ImageMode::Boot, ImageFileSystem::ISO, {});
  const TBootInfo& b = boot.records.bootInfo;
  EXPECT_TRUE(b.BootIndicator);
  EXPECT_EQ(b.DeveloperID, QStringLiteral("Quillmere Boot Loader"));
  EXPECT_EQ(b.LoadSegment, 1984);
  EXPECT_EQ(b.SectorCount, 1);
  EXPECT_EQ(b.Emulation, TBootEmulation::be144MB);
  EXPECT_EQ(b.PlatformID, TBootPlatformID::bp80x86);
  EXPECT_EQ(boot.records.options.BootImage, s.bootImage);
  EXPECT_TRUE(boot.records.options.Switches.Contains(TBurningOptionSwitch::osBootable));

  // A plain image made after a boot image in one run is not bootable.
  const auto plain = ApplyBurnSettings(s, ImageMode::Plain, ImageFileSystem::ISO, boot.records);
  // The records of the boot job are passed in with osBootable already set, so a plain job has to
  // take the switch out actively; merely not adding it would leave the image bootable.
  EXPECT_FALSE(plain.records.options.Switches.Contains(TBurningOptionSwitch::osBootable));
}

TEST(BurnSettings, BootNumbersThatAreNoNumbersStopTheJob) {
  ImagentSettings s;
  s.autoBoot = false;
  // Both texts are read as decimal. 07C0 is hexadecimal for 1984 and is refused all the same,
  // 70000 is above the 16-bit limit of 65535, -1 is below zero, and an empty text does not stand
  // for a default.
  for (const auto& [segment, sectors, fails] :
       std::vector<std::tuple<QString, QString, bool>>{{"1984", "4", false},
                                                       {"", "4", true},
                                                       {"07C0", "4", true},
                                                       {"1984", "70000", true},
                                                       {"1984", "-1", true}}) {
    s.segment = segment;
    s.sectors = sectors;
    const auto out = ApplyBurnSettings(s, ImageMode::Boot, ImageFileSystem::ISO, {});
    // A non-empty error is the sign of refusal, so a caller has to look at it before using the
    // records, as the check below does.
    EXPECT_EQ(!out.error.isEmpty(), fails) << segment.toStdString() << " " << sectors.toStdString();
    if (!fails) {
      EXPECT_EQ(out.records.bootInfo.LoadSegment, 1984);
      EXPECT_EQ(out.records.bootInfo.SectorCount, 4);
    }
  }
}

TEST(BurnSettings, ClearedVolumeTextsAreClearedAndTheCacheIsSixtyFourBit) {
  EngineRecords current;
  current.isoInfo.PublisherIdentifier = QStringLiteral("old publisher");
  current.isoInfo.ApplicationIdentifier = QStringLiteral("old app");
  ImagentSettings s;
  // An emptied text is a choice of the user and must overwrite the old one, unlike an index out of
  // range, which keeps the incoming value.
  s.publisher.clear();
  s.application.clear();
  s.systemId = QStringLiteral("LINUX");
  // 4096 MiB is 4294967296 bytes, exactly 2^32, one more than an unsigned 32-bit integer can hold.
  s.cacheMiB = 4096;
  const auto out = ApplyBurnSettings(s, ImageMode::Plain, ImageFileSystem::ISO, current);
  EXPECT_TRUE(out.records.isoInfo.PublisherIdentifier.isEmpty());
  EXPECT_TRUE(out.records.isoInfo.ApplicationIdentifier.isEmpty());
  EXPECT_EQ(out.records.isoInfo.SystemIdentifier, QStringLiteral("LINUX"));
  // The first factor is 64 bits wide so that the whole product is computed without overflow.
  EXPECT_EQ(out.records.options.CacheSize, int64_t{4096} * 1024 * 1024);
}

TEST(BurnSettings, FileSystemTexts) {
  ImagentSettings s;
  s.autoISO = false;
  s.isoFileSystem = 1;
  s.fileLength = 3;
  s.autoUDF = false;
  s.udfVersion = 2;
  const auto out = ApplyBurnSettings(s, ImageMode::Plain, ImageFileSystem::ISOUDF, {});
  // The text is built from the engine's records, not from the settings, so it names what the job
  // will use. Version index 2 reads as UDF 2.0.
  EXPECT_EQ(FileSystemText(ImageMode::Plain, ImageFileSystem::ISOUDF, out.records),
            QStringLiteral("ISO Level 3 + Joliet + UDF 2.0"));
  // The same records still carry the level and Joliet, but a pure UDF image must not mention them.
  EXPECT_EQ(FileSystemText(ImageMode::Plain, ImageFileSystem::UDF, out.records),
            QStringLiteral("UDF 2.0"));
}

TEST(ImagentSettingsFile, DefaultsAndWhatTheOptionsWrite) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("quillmere.ini"));
  // A fixed time is handed to Load, so the default dates can be compared exactly.
  const QDateTime now(QDate(2025, 3, 1), QTime(10, 30));
  {
    framework::Settings settings(path);
    // There is no file yet, so everything checked here is a default. The disc label keeps its
    // placeholders unexpanded.
    const auto s = ImagentSettings::Load(settings, now);
    EXPECT_TRUE(s.keepAwake);
    EXPECT_TRUE(s.ext);
    EXPECT_EQ(s.udfVersion, 3);
    EXPECT_EQ(s.customCreated, now);
    EXPECT_EQ(s.compilationDate, now);
    EXPECT_EQ(s.discLabel, QStringLiteral("%time%_%dd%%mm%%yyyy%"));
    EXPECT_EQ(s.application, QStringLiteral("Quillmere"));
  }
  {
    framework::Settings settings(path);
    settings.SetText(QStringLiteral("quillmere"), QStringLiteral("cache"), QStringLiteral("8192"));
    settings.SetText(QStringLiteral("Quillmere"), QStringLiteral("Created"),
                     QStringLiteral("2020-01-02 03:04:05"));
    ASSERT_TRUE(settings.Save());
  }
  framework::Settings settings(path);
  auto s = ImagentSettings::Load(settings, now);
  // 8192 MiB is 8589934592 bytes, so CacheBytes has to multiply in 64 bits.
  EXPECT_EQ(s.CacheBytes(), int64_t{8192} * 1048576);
  EXPECT_EQ(s.customCreated, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));

  // Compilation dates leave the stored custom dates alone; custom ones write them.
  s.dates = static_cast<int>(FileDates::Compilation);
  // Now differs from the stored 2020 date, so a Created entry written by mistake would show below.
  s.customCreated = now;
  s.SaveOptions(settings);
  // SaveOptions only changes the settings object; this save brings the values to disk, where the
  // next object reads them.
  ASSERT_TRUE(settings.Save());
  framework::Settings again(path);
  EXPECT_EQ(again.Integer(QStringLiteral("Quillmere"), QStringLiteral("Dates"), -1), 1);
  EXPECT_EQ(again.Text(QStringLiteral("Quillmere"), QStringLiteral("Created")),
            QStringLiteral("2020-01-02 03:04:05"));
  s.dates = static_cast<int>(FileDates::Custom);
  s.SaveOptions(again);
  // Read from the same object without a save in between, so the custom date must already be in it,
  // in the form that Load accepts.
  EXPECT_EQ(again.Text(QStringLiteral("Quillmere"), QStringLiteral("Created")),
            QStringLiteral("2025-03-01 10:30:00"));
}

}  // namespace
}  // namespace imagent
