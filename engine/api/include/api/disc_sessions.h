#pragma once
// NewSDK::DiscSessionHandles: the sessions and folders that callers read through handles. A
// disc session owns the tree a session reader made of it and is tied to the drive and the
// disc it was read from; the project session is the current compilation's own tree, reached
// by path each time, so that a folder removed from the compilation, or a compilation that
// was replaced, leaves a handle that names nothing instead of one that dangles.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "devices/disc_id.h"

namespace Projects {
class IProject;
}

namespace NewSDK {

// The tree a session is read as.
enum class SessionTreeKind : int32_t {
  kISO9660 = 0,
  kJoliet = 1,
  kUDF = 2,
  kBoot = 3,
  kAutomatic = 4,  // UDF, Rock Ridge, Joliet, ISO 9660: the first one found
  kRockRidge = 5,
};

// The kind a file-system selector of OpenDiskSession asks for.
SessionTreeKind KindOfSelector(int32_t fileSystem);

// Where a disc session came from: the drive's name and the disc's identity.
struct DiscOrigin {
  KWideString device;
  std::shared_ptr<const DrvLib::IDiscID> disc;  // null when the disc could not be identified
};

class DiscSessionHandles {
 public:
  using Handle = uint64_t;
  // Reads the tree of the session as `kind` asks; sets `kind` to the tree found. A result code;
  // VX_OK with a null tree when the session holds none of that kind.
  using TreeReader =
      std::function<int32_t(SessionTreeKind& kind, std::unique_ptr<FileSys::Directory>& tree)>;

  DiscSessionHandles() = default;
  DiscSessionHandles(const DiscSessionHandles&) = delete;
  DiscSessionHandles& operator=(const DiscSessionHandles&) = delete;

  // Opens session `number` of the disc of `origin`, or reuses an open one of the same drive,
  // disc, number and kind (automatic takes any). `handle` is 0 when no tree was found.
  int32_t OpenDiscSession(const DiscOrigin& origin, int32_t number, SessionTreeKind kind,
                          const TreeReader& read, Handle& handle);
  // The project's own tree as session 0.
  Handle OpenProjectSession(Projects::IProject& project);
  // Drops one reference; the last one closes the session and every folder of it. A closed
  // session is freed when it is opened again, or by Clear.
  void CloseSession(Handle session);
  // Forgets every session of a project that is about to go.
  void ForgetProject(const Projects::IProject& project);
  void Clear();

  // VX_OK and the folder's handle, or VX_BAD_PARAMETER.
  int32_t OpenDirectory(Handle session, const KWideString& path, Handle& directory);
  void CloseDirectory(Handle directory);
  // The folder of an open directory handle, or null.
  const FileSys::Directory* FindDirectory(Handle directory) const;
  // The root of a session held open or closed (volume information), or null.
  const FileSys::Directory* FindSessionRoot(Handle session) const;
  // The node that `name` names below a session root (with references) or an open folder:
  // VX_OK, VX_BAD_PARAMETER (unknown handle, nothing of that name, or a folder where `wantFile`)
  // or VX_INVALID_PATH (an empty file name where `wantFile`). Without `wantFile` an empty name
  // is the folder itself.
  int32_t Resolve(Handle handle, const KWideString& name, bool wantFile,
                  const FileSys::FSObject*& node) const;
  // The folder that a session root with references or an open folder names, or null.
  const FileSys::Directory* FolderOf(Handle handle) const;

 private:
  struct DirectoryEntry {
    const FileSys::Directory* node = nullptr;  // disc sessions
    std::vector<KWideString> path;             // project sessions: from the root down
    int32_t references = 0;
  };
  struct SessionEntry {
    int32_t number = 0;
    SessionTreeKind kind = SessionTreeKind::kAutomatic;
    int32_t references = 0;
    std::unique_ptr<FileSys::Directory> tree;  // disc sessions
    DiscOrigin origin;
    const Projects::IProject* project = nullptr;  // the project session
    std::map<Handle, DirectoryEntry> directories;
  };

  const FileSys::Directory* Root(const SessionEntry& session) const;
  const FileSys::Directory* Folder(const SessionEntry& session, const DirectoryEntry& entry) const;
  // The session and folder entry of an open folder, or nulls.
  std::pair<const SessionEntry*, const DirectoryEntry*> FindOpen(Handle directory) const;
  Handle Store(SessionEntry entry);

  std::map<Handle, SessionEntry> sessions_;
  Handle next_ = 1;
};

// The components of a folder path: "" "\" and null are the root; case is kept; a leading and
// one trailing "\" are dropped.
std::vector<KWideString> SplitFolderPath(const KWideString& path);

}  // namespace NewSDK
