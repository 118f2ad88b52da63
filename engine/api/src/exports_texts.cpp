// Texts and language: answered by the engine's LanguageManager, without the engine lock, so
// that texts can be asked for while a job runs and from inside callbacks.
#include <algorithm>

#include "api/frame.h"

namespace {

constexpr size_t kLanguageNameUnits = 50;
constexpr size_t kLanguagePathUnits = 260;

// GetText without an engine still leaves the caller an empty answer.
VxResult NoEngineText(vx_char* buffer, int32_t* length) {
  if (length) {
    if (buffer && *length > 0) buffer[0] = u'\0';
    *length = 0;
  }
  return VX_NOT_ALLOWED;
}

// Both or neither: a name or path that does not fit its buffer is refused, not cut.
VxResult CopyLanguage(NewSDK::Pravik& engine, vx_char* name, vx_char* path) {
  vx_char* nameOut = &api::Required(name);
  vx_char* pathOut = &api::Required(path);
  KWideString language, file;
  engine.Texts().GetLanguage(language, file);
  if (language.size() >= kLanguageNameUnits || file.size() >= kLanguagePathUnits) {
    nameOut[0] = pathOut[0] = u'\0';
    return VX_BUFFER_TOO_SMALL;
  }
  *std::copy(language.str().begin(), language.str().end(), nameOut) = u'\0';
  *std::copy(file.str().begin(), file.str().end(), pathOut) = u'\0';
  return VX_OK;
}

}  // namespace

VX_API VxResult GetText(int32_t code, vx_char* buffer, int32_t* length) {
  if (!NewSDK::GetEngineInstance()) return NoEngineText(buffer, length);
  return api::Unlocked([&](NewSDK::Pravik& e) { return e.Texts().GetText(code, buffer, length); });
}

VX_API VxResult SetLanguage(const vx_char* language, const vx_char* file) {
  return api::Unlocked([&](NewSDK::Pravik& e) {
    return e.Texts().SetLanguage(api::Text(language), api::Text(file));
  });
}

VX_API VxResult GetLanguage(vx_char* language, vx_char* path) {
  return api::Unlocked([&](NewSDK::Pravik& e) { return CopyLanguage(e, language, path); });
}
