#include "projects/data_project.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/fs_object_streams.h"
#include "core/local_files.h"
#include "core/logger.h"
#include "core/time_convert.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "filesystems/burn_items.h"
#include "filesystems/disc_file_reader.h"
#include "platform/files.h"

namespace Projects {
namespace {

using FileSys::Directory;
using FileSys::FileTimes;
using FileSys::FSObject;

constexpr char16_t kHostSeparator = u'/';
constexpr char16_t kDefaultMask[] = u"*";
constexpr int32_t kDefaultCacheSize = 0x800000;

// A folder of the host, known by its device and inode so that a link back up is noticed.
using FolderId = std::pair<uint64_t, uint64_t>;

FolderId IdOf(const platform::files::Status& status) { return {status.device, status.inode}; }

// The folders of a host folder path, "." dropped and ".." taking back the folder before it, so
// that no folder of those names reaches the compilation.
std::vector<KWideString> FolderComponents(std::u16string_view path) {
  std::vector<KWideString> components;
  while (!path.empty()) {
    const size_t separator = path.find(kHostSeparator);
    const std::u16string_view part = path.substr(0, separator);
    path.remove_prefix(separator == std::u16string_view::npos ? path.size() : separator + 1);
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    components.push_back(DiscNameOf(part));
  }
  return components;
}

int64_t TimeOf(const TPackedDateTime& date, int64_t otherwise) {
  std::array<uint8_t, 6> fields{date.Year, date.Month,  date.Day,
                                date.Hour, date.Minute, date.Second};
  const int64_t time = PackedDateToTime(fields);
  return time == -1 ? otherwise : time;
}

FileTimes TimesOf(const platform::files::Status& status) {
  return FileTimes(status.creationTime, status.modificationTime, status.accessTime);
}

std::unique_ptr<Directory> AsDirectory(std::unique_ptr<FSObject> node) {
  if (!node || !node->AsDirectory()) return nullptr;
  return std::unique_ptr<Directory>(node.release()->AsDirectory());
}

}  // namespace

KWideString DiscNameOf(std::u16string_view hostName) {
  std::u16string name(hostName);
  for (auto& c : name) {
    switch (c) {
      case u'*':
      case u'"':
      case u'?':
      case u'<':
      case u'>':
      case u'|':
      case u'\\':
      case u':':
        c = u'_';
        break;
      default:
        break;
    }
  }
  return name;
}

DataProject::DataProject(CallBacks& callbacks) : IProject(callbacks) {}

DataProject::~DataProject() = default;

// ---- The tree ------------------------------------------------------------------------------

int32_t DataProject::ClearAll() {
  ClearPrepared();
  return FileTree::ClearAll();
}

FileTimes DataProject::TimesFor(const FileTimes& own) const {
  const TFileTimeExData& overrides = GetFileTimeEx();
  if (!overrides.Enabled) return own;
  FileTimes times = own;
  if (overrides.UseCreation) times.creation = TimeOf(overrides.Creation, own.creation);
  if (overrides.UseModification) {
    times.modification = TimeOf(overrides.Modification, own.modification);
  }
  if (overrides.UseAccess) times.access = TimeOf(overrides.Access, own.access);
  return times;
}

int32_t DataProject::CreateDir(Directory& folder, const KWideString& name) {
  ClearPrepared();
  auto node = FileSys::NewDirectory(TimesFor(FileTimes()), FileSys::kAttributeDirectory);
  FSObject& child = folder.AddChild(name, std::move(node));
  lastCreated_ = child.AsDirectory();
  // The name the folder has: a clash gives it the folder's prefix, as AddFile reports too. A
  // copy, since the caller's function may change the tree.
  const KWideString made = child.GetName();
  if (auto* events = GetEvents()) events->OnCreateDir(made, made, KWideString(), KWideString());
  return VX_OK;
}

DataProject::Directory* DataProject::AddFolder(Directory& folder, const KWideString& name) {
  lastCreated_ = nullptr;
  if (CreateDir(folder, name) != VX_OK) return nullptr;
  // A kind whose CreateDir does not end in this one has added the folder under the name.
  Directory* created = lastCreated_ ? lastCreated_ : folder.FindDirectory(name);
  lastCreated_ = nullptr;
  return created;
}

DataProject::Directory* DataProject::MakeDestinationDirs(Directory& folder,
                                                         const KWideString& folderPath,
                                                         int32_t savePath) {
  std::vector<KWideString> components = FolderComponents(folderPath);
  if (savePath == VX_SAVE_PATH_PARENT_ONLY && components.size() > 1) {
    components.erase(components.begin(), components.end() - 1);
  }
  Directory* current = &folder;
  for (const KWideString& name : components) {
    if (FSObject* child = current->FindChild(name)) {
      current = child->AsDirectory();
      if (!current) return nullptr;  // a file is in the way
      continue;
    }
    current = AddFolder(*current, name);
    if (!current) return nullptr;
  }
  return current;
}

int32_t DataProject::AddFile(Directory& folder, const KWideString& sourcePath,
                             const KWideString& name, int32_t savePath) {
  const auto status = StatFile(sourcePath);
  if (!status) {
    ClearPrepared();
    return VX_INVALID_SOURCE_PATH;
  }
  return AddHostFile(folder, sourcePath, name, savePath, *status);
}

int32_t DataProject::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                 const KWideString& name, int32_t savePath,
                                 const platform::files::Status& status) {
  return AddSource(folder, sourcePath, name, savePath, status, std::nullopt);
}

