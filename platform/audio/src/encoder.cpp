/*
 * Encodes CD audio (44,100 Hz stereo 16-bit) into one file through the FFmpeg libraries. Open has
 * Start build the whole chain; audio then runs from Write through Queue, which converts it into a
 * sample FIFO, to EncodeQueued, which cuts codec frames from that FIFO, and to Send, which writes
 * the finished packets to the container. Finish comes last and works once: it empties the
 * resampler, the FIFO and the encoder in that order, then writes the trailer. The first failure in
 * Write or Finish stays in failure_ and answers the calls after it.
 */
#include "encoder.h"

#include <algorithm>
#include <vector>

namespace quillmere_audio {
namespace {

using namespace platform::audio;

struct Format {
  const char* encoder;
  const char* muxer;
};

// The encoder and container of each kind, in EncoderKind order.
constexpr Format kFormats[] = {
    {"libmp3lame", "mp3"}, {"aac", "adts"},  {"libvorbis", "ogg"},
    {"libopus", "ogg"},    {"flac", "flac"},
};

// The rate each encoder runs at: Opus knows only 48 kHz and its fractions.
int EncoderRate(EncoderKind kind) { return kind == EncoderKind::Opus ? 48000 : kSampleRate; }

// Interleaved 16-bit is preferred because it matches the input, then planar 16-bit. An encoder
// with neither, such as FFmpeg's float-only aac, gets the first format it lists, and the resampler
// converts to it.
AVSampleFormat PickSampleFormat(const AVCodec* codec) {
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16) return *f;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16P) return *f;
  return codec->sample_fmts[0];
}

// The rate modes of each kind. Rates come in kbit/s; the encoders count bit/s.
void ApplyMode(AVCodecContext* codec, const EncoderSettings& settings) {
  const auto kind = static_cast<EncoderKind>(settings.kind);
  // Widened before the multiplication, so that a large kbit/s value cannot overflow an int; 320
  // becomes 320,000.
  const int64_t rate = int64_t{settings.bitRate} * 1000;
  const int64_t low = int64_t{settings.minBitRate} * 1000;
  const int64_t high = int64_t{settings.maxBitRate} * 1000;
  const auto mode = static_cast<BitRateMode>(settings.mode);
  // An unknown mode leaves the encoder's defaults in place, and for Opus and FLAC the quality
  // setting is passed over as well.
  if (settings.mode < 0 || settings.mode > 2) return;  // no option at all
  switch (kind) {
    case EncoderKind::Mp3:
      if (mode == BitRateMode::Constant) {
        codec->bit_rate = rate;
      } else if (mode == BitRateMode::Average) {
        codec->bit_rate = rate;
        // The option is private to the LAME wrapper, hence priv_data; with it, bit_rate is the
        // mean to aim at instead of a fixed rate.
        av_opt_set_int(codec->priv_data, "abr", 1, 0);
      } else {
        // The best variable quality (V0); the encoder keeps within its own rate limits.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = 0;
      }
      break;
    case EncoderKind::Aac:
      if (mode == BitRateMode::Constant) {
        codec->bit_rate = rate;
      } else if (mode == BitRateMode::Variable) {
        // Variable levels 1 to 5 (5 the best) over the encoder's quality scale of 0.4 to 2.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        // FFmpeg counts quality in lambda units, 118 to the step: level 5 gives 2.0 * 118 = 236,
        // level 1 gives 47, and a level of 9 is clamped to 5.
        codec->global_quality =
            static_cast<int>(std::clamp(settings.quality, 1, 5) * 0.4 * FF_QP2LAMBDA);
      }
      break;
    case EncoderKind::Vorbis:
      if (mode == BitRateMode::Constant) {
        codec->bit_rate = rate;
      } else if (mode == BitRateMode::Variable) {
        // Managed between the two limits, around their middle.
        codec->bit_rate = (low + high) / 2;
        // Limits of 128 and 192 kbit/s give a nominal 160,000 bit/s held between 128,000 and
        // 192,000.
        codec->rc_min_rate = low;
        codec->rc_max_rate = high;
      }
      break;
    case EncoderKind::Opus:
      // Constant and variable modes share these settings; the quality goes in as the encoder's
      // complexity and does not change the rate.
      if (mode != BitRateMode::Average) {
        codec->bit_rate = rate;
        codec->compression_level = settings.quality;
        av_opt_set(codec->priv_data, "vbr", "constrained", 0);
      }
      break;
    case EncoderKind::Flac:
      // FLAC is lossless, so no rate applies and the quality only trades encoding time for file
      // size.
      codec->compression_level = settings.quality;
      break;
  }
}

}  // namespace

