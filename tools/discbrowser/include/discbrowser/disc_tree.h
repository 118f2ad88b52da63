#pragma once
// What one session of a disc or an image holds, read once when the session is opened: every
// folder with its entries, each entry bound to its full path in the session. The browser's
// tree and list are built from it and find folders by that path alone, never by a name, so
// that two folders of the same name, or names that differ only in case, stay apart.
#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "framework/sdk/sdk_types.h"

namespace discbrowser {

// A disc path: "\" for the root, else "\" and the names joined by "\" ("\DOCS\2019"). The
// engine reads folders by this path.
inline const QString kRootPath = QStringLiteral("\\");
QString ChildPath(const QString& folder, const QString& name);
// The folder that holds `path`; the root for the root itself.
QString ParentPath(const QString& path);
// The last name of `path`; empty for the root.
QString LastName(const QString& path);

struct DiscEntry {
  QString name;
  QString path;    // the entry's disc path
  QString origin;  // where the engine says the entry comes from; may be empty
  bool folder = false;
  // A file's size; a folder's is the sum of the sizes of every file below it.
  int64_t size = 0;
  QDateTime modified;  // invalid when the entry has no date that reads
  // The engine could not read the entry whole: a file whose entry did not read (its size and
  // date are not its own), a folder of which some or all did not.
  bool unreadable = false;
};

struct DiscFolder {
  // False when the engine could not list the folder, or could read only part of it: it is
  // shown as unreadable, with what did read, not as empty or whole.
  bool readable = true;
  std::vector<DiscEntry> entries;  // in the engine's order
};

// Folders deeper than this are not listed: a damaged file system can nest without end.
inline constexpr int kMaxFolderDepth = 128;

class DiscTree {
 public:
  // The folder at `path`; nullptr when the session has none there.
  const DiscFolder* Folder(const QString& path) const;
  // The folders below `path` (their disc paths), in the engine's order.
  std::vector<QString> Subfolders(const QString& path) const;
  bool Empty() const { return folders_.empty(); }

  // Lists a folder of the session: false when it cannot be read.
  using Lister =
      std::function<bool(const QString& path, std::vector<framework::sdk::TFileEntry>& entries)>;
  // Reads the whole tree from the root, depth first, and sums the folder sizes. A folder that
  // the same disc address was already read for (a loop in a damaged file system) and one
  // deeper than kMaxFolderDepth are kept as entries but not listed. `stop` ends the reading
  // early; the tree then holds what was read.
  static DiscTree Read(const Lister& list, const std::atomic<bool>* stop = nullptr);

 private:
  std::map<QString, DiscFolder> folders_;
};

}  // namespace discbrowser
