// The handle store of the disc-reading exports.
#include "api/disc_sessions.h"

#include <algorithm>

#include "core/path.h"
#include "projects/project.h"
#include "vxdata.h"

namespace NewSDK {
namespace {

using FileSys::Directory;
using FileSys::FSObject;

// The folder a walk of components from `from` reaches, or null.
const Directory* Walk(const Directory* from, const std::vector<KWideString>& path) {
  // An empty path returns `from` itself. If a component is missing, the test at the top ends the
  // walk on the next round; if the last one is missing, the null is returned below.
  for (const KWideString& component : path) {
    if (!from) return nullptr;
    from = from->FindDirectory(component);
  }
  return from;
}

bool SamePath(const std::vector<KWideString>& a, const std::vector<KWideString>& b) {
  // With both ends given, std::equal also rejects paths of different length, so a folder does not
  // match its parent.
  return std::equal(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const KWideString& x, const KWideString& y) { return x.CompareNoCase(y) == 0; });
}

bool SameDisc(const DiscOrigin& a, const DiscOrigin& b) {
  if (a.device != b.device) return false;
  // A disc that could not be identified is never taken for another one.
  return a.disc && b.disc && a.disc->Equals(*b.disc);
}

}  // namespace

// Several bits may be set, and the order of the tests decides: Joliet together with ISO 9660 gives
// Joliet. With none of these bits set the choice is automatic.
SessionTreeKind KindOfSelector(int32_t fileSystem) {
  if (fileSystem & VX_SESSION_FS_UDF) return SessionTreeKind::kUDF;
  if (fileSystem & VX_SESSION_FS_ROCK_RIDGE) return SessionTreeKind::kRockRidge;
  if (fileSystem & VX_SESSION_FS_JOLIET) return SessionTreeKind::kJoliet;
  if (fileSystem & VX_SESSION_FS_ISO9660) return SessionTreeKind::kISO9660;
  if (fileSystem & VX_SESSION_FS_BOOT) return SessionTreeKind::kBoot;
  return SessionTreeKind::kAutomatic;
}

// "\a\\b\" gives {"a", "b"}; an empty path or a lone "\" gives no components, which the callers
// take as the root.
std::vector<KWideString> SplitFolderPath(const KWideString& path) {
  std::vector<KWideString> components;
  const std::u16string_view text(path.GetWide(), static_cast<size_t>(path.GetLength()));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\\', start);
    if (end == std::u16string_view::npos) end = text.size();
    // A leading, a trailing and a doubled "\" make no component.
    if (end > start) components.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// Folder handles are drawn from the same counter in OpenDirectory, so a session and a folder other
// than its root do not share a number.
DiscSessionHandles::Handle DiscSessionHandles::Store(SessionEntry entry) {
  const Handle handle = next_++;
  sessions_.emplace(handle, std::move(entry));
  return handle;
}

int32_t DiscSessionHandles::OpenDiscSession(const DiscOrigin& origin, int32_t number,
                                            SessionTreeKind kind, const TreeReader& read,
                                            Handle& handle) {
  // Stays 0 on failure, and also when VX_OK is returned because the reader delivered no tree.
  handle = 0;
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    SessionEntry& entry = it->second;
    if (entry.project || entry.number != number || !SameDisc(entry.origin, origin)) continue;
    if (entry.references == 0) {
      // A closed session of this disc is read anew: the disc may have grown meanwhile.
      sessions_.erase(it);
      break;
    }
    // An automatic request accepts whatever kind is open: after a Joliet open it returns the same
    // handle with two references, while a request for UDF goes on to read a tree of its own.
    if (kind == SessionTreeKind::kAutomatic || kind == entry.kind) {
      ++entry.references;
      handle = it->first;
      return VX_OK;
    }
  }
  // Sessions of other discs that nobody holds any more are let go as well.
  std::erase_if(sessions_, [&](const auto& item) {
    // Closed sessions stay in the map until an open on the same device removes them here; those
    // still referenced stay, whichever disc they came from.
    const SessionEntry& entry = item.second;
    return !entry.project && entry.references == 0 && entry.origin.device == origin.device;
  });

  // The reader may replace the kind with the one it found. That one is stored, so a later request
  // for it by name shares the session.
  SessionTreeKind found = kind;
  std::unique_ptr<Directory> tree;
  if (const int32_t result = read(found, tree)) return result;
  if (!tree) return VX_OK;
  SessionEntry entry;
  entry.number = number;
  entry.kind = found;
  entry.references = 1;
  entry.tree = std::move(tree);
  entry.origin = origin;
  handle = Store(std::move(entry));
  return VX_OK;
}

// A project has one session, shared by counting. If it was closed, the entry is dropped and a new
// handle given, so old folder handles do not come back to life. The project is kept as a plain
// pointer; ForgetProject must be called before it goes away.
DiscSessionHandles::Handle DiscSessionHandles::OpenProjectSession(Projects::IProject& project) {
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    SessionEntry& entry = it->second;
    if (entry.project != &project) continue;
    if (entry.references > 0) {
      ++entry.references;
      return it->first;
    }
    sessions_.erase(it);
    break;
  }
  SessionEntry entry;
  entry.project = &project;
  entry.references = 1;
  return Store(std::move(entry));
}

