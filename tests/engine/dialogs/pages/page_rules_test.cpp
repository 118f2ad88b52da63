// The rules of the settings pages and of the remaining time, without a window.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "dialogs/compress_encrypt.h"
#include "dialogs/engine_link.h"
#include "dialogs/page_fields.h"
#include "dialogs/remaining_time.h"
#include "dialogs/settings_pages.h"
#include "dialogs/speed_list.h"
#include "dialogs/udf_rules.h"
#include "fake_engine.h"

namespace {

using namespace dialogs;

// Empties the whole array before copying, because the copy brings no terminator: the zeros left
// behind the text end the string, and nothing of a longer earlier label stays. The text must be
// shorter than the array for a zero to remain.
void SetLabel(PravikProjectOptions& options, const char16_t* text) {
  std::fill(std::begin(options.VolumeLabel), std::end(options.VolumeLabel), u'\0');
  std::char_traits<char16_t>::copy(options.VolumeLabel, text,
                                   std::char_traits<char16_t>::length(text));
}

// A data project as the engine reports it: every field used, switches off.
PravikProjectOptions DataProject() {
  // Starting from the markers leaves what is not set below, such as BootImage and PerformOPC,
  // marked as not used by the project.
  PravikProjectOptions options = UnchangedOptions();
  SetLabel(options, u"Holiday");
  options.WriteMethod = VX_WRITE_METHOD_DAO;
  options.CacheSize = 4 * 1024 * 1024;
  options.NCopies = 3;
  // Pointers, because the loop writes into the record. A 0 here means used and switched off,
  // unlike the marker 255, which means the project does not use the field. PerformOPC is not in
  // the list and keeps its 255.
  for (uint8_t* flag :
       {&options.JolietFileSystem, &options.Bootable, &options.Finalize, &options.TestBurn,
        &options.VerifyAfterBurn, &options.UnderrunProtection, &options.EjectAfterBurn,
        &options.AutoErase, &options.RockRidgeFileSystem, &options.PadDataTracks}) {
    *flag = 0;
  }
  return options;
}

// Pins the marker of each kind of field: a text for the strings, -1 for the numbers, 255 for the
// one-byte switches. The other tests build on these values when they mark a field as unused.
TEST(PageFields, UnchangedOptionsMarkEveryField) {
  const PravikProjectOptions options = UnchangedOptions();
  EXPECT_EQ(QString::fromUtf16(options.VolumeLabel), QStringLiteral("BS_NDEF"));
  EXPECT_EQ(QString::fromUtf16(options.BootImage), QStringLiteral("BS_NDEF"));
  // The unary plus hands the macro a promoted copy of the value, so no reference is bound to the
  // record's own field and a one-byte field is printed as a number.
  EXPECT_EQ(+options.WriteMethod, -1);
  EXPECT_EQ(+options.CacheSize, -1);
  EXPECT_EQ(+options.NCopies, -1);
  for (uint8_t flag : {options.JolietFileSystem, options.Bootable, options.Finalize,
                       options.TestBurn, options.PerformOPC, options.VerifyAfterBurn,
                       options.UnderrunProtection, options.EjectAfterBurn, options.AutoErase,
                       options.RockRidgeFileSystem, options.PadDataTracks}) {
    EXPECT_EQ(flag, 255);
  }
}

// Which controls the user may change, for a project and in image mode.
TEST(PageFields, EnabledByProjectAndImageMode) {
  // The first three switches are the input, the last row of them the expected enabled state. The
  // field name_ is the expectation for the name control; name only labels the row in a failure.
  struct Case {
    const char* name;
    bool imageMode;
    bool jolietUsed;
    bool finalizeUsed;
    bool name_, bootable, joliet, rockRidge, verify, pad, finalize, eject;
  };
  const Case cases[] = {
      {"project", false, true, true, true, true, true, true, true, true, true, true},
      {"without Joliet", false, false, true, true, true, false, true, true, true, true, true},
      {"image", true, true, true, false, false, false, false, false, false, true, true},
      // An image file can be finalised whatever the project says.
      {"image, finalize unused", true, true, false, false, false, false, false, false, false, true,
       true},
      {"finalize unused", false, true, false, true, true, true, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PravikProjectOptions options = DataProject();
    // 255 takes the field out of the project. DataProject has set it to 0, which counts as used,
    // so a control that is merely off stays enabled.
    if (!c.jolietUsed) options.JolietFileSystem = 255;
    if (!c.finalizeUsed) options.Finalize = 255;
    // All three reads get the same record and mode, so each row tests one consistent state of the
    // pages.
    const MediumFields medium = ReadMedium(options, c.imageMode);
    const BurningFields burning = ReadBurning(options, c.imageMode);
    const GeneralFields general = ReadGeneral(options, c.imageMode);
    EXPECT_EQ(medium.nameEnabled, c.name_);
    EXPECT_EQ(medium.bootable.enabled, c.bootable);
    EXPECT_EQ(general.joliet.enabled, c.joliet);
    EXPECT_EQ(general.rockRidge.enabled, c.rockRidge);
    EXPECT_EQ(general.verify.enabled, c.verify);
    EXPECT_EQ(general.padDataTracks.enabled, c.pad);
    EXPECT_EQ(burning.finalize.enabled, c.finalize);
    EXPECT_EQ(general.eject.enabled, c.eject);
    // Simulation and automatic erasing are enabled in all five rows: neither image mode nor the
    // two unused fields touch them.
    EXPECT_TRUE(burning.simulate.enabled);
    EXPECT_TRUE(general.autoErase.enabled);
  }
}

// Written back: every enabled field with the user's value, none of the disabled ones.
TEST(PageFields, OnlyEnabledFieldsAreWritten) {
  // The values go from one record into another: read is what the engine reported, out is what
  // would be sent back. A value that was dropped on the way is seen as a marker still standing in
  // out.
  PravikProjectOptions read = DataProject();
  read.JolietFileSystem = 255;  // the project has no Joliet
  SetLabel(read, u"BS_NDEF");   // nor a name
  MediumFields medium = ReadMedium(read, false);
  BurningFields burning = ReadBurning(read, false);
  GeneralFields general = ReadGeneral(read, false);
  // The label read holds the marker, so the name is disabled and this text must not arrive in out.
  medium.name = QStringLiteral("Other");
  medium.bootable.value = 1;
  burning.simulate.value = 1;
  burning.writeMethod.value = VX_WRITE_METHOD_DAO96;
  // Set although the control is disabled, to show that the writer goes by the enabled state and
  // not by the value.
  general.joliet.value = 1;
  general.eject.value = 1;
  // One slider step is 512 KB, so position 1 must come out as 524288 bytes.
  general.cachePosition.value = 1;

  // Filled with markers first, so a field no writer has touched differs from one written as 0.
  PravikProjectOptions out = UnchangedOptions();
  WriteMedium(medium, out);
  WriteBurning(burning, out);
  WriteGeneral(general, out);
  EXPECT_EQ(QString::fromUtf16(out.VolumeLabel), QStringLiteral("BS_NDEF"));
  EXPECT_EQ(+out.Bootable, 1);
  EXPECT_EQ(+out.TestBurn, 1);
  EXPECT_EQ(+out.WriteMethod, VX_WRITE_METHOD_DAO96);
  EXPECT_EQ(+out.JolietFileSystem, 255);
  EXPECT_EQ(+out.EjectAfterBurn, 1);
  EXPECT_EQ(+out.CacheSize, 524288);
  // Not changed by the test, but enabled: the 0 that was read replaces the marker 255.
  EXPECT_EQ(+out.Finalize, 0);
  EXPECT_EQ(out.BootImage[0], u'B');  // no page touches it
}

// The number shown is held between 1 and 99, and the number written is the one shown. A stored 150
// is read as 99 and goes back as 99; a stored 0 or the marker -1 becomes 1.
TEST(PageFields, CopiesAreTheProjectsAndStayInRange) {
  struct Case {
    int32_t stored;
    int32_t shown;
  } const cases[] = {{3, 3}, {-1, 1}, {1, 1}, {99, 99}, {150, 99}, {0, 1}};
  for (const Case& c : cases) {
    PravikProjectOptions options = DataProject();
    options.NCopies = c.stored;
    const MediumFields fields = ReadMedium(options, false);
    EXPECT_EQ(fields.copies, c.shown) << c.stored;
    PravikProjectOptions out = UnchangedOptions();
    WriteMedium(fields, out);
    EXPECT_EQ(+out.NCopies, c.shown) << c.stored;
  }
}

// The position is the size divided by 512 KB, held between 1 and 128: 4 MB gives 8 and 64 MB gives
// 128. 256 MB would be 512 and stops at 128, 100 bytes would be 0 and stops at 1. The marker -1
// disables the slider and leaves it at 1.
TEST(PageFields, CacheSliderPositions) {
  struct Case {
    int32_t cacheSize;
    bool enabled;
    int32_t position;
  } const cases[] = {{4 * 1024 * 1024, true, 8},     {524288, true, 1},
                     {64 * 1024 * 1024, true, 128},  {100, true, 1},
                     {256 * 1024 * 1024, true, 128}, {-1, false, 1}};
  for (const Case& c : cases) {
    PravikProjectOptions options = DataProject();
    options.CacheSize = c.cacheSize;
    const GeneralFields fields = ReadGeneral(options, false);
    EXPECT_EQ(fields.cachePosition.enabled, c.enabled) << c.cacheSize;
    EXPECT_EQ(fields.cachePosition.value, c.position) << c.cacheSize;
  }
}

TEST(PageFields, ANameKeepsAtMost127UnitsAndNoHalfCharacter) {
  PravikProjectOptions options = DataProject();
  MediumFields fields = ReadMedium(options, false);
  EXPECT_EQ(fields.name, QStringLiteral("Holiday"));
  // The disc symbol takes two UTF-16 units, numbers 127 and 128. A plain cut after 127 units would
  // leave the first half of the pair, so the whole symbol goes and 126 letters remain.
  fields.name = QString(126, QChar(u'a')) + QString::fromUtf16(u"\U0001F4BF") + "tail";
  WriteMedium(fields, options);
  const QString written = QString::fromUtf16(options.VolumeLabel);
  EXPECT_EQ(written, QString(126, QChar(u'a')));
}

// ---- speeds --------------------------------------------------------------------------------

TSpeedEntry Speed(float factor, int32_t kbps) { return TSpeedEntry{factor, kbps, {}}; }

QStringList Texts(const SpeedChoice& choice) {
  QStringList texts;
  for (const SpeedItem& item : choice.items) texts << item.text;
  return texts;
}

// The engine's state is shared by the whole process, so each test starts by resetting it. The
// table is declared before the link because members are built in that order and the link is built
// from the table.
class Speeds : public ::testing::Test {
 protected:
  // Also called in the middle of a test, where it gives a fresh engine state while the table and
  // the link stay the same.
  void SetUp() override {
    fake::Engine& e = fake::Reset();
    e.speeds = {Speed(16.0f, 22160), Speed(8.0f, 11080), Speed(4.0f, 5540)};
  }
  VxDialogsTable table_ = fake::Table();
  EngineLink link_{table_};
};

TEST_F(Speeds, FastestFirstThenMaximum) {
  fake::State().burnSpeed = 11080;
  const SpeedChoice choice = ReadSpeeds(link_);
  EXPECT_EQ(Texts(choice),
            (QStringList{"16.0x (22160 KB/s)", "8.0x (11080 KB/s)", "4.0x (5540 KB/s)", "T710"}));
  // The last entry, the maximum, carries the speed 0, which is also the value sent to the engine
  // for it.
  EXPECT_EQ(choice.items[3].kbps, 0);
  EXPECT_EQ(choice.items[1].kbps, 11080);
  EXPECT_EQ(choice.selected, 1);
  // The current speed was found in the list, so reading had no reason to set one.
  EXPECT_TRUE(fake::State().burnSpeedsSet.empty());
}

// The current speed selects its entry; the maximum, a speed not listed, a drive that cannot
// tell: "max." and the engine set to the maximum.
TEST_F(Speeds, WhatIsSelected) {
  // The index 3 is the maximum, behind the three listed speeds. 7000 lies between 5540 and 11080
  // and is not rounded to either. In the last row 11080 is listed, but the query failed, so the
  // value that came with it does not count.
  struct Case {
    int32_t current;
    VxResult getResult;
    int selected;
    bool setToMaximum;
  } const cases[] = {{22160, VX_OK, 0, false}, {5540, VX_OK, 2, false},
                     {0, VX_OK, 3, true},      {-1, VX_OK, 3, true},
                     {7000, VX_OK, 3, true},   {11080, VX_UNKNOWN_ERROR, 3, true}};
  for (const Case& c : cases) {
    // Without a fresh state the speeds set by one row would still be recorded when the next is
    // checked.
    SetUp();
    fake::State().burnSpeed = c.current;
    fake::State().getBurnSpeedResult = c.getResult;
    const SpeedChoice choice = ReadSpeeds(link_);
    EXPECT_EQ(choice.selected, c.selected) << c.current;
    EXPECT_EQ(fake::State().burnSpeedsSet,
              c.setToMaximum ? std::vector<int32_t>{0} : std::vector<int32_t>{})
        << c.current;
  }
}

// More speeds than were counted: the entries that fit are listed; a failed query lists none.
TEST_F(Speeds, AListThatGrewOrFailed) {
  fake::State().speedsCountedExtra = 2;
  // The three speeds and the maximum make four items; the extra count adds no empty entries.
  EXPECT_EQ(ReadSpeeds(link_).items.size(), 4);

  SetUp();
  fake::State().speeds.clear();
  // The speeds run from 6000 down to 3100 in steps of 100. The current one, 6000 - 2500 = 3500, is
  // therefore at index 25.
  for (int i = 0; i < 30; ++i) fake::State().speeds.push_back(Speed(30.0f - i, 6000 - 100 * i));
  fake::State().burnSpeed = 6000 - 100 * 25;
  const SpeedChoice many = ReadSpeeds(link_);
  EXPECT_EQ(many.items.size(), 31);  // beyond the twenty a fixed buffer would hold
  EXPECT_EQ(many.selected, 25);
  EXPECT_EQ(many.items.back().kbps, 0);

  SetUp();
  // The fake still holds 11080 in its speeds, but the failed query leaves nothing to match it
  // with. Only the maximum is listed, and the engine is set to 0 to agree with it.
  fake::State().speedsResult = VX_NO_MEDIUM;
  fake::State().burnSpeed = 11080;
  const SpeedChoice none = ReadSpeeds(link_);
  EXPECT_EQ(Texts(none), QStringList{"T710"});
  EXPECT_EQ(fake::State().burnSpeedsSet, std::vector<int32_t>{0});
}

// Unlike ReadSpeeds, this builds the one-item list without setting a speed in the engine, as the
// empty record of set speeds shows.
TEST_F(Speeds, ResetListsOnlyTheMaximum) {
  const SpeedChoice choice = MaximumSpeedOnly(link_);
  EXPECT_EQ(Texts(choice), QStringList{"T710"});
  EXPECT_EQ(choice.selected, 0);
  EXPECT_TRUE(fake::State().burnSpeedsSet.empty());
}

// ---- UDF -------------------------------------------------------------------------------------

TUDFOptionsExData Udf(int32_t version, int32_t partition, uint8_t streams, uint8_t avchd) {
  // Begins with the record used for a query, so whatever the four arguments do not cover is as
  // UdfQuery leaves it.
  TUDFOptionsExData options = UdfQuery();
  options.Version = version;
  options.PartitionType = partition;
  options.WriteFileStreams = streams;
  options.IsAvchdDisc = avchd;
  return options;
}

TEST(UdfRules, ViewOfTheEnginesOptions) {
  // The indexes are places in the page's lists, -1 for a value with no entry, as for version
  // 0x0300 and partition 7. Revision 1.02 locks both partition and streams, 1.50 only the streams,
  // and the later ones neither. The AVCHD control is enabled in the Blu-ray rows alone.
  struct Case {
    TUDFOptionsExData options;
    int32_t projectType;
    int version, partition;
    bool streams, avchd, partitionEnabled, streamsEnabled, avchdEnabled;
  } const cases[] = {
      {Udf(VX_UDF_102, 0, 0, 0), VX_PROJECT_UDF_DVD, 0, 0, false, false, false, false, false},
      {Udf(VX_UDF_150, 1, 0, 0), VX_PROJECT_UDF_DVD, 1, 1, false, false, true, false, false},
      {Udf(VX_UDF_200, 2, 1, 0), VX_PROJECT_ISO_UDF, 2, 2, true, false, true, true, false},
      {Udf(VX_UDF_260, 0, 0, 1), VX_PROJECT_BLURAY, 5, 0, false, true, true, true, true},
      {Udf(VX_UDF_250, 0, 0, 0), VX_PROJECT_BLURAY, 4, 0, false, false, true, true, true},
      {Udf(0x0300, 7, 0, 0), VX_PROJECT_UDF_DVD, -1, -1, false, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.Version);
    const UdfView view = ViewOf(c.options, c.projectType);
    EXPECT_EQ(view.versionIndex, c.version);
    EXPECT_EQ(view.partitionIndex, c.partition);
    EXPECT_EQ(view.writeStreams, c.streams);
    EXPECT_EQ(view.avchd, c.avchd);
    EXPECT_EQ(view.partitionEnabled, c.partitionEnabled);
    EXPECT_EQ(view.writeStreamsEnabled, c.streamsEnabled);
    EXPECT_EQ(view.avchdEnabled, c.avchdEnabled);
  }
}

// The mask says which fields count: 0x01 the version, 0x02 the partition, 0x04 the streams, 0x08
// AVCHD. Choosing 1.02 sends 0x07, which also resets the partition and the streams; 1.50 sends
// 0x05, version and streams. For 2.00 and 2.60 the version goes alone. Fields outside the mask
// stay 0.
TEST(UdfRules, EachChangeSendsOnlyItsFields) {
  struct Case {
    TUDFOptionsExData record;
    uint32_t mask;
    int32_t version, partition;
    uint8_t streams, avchd;
  } const cases[] = {
      {VersionChange(0), 0x07, VX_UDF_102, 0, 0, 0}, {VersionChange(1), 0x05, VX_UDF_150, 0, 0, 0},
      {VersionChange(2), 0x01, VX_UDF_200, 0, 0, 0}, {VersionChange(5), 0x01, VX_UDF_260, 0, 0, 0},
      {PartitionChange(2), 0x02, 0, 2, 0, 0},        {WriteStreamsChange(true), 0x04, 0, 0, 1, 0},
      {AvchdChange(true), 0x08, 0, 0, 0, 1},         {AvchdChange(false), 0x08, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Written as a number and not as sizeof, so a change in the record's layout fails here.
    EXPECT_EQ(+c.record.Size, 41u);
    EXPECT_EQ(+c.record.Mask, c.mask);
    EXPECT_EQ(+c.record.Version, c.version);
    EXPECT_EQ(+c.record.PartitionType, c.partition);
    EXPECT_EQ(+c.record.WriteFileStreams, c.streams);
    EXPECT_EQ(+c.record.IsAvchdDisc, c.avchd);
  }
}

// ---- compression and encryption ------------------------------------------------------------

TEST(CompressEncrypt, PasswordsAreCheckedBeforeAnythingIsSent) {
  // The comparison respects case, and a missing confirmation counts as a difference, not as an
  // empty password. Both checks apply only with encryption switched on.
  struct Case {
    bool encryption;
    const char16_t* password;
    const char16_t* confirmation;
    VxResult result;
    bool sent;
    // The expected bytes are split into two literals where a letter e follows a hex escape, since
    // the escape would otherwise take the e as another digit.
    const char* bytes;
  } const cases[] = {
      {true, u"", u"", kPasswordEmpty, false, ""},
      {true, u"secret", u"Secret", kPasswordsDiffer, false, ""},
      {true, u"secret", u"", kPasswordsDiffer, false, ""},
      {true, u"secret", u"secret", VX_OK, true, "secret"},
      // Every character has a Windows-1252 byte: those bytes.
      {true, u"Gr\u00fc\u00dfe\u20ac", u"Gr\u00fc\u00dfe\u20ac", VX_OK, true,
       "Gr\xfc\xdf"
       "e\x80"},
      // One has not: the whole password as UTF-8.
      {true, u"\u00fc\u65e5", u"\u00fc\u65e5", VX_OK, true, "\xc3\xbc\xe6\x97\xa5"},
      // Without encryption the texts do not count and no password goes.
      {false, u"a", u"b", VX_OK, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.password).toStdString());
    // The fake counts the sends, so it is reset for each row to make 0 or 1 the count of this row
    // alone.
    fake::Reset();
    const VxDialogsTable table = fake::Table();
    const EngineLink link(table);
    CompressEncryptChoice choice;
    choice.compression = true;
    choice.level = 7;
    choice.encryption = c.encryption;
    choice.password = QString::fromUtf16(c.password);
    choice.confirmation = QString::fromUtf16(c.confirmation);
    EXPECT_EQ(SendCompressEncrypt(link, choice), c.result);
    const fake::Engine& e = fake::State();
    // An assertion that ends the test, because the record examined below is filled only by a send.
    ASSERT_EQ(e.compressSends, c.sent ? 1 : 0);
    if (!c.sent) continue;
    EXPECT_EQ(+e.compressSent.Compression, 1);
    EXPECT_EQ(+e.compressSent.CompressionLevel, 7);
    EXPECT_EQ(+e.compressSent.Encryption, c.encryption ? 1 : 0);
    // Without encryption the password goes as a null pointer, not as an empty text. The comparison
    // of the bytes alone could not tell the two apart.
    EXPECT_EQ(e.passwordWasNull, !c.encryption);
    EXPECT_EQ(e.passwordSent, c.bytes);
  }
}

TEST(CompressEncrypt, TheEnginesSettingsAsRead) {
  fake::Engine& e = fake::Reset();
  const VxDialogsTable table = fake::Table();
  const EngineLink link(table);
  e.compress.Compression = 1;
  e.compress.CompressionLevel = 12;
  e.compress.Encryption = 0;
  std::optional<CompressEncryptChoice> read = ReadCompressEncrypt(link);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->compression);
  EXPECT_FALSE(read->encryption);
  // The engine's 12 is brought down to 9, the highest level.
  EXPECT_EQ(read->level, 9);
  // 255 is "unchanged": unchecked.
  e.compress.Compression = 255;
  e.compress.Encryption = 255;
  read = ReadCompressEncrypt(link);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->compression);
  EXPECT_FALSE(read->encryption);
  e.getCompressResult = VX_NOT_FOR_BURNER;
  // A refusal gives an empty result, not a choice with default values.
  EXPECT_FALSE(ReadCompressEncrypt(link));
}

