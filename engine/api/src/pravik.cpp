#include "api/pravik.h"

#include <memory>

#include "platform/files.h"
#include "vxdata.h"

namespace NewSDK {
namespace {

// Owns the engine: an engine still present when the library unloads is shut down here.
std::unique_ptr<Pravik> gEngineOwner;
std::atomic<Pravik*> gEngine{nullptr};

std::mutex gTmpPathLock;
KWideString gTmpPath;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "VIDEO_TS.IFO|VOB|BUP", or "VTS_nn_n" followed by ".IFO", ".VOB" or ".BUP".
bool IsVideoTsName(const KWideString& name) {
  const KWideString upper = name.ToUpper();
  if (upper == u"VIDEO_TS.IFO" || upper == u"VIDEO_TS.VOB" || upper == u"VIDEO_TS.BUP") {
    return true;
  }
  if (upper.GetLength() != 12 || !upper.StartsWith(u"VTS_")) return false;
  if (!IsDigit(upper[4]) || !IsDigit(upper[5]) || upper[6] != u'_' || !IsDigit(upper[7])) {
    return false;
  }
  const KWideString extension = upper.Mid(8);
  return extension == u".VOB" || extension == u".BUP" || extension == u".IFO";
}

}  // namespace

Pravik::Pravik() = default;

Pravik::~Pravik() {
  std::lock_guard lock(lock_);
  if (initialised_) Shutdown();
}

int32_t Pravik::Initialize(int32_t /*interfaceKind*/, bool /*imageDevice*/) {
  std::lock_guard lock(lock_);
  if (initialised_) return VX_NOT_ALLOWED;
  initialised_ = true;
  return VX_OK;
}

int32_t Pravik::Shutdown() {
  std::lock_guard lock(lock_);
  if (!initialised_) return VX_NOT_ALLOWED;
  initialised_ = false;
  return VX_OK;
}

Pravik* GetEngineInstance() { return gEngine.load(std::memory_order_acquire); }

int32_t CreateEngine(int32_t interfaceKind, bool imageDevice) {
  if (gEngine.load()) return VX_NOT_ALLOWED;
  gEngineOwner = std::make_unique<Pravik>();
  gEngine.store(gEngineOwner.get(), std::memory_order_release);
  return gEngineOwner->Initialize(interfaceKind, imageDevice);
}

int32_t DestroyEngine() {
  Pravik* engine = gEngine.load();
  if (!engine) return VX_NOT_ALLOWED;
  const int32_t result = engine->Shutdown();
  gEngine.store(nullptr, std::memory_order_release);
  gEngineOwner.reset();
  return result;
}

KWideString GetTmpPath() {
  std::lock_guard lock(gTmpPathLock);
  return gTmpPath;
}

void SetTmpPath(const KWideString& path) {
  std::lock_guard lock(gTmpPathLock);
  gTmpPath = path;
}

bool IsValidVideoTsFolder(const KWideString& folder) {
  const auto entries = platform::files::ListFolder(folder.GetHost());
  if (!entries) return false;
  for (const auto& entry : *entries) {
    if (entry.status.kind == platform::files::Kind::Folder) return false;
    if (!IsVideoTsName(KWideString::FromHost(entry.name))) return false;
  }
  return true;
}

}  // namespace NewSDK
