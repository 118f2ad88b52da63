#pragma once
// The image burning tool's settings in the shared settings file: the burn settings that its
// options dialog edits and stores, the shared switches it only reads, and the window's own
// keys. A value the file holds that cannot be read, or lies outside what the setting takes,
// counts as absent: the setting keeps its default.
#include <cstdint>

namespace framework {
class Settings;
}

namespace imprina {

struct ImprinaSettings {
  // The options dialog's settings.
  bool burnProof = true;
  bool eject = true;
  bool finalize = true;
  bool opc = true;
  bool verify = false;
  bool lowSpeed = false;
  int cacheMB = 128;  // 0 .. kMaxCacheMB
  int copies = 1;     // 1 .. kMaxCopies; never stored: every start burns one copy
  // The shared switches of the launcher.
  bool optimalSpeed = false;
  bool keepAwake = true;
  bool saveLog = true;
  // The window's keys.
  int device = 0;                      // the recorder's place in the list, from 0
  uint32_t discColor = kDefaultColor;  // 0x00BBGGRR

  static constexpr int kMaxCacheMB = 9999;
  static constexpr int kMaxCopies = 99;
  static constexpr uint32_t kDefaultColor = 0x00ABA601;

  static ImprinaSettings Load(const framework::Settings& settings);
  // Writes what the options dialog stores (not the copies).
  void StoreOptions(framework::Settings& settings) const;
  // Writes the window's keys, at close.
  void StoreWindow(framework::Settings& settings) const;

  // The cache in bytes, as the engine's options take it: 64 bits, so that 9999 MB does not
  // overflow on the way.
  int64_t CacheBytes() const { return int64_t{cacheMB} * 1048576; }
};

}  // namespace imprina
