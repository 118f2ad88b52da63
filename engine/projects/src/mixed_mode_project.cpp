// The mixed-mode CD: its two folders, its audio tracks, the layout of its data track and its
// write tasks.
#include "projects/mixed_mode_project.h"

#include <algorithm>

#include "audio_decoding.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/local_files.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/tracks.h"
#include "filesystems/burn_items.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/iso/iso_builder.h"
#include "iso_options.h"
#include "jobs/cacher.h"
#include "jobs/verifiers.h"

namespace Projects {
namespace {

using FileSys::ISOLib::ISOBuilder;
using FileSys::ISOLib::ISOBuildOptions;

// A CD numbers its tracks up to 99, so the data track leaves 98 for audio. AddTrack holds to this
// limit when a track is added, and the layout doesn't check it again.
constexpr size_t kMostAudioTracks = 98;  // track 1 holds the data
// Two seconds at 75 sectors a second. The stream, the track list and the cue sheet each use this
// value, and they have to agree on it.
constexpr uint32_t kDataPregap = 150;
// Four seconds at 75 sectors a second, the shortest length the CD standard gives a track.
constexpr uint32_t kShortestPaddedTrack = 300;
constexpr uint8_t kMode1DataBlock = 8;
// MMC-6 6.33.3.16. The data track and the lead-in that precedes it have data track control;
// the lead-in's Mode 1 zeros are the recorder's own, its R-W sub-channel (the CD-Text) comes
// from the host. The audio tracks are copy-permitted CD-DA.
constexpr uint8_t kDataPosition = 0x41;
constexpr uint8_t kLeadInWithText = 0x54;
constexpr uint8_t kMode1Form = 0x10;
constexpr uint8_t kLeadOutPosition = 0x01;
constexpr uint8_t kGeneratedAudio = 0x01;

// A null text becomes an empty string, so callers can compare the result without a check of their
// own.
KWideString TextOf(const vx_char* text) { return text ? KWideString(text) : KWideString(); }

}  // namespace

MixedModeProject::MixedModeProject(CallBacks& callbacks) : DataProject(callbacks) {}

MixedModeProject::~MixedModeProject() = default;

// The folder is looked up by name at each call, not kept in a member. It exists once ClearAll has
// run; without it this throws instead of returning a null that each caller would have to test.
FileSys::Directory& MixedModeProject::AudioFolder() const {
  auto* folder = const_cast<Directory&>(GetRoot()).FindDirectory(kAudioFolder);
  if (!folder) throw KException(VX_GENERAL_ERROR, u"The mixed-mode CD has no audio folder");
  return *folder;
}

FileSys::Directory& MixedModeProject::DataFolder() const {
  auto* folder = const_cast<Directory&>(GetRoot()).FindDirectory(kDataFolder);
  if (!folder) throw KException(VX_GENERAL_ERROR, u"The mixed-mode CD has no data folder");
  return *folder;
}

// The order of the folder's children is the track order. The layout, the track-at-once list and
// the cue sheet all take it from here, so the three number the tracks alike. The pointers still
// belong to the folder.
std::vector<const FileSys::File*> MixedModeProject::Tracks() const {
  std::vector<const FileSys::File*> tracks;
  for (const auto& child : AudioFolder().Children()) {
    if (const FileSys::File* file = child->AsFile()) tracks.push_back(file);
  }
  return tracks;
}

// ---- The tree ------------------------------------------------------------------------------

int32_t MixedModeProject::ClearAll() {
  // The base class clears first, then the two fixed folders are put back. Nearly every other
  // method reaches the tree through them, so a project without them can't be edited or laid out.
  if (const int32_t result = DataProject::ClearAll()) return result;
  for (const char16_t* name : {kAudioFolder, kDataFolder}) {
    GetRoot().AddChild(name,
                       FileSys::NewDirectory(FileSys::FileTimes(), FileSys::kAttributeDirectory));
  }
  return VX_OK;
}

// The root keeps just its two fixed folders and the audio folder stays flat, since each of its
// children counts as one track. Directories are possible only below the data folder.
int32_t MixedModeProject::CreateDir(Directory& folder, const KWideString& name) {
  if (&folder == &GetRoot() || &folder == &AudioFolder()) return VX_NOT_ALLOWED;
  return DataProject::CreateDir(folder, name);
}

// In the audio folder the given name and savePath are ignored: a track's name comes from its
// position.
int32_t MixedModeProject::AddFile(Directory& folder, const KWideString& sourcePath,
                                  const KWideString& name, int32_t savePath) {
  if (&folder == &GetRoot()) return VX_NOT_ALLOWED;
  if (&folder == &AudioFolder()) return AddTrack(sourcePath);
  return DataProject::AddFile(folder, sourcePath, name, savePath);
}

int32_t MixedModeProject::AddHostFile(Directory& folder, const KWideString& sourcePath,
                                      const KWideString& name, int32_t savePath,
                                      const platform::files::Status& status) {
  if (&folder == &GetRoot()) return VX_NOT_ALLOWED;
  if (&folder == &AudioFolder()) return AddTrack(sourcePath);
  // Below ISO level 3 a file has to fit in a single extent, so a larger one is refused here,
  // before it enters the tree.
  if (info_.isoLevel != VX_ISO_LEVEL_3 && status.size > kLargestSingleExtentFile) {
    return VX_FILE_TOO_BIG;
  }
  return DataProject::AddHostFile(folder, sourcePath, name, savePath, status);
}

// The node is made before anything in the project changes, so a source that can't be used leaves
// both the tree and a finished layout as they were.
int32_t MixedModeProject::AddTrack(const KWideString& sourcePath) {
  Directory& audio = AudioFolder();
  if (audio.Children().size() >= kMostAudioTracks) return VX_TOO_MUCH_DATA;
  audio::StopPlayback();
  std::unique_ptr<FileSys::FileImpl> node;
  if (const int32_t result = MakeAudioTrack(sourcePath, node)) return result;
  ClearPrepared();
  // The next number is the child count plus one: with three tracks present the new one is the
  // fourth. This gives a free name only because RenameTracks leaves no gaps after a deletion or a
  // move.
  FileSys::FSObject& child =
      audio.AddChild(AudioTrackName(audio.Children().size() + 1), std::move(node));
  if (auto* events = GetEvents()) {
    events->OnAddFile(sourcePath, child.GetName(), KWideString(), KWideString(),
                      child.GetTimes().modification, child.GetSize());
  }
  return VX_OK;
}

// Gives the tracks the names of their positions in the order passed in. That order has to hold
// every child of the audio folder once: a track left out would keep its old name, which another
// may then be given.
void MixedModeProject::RenameTracks(const std::vector<FileSys::File*>& order) {
  Directory& audio = AudioFolder();
  // Out first, then in under their new names: a name is never taken twice on the way.
  std::vector<std::unique_ptr<FileSys::FSObject>> nodes;
  // Ownership passes from the folder to the local list, so the pointers in the order stay valid
  // while the nodes are outside the tree.
  for (FileSys::File* track : order)
    nodes.push_back(audio.RemoveChild(audio.Find(track->GetName().str())));
  for (size_t i = 0; i < nodes.size(); ++i)
    audio.AddChild(AudioTrackName(i + 1), std::move(nodes[i]));
}

// Removing a track closes the gap in the numbering: when the second of four goes, the third and
// fourth become the second and third.
int32_t MixedModeProject::DeleteNode(Directory& folder, Position position) {
  if (&folder == &GetRoot()) return VX_NOT_ALLOWED;
  if (&folder != &AudioFolder()) return DataProject::DeleteNode(folder, position);
  ClearPrepared();
  if (!folder.RemoveChild(position)) return VX_INVALID_SOURCE_PATH;
  std::vector<FileSys::File*> order;
  for (const auto& child : folder.Children()) order.push_back(child->AsFile());
  RenameTracks(order);
  return VX_OK;
}

// Within the audio folder the name doesn't rename anything: it names the track whose place the
// moved one takes. A name that no track has is therefore refused.
int32_t MixedModeProject::MoveNode(Directory& folder, Position position, Directory& target,
                                   const KWideString& name) {
  if (&folder == &GetRoot() || &target == &GetRoot()) return VX_NOT_ALLOWED;
  Directory& audio = AudioFolder();
  const bool fromAudio = &folder == &audio, toAudio = &target == &audio;
  if (!fromAudio && !toAudio) return DataProject::MoveNode(folder, position, target, name);
  // Tracks and data files are made as different kinds of node, so neither can be moved into the
  // other's folder.
  if (fromAudio != toAudio) return VX_NOT_ALLOWED;
  FileSys::FSObject* moved = audio.ChildAt(position);
  if (!moved) return VX_INVALID_SOURCE_PATH;
  if (moved->GetName() == name) return VX_OK;
  FileSys::FSObject* place = audio.FindChild(name.str());
  if (!place) return VX_NOT_ALLOWED;
  // The track takes the named track's place; those between move by one.
  std::vector<FileSys::File*> order;
  for (const auto& child : audio.Children()) order.push_back(child->AsFile());
  const auto from = std::find(order.begin(), order.end(), moved->AsFile());
  const auto to = std::find(order.begin(), order.end(), place->AsFile());
  // Moving 1 to the place of 3 in 1 2 3 4 takes the first branch and gives 2 3 1 4; moving 4 to
  // the place of 2 takes the second and gives 1 4 2 3. Each branch rotates just the range between
  // the two places.
  if (from < to) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
  ClearPrepared();
  RenameTracks(order);
  return VX_OK;
}

// ---- Settings ------------------------------------------------------------------------------

int32_t MixedModeProject::SetDefaultOptions() {
  // The base defaults come first, as the settings below override them. The closing ClearAll gives
  // the project its two folders.
  if (const int32_t result = DataProject::SetDefaultOptions()) return result;
  Options().WriteMethod = VX_WRITE_METHOD_DAO;
  Options().Finalize = 1;
  return ClearAll();
}

uint16_t MixedModeProject::GetOptionMask() const {
  return OptionBit::kVolumeLabel | OptionBit::kWriteMethod | OptionBit::kJoliet |
         OptionBit::kFinalize | OptionBit::kVerify | OptionBit::kEject | OptionBit::kRockRidge |
         OptionBit::kPadDataTracks;
}

bool MixedModeProject::IsMediumSupported(uint8_t mediumCode) const {
  return DrvLib::IsCD(mediumCode);
}

// Zero until the project is prepared. The pauses count only when they are part of the stream, and
// the data track's pregap is never included: CreateDAOTasks adds it.
uint64_t MixedModeProject::GetImageSize() {
  if (!IsPrepared()) return 0;
  return uint64_t{audioSectors_} * kAudioSectorBytes +
         uint64_t{dataSectors_} * FileSys::kSectorSize;
}

int32_t MixedModeProject::SetISOInfoEx(const TISOInfoExData& record) {
  // The volume information goes into the data track, so a layout made with the old values no
  // longer holds.
  ClearPrepared();
  info_.ImportFrom(record);
  return VX_OK;
}

int32_t MixedModeProject::GetISOInfoEx(TISOInfoExData& record) const {
  info_.ExportTo(record);
  return VX_OK;
}

int32_t MixedModeProject::SetAudioFileProperty(const TAudioFilePropertyData& data) {
  // A pause of zero or less throws, unlike the other refusals here, which return a code.
  if (data.Pause <= 0) throw KException(VX_GENERAL_ERROR);
  Directory& audio = AudioFolder();
  const KWideString target = TextOf(data.SourceFilePath);
  FileSys::FSObject* node = audio.FindFile(target.str());
  if (!node) {
    // Besides a track, the audio folder itself may be named. Its properties are those of the whole
    // disc, and the task methods read the disc's catalog number from them.
    if (target != KWideString(u"\\") + kAudioFolder) return VX_INVALID_DESTINATION_PATH;
    node = &audio;
  }
  if (const int32_t result = AssignAudioProperties(*node, node == &audio, data)) return result;
  ClearPrepared();
  return VX_OK;
}

void MixedModeProject::SetWriteCDTextInUnicode(bool unicode) {
  // Setting the same value again keeps a finished layout.
  if (unicode != unicode_) ClearPrepared();
  unicode_ = unicode;
}

// ---- The layout ----------------------------------------------------------------------------

int32_t MixedModeProject::PrepareForDevice(DrvLib::MMDevice& device) {
  if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
  // Whatever an earlier layout left is dropped before the first check, so a refusal below can't
  // leave old items or sector counts behind.
  Image().Clear();
  dataSectors_ = audioSectors_ = 0;
  const std::vector<const FileSys::File*> tracks = Tracks();
  if (tracks.empty()) return VX_NOT_ALLOWED;
  const uint8_t medium = device.GetMediumType();
  if (!IsMediumSupported(medium)) return VX_WRONG_MEDIUM;
  const PravikProjectOptions& options = Options();
  // The data track is laid out from sector 0 as track 1, which needs an empty disc. One that
  // already has a session is accepted only if the burn is to erase it.
  if (DrvLib::GetSessionCount(device) > 0 && options.AutoErase != 1) {
    return VX_ERASE_BEFORE_WRITING;
  }
  // Every method other than track-at-once gets the disc-at-once stream: the CD-Text, the data
  // pregap, the data track, then each pause followed by its track. BuildCueSheet describes the
  // same sequence, so a change to one needs the same change in the other.
  const bool discAtOnce = options.WriteMethod != VX_WRITE_METHOD_TAO;
  BurnItemList& items = Image().Items();
  // The data track is entry 1 of the CD-Text: its title is "Track 1" unless it has one.
  if (discAtOnce) items.Add(CreateCDTextItem(AudioFolder(), tracks, 2, unicode_));
  BuildDataTrack(discAtOnce);
  uint64_t audioSectors = 0;
  for (const FileSys::File* track : tracks) {
    const AudioAttribs* attribs = FindAudioAttribs(*track);
    // A track without properties gets a pause of two seconds. CreateTAOTasks and BuildCueSheet
    // repeat this default, and all three have to match.
    const uint32_t pause = attribs ? attribs->PauseFrames() : 2 * kFramesPerSecond;
    if (discAtOnce && pause > 0) {
      items.Add(CreatePregapItem(pause, kAudioSectorBytes));
      audioSectors += pause;
    }
    items.Add(CreateAudioTrackItem(*track, Callbacks()));
    audioSectors += AudioTrackSectors(*track);
  }
  // Summed in 64 bits so that a long list can't wrap round and seem to fit. With 300 data sectors
  // and one track of 10000 with a pause of 150, disc-at-once needs 10450; track-at-once counts
  // 10300, as the pause is not in its stream.
  const uint64_t total = audioSectors + dataSectors_;
  const uint32_t capacity = DrvLib::GetMediumSize(device);
  if (capacity != DrvLib::kNoFixedCapacity && capacity < total) return VX_TOO_MUCH_DATA;
  audioSectors_ = static_cast<uint32_t>(audioSectors);
  // Marked last, when both sector counts are final, because GetImageSize hands them out as soon as
  // the project counts as prepared.
  SetPrepared(device, medium);
  return VX_OK;
}

// Lays the track out as system area and volume descriptors, path tables, directories, files, then
// padding. With 19 sectors of descriptors, 4 of path tables and 2 of directories, the files start
// at sector 25; 100 sectors of files make 125, and padding adds 175 to reach 300.
void MixedModeProject::BuildDataTrack(bool discAtOnce) {
  const PravikProjectOptions& options = Options();
  const ISOBuildOptions build = DataTrackOptions(options, info_, GetFileTimeEx());

  FileSys::FileSysImage& image = Image();
  image.SetStart(0);
  Directory& data = DataFolder();
  ISOBuilder builder(data, build);
  const uint32_t descriptors =
      FileSys::ISOLib::kSystemAreaSectors + builder.GetVolumeDescriptorCount();
  const uint32_t pathTables = builder.GetPathTableSectors();
  const uint32_t meta = descriptors + pathTables + builder.GetDirectorySectors();
  const uint64_t sectors = uint64_t{meta} + data.GetFileSectorCount();
  // The sum is checked while still 64 bits wide, since the cast below would silently cut it.
  if (sectors > 0xFFFFFFFFu) throw KException(VX_TOO_MUCH_DATA);
  dataSectors_ = static_cast<uint32_t>(sectors);
  builder.SetPathTableStart(descriptors);
  builder.SetDirectoryStart(descriptors + pathTables);
  builder.SetVolumeSpace(0, dataSectors_);
  FileList files;
  CollectFiles(files, data);
  // Files get their addresses before WriteToImage runs, because ISO 9660 directory records hold
  // the location of each file.
  AssignAddresses(files, meta);
  image.ExtendImage(meta);
  image.SetTailStart(dataSectors_);
  BurnItemList& items = image.Items();
  // The pregap goes in ahead of the track's own items but isn't counted in dataSectors_, so sector
  // 0 remains the first sector of the file system.
  if (discAtOnce) items.Add(CreatePregapItem(kDataPregap, FileSys::kSectorSize));
  const uint32_t padding = dataSectors_ < kShortestPaddedTrack && options.PadDataTracks == 1
                               ? kShortestPaddedTrack - dataSectors_
                               : 0;
  BuildBurnItems(image, files, padding);
  builder.WriteToImage(image);
  // Padding is added only after the volume size has been set, so the volume doesn't claim it,
  // while the track length in the cue sheet and the track list does.
  dataSectors_ += padding;
}

// ---- The tasks -----------------------------------------------------------------------------

int32_t MixedModeProject::CreateTAOTasks(DrvLib::MMDevice&, TaskList& tasks,
                                         const WriteTaskParams& params) {
  // The data track comes first, then the audio tracks in folder order. Pauses are passed as pregap
  // lengths here, since the track-at-once stream has no items for them.
  std::vector<MultiTAOTrack> list;
  MultiTAOTrack data;
  data.sectors = dataSectors_;
  data.pregapFrames = kDataPregap;
  data.kind = kMode1DataBlock;
  list.push_back(data);
  for (const FileSys::File* track : Tracks()) {
    MultiTAOTrack audio;
    audio.sectors = AudioTrackSectors(*track);
    const AudioAttribs* attribs = FindAudioAttribs(*track);
    audio.pregapFrames = attribs ? attribs->PauseFrames() : 2 * kFramesPerSecond;
    // The same field holds a track's ISRC on a track and the disc's catalog number on the audio
    // folder.
    if (attribs) audio.isrc = attribs->mcnIsrc;
    list.push_back(std::move(audio));
  }
  const AudioAttribs* disc = FindAudioAttribs(AudioFolder());
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), GetImageSize(),
                                        Image().Items(), Callbacks());
  tasks.AddTask(CreateMultiTAOTask(std::move(cacher), params, Callbacks(),
                                   disc ? disc->mcnIsrc : KWideString(), std::move(list)));
  return VX_OK;
}

