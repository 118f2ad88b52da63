#pragma once
// The performer and title tags of an audio file, read through the suite's own audio module,
// which opens the file exactly as its decoder does: the named regular file only, through the
// file protocol and the fixed list of audio containers. The module is loaded at run time on
// first use (beside the program, then through the system's search), so that a tool never
// links the media libraries; without it no file has tags. Safe to call from any thread.
#include <QString>
#include <optional>

namespace framework {

struct AudioTags {
  QString performer;  // the container's "artist"; empty when the file has none
  QString title;      // the container's "title"; empty when the file has none
};

// The tags of the file at `path` (a host path); nothing when the module cannot be loaded or the
// file is not an audio file that it opens.
std::optional<AudioTags> ReadAudioTags(const QString& path);

}  // namespace framework
