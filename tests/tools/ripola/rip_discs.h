#pragma once
// The audio CDs of the audio grabbing tool's tests, burned once onto simulated CD-Rs by the
// engine's audio and mixed-mode projects: titles that are no file names, a data track before
// the audio, and the audio of an Enhanced CD with data in a second session.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "audio_disc_checks.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "tools_test_support.h"

namespace ripolatest {

using framework::sdk::TProjectType;
using framework::sdk::TSavePath;

inline const QStringList kTitles = {QStringLiteral("AC/DC"), QStringLiteral("../x"),
                                    QStringLiteral("a\"b"), QStringLiteral("one\ntwo")};

// Four seconds each, a track's least (300 whole sectors), never starting on silence, which a
// grab drops.
inline QString Source(int i) {
  return QStringLiteral("aevalsrc=0.3+0.2*sin(2*PI*%1*t)|0.25-0.2*sin(2*PI*%2*t):d=4:s=44100")
      .arg(300 + 110 * i)
      .arg(500 + 70 * i);
}

// The discs of the tests, burned once: D: holds none, E: the four sources with their titles,
// F: a mixed-mode CD (a data track, then the first two sources), G: an Enhanced CD (the last two
// sources in its first session, data in its second).
class RipDiscs {
 public:
  RipDiscs() { Make(); }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString Wave(int i) const { return Path(QStringLiteral("src%1.wav").arg(i + 1)); }

 private:
  void Make() {
    drives_.Add(QStringLiteral("d1"), QStringLiteral("none"));
    for (const char* name : {"d2", "d3", "d4"}) {
      drives_.Add(QString::fromLatin1(name), QStringLiteral("cd-r"));
    }
    for (int i = 0; i < kTitles.size(); ++i) {
      tunoratest::MakeAudio(Wave(i), Source(i),
                            {QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                             QStringLiteral("pcm_s16le")});
    }
    toolstest::WriteFile(Path("readme.txt"), QByteArray(5000, 'r'));
    auto sdk = Engine();
    if (!sdk) return;
    BurnAudio(*sdk, 2, {0, 1, 2, 3}, TProjectType::ptAudio);
    BurnAudio(*sdk, 3, {0, 1}, TProjectType::ptMixedMode);
    BurnAudio(*sdk, 4, {2, 3}, TProjectType::ptAudio);
    // The engine closes every audio CD it burns; a writer of Enhanced CDs leaves the disc open
    // after the audio session. While no engine has the drive open, its disc is made so: the
    // disc not complete, and a second session opened after the first one's lead-out (6750
    // blocks), holding the invisible track past its lead-in (4500) and pre-gap (150).
    sdk.reset();
    const QString state = drives_.Folder() + QStringLiteral("/d4/state");
    QByteArray text = tunoratest::ReadFile(state);
    ASSERT_TRUE(text.contains("\ndisc cd-r 1 ")) << text.toStdString();
    text.replace("\ndisc cd-r 1 ", "\ndisc cd-r 0 ");
    const qsizetype firstTrack = text.indexOf("\ntrack ");
    text.insert(firstTrack, "\nsession 2 0 3 0 7350 0 -");
    const qsizetype firstExtent = text.indexOf("\nextent ");
    text.insert(firstExtent, "\ntrack 3 2 12000 150 0 0 0 4 15 255 1 - -");
    toolstest::WriteFile(state, text);
    sdk = Engine();
    if (!sdk) return;
    BurnData(*sdk, 4);
  }

  std::unique_ptr<framework::sdk::TYarrowkinSDK> Engine() {
    auto sdk = std::make_unique<framework::sdk::TYarrowkinSDK>();
    sdk->SetTempPath(dir_.path());
    sdk->SetActive(true);
    if (!sdk->Active() || !sdk->GetDevices() || sdk->DeviceCount() != 4) {
      ADD_FAILURE() << "no drives: " << sdk->LastError();
      return nullptr;
    }
    return sdk;
  }

  static void Burn(framework::sdk::TYarrowkinSDK& sdk) {
    ASSERT_TRUE(sdk.Prepare()) << sdk.LastErrorText().toStdString();
    QString error = QStringLiteral("none");
    bool done = false;
    QObject listener;
    QObject::connect(&sdk, &framework::sdk::TYarrowkinSDK::OnBurnDone, &listener,
                     [&](const QString& e) { error = e; });
    QObject::connect(&sdk, &framework::sdk::TYarrowkinSDK::OnJobDone, &listener,
                     [&] { done = true; });
    ASSERT_TRUE(sdk.Burn()) << sdk.LastErrorText().toStdString();
    toolstest::RunUntil([&] { return done; });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  // The sources in disc-at-once onto the drive of `slot`, the session left open: an audio CD
  // with titles and no pauses, or a mixed-mode CD whose data track holds the text file.
  void BurnAudio(framework::sdk::TYarrowkinSDK& sdk, int slot, const std::vector<int>& sources,
                 TProjectType type,
                 framework::sdk::TWriteMethod method = framework::sdk::TWriteMethod::wmDAO) {
    sdk.SetBurnDevice(slot);
    sdk.SetProjectType(type);
    auto options = sdk.Options();
    options.WriteMethod = method;
    sdk.SetOptions(options);
    const bool mixed = type == TProjectType::ptMixedMode;
    const QString audio = mixed ? QStringLiteral("\\audio") : QStringLiteral("\\");
    if (mixed) {
      ASSERT_TRUE(sdk.AddFile(Path(QStringLiteral("readme.txt")), QStringLiteral("\\data"), {},
                              false, TSavePath::spDontSavePath));
    }
    sdk.SetDiskSession(0);
    ASSERT_TRUE(sdk.SetAudioFileProperty(audio, QStringLiteral("Album"), QStringLiteral("Band"), {},
                                         {}, {}, {}, {}, mixed ? 2 : 0));
    for (size_t i = 0; i < sources.size(); ++i) {
      ASSERT_TRUE(sdk.AddFile(Wave(sources[i]), audio, {}, false, TSavePath::spDontSavePath))
          << sdk.LastError();
      if (mixed) continue;
      ASSERT_TRUE(sdk.SetAudioFileProperty(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                                           kTitles[sources[i]], {}, {}, {}, {}, {}, {}, 0))
          << sdk.LastErrorText().toStdString();
    }
    sdk.SetDiskSession(-1);
    Burn(sdk);
  }

  // A data session after what the drive of `slot` holds.
  void BurnData(framework::sdk::TYarrowkinSDK& sdk, int slot) {
    sdk.SetBurnDevice(slot);
    sdk.SetProjectType(TProjectType::ptData);
    auto options = sdk.Options();
    options.WriteMethod = framework::sdk::TWriteMethod::wmTAO;
    sdk.SetOptions(options);
    ASSERT_TRUE(sdk.AddFile(Path(QStringLiteral("readme.txt")), QStringLiteral("\\"), {}, false,
                            TSavePath::spDontSavePath));
    Burn(sdk);
  }

  QTemporaryDir dir_;
  toolstest::SimulatedDrives drives_;
};

// Made by the first test that needs them, gone when the tests end.
inline RipDiscs& Discs() {
  static const auto discs = std::make_unique<RipDiscs>();
  return *discs;
}

}  // namespace ripolatest
