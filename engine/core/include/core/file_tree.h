#pragma once
// FileTree: one tree of nodes and the path-level operations behind the file and folder
// exports. It resolves tree paths ("\\docs\\a.txt", case ignored), checks names, and hands the
// change itself to the project through virtual operations that the project kinds implement;
// a tree on its own supports none of them.
#include <cstdint>
#include <memory>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "vxdata.h"

namespace FileSys {

// What a tree and the projects built on it report while a compilation changes, at once on the
// thread that changes it. The engine's callback dispatcher implements it.
class ITreeEvents {
 public:
  virtual ~ITreeEvents() = default;
  // `time` in seconds since 1970 UTC, `size` in bytes.
  virtual void OnAddFile(const KWideString& fullPath, const KWideString& jolietName,
                         const KWideString& isoName, const KWideString& udfName, int64_t time,
                         int64_t size) = 0;
  virtual void OnCreateDir(const KWideString& fullName, const KWideString& jolietName,
                           const KWideString& isoName, const KWideString& udfName) = 0;
  virtual void OnRemoveFile(const KWideString& fullPath, const KWideString& destinationPath,
                            const KWideString& file) = 0;
};

class FileTree {
 public:
  using Position = FSObject::Position;

  // `events` is not owned and may be null.
  explicit FileTree(ITreeEvents* events);
  virtual ~FileTree();
  FileTree(const FileTree&) = delete;
  FileTree& operator=(const FileTree&) = delete;

  Directory& GetRoot() { return *root_; }
  const Directory& GetRoot() const { return *root_; }
  // Deletes the current root and takes this one (a project adopting the tree of an imported
  // session); null gives an empty root.
  void SetRoot(std::unique_ptr<Directory> root);
  ITreeEvents* GetEvents() const { return events_; }

  // ---- What a project does to its tree. Folders are nodes of this tree; a position is one of
  // their children's. Source paths are host paths. Unless a project kind supports an
  // operation, it answers VX_NOT_FOR_BURNER; ClearAll empties the root (its name, times and
  // attribute bits stay) and answers VX_OK.
  virtual int32_t ClearAll();
  virtual int32_t AddDir(Directory& folder, const KWideString& sourceFolder,
                         const KWideString& mask, int32_t attributeFilter, bool recursive,
                         int32_t savePath);
  virtual int32_t CreateDir(Directory& folder, const KWideString& name);
  virtual int32_t RemoveDir(Directory& folder, Position position);
  virtual int32_t RenameDir(Directory& oldFolder, Position position, Directory& newFolder,
                            const KWideString& newName);
  virtual int32_t AddFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                          int32_t savePath);
  virtual int32_t AddFileEx(Directory& folder, const KWideString& sourcePath,
                            const KWideString& name, int32_t savePath, int64_t offset,
                            int64_t length);
  virtual int32_t RemoveFile(Directory& folder, Position position);
  virtual int32_t RenameFile(Directory& oldFolder, Position position, Directory& newFolder,
                             const KWideString& newName);
  // Takes the attribute only when it answers VX_OK.
  virtual int32_t AddNodeAttribute(FSObject& node, const AttributeKey& key,
                                   std::unique_ptr<IAttribute>&& attribute);
  virtual int32_t SetFileAttr(FSObject& node, int32_t attributes);
  virtual int32_t SetFileTimes(FSObject& node, const FileTimes& times);

  // ---- Path-level operations. Each answers a VX_* code, or the code of the operation above
  // that it reaches.

  // VX_INVALID_DESTINATION_PATH when the destination is no folder.
  int32_t AddDirByPath(const KWideString& sourceFolder, const KWideString& destination,
                       const KWideString& mask, int32_t attributeFilter, bool recursive,
                       int32_t savePath);
  // VX_INVALID_DESTINATION_PATH when the destination is no folder, VX_INVALID_SOURCE_PATH when
  // the source does not exist, VX_INVALID_FILE_NAME for "." or ".." or an empty name. An empty
  // `name` becomes the source's own name.
  int32_t AddFileByPath(const KWideString& sourcePath, const KWideString& destination,
                        const KWideString& name, int32_t savePath);
  int32_t AddFileExByPath(const KWideString& sourcePath, const KWideString& destination,
                          const KWideString& name, int32_t savePath, int64_t offset,
                          int64_t length);
  // VX_OK without a change when the folder has a child of that name already.
  int32_t CreateDirByPath(const KWideString& name, const KWideString& destination);
  // VX_PATH_EXISTS for a folder, else VX_INVALID_DESTINATION_PATH.
  int32_t DirExistsByPath(const KWideString& path) const;
  // Null when the path names nothing or a file.
  Directory* FindDirectoryByPath(const KWideString& path);
  const Directory* FindDirectoryByPath(const KWideString& path) const;
  // VX_INVALID_SOURCE_PATH when nothing has that path, VX_BUFFER_TOO_SMALL when its name or
  // a path does not fit the record.
  int32_t GetFileEntryByPath(const KWideString& path, TFileEntryData& entry) const;
  // Removes whatever the path names, a file as well as a folder.
  int32_t RemoveDirByPath(const KWideString& path);
  // VX_INVALID_FILE_NAME when the folder holds no file of that name. On success the RemoveFile
  // event is raised.
  int32_t RemoveFileByPath(const KWideString& destination, const KWideString& name);
  // Renames and moves: VX_INVALID_DESTINATION_PATH for a bad new name or target folder (a
  // folder's own subtree included), VX_BAD_PARAMETER for an empty new name,
  // VX_INVALID_SOURCE_PATH when the old path names nothing of that kind, VX_INVALID_FILE_NAME
  // for "." or "..", VX_FILE_EXISTS when another folder has that name already.
  int32_t RenameDirByPath(const KWideString& oldPath, const KWideString& newPath);
  int32_t RenameFileByPath(const KWideString& oldPath, const KWideString& newPath);
  // VX_INVALID_SOURCE_PATH when nothing has that path.
  int32_t SetFileAttrByPath(const KWideString& path, int32_t attributes);
  int32_t SetFileTimesByPath(const KWideString& path, const FileTimes& times);
  int32_t SetFileUserParamByPath(const KWideString& path, int64_t value);

 private:
  int32_t PrepareAddFile(const KWideString& sourcePath, const KWideString& destination,
                         KWideString& name, Directory*& folder);
  int32_t RenameByPath(const KWideString& oldPath, const KWideString& newPath, bool file);
  FSObject* FindNormalized(const KWideString& path);

  ITreeEvents* events_;
  std::unique_ptr<Directory> root_;
};

}  // namespace FileSys
