#pragma once
// Audio files as CD audio, through the audio module (jobs/audio_library.h): the decoder that
// the audio readers use, and the file-level operations behind the exports that time, play and
// stop a file and load decoder plug-ins.
//
// Decoded data is always 44,100 Hz stereo 16-bit PCM (little-endian, interleaved), whatever
// the file's own rate and channels: a file of another rate is converted, never burned at the
// wrong speed. Lossless CD-format input comes out bit for bit.
#include <cstdint>
#include <memory>

#include "core/wide_string.h"

class CallBacks;

namespace gBassLib {

// Used in this order: SetFileName, Open, Start, any number of Read, then Stop and Close.
class BDecoder {
 public:
  virtual ~BDecoder() = default;

  // Opens the named file for decoding; `blockSize` is the most one Read asks for, over 32.
  // False when the audio library is missing or the file cannot be decoded.
  virtual bool Open(uint64_t blockSize) = 0;
  // A host path (KWideString::FromHost form). Only that local file is opened.
  virtual const KWideString& SetFileName(const KWideString& path) = 0;
  // Starts the worker that frees the decoding stream once the decoder is stopped.
  virtual bool Start() = 0;
  // Up to `size` bytes (at most 32 x the block size): true with `got` > 0, the rest of the
  // caller's `size` bytes zero-filled; false at the end and after a failure, `got` untouched.
  virtual bool Read(void* buffer, uint64_t size, uint64_t& got) = 0;
  // Returns once the decoding stream has been freed.
  virtual bool Stop() = 0;
  virtual void Close() = 0;

  // The last Read that returned false did so because the file could not be decoded any
  // further, not because it ended: what was read is not the whole file.
  virtual bool HasFailed() const = 0;
};

// A new decoder for `callbacks` (kept for the caller; may be null).
std::unique_ptr<BDecoder> CreateDecoder(CallBacks* callbacks);

// The audio library is there, with every entry point.
bool IsLoaded();
// The play length in whole seconds, truncated. Asking for a length ends a file's playback.
bool GetFileLength(const KWideString& path, int64_t& seconds);
// The play length in seconds: the decoded frames over 44,100.
bool GetFileLengthPrecise(const KWideString& path, double& seconds);
// The exact number of 4-byte frames that decoding the file delivers.
bool GetFileFrames(const KWideString& path, uint64_t& frames);
// Loads a decoder plug-in: succeeds for the plug-ins whose decoders are built in, named by
// their file name (any folder, any case); never loads or runs the file.
bool LoadPlugin(const KWideString& path);
// Plays the file on the default sound output, over and over until StopPlayback; false at
// once when the file does not decode or there is no sound output.
bool PlayFile(const KWideString& path);
// Stops the file that plays, if any. Any thread, at any time.
void StopPlayback();

}  // namespace gBassLib