// Needs a prepared project, as it reads dataSectors_. Positions are absolute, with the data pregap
// at 0 and its first sector at 150; a data track of 300 sectors puts the start of the first audio
// track's entries at 450.
DAOCueSheet MixedModeProject::BuildCueSheet() const {
  DAOCueSheet sheet;
  if (const AudioAttribs* disc = FindAudioAttribs(AudioFolder())) {
    sheet.SetCatalogNumber(disc->mcnIsrc);
  }
  sheet.Add(AudioCueEntry(kDataPosition, DAOCueSheetEntry::kLeadIn, 0, kLeadInWithText, 0));
  sheet.Add(AudioCueEntry(kDataPosition, 1, 0, kMode1Form, 0));
  sheet.Add(AudioCueEntry(kDataPosition, 1, 1, kMode1Form, kDataPregap));
  uint32_t position = kDataPregap + dataSectors_;
  uint8_t number = 2;
  for (const FileSys::File* track : Tracks()) {
    const AudioAttribs* attribs = FindAudioAttribs(*track);
    const uint32_t pause = attribs ? attribs->PauseFrames() : 2 * kFramesPerSecond;
    AddAudioTrackEntries(sheet, number++, *track, pause, false, position);
  }
  // After the last track the position is the end of the audio, which is where the lead-out starts.
  sheet.Add(
      AudioCueEntry(kLeadOutPosition, DAOCueSheetEntry::kLeadOut, 1, kGeneratedAudio, position));
  return sheet;
}

int32_t MixedModeProject::CreateDAOTasks(DrvLib::MMDevice& device, TaskList& tasks,
                                         const WriteTaskParams& params) {
  if (!DrvLib::IsCD(device.GetMediumType())) return VX_NOT_ALLOWED;
  const DAOCueSheet sheet = BuildCueSheet();
  // The stream begins with the data track's pregap.
  const uint64_t bytes = GetImageSize() + uint64_t{kDataPregap} * FileSys::kSectorSize;
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), bytes,
                                        Image().Items(), Callbacks());
  tasks.AddTask(CreateDAOJob(sheet, std::move(cacher), params, Callbacks(), Options().WriteMethod));
  return VX_OK;
}

// Only the data folder is verified; the audio tracks are not compared. The names looked for are
// the Joliet ones if that file system is written, else the ISO 9660 ones.
std::unique_ptr<IVerifier> MixedModeProject::CreateVerifier() {
  const auto names =
      Options().JolietFileSystem != 0 ? VerifiedNames::Joliet : VerifiedNames::ISO9660;
  return CreateDataVerifier(DataFolder(), names, Callbacks());
}

}  // namespace Projects
