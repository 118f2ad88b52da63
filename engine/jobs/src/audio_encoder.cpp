/*
 * Writes sample data to a compressed audio file through the audio module, with the texts that suit
 * its container. Start opens the encoder and passes the tags along, Write feeds it, and Stop
 * finishes the file and reports whether that worked. The encoder_ handle is the state they share:
 * it is set between a successful Start and Stop.
 */
#include "jobs/audio_encoder.h"

#include "jobs/audio_library.h"

namespace Projects {
namespace {

namespace audio = platform::audio;

// The texts each kind stores, under its container's keys: MP3 as ID3v2 frames, Ogg and Opus
// as Vorbis comments, FLAC as its own comments. AAC files (ADTS streams) hold none.
struct TagSlot {
  // `text` is an index into AudioEncoderTags. The three tables use the same indexes and differ in
  // keys and order: 9 is "date" for MP3 and "YEAR" for FLAC.
  const char* key;
  int text;
};
constexpr TagSlot kMp3Tags[] = {
    {"title", 4}, {"artist", 2}, {"date", 9}, {"comment", 6}, {"genre", 8}};
constexpr TagSlot kOggTags[] = {
    {"title", 4}, {"artist", 2}, {"comment", 6}, {"date", 9}, {"genre", 8}};
constexpr TagSlot kFlacTags[] = {
    {"TITLE", 4}, {"ARTIST", 2}, {"COMMENT", 6}, {"YEAR", 9}, {"GENRE", 8}};

}  // namespace

AudioEncoder::AudioEncoder(const AudioEncoderSettings& settings, AudioEncoderTags tags)
    : settings_(settings), tags_(std::move(tags)) {}

// Closes an encoder that was not stopped, without finishing it; only Stop does that.
AudioEncoder::~AudioEncoder() {
  if (encoder_) gBassLib::GetLibrary().encoderClose(encoder_);
}

bool AudioEncoder::IsAvailable() { return gBassLib::GetLibrary().loaded; }

// Empty texts are left out: with just texts 2 and 9 set, FLAC gets ARTIST and YEAR.
std::vector<AudioEncoder::Tag> AudioEncoder::TagsFor(const AudioEncoderSettings& settings,
                                                     const AudioEncoderTags& tags) {
  std::vector<Tag> out;
  const auto add = [&](const auto& slots) {
    for (const TagSlot& slot : slots)
      if (!tags[slot.text].IsEmpty()) out.push_back({slot.key, tags[slot.text].GetUTF8()});
  };
  switch (static_cast<AudioEncoderKind>(settings.encoderKind)) {
    case AudioEncoderKind::MP3:
      add(kMp3Tags);
      break;
    case AudioEncoderKind::OGG:
    case AudioEncoderKind::OPUS:
      add(kOggTags);
      break;
    case AudioEncoderKind::FLAC:
      add(kFlacTags);
      break;
    default:
      break;
  }
  return out;
}

// Refused while an encoder is open; after Stop the object can be started again.
bool AudioEncoder::Start(const KWideString& path) {
  const gBassLib::Library& library = gBassLib::GetLibrary();
  if (!library.loaded || encoder_ || settings_.encoderKind > 4) return false;
  audio::EncoderSettings settings;
  settings.kind = settings_.encoderKind;
  settings.mode = settings_.bitRateMode;
  settings.bitRate = settings_.bitRate;
  settings.minBitRate = settings_.minBitRate;
  settings.maxBitRate = settings_.maxBitRate;
  settings.quality = settings_.quality;
  // Has to live until encoderOpen returns, since the entries below point into its strings.
  const std::vector<Tag> tags = TagsFor(settings_, tags_);
  std::vector<audio::Tag> entries;
  for (const Tag& tag : tags) entries.push_back({tag.key, tag.value.c_str()});
  int32_t status = audio::kOk;
  encoder_ = library.encoderOpen(path.GetHost().c_str(), &settings, entries.data(), entries.size(),
                                 &status);
  return encoder_ != nullptr;
}

int32_t AudioEncoder::Write(const void* data, uint32_t count) {
  if (!encoder_) return audio::kEncoderError;
  return gBassLib::GetLibrary().encoderWrite(encoder_, static_cast<const uint8_t*>(data), count);
}

// The handle is closed even when finishing fails, so a second Stop answers false.
bool AudioEncoder::Stop() {
  if (!encoder_) return false;
  const gBassLib::Library& library = gBassLib::GetLibrary();
  const bool finished = library.encoderFinish(encoder_) == audio::kOk;
  library.encoderClose(encoder_);
  encoder_ = nullptr;
  return finished;
}

}  // namespace Projects
