#include "core/file_tree.h"

#include "core/local_files.h"
#include "core/path.h"

namespace FileSys {
namespace {

// The text before the last backslash and the text after it; without a backslash the folder is
// empty. Unlike KPath::Split nothing is normalised first: a new path "\sub\" names an empty
// name in the folder sub, not the folder sub in the root.
void SplitAtLastBackslash(const KWideString& path, KWideString& folder, KWideString& name) {
  const int separator = path.ReverseFind(u'\\');
  folder = separator < 0 ? KWideString() : path.Left(separator);
  name = path.Mid(separator + 1);
}

bool IsWithin(const Directory& folder, const FSObject& node) {
  for (const Directory* d = &folder; d; d = d->GetParent()) {
    if (d == &node) return true;
  }
  return false;
}

std::unique_ptr<DirectoryImpl> NewRoot() { return NewDirectory(FileTimes(), kAttributeDirectory); }

}  // namespace

FileTree::FileTree(ITreeEvents* events) : events_(events), root_(NewRoot()) {}

FileTree::~FileTree() = default;

void FileTree::SetRoot(std::unique_ptr<Directory> root) {
  root_ = root ? std::move(root) : NewRoot();
}

// ---- What a project does -------------------------------------------------------------------

int32_t FileTree::ClearAll() {
  root_->Clear();
  return VX_OK;
}

int32_t FileTree::AddDir(Directory&, const KWideString&, const KWideString&, int32_t, bool,
                         int32_t) {
  return VX_NOT_FOR_BURNER;
}

int32_t FileTree::CreateDir(Directory&, const KWideString&) { return VX_NOT_FOR_BURNER; }

int32_t FileTree::RemoveDir(Directory&, Position) { return VX_NOT_FOR_BURNER; }

int32_t FileTree::RenameDir(Directory&, Position, Directory&, const KWideString&) {
  return VX_NOT_FOR_BURNER;
}

int32_t FileTree::AddFile(Directory&, const KWideString&, const KWideString&, int32_t) {
  return VX_NOT_FOR_BURNER;
}

int32_t FileTree::AddFileEx(Directory&, const KWideString&, const KWideString&, int32_t, int64_t,
                            int64_t) {
  return VX_NOT_FOR_BURNER;
}

int32_t FileTree::RemoveFile(Directory&, Position) { return VX_NOT_FOR_BURNER; }

int32_t FileTree::RenameFile(Directory&, Position, Directory&, const KWideString&) {
  return VX_NOT_FOR_BURNER;
}

int32_t FileTree::AddNodeAttribute(FSObject&, const AttributeKey&, std::unique_ptr<IAttribute>&&) {
  return VX_NOT_FOR_BURNER;
}

int32_t FileTree::SetFileAttr(FSObject&, int32_t) { return VX_NOT_FOR_BURNER; }

int32_t FileTree::SetFileTimes(FSObject&, const FileTimes&) { return VX_NOT_FOR_BURNER; }

// ---- Path-level operations -----------------------------------------------------------------

Directory* FileTree::FindDirectoryByPath(const KWideString& path) {
  FSObject* node = root_->FindByPath(path);
  return node ? node->AsDirectory() : nullptr;
}

const Directory* FileTree::FindDirectoryByPath(const KWideString& path) const {
  return const_cast<FileTree*>(this)->FindDirectoryByPath(path);
}

FSObject* FileTree::FindNormalized(const KWideString& path) {
  return root_->FindByPath(KPath(path));
}

int32_t FileTree::AddDirByPath(const KWideString& sourceFolder, const KWideString& destination,
                               const KWideString& mask, int32_t attributeFilter, bool recursive,
                               int32_t savePath) {
  Directory* folder = FindDirectoryByPath(destination);
  if (!folder) return VX_INVALID_DESTINATION_PATH;
  return AddDir(*folder, sourceFolder, mask, attributeFilter, recursive, savePath);
}

int32_t FileTree::PrepareAddFile(const KWideString& sourcePath, const KWideString& destination,
                                 KWideString& name, Directory*& folder) {
  folder = FindDirectoryByPath(destination);
  if (!folder) return VX_INVALID_DESTINATION_PATH;
  if (!PathExists(sourcePath)) return VX_INVALID_SOURCE_PATH;
  if (name.IsEmpty()) name = ExtractFileName(sourcePath);
  // A source path that ends in "/" leaves no name, and a child without one cannot be found.
  if (name.IsEmpty() || IsDotName(name)) return VX_INVALID_FILE_NAME;
  return VX_OK;
}

int32_t FileTree::AddFileByPath(const KWideString& sourcePath, const KWideString& destination,
                                const KWideString& name, int32_t savePath) {
  KWideString entryName = name;
  Directory* folder = nullptr;
  if (const int32_t result = PrepareAddFile(sourcePath, destination, entryName, folder)) {
    return result;
  }
  return AddFile(*folder, sourcePath, entryName, savePath);
}

int32_t FileTree::AddFileExByPath(const KWideString& sourcePath, const KWideString& destination,
                                  const KWideString& name, int32_t savePath, int64_t offset,
                                  int64_t length) {
  KWideString entryName = name;
  Directory* folder = nullptr;
  if (const int32_t result = PrepareAddFile(sourcePath, destination, entryName, folder)) {
    return result;
  }
  return AddFileEx(*folder, sourcePath, entryName, savePath, offset, length);
}

int32_t FileTree::CreateDirByPath(const KWideString& name, const KWideString& destination) {
  if (IsDotName(name)) return VX_INVALID_FILE_NAME;
  Directory* folder = FindDirectoryByPath(destination);
  if (!folder) return VX_INVALID_DESTINATION_PATH;
  if (folder->FindChild(name)) return VX_OK;
  return CreateDir(*folder, name);
}

int32_t FileTree::DirExistsByPath(const KWideString& path) const {
  return FindDirectoryByPath(path) ? VX_PATH_EXISTS : VX_INVALID_DESTINATION_PATH;
}

int32_t FileTree::GetFileEntryByPath(const KWideString& path, TFileEntryData& entry) const {
  const FSObject* node = root_->FindByPath(KPath(path));
  if (!node) return VX_INVALID_SOURCE_PATH;
  return node->FillEntry(entry) ? VX_OK : VX_BUFFER_TOO_SMALL;
}

int32_t FileTree::RemoveDirByPath(const KWideString& path) {
  KWideString folderPath, name;
  KPath(path).Split(&folderPath, &name);
  Directory* folder = FindDirectoryByPath(folderPath);
  if (!folder) return VX_INVALID_DESTINATION_PATH;
  const Position position = folder->Find(name);
  if (position == folder->End()) return VX_INVALID_DESTINATION_PATH;
  return RemoveDir(*folder, position);
}

int32_t FileTree::RemoveFileByPath(const KWideString& destination, const KWideString& name) {
  Directory* folder = FindDirectoryByPath(destination);
  if (!folder) return VX_INVALID_DESTINATION_PATH;
  const Position position = folder->Find(name);
  const FSObject* child = folder->ChildAt(position);
  if (!child || !child->IsFile()) return VX_INVALID_FILE_NAME;
  const KWideString source = child->AsFile()->GetSourcePath();
  const int32_t result = RemoveFile(*folder, position);
  if (result == VX_OK && events_)
    events_->OnRemoveFile(destination + u"\\" + name, destination, source);
  return result;
}

int32_t FileTree::RenameDirByPath(const KWideString& oldPath, const KWideString& newPath) {
  return RenameByPath(oldPath, newPath, false);
}

int32_t FileTree::RenameFileByPath(const KWideString& oldPath, const KWideString& newPath) {
  return RenameByPath(oldPath, newPath, true);
}

int32_t FileTree::RenameByPath(const KWideString& oldPath, const KWideString& newPath, bool file) {
  KWideString oldFolderPath, oldName;
  if (oldPath.Find(u'\\') < 0) {
    oldFolderPath = oldName = oldPath;
  } else {
    SplitAtLastBackslash(oldPath, oldFolderPath, oldName);
  }
  KWideString newFolderPath, newName;
  SplitAtLastBackslash(newPath, newFolderPath, newName);

  if (!KPath::IsValidName(newName, false)) return VX_INVALID_DESTINATION_PATH;
  newName.TrimRight();
  // Also a new path that ends in a backslash: a child without a name could not be found again.
  if (newName.IsEmpty()) return VX_BAD_PARAMETER;

  Directory* oldFolder = FindDirectoryByPath(KPath(oldFolderPath));
  if (!oldFolder) return VX_INVALID_SOURCE_PATH;
  const Position position = oldFolder->Find(oldName);
  const FSObject* child = oldFolder->ChildAt(position);
  if (!child || child->IsFile() != file) return VX_INVALID_SOURCE_PATH;

  if (IsDotName(newName)) return VX_INVALID_FILE_NAME;

  Directory* target =
      newFolderPath.IsEmpty() ? oldFolder : FindDirectoryByPath(KPath(newFolderPath));
  if (!target) return VX_INVALID_DESTINATION_PATH;
  // A folder moved into itself or below itself would be cut off from the tree.
  if (IsWithin(*target, *child)) return VX_INVALID_DESTINATION_PATH;

  if (target != oldFolder && target->FindChild(newName)) return VX_FILE_EXISTS;
  if (target == oldFolder && child->GetName() == newName) return VX_OK;

  return file ? RenameFile(*oldFolder, position, *target, newName)
              : RenameDir(*oldFolder, position, *target, newName);
}

int32_t FileTree::SetFileAttrByPath(const KWideString& path, int32_t attributes) {
  FSObject* node = FindNormalized(path);
  if (!node) return VX_INVALID_SOURCE_PATH;
  return SetFileAttr(*node, attributes);
}

int32_t FileTree::SetFileTimesByPath(const KWideString& path, const FileTimes& times) {
  FSObject* node = FindNormalized(path);
  if (!node) return VX_INVALID_SOURCE_PATH;
  return SetFileTimes(*node, times);
}

int32_t FileTree::SetFileUserParamByPath(const KWideString& path, int64_t value) {
  FSObject* node = FindNormalized(path);
  if (!node) return VX_INVALID_SOURCE_PATH;
  node->SetUserParam(value);
  return VX_OK;
}

}  // namespace FileSys
