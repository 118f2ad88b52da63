#pragma once
// The frame that every export goes through: it checks that the engine exists, takes its lock
// where the export touches engine state, and turns every failure into a result code, so that
// nothing is thrown across the library boundary.
#include <algorithm>
#include <cstdint>
#include <new>

#include "api/pravik.h"
#include "core/exception.h"
#include "vxdata.h"

namespace api {

// A boolean argument: only the low byte counts.
inline bool Flag(int32_t value) { return (value & 0xFF) != 0; }

// A required text argument, copied; null is VX_BAD_PARAMETER.
inline KWideString Text(const vx_char* text) {
  if (!text) throw KException(VX_BAD_PARAMETER);
  return KWideString(text);
}

// A required pointer argument; null is VX_BAD_PARAMETER.
template <typename T>
T& Required(T* pointer) {
  if (!pointer) throw KException(VX_BAD_PARAMETER);
  return *pointer;
}

// A text into a caller's buffer of `length` units, for the getters that hand out texts of a
// store: with no buffer, length := the units the text needs with its terminator; a buffer
// shorter than that is VX_NOT_ALLOWED and stays as it was; else the text and its terminator.
// `found` is the fetch's own result, which the answer keeps otherwise.
inline VxResult CopyOutText(VxResult found, const KWideString& text, vx_char* buffer,
                            int32_t& length) {
  const int32_t needed = text.GetLength() + 1;
  if (!buffer) {
    length = needed;
    return found;
  }
  if (length < needed) return VX_NOT_ALLOWED;
  *std::copy(text.str().begin(), text.str().end(), buffer) = u'\0';
  return found;
}

// The device of an index form, and of its DA twin (a required name).
inline NewSDK::DeviceChoice ByIndex(int32_t index) { return NewSDK::DeviceChoice::Index(index); }
inline NewSDK::DeviceChoice ByName(const vx_char* name) {
  return NewSDK::DeviceChoice::Name(Text(name));
}

template <typename F>
VxResult Guarded(F&& body) noexcept {
  try {
    return body();
  } catch (const KException& e) {
    return e.Code();
  } catch (...) {
    return VX_UNKNOWN_ERROR;  // allocation failures and run-time errors alike
  }
}

// With the engine, without its lock: texts, callbacks, the log, the temporary folder.
template <typename F>
VxResult Unlocked(F&& body) noexcept {
  NewSDK::Pravik* engine = NewSDK::GetEngineInstance();
  if (!engine) return VX_NOT_ALLOWED;
  return Guarded([&] { return body(*engine); });
}

// With the engine lock held for the whole call.
template <typename F>
VxResult Locked(F&& body) noexcept {
  NewSDK::Pravik* engine = NewSDK::GetEngineInstance();
  if (!engine) return VX_NOT_ALLOWED;
  return Guarded([&] {
    KScopedLock lock(engine->Lock());
    return body(*engine);
  });
}

// A query that answers a value instead of a result code: `none` without the engine or on
// any failure. Without the engine lock.
template <typename T, typename F>
T Answer(T none, F&& body) noexcept {
  NewSDK::Pravik* engine = NewSDK::GetEngineInstance();
  if (!engine) return none;
  try {
    return body(*engine);
  } catch (...) {
    return none;
  }
}

// Locked, and refused with VX_BUSY_BURNING while a job runs.
template <typename F>
VxResult Idle(F&& body) noexcept {
  return Locked([&](NewSDK::Pravik& engine) {
    if (engine.IsBusy()) return VxResult{VX_BUSY_BURNING};
    return body(engine);
  });
}

}  // namespace api
