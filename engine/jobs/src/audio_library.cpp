/*
 * Loads the audio module and binds its functions into one table that the whole process shares.
 * Callers must check `loaded` before using an entry, because a failed load still gives a table,
 * with the reason in `error`.
 */
#include "jobs/audio_library.h"

namespace gBassLib {
namespace {

// Keeps only the first missing name it meets as the error.
template <typename Function>
bool BindEntry(Library& library, Function& slot, const char* name) {
  slot = reinterpret_cast<Function>(library.module->Symbol(name));
  if (!slot && library.error.empty()) library.error = std::string("no entry point ") + name;
  return slot != nullptr;
}

}  // namespace

// Never returns null.
std::unique_ptr<Library> Library::Bind(const std::string& fileName) {
  auto library = std::make_unique<Library>();
  library->module = platform::Library::Load(fileName, &library->error);
  if (!library->module) return library;
  namespace a = platform::audio;
  Library& l = *library;
  // Joined with & rather than &&, so every entry is tried even after one is missing.
  const bool all =
      BindEntry(l, l.decoderOpen, a::kDecoderOpen) & BindEntry(l, l.decoderRead, a::kDecoderRead) &
      BindEntry(l, l.decoderClose, a::kDecoderClose) & BindEntry(l, l.measure, a::kMeasure) &
      BindEntry(l, l.hasPart, a::kHasPart) & BindEntry(l, l.encoderOpen, a::kEncoderOpen) &
      BindEntry(l, l.encoderWrite, a::kEncoderWrite) &
      BindEntry(l, l.encoderFinish, a::kEncoderFinish) &
      BindEntry(l, l.encoderClose, a::kEncoderClose) & BindEntry(l, l.playerOpen, a::kPlayerOpen) &
      BindEntry(l, l.playerWrite, a::kPlayerWrite) & BindEntry(l, l.playerDrain, a::kPlayerDrain) &
      BindEntry(l, l.playerDrop, a::kPlayerDrop) &
      BindEntry(l, l.playerPosition, a::kPlayerPosition) &
      BindEntry(l, l.playerClose, a::kPlayerClose);
  if (!all) {
    // Half a binding is none: nothing of it may be called.
    auto empty = std::make_unique<Library>();
    empty->error = fileName + ": " + library->error;
    return empty;
  }
  library->loaded = true;
  return library;
}

const Library& GetLibrary() {
  // Bound once, on first use, and a failure is not retried. The table is never deleted, so objects
  // destroyed at program exit can still close their handles.
  static const Library* const library = Library::Bind(platform::audio::kModule).release();
  return *library;
}

}  // namespace gBassLib
