#pragma once
// Projects::DataProject: the base of every project that burns a file system (ISO 9660, UDF,
// ISO/UDF, DVD-Video, Blu-ray, mixed mode, video CD). It does the file and folder operations as
// a data project does them, keeps the prepared state, orders the files for the layout, builds
// the burn item list and the task list, and continues a session already on a disc. It lays no
// file system out itself: each kind does that in its PrepareForDevice.
//
// The prepared state says that the sector map (Image()) holds a layout of the current tree, for
// one device, medium and write method. Every change of the tree, its names, attributes, times
// and the caller's values, and of the options that shape a layout, clears it; a burn takes
// only a layout made for the device it writes with (CreateWriteTasks).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "filesystems/burn_item.h"
#include "filesystems/readers.h"
#include "filesystems/sector_map.h"
#include "jobs/task.h"
#include "jobs/task_list.h"
#include "jobs/write_task_params.h"
#include "platform/files.h"
#include "projects/project.h"

namespace Projects {

// What a layout was made for.
struct LayoutTarget {
  KWideString device;  // the device's name
  uint8_t medium = 0;  // DrvLib::MediumType::Code
  int32_t writeMethod = VX_WRITE_METHOD_TAO;
  friend bool operator==(const LayoutTarget&, const LayoutTarget&) = default;
};

// A name from the host as a name in the compilation: the characters that no path in the
// compilation may hold become "_", so that every entry can be named by the exports.
KWideString DiscNameOf(std::u16string_view hostName);

class DataProject : public IProject, public ISupportMultisession {
 public:
  using Directory = FileSys::Directory;
  using File = FileSys::File;
  using FileList = std::vector<File*>;

  explicit DataProject(CallBacks& callbacks);
  ~DataProject() override;

  // ---- The tree. Results as the file exports give them (vxdata.h).
  int32_t ClearAll() override;
  int32_t AddDir(Directory& folder, const KWideString& sourceFolder, const KWideString& mask,
                 int32_t attributeFilter, bool recursive, int32_t savePath) override;
  int32_t CreateDir(Directory& folder, const KWideString& name) override;
  int32_t RemoveDir(Directory& folder, Position position) override;
  int32_t RenameDir(Directory& oldFolder, Position position, Directory& newFolder,
                    const KWideString& newName) override;
  int32_t AddFile(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                  int32_t savePath) override;
  // AddFile of a source whose status is known (AddFile asks for it; a folder's listing gives it
  // for the entries AddDir adds). A kind that refuses some sources refuses them here.
  virtual int32_t AddHostFile(Directory& folder, const KWideString& sourcePath,
                              const KWideString& name, int32_t savePath,
                              const platform::files::Status& status);
  // A negative `length` means up to the end of the source.
  int32_t AddFileEx(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                    int32_t savePath, int64_t offset, int64_t length) override;
  int32_t RemoveFile(Directory& folder, Position position) override;
  int32_t RenameFile(Directory& oldFolder, Position position, Directory& newFolder,
                     const KWideString& newName) override;
  int32_t AddNodeAttribute(FileSys::FSObject& node, const FileSys::AttributeKey& key,
                           std::unique_ptr<FileSys::IAttribute>&& attribute) override;
  int32_t SetFileAttr(FileSys::FSObject& node, int32_t attributes) override;
  int32_t SetFileTimes(FileSys::FSObject& node, const FileSys::FileTimes& times) override;

  // Removes the child with everything below it.
  virtual int32_t DeleteNode(Directory& folder, Position position);
  // Moves the child into `target` under `name`; a name taken there gets the folder's "New_"
  // prefix unless the node is inserted as is.
  virtual int32_t MoveNode(Directory& folder, Position position, Directory& target,
                           const KWideString& name);

  // ---- The project.
  // The data project defaults: label "New", track-at-once, Joliet, finalize, 8 MiB of cache,
  // underrun protection, eject, one copy; no file-time overrides.
  int32_t SetDefaultOptions() override;
  int32_t SetIgnoreFileExist(bool ignore) override;
  bool GetIgnoreFileExist() const { return ignoreFileExist_; }
  // Every CD, DVD and BD medium.
  bool IsMediumSupported(uint8_t mediumCode) const override;
  // VX_NOT_ALLOWED for an empty compilation, VX_UNRECOVERED_READ_ERROR for a tree that holds
  // an entry of a continued session that could not be read (RefuseUnreadableEntries), else 0:
  // a kind calls it first and lays out after.
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override;
  // VX_NOT_ALLOWED, with the log line "Error: project is not prepared.", unless the last layout
  // is of the current tree and was made for this device, its medium and the write method of
  // the options; else the kind's tasks for the write method and its verifier.
  int32_t CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) override;

