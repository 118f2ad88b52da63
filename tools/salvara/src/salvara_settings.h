#pragma once
// What the recovery tool keeps of its window besides its place and size (which the window frame
// keeps in the same section): the width of the folder tree and of the list's four columns.
// Each is taken only when the file holds a usable width; otherwise the window's own stays.
#include <QString>
#include <array>
#include <optional>

namespace framework {
class Settings;
}

namespace salvara {

inline constexpr const char* kSettingsSection = "Recovery";

struct RecoveryLayout {
  std::optional<int> treeWidth;
  std::array<std::optional<int>, 4> columnWidths;

  static RecoveryLayout Load(const framework::Settings& settings);
  void Save(framework::Settings& settings) const;
};

}  // namespace salvara
