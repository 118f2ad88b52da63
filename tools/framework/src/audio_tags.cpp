#include "framework/audio_tags.h"

#include <memory>
#include <string>

#include "framework/host_paths.h"
#include "platform/audio.h"
#include "platform/library.h"

namespace framework {
namespace {

namespace audio = platform::audio;

// Longer tags are cut: far beyond any CD-Text item.
constexpr size_t kTagBytes = 4096;

struct TagModule {
  std::unique_ptr<platform::Library> module;
  audio::ReadTagsFn readTags = nullptr;
};

// Loaded on first use and kept for the process's life; a module without the entry point is one
// that cannot read tags.
const TagModule& Module() {
  static const TagModule* const loaded = [] {
    auto* bound = new TagModule;
    bound->module = platform::Library::Load(audio::kModule);
    if (bound->module) {
      bound->readTags =
          reinterpret_cast<audio::ReadTagsFn>(bound->module->Symbol(audio::kReadTags));
    }
    return bound;
  }();
  return *loaded;
}

}  // namespace

std::optional<AudioTags> ReadAudioTags(const QString& path) {
  const TagModule& module = Module();
  if (!module.readTags || path.isEmpty()) return std::nullopt;
  const QByteArray hostPath = ToHostPath(path);
  if (hostPath.contains('\0')) return std::nullopt;
  std::string artist(kTagBytes, '\0');
  std::string title(kTagBytes, '\0');
  if (module.readTags(hostPath.constData(), artist.data(), artist.size(), title.data(),
                      title.size()) != audio::kOk) {
    return std::nullopt;
  }
  return AudioTags{QString::fromUtf8(artist.c_str()), QString::fromUtf8(title.c_str())};
}

}  // namespace framework
