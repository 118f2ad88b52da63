/*
 * Loads the engine library and fills a table of typed function pointers from it, all or nothing:
 * the caller gets a fully bound engine, or null with the reason in `failure`.
 */
#include "engine_binding.h"

namespace framework::sdk {

std::unique_ptr<BoundEngine> BindEngine(const std::string& fileName, BindFailure& failure) {
  auto engine = std::make_unique<BoundEngine>();
  engine->library = platform::Library::Load(fileName);
  if (!engine->library) {
    failure = BindFailure::NotLoaded;
    return nullptr;
  }
  bool complete = true;
// A miss does not end the lookups; it only turns `complete` false for good.
#define QUILLMERE_SDK_BIND(name)                                                           \
  engine->call.name = reinterpret_cast<decltype(&::name)>(engine->library->Symbol(#name)); \
  complete = complete && engine->call.name != nullptr;
  QUILLMERE_SDK_EXPORTS(QUILLMERE_SDK_BIND)
#undef QUILLMERE_SDK_BIND
  if (!complete) {
    failure = BindFailure::ExportMissing;
    return nullptr;
  }
  failure = BindFailure::None;
  return engine;
}

}  // namespace framework::sdk
