#pragma once
// One conversion of a video file into a DVD program stream: the source read packet by packet,
// its picture and sound decoded, brought to the DVD's frame rate, size, aspect and sound
// format by one filter graph each, encoded and written to the output as they come.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <string>

#include "ffmpeg_owners.h"
#include "platform/video.h"

namespace quillmere_video {

using media::CodecPtr;
using media::FramePtr;
using media::InputPtr;
using media::PacketPtr;

struct GraphCloser {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
using GraphPtr = std::unique_ptr<AVFilterGraph, GraphCloser>;

class Conversion {
 public:
  Conversion(const char* source, const char* output, const platform::video::Settings& settings,
             platform::video::ProgressFn progress, void* context);
  // An output that was created but not finished is closed and removed.
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Runs the whole conversion, once: a platform::video::Status, with Message() on failure.
  int32_t Run();
  const std::string& Message() const { return message_; }

 private:
  // One source stream on its way to its encoder.
  struct Path {
    bool picture = false;
    int index = -1;  // in the source; -1 when the source has no such stream
    AVRational base{1, 1};
    CodecPtr decoder;
    GraphPtr graph;
    AVFilterContext* in = nullptr;  // the graph's source; null until the first decoded frame
    AVFilterContext* out = nullptr;
    int64_t next = AV_NOPTS_VALUE;  // where the next frame is due, in `base` from the start
    int64_t end = 0;                // the end of the latest frame
    CodecPtr encoder;  // its codec is known when the context is allocated, before it opens
    AVStream* stream = nullptr;  // in the output
  };

  int32_t Fail(int32_t status, const std::string& detail, int error = 0);
  int32_t OpenSource();
  int32_t OpenDecoder(Path& path);
  int32_t OpenOutput();
  AVCodecContext* NewEncoder(Path& path, AVCodecID id);
  int32_t OpenEncoder(Path& path);
  int32_t Decode(Path& path, const AVPacket* packet);
  int32_t Filter(Path& path, AVFrame* frame);
  int32_t BuildGraph(Path& path, const AVFrame* frame);
  int32_t Close(Path& path);
  int32_t Drain(Path& path);
  int32_t EncodePicture(AVFrame* frame);
  int32_t EncodeSound(AVFrame* frame);
  int32_t Silence(double until);
  int32_t Send(Path& path, const AVFrame* frame);
  int32_t Finish();
  int32_t Report(int32_t percent);

  std::string source_;
  std::string output_;
  platform::video::Settings settings_;
  platform::video::ProgressFn progress_;
  void* context_;
  std::string message_;

  InputPtr input_;
  int64_t offset_ = 0;   // the source's start, in microseconds
  double duration_ = 0;  // the source's duration in seconds; 0 when it does not say
  Path picture_;
  Path sound_;
  AVFormatContext* muxer_ = nullptr;
  bool created_ = false;   // the output file was opened for writing
  bool finished_ = false;  // ... and written whole
  PacketPtr packet_;
  int64_t samples_ = 0;  // sound samples encoded, at 48,000 Hz
  double reached_ = 0;   // seconds of picture encoded
  int32_t percent_ = 0;
};

}  // namespace quillmere_video
