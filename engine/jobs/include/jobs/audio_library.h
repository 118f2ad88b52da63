#pragma once
// The engine's binding of the audio module (platform/audio.h): loaded on first use by its file
// name, every entry point bound by name. A module that is not there, or that lacks one entry
// point, leaves the binding unloaded, and every audio operation then answers that the audio
// library is missing.
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/library.h"

namespace gBassLib {

struct Library {
  std::unique_ptr<platform::Library> module;
  platform::audio::DecoderOpenFn decoderOpen = nullptr;
  platform::audio::DecoderReadFn decoderRead = nullptr;
  platform::audio::DecoderCloseFn decoderClose = nullptr;
  platform::audio::MeasureFn measure = nullptr;
  platform::audio::HasPartFn hasPart = nullptr;
  platform::audio::EncoderOpenFn encoderOpen = nullptr;
  platform::audio::EncoderWriteFn encoderWrite = nullptr;
  platform::audio::EncoderFinishFn encoderFinish = nullptr;
  platform::audio::EncoderCloseFn encoderClose = nullptr;
  platform::audio::PlayerOpenFn playerOpen = nullptr;
  platform::audio::PlayerWriteFn playerWrite = nullptr;
  platform::audio::PlayerDrainFn playerDrain = nullptr;
  platform::audio::PlayerDropFn playerDrop = nullptr;
  platform::audio::PlayerPositionFn playerPosition = nullptr;
  platform::audio::PlayerCloseFn playerClose = nullptr;
  // Every entry point bound.
  bool loaded = false;
  // Why the binding is not loaded, for the log.
  std::string error;

  // Loads `fileName` as platform::Library::Load finds it and binds it; a binding that is not
  // loaded holds no module and no entry point.
  static std::unique_ptr<Library> Bind(const std::string& fileName);
};

// The process's binding of platform::audio::kModule, made once, on the first call from any
// thread, and kept until the process ends (objects of the module may be freed late at exit).
const Library& GetLibrary();

}  // namespace gBassLib
