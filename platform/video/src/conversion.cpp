/*
 * Converts a video file into a DVD program stream with MPEG-2 video and stereo AC-3 sound. Run
 * opens source and output, then sends each packet through Decode, Filter, Drain, an encode step
 * and Send before it reads the next; Finish flushes these stages in the same order. The picture
 * and the sound each have a Path that holds decoder, filter graph, encoder and stream, and both
 * pass through mostly the same methods. Every failure goes through Fail, which records the message
 * and returns the status for the callers to pass up. An output that was not finished is deleted by
 * the destructor.
 */
#include "conversion.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quillmere_video {
namespace {

using namespace platform::video;

// The containers of the video files the suite converts: MPEG-4 and QuickTime, Matroska, AVI,
// ASF (WMV), MPEG program streams (VOB, MPG) and MPEG elementary video. None of them names
// other files that it would open (the QuickTime references stay off, below).
constexpr const char* kDemuxers = "mov,mp4,matroska,webm,avi,asf,mpeg,mpegvideo";
// The only protocol libavformat may use, for the source as well as for the output.
constexpr const char* kOnlyFiles = "file";

// What every DVD output shares.
constexpr int kWidth = 720;
constexpr int64_t kVideoRate = 5000000;
// Together with the sound's 192000 this makes 9192000 bits a second, which has to stay below
// kMuxRate to leave room for the packet headers.
constexpr int64_t kVideoMaxRate = 9000000;
// In bits, as rc_buffer_size counts: 1835008 / 8 = 229376 bytes, or 224 KiB.
constexpr int kVideoBuffer = 1835008;
constexpr int kSoundRate = 48000;
constexpr int64_t kSoundBitRate = 192000;
// At 48000 samples a second one frame lasts 32 ms.
constexpr int kSoundFrame = 1536;  // samples of one AC-3 frame
constexpr int kPacketSize = 2048;
constexpr int kMuxRate = 10080000;
constexpr int kMaxDelay = 700000;  // microseconds

// rate and rateText hold the same number, once for the encoder and once for the text of the filter
// graph, and must be changed together. The gop is about 0.6 seconds in both standards: 15 / 25 and
// 18 / 29.97.
struct Standard {
  int height;
  AVRational rate;
  const char* rateText;
  int gop;
};
constexpr Standard kPal{576, {25, 1}, "25", 15};
constexpr Standard kNtsc{480, {30000, 1001}, "30000/1001", 18};

// Any value other than Ntsc counts as PAL; DisplayAspect likewise takes anything but Narrow as
// 16:9.
const Standard& StandardOf(const Settings& settings) {
  return settings.standard == static_cast<int32_t>(platform::video::Standard::Ntsc) ? kNtsc : kPal;
}

AVRational DisplayAspect(const Settings& settings) {
  return settings.aspect == static_cast<int32_t>(Aspect::Narrow) ? AVRational{4, 3}
                                                                 : AVRational{16, 9};
}

const char* Cause(int32_t status) {
  switch (status) {
    case kUnreadable:
      return "unreadable source";
    case kNoVideo:
      return "no video stream";
    case kEncoderRefused:
      return "encoder refused";
    case kWriteFailed:
      return "write failed";
    case kCancelled:
      return "cancelled";
    default:
      return "invalid arguments";
  }
}

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

const char* Unconvertible(bool picture) {
  return picture ? "the picture cannot be converted" : "the sound cannot be converted";
}

// The prefix keeps libavformat from reading a protocol out of the name: a file called "pipe:1" is
// opened as a file.
std::string FileUrl(const std::string& path) { return "file:" + path; }

// stat follows links, so a link to a regular file passes. Folders, devices and pipes do not;
// opening a pipe could block.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Conversion::Conversion(const char* source, const char* output, const Settings& settings,
                       ProgressFn progress, void* context)
    : source_(source),
      output_(output),
      settings_(settings),
      progress_(progress),
      context_(context) {
  // The methods shared by both paths branch on this flag.
  picture_.picture = true;
}

