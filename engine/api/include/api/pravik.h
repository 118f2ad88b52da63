#pragma once
// NewSDK::Pravik: the one engine object of the process, created by Initialize and destroyed
// by DeInitialize. It owns every piece of engine state that outlives one call.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/language_manager.h"
#include "core/wide_string.h"

namespace NewSDK {

class Pravik {
 public:
  Pravik();
  ~Pravik();
  Pravik(const Pravik&) = delete;
  Pravik& operator=(const Pravik&) = delete;

  // The engine lock: recursive, so that one operation may call another.
  std::recursive_mutex& Lock() { return lock_; }
  // A job runs.
  bool IsBusy() const { return false; }

  int32_t Initialize(int32_t interfaceKind, bool imageDevice);
  // Stops everything the engine runs. 1 when it was not initialised.
  int32_t Shutdown();

  void SetForceFlag(bool force) { force_ = force; }

  // The engine's texts and language; used without the engine lock.
  LanguageManager& Texts() { return texts_; }

 private:
  std::recursive_mutex lock_;
  bool initialised_ = false;
  std::atomic<bool> force_{false};
  LanguageManager texts_;
};

// The engine object, or null while the engine is not initialised.
Pravik* GetEngineInstance();

// The process-wide temporary folder; it survives DeInitialize.
KWideString GetTmpPath();
void SetTmpPath(const KWideString& path);

// Whether a host folder holds nothing but a DVD-Video file set.
bool IsValidVideoTsFolder(const KWideString& folder);

// Creates and removes the engine object (Initialize, DeInitialize).
int32_t CreateEngine(int32_t interfaceKind, bool imageDevice);
int32_t DestroyEngine();

}  // namespace NewSDK
