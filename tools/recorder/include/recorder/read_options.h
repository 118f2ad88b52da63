#pragma once
// The reading options of the tools that read a whole disc (the disc copy and the copy to an
// image): retrying bad sectors and how often, blanking those that stay unreadable, and, for
// the tools that read into an image, the full capacity, the read cache and the lowest read
// speed. One set of values with its settings keys, what the values ask of the engine, and the
// options page that edits them. A tool names the parts it has; the others are neither shown
// nor stored.
#include <QWidget>
#include <cstdint>
#include <optional>

#include "framework/sdk/sdk_types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

namespace framework {
class Settings;
class TextTable;
}  // namespace framework

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

struct ReadOptions {
  // The retry lists offer 1 to 5 retries; the settings keep the list's index.
  static constexpr int kRetryChoices = 5;
  static constexpr int kMaxCacheMiB = 1024;

  bool retry = true;         // "Retry": the engine's error correction
  int hardwareRetry = 1;     // "HardwareRetry": index, retries = index + 1
  int softwareRetry = 1;     // "SoftwareRetry"
  bool blank = false;        // "Blank": unreadable sectors become blank ones
  bool fullCapacity = true;  // "FullCapacity": the medium's capacity, not its used part
  int cacheMiB = 80;         // "CacheSize": the read cache in MiB, 0 to kMaxCacheMiB
  bool lowestSpeed = false;  // "LowRead"

  bool operator==(const ReadOptions&) const = default;

  // The read cache in bytes, 64-bit: 1024 MiB does not wrap.
  int64_t CacheBytes() const { return int64_t{cacheMiB} * 1024 * 1024; }
  // The error correction as the engine takes it: the counts are the indexes + 1.
  framework::sdk::TReadErrorCorrectionParams Correction() const;
  // The read speed to set in KB/s: 1 (the drive's lowest) or 0 (its highest).
  int ReadSpeed() const { return lowestSpeed ? 1 : 0; }
};

// The parts of the options a tool has beyond the retries and blanking.
struct ReadOptionParts {
  bool fullCapacity = false;
  bool cache = false;
  bool lowestSpeed = false;

  // The copy to an image has them all.
  static constexpr ReadOptionParts All() { return {true, true, true}; }
};

// The options in the shared section; a key that is missing or holds a value out of range (a
// retry index outside 0..4, a cache outside 0..1024) gives the default.
ReadOptions LoadReadOptions(const framework::Settings& settings, ReadOptionParts parts);
// Writes the keys of the parts the tool has; the caller saves the settings.
void StoreReadOptions(framework::Settings& settings, const ReadOptions& options,
                      ReadOptionParts parts);
// Hands the options to the component before a read: the error correction, and with the parts
// the tool has, the read speed of the read device and the cache.
void ApplyReadOptions(framework::sdk::TYarrowkinSDK& sdk, const ReadOptions& options,
                      ReadOptionParts parts);

// The options page: "Retry to read bad sector" with its two retry lists (enabled only while
// it is ticked), "Replace bad sectors with blank sectors", and the tool's further parts.
class ReadOptionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit ReadOptionsPage(ReadOptionParts parts, QWidget* parent = nullptr);

  // The page's captions in `texts`.
  void AddTexts(framework::TextTable& texts);

  void Show(const ReadOptions& options);
  // The values the controls hold, the parts the tool lacks taken from `base`; nothing when a
  // field holds no valid value (an empty or too large cache), which then has the focus.
  std::optional<ReadOptions> Values(const ReadOptions& base) const;
  ReadOptionParts Parts() const { return parts_; }

  // The controls, for the tools' tests; the absent parts' are null.
  QCheckBox* retry;
  QComboBox* hardware;
  QComboBox* software;
  QCheckBox* blank;
  QCheckBox* fullCapacity = nullptr;
  QSpinBox* cache = nullptr;
  QCheckBox* lowestSpeed = nullptr;

 private:
  void RetryToggled();

  ReadOptionParts parts_;
  QLabel* hardwareLabel_;
  QLabel* softwareLabel_;
  QLabel* cacheLabel_ = nullptr;
};

}  // namespace recorder
