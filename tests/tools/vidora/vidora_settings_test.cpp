// The media tool's settings: the defaults of a first start, the keys as the shared file spells
// them, "PAL" read as a switch and as the video standard, and the burn settings handed to the
// engine.
#include "vidora_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"

namespace vidora {
namespace {

using framework::sdk::TBurningOptionSwitch;

// No file is written at the path given here, so Load finds no key and every value compared below
// is a default.
TEST(VidoraSettings, DefaultsOfAFirstStart) {
  QTemporaryDir dir;
  const framework::Settings none(dir.filePath(QStringLiteral("quillmere.ini")));
  const QDateTime now(QDate(2025, 1, 2), QTime(3, 4, 5));
  // `now` is passed in rather than read from the clock, so the two dates can be compared exactly
  // further down.
  const VidoraSettings s = VidoraSettings::Load(none, Mode::Dvd, now);
  EXPECT_EQ(s.device, 0);
  EXPECT_EQ(s.cacheMiB, 128);
  EXPECT_TRUE(s.eject && s.burnProof && s.opc && s.keepAwake && s.saveLog && s.confirmSave);
  EXPECT_FALSE(s.verify || s.lowSpeed || s.optimalSpeed || s.pal);
  EXPECT_TRUE(s.resizeVideo);
  EXPECT_EQ(s.discLabel, QStringLiteral("%time%_%dd%%mm%%yyyy%"));
  EXPECT_EQ(s.application, QStringLiteral("Quillmere"));
  EXPECT_EQ(s.copies, 1);
  EXPECT_EQ(s.created, now);
  EXPECT_EQ(s.compilationDate, now);
  // The colour text holds blue, green and red from the left, with red in the lowest byte:
  // $00aba601 is red 0x01, green 0xa6 and blue 0xab.
  EXPECT_EQ(compilation::SettingOfColor(s.discColor), QStringLiteral("$00aba601"));
}

TEST(VidoraSettings, KeysAsSpeltAndThePalKeyReadTwice) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[Quillmere]\nPAL=3\nDVDDiscLabel=Video %disc%\nMP3DiscLabel=Songs\nCache=4096\n"
      "Device=2\nDiscColor=$000000FF\nVerify=1\nOPC=0\nResizeVideo=0\nApp=Studio\n"
      "Dates=2\nCreated=2020-05-06 07:08:09\n");
  // Closing flushes the text to disk. Settings opens the path by itself and could otherwise read
  // an empty file.
  file.close();
  const framework::Settings stored(path);
  const VidoraSettings dvd = VidoraSettings::Load(stored, Mode::Dvd);
  // One key fills two members: PAL=3 gives the index 3 here and the switch `pal` on the next line.
  EXPECT_EQ(dvd.palIndex, 3);
  EXPECT_TRUE(dvd.pal);  // any number but 0
  EXPECT_EQ(dvd.discLabel, QStringLiteral("Video %disc%"));
  // The factor is widened before the product is taken: 4096 MiB is 4294967296 bytes, more than a
  // 32-bit int holds.
  EXPECT_EQ(dvd.CacheBytes(), int64_t(4096) * 1024 * 1024);
  EXPECT_EQ(dvd.device, 2);
  EXPECT_EQ(dvd.discColor, QColor(255, 0, 0));
  EXPECT_TRUE(dvd.verify);
  EXPECT_FALSE(dvd.opc || dvd.resizeVideo);
  EXPECT_EQ(dvd.application, QStringLiteral("Studio"));
  EXPECT_EQ(dvd.created, QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
  // DVD-Video and AVCHD read the same label key, DVDDiscLabel; MP3 has one of its own.
  EXPECT_EQ(VidoraSettings::Load(stored, Mode::Avchd).discLabel, QStringLiteral("Video %disc%"));
  EXPECT_EQ(VidoraSettings::Load(stored, Mode::Mp3).discLabel, QStringLiteral("Songs"));
}

// SaveOptions writes PAL from the switch and SaveWindowValues writes it from `palIndex`, so the
// stored value is that of whichever ran last.
TEST(VidoraSettings, OptionsAndWindowValuesShareThePalKey) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  framework::Settings store(path);
  VidoraSettings s;
  s.pal = true;
  s.discLabel = QStringLiteral("Mine");
  s.cacheMiB = 64;
  s.SaveOptions(store, Mode::Mp3);
  ASSERT_TRUE(store.Save());
  // A second object reads the file again, so the checks cover what reached the disk and not what
  // `store` holds in memory.
  framework::Settings reread(path);
  EXPECT_EQ(reread.Text(QStringLiteral("Quillmere"), QStringLiteral("PAL")), QStringLiteral("1"));
  EXPECT_EQ(reread.Text(QStringLiteral("Quillmere"), QStringLiteral("MP3DiscLabel")),
            QStringLiteral("Mine"));
  // Options are saved under the label key of the given mode only. The other mode's key is not even
  // created.
  EXPECT_FALSE(reread.Find(QStringLiteral("Quillmere"), QStringLiteral("DVDDiscLabel")));
  EXPECT_EQ(reread.Integer(QStringLiteral("Quillmere"), QStringLiteral("Cache"), 0), 64);
  // The window's close writes the DVD-Video dialog's standard over the switch.
  s.palIndex = 2;
  s.device = 1;
  s.discColor = QColor(1, 2, 3);
  s.SaveWindowValues(reread);
  ASSERT_TRUE(reread.Save());
  const framework::Settings last(path);
  EXPECT_EQ(last.Text(QStringLiteral("Quillmere"), QStringLiteral("PAL")), QStringLiteral("2"));
  // QColor(1, 2, 3) is written with blue first: 03, 02, 01.
  EXPECT_EQ(last.Text(QStringLiteral("Quillmere"), QStringLiteral("DiscColor")),
            QStringLiteral("$00030201"));
  EXPECT_EQ(last.Integer(QStringLiteral("Quillmere"), QStringLiteral("Device"), 0), 1);
}

