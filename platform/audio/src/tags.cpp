// The artist and title tags of an audio file, as its container gives them to the media
// libraries, which name them alike across containers ("artist", "title").
#include "tags.h"

#include <cstring>

namespace quillmere_audio {
namespace {

// Containers such as Ogg keep their comments with the stream, the others with the file.
const char* TagOf(const AVFormatContext& input, const char* key) {
  if (const AVDictionaryEntry* entry = av_dict_get(input.metadata, key, nullptr, 0)) {
    return entry->value;
  }
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    const AVStream& stream = *input.streams[i];
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
    if (const AVDictionaryEntry* entry = av_dict_get(stream.metadata, key, nullptr, 0)) {
      return entry->value;
    }
  }
  return nullptr;
}

}  // namespace

void CopyCut(const char* text, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  size_t length = text ? std::strlen(text) : 0;
  if (length >= size) {
    length = size - 1;
    // Never half a character: back off over continuation bytes to the start of the one cut.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  if (length > 0) std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

int32_t ReadTags(const char* path, char* artist, size_t artistSize, char* title, size_t titleSize) {
  CopyCut(nullptr, artist, artistSize);
  CopyCut(nullptr, title, titleSize);
  int32_t status = platform::audio::kOk;
  const InputPtr input = OpenAudioInput(path, &status);
  if (!input) return status;
  CopyCut(TagOf(*input, "artist"), artist, artistSize);
  CopyCut(TagOf(*input, "title"), title, titleSize);
  return platform::audio::kOk;
}

}  // namespace quillmere_audio