Conversion::~Conversion() {
  // The encoders and graphs go with their paths; the output is closed before it is removed.
  if (muxer_) {
    if (muxer_->pb) avio_closep(&muxer_->pb);
    avformat_free_context(muxer_);
  }
  // Until created_ is set, a file of this name is not the conversion's own, so a failure before
  // that leaves it alone.
  if (created_ && !finished_) ::unlink(output_.c_str());
}

// Only a negative error adds the library's text: kWriteFailed with no detail and AVERROR(ENOSPC)
// gives "write failed (No space left on device)".
int32_t Conversion::Fail(int32_t status, const std::string& detail, int error) {
  message_ = Cause(status);
  if (!detail.empty()) message_ += ": " + detail;
  if (error < 0) message_ += " (" + ErrorText(error) + ")";
  return status;
}

// Meant for one call per object, because samples_, reached_ and percent_ carry on from where they
// stand.
int32_t Conversion::Run() {
  packet_.reset(av_packet_alloc());
  if (!packet_) return Fail(kEncoderRefused, "out of memory");
  if (const int32_t opened = OpenSource(); opened != kOk) return opened;
  if (const int32_t opened = OpenOutput(); opened != kOk) return opened;
  // Lets the caller cancel before the first packet is read.
  if (const int32_t started = Report(0); started != kOk) return started;
  for (;;) {
    const int read = av_read_frame(input_.get(), packet_.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return Fail(kUnreadable, "the source could not be read on", read);
    int32_t done = kOk;
    // Without a sound stream sound_.index is negative, which no packet matches.
    if (packet_->stream_index == picture_.index)
      done = Decode(picture_, packet_.get());
    else if (packet_->stream_index == sound_.index)
      done = Decode(sound_, packet_.get());
    av_packet_unref(packet_.get());
    if (done != kOk) return done;
    // 30 seconds reached of 120 give 25. The cap of 99 leaves 100 to Finish, and a source of
    // unknown length stays at 0 until then.
    const int32_t percent =
        duration_ > 0 ? static_cast<int32_t>(std::clamp(reached_ * 100 / duration_, 0.0, 99.0)) : 0;
    if (const int32_t reported = Report(percent); reported != kOk) return reported;
  }
  return Finish();
}

int32_t Conversion::Report(int32_t percent) {
  // The number never goes back, even if a later estimate is lower. A callback that returns
  // anything but 0 cancels the conversion.
  percent_ = std::max(percent_, percent);
  if (progress_ && progress_(context_, percent_) != 0) return Fail(kCancelled, "");
  return kOk;
}

int32_t Conversion::OpenSource() {
  if (!IsRegularFile(source_)) return Fail(kUnreadable, "no such regular file");
  AVFormatContext* context = avformat_alloc_context();
  if (!context) return Fail(kUnreadable, "out of memory");
  context->format_whitelist = av_strdup(kDemuxers);
  context->protocol_whitelist = av_strdup(kOnlyFiles);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kOnlyFiles, 0);
  // Keeps a QuickTime file from pulling in the other files that it refers to. Demuxers that do not
  // know the option leave it in the dictionary, which is freed below in either case.
  av_dict_set(&options, "enable_drefs", "0", 0);
  const std::string url = FileUrl(source_);
  const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return Fail(kUnreadable, "no video file that can be read", opened);
  input_.reset(context);  // freed by avformat_open_input on failure
  if (const int found = avformat_find_stream_info(context, nullptr); found < 0)
    return Fail(kUnreadable, "its streams could not be read", found);

  const int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // A cover picture of a sound file is no video.
  if (video < 0 || (context->streams[video]->disposition & AV_DISPOSITION_ATTACHED_PIC))
    return Fail(kNoVideo, "");
  picture_.index = video;
  // Prefers sound that belongs with the chosen video. A negative result is no error: the output
  // then gets silence.
  sound_.index = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    if (static_cast<int>(i) != picture_.index && static_cast<int>(i) != sound_.index)
      context->streams[i]->discard = AVDISCARD_ALL;
  }
  // In microseconds. Filter subtracts it, so a source whose clock starts at 0.5 seconds still
  // begins at 0 in the output.
  offset_ = context->start_time != AV_NOPTS_VALUE ? context->start_time : 0;
  // The length serves only the progress figure, so a source that gives none is still converted.
  if (context->duration > 0) {
    duration_ = static_cast<double>(context->duration) / AV_TIME_BASE;
  } else {
    const AVStream* stream = context->streams[video];
    if (stream->duration > 0)
      duration_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  }
  if (const int32_t decoding = OpenDecoder(picture_); decoding != kOk) return decoding;
  if (sound_.index >= 0) return OpenDecoder(sound_);
  return kOk;
}

