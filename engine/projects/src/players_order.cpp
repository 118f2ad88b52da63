// The players' order of BDMV and AVCHD discs.
#include "projects/players_order.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Projects {
namespace {

// The components of a node's folder path, upper-cased as the tree compares names.
std::vector<std::u16string> FolderComponents(const FileSys::File& file) {
  // The walk stops at the folder without a parent, so the root's own name is left out and a file
  // directly in the root gives an empty list. Names arrive innermost first, hence the reversal: a
  // file in BDMV/STREAM gives BDMV, STREAM.
  std::vector<std::u16string> components;
  for (const FileSys::Directory* folder = file.GetParent(); folder && folder->GetParent();
       folder = folder->GetParent()) {
    components.push_back(folder->GetName().ToUpper().str());
  }
  std::reverse(components.begin(), components.end());
  return components;
}

// The full path's components as written, for the backup copies' order.
std::vector<std::u16string> PathComponents(const FileSys::File& file) {
  std::vector<std::u16string> components{file.GetName().str()};
  for (const FileSys::Directory* folder = file.GetParent(); folder && folder->GetParent();
       folder = folder->GetParent()) {
    components.push_back(folder->GetName().str());
  }
  std::reverse(components.begin(), components.end());
  return components;
}

// Where a file's folder puts it in the players' order.
enum class Group { Index, Clips, Other, Backup };

Group GroupOf(const std::vector<std::u16string>& folder) {
  // The names are already in upper case here. A file in BDMV/STREAM is a clip, but one in a folder
  // below STREAM has three components and falls to Other, while BACKUP takes files at every depth.
  if (folder.empty() || folder[0] != u"BDMV") return Group::Other;
  if (folder.size() == 1) return Group::Index;
  if (folder[1] == u"BACKUP") return Group::Backup;
  if (folder.size() == 2 && (folder[1] == u"CLIPINF" || folder[1] == u"STREAM")) {
    return Group::Clips;
  }
  return Group::Other;
}

bool IsBlurayRoot(const FileSys::FSObject& node) {
  if (node.IsFile()) return false;
  const KWideString name = node.GetName().ToUpper();
  return name.str() == u"BDMV" || name.str() == u"BDAV";
}

}  // namespace

bool BlurayFileBefore(const FileSys::File& a, const FileSys::File& b) {
  const Group first = GroupOf(FolderComponents(a));
  const Group second = GroupOf(FolderComponents(b));
  // Groups sort in the order their enumerators are declared, so moving one there changes the order
  // of files.
  if (first != second) return first < second;
  switch (first) {
    case Group::Index:
    case Group::Clips:
      // Only file names count, so the two clip folders interleave: 00001.clpi, 00001.m2ts,
      // 00002.clpi.
      return a.GetName().str() < b.GetName().str();
    case Group::Backup:
      return PathComponents(a) < PathComponents(b);
    case Group::Other:
      break;
  }
  // Two files of Other are equal in this order; their sequence is left to the sort that uses it.
  return false;
}

std::unique_ptr<FileSys::Directory> PlayersTree(const FileSys::Directory& root) {
  // Ownership moves from the clone's pointer to one of type Directory. The sort then works on the
  // copy and leaves the caller's tree alone.
  std::unique_ptr<FileSys::Directory> tree(root.Clone().release()->AsDirectory());
  tree->Sort([](const FileSys::FSObject& a, const FileSys::FSObject& b) {
    const bool first = IsBlurayRoot(a);
    // Decides only when exactly one of the two is such a folder; otherwise both go by name.
    if (first != IsBlurayRoot(b)) return first;
    return a.GetName().ToUpper().str() < b.GetName().ToUpper().str();
  });
  return tree;
}

}  // namespace Projects
