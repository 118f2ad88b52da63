/*
 * Decodes audio files, measures their length and plays one file in a loop, through the entry
 * points that GetLibrary binds. A CDecoder must be opened before Read can pull data from its
 * source on the caller's thread; its own worker only waits for a stop and frees that source.
 * Playback is separate: PlayFile hands a source and a player to a FilePlayback thread, kept in one
 * global under playbackLock. PlayFile and both length functions end a running playback first,
 * while GetFileFrames leaves it alone. Without the library, opening, measuring and playing answer
 * false.
 */
#include "jobs/audio_decoder.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "core/threads.h"
#include "jobs/audio_library.h"

namespace gBassLib {
namespace {

namespace audio = platform::audio;

struct DecoderCloser {
  void operator()(audio::Decoder* decoder) const { GetLibrary().decoderClose(decoder); }
};
using SourcePtr = std::unique_ptr<audio::Decoder, DecoderCloser>;

struct PlayerCloser {
  void operator()(audio::Player* player) const { GetLibrary().playerClose(player); }
};
using PlayerPtr = std::unique_ptr<audio::Player, PlayerCloser>;

// Null when the library is missing or cannot open the file; a null SourcePtr never calls its
// closer, so callers need only test the pointer.
SourcePtr OpenSource(const KWideString& path) {
  const Library& library = GetLibrary();
  if (!library.loaded) return nullptr;
  int32_t status = audio::kOk;
  return SourcePtr(library.decoderOpen(path.GetHost().c_str(), &status));
}

class CDecoder final : public BDecoder, private KThread {
 public:
  explicit CDecoder(CallBacks* callbacks) : callbacks_(callbacks) {}
  // The worker uses the lock, the condition and the source, so it has to be stopped before these
  // members are destroyed.
  ~CDecoder() override {
    Stop();
    Close();
  }

  bool Open(uint64_t blockSize) override {
    if (!IsLoaded()) return false;
    blockSize_ = blockSize;
    failed_ = false;
    std::lock_guard lock(sourceLock_);
    source_ = OpenSource(path_);
    return source_ != nullptr;
  }

  // Only stores the path; it takes effect at the next Open.
  const KWideString& SetFileName(const KWideString& path) override { return path_ = path; }

  bool Start() override {
    return KThread::Start(KThreadAttributes().SetPriority(KThreadPriority::High));
  }

  // False means that no bytes came, at the end as well as after a failure; HasFailed tells the two
  // apart. `got` is left as it was then.
  bool Read(void* buffer, uint64_t size, uint64_t& got) override {
    if (!source_ || failed_) return false;
    // One call handles at most 32 blocks: with blocks of 2352 bytes, a request for 100000 is cut
    // to 75264, and the buffer beyond that is not touched.
    size = std::min(size, 32 * blockSize_);
    size_t delivered = 0;
    const int32_t status =
        GetLibrary().decoderRead(source_.get(), static_cast<uint8_t*>(buffer), size, &delivered);
    // Bytes delivered along with an error are still handed on; the next Read then answers false
    // until Open clears the flag.
    if (status != audio::kOk && status != audio::kEnd) failed_ = true;
    if (delivered == 0) return false;
    // A short read is padded with zeros up to the capped size, but `got` counts the decoded bytes
    // alone.
    std::memset(static_cast<uint8_t*>(buffer) + delivered, 0, size - delivered);
    got = delivered;
    return true;
  }

  bool Stop() override {
    // Called before sourceLock_ is taken: the stop hook and the worker both need that lock, so
    // holding it here would block them.
    KThread::Stop();
    // Never started: there is no worker to free the stream.
    std::lock_guard lock(sourceLock_);
    source_.reset();
    return true;
  }

  void Close() override {
    std::lock_guard lock(sourceLock_);
    source_.reset();
  }

  bool HasFailed() const override { return failed_; }

 private:
  // The worker only frees the stream, once the decoder is stopped.
  void Run() override {
    {
      std::unique_lock lock(sourceLock_);
      if (!source_) return;
      stopped_.wait(lock, [this] { return IsStopRequested(); });
      source_.reset();
    }
  }
  // Under the lock the notification cannot fall between the worker's check for a stop and its
  // going to sleep, where it would be lost.
  void OnStopRequested() override {
    std::lock_guard lock(sourceLock_);
    stopped_.notify_all();
  }

  CallBacks* callbacks_;
  KWideString path_;
  uint64_t blockSize_ = 0;
  std::mutex sourceLock_;
  std::condition_variable stopped_;
  SourcePtr source_;
  bool failed_ = false;
};

// ---- A file that plays over and over ------------------------------------------------------

class FilePlayback final : private KThread {
 public:
  FilePlayback(KWideString path, SourcePtr source, PlayerPtr player)
      : path_(std::move(path)), source_(std::move(source)), player_(std::move(player)) {}
  // Ends the thread while source_ and player_ still exist, since Run uses both.
  ~FilePlayback() override { KThread::Stop(); }

  bool Begin() { return KThread::Start(); }

