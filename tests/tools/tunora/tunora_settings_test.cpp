// The audio CD tool's settings and options: the defaults of a first start, the keys as the shared
// file spells them, numbers held to their ranges whether read or typed, the write method handed
// to the engine, and the command line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "command_line.h"
#include "compilation/tool_settings.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"
#include "options_dialog.h"
#include "tools_test_support.h"
#include "tunora_settings.h"

namespace tunora {
namespace {

using framework::sdk::TWriteMethod;

// GoogleTest builds a new fixture for each test, so each has its own folder and no settings file
// until Stored() writes one.
class TunoraSettingsTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath(QStringLiteral("quillmere.ini")); }
  framework::Settings Stored(const QByteArray& text) {
    toolstest::WriteFile(Path(), text);
    return framework::Settings(Path());
  }
  QTemporaryDir dir_;
};

TEST_F(TunoraSettingsTest, DefaultsOfAFirstStart) {
  // Nothing has been written at this path, so the values are the defaults alone.
  const TunoraSettings s = TunoraSettings::Load(framework::Settings(Path()));
  EXPECT_TRUE(s.burnProof && s.eject && s.opc && s.cdText && s.lowSpeed && s.saveLog &&
              s.confirmSave);
  EXPECT_FALSE(s.unicode || s.fileName || s.tempTracks || s.normalize || s.keepAwake ||
               s.optimalSpeed);
  EXPECT_EQ(s.method, 1);
  EXPECT_EQ(s.pause, 0);
  EXPECT_EQ(s.volume, 100);
  EXPECT_EQ(s.copies, 1);
  // 128 MB: 128 * 1024 * 1024 = 134217728 bytes.
  EXPECT_EQ(BurnSettingsOf(s).CacheBytes(), 134217728);
  EXPECT_EQ(compilation::SettingOfColor(s.discColor), QStringLiteral("$00baa601"));
}

TEST_F(TunoraSettingsTest, NumbersOutsideTheirRangesAreHeldToThem) {
  struct Case {
    const char* line;
    // A pointer to member lets each case name the field that its line sets.
    int TunoraSettings::*field;
    int expected;
  };
  // 99999999999 does not fit into 32 bits and must still end at the upper limit instead of
  // wrapping round. Device=4 is kept as read; whether such a recorder exists is for the window to
  // find out.
  const Case cases[] = {
      {"Cache=9999", &TunoraSettings::cacheMB, 1024},
      {"Cache=99999999999", &TunoraSettings::cacheMB, 1024},
      {"Cache=-5", &TunoraSettings::cacheMB, 0},
      {"Pause=500", &TunoraSettings::pause, 99},
      {"Pause=-3", &TunoraSettings::pause, 0},
      {"Volume=999", &TunoraSettings::volume, 100},
      {"Device=4", &TunoraSettings::device, 4},
  };
  for (const Case& c : cases) {
    const auto s = TunoraSettings::Load(Stored(QByteArray("[Quillmere]\n") + c.line + '\n'));
    EXPECT_EQ(s.*c.field, c.expected) << c.line;
  }
}

TEST_F(TunoraSettingsTest, TheWriteMethodOnlyWhenTheOptionsOfferIt) {
  framework::sdk::TYarrowkinSDK sdk;
  // Method 5 is none of the three choices, so the engine stays at its default.
  TunoraSettings s = TunoraSettings::Load(Stored("[Quillmere]\nMethod=5\nAudioLowSpeed=0\n"));
  EXPECT_FALSE(s.lowSpeed);
  ApplyBurnSettings(sdk, s);
  EXPECT_EQ(sdk.Options().WriteMethod, TWriteMethod::wmDefault);
  // The number is also the index in the dialog's method box, so the order of the choices there
  // must match this one.
  for (const auto& [method, expected] :
       {std::pair{0, TWriteMethod::wmTAO}, {1, TWriteMethod::wmDAO}, {2, TWriteMethod::wmDAO96}}) {
    s.method = method;
    ApplyBurnSettings(sdk, s);
    EXPECT_EQ(sdk.Options().WriteMethod, expected);
  }
  // The engine still holds wmDAO96 from the last round of the loop. A method outside the choices
  // leaves that alone and does not reset it to the default.
  s.method = -1;
  ApplyBurnSettings(sdk, s);
  EXPECT_EQ(sdk.Options().WriteMethod, TWriteMethod::wmDAO96);
}

