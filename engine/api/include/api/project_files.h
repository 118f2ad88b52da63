#pragma once
// The file and folder operations of the exports on a project: arguments checked and paths
// prepared, then the project's tree operations. Each answers a result code; the contracts are
// those of the exports in vxdata.h.
#include <cstdint>

#include "core/wide_string.h"
#include "projects/project.h"
#include "vxdata.h"

namespace NewSDK::files {

int32_t AddDir(Projects::IProject& project, const TAddDirData& data);
int32_t AddFile(Projects::IProject& project, const TAddFileData& data);
int32_t AddFileEx(Projects::IProject& project, const TAddFileExData& data);
// First: the folder's name; Second: the folder it goes into.
int32_t CreateDir(Projects::IProject& project, const TPathPairData& data);
int32_t RemoveDir(Projects::IProject& project, const TDirPathData& data);
// First: the file's name; Second: its folder.
int32_t RemoveFile(Projects::IProject& project, const TPathPairData& data);
// First: the old path; Second: the new one.
int32_t RenameDir(Projects::IProject& project, const TPathPairData& data);
int32_t RenameFile(Projects::IProject& project, const TPathPairData& data);
int32_t ClearAll(Projects::IProject& project);
int32_t DirExists(Projects::IProject& project, const KWideString& path);
int32_t SetFileAttr(Projects::IProject& project, const KWideString& path, int32_t attributes);
int32_t SetFileTimes(Projects::IProject& project, const KWideString& path,
                     const TPackedDateTime& creation, const TPackedDateTime& modification,
                     const TPackedDateTime& access);
int32_t SetIgnoreFileExist(Projects::IProject& project, bool ignore);

}  // namespace NewSDK::files
