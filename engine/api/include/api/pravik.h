#pragma once
// NewSDK::Pravik: the one engine object of the process, created by Initialize and destroyed
// by DeInitialize. It owns every piece of engine state that outlives one call.
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/callbacks.h"
#include "core/language_manager.h"
#include "core/logger.h"
#include "core/threads.h"
#include "core/wide_string.h"

namespace NewSDK {

class Pravik {
 public:
  Pravik();
  ~Pravik();
  Pravik(const Pravik&) = delete;
  Pravik& operator=(const Pravik&) = delete;

  // The engine lock: recursive, so that one operation may call another.
  KCriticalSection& Lock() { return lock_; }
  // A job runs.
  bool IsBusy() const;

  int32_t Initialize(int32_t interfaceKind, bool imageDevice);
  // Stops everything the engine runs: 1 when it was not initialised, or when called on one of
  // the engine's own threads, which cannot wait for themselves.
  int32_t Shutdown();
  // The caller runs on the callback thread or on the job's thread.
  bool IsEngineThread() const;

  // Runs `job` as the engine's one running job; it holds the engine lock only briefly, at its
  // start and at its end. VX_BUSY_BURNING while another job runs, VX_NOT_ALLOWED when the
  // engine is not initialised, VX_GENERAL_ERROR when its thread could not be made. The
  // engine keeps the job until the next one starts or the engine shuts down, which asks it to
  // stop and joins it.
  int32_t StartJob(std::unique_ptr<KThread> job);

  void SetForceFlag(bool force) { force_ = force; }

  CallBacks& Callbacks() { return callbacks_; }
  // The engine's texts and language; used without the engine lock.
  LanguageManager& Texts() { return callbacks_.Texts(); }
  ILogger& Logger() { return callbacks_.GetLogger(); }

 private:
  mutable KCriticalSection lock_;
  bool initialised_ = false;  // guarded by lock_
  CallBacks callbacks_;
  std::unique_ptr<KThread> job_;  // guarded by lock_
  std::atomic<bool> force_{false};
};

// The engine object, or null while the engine is not initialised.
Pravik* GetEngineInstance();

// The process-wide temporary folder; it survives DeInitialize.
KWideString GetTmpPath();
void SetTmpPath(const KWideString& path);

// Whether a host folder holds nothing but a DVD-Video file set.
bool IsValidVideoTsFolder(const KWideString& folder);

// Creates and removes the engine object (Initialize, DeInitialize). DestroyEngine answers
// VX_NOT_ALLOWED, and leaves the engine in place, when called on one of its own threads.
int32_t CreateEngine(int32_t interfaceKind, bool imageDevice);
int32_t DestroyEngine();

}  // namespace NewSDK
