// The adding window's probe of one file, through the engine and the tag reader.
#include <QFileInfo>
#include <algorithm>

#include "framework/sdk/yarrowkin_sdk.h"
#include "tunora/adding_rules.h"

namespace tunora {

TrackProbe ProbeWithEngine(framework::sdk::TYarrowkinSDK& sdk, const QString& path) {
  TrackProbe probe;
  if (!IsAudioFile(path)) return probe;
  // Without the engine every file is refused; the component would throw on the worker.
  if (!sdk.Active()) {
    probe.outcome = TrackProbe::Outcome::kRefused;
    probe.error = framework::sdk::kSdkNotInitialized;
    return probe;
  }
  const QString name = QFileInfo(path).fileName();
  sdk.AddFile(path, QStringLiteral("\\"), name, false, framework::sdk::TSavePath::spDontSavePath);
  probe.error = sdk.LastError();
  if (probe.error != 0) {
    probe.outcome = TrackProbe::Outcome::kRefused;
  } else {
    probe.outcome = TrackProbe::Outcome::kAdded;
    probe.seconds = std::max(sdk.GetPlayTime(path), 0);
    probe.tags = framework::ReadAudioTags(path).value_or(framework::AudioTags{});
  }
  sdk.ClearAll();
  return probe;
}

}  // namespace tunora