int32_t Conversion::OpenDecoder(Path& path) {
  const AVStream* stream = input_->streams[path.index];
  // Filter and BuildGraph count this path's timestamps in this unit.
  path.base = stream->time_base;
  const char* what = path.picture ? "its video" : "its sound";
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return Fail(kUnreadable, std::string("no decoder for ") + what);
  path.decoder.reset(avcodec_alloc_context3(codec));
  if (!path.decoder) return Fail(kUnreadable, "out of memory");
  AVCodecContext* decoder = path.decoder.get();
  int result = avcodec_parameters_to_context(decoder, stream->codecpar);
  if (result >= 0) {
    decoder->pkt_timebase = stream->time_base;
    decoder->thread_count = 0;  // as many as the machine has
    result = avcodec_open2(decoder, codec, nullptr);
  }
  if (result < 0) return Fail(kUnreadable, std::string(what) + " cannot be decoded", result);
  return kOk;
}

// The file is created only after both encoders have opened, so settings that an encoder refuses
// leave an existing file as it was.
int32_t Conversion::OpenOutput() {
  const Standard& standard = StandardOf(settings_);
  if (avformat_alloc_output_context2(&muxer_, nullptr, "dvd", nullptr) < 0 || !muxer_)
    return Fail(kEncoderRefused, "no DVD program stream muxer");
  muxer_->packet_size = kPacketSize;
  muxer_->max_delay = kMaxDelay;
  if (const int set = av_opt_set_int(muxer_->priv_data, "muxrate", kMuxRate, 0); set < 0)
    return Fail(kEncoderRefused, "the mux rate", set);

  AVCodecContext* video = NewEncoder(picture_, AV_CODEC_ID_MPEG2VIDEO);
  if (!video) return kEncoderRefused;
  video->width = kWidth;
  video->height = standard.height;
  video->pix_fmt = AV_PIX_FMT_YUV420P;
  video->framerate = standard.rate;
  // One tick per picture, so the timestamps given to the encoder are picture numbers.
  video->time_base = av_inv_q(standard.rate);
  // The sample aspect that shows the whole frame at the display aspect, as the graph sets it.
  video->sample_aspect_ratio =
      av_div_q(DisplayAspect(settings_), AVRational{kWidth, standard.height});
  video->gop_size = standard.gop;
  video->bit_rate = kVideoRate;
  video->rc_max_rate = kVideoMaxRate;
  video->rc_min_rate = 0;
  video->rc_buffer_size = kVideoBuffer;
  video->thread_count = 0;
  if (const int32_t opened = OpenEncoder(picture_); opened != kOk) return opened;
  picture_.stream->avg_frame_rate = standard.rate;
  // The display aspect divided by the frame's shape: 4:3 on 720x576 gives (4/3) / (5/4) = 16/15,
  // and 16:9 on 720x480 gives (16/9) / (3/2) = 32/27.
  picture_.stream->sample_aspect_ratio = video->sample_aspect_ratio;

  AVCodecContext* audio = NewEncoder(sound_, AV_CODEC_ID_AC3);
  if (!audio) return kEncoderRefused;
  audio->sample_rate = kSoundRate;
  audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&audio->ch_layout, 2);
  audio->bit_rate = kSoundBitRate;
  // One tick per sample, the unit in which samples_ counts.
  audio->time_base = AVRational{1, kSoundRate};
  if (const int32_t opened = OpenEncoder(sound_); opened != kOk) return opened;
  // The frames cut by the graph and the padding in EncodeSound both rely on this size.
  if (audio->frame_size != kSoundFrame) return Fail(kEncoderRefused, "AC-3 frames of another size");

  // Only the named file, through the file protocol, whatever its name holds.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kOnlyFiles, 0);
  const std::string url = FileUrl(output_);
  const int opened = avio_open2(&muxer_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return Fail(kWriteFailed, "the output cannot be created", opened);
  created_ = true;
  // Needs both streams in place. It may also change their time bases, which is why Send rescales
  // each packet to the stream's base.
  if (const int written = avformat_write_header(muxer_, nullptr); written < 0)
    return Fail(kWriteFailed, "the stream's start", written);
  return kOk;
}