int32_t DataProject::AddFileEx(Directory& folder, const KWideString& sourcePath,
                               const KWideString& name, int32_t savePath, int64_t offset,
                               int64_t length) {
  const auto status = StatFile(sourcePath);
  if (!status) {
    ClearPrepared();
    return VX_INVALID_SOURCE_PATH;
  }
  return AddSource(folder, sourcePath, name, savePath, *status, SourcePart{offset, length});
}

int32_t DataProject::AddSource(Directory& folder, const KWideString& sourcePath,
                               const KWideString& name, int32_t savePath,
                               const platform::files::Status& status,
                               const std::optional<SourcePart>& part) {
  ClearPrepared();
  // Only a file has data to burn: a folder, a device or a pipe given as a source is refused
  // before anything is made for it.
  if (status.kind != platform::files::Kind::File) return VX_INVALID_SOURCE_PATH;
  Directory* target = &folder;
  if (savePath != VX_SAVE_PATH_NONE) {
    target = MakeDestinationDirs(folder, ExtractFilePath(sourcePath), savePath);
    if (!target) return VX_INVALID_DESTINATION_PATH;
  }
  const uint64_t size = status.size;
  uint64_t bytes = size;
  if (part) {
    // Both count as unsigned: a negative offset lies beyond any file.
    const auto start = static_cast<uint64_t>(part->offset);
    if (size < start) return VX_BAD_PARAMETER;
    bytes = part->length < 0 ? size - start : static_cast<uint64_t>(part->length);
    if (size - start < bytes) return VX_BAD_PARAMETER;
  }

  const KWideString entryName = DiscNameOf(name);
  // Names may repeat among files inserted as they are, but a file never takes a folder's name:
  // the folder would be out of reach under it.
  if (ignoreFileExist_) {
    const FSObject* existing = target->FindChild(entryName);
    if (existing && !existing->IsFile()) return VX_FILE_EXISTS;
  }

  const FileTimes own = TimesOf(status);
  auto node = FileSys::NewFile(sourcePath, TimesFor(own), 0, static_cast<int64_t>(bytes));
  node->SetIgnoreExisting(ignoreFileExist_);
  FileSys::AttachStreamDirectory(*node, sourcePath);
  if (part) {
    node->AddAttribute(PartialFileAttr::kKey,
                       std::make_unique<PartialFileAttr>(static_cast<uint64_t>(part->offset)));
  }
  FSObject& child = target->AddChild(entryName, std::move(node));
  if (auto* events = GetEvents()) {
    // A part reports its source's own time, a whole file the time it was given.
    const int64_t time = part ? own.access : child.GetTimes().access;
    events->OnAddFile(sourcePath, child.GetName(), KWideString(), KWideString(), time,
                      static_cast<int64_t>(bytes));
  }
  return VX_OK;
}

int32_t DataProject::AddDir(Directory& folder, const KWideString& sourceFolder,
                            const KWideString& mask, int32_t attributeFilter, bool recursive,
                            int32_t savePath) {
  ClearPrepared();
  Directory* target = &folder;
  if (savePath != VX_SAVE_PATH_NONE) {
    target = MakeDestinationDirs(folder, sourceFolder, savePath);
    if (!target) return VX_INVALID_DESTINATION_PATH;
  }
  std::vector<FolderId> ancestors;
  if (const auto status = StatFile(sourceFolder)) ancestors.push_back(IdOf(*status));
  return AddFolderEntries(*target, sourceFolder, mask.IsEmpty() ? KWideString(kDefaultMask) : mask,
                          attributeFilter, recursive, true, ancestors);
}