void DiscSessionHandles::CloseSession(Handle session) {
  const auto it = sessions_.find(session);
  // Testing for 0 keeps an extra close from taking the count below zero.
  if (it == sessions_.end() || it->second.references == 0) return;
  SessionEntry& entry = it->second;
  if (--entry.references > 0) return;
  // The last close of the session closes its folders too, however often each was opened.
  for (auto& [handle, directory] : entry.directories) directory.references = 0;
}

// Removes the project's session even while it is still referenced, since its entries would point
// to a project that is gone.
void DiscSessionHandles::ForgetProject(const Projects::IProject& project) {
  std::erase_if(sessions_, [&](const auto& item) { return item.second.project == &project; });
}

void DiscSessionHandles::Clear() { sessions_.clear(); }

const Directory* DiscSessionHandles::Root(const SessionEntry& session) const {
  return session.project ? &session.project->GetRoot() : session.tree.get();
}

const Directory* DiscSessionHandles::Folder(const SessionEntry& session,
                                            const DirectoryEntry& entry) const {
  // A project can change while its folder is open, so the path is walked each time and gives null
  // once the folder is gone. A disc tree is kept as it was read, so its node can be stored.
  return session.project ? Walk(Root(session), entry.path) : entry.node;
}

int32_t DiscSessionHandles::OpenDirectory(Handle session, const KWideString& path,
                                          Handle& directory) {
  const auto it = sessions_.find(session);
  if (it == sessions_.end()) return VX_BAD_PARAMETER;
  SessionEntry& entry = it->second;
  const std::vector<KWideString> components = SplitFolderPath(path);
  const Directory* folder = Walk(Root(entry), components);
  if (!folder) return VX_BAD_PARAMETER;
  // The root's handle is the session's own.
  if (components.empty()) {
    // The root is entered under the session's own handle, so closing that folder lowers this count
    // and not the session's.
    ++entry.directories[session].references;
    if (!entry.project) entry.directories[session].node = folder;
    directory = session;
    return VX_OK;
  }
  for (auto& [handle, known] : entry.directories) {
    // A folder closed down to zero references is still found here, so opening it again returns its
    // earlier handle.
    const bool same = entry.project ? SamePath(known.path, components) : known.node == folder;
    if (same && handle != session) {
      ++known.references;
      directory = handle;
      return VX_OK;
    }
  }
  DirectoryEntry added;
  added.references = 1;
  if (entry.project) {
    added.path = components;
  } else {
    added.node = folder;
  }
  directory = next_++;
  entry.directories.emplace(directory, std::move(added));
  return VX_OK;
}

// The entry stays in the map with its count, so OpenDirectory can find it again. Root handles work
// here too, and an unknown handle is ignored.
void DiscSessionHandles::CloseDirectory(Handle directory) {
  for (auto& [handle, session] : sessions_) {
    const auto it = session.directories.find(directory);
    if (it == session.directories.end()) continue;
    if (it->second.references > 0) --it->second.references;
    return;
  }
}

// Finds open folders only. The pointers lead into the maps and hold until the session or the
// folder entry is erased.
std::pair<const DiscSessionHandles::SessionEntry*, const DiscSessionHandles::DirectoryEntry*>
DiscSessionHandles::FindOpen(Handle directory) const {
  for (const auto& [handle, session] : sessions_) {
    const auto it = session.directories.find(directory);
    if (it != session.directories.end() && it->second.references > 0) {
      return {&session, &it->second};
    }
  }
  return {nullptr, nullptr};
}

const Directory* DiscSessionHandles::FindDirectory(Handle directory) const {
  const auto [session, entry] = FindOpen(directory);
  if (!session) return nullptr;
  return Folder(*session, *entry);
}

// Does not ask for references, unlike FolderOf: a closed session still answers until it is removed
// from the map.
const Directory* DiscSessionHandles::FindSessionRoot(Handle session) const {
  const auto it = sessions_.find(session);
  return it == sessions_.end() ? nullptr : Root(it->second);
}

const Directory* DiscSessionHandles::FolderOf(Handle handle) const {
  // The session is looked up first, so its handle reaches the root even if OpenDirectory was never
  // called for it.
  if (const auto it = sessions_.find(handle); it != sessions_.end() && it->second.references > 0) {
    return Root(it->second);
  }
  return FindDirectory(handle);
}

// For "a\b.txt" the folder "a" is walked from the handle's folder and "b.txt" looked up in it. On
// failure `node` stays null.
int32_t DiscSessionHandles::Resolve(Handle handle, const KWideString& name, bool wantFile,
                                    const FSObject*& node) const {
  node = nullptr;
  const Directory* folder = FolderOf(handle);
  if (!folder) return VX_BAD_PARAMETER;
  KWideString folderPart, fileName;
  KPath(name).SplitKeepSeparator(&folderPart, &fileName);
  // A trailing "\" means the folder itself, so no child is looked up; where a file is wanted, that
  // is an invalid path.
  if (name.EndsWith(u"\\")) fileName = KWideString();
  if (wantFile && fileName.IsEmpty()) return VX_INVALID_PATH;
  folder = Walk(folder, SplitFolderPath(folderPart));
  if (!folder) return VX_BAD_PARAMETER;
  if (fileName.IsEmpty()) {
    node = folder;
    return VX_OK;
  }
  const FSObject* child = folder->FindChild(fileName);
  // With wantFile a folder of that name is refused; without it both files and folders are
  // accepted.
  if (!child || (wantFile && !child->IsFile())) return VX_BAD_PARAMETER;
  node = child;
  return VX_OK;
}

}  // namespace NewSDK
