#pragma once
// Projects::IProject: what will be written, and how. A project is a file tree (or a track list)
// with its burning options and the rules of one kind of compilation. The engine holds one
// current project; the exports reach it through the operations below.
//
// The tree operations of FileSys::FileTree (ClearAll to SetFileTimes) are the project's first
// operations: a kind that holds files overrides them, any other answers VX_NOT_FOR_BURNER.
#include <cstdint>
#include <memory>

#include "core/file_tree.h"
#include "core/wide_string.h"
#include "devices/disc_id.h"
#include "devices/track_content_probe.h"
#include "jobs/write_task_params.h"
#include "vxdata.h"

class CallBacks;

namespace DrvLib {
class MMDevice;
}  // namespace DrvLib

namespace Projects {

class TaskList;

// The bits of GetOptionMask: which fields of PravikProjectOptions a kind of project uses.
// TestBurn, PerformOPC, UnderrunProtection, CacheSize, NCopies and AutoErase have none: every
// kind uses them.
namespace OptionBit {
inline constexpr uint16_t kVolumeLabel = 0x1;
inline constexpr uint16_t kWriteMethod = 0x2;
inline constexpr uint16_t kJoliet = 0x4;
inline constexpr uint16_t kBoot = 0x8;  // Bootable and BootImage
inline constexpr uint16_t kFinalize = 0x10;
inline constexpr uint16_t kVerify = 0x20;
inline constexpr uint16_t kEject = 0x40;
inline constexpr uint16_t kRockRidge = 0x80;
inline constexpr uint16_t kPadDataTracks = 0x100;
}  // namespace OptionBit

// The leave-unchanged markers of an options record.
inline constexpr uint8_t kUnchangedByte = 255;
inline constexpr int32_t kUnchangedInt = -1;
inline constexpr char16_t kUnchangedText[] = u"BS_NDEF";

// The smallest write cache; larger ones are whole sectors.
inline constexpr int32_t kMinimumCacheSize = 0x80000;

// The text field holds exactly "BS_NDEF" and its terminator.
template <size_t N>
bool IsUnchangedText(const vx_char (&field)[N]) {
  static_assert(N >= 8);
  for (size_t i = 0; i < 8; ++i) {
    if (field[i] != kUnchangedText[i]) return false;
  }
  return true;
}
// Writes "BS_NDEF" and its terminator; the rest of the field stays.
template <size_t N>
void SetUnchangedText(vx_char (&field)[N]) {
  static_assert(N >= 8);
  for (size_t i = 0; i < 8; ++i) field[i] = kUnchangedText[i];
}

// Every field at its leave-unchanged marker, the reserve zero.
PravikProjectOptions UnchangedOptions();

class IProject : public FileSys::FileTree {
 public:
  // `callbacks` is borrowed for the project's life: its log lines and events go there.
  explicit IProject(CallBacks& callbacks);
  ~IProject() override;

  CallBacks& Callbacks() const { return callbacks_; }