int32_t DataProject::AddFolderEntries(Directory& folder, const KWideString& sourceFolder,
                                      const KWideString& mask, int32_t attributeFilter,
                                      bool recursive, bool top, std::vector<FolderId>& ancestors) {
  const auto entries = platform::files::ListFolder(sourceFolder.GetHost(), mask);
  if (!entries) return VX_INVALID_SOURCE_PATH;
  // Nothing to add is an error for the folder the caller named (unless the mask takes an empty
  // folder as it is); a sub-folder without a matching entry just stays empty.
  if (top && entries->empty() && !platform::files::MatchesMask(u".", mask)) {
    return VX_INVALID_SOURCE_PATH;
  }
  for (const auto& entry : *entries) {
    const KWideString hostName = KWideString::FromHost(entry.name);
    const KWideString path = sourceFolder + hostName;
    if (entry.status.kind != platform::files::Kind::Folder) {
      // The listing told what the file is: the host is not asked again.
      if (const int32_t result =
              AddHostFile(folder, path, DiscNameOf(hostName), VX_SAVE_PATH_NONE, entry.status)) {
        return result;
      }
      continue;
    }
    // Without recursion a folder adds nothing: it is no file.
    if (!recursive) continue;
    // A link back to a folder being added would never end.
    const FolderId id = IdOf(entry.status);
    if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) continue;
    const KWideString name = DiscNameOf(hostName);
    Directory* sub = folder.FindDirectory(name);
    if (!sub) sub = AddFolder(folder, name);
    if (!sub) return VX_COMMAND_FAILED;
    ancestors.push_back(id);
    const int32_t result = AddFolderEntries(*sub, path + kHostSeparator, mask, attributeFilter,
                                            true, false, ancestors);
    ancestors.pop_back();
    if (result != VX_OK) return result;
  }
  return VX_OK;
}

int32_t DataProject::DeleteNode(Directory& folder, Position position) {
  ClearPrepared();
  return folder.RemoveChild(position) ? VX_OK : VX_INVALID_SOURCE_PATH;
}

int32_t DataProject::MoveNode(Directory& folder, Position position, Directory& target,
                              const KWideString& name) {
  ClearPrepared();
  auto node = folder.RemoveChild(position);
  if (!node) return VX_INVALID_SOURCE_PATH;
  target.AddChild(name, std::move(node));
  return VX_OK;
}

int32_t DataProject::RemoveDir(Directory& folder, Position position) {
  return DeleteNode(folder, position);
}

int32_t DataProject::RemoveFile(Directory& folder, Position position) {
  return DeleteNode(folder, position);
}

int32_t DataProject::RenameDir(Directory& oldFolder, Position position, Directory& newFolder,
                               const KWideString& newName) {
  return MoveNode(oldFolder, position, newFolder, newName);
}

int32_t DataProject::RenameFile(Directory& oldFolder, Position position, Directory& newFolder,
                                const KWideString& newName) {
  return MoveNode(oldFolder, position, newFolder, newName);
}

int32_t DataProject::AddNodeAttribute(FSObject& node, const FileSys::AttributeKey& key,
                                      std::unique_ptr<FileSys::IAttribute>&& attribute) {
  ClearPrepared();
  return node.AddAttribute(key, std::move(attribute)) ? VX_OK : VX_FILE_EXISTS;
}

int32_t DataProject::SetFileAttr(FSObject& node, int32_t attributes) {
  ClearPrepared();
  node.SetAttributes(attributes);
  return VX_OK;
}

int32_t DataProject::SetFileTimes(FSObject& node, const FileTimes& times) {
  ClearPrepared();
  node.SetTimes(times);
  return VX_OK;
}

// ---- The project ---------------------------------------------------------------------------

int32_t DataProject::SetDefaultOptions() {
  PravikProjectOptions& o = Options();
  std::memset(o.VolumeLabel, 0, sizeof o.VolumeLabel);
  std::memcpy(o.VolumeLabel, u"New", 3 * sizeof(vx_char));
  std::memset(o.BootImage, 0, sizeof o.BootImage);
  o.WriteMethod = VX_WRITE_METHOD_TAO;
  o.JolietFileSystem = 1;
  o.Bootable = 0;
  o.Finalize = 1;
  o.TestBurn = o.PerformOPC = o.VerifyAfterBurn = 0;
  o.CacheSize = kDefaultCacheSize;
  o.UnderrunProtection = 1;
  o.EjectAfterBurn = 1;
  o.AutoErase = o.RockRidgeFileSystem = 0;
  o.NCopies = 1;
  o.PadDataTracks = 0;
  SetFileTimeEx(TFileTimeExData{});
  ClearPrepared();
  ignoreFileExist_ = false;
  return VX_OK;
}

