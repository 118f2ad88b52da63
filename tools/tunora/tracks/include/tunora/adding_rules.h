#pragma once
// What the adding window makes of one named file: passed over (no file, no audio extension),
// refused by the engine (a log line), or a track with its play time and the tags' texts.
#include <QString>

#include "framework/audio_tags.h"
#include "tunora/track_list.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace tunora {

// A regular file with one of the audio extensions the engine decodes (case ignored).
bool IsAudioFile(const QString& path);

struct TrackProbe {
  enum class Outcome { kPassedOver, kRefused, kAdded };
  Outcome outcome = Outcome::kPassedOver;
  int error = 0;    // the engine's code (kRefused)
  int seconds = 0;  // the play time in whole seconds; 0 where the engine cannot tell
  framework::AudioTags tags;
};

// The probe of one file, through the engine's project as a test bench: AddFile, its code, the
// play time and the tags, then the project emptied again. Runs on the adding window's worker;
// while it runs the component is the worker's alone.
TrackProbe ProbeWithEngine(framework::sdk::TYarrowkinSDK& sdk, const QString& path);

// How added files get their row.
struct AddingOptions {
  int pause = 0;                 // the pause every new track gets
  bool fileNameAsTitle = false;  // a file whose tags give neither text is titled by its name
};
// The row of an added file: its name, the path as given, the play time, the tags' performer
// and title, the pause.
Track TrackOf(const QString& path, const TrackProbe& probe, const AddingOptions& options);

// "(Error 5) Cannot add track /music/x.wav": the log line of a file the engine refused.
QString RefusalLine(int error, const QString& cannotAdd, const QString& path);

}  // namespace tunora
