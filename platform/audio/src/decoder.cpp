/*
 * Decodes the best audio stream of a local file with FFmpeg into 16-bit stereo samples at one
 * fixed rate. OpenAudioInput checks the path and opens the container, and Configure prepares the
 * decoder and the resampler. Read then hands out bytes from pending_ and calls Produce when it
 * runs dry; Produce feeds packets to the decoder and passes its frames to Convert, which appends
 * to pending_. A failure sets failed_, which stays set, so later reads report it too.
 */
#include "decoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace quillmere_audio {
namespace {

using namespace platform::audio;

// The containers of the formats the suite reads: WAVE, MP3, Ogg (Vorbis and Opus), FLAC, ASF
// (WMA), ADTS (AAC), MPEG-4 (AAC and ALAC), AC-3, APE and WavPack. Nothing that names other
// files (playlists, segment lists, concatenations) is among them.
constexpr const char* kDemuxers = "wav,mp3,ogg,flac,asf,aac,mov,mp4,m4a,ac3,ape,wv";

// Follows symbolic links, so a link to a regular file passes. Directories, devices and pipes do
// not; opening a pipe could block until something writes to it.
bool IsRegularFile(const char* path) {
  struct stat info {};
  return path && *path && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// Decoded bytes of a stream in one frame, for the mono case below.
constexpr double kMonoToBoth[2] = {1.0, 1.0};

}  // namespace

InputPtr OpenAudioInput(const char* path, int32_t* status) {
  QuietLibraries();
  if (!IsRegularFile(path)) {
    *status = kNotAFile;
    return nullptr;
  }
  // Allocated by hand because the whitelists must be in place before the open call probes the
  // file.
  AVFormatContext* context = avformat_alloc_context();
  if (!context) {
    *status = kDecodeError;
    return nullptr;
  }
  // The context frees these strings along with itself, so it needs copies from FFmpeg's allocator,
  // not the constants.
  context->format_whitelist = av_strdup(kDemuxers);
  context->protocol_whitelist = av_strdup(kOnlyFiles);
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kOnlyFiles, 0);
  const std::string url = FileUrl(path);
  const int opened = avformat_open_input(&context, url.c_str(), nullptr, &options);
  // The open call leaves entries it did not use in the dictionary, so it is freed on success and
  // failure alike.
  av_dict_free(&options);
  if (opened < 0) {  // the context is freed on failure
    *status = kInvalidFormat;
    return nullptr;
  }
  *status = kOk;
  return InputPtr(context);
}

std::unique_ptr<FileDecoder> FileDecoder::Open(const char* path, int32_t* status) {
  InputPtr input = OpenAudioInput(path, status);
  if (!input) return nullptr;
  std::unique_ptr<FileDecoder> decoder(new FileDecoder);
  decoder->input_ = std::move(input);
  if (!decoder->Configure(status)) return nullptr;
  return decoder;
}

// The status starts as kInvalidFormat, so the early returns need not set it; only a failed packet
// or frame allocation changes it to kDecodeError.
bool FileDecoder::Configure(int32_t* status) {
  *status = kInvalidFormat;
  // Reads ahead into the file, since some formats do not give all stream parameters in their
  // header.
  if (avformat_find_stream_info(input_.get(), nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream_ < 0 || !codec) return false;
  // Only the chosen stream is read.
  for (unsigned i = 0; i < input_->nb_streams; ++i)
    if (static_cast<int>(i) != stream_) input_->streams[i]->discard = AVDISCARD_ALL;
  codec_.reset(avcodec_alloc_context3(codec));
  if (!codec_ ||
      avcodec_parameters_to_context(codec_.get(), input_->streams[stream_]->codecpar) < 0 ||
      avcodec_open2(codec_.get(), codec, nullptr) < 0) {
    return false;
  }
  if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) return false;
  AVChannelLayout in{};
  // Some files give only a channel count. The default layout for that count then tells the
  // resampler which speakers are meant, such as left and right for two.
  if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&in, codec_->ch_layout.nb_channels);
  else
    av_channel_layout_copy(&in, &codec_->ch_layout);
  AVChannelLayout out = StereoLayout();
  SwrContext* resampler = nullptr;
  const int made = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, kSampleRate, &in,
                                       codec_->sample_fmt, codec_->sample_rate, 0, nullptr);
  // Saved here because the uninit call resets the layout.
  const int channels = in.nb_channels;
  av_channel_layout_uninit(&in);
  if (made < 0 || !resampler) return false;
  resampler_.reset(resampler);
  // A mono file plays on both speakers at its own level, as a mono source is heard.
  if (channels == 1 && swr_set_matrix(resampler, kMonoToBoth, 1) < 0) return false;
  // Must follow the matrix call, which is refused once the resampler is initialised.
  if (swr_init(resampler) < 0) return false;
  packet_.reset(av_packet_alloc());
  frame_.reset(av_frame_alloc());
  if (!packet_ || !frame_) {
    *status = kDecodeError;
    return false;
  }
  *status = kOk;
  return true;
}

