#pragma once
// What the module's decoder and encoder share: the media libraries' headers, their quiet
// start, and owners for their objects.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <string>

#include "ffmpeg_owners.h"
#include "platform/audio.h"

namespace quillmere_audio {

// The libraries report through the engine's results, never on the terminal.
void QuietLibraries();

using media::CodecPtr;
using media::FramePtr;
using media::InputPtr;
using media::PacketPtr;

struct ResamplerCloser {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoCloser {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerCloser>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoCloser>;

// The stereo layout of CD audio.
AVChannelLayout StereoLayout();

// Only a plain file is ever opened: the URL is always of the file protocol, whatever the path
// holds, and no other protocol may be reached from it.
std::string FileUrl(const char* path);
inline constexpr const char* kOnlyFiles = "file";

}  // namespace quillmere_audio