  // Gives the kind's real defaults; 0, or a result code (the engine drops a project that fails).
  virtual int32_t SetDefaultOptions() = 0;
  // Files added afterwards are inserted as they are (Directory::AddChild). 0, or
  // VX_NOT_FOR_PROJECT_TYPE for a kind without the switch.
  virtual int32_t SetIgnoreFileExist(bool ignore) = 0;
  // The TProjectType (VX_PROJECT_*), or -1 for image and disc copy projects.
  virtual int32_t GetProjectType() const = 0;
  // The options, as GetOptions reports them, to an options file: VX_OK, or
  // VX_CANNOT_CREATE_FILE when the file could not be written whole (it is then unchanged).
  virtual int32_t SaveOptionsToFile(const KWideString& path);
  // The options of an options file, through SetOptions: VX_OK; VX_CANNOT_OPEN_FILE when the
  // file cannot be read and VX_INVALID_FORMAT when it is no options file, both leaving the
  // options as they are.
  virtual int32_t LoadOptionsFromFile(const KWideString& path);
  virtual uint16_t GetOptionMask() const = 0;
  // `mediumCode`: DrvLib::MediumType::Code.
  virtual bool IsMediumSupported(uint8_t mediumCode) const = 0;
  // Bytes of the image of the last layout (after PrepareForDevice).
  virtual uint64_t GetImageSize() = 0;
  // Lays the project out for the device from scratch: 0, or the reason it cannot be written
  // there (VX_TOO_MUCH_DATA and the like).
  virtual int32_t PrepareForDevice(DrvLib::MMDevice& device) = 0;
  // Whether the last layout is of the project as it stands and was made for this device, its
  // medium and the write method: a burn lays the project out again otherwise. A kind that
  // lays out only when it burns answers true.
  virtual bool IsPreparedFor(DrvLib::MMDevice& device) const;
  // The job's tasks for the layout made for this device; `tasks` receives the new list (any
  // list there before is deleted). 0 or a result code.
  virtual int32_t CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) = 0;
  // The medium an image recorder writes for this project (DrvLib::MediumType::Code).
  virtual uint8_t GetImageMediumType() const;

  // The options record with what the kind does not use at its markers, and AutoErase 255 while
  // the project continues a disc's session.
  PravikProjectOptions GetOptions() const;
  // Takes the fields that the kind uses and that are not at their markers (see the record's
  // contract in vxdata.h); values out of range are ignored. Always 0.
  int32_t SetOptions(const PravikProjectOptions& options);

  const TFileTimeExData& GetFileTimeEx() const { return fileTimes_; }
  // The times of the entries made from now on; a layout dates its folders by them too.
  void SetFileTimeEx(const TFileTimeExData& times);

  // The caller's value of an entry, which a comparison of files for their arrangement sees.
  int32_t SetFileUserParam(const KWideString& path, int64_t value);

  // The project continues a session of a disc: it holds that disc's identity.
  bool HasImportedDisc() const;

 protected:
  // The stored record itself, for a kind's defaults.
  PravikProjectOptions& Options() { return options_; }
  const PravikProjectOptions& Options() const { return options_; }
  // After SetOptions changed the record; `before` is the record as it was.
  virtual void OptionsChanged(const PravikProjectOptions& before);
  // After a change that the tree operations do not see and that a layout shows (a caller's
  // value of an entry, the file-time defaults).
  virtual void TreeChanged() {}

 private:
  CallBacks& callbacks_;
  PravikProjectOptions options_;
  TFileTimeExData fileTimes_{};
};

// The part of a project that continues a session already on a disc.
class ISupportMultisession {
 public:
  virtual ~ISupportMultisession();
  // Makes the session's tree (the root of a tree read from the disc, which stays the caller's)
  // the project's own tree. 0 or a result code.
  virtual int32_t ImportSession(const FileSys::Directory& root) = 0;

  bool HasImportedDisc() const { return importedDisc_ != nullptr; }
  const DrvLib::IDiscID* GetImportedDiscID() const { return importedDisc_.get(); }
  // Replaces the identity of the disc whose session the project continues; null lets it go.
  void SetImportedDiscID(std::unique_ptr<DrvLib::IDiscID> id);

 private:
  std::unique_ptr<DrvLib::IDiscID> importedDisc_;
};

// The write task parameters of a project's options: test write, finalize, underrun protection
// and OPC as the options say, the recorder's current write speed, from sector 0, closing.
WriteTaskParams WriteParamsFromOptions(const PravikProjectOptions& options,
                                       DrvLib::MMDevice& device);

// What file systems the project will write, in the form the session content probe answers for a
// disc, so that the two can be compared before a session is added: ISO 9660 for the data
// project, UDF for the UDF and Blu-ray projects, both for the ISO/UDF project, none for the
// others; compression and encryption as the project is set.
DrvLib::TrackFileSystems GetProjectFileSystem(const IProject& project);

}  // namespace Projects