  // The project's tree becomes a copy of the session's tree, whose files (without a source
  // path) are not written again.
  int32_t ImportSession(const Directory& root) override;

  // ---- The prepared state.
  bool IsPrepared() const { return prepared_.has_value(); }
  const std::optional<LayoutTarget>& GetPreparedTarget() const { return prepared_; }
  // The layout made last is of the current tree and for this device and write method.
  bool IsPreparedFor(DrvLib::MMDevice& device) const override;
  // The layout no longer stands for the project. The sector map itself stays as it is: a job
  // that runs may still be reading it.
  void ClearPrepared() { prepared_.reset(); }

  // ---- What the kinds lay out with.
  FileSys::FileSysImage& Image() { return image_; }
  const FileSys::FileSysImage& Image() const { return image_; }

  // The files below `folder` that have a source path, a folder's files before those of its
  // sub-folders, depth first; called on the root it then sorts them (SortFiles).
  virtual void CollectFiles(FileList& files, Directory& folder);
  // A stable sort by the caller's CompareFilesForArrangement callback; without one the order
  // stays.
  virtual void SortFiles(FileList& files);
  // Gives every file with a source path the next address and advances by its size in sectors
  // (an empty file takes one). Answers the sectors given.
  virtual uint32_t AssignAddresses(const FileList& files, uint32_t firstAddress);
  // The burn item of a file: its whole source, or the part that AddFileEx chose.
  virtual std::unique_ptr<IBurnItem> CreateFileItem(const File& file);
  // Appends to the image's items, in write order: the head area, one item per file, a pregap of
  // `pregapSectors` zero sectors when not 0, the tail area. Answers the list.
  BurnItemList& BuildBurnItems(FileSys::FileSysImage& image, const FileList& files,
                               uint32_t pregapSectors);

 protected:
  // The kinds' tasks for track-at-once and for the other write methods, and their verifier
  // (null for none).
  virtual int32_t CreateTAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                 const WriteTaskParams& params) = 0;
  virtual int32_t CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                 const WriteTaskParams& params) = 0;
  virtual std::unique_ptr<IVerifier> CreateVerifier() = 0;

  // VX_UNRECOVERED_READ_ERROR when the tree holds a file or folder of an imported session
  // whose entry or contents could not be read from its disc (FileSys::HasUnreadableEntry):
  // written into the next session it would stand there as a good, empty file or folder, and
  // its data would be lost without a word. The first such entry is named by its path in the
  // log and in an InfoText; removing it, or putting a local file in its place, lets the
  // layout go on. Else 0.
  int32_t RefuseUnreadableEntries();

  // After a kind laid the project out for `device`, whose medium is `mediumCode`: the layout
  // now stands for the project, with the write method of the options.
  void SetPrepared(DrvLib::MMDevice& device, uint8_t mediumCode);

  // The destination folder that a source's folder path gives under `folder`
  // (VX_SAVE_PATH_*): folders are made where missing (through CreateDir); null when a file is
  // in the way or a folder cannot be made.
  Directory* MakeDestinationDirs(Directory& folder, const KWideString& folderPath,
                                 int32_t savePath);

  void OptionsChanged(const PravikProjectOptions& before) override;
  void TreeChanged() override { ClearPrepared(); }

 private:
  struct SourcePart {
    int64_t offset;
    int64_t length;  // negative: up to the end
  };
  // A file of the host, whole or a part of it.
  int32_t AddSource(Directory& folder, const KWideString& sourcePath, const KWideString& name,
                    int32_t savePath, const platform::files::Status& status,
                    const std::optional<SourcePart>& part);
  // A new folder through CreateDir, and the node it added; null when CreateDir refused.
  Directory* AddFolder(Directory& folder, const KWideString& name);
  int32_t AddFolderEntries(Directory& folder, const KWideString& sourceFolder,
                           const KWideString& mask, int32_t attributeFilter, bool recursive,
                           bool top, std::vector<std::pair<uint64_t, uint64_t>>& ancestors);
  // The times of a new node: the overrides in use, else `own`.
  FileSys::FileTimes TimesFor(const FileSys::FileTimes& own) const;

  std::optional<LayoutTarget> prepared_;
  bool ignoreFileExist_ = false;
  FileSys::FileSysImage image_;
  Directory* lastCreated_ = nullptr;
};

}  // namespace Projects