// ---- remaining time ------------------------------------------------------------------------

struct Report {
  // One progress report: the bytes written so far, the clock in milliseconds and the text expected
  // after it.
  int64_t written;
  int64_t nowMs;
  const char* shown;
};

// One estimator takes the whole series, since each answer depends on the samples before it. The
// clock is passed in, so the tests need not wait.
void Replay(int64_t total, const std::vector<Report>& reports) {
  RemainingTime estimator;
  for (const Report& r : reports) {
    EXPECT_EQ(estimator.Update(total, r.written, r.nowMs).toStdString(), r.shown)
        << r.written << " at " << r.nowMs;
  }
}

// In the first series the rate is already 100 KB/s after 500 ms, but no time is given until a full
// second has passed. At the total the text is zero at once, though only 500 ms have gone by since
// the last sample. With two seconds between reports, 2 MB make 1 MB/s and the remaining 8 MB take
// 8 s; counted as one second it would be 4 s. In the last series the 5 MB of the first report are
// the starting point, not a rate.
TEST(RemainingTime, StartEndAndSlowRates) {
  // Nothing written yet, then 100 KB/s: 900 KB left take 9 s.
  Replay(1'000'000, {{0, 0, "..."},
                     {50'000, 500, "infinity..."},
                     {100'000, 1000, "00:00:09"},
                     {1'000'000, 1500, "00:00:00"}});
  // More written than the total (the lead-out counted in): never a negative time.
  Replay(1'000'000, {{0, 0, "..."}, {500'000, 1000, "00:00:01"}, {1'200'000, 1400, "00:00:00"}});
  // 400 bytes a second is too slow to tell.
  Replay(1'000'000, {{0, 0, "..."}, {400, 1000, "infinity..."}, {800, 2000, "infinity..."}});
  // Two seconds between reports count as two.
  Replay(10'000'000, {{0, 0, "..."}, {2'000'000, 2000, "00:00:08"}});
  // A first report without the one of nothing written starts the samples there.
  Replay(10'000'000, {{5'000'000, 0, "infinity..."}, {6'000'000, 1000, "00:00:04"}});
}

// After thirteen samples the mean keeps the weight of two, so a new rate shows soon.
TEST(RemainingTime, TheMeanForgetsOldSamples) {
  RemainingTime estimator;
  const int64_t total = 1'000'000'000;
  int64_t written = 0;
  // This report only sets the starting point; the samples come from the thirteen seconds that
  // follow.
  estimator.Update(total, written, 0);
  for (int second = 1; second <= 13; ++second) {
    written += 1'000'000;
    estimator.Update(total, written, second * 1000);
  }
  // In the fourteenth second the rate jumps from 1 MB/s to 4 MB/s.
  written += 4'000'000;
  // (2 x 1 MB/s + 4 MB/s) / 3 = 2 MB/s; without forgetting it would be about 1.2 MB/s.
  const int64_t left = (total - written) / 2'000'000;
  // 17 MB are written and 983 MB left, which at 2 MB/s is 491 s after the integer division, shown
  // as 00:08:11. A plain mean of all fourteen samples would give about 809 s.
  EXPECT_EQ(estimator.Update(total, written, 14'000), ClockText(left));
}

// 3661 s is one hour, one minute and one second. Hours are not turned into days and may grow
// beyond two digits.
TEST(RemainingTime, ClockText) {
  EXPECT_EQ(ClockText(0), "00:00:00");
  EXPECT_EQ(ClockText(3661), "01:01:01");
  EXPECT_EQ(ClockText(100 * 3600 + 59), "100:00:59");
}

}  // namespace
