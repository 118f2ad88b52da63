#include "api/project_files.h"

#include <array>

#include "core/callbacks.h"
#include "core/logger.h"
#include "core/path.h"
#include "core/time_convert.h"

namespace NewSDK::files {
namespace {

constexpr char16_t kHostSeparator = u'/';
// The attribute bits of which a folder filter must hold one: read-only, hidden, system, folder,
// archive.
constexpr int32_t kFilterBits = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;

// A null text in a record is the empty text.
KWideString TextOf(const vx_char* text) { return KWideString(text); }

// A destination folder in the compilation, normalised once more than KPath does: one or two
// trailing backslashes go and a leading pair becomes one; the empty text is the root.
KPath Destination(const vx_char* text) {
  KPath path(TextOf(text));
  path.Normalize();
  return path;
}

bool IsValidSavePath(int32_t savePath) { return static_cast<uint32_t>(savePath) <= 2; }

int64_t TimeOf(const TPackedDateTime& date) {
  const std::array<uint8_t, 6> fields{date.Year, date.Month,  date.Day,
                                      date.Hour, date.Minute, date.Second};
  return PackedDateToTime(fields);
}

}  // namespace

int32_t AddDir(Projects::IProject& project, const TAddDirData& data) {
  KWideString source = TextOf(data.SourceDirPath);
  // An empty text names no folder: with the separator added it would be the host's root, and
  // a forgotten field would add the whole machine.
  const bool named = !source.IsEmpty();
  if (!source.EndsWith(u"/")) source += kHostSeparator;
  const KPath destination = Destination(data.DestinationPath);
  if (!named || !KPath::IsValidSourcePath(source, true)) return VX_INVALID_SOURCE_PATH;
  if (!KPath::IsValidDiscPath(destination)) return VX_INVALID_DESTINATION_PATH;
  if (!IsValidSavePath(data.SavePath)) return VX_BAD_PARAMETER;
  if ((data.FileAttributes & kFilterBits) == 0) return VX_BAD_PARAMETER;
  return project.AddDirByPath(source, destination, TextOf(data.FileSpecification),
                              data.FileAttributes, data.Recursive != 0, data.SavePath);
}

int32_t AddFile(Projects::IProject& project, const TAddFileData& data) {
  const KWideString source = TextOf(data.SourceFilePath);
  const KPath destination = Destination(data.DestinationPath);
  ILogger& log = project.Callbacks().GetLogger();
  log.Line(source);
  log.Line(TextOf(data.DestinationPath));
  if (!KPath::IsValidSourcePath(source, true)) return VX_INVALID_SOURCE_PATH;
  if (!KPath::IsValidDiscPath(destination)) return VX_INVALID_DESTINATION_PATH;
  if (!IsValidSavePath(data.SavePath)) return VX_BAD_PARAMETER;
  KWideString name = TextOf(data.FileName);
  name.TrimRight();
  return project.AddFileByPath(source, destination, name, data.SavePath);
}

int32_t AddFileEx(Projects::IProject& project, const TAddFileExData& data) {
  const KWideString source = TextOf(data.SourceFilePath);
  const KPath destination = Destination(data.DestinationPath);
  if (!KPath::IsValidSourcePath(source, true)) return VX_BAD_PARAMETER;
  if (!KPath::IsValidDiscPath(destination)) return VX_INVALID_DESTINATION_PATH;
  if (!IsValidSavePath(data.SavePath)) return VX_BAD_PARAMETER;
  KWideString name = TextOf(data.FileName);
  name.TrimRight();
  return project.AddFileExByPath(source, destination, name, data.SavePath, data.Offset,
                                 data.Length);
}

int32_t CreateDir(Projects::IProject& project, const TPathPairData& data) {
  const KPath destination = Destination(data.Second);
  KWideString name = TextOf(data.First);
  if (!KPath::IsValidName(name, true)) return VX_BAD_PARAMETER;
  if (!KPath::IsValidDiscPath(destination)) return VX_INVALID_DESTINATION_PATH;
  name.TrimRight();
  if (name.IsEmpty()) return VX_BAD_PARAMETER;
  return project.CreateDirByPath(name, destination);
}

int32_t RemoveDir(Projects::IProject& project, const TDirPathData& data) {
  const KPath path = Destination(data.Path);
  if (!KPath::IsValidDiscPath(path)) return VX_INVALID_DESTINATION_PATH;
  return project.RemoveDirByPath(path);
}

int32_t RemoveFile(Projects::IProject& project, const TPathPairData& data) {
  const KPath folder = Destination(data.Second);
  const KWideString name = TextOf(data.First);
  if (!KPath::IsValidName(name, true)) return VX_BAD_PARAMETER;
  if (!KPath::IsValidDiscPath(folder)) return VX_INVALID_DESTINATION_PATH;
  return project.RemoveFileByPath(folder, name);
}

int32_t RenameDir(Projects::IProject& project, const TPathPairData& data) {
  return project.RenameDirByPath(TextOf(data.First), TextOf(data.Second));
}

int32_t RenameFile(Projects::IProject& project, const TPathPairData& data) {
  return project.RenameFileByPath(TextOf(data.First), TextOf(data.Second));
}

int32_t ClearAll(Projects::IProject& project) {
  // The session the project was to continue goes with its tree.
  if (auto* multisession = dynamic_cast<Projects::ISupportMultisession*>(&project)) {
    multisession->SetImportedDiscID(nullptr);
  }
  return project.ClearAll();
}

int32_t DirExists(Projects::IProject& project, const KWideString& text) {
  const KPath path = Destination(text.GetWide());
  if (!KPath::IsValidDiscPath(path)) return VX_INVALID_DESTINATION_PATH;
  return project.DirExistsByPath(path);
}

int32_t SetFileAttr(Projects::IProject& project, const KWideString& path, int32_t attributes) {
  return project.SetFileAttrByPath(path, attributes);
}

int32_t SetFileTimes(Projects::IProject& project, const KWideString& path,
                     const TPackedDateTime& creation, const TPackedDateTime& modification,
                     const TPackedDateTime& access) {
  return project.SetFileTimesByPath(
      path, FileSys::FileTimes(TimeOf(creation), TimeOf(modification), TimeOf(access)));
}

int32_t SetIgnoreFileExist(Projects::IProject& project, bool ignore) {
  switch (project.GetProjectType()) {
    case VX_PROJECT_DATA:
    case VX_PROJECT_UDF_DVD:
    case VX_PROJECT_ISO_UDF:
    case VX_PROJECT_BLURAY:
      return project.SetIgnoreFileExist(ignore);
    default:
      return VX_NOT_FOR_PROJECT_TYPE;
  }
}

}  // namespace NewSDK::files