// On null the reason is already recorded, and the caller returns kEncoderRefused to match.
AVCodecContext* Conversion::NewEncoder(Path& path, AVCodecID id) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) {
    Fail(kEncoderRefused, std::string("no encoder ") + avcodec_get_name(id));
    return nullptr;
  }
  path.encoder.reset(avcodec_alloc_context3(codec));
  if (!path.encoder) Fail(kEncoderRefused, "out of memory");
  return path.encoder.get();
}

// The caller sets size, rates and formats first, since avcodec_open2 reads them. The new stream
// belongs to muxer_ and goes away with it.
int32_t Conversion::OpenEncoder(Path& path) {
  AVCodecContext* encoder = path.encoder.get();
  const AVCodec* codec = encoder->codec;
  if (const int opened = avcodec_open2(encoder, codec, nullptr); opened < 0)
    return Fail(kEncoderRefused, codec->name, opened);
  path.stream = avformat_new_stream(muxer_, nullptr);
  if (!path.stream) return Fail(kEncoderRefused, "out of memory");
  path.stream->time_base = encoder->time_base;
  if (const int set = avcodec_parameters_from_context(path.stream->codecpar, encoder); set < 0)
    return Fail(kEncoderRefused, codec->name, set);
  return kOk;
}

// A null packet flushes the decoder. One packet may give no frame or several, so frames are taken
// until the decoder asks for more; the next packet then always finds room.
int32_t Conversion::Decode(Path& path, const AVPacket* packet) {
  const int sent = avcodec_send_packet(path.decoder.get(), packet);
  // A damaged packet is dropped, as players do.
  if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF)
    return Fail(kUnreadable, path.picture ? "its video broke off" : "its sound broke off", sent);
  FramePtr frame(av_frame_alloc());
  if (!frame) return Fail(kEncoderRefused, "out of memory");
  for (;;) {
    const int received = avcodec_receive_frame(path.decoder.get(), frame.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return kOk;
    if (received == AVERROR_INVALIDDATA) continue;
    if (received < 0)
      return Fail(kUnreadable, path.picture ? "its video broke off" : "its sound broke off",
                  received);
    if (const int32_t filtered = Filter(path, frame.get()); filtered != kOk) return filtered;
    av_frame_unref(frame.get());
  }
}

