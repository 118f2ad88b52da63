/*
 * Reads a disc's folders into one flat map from path to entries, going down depth first from the
 * root through a lister that the caller supplies. ChildPath makes the paths, which serve both as
 * map keys and as the entries' own paths, so an entry's path can be handed to Folder directly.
 * Folder sizes are filled in on the way back up.
 */
#include "discbrowser/disc_tree.h"

#include <set>

namespace discbrowser {

using framework::sdk::TFileAttribute;
using framework::sdk::TFileEntry;

// "A" in the root becomes "\A", and "B" in that folder becomes "\A\B".
QString ChildPath(const QString& folder, const QString& name) {
  return (folder == kRootPath ? QString() : folder) + QLatin1Char('\\') + name;
}

// In "\A\B" the last backslash is at 2, which leaves "\A". In "\A" it is at 0, and a path without
// one gives -1: both answer the root.
QString ParentPath(const QString& path) {
  const qsizetype last = path.lastIndexOf(QLatin1Char('\\'));
  return last <= 0 ? kRootPath : path.left(last);
}

QString LastName(const QString& path) {
  if (path == kRootPath) return {};
  return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

const DiscFolder* DiscTree::Folder(const QString& path) const {
  const auto it = folders_.find(path);
  return it == folders_.end() ? nullptr : &it->second;
}

std::vector<QString> DiscTree::Subfolders(const QString& path) const {
  std::vector<QString> paths;
  if (const DiscFolder* folder = Folder(path)) {
    for (const DiscEntry& entry : folder->entries) {
      if (entry.folder) paths.push_back(entry.path);
    }
  }
  return paths;
}

namespace {

struct Reading {
  const DiscTree::Lister& list;
  const std::atomic<bool>* stop;
  std::map<QString, DiscFolder>& folders;
  std::set<int> addresses;  // the disc addresses of the folders read
};

// Lists `path` and everything below it; answers the bytes of every file below it.
int64_t ReadFolder(Reading& reading, const QString& path, int depth) {
  // Entered before the listing, so that a failed one still leaves a folder marked unreadable, and
  // so that the check by path below finds it.
  DiscFolder& folder = reading.folders[path];
  std::vector<TFileEntry> entries;
  if (!reading.list(path, entries)) {
    folder.readable = false;
    return 0;
  }
  std::vector<DiscEntry> listed;
  listed.reserve(entries.size());
  for (const TFileEntry& entry : entries) {
    DiscEntry row;
    row.name = entry.FileName;
    row.path = ChildPath(path, entry.FileName);
    row.origin = entry.FileOrigin;
    row.folder = entry.Attrib.Contains(TFileAttribute::ftDirectory);
    // A negative size counts as 0. A folder starts at 0 and gets its sum once it has been read.
    row.size = row.folder ? 0 : std::max<int64_t>(entry.FileSize, 0);
    row.modified = entry.DateTime;
    row.unreadable = entry.Unreadable;
    listed.push_back(row);
  }
  int64_t total = 0;
  for (size_t i = 0; i < listed.size(); ++i) {
    DiscEntry& row = listed[i];
    if (row.folder) {
      const int address = entries[i].Address;
      // An address met before means that the folders run in a circle, or that two entries share
      // one folder. Address 0 is not compared.
      const bool loop = address != 0 && !reading.addresses.insert(address).second;
      const bool stopped = reading.stop && reading.stop->load();
      // A folder passed over here stays in its parent's list with size 0.
      if (!loop && !stopped && depth < kMaxFolderDepth && !reading.folders.contains(row.path)) {
        row.size = ReadFolder(reading, row.path, depth + 1);
        // Listed, but the engine could not read all of it: what it lists is only a part.
        if (entries[i].Unreadable) reading.folders[row.path].readable = false;
      }
    }
    total += row.size;
  }
  // Written last: reading the sub-folders adds to the map, which keeps `folder` valid.
  folder.entries = std::move(listed);
  return total;
}

}  // namespace

// A stop keeps further folders from being entered but discards nothing: the tree is then partial,
// and the root is listed in either case.
DiscTree DiscTree::Read(const Lister& list, const std::atomic<bool>* stop) {
  DiscTree tree;
  Reading reading{list, stop, tree.folders_, {}};
  ReadFolder(reading, kRootPath, 0);
  return tree;
}

}  // namespace discbrowser