TEST_F(TunoraSettingsTest, OkWritesEveryOptionAndTypedNumbersStayInRange) {
  framework::Settings store =
      Stored("[Quillmere]\nVolume=999\nNormalize=1\nTempTracks=1\nPause=4\nMethod=0\n");
  TunoraSettings s = TunoraSettings::Load(store);
  OptionsDialog dialog(s, store);
  EXPECT_EQ(dialog.method->currentIndex(), 0);
  EXPECT_EQ(dialog.pause->value(), 4);
  // Selecting the old number first makes the typed digits replace it. The spin box may refuse
  // digits that lead out of its range, so the checks below ask for the limits and not for an exact
  // number.
  for (QSpinBox* field : {dialog.cache, dialog.copies}) {
    field->selectAll();
    QTest::keyClicks(field, field == dialog.cache ? QStringLiteral("9999") : QStringLiteral("0"));
  }
  dialog.unicode->setChecked(true);
  dialog.okButton->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const TunoraSettings& r = dialog.Result();
  EXPECT_LE(r.cacheMB, kMaxCacheMB);
  EXPECT_GE(r.copies, 1);
  EXPECT_TRUE(r.unicode);
  // The settings without a control keep their values, held to their ranges.
  EXPECT_TRUE(r.normalize && r.tempTracks);
  // A second Settings object reads the file anew, which shows that OK wrote to the disk and not
  // only to the store in memory.
  const framework::Settings saved(Path());
  const QString section = QStringLiteral("Quillmere");
  EXPECT_EQ(saved.Text(section, QStringLiteral("Volume")), QStringLiteral("100"));
  // The fallback of -1 can never equal a valid cache size, so a missing key fails here.
  EXPECT_EQ(saved.Integer(section, QStringLiteral("Cache"), -1), r.cacheMB);
  // Keys that were not in the file before, such as Eject and OPC, must be there now, even where
  // the option kept its default.
  for (const char* key :
       {"Eject", "CDText", "BurnProof", "OPC", "Unicode", "Pause", "Method", "Cache",
        "AudioLowSpeed", "Filename", "TempTracks", "Volume", "Normalize"}) {
    EXPECT_TRUE(saved.Find(section, QString::fromLatin1(key))) << key;
  }
  // The copies are not kept.
  EXPECT_FALSE(saved.Find(section, QStringLiteral("Copies")));
}

TEST_F(TunoraSettingsTest, DefaultThenOkKeepsTheCopies) {
  // The values given here all differ from the defaults, so an option that the Default button
  // forgets shows up below.
  framework::Settings store = Stored(
      "[Quillmere]\nMethod=2\nCache=64\nPause=7\nEject=0\nCDText=0\nUnicode=1\nNormalize=1\n"
      "Volume=40\nTempTracks=1\nFilename=1\n");
  TunoraSettings s = TunoraSettings::Load(store);
  // The copies are not stored in the file, so they are set on the loaded settings. The Default
  // button must leave them at 3.
  s.copies = 3;
  OptionsDialog dialog(s, store);
  dialog.defaultButton->click();
  // Nothing is stored before OK.
  EXPECT_EQ(framework::Settings(Path()).Text(QStringLiteral("Quillmere"), QStringLiteral("Cache")),
            QStringLiteral("64"));
  dialog.okButton->click();
  const TunoraSettings& r = dialog.Result();
  EXPECT_EQ(r.copies, 3);
  EXPECT_EQ(r.method, 1);
  EXPECT_EQ(r.cacheMB, 128);
  EXPECT_EQ(r.pause, 0);
  EXPECT_EQ(r.volume, 100);
  EXPECT_TRUE(r.eject && r.cdText && r.burnProof && r.opc && r.lowSpeed);
  // Normalize and tempTracks have no control in the dialog, so the button has to reset them in the
  // result as well as resetting what is visible.
  EXPECT_FALSE(r.unicode || r.normalize || r.tempTracks || r.fileName);
  EXPECT_EQ(TunoraSettings::Load(framework::Settings(Path())).volume, 100);
}

TEST(TunoraCommandLine, ArgumentsByTheirPlace) {
  struct Case {
    QStringList arguments;
    QString source, drive;
    bool burn, exit;
  };
  // The drive comes out as one capital letter, from "e" as from "E:", and the switches work in
  // either case. Places count: "-X" in third place neither burns nor exits, so leaving without a
  // burn takes an empty third argument before it.
  const Case cases[] = {
      {{}, {}, {}, false, false},
      {{"a.m3u"}, "a.m3u", {}, false, false},
      {{"a.m3u", "e", "-b", "-x"}, "a.m3u", "E", true, true},
      {{"a.m3u", "E:", "-B"}, "a.m3u", "E", true, false},
      // An empty first argument leaves the line unread.
      {{"", "E", "-B", "-X"}, {}, {}, false, false},
      {{"a.m3u", "E", "-X"}, "a.m3u", "E", false, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = CommandLine::Parse(c.arguments);
    EXPECT_EQ(line.source, c.source) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.drive, c.drive) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.burn, c.burn) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.exitAfterRun, c.exit) << c.arguments.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace tunora