int32_t Conversion::Filter(Path& path, AVFrame* frame) {
  // The graph waits for the first decoded frame, because its real size, format and channel layout
  // are known only then.
  if (!path.in) {
    if (const int32_t built = BuildGraph(path, frame); built != kOk) return built;
  }
  // Timestamps count from the source's start. A frame without one follows the one before; one
  // out of order or after a gap goes in as it is: the graph keeps the picture at a constant
  // rate and the sound continuous.
  int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE)
    pts = path.next != AV_NOPTS_VALUE ? path.next : 0;
  else
    pts -= av_rescale_q(offset_, AV_TIME_BASE_Q, path.base);
  int64_t length = 0;
  if (path.picture) {
    length = frame->pkt_duration;
    if (length <= 0) {
      AVRational rate = av_guess_frame_rate(input_.get(), input_->streams[path.index], nullptr);
      if (rate.num <= 0 || rate.den <= 0) rate = StandardOf(settings_).rate;
      // At 25 pictures a second and a base of 1/90000 this is 3600. At least 1, as a coarse time
      // base could round it to nothing.
      length = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), path.base));
    }
  } else {
    length = av_rescale_q(frame->nb_samples, AVRational{1, frame->sample_rate}, path.base);
  }
  frame->pts = pts;
  path.next = pts + length;
  // The furthest end so far, not the latest: a frame out of order must not shorten the stream that
  // Close ends here.
  path.end = std::max(path.end, path.next);
  // Without flags the graph takes over the frame's data and leaves the frame empty, so it must not
  // be read after this.
  if (const int added = av_buffersrc_add_frame_flags(path.in, frame, 0); added < 0)
    return Fail(kEncoderRefused, Unconvertible(path.picture), added);
  return Drain(path);
}

int32_t Conversion::BuildGraph(Path& path, const AVFrame* frame) {
  const Standard& standard = StandardOf(settings_);
  path.graph.reset(avfilter_graph_alloc());
  if (!path.graph) return Fail(kEncoderRefused, "out of memory");
  char args[512];
  char graph[512];
  const char* what = Unconvertible(path.picture);
  if (path.picture) {
    // A source that does not state its sample aspect has 0 here, which is taken as square.
    const AVRational sar =
        frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    std::snprintf(args, sizeof args,
                  "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", frame->width,
                  frame->height, frame->format, path.base.num, path.base.den, sar.num, sar.den);
    const AVRational aspect = DisplayAspect(settings_);
    // The frame rate first, so that a source of a higher rate is scaled only as often as the
    // output needs; the first picture fills from the stream's start.
    std::snprintf(
        graph, sizeof graph,
        "fps=fps=%s:start_time=0,scale=w=%d:h=%d,setdar=dar=%d/%d,format=pix_fmts=yuv420p",
        standard.rateText, kWidth, standard.height, aspect.num, aspect.den);
  } else {
    // Sound that gives only a number of channels gets the usual layout for that number, for
    // instance stereo for two. The copy may own memory, hence the uninit once it has been
    // described.
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
      return Fail(kEncoderRefused, what);
    char layoutText[128] = {};
    const int described = av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
    av_channel_layout_uninit(&layout);
    const char* format = av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format));
    if (described < 0 || !format || frame->sample_rate <= 0) return Fail(kEncoderRefused, what);
    std::snprintf(args, sizeof args,
                  "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s", path.base.num,
                  path.base.den, frame->sample_rate, format, layoutText);
    // Gaps are filled with silence and overlaps cut, from the stream's start on.
    std::snprintf(graph, sizeof graph,
                  "aresample=osr=%d:async=1:first_pts=0,"
                  "aformat=sample_fmts=fltp:sample_rates=%d:channel_layouts=stereo",
                  kSoundRate, kSoundRate);
  }
  AVFilterGraph* g = path.graph.get();
  int result = avfilter_graph_create_filter(
      &path.in, avfilter_get_by_name(path.picture ? "buffer" : "abuffer"), "in", args, nullptr, g);
  if (result >= 0)
    result = avfilter_graph_create_filter(
        &path.out, avfilter_get_by_name(path.picture ? "buffersink" : "abuffersink"), "out",
        nullptr, nullptr, g);
  if (result < 0) {
    // path.in also marks a graph as ready for Filter, Close and Finish, so a failed one must not
    // leave it set. The filter itself belongs to the graph.
    path.in = nullptr;
    return Fail(kEncoderRefused, what, result);
  }
  // The names look swapped because the lists are seen from the filters that already exist: the
  // source's open output feeds the "in" of the parsed text, and the sink's open input takes its
  // "out".
  AVFilterInOut* outputs = avfilter_inout_alloc();
  AVFilterInOut* inputs = avfilter_inout_alloc();
  if (outputs && inputs) {
    outputs->name = av_strdup("in");
    outputs->filter_ctx = path.in;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = path.out;
    result = avfilter_graph_parse_ptr(g, graph, &inputs, &outputs, nullptr);
  } else {
    result = AVERROR(ENOMEM);
  }
  // Parsing leaves in the lists what it did not link; freeing accepts null, so this also covers a
  // failed allocation.
  avfilter_inout_free(&inputs);
  avfilter_inout_free(&outputs);
  if (result >= 0) result = avfilter_graph_config(g, nullptr);
  if (result < 0) {
    path.in = nullptr;
    return Fail(kEncoderRefused, what, result);
  }
  // Has the sink hand out the sound in pieces of 1536 samples; only the last can be shorter.
  if (!path.picture) av_buffersink_set_frame_size(path.out, kSoundFrame);
  return kOk;
}