int32_t DataProject::SetIgnoreFileExist(bool ignore) {
  ignoreFileExist_ = ignore;
  return VX_OK;
}

bool DataProject::IsMediumSupported(uint8_t mediumCode) const {
  return DrvLib::IsCD(mediumCode) || DrvLib::IsDVD(mediumCode) || DrvLib::IsBD(mediumCode);
}

int32_t DataProject::PrepareForDevice(DrvLib::MMDevice&) {
  // The layout is made anew from here on; until it is done, none stands.
  ClearPrepared();
  if (GetRoot().GetSize() == 0) return VX_NOT_ALLOWED;
  return RefuseUnreadableEntries();
}

int32_t DataProject::RefuseUnreadableEntries() {
  // Depth first without recursion: a compilation may nest deeper than the stack would take.
  std::vector<const FSObject*> pending{&GetRoot()};
  while (!pending.empty()) {
    const FSObject& node = *pending.back();
    pending.pop_back();
    if (FileSys::HasUnreadableEntry(node)) {
      KWideString path = node.GetPath();
      // The root's empty name gives every path below it a second leading separator.
      if (path.StartsWith(u"\\\\")) path = path.Mid(1);
      Callbacks().GetLogger().Line(core::Format(
          u"Error: %ls of the continued session could not be read from the disc; remove it or "
          u"replace it with a local file before the session is burned",
          path));
      Callbacks().PostInfoText(
          Callbacks().Texts().GetText(VX_UNRECOVERED_READ_ERROR) + u": " + path, 0);
      return VX_UNRECOVERED_READ_ERROR;
    }
    if (const Directory* folder = node.AsDirectory()) {
      const auto children = folder->Children();
      for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(it->get());
    }
  }
  return VX_OK;
}

void DataProject::SetPrepared(DrvLib::MMDevice& device, uint8_t mediumCode) {
  prepared_ = LayoutTarget{device.GetName(), mediumCode, Options().WriteMethod};
}

bool DataProject::IsPreparedFor(DrvLib::MMDevice& device) const {
  if (!prepared_) return false;
  return *prepared_ ==
         LayoutTarget{device.GetName(), device.GetMediumType(), Options().WriteMethod};
}

void DataProject::OptionsChanged(const PravikProjectOptions& before) {
  // What only the job reads (the test write, calibration, verification, the cache, underrun
  // protection, ejecting, the copies) leaves a layout as it is; everything else may shape it.
  PravikProjectOptions a = before, b = Options();
  for (auto* o : {&a, &b}) {
    o->TestBurn = o->PerformOPC = o->VerifyAfterBurn = o->UnderrunProtection = o->EjectAfterBurn =
        0;
    o->CacheSize = o->NCopies = 0;
  }
  if (std::memcmp(&a, &b, sizeof a) != 0) ClearPrepared();
}

int32_t DataProject::CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) {
  if (!IsPreparedFor(device)) {
    Callbacks().GetLogger().Line(u"Error: project is not prepared.");
    return VX_NOT_ALLOWED;
  }
  uint32_t speed = 0;
  if (!device.GetWriteSpeed(speed)) speed = 0;
  const PravikProjectOptions options = GetOptions();
  WriteTaskParams params;
  params.testWrite = options.TestBurn == 1;
  params.finalize = options.Finalize == 1;
  params.underrunProtection = options.UnderrunProtection == 1;
  params.performOPC = options.PerformOPC == 1;
  params.writeSpeed = speed;
  params.startAddress = static_cast<int32_t>(image_.GetStart());
  params.close = true;
  params.endAddressLimit = WriteTaskParams::kNoLimit;

  tasks = std::make_unique<TaskList>(options, Callbacks());
  // The stored method: a kind whose options have no write method reports it as unchanged,
  // and writes track-at-once.
  const int32_t result = Options().WriteMethod == VX_WRITE_METHOD_TAO
                             ? CreateTAOTasks(device, *tasks, params)
                             : CreateDAOTasks(device, *tasks, params);
  if (result != VX_OK) return result;
  if (auto verifier = CreateVerifier()) tasks->SetVerifier(std::move(verifier));
  return VX_OK;
}

int32_t DataProject::ImportSession(const Directory& root) {
  ClearPrepared();
  SetRoot(AsDirectory(root.Clone()));
  return VX_OK;
}

