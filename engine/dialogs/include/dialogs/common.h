#pragma once
// What the burn and the erase dialog share besides their frame: the texts both show and the
// scale of their progress bars.
#include <QString>
#include <cstdint>

namespace dialogs {

class EngineLink;

inline constexpr int32_t kWaitingText = 701;    // "Waiting for user interaction."
inline constexpr int32_t kCannotClose = 702;    // "Cannot close dialog"
inline constexpr int32_t kStopFirst = 703;      // "Please stop process first."
inline constexpr int32_t kCompletedText = 709;  // "Process successfully completed."
inline constexpr int32_t kEraserTitle = 730;    // "CD/DVD Eraser"
inline constexpr int32_t kBurnerTitle = 731;    // "CD/DVD Burner"
inline constexpr int32_t kExitText = 737;       // "Exit"
inline constexpr int32_t kMultipleDevicesText = 773;

// The two lines that refuse a close while a job runs.
QString CannotCloseText(const EngineLink& engine);

// The progress bars run from 0 to kProgressMaximum; a job at `percent` fills 30 more than ten
// times it, so that a job just begun shows that it has.
inline constexpr int kProgressMaximum = 1030;
int ProgressValue(double percent);

}  // namespace dialogs
