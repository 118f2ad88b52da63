// The module's entry point, checked against the type that programs bind it as.
#include <cstdio>
#include <mutex>
#include <new>
#include <type_traits>

#include "conversion.h"

using namespace platform::video;

namespace {

// Text longer than the buffer is cut to messageSize - 1 characters and still terminated; without a
// buffer only the status is returned.
int32_t Answer(int32_t status, const std::string& text, char* message, size_t messageSize) {
  if (message && messageSize > 0) std::snprintf(message, messageSize, "%s", text.c_str());
  return status;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t QuillmereVideoConvert(
    const char* source, const char* output, const Settings* settings, ProgressFn progress,
    void* context, char* message, size_t messageSize) {
  if (message && messageSize > 0) *message = '\0';
  // The null tests come first, as the later ones dereference the pointers. An empty output name is
  // refused here, an empty source is not.
  if (!source || !output || !*output || !settings ||
      (settings->standard != static_cast<int32_t>(Standard::Pal) &&
       settings->standard != static_cast<int32_t>(Standard::Ntsc)) ||
      (settings->aspect != static_cast<int32_t>(Aspect::Wide) &&
       settings->aspect != static_cast<int32_t>(Aspect::Narrow))) {
    return Answer(kInvalidArguments, "invalid arguments", message, messageSize);
  }
  // The libraries report through the results, never on the terminal.
  static std::once_flag quiet;
  // The log level is shared by the whole process, so it is set once, even with concurrent callers.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  try {
    quillmere_video::Conversion conversion(source, output, *settings, progress, context);
    const int32_t status = conversion.Run();
    // The message is copied out before the conversion's destructor runs, which removes an
    // unfinished output before the caller sees the status.
    return Answer(status, conversion.Message(), message, messageSize);
  } catch (const std::bad_alloc&) {
    return Answer(kEncoderRefused, "encoder refused: out of memory", message, messageSize);
  }
}

// C linkage carries no parameter types, so a mismatch would otherwise surface only at run time.
static_assert(std::is_same_v<decltype(&QuillmereVideoConvert), ConvertFn>,
              "QuillmereVideoConvert differs from ConvertFn");
