#pragma once
// Loading an image: the file becomes the engine's read device, read as a disc, and its medium
// is asked what it holds. An audio disc gives one row per track of its first session; a data
// disc has its first session and track read, after which the browser opens that session. Each
// step that fails is named by its number ("Error 1" to "Error 5") with the engine's code and
// text, and nothing after it runs.
#include <QString>
#include <cstdint>
#include <vector>

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace extrava {

// The steps, by the number a failure is told with.
enum class LoadStep : int {
  None = 0,
  ImageFile = 1,    // the image made the read device
  Medium = 2,       // the medium information
  Session = 3,      // session 1
  Tracks = 4,       // the tracks (an audio image) or track 1 (a data image)
  OpenSession = 5,  // session 1 opened for its files
};

// One track of an audio image as the list shows it. The number is the disc's own, which the
// track is saved by, whatever place the row has in the list.
struct ImageTrack {
  int number = 0;
  QString name;       // the file name it is saved under, not yet made safe
  int64_t bytes = 0;  // its sectors as a WAVE file's audio bytes
};

struct ImageLoad {
  LoadStep failed = LoadStep::None;
  int code = 0;
  QString codeText;
  bool audio = false;
  std::vector<ImageTrack> tracks;

  bool Ok() const { return failed == LoadStep::None; }
};

// Steps 1 to 4 for the image file `imagePath` (an ISO or a BIN); runs on a worker while the
// main thread makes no call of the component.
ImageLoad ReadImage(framework::sdk::TYarrowkinSDK& sdk, const QString& imagePath);

// "Error N" directly followed by the code, " - " and its text.
QString LoadFailureText(const ImageLoad& load);

}  // namespace extrava
