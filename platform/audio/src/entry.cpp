// The module's entry points: C functions over the decoder, the encoder and the sound output,
// each checked against the type the engine binds it as.
#include <type_traits>

#include "decoder.h"
#include "encoder.h"
#include "player.h"
#include "tags.h"

using namespace platform::audio;

// The handles the engine holds: each owns one object, so deleting the handle releases everything
// beneath it.
struct platform::audio::Decoder {
  std::unique_ptr<quillmere_audio::FileDecoder> file;
};
struct platform::audio::Encoder {
  std::unique_ptr<quillmere_audio::FileEncoder> file;
};
struct platform::audio::Player {
  std::unique_ptr<quillmere_audio::SoundOutput> output;
};

// Compares the function's exact pointer type at compile time, so a changed parameter stops the
// build instead of corrupting a call made through the engine's type.
#define QUILLMERE_AUDIO_ENTRY(name, type) \
  static_assert(std::is_same_v<decltype(&name), type>, #name " differs from " #type)

extern "C" {

// C linkage keeps the name unmangled and default visibility exports it even when the module is
// built with hidden symbols. The caller owns the handle and gives it back to
// QuillmereAudioDecoderClose.
__attribute__((visibility("default"))) Decoder* QuillmereAudioDecoderOpen(const char* path,
                                                                          int32_t* status) {
  int32_t ignored = 0;
  // A caller may pass no status; the local stands in, so the code below can write through the
  // pointer without testing it.
  if (!status) status = &ignored;
  auto file = quillmere_audio::FileDecoder::Open(path, status);
  return file ? new Decoder{std::move(file)} : nullptr;
}

__attribute__((visibility("default"))) int32_t QuillmereAudioDecoderRead(Decoder* decoder,
                                                                         uint8_t* buffer,
                                                                         size_t size, size_t* got) {
  // A null buffer is accepted only together with a size of 0.
  if (!decoder || !got || (!buffer && size > 0)) return kDecodeError;
  return decoder->file->Read(buffer, size, got);
}

__attribute__((visibility("default"))) void QuillmereAudioDecoderClose(Decoder* decoder) {
  delete decoder;
}

// Decodes the whole file to count its frames, so the cost grows with its length. *frames is
// written only when decoding reaches kEnd; on failure it keeps its old value.
__attribute__((visibility("default"))) int32_t QuillmereAudioMeasure(const char* path,
                                                                     uint64_t* frames) {
  if (!frames) return kInvalidFormat;
  int32_t status = kOk;
  const auto file = quillmere_audio::FileDecoder::Open(path, &status);
  if (!file) return status;
  // The exact length is what decoding gives, encoder delays and padding removed.
  std::vector<uint8_t> scratch(1 << 18);
  uint64_t total = 0;
  for (;;) {
    size_t got = 0;
    // The bytes are counted before the status is looked at, so data delivered along with the final
    // status is not lost.
    status = file->Read(scratch.data(), scratch.size(), &got);
    total += got / kBytesPerFrame;
    if (status != kOk) break;
  }
  if (status != kEnd) return status;
  *frames = total;
  return kOk;
}

__attribute__((visibility("default"))) int32_t QuillmereAudioHasPart(const char* name) {
  if (!name) return 0;
  const std::string part = name;
  // Resampling and tags are part of the module itself.
  if (part == "resampler" || part == "tags") return 1;
  // Other names are looked up among FFmpeg's decoders, by the library's own names.
  return avcodec_find_decoder_by_name(part.c_str()) != nullptr ? 1 : 0;
}

// Both buffers are emptied first, so they hold valid strings even on failure. A missing tag still
// gives kOk with an empty string, and long text is cut to fit: "abcd" in a buffer of 4 becomes
// "abc".
__attribute__((visibility("default"))) int32_t QuillmereAudioReadTags(
    const char* path, char* artist, size_t artistSize, char* title, size_t titleSize) {
  return quillmere_audio::ReadTags(path, artist, artistSize, title, titleSize);
}

__attribute__((visibility("default"))) Encoder* QuillmereAudioEncoderOpen(
    const char* path, const EncoderSettings* settings, const Tag* tags, size_t tagCount,
    int32_t* status) {
  int32_t ignored = 0;
  if (!status) status = &ignored;
  // Checked before settings is dereferenced below; null tags are fine when the count is 0.
  if (!settings || (!tags && tagCount > 0)) {
    *status = kInvalidFormat;
    return nullptr;
  }
  auto file = quillmere_audio::FileEncoder::Open(path, *settings, tags, tagCount, status);
  return file ? new Encoder{std::move(file)} : nullptr;
}

__attribute__((visibility("default"))) int32_t QuillmereAudioEncoderWrite(Encoder* encoder,
                                                                          const uint8_t* data,
                                                                          size_t size) {
  if (!encoder || (!data && size > 0)) return kEncoderError;
  return encoder->file->Write(data, size);
}

// Completes the file but does not free the handle; QuillmereAudioEncoderClose is still needed.
__attribute__((visibility("default"))) int32_t QuillmereAudioEncoderFinish(Encoder* encoder) {
  return encoder ? encoder->file->Finish() : kEncoderError;
}

// Closing without a finish leaves the file without its trailer and without the audio still queued.
// A null handle is ignored, as delete allows.
__attribute__((visibility("default"))) void QuillmereAudioEncoderClose(Encoder* encoder) {
  delete encoder;
}

// A null or empty device means "default". bufferFrames sets the latency: 22,050 frames ask for
// 500,000 microseconds, and 0 falls back to 100,000.
__attribute__((visibility("default"))) Player* QuillmereAudioPlayerOpen(const char* device,
                                                                        uint32_t bufferFrames,
                                                                        int32_t* status) {
  int32_t ignored = 0;
  if (!status) status = &ignored;
  auto output = quillmere_audio::SoundOutput::Open(device, bufferFrames, status);
  return output ? new Player{std::move(output)} : nullptr;
}

// Blocks until the output has taken the frames, recovering from underruns on the way.
__attribute__((visibility("default"))) int32_t QuillmereAudioPlayerWrite(Player* player,
                                                                         const uint8_t* data,
                                                                         size_t size) {
  if (!player || (!data && size > 0)) return kDeviceError;
  return player->output->Write(data, size);
}

// Waits until what was written has played, then readies the output for more.
__attribute__((visibility("default"))) int32_t QuillmereAudioPlayerDrain(Player* player) {
  return player ? player->output->Drain() : kDeviceError;
}

// Discards what is still queued; the position stays at the frames already played.
__attribute__((visibility("default"))) void QuillmereAudioPlayerDrop(Player* player) {
  if (player) player->output->Drop();
}

// Counts frames played since opening, across drops and drains: 10,000 written with 3,000 still
// queued gives 7,000.
__attribute__((visibility("default"))) uint64_t QuillmereAudioPlayerPosition(Player* player) {
  return player ? player->output->Position() : 0;
}

// Cuts off sound still queued, so drain first to hear the end.
__attribute__((visibility("default"))) void QuillmereAudioPlayerClose(Player* player) {
  delete player;
}

}  // extern "C"

// Each entry point has its line here; a new one needs its own to be checked.
QUILLMERE_AUDIO_ENTRY(QuillmereAudioDecoderOpen, DecoderOpenFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioDecoderRead, DecoderReadFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioDecoderClose, DecoderCloseFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioMeasure, MeasureFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioHasPart, HasPartFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioReadTags, ReadTagsFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioEncoderOpen, EncoderOpenFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioEncoderWrite, EncoderWriteFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioEncoderFinish, EncoderFinishFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioEncoderClose, EncoderCloseFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioPlayerOpen, PlayerOpenFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioPlayerWrite, PlayerWriteFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioPlayerDrain, PlayerDrainFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioPlayerDrop, PlayerDropFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioPlayerPosition, PlayerPositionFn);
QUILLMERE_AUDIO_ENTRY(QuillmereAudioPlayerClose, PlayerCloseFn);
