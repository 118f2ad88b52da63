// The disc copy's rules without a drive: the road, the image an image road takes (and what it
// refuses), the disc a target must be, the blank test of a direct copy, the read and write
// modes, and the settings with their defaults.
#include "copy_rules.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "framework/settings.h"
#include "replicor_settings.h"
#include "tools_test_support.h"

namespace replicor {
namespace {

using framework::sdk::kImageFormatCueBin;
using framework::sdk::kImageFormatIso;
using framework::sdk::TMediumStatus;
using framework::sdk::TMediumTypeCode;
using Refusal = ImagePlan::Refusal;

TEST(CopyRulesTest, RouteByTheSettingAndTheDrives) {
  EXPECT_EQ(ChooseRoute(true, 1, 2), CopyRoute::Direct);
  EXPECT_EQ(ChooseRoute(true, 2, 2), CopyRoute::AskTwoStages);
  EXPECT_EQ(ChooseRoute(false, 1, 2), CopyRoute::ThroughImage);
  EXPECT_EQ(ChooseRoute(false, 1, 1), CopyRoute::ThroughImage);
}

// An ISO image where it holds the disc whole, else whole sectors with a cue sheet; later
// sessions and tracks no image holds are refused instead of copied in part.
TEST(CopyRulesTest, ImageByTheFormatsTheDiscAllows) {
  struct Case {
    int lastSession;
    int formats;
    Refusal refusal;
    int format;
    const char* file;
  };
  const Case cases[] = {
      {1, kImageFormatIso | kImageFormatCueBin, Refusal::None, kImageFormatIso, "quillmere.iso"},
      {1, kImageFormatIso, Refusal::None, kImageFormatIso, "quillmere.iso"},
      {1, kImageFormatCueBin, Refusal::None, kImageFormatCueBin, "quillmere.bin"},
      {1, 0, Refusal::NoFormat, 0, ""},
      {2, kImageFormatCueBin, Refusal::LaterSessions, 0, ""},
      {3, kImageFormatIso, Refusal::LaterSessions, 0, ""},
  };
  for (const Case& c : cases) {
    framework::sdk::TMediumInfo medium;
    medium.LastSession = c.lastSession;
    const ImagePlan plan = PlanImage(medium, c.formats, false);
    EXPECT_EQ(plan.refusal, c.refusal) << c.lastSession << " " << c.formats;
    if (c.refusal != Refusal::None) continue;
    EXPECT_EQ(plan.format, c.format);
    EXPECT_EQ(plan.cueSheet(), c.format == kImageFormatCueBin);
    EXPECT_EQ(plan.fileName, QString::fromLatin1(c.file));
  }
  EXPECT_EQ(PlanImage({}, kImageFormatCueBin, true).refusal, Refusal::MixedTracks);
}

TEST(CopyRulesTest, RequiredDiscByTheImageSize) {
  EXPECT_EQ(RequiredDiscFor(838860800), RequiredDisc::CD);
  EXPECT_EQ(RequiredDiscFor(838860801), RequiredDisc::DVD);
}

// An overwritable target counts as blank with its whole nominal capacity free, whatever its
// status; other media only when empty.
TEST(CopyRulesTest, DirectTargetBlankTest) {
  struct Case {
    TMediumTypeCode type;
    TMediumStatus status;
    double used, free;
    bool blank;
  };
  using C = TMediumTypeCode;
  using S = TMediumStatus;
  const Case cases[] = {
      {C::mtcDVD_PLUS_RW, S::mtCompleteDisk, 2048, 4700372992.0, true},
      {C::mtcDVD_PLUS_RW, S::mtCompleteDisk, 2048, 4700372992.0 - 2048, false},
      {C::mtcDVD_RW_RO, S::mtCompleteDisk, 2048, 4706074624.0, true},
      {C::mtcBluray_RE, S::mtIncompleteDisk, 0, 1, true},
      {C::mtcCD_RW, S::mtCompleteDisk, 2048, 0, false},
      {C::mtcCD_R, S::mtEmptyDisk, 0, 700 * 1048576.0, true},
      {C::mtcDVD_PLUS_R, S::mtIncompleteDisk, 4096, 4700372992.0, false},
  };
  for (const Case& c : cases) {
    framework::sdk::TMediumInfo m;
    m.MediumTypeCode = c.type;
    m.MediumStatus = c.status;
    m.MediumUsedSize = c.used;
    m.MediumFreeSize = c.free;
    EXPECT_EQ(DirectTargetBlank(m), c.blank) << static_cast<int>(c.type) << " " << c.free;
  }
  framework::sdk::TMediumInfo cd;
  cd.MediumTypeCode = C::mtcCD_R;
  cd.MediumSize = 123456;
  EXPECT_EQ(NominalCapacity(cd), 123456);
}

// Raw with sub-channel is written with the method that keeps the sub-channel.
TEST(CopyRulesTest, ReadModesAndTheirWriteMethods) {
  using framework::sdk::TReadMode;
  using framework::sdk::TWriteMethod;
  EXPECT_EQ(ReadModeOf(0), TReadMode::rmUserData);
  EXPECT_EQ(ReadModeOf(1), TReadMode::rmRaw);
  EXPECT_EQ(ReadModeOf(2), TReadMode::rmRawSubchannel);
  EXPECT_EQ(ReadModeOf(7), TReadMode::rmRaw);
  EXPECT_EQ(WriteMethodFor(TReadMode::rmUserData), TWriteMethod::wmDAO);
  EXPECT_EQ(WriteMethodFor(TReadMode::rmRaw), TWriteMethod::wmDAO);
  EXPECT_EQ(WriteMethodFor(TReadMode::rmRawSubchannel), TWriteMethod::wmDAO96);
}

// Values that are missing, unreadable or out of range give the defaults; saving writes the
// dialog's keys, never the copies, and the temporary folder only when it exists.
TEST(ReplicorSettingsTest, LoadsWithDefaultsAndSavesTheDialogsKeys) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("quillmere.ini"));
  toolstest::WriteFile(path,
                       "[Quillmere]\nDirect=0\nRead=7\nHardwareRetry=9\nSoftwareRetry=3\n"
                       "Eject=yes\nSleep=0\nBlank=1\nTempPath=/elsewhere\n");
  ReplicorSettings s = ReplicorSettings::Load(framework::Settings(path));
  EXPECT_FALSE(s.direct);
  EXPECT_EQ(s.readMode, 1);
  EXPECT_EQ(s.read.hardwareRetry, 1);
  EXPECT_EQ(s.read.softwareRetry, 3);
  EXPECT_TRUE(s.eject);
  EXPECT_FALSE(s.keepAwake);
  EXPECT_TRUE(s.read.blank);
  EXPECT_EQ(s.copies, 1);

  s.copies = 5;
  s.readMode = 2;
  s.tempFolder = dir.filePath(QStringLiteral("missing"));
  framework::Settings store(path);
  ASSERT_TRUE(s.Save(store));
  const framework::Settings saved(path);
  EXPECT_EQ(saved.Integer(QStringLiteral("Quillmere"), QStringLiteral("Read"), -1), 2);
  EXPECT_FALSE(saved.Find(QStringLiteral("Quillmere"), QStringLiteral("Copies")));
  EXPECT_EQ(saved.Text(QStringLiteral("Quillmere"), QStringLiteral("TempPath")),
            QStringLiteral("/elsewhere"));
  s.tempFolder = dir.path();
  ASSERT_TRUE(s.Save(store));
  EXPECT_EQ(framework::Settings(path).Text(QStringLiteral("Quillmere"), QStringLiteral("TempPath")),
            dir.path());
}

}  // namespace
}  // namespace replicor
