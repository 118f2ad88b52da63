/*
 * Silences FFmpeg's log once per process, whichever thread comes first, and supplies the stereo
 * layout and file URLs for audio files.
 */
#include "media.h"

#include <mutex>

namespace quillmere_audio {

void QuietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

AVChannelLayout StereoLayout() {
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, platform::audio::kChannels);
  return layout;
}

std::string FileUrl(const char* path) { return std::string("file:") + path; }

}  // namespace quillmere_audio