// ---- Files for the layout ------------------------------------------------------------------

void DataProject::CollectFiles(FileList& files, Directory& folder) {
  // Depth first without recursion: a compilation may nest deeper than the stack would take.
  struct Level {
    Directory* folder;
    size_t next;  // the next child to look at for sub-folders
  };
  const auto collect = [&files](Directory& d) {
    for (const auto& child : d.Children()) {
      if (File* file = child->AsFile(); file && !file->HasNoSourcePath()) files.push_back(file);
    }
  };
  collect(folder);
  std::vector<Level> stack{{&folder, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    const auto children = level.folder->Children();
    if (level.next >= children.size()) {
      stack.pop_back();
      continue;
    }
    if (Directory* sub = children[level.next++]->AsDirectory()) {
      collect(*sub);
      stack.push_back({sub, 0});
    }
  }
  if (!folder.GetParent()) SortFiles(files);
}

void DataProject::SortFiles(FileList& files) {
  CallBacks& callbacks = Callbacks();
  // Without a comparison every answer is "no", which leaves the order as it is.
  if (!callbacks.Get<&CallBacks::Registrations::compareFilesForArrangement>().function) return;
  const auto before = [&callbacks](const File* a, const File* b) {
    TFileEntryData first, second;
    // An entry whose name or path does not fit the record is compared as an empty one.
    (void)a->FillEntry(first);
    (void)b->FillEntry(second);
    return callbacks.CompareFilesForArrangement(first, second);
  };
  constexpr size_t kRun = 32;
  const size_t n = files.size();
  // Runs of 32 by insertion: each entry is asked against the earlier ones from the end back.
  for (size_t low = 0; low < n; low += kRun) {
    const size_t high = std::min(low + kRun, n);
    for (size_t i = low + 1; i < high; ++i) {
      File* entry = files[i];
      size_t j = i;
      for (; j > low && before(entry, files[j - 1]); --j) files[j] = files[j - 1];
      files[j] = entry;
    }
  }
  // Then merged pairwise; the later candidate goes first only when it is said to go before.
  FileList scratch;
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t low = 0; low + width < n; low += 2 * width) {
      const size_t mid = low + width;
      const size_t high = std::min(low + 2 * width, n);
      scratch.assign(files.begin() + static_cast<std::ptrdiff_t>(low),
                     files.begin() + static_cast<std::ptrdiff_t>(mid));
      size_t i = 0, j = mid, k = low;
      while (i < scratch.size() && j < high) {
        files[k++] = before(files[j], scratch[i]) ? files[j++] : scratch[i++];
      }
      while (i < scratch.size()) files[k++] = scratch[i++];
    }
  }
}

uint32_t DataProject::AssignAddresses(const FileList& files, uint32_t firstAddress) {
  constexpr uint64_t kSectorBytes = 2048;
  uint64_t address = firstAddress;
  for (File* file : files) {
    if (file->HasNoSourcePath()) continue;
    file->SetAddress(static_cast<int32_t>(address));
    const auto size = static_cast<uint64_t>(std::max<int64_t>(file->GetSize(), 0));
    address += size == 0 ? 1 : (size + kSectorBytes - 1) / kSectorBytes;
    // No medium holds 2^31 sectors: addresses are signed 32-bit on every disc.
    if (address > static_cast<uint64_t>(INT32_MAX)) throw KException(VX_TOO_MUCH_DATA);
  }
  return static_cast<uint32_t>(address - firstAddress);
}

std::unique_ptr<IBurnItem> DataProject::CreateFileItem(const File& file) {
  const auto size = static_cast<uint64_t>(std::max<int64_t>(file.GetSize(), 0));
  if (const auto* part =
          dynamic_cast<const PartialFileAttr*>(file.GetAttribute(PartialFileAttr::kKey))) {
    return CreateFilePartItem(file, Callbacks(), part->offset, size);
  }
  return CreateWholeFileItem(file, Callbacks());
}

BurnItemList& DataProject::BuildBurnItems(FileSys::FileSysImage& image, const FileList& files,
                                          uint32_t pregapSectors) {
  BurnItemList& items = image.Items();
  items.Add(CreateFileSysItem(image, FileSysItem::Area::Head));
  for (const File* file : files) items.Add(CreateFileItem(*file));
  if (pregapSectors != 0) items.Add(CreatePregapItem(pregapSectors, FileSys::kSectorSize));
  items.Add(CreateFileSysItem(image, FileSysItem::Area::Tail));
  return items;
}

}  // namespace Projects
