// The DVD-Video project: the standard folders, the rule of VIDEO_TS and the player's file order.
#include "projects/dvd_video_project.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/fs_object.h"
#include "filesystems/readers.h"
#include "filesystems/sector_map.h"
#include "iso_options.h"
#include "projects/dvd_ifo.h"

namespace Projects {
namespace {

constexpr char16_t kVideoTS[] = u"VIDEO_TS";
constexpr char16_t kAudioTS[] = u"AUDIO_TS";
// Menu and title VOB parts shorter than this are padded when asked (the Padding switch).
constexpr uint32_t kShortestVOBs = 16;
constexpr int kTitleSets = 99;
constexpr int kVOBParts = 10;  // VTS_nn_0.VOB (the menu) to VTS_nn_9.VOB
// UDF 2.1.5.2 / ECMA-167 4/14.6.8: non-relocatable, archive and contiguous file entries, and
// partition contents flags 2, as DVD-Video players expect of the disc.
constexpr uint16_t kDVDVideoICBFlags = 0x230;
constexpr uint8_t kDVDVideoPartitionFlags = 2;
// The ISO side's records carry a System Use block of six bytes.
constexpr uint8_t kDVDVideoSystemUse = 6;
// More padding than this between a set's parts (2 MiB) is no IFO's real intent.
constexpr uint32_t kLargestIFOPad = 1024;

uint32_t SectorsOf(const FileSys::FSObject& node) {
  const auto bytes = static_cast<uint64_t>(std::max<int64_t>(node.GetSize(), 0));
  return static_cast<uint32_t>((bytes + FileSys::kSectorSize - 1) / FileSys::kSectorSize);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// "VTS_nn_d" followed by "." and the extension.
std::u16string TitleSetName(int set, int part, const char* extension) {
  char name[16];
  std::snprintf(name, sizeof name, "VTS_%02d_%d.%s", set, part, extension);
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

}  // namespace

bool IsDVDVideoFileName(std::u16string_view name) {
  const KWideString upper = KWideString(name).ToUpper();
  const std::u16string_view n = upper.str();
  if (n == u"VIDEO_TS.IFO" || n == u"VIDEO_TS.VOB" || n == u"VIDEO_TS.BUP") return true;
  if (n.size() != 12 || !n.starts_with(u"VTS_")) return false;
  if (!IsDigit(n[4]) || !IsDigit(n[5]) || n[6] != u'_' || !IsDigit(n[7])) return false;
  const std::u16string_view extension = n.substr(8);
  return extension == u".VOB" || extension == u".BUP" || extension == u".IFO";
}

DVDVideoProject::DVDVideoProject(CallBacks& callbacks)
    : ISOUDFProject(callbacks),
      spare_(FileSys::NewDirectory(FileSys::FileTimes(), FileSys::kAttributeDirectory)) {}

DVDVideoProject::~DVDVideoProject() = default;

// ---- The standard folders

int32_t DVDVideoProject::MakeStandardFolders() {
  videoTS_ = audioTS_ = nullptr;
  Directory& root = GetRoot();
  CreateDir(root, kVideoTS);
  CreateDir(root, kAudioTS);
  videoTS_ = root.FindDirectory(kVideoTS);
  audioTS_ = root.FindDirectory(kAudioTS);
  if (!videoTS_ || !audioTS_) {
    videoTS_ = audioTS_ = nullptr;
    return VX_GENERAL_ERROR;
  }
  return VX_OK;
}

bool DVDVideoProject::IsStandardFolder(const FileSys::FSObject& node) const {
  return &node == videoTS_ || &node == audioTS_;
}

int32_t DVDVideoProject::ClearAll() {
  videoTS_ = audioTS_ = nullptr;
  if (const int32_t result = ISOUDFProject::ClearAll()) return result;
  return MakeStandardFolders();
}

int32_t DVDVideoProject::CreateDir(Directory& folder, const KWideString& name) {
  if (IsStandardFolder(folder)) return VX_NOT_ALLOWED;
  return ISOUDFProject::CreateDir(folder, name);
}

int32_t DVDVideoProject::RemoveDir(Directory& folder, Position position) {
  if (const FileSys::FSObject* child = folder.ChildAt(position);
      child && IsStandardFolder(*child)) {
    return VX_NOT_ALLOWED;
  }
  return DeleteNode(folder, position);
}

int32_t DVDVideoProject::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                     const KWideString& name, int32_t savePath,
                                     const platform::files::Status& status) {
  TISOInfoExData info{};
  GetISOInfoEx(info);
  if (info.Level != VX_ISO_LEVEL_3 && status.size > kLargestSingleExtentFile) {
    return VX_FILE_TOO_BIG;
  }
  if (savePath == VX_SAVE_PATH_NONE && &folder == videoTS_ && !IsDVDVideoFileName(name.str())) {
    return VX_NOT_ALLOWED;
  }
  return ISOUDFProject::AddHostFile(folder, sourcePath, name, savePath, status);
}

int32_t DVDVideoProject::MoveNode(Directory& folder, Position position, Directory& target,
                                  const KWideString& name) {
  const FileSys::FSObject* node = folder.ChildAt(position);
  if (node && IsStandardFolder(*node)) return VX_NOT_ALLOWED;
  if (&target == videoTS_ && (!node || !node->IsFile() || !IsDVDVideoFileName(name.str()))) {
    return VX_NOT_ALLOWED;
  }
  return ISOUDFProject::MoveNode(folder, position, target, name);
}

// ---- Options

int32_t DVDVideoProject::SetDefaultOptions() {
  if (defaultsApplied_) return VX_NOT_ALLOWED;
  if (const int32_t result = ISOUDFProject::SetDefaultOptions()) return result;
  defaultsApplied_ = true;
  PravikProjectOptions& options = Options();
  options.JolietFileSystem = 0;
  options.Bootable = 0;
  options.Finalize = 1;
  SetUnchangedText(options.BootImage);
  return MakeStandardFolders();
}

uint16_t DVDVideoProject::GetOptionMask() const {
  return OptionBit::kVolumeLabel | OptionBit::kWriteMethod | OptionBit::kVerify | OptionBit::kEject;
}

int32_t DVDVideoProject::SetDVDVideoOptions(const TDVDVideoOptionsData& options) {
  if (options.Padding != kUnchangedByte) padding_ = options.Padding;
  if (options.ForceUppercase != kUnchangedByte) forceUppercase_ = options.ForceUppercase;
  return VX_OK;
}

int32_t DVDVideoProject::GetDVDVideoOptions(TDVDVideoOptionsData& options) const {
  options = {};
  options.Padding = padding_;
  options.ForceUppercase = forceUppercase_;
  return VX_OK;
}

// ---- The layout

int32_t DVDVideoProject::PrepareForDevice(DrvLib::MMDevice& device) {
  spare_->Clear();
  if (forceUppercase_ == 1 && videoTS_) {
    // Taken out and added back, so that the folder's name order is the upper-cased names'.
    std::vector<std::unique_ptr<FileSys::FSObject>> children;
    while (videoTS_->GetSize() > 0) children.push_back(videoTS_->RemoveChild(0));
    for (auto& child : children) {
      const KWideString upper = child->GetName().ToUpper();
      videoTS_->AddChild(upper, std::move(child));
    }
  }
  MakeLayoutTree();
  if (const int32_t result = ISOUDFProject::PrepareForDevice(device)) return result;
  if (Image().GetStart() != 0) {
    // A DVD-Video disc holds one session from sector 0; the layout made at the next writable
    // address stands for nothing that may be burned.
    ClearPrepared();
    return VX_ERASE_BEFORE_WRITING;
  }
  return VX_OK;
}

void DVDVideoProject::MakeLayoutTree() {
  auto copy = GetRoot().Clone();
  layoutRoot_.reset(copy.release()->AsDirectory());
  Directory* videoTS = layoutRoot_->FindDirectory(kVideoTS);
  if (!videoTS) return;
  // Where the IFO files place their sets' parts.
  placements_.clear();
  for (const auto& child : videoTS->Children()) {
    const File* file = child->AsFile();
    if (!file || !file->GetName().str().ends_with(u".IFO")) continue;
    if (auto placement = ReadIFOPlacement(*file)) placements_.emplace(file, std::move(*placement));
  }
  // The files the player's order names; the others are left out of the disc entirely.
  FileList burned;
  CollectVideoFiles(burned, *videoTS);
  for (Position position = videoTS->End(); position-- > videoTS->Begin();) {
    const FileSys::FSObject* child = videoTS->ChildAt(position);
    if (std::find(burned.begin(), burned.end(), child) == burned.end()) {
      videoTS->RemoveChild(position);
    }
  }
  spare_->Clear();
}

DataProject::Directory& DVDVideoProject::LayoutRoot() {
  return layoutRoot_ ? *layoutRoot_ : GetRoot();
}

DataProject::File* DVDVideoProject::PaddingFile(uint32_t sectors) {
  const uint64_t bytes = uint64_t{sectors} * FileSys::kSectorSize;
  auto node = FileSys::NewFile(KWideString(), FileSys::FileTimes(), 0, static_cast<int64_t>(bytes));
  node->AddAttribute(FileSys::CachedAttr::kKey,
                     std::make_unique<FileSys::CachedAttr>(std::vector<uint8_t>(bytes, 0)));
  node->SetIgnoreExisting(true);
  return spare_->AddChild(u"PADDING", std::move(node)).AsFile();
}

uint32_t DVDVideoProject::AppendPadding(FileList& files, uint32_t sectors) {
  if (padding_ != 1 || sectors >= kShortestVOBs) return 0;
  files.push_back(PaddingFile(kShortestVOBs - sectors));
  return kShortestVOBs - sectors;
}

void DVDVideoProject::PadTo(FileList& files, uint32_t& at, uint32_t target) {
  // An offset behind the files already placed, or far beyond them, is not believed: the files
  // then follow each other.
  if (target <= at || target - at > kLargestIFOPad) return;
  files.push_back(PaddingFile(target - at));
  at = target;
}

uint32_t DVDVideoProject::AppendVideoFile(FileList& files, Directory& videoTS,
                                          std::u16string_view name) {
  File* file = videoTS.FindFile(name);
  if (!file) return 0;
  files.push_back(file);
  return SectorsOf(*file);
}

const IFOPlacement* DVDVideoProject::PlacementOf(Directory& videoTS, std::u16string_view name) {
  const File* file = videoTS.FindFile(name);
  const auto found = file ? placements_.find(file) : placements_.end();
  return found == placements_.end() ? nullptr : &found->second;
}

// Each set (the video manager, a title set) is placed from its IFO's first sector on, where its
// IFO says; where no IFO says, the parts follow each other with the padding the switch asks for.
void DVDVideoProject::CollectVideoFiles(FileList& files, Directory& videoTS) {
  const IFOPlacement* manager = PlacementOf(videoTS, u"VIDEO_TS.IFO");
  uint32_t at = AppendVideoFile(files, videoTS, u"VIDEO_TS.IFO");
  uint32_t menu = 0;
  if (videoTS.FindFile(u"VIDEO_TS.VOB")) {
    if (manager && manager->menuStart != 0) PadTo(files, at, manager->menuStart);
    menu = AppendVideoFile(files, videoTS, u"VIDEO_TS.VOB");
    at += menu;
  }
  if (const File* backup = videoTS.FindFile(u"VIDEO_TS.BUP")) {
    if (manager) {
      PadTo(files, at, manager->lastSector + 1 - std::min(SectorsOf(*backup), manager->lastSector));
    } else {
      at += AppendPadding(files, menu);
    }
    at += AppendVideoFile(files, videoTS, u"VIDEO_TS.BUP");
  }
  for (int set = 1; set <= kTitleSets; ++set) {
    const std::u16string ifo = TitleSetName(set, 0, "IFO");
    // A title set without its IFO contributes nothing, not even its VOB files.
    if (!videoTS.FindFile(ifo)) continue;
    if (manager && manager->titleSetStarts.at(set - 1) != 0) {
      PadTo(files, at, manager->titleSetStarts[set - 1]);
    }
    const IFOPlacement* titleSet = PlacementOf(videoTS, ifo);
    uint32_t local = AppendVideoFile(files, videoTS, ifo);
    uint32_t vobs = 0;
    for (int part = 0; part < kVOBParts; ++part) {
      const std::u16string vob = TitleSetName(set, part, "VOB");
      if (!videoTS.FindFile(vob)) continue;
      if (titleSet) {
        const uint32_t start = part == 0 ? titleSet->menuStart : titleSet->titlesStart;
        if (part <= 1 && start != 0) PadTo(files, local, start);
      }
      const uint32_t sectors = AppendVideoFile(files, videoTS, vob);
      vobs += sectors;
      local += sectors;
    }
    if (const File* backup = videoTS.FindFile(TitleSetName(set, 0, "BUP"))) {
      if (titleSet) {
        PadTo(files, local,
              titleSet->lastSector + 1 - std::min(SectorsOf(*backup), titleSet->lastSector));
      } else {
        local += AppendPadding(files, vobs);
      }
      local += AppendVideoFile(files, videoTS, TitleSetName(set, 0, "BUP"));
    }
    at += local;
  }
}

void DVDVideoProject::CollectFiles(FileList& files, Directory& folder) {
  if (folder.GetParent()) return DataProject::CollectFiles(files, folder);
  Directory* videoTS = folder.FindDirectory(kVideoTS);
  if (videoTS) CollectVideoFiles(files, *videoTS);
  // The rest in the data disc's order; the caller's arrangement sorts only these.
  FileList rest;
  for (const auto& child : folder.Children()) {
    if (File* file = child->AsFile(); file && !file->HasNoSourcePath()) rest.push_back(file);
  }
  for (const auto& child : folder.Children()) {
    if (Directory* sub = child->AsDirectory(); sub && sub != videoTS) {
      DataProject::CollectFiles(rest, *sub);
    }
  }
  SortFiles(rest);
  files.insert(files.end(), rest.begin(), rest.end());
}

std::unique_ptr<FileSys::UDFLib::UDFBuilder> DVDVideoProject::CreateUDFLayout(uint32_t reserved) {
  FileSys::UDFLib::UDFBuilderParams params;
  params.options = UDFOptions();
  params.volumeLabel = FieldText(Options().VolumeLabel);
  params.sixteenBitNames = false;
  params.partitionContentsFlags = kDVDVideoPartitionFlags;
  params.icbFlags = kDVDVideoICBFlags;
  params.reservedBlocks = reserved;
  return FileSys::UDFLib::CreateUDFBuilder(LayoutRoot(), Image(), params);
}

FileSys::ISOLib::ISOBuildOptions DVDVideoProject::ISOLayoutOptions() const {
  FileSys::ISOLib::ISOBuildOptions iso = ISOUDFProject::ISOLayoutOptions();
  iso.info.addSuffix = true;
  iso.joliet = false;
  iso.rockRidge = false;
  iso.systemUseLength = kDVDVideoSystemUse;
  iso.bootable = false;
  iso.bootImagePath = KWideString();
  return iso;
}

}  // namespace Projects