 private:
  void Run() override {
    const Library& library = GetLibrary();
    // A tenth of a second at a time, so that a stop is heard at once.
    std::vector<uint8_t> block(4410 * audio::kBytesPerFrame);
    // Whether the present pass through the file has given any data.
    bool any = false;
    while (!IsStopRequested()) {
      size_t got = 0;
      const int32_t status = library.decoderRead(source_.get(), block.data(), block.size(), &got);
      if (got > 0) {
        any = true;
        if (library.playerWrite(player_.get(), block.data(), got) != audio::kOk) break;
      }
      if (status == audio::kOk) continue;
      // The end, or a file that breaks off: from the start again, unless nothing ever played.
      if (!any) break;
      source_ = OpenSource(path_);
      if (!source_) break;
      // Counted anew for each pass, so a file that stops giving data ends the playback instead of
      // being reopened endlessly.
      any = false;
    }
    library.playerDrop(player_.get());
  }

  const KWideString path_;
  SourcePtr source_;
  PlayerPtr player_;
};

std::mutex playbackLock;
std::unique_ptr<FilePlayback> playback;  // guarded by playbackLock

// The plug-ins whose decoders are built into the module, by file name, and the part each
// stands for.
struct PluginPart {
  std::u16string_view fileName;
  const char* part;
};
constexpr std::array kPlugins = {
    PluginPart{u"bassmix.dll", "resampler"}, PluginPart{u"bass_ape.dll", "ape"},
    PluginPart{u"bass_ac3.dll", "ac3"},      PluginPart{u"bassalac.dll", "alac"},
    PluginPart{u"bassflac.dll", "flac"},     PluginPart{u"basswv.dll", "wavpack"},
    PluginPart{u"basswma.dll", "wmav2"},     PluginPart{u"tags.dll", "tags"},
};

// Lowers only the letters A to Z and accepts both kinds of slash: "C:\Audio\BASSFLAC.DLL" becomes
// "bassflac.dll", the form kPlugins is written in.
std::u16string LowerFileName(std::u16string_view path) {
  const auto slash = path.find_last_of(u"/\\");
  std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return name;
}

}  // namespace

std::unique_ptr<BDecoder> CreateDecoder(CallBacks* callbacks) {
  return std::make_unique<CDecoder>(callbacks);
}

bool IsLoaded() { return GetLibrary().loaded; }

// `frames` is set only on success.
bool GetFileFrames(const KWideString& path, uint64_t& frames) {
  const Library& library = GetLibrary();
  if (!library.loaded) return false;
  uint64_t counted = 0;
  if (library.measure(path.GetHost().c_str(), &counted) != audio::kOk) return false;
  frames = counted;
  return true;
}

namespace {

// A length ends a file's playback first, as asking the library for one always has.
bool MeasureStoppingPlayback(const KWideString& path, uint64_t& frames) {
  if (!IsLoaded()) return false;
  StopPlayback();
  return GetFileFrames(path, frames);
}

}  // namespace

bool GetFileLengthPrecise(const KWideString& path, double& seconds) {
  uint64_t frames = 0;
  if (!MeasureStoppingPlayback(path, frames)) return false;
  seconds = static_cast<double>(frames) / audio::kSampleRate;
  return true;
}

// Whole seconds, rounded down: at 44100 frames a second, 110250 frames give 2 here and 2.5 from
// GetFileLengthPrecise.
bool GetFileLength(const KWideString& path, int64_t& seconds) {
  uint64_t frames = 0;
  if (!MeasureStoppingPlayback(path, frames)) return false;
  seconds = static_cast<int64_t>(frames / audio::kSampleRate);
  return true;
}

// Loads no file: the directory is ignored, and the answer is whether the name is in kPlugins and
// the module reports having that part.
bool LoadPlugin(const KWideString& path) {
  const Library& library = GetLibrary();
  if (!library.loaded) return false;
  const std::u16string name = LowerFileName(path);
  const auto plugin = std::find_if(kPlugins.begin(), kPlugins.end(),
                                   [&](const PluginPart& p) { return p.fileName == name; });
  return plugin != kPlugins.end() && library.hasPart(plugin->part) == 1;
}

bool PlayFile(const KWideString& path) {
  StopPlayback();
  const Library& library = GetLibrary();
  if (!library.loaded) return false;
  SourcePtr source = OpenSource(path);
  if (!source) return false;
  int32_t status = audio::kOk;
  // Half a second queued.
  PlayerPtr player(library.playerOpen("default", audio::kSampleRate / 2, &status));
  if (!player) return false;
  // From here the playback owns source and player, so a thread that does not start closes both on
  // return.
  auto started = std::make_unique<FilePlayback>(path, std::move(source), std::move(player));
  if (!started->Begin()) return false;
  // Another PlayFile may have stored its playback since the stop above. That one is moved here and
  // ends after the lock is released, because its destructor waits for a thread.
  std::unique_ptr<FilePlayback> replaced;
  {
    std::lock_guard lock(playbackLock);
    replaced = std::move(playback);
    playback = std::move(started);
  }
  return true;
}

void StopPlayback() {
  // Declared outside the locked block, so its destructor, which stops the thread, runs after the
  // lock is gone. With nothing playing it stays null.
  std::unique_ptr<FilePlayback> stopping;
  {
    std::lock_guard lock(playbackLock);
    stopping = std::move(playback);
  }
  // Joined outside the lock, so that a second stop never waits for the first.
}

}  // namespace gBassLib
