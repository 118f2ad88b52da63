#pragma once
// The tags of an audio file, opened as the decoder opens it.
#include "decoder.h"

namespace quillmere_audio {

// As platform::audio::ReadTagsFn.
int32_t ReadTags(const char* path, char* artist, size_t artistSize, char* title, size_t titleSize);

// `text` (null: empty) into `buffer` of `size` bytes with its terminator, cut at a whole UTF-8
// character.
void CopyCut(const char* text, char* buffer, size_t size);

}  // namespace quillmere_audio