// Sets *status on success and failure alike. When Start fails halfway, the destructor releases
// whatever it had already built.
std::unique_ptr<FileEncoder> FileEncoder::Open(const char* path, const EncoderSettings& settings,
                                               const Tag* tags, size_t tagCount, int32_t* status) {
  QuietLibraries();
  std::unique_ptr<FileEncoder> encoder(new FileEncoder);
  *status = encoder->Start(path, settings, tags, tagCount);
  if (*status != kOk) return nullptr;
  return encoder;
}

// The order matters: options must be set before avcodec_open2, and the stream parameters copied
// after it, when the encoder has filled them in. The file is opened last, so refused settings
// leave an existing file untouched.
int32_t FileEncoder::Start(const char* path, const EncoderSettings& settings, const Tag* tags,
                           size_t tagCount) {
  // The range check also guards the index into the five entries of kFormats.
  if (!path || !*path || settings.kind < 0 || settings.kind > 4) return kInvalidFormat;
  const auto kind = static_cast<EncoderKind>(settings.kind);
  const Format& format = kFormats[settings.kind];
  const AVCodec* codec = avcodec_find_encoder_by_name(format.encoder);
  if (!codec) return kInvalidFormat;
  if (avformat_alloc_output_context2(&output_, nullptr, format.muxer, nullptr) < 0 || !output_)
    return kEncoderError;
  stream_ = avformat_new_stream(output_, nullptr);
  codec_.reset(avcodec_alloc_context3(codec));
  if (!stream_ || !codec_) return kEncoderError;
  codec_->sample_rate = EncoderRate(kind);
  codec_->ch_layout = StereoLayout();
  codec_->sample_fmt = PickSampleFormat(codec);
  // One tick per sample, so timestamps are plain sample counts.
  codec_->time_base = AVRational{1, codec_->sample_rate};
  if (output_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ApplyMode(codec_.get(), settings);
  if (avcodec_open2(codec_.get(), codec, nullptr) < 0) return kInvalidFormat;
  if (avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0) return kEncoderError;
  stream_->time_base = codec_->time_base;
  // Tags are the container's metadata: a text is stored as it stands, whatever it holds.
  for (size_t i = 0; i < tagCount; ++i) {
    // Empty values are left out rather than stored. The others go to both the container and the
    // stream, because Ogg keeps its comments with the stream.
    if (!tags[i].key || !tags[i].value || !*tags[i].value) continue;
    av_dict_set(&output_->metadata, tags[i].key, tags[i].value, 0);
    av_dict_set(&stream_->metadata, tags[i].key, tags[i].value, 0);
  }

  SwrContext* resampler = nullptr;
  AVChannelLayout stereo = StereoLayout();
  // Both sides are stereo, so only the sample format changes, and for Opus also the rate, from
  // 44,100 to 48,000 Hz.
  if (swr_alloc_set_opts2(&resampler, &stereo, codec_->sample_fmt, codec_->sample_rate, &stereo,
                          AV_SAMPLE_FMT_S16, kSampleRate, 0, nullptr) < 0 ||
      !resampler)
    return kEncoderError;
  resampler_.reset(resampler);
  if (swr_init(resampler) < 0) return kEncoderError;
  queue_.reset(av_audio_fifo_alloc(codec_->sample_fmt, kChannels, 1 << 16));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!queue_ || !frame_ || !packet_) return kEncoderError;

  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kOnlyFiles, 0);
  const std::string url = FileUrl(path);
  const int opened = avio_open2(&output_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return kWriteError;
  if (avformat_write_header(output_, nullptr) < 0) return kWriteError;
  headerWritten_ = true;
  return kOk;
}

// The file must be closed first, since freeing the context does not close it. After a complete
// Finish pb is already null. stream_ belongs to the context and needs no release of its own.
FileEncoder::~FileEncoder() {
  if (output_) {
    if (output_->pb) avio_closep(&output_->pb);
    avformat_free_context(output_);
  }
}

// A null frame starts the encoder's flush. Packets are taken until it wants more input (EAGAIN) or
// is fully flushed (EOF), so it has room for the next frame.
int32_t FileEncoder::Send(AVFrame* frame) {
  if (avcodec_send_frame(codec_.get(), frame) < 0) return kEncoderError;
  for (;;) {
    const int received = avcodec_receive_packet(codec_.get(), packet_.get());
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return kOk;
    if (received < 0) return kEncoderError;
    packet_->stream_index = stream_->index;
    // Writing the header may have changed the stream's time base: 44,100 ticks of 1/44,100 become
    // 1,000 in a base of 1/1000.
    av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
    const int written = av_interleaved_write_frame(output_, packet_.get());
    av_packet_unref(packet_.get());
    if (written < 0) return kWriteError;
  }
}