// EAGAIN means that the graph needs more input, and the end of file comes once Close has ended it.
// Neither is a failure.
int32_t Conversion::Drain(Path& path) {
  FramePtr frame(av_frame_alloc());
  if (!frame) return Fail(kEncoderRefused, "out of memory");
  for (;;) {
    const int got = av_buffersink_get_frame(path.out, frame.get());
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return kOk;
    if (got < 0) return Fail(kEncoderRefused, Unconvertible(path.picture), got);
    const int32_t encoded = path.picture ? EncodePicture(frame.get()) : EncodeSound(frame.get());
    av_frame_unref(frame.get());
    if (encoded != kOk) return encoded;
  }
}

int32_t Conversion::EncodePicture(AVFrame* frame) {
  // The encoder chooses the picture types itself.
  frame->pict_type = AV_PICTURE_TYPE_NONE;
  const AVRational base = av_buffersink_get_time_base(picture_.out);
  // From the sink's unit to picture numbers.
  frame->pts = av_rescale_q(frame->pts, base, picture_.encoder->time_base);
  // The time at which this picture ends: number 249 at 25 a second gives 250 / 25 = 10 seconds.
  // Progress and silence both go by it.
  reached_ =
      std::max(reached_, static_cast<double>(frame->pts + 1) * av_q2d(picture_.encoder->time_base));
  if (const int32_t sent = Send(picture_, frame); sent != kOk) return sent;
  // A source without sound gets silence beside its picture.
  return sound_.index < 0 ? Silence(reached_) : kOk;
}

int32_t Conversion::EncodeSound(AVFrame* frame) {
  // Declared out here because frame points into it until Send returns.
  FramePtr padded;
  // The last frame is filled up with silence: AC-3 has frames of one size only.
  if (frame->nb_samples < kSoundFrame) {
    padded.reset(av_frame_alloc());
    if (!padded) return Fail(kEncoderRefused, "out of memory");
    // Size, format, rate and layout come before av_frame_get_buffer, which works out the memory
    // from them.
    padded->nb_samples = kSoundFrame;
    padded->format = AV_SAMPLE_FMT_FLTP;
    padded->sample_rate = kSoundRate;
    if (av_channel_layout_copy(&padded->ch_layout, &sound_.encoder->ch_layout) < 0 ||
        av_frame_get_buffer(padded.get(), 0) < 0)
      return Fail(kEncoderRefused, "out of memory");
    av_samples_set_silence(padded->extended_data, 0, kSoundFrame, 2, AV_SAMPLE_FMT_FLTP);
    if (frame->nb_samples > 0)
      av_samples_copy(padded->extended_data, frame->extended_data, 0, 0, frame->nb_samples, 2,
                      AV_SAMPLE_FMT_FLTP);
    frame = padded.get();
  }
  // The sound is continuous from the start (the graph made it so): its samples are its clock.
  frame->pts = samples_;
  // Counts the padding too, since frame may by now be the padded one, so timestamps run 0, 1536,
  // 3072 without a gap.
  samples_ += frame->nb_samples;
  return Send(sound_, frame);
}