// The engine is given values of its own first, to show that ApplyBurnSettings changes what the
// burn settings cover and leaves the rest, here the publisher and the Joliet switch.
TEST(VidoraSettings, BurnSettingsReachTheEngine) {
  framework::sdk::TYarrowkinSDK sdk;
  auto iso = sdk.ISOInfo();
  iso.PublisherIdentifier = QStringLiteral("Kept");
  sdk.SetISOInfo(iso);
  auto options = sdk.Options();
  options.Switches.Include(TBurningOptionSwitch::osJolietFileSystem);
  options.Switches.Include(TBurningOptionSwitch::osPerformOPC);
  sdk.SetOptions(options);
  VidoraSettings s;
  s.opc = false;
  s.burnProof = true;
  s.cacheMiB = 3;
  s.systemId = QStringLiteral("Linux");
  recorder::ApplyBurnSettings(sdk, BurnSettingsOf(s));
  EXPECT_EQ(sdk.Options().CacheSize, 3 * 1024 * 1024);
  EXPECT_TRUE(sdk.Options().Switches.Contains(TBurningOptionSwitch::osFinalize));
  EXPECT_TRUE(sdk.Options().Switches.Contains(TBurningOptionSwitch::osUnderrunProtection));
  // The switch was included above, so a false `opc` has to take it out; merely not adding it would
  // fail here.
  EXPECT_FALSE(sdk.Options().Switches.Contains(TBurningOptionSwitch::osPerformOPC));
  EXPECT_TRUE(sdk.Options().Switches.Contains(TBurningOptionSwitch::osJolietFileSystem));
  EXPECT_EQ(sdk.ISOInfo().PublisherIdentifier, QStringLiteral("Kept"));
  EXPECT_EQ(sdk.ISOInfo().SystemIdentifier, QStringLiteral("Linux"));
  EXPECT_EQ(sdk.ISOInfo().ApplicationIdentifier, QStringLiteral("Quillmere"));
  s.copies = 4;
  s.keepAwake = false;
  s.cacheMiB = 1 << 30;  // a hand-written value of no sense stays a positive size
  const recorder::BurnSettings b = BurnSettingsOf(s);
  EXPECT_EQ(b.copies, 4);
  EXPECT_FALSE(b.keepAwake);
  // 1 << 30 MiB would be 2^50 bytes, far beyond a 32-bit size. Only the sign is checked, not the
  // value that comes out.
  EXPECT_GT(b.CacheBytes(), 0);
}

}  // namespace
}  // namespace vidora