int32_t FileEncoder::EncodeQueued(bool all) {
  // A frame_size of 0 means that the encoder takes frames of any length.
  const int frameSize = codec_->frame_size > 0 ? codec_->frame_size : 4096;
  const bool shortLast = codec_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME ||
                         codec_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
  while (av_audio_fifo_size(queue_.get()) >= frameSize ||
         (all && av_audio_fifo_size(queue_.get()) > 0)) {
    const int samples = std::min(frameSize, av_audio_fifo_size(queue_.get()));
    av_frame_unref(frame_.get());
    // With 500 samples left and a frame size of 1152, an encoder that accepts a short last frame
    // gets 500; another gets 1152, of which 652 are silence.
    frame_->nb_samples = shortLast || samples == frameSize ? samples : frameSize;
    frame_->format = codec_->sample_fmt;
    frame_->sample_rate = codec_->sample_rate;
    if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 ||
        av_frame_get_buffer(frame_.get(), 0) < 0)
      return kEncoderError;
    // A codec without a short last frame gets silence after the end.
    if (samples < frame_->nb_samples)
      av_samples_set_silence(frame_->extended_data, 0, frame_->nb_samples, kChannels,
                             codec_->sample_fmt);
    if (av_audio_fifo_read(queue_.get(), reinterpret_cast<void**>(frame_->extended_data),
                           samples) != samples)
      return kEncoderError;
    frame_->pts = nextPts_;
    nextPts_ += frame_->nb_samples;
    if (const int32_t sent = Send(frame_.get()); sent != kOk) return sent;
  }
  return kOk;
}

// Null data with 0 frames flushes the resampler. room is an upper bound that includes samples it
// still holds, so made may be smaller.
bool FileEncoder::Queue(const uint8_t* data, int frames) {
  const int room = swr_get_out_samples(resampler_.get(), frames);
  if (room < 0) return false;
  if (room == 0) return true;
  uint8_t** converted = nullptr;
  if (av_samples_alloc_array_and_samples(&converted, nullptr, kChannels, room, codec_->sample_fmt,
                                         0) < 0)
    return false;
  const uint8_t* in[1] = {data};
  const int made = swr_convert(resampler_.get(), converted, room, data ? in : nullptr, frames);
  const int queued =
      made > 0 ? av_audio_fifo_write(queue_.get(), reinterpret_cast<void**>(converted), made)
               : made;
  // The planes share one allocation that starts at converted[0]; it goes first, then the array of
  // pointers.
  av_freep(&converted[0]);
  av_freep(&converted);
  return made >= 0 && queued == made;
}

int32_t FileEncoder::Write(const uint8_t* data, size_t size) {
  if (failure_ != kOk) return failure_;
  if (finished_ || (size % kBytesPerFrame) != 0) return kEncoderError;
  // In pieces that the resampler converts in one go.
  constexpr size_t kPiece = 16384;
  while (size > 0) {
    // At 4 bytes a frame, 100,000 bytes are 25,000 frames, handled as 16,384 and then 8,616.
    const int frames = static_cast<int>(std::min(size / kBytesPerFrame, kPiece));
    if (!Queue(data, frames)) return failure_ = kEncoderError;
    data += static_cast<size_t>(frames) * kBytesPerFrame;
    size -= static_cast<size_t>(frames) * kBytesPerFrame;
    if (const int32_t encoded = EncodeQueued(false); encoded != kOk) return failure_ = encoded;
  }
  return kOk;
}

int32_t FileEncoder::Finish() {
  if (finished_) return failure_ != kOk ? failure_ : kEncoderError;
  // Set before any work, so that even a Finish that fails cannot run twice and later writes are
  // refused.
  finished_ = true;
  if (failure_ != kOk) return failure_;
  // What the resampler still holds, then the last frame, then the encoder's own delay.
  if (!Queue(nullptr, 0)) return failure_ = kEncoderError;
  if (const int32_t encoded = EncodeQueued(true); encoded != kOk) return failure_ = encoded;
  if (const int32_t flushed = Send(nullptr); flushed != kOk) return failure_ = flushed;
  if (av_write_trailer(output_) < 0) return failure_ = kWriteError;
  // A write that failed on its way to the file shows in the context's error, or in the close.
  if (output_->pb->error < 0) return failure_ = kWriteError;
  if (avio_closep(&output_->pb) < 0) return failure_ = kWriteError;
  return kOk;
}

}  // namespace quillmere_audio
