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

#include "platform/audio.h"

namespace quillmere_audio {

// The libraries report through the engine's results, never on the terminal.
void QuietLibraries();

struct FormatInputCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerCloser {
  void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FrameCloser {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FifoCloser {
  void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatInputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketCloser>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoCloser>;

// The stereo layout of CD audio.
AVChannelLayout StereoLayout();

// Only a plain file is ever opened: the URL is always of the file protocol, whatever the path
// holds, and no other protocol may be reached from it.
std::string FileUrl(const char* path);
inline constexpr const char* kOnlyFiles = "file";

}  // namespace quillmere_audio