// A null frame flushes what the resampler still holds. The buffer grows by an upper bound and is
// then cut to what was made: with room for 1200 frames and 1100 made, the last 100 go. A failed
// conversion restores the old size.
bool FileDecoder::Convert(const AVFrame* frame) {
  const int inSamples = frame ? frame->nb_samples : 0;
  const int room = swr_get_out_samples(resampler_.get(), inSamples);
  if (room < 0) return false;
  if (room == 0) return true;
  const size_t before = pending_.size();
  pending_.resize(before + static_cast<size_t>(room) * kBytesPerFrame);
  uint8_t* out[1] = {pending_.data() + before};
  const int made =
      swr_convert(resampler_.get(), out, room,
                  frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
  if (made < 0) {
    pending_.resize(before);
    return false;
  }
  pending_.resize(before + static_cast<size_t>(made) * kBytesPerFrame);
  return true;
}

// Returns true after a successful conversion, even one that yielded no samples, and false at the
// end or on failure, which failed_ tells apart. Frames are taken before a packet is sent, so the
// decoder has room for the next one.
bool FileDecoder::Produce() {
  while (!failed_) {
    const int received = avcodec_receive_frame(codec_.get(), frame_.get());
    if (received == 0) {
      const bool converted = Convert(frame_.get());
      av_frame_unref(frame_.get());
      if (!converted) failed_ = true;
      return converted;
    }
    if (received == AVERROR_EOF) {
      decoderDrained_ = true;
      // The first end of stream flushes the resampler and returns true; the call after that ends
      // here.
      if (resamplerDrained_) return false;
      resamplerDrained_ = true;  // what the resampler still holds
      if (!Convert(nullptr)) failed_ = true;
      return !failed_;
    }
    if (received != AVERROR(EAGAIN)) {
      failed_ = true;
      break;
    }
    // The decoder wants input.
    if (inputEnded_) {
      // A null packet starts draining: the decoder gives its remaining frames and then
      // AVERROR_EOF, no longer asking for input.
      if (avcodec_send_packet(codec_.get(), nullptr) < 0) failed_ = true;
      continue;
    }
    const int read = av_read_frame(input_.get(), packet_.get());
    if (read == AVERROR_EOF) {
      inputEnded_ = true;
      continue;
    }
    if (read < 0) {
      failed_ = true;
      break;
    }
    // Discarding is a request that a demuxer may not honour, so packets of other streams can still
    // arrive.
    if (packet_->stream_index == stream_) {
      const int sent = avcodec_send_packet(codec_.get(), packet_.get());
      // A damaged packet is dropped, as players do; anything else ends the stream in failure.
      if (sent < 0 && sent != AVERROR_INVALIDDATA) failed_ = true;
    }
    av_packet_unref(packet_.get());
  }
  return false;
}

int32_t FileDecoder::Read(uint8_t* buffer, size_t size, size_t* got) {
  // Only whole frames are delivered: at four bytes a frame, a size of 1003 becomes 1000.
  size = size / kBytesPerFrame * kBytesPerFrame;
  size_t done = 0;
  while (done < size) {
    if (pendingStart_ == pending_.size()) {
      pending_.clear();
      pendingStart_ = 0;
      if (!Produce()) break;
      // Back to the top, because Produce can succeed and still leave pending_ empty.
      continue;
    }
    const size_t take = std::min(size - done, pending_.size() - pendingStart_);
    std::memcpy(buffer + done, pending_.data() + pendingStart_, take);
    pendingStart_ += take;
    done += take;
  }
  *got = done;
  // Bytes copied before the failure are still counted in got.
  if (failed_) return kDecodeError;
  // A short last read is still kOk; kEnd comes with the next one, which gets nothing. A size below
  // one frame gives kOk with zero bytes, so it does not reveal the end.
  return done > 0 || size == 0 ? kOk : kEnd;
}

}  // namespace quillmere_audio