// Works in whole frames and so may pass the mark a little: 10 seconds need 312.5 frames, and the
// 313 sent last 10.016 seconds. Called after each picture, it keeps both streams advancing
// together, so the muxer has little to hold back while it interleaves them.
int32_t Conversion::Silence(double until) {
  while (static_cast<double>(samples_) / kSoundRate < until) {
    FramePtr frame(av_frame_alloc());
    if (!frame) return Fail(kEncoderRefused, "out of memory");
    frame->nb_samples = 0;  // filled up to a whole frame of silence
    frame->format = AV_SAMPLE_FMT_FLTP;
    if (const int32_t encoded = EncodeSound(frame.get()); encoded != kOk) return encoded;
  }
  return kOk;
}

// A null frame flushes the encoder, which takes no further frames after that.
int32_t Conversion::Send(Path& path, const AVFrame* frame) {
  AVCodecContext* encoder = path.encoder.get();
  if (const int sent = avcodec_send_frame(encoder, frame); sent < 0)
    return Fail(kEncoderRefused, encoder->codec->name, sent);
  for (;;) {
    // This is the same packet that Run reads into. Reusing it is possible because the decoder took
    // its own reference before any frame got here, and this call drops the old contents first.
    const int received = avcodec_receive_packet(encoder, packet_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return kOk;
    if (received < 0) return Fail(kEncoderRefused, encoder->codec->name, received);
    packet_->stream_index = path.stream->index;
    // Picture 1 at 25 a second becomes 3600 in a base of 1/90000.
    av_packet_rescale_ts(packet_.get(), encoder->time_base, path.stream->time_base);
    const int written = av_interleaved_write_frame(muxer_, packet_.get());
    av_packet_unref(packet_.get());
    if (written < 0) return Fail(kWriteFailed, "", written);
  }
}

// Empties decoder and graph, but not the encoder: Finish does that once no more frames can come.
int32_t Conversion::Close(Path& path) {
  if (path.index < 0) return kOk;
  if (const int32_t flushed = Decode(path, nullptr); flushed != kOk) return flushed;
  // No frame was ever decoded, so there is no graph to end.
  if (!path.in) return kOk;
  // The end of the stream, so that its last frame keeps its length.
  if (const int closed = av_buffersrc_close(path.in, path.end, AV_BUFFERSRC_FLAG_PUSH); closed < 0)
    return Fail(kEncoderRefused, Unconvertible(path.picture), closed);
  return Drain(path);
}

int32_t Conversion::Finish() {
  // The picture goes first, because its last frames settle reached_, up to which silence may still
  // be needed.
  if (const int32_t closed = Close(picture_); closed != kOk) return closed;
  if (!picture_.in) return Fail(kUnreadable, "no picture of its video could be decoded");
  if (const int32_t closed = Close(sound_); closed != kOk) return closed;
  // Sound that never gave a frame is silence as long as the picture.
  if (!sound_.in) {
    if (const int32_t silent = Silence(reached_); silent != kOk) return silent;
  }
  if (const int32_t sent = Send(picture_, nullptr); sent != kOk) return sent;
  if (const int32_t sent = Send(sound_, nullptr); sent != kOk) return sent;
  // The last chance to cancel; the file is still removed then, as finished_ is not yet set.
  if (const int32_t reported = Report(100); reported != kOk) return reported;
  if (const int written = av_write_trailer(muxer_); written < 0)
    return Fail(kWriteFailed, "the stream's end", written);
  // A write that failed on its way to the file shows in the context's error, or in the close.
  if (muxer_->pb->error < 0) return Fail(kWriteFailed, "", muxer_->pb->error);
  if (const int closed = avio_closep(&muxer_->pb); closed < 0)
    return Fail(kWriteFailed, "", closed);
  // Set last, so that a failure in any step above leaves the file to the destructor to remove.
  finished_ = true;
  return kOk;
}

}  // namespace quillmere_video
