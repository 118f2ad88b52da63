#pragma once
// What the tools that show the browser have alike around it: the folder an extraction writes
// into, the stored widths of the folder tree and of the list's columns, how their entries'
// dates are made local time, and the engine's cache while they read.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QWidget;

namespace framework {
class Settings;
class TextTable;
}  // namespace framework

namespace discbrowser {

// The engine's cache while a tool that shows the browser reads a disc or an image.
inline constexpr int64_t kReadingCacheBytes = int64_t{1} << 20;

// The folder picker of an extraction: the system's, titled "Select directory" with a "Select"
// button, folders only, opening at the folder chosen last. A cancelled picker chooses nothing
// and keeps the last folder as it was.

class ExtractFolderPicker {
 public:
  // The picker's title and button text into the window's table.
  void AddTexts(framework::TextTable& texts);
  // Shows the picker over `parent`, opening at `start`; the folder chosen, or empty.
  QString Show(QWidget* parent, const QString& start) const;
  // A folder chosen becomes the last one, when it is an existing folder; false otherwise.
  bool Remember(const QString& chosen);
  const QString& Last() const { return last_; }

  const QString& Title() const { return title_; }
  const QString& SelectText() const { return select_; }

 private:
  QString title_ = QStringLiteral("Select directory");
  QString select_ = QStringLiteral("Select");
  QString last_;
};

// Every entry of a disc or an image has its date made local time through the C library, which
// reads the zone file anew for each entry while TZ is unset: 100,000 entries read it 100,000
// times. Naming the system's own zone keeps the same local time and has it read once. Called at
// the start of a tool's main, before any other thread runs.
void ReadTimeZoneOnce();

// The widths a tool keeps of the folder tree and of the list's four columns in its own section
// of the shared settings. Each is taken only where the file holds a usable width (a number above
// zero and below any screen's); otherwise the window's own stays.
struct BrowserLayout {
  std::optional<int> treeWidth;
  std::array<std::optional<int>, 4> columns;

  static BrowserLayout Load(const framework::Settings& settings, const QString& section);
  // The widths that are set; the section's other keys stay as they are.
  void Save(framework::Settings& settings, const QString& section) const;
};

}  // namespace discbrowser
