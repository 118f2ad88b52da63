#pragma once
// What the image extraction tool keeps in the shared settings besides the window's place: the
// width of the folder tree and of the four list columns, each used only when stored, and the
// shared keep-awake switch, which it only reads.
#include "discbrowser/browser_tool.h"

namespace framework {
class Settings;
}

namespace extrava {

inline constexpr int kListColumns = 4;

struct ExtravaSettings : discbrowser::BrowserLayout {
  bool keepAwake = true;

  static ExtravaSettings Load(const framework::Settings& settings);
  // The tree's and the columns' widths.
  void Save(framework::Settings& settings) const;
};

}  // namespace extrava
