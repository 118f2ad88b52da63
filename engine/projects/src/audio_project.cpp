// The audio CD: its tracks and their settings, its layout and its write tasks.
#include "projects/audio_project.h"

#include <algorithm>
#include <cstring>

#include "audio_decoding.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/local_files.h"
#include "devices/isrc.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/tracks.h"
#include "filesystems/burn_items.h"
#include "jobs/cacher.h"

namespace Projects {
namespace {

// Track numbers on a CD run from 1 to 99.
constexpr size_t kMostTracks = 99;
constexpr int32_t kDefaultCacheSize = 0x800000;
constexpr char16_t kDiscSeparator = u'\\';

// MMC-6 6.33.3.16: ADR 1 positions, CTL 2 (digital copy permitted) on audio; the lead-in
// carries the CD-Text in its R-W sub-channel (CD-DA, data form 01h, sub-channel form 01h).
constexpr uint8_t kAudioPosition = 0x21;
constexpr uint8_t kAudioISRCControl = 0x2;
constexpr uint8_t kLeadOutPosition = 0x01;
constexpr uint8_t kAudioForm = 0x00;
// AudioCueEntry splits this byte: the low six bits give data form 1, the top two give sub-channel
// form 1.
constexpr uint8_t kLeadInWithText = 0x41;
constexpr uint8_t kGeneratedAudio = 0x01;

KWideString TextOf(const vx_char* text) { return text ? KWideString(text) : KWideString(); }

// An empty name or a lone backslash means the disc itself, not a track.
bool IsDiscName(const KWideString& name) { return name.IsEmpty() || name == u"\\"; }

}  // namespace

const FileSys::AttributeKey AudioAttribs::kKey("AudioAttribs");

// Replaces every setting the caller supplies, so a null text clears the old one. pcmFrames is left
// alone: it was measured from the source, and AudioReader compares the decoded length with it.
void AudioAttribs::Assign(const TAudioFilePropertyData& data) {
  texts.fields[CDTextFields::kTitle] = TextOf(data.Title);
  texts.fields[CDTextFields::kPerformer] = TextOf(data.Performer);
  texts.fields[CDTextFields::kSongwriter] = TextOf(data.SongWriter);
  texts.fields[CDTextFields::kComposer] = TextOf(data.Composer);
  texts.fields[CDTextFields::kArranger] = TextOf(data.Arranger);
  texts.fields[CDTextFields::kMessage] = TextOf(data.Message);
  mcnIsrc = TextOf(data.MCN_ISRC);
  pause = data.Pause;
  pauseInFrames = data.PauseInFrames != 0;
  indexes.clear();
  if (data.Indexes && data.IndexCount > 0) {
    indexes.assign(data.Indexes, data.Indexes + data.IndexCount);
  }
}

// Adds an empty attribute on first use, so the result can be written to at once. FindAudioAttribs
// leaves the node as it is and returns null instead.
AudioAttribs& GetAudioAttribs(FileSys::FSObject& node) {
  if (auto* found = dynamic_cast<AudioAttribs*>(node.GetAttribute(AudioAttribs::kKey))) {
    return *found;
  }
  node.AddAttribute(AudioAttribs::kKey, std::make_unique<AudioAttribs>());
  return static_cast<AudioAttribs&>(*node.GetAttribute(AudioAttribs::kKey));
}

const AudioAttribs* FindAudioAttribs(const FileSys::FSObject& node) {
  return dynamic_cast<const AudioAttribs*>(node.GetAttribute(AudioAttribs::kKey));
}

// An empty text passes, which lets a caller remove a number set earlier. The disc takes a
// catalogue number (MCN), a track an ISRC.
int32_t CheckCatalogOrISRC(const KWideString& text, bool disc) {
  if (text.IsEmpty()) return VX_OK;
  if (disc) return DrvLib::IsValidMCN(text.str()) ? VX_OK : VX_INVALID_UPC;
  return DrvLib::IsValidISRC(text.str()) ? VX_OK : VX_INVALID_ISRC;
}

// Indexes are sector offsets from the track's index 1 and must rise strictly, from 1 up to below
// `sectors`. With 300 sectors, {75, 150} passes, while {150, 150}, {0} and {300} are refused. A
// null array passes whatever its count, and Assign then stores no index.
int32_t CheckAudioIndexes(const int32_t* indexes, int32_t count, uint64_t sectors) {
  if (!indexes || count == 0) return VX_OK;
  if (count < 0 || count > kMostAudioIndexes) return VX_TOO_MANY_AUDIO_INDEXES;
  int64_t previous = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t v = indexes[i];
    if (v <= previous || static_cast<uint64_t>(v) >= sectors) return VX_INVALID_AUDIO_INDEX;
    previous = v;
  }
  return VX_OK;
}

KWideString AudioTrackName(size_t number) {
  return core::Format(u"%02d", static_cast<int32_t>(number));
}

// `node` is set only on success. A source whose times cannot be read is still accepted, with
// default times.
int32_t MakeAudioTrack(const KWideString& sourcePath, std::unique_ptr<FileSys::FileImpl>& node) {
  if (!audio::IsLibraryLoaded()) return VX_AUDIO_LIBRARY_MISSING;
  const auto frames = audio::MeasureFrames(sourcePath);
  if (!frames) return VX_INVALID_FORMAT;
  const auto status = StatFile(sourcePath);
  const FileSys::FileTimes times =
      status
          ? FileSys::FileTimes(status->creationTime, status->modificationTime, status->accessTime)
          : FileSys::FileTimes();
  // The node's size is the padded length of the track on disc, not the size of the source file.
  // Layout, cue sheet and reader all work from it, while pcmFrames keeps the exact length, so that
  // padding is not taken for a source that ended early.
  node = FileSys::NewFile(sourcePath, times, 0, static_cast<int64_t>(AudioTrackBytes(*frames)));
  GetAudioAttribs(*node).pcmFrames = *frames;
  return VX_OK;
}

// Both checks come before Assign, so refused data leaves the node's settings untouched. Unless
// `disc` is set, the target must be a file, as its length bounds the indexes.
int32_t AssignAudioProperties(FileSys::FSObject& target, bool disc,
                              const TAudioFilePropertyData& data) {
  if (const int32_t result = CheckCatalogOrISRC(TextOf(data.MCN_ISRC), disc)) return result;
  // The disc has no sectors of its own: it takes no index.
  const uint64_t sectors = disc ? 0 : AudioTrackSectors(*target.AsFile());
  if (const int32_t result = CheckAudioIndexes(data.Indexes, data.IndexCount, sectors)) {
    return result;
  }
  GetAudioAttribs(target).Assign(data);
  return VX_OK;
}

// `position` is the running frame count of the cue sheet, moved on past the pregap and the track.
// From 0 with a pregap of 150, a track of 3000 sectors and an index at 75, index 0 stands at 0,
// index 1 at 150, index 2 at 225, and `position` leaves as 3150.
void AddAudioTrackEntries(DAOCueSheet& sheet, uint8_t number, const FileSys::File& track,
                          uint32_t pregap, bool indexZero, uint32_t& position) {
  const AudioAttribs* attribs = FindAudioAttribs(track);
  if (attribs) sheet.AddISRC(kAudioISRCControl, number, attribs->mcnIsrc);
  // `indexZero` forces the index 0 entry even for an empty pregap; other tracks get one only when
  // they have a pause.
  if (indexZero || pregap > 0) {
    sheet.Add(AudioCueEntry(kAudioPosition, number, 0, kAudioForm, position));
    position += pregap;
  }
  sheet.Add(AudioCueEntry(kAudioPosition, number, 1, kAudioForm, position));
  if (attribs) {
    for (size_t k = 0; k < attribs->indexes.size(); ++k) {
      // The caller's first index becomes index 2, since 0 and 1 are the pregap and the start of
      // the track.
      sheet.Add(AudioCueEntry(kAudioPosition, number, static_cast<uint8_t>(k + 2), kAudioForm,
                              position + static_cast<uint32_t>(attribs->indexes[k])));
    }
  }
  position += AudioTrackSectors(track);
}

// Rounds up to whole sectors of 588 frames, so 589 frames need two, then raises the result to the
// shortest track allowed. Even a source of no frames gets that length; AudioReader fills the
// difference with silence.
uint64_t AudioTrackBytes(uint64_t pcmFrames) {
  const uint64_t sectors = (pcmFrames + audio::kFramesPerSector - 1) / audio::kFramesPerSector;
  return std::max<uint64_t>(sectors, kShortestAudioTrack) * kAudioSectorBytes;
}

// A negative size counts as zero, and a part sector counts as a whole one.
uint32_t AudioTrackSectors(const FileSys::File& track) {
  const auto bytes = static_cast<uint64_t>(std::max<int64_t>(track.GetSize(), 0));
  return static_cast<uint32_t>((bytes + kAudioSectorBytes - 1) / kAudioSectorBytes);
}

DAOCueSheetEntry AudioCueEntry(uint8_t controlAdr, uint8_t track, uint8_t index, uint8_t dataForm,
                               uint32_t frames) {
  DAOCueSheetEntry entry(static_cast<uint8_t>(controlAdr >> 4), track, index,
                         static_cast<uint8_t>(dataForm & 0x3F),
                         static_cast<uint8_t>(dataForm >> 6));
  // The constructor receives only the control nibble, 2 of 0x21. Storing the whole byte keeps the
  // ADR nibble, 1, in the entry as well.
  entry.controlAdr = controlAdr;
  entry.SetMSF(MSFTime(static_cast<int32_t>(frames), 0));
  return entry;
}

// An option is on only when it is exactly 1, so a field holding the unchanged marker counts as
// off. A device that cannot report its speed gets 0.
WriteTaskParams AudioWriteParams(const PravikProjectOptions& options, DrvLib::MMDevice& device) {
  uint32_t speed = 0;
  if (!device.GetWriteSpeed(speed)) speed = 0;
  WriteTaskParams params;
  params.testWrite = options.TestBurn == 1;
  // Finalize is no option of an audio CD: the disc is closed.
  params.finalize = true;
  params.underrunProtection = options.UnderrunProtection == 1;
  params.performOPC = options.PerformOPC == 1;
  params.writeSpeed = speed;
  params.startAddress = 0;
  params.close = true;
  params.endAddressLimit = WriteTaskParams::kNoLimit;
  return params;
}

AudioProject::AudioProject(CallBacks& callbacks) : IProject(callbacks) {}

AudioProject::~AudioProject() = default;

// ---- The tracks ----------------------------------------------------------------------------

int32_t AudioProject::ClearAll() {
  prepared_.reset();
  // The list holds plain pointers to nodes the tree owns, so it is emptied before the tree
  // destroys them.
  tracks_.clear();
  return FileTree::ClearAll();
}

// The folder and name passed in are ignored: a track goes into the root under its number.
// Everything that can refuse the file comes before the first change, so a refused file leaves the
// tracks and a prepared layout as they were.
int32_t AudioProject::AddFile(FileSys::Directory&, const KWideString& sourcePath,
                              const KWideString&, int32_t) {
  FileSys::Directory& root = GetRoot();
  if (root.Children().size() >= kMostTracks) return VX_TOO_MUCH_DATA;
  std::unique_ptr<FileSys::FileImpl> node;
  if (const int32_t result = MakeAudioTrack(sourcePath, node)) return result;
  prepared_.reset();
  FileSys::FSObject& child =
      root.AddChild(AudioTrackName(root.Children().size() + 1), std::move(node));
  // The order of this list is the order of the tracks on the disc.
  tracks_.push_back(child.AsFile());
  if (auto* events = GetEvents()) {
    events->OnAddFile(sourcePath, child.GetName(), KWideString(), KWideString(),
                      child.GetTimes().modification, child.GetSize());
  }
  return VX_OK;
}

int32_t AudioProject::RemoveFile(FileSys::Directory& folder, Position position) {
  FileSys::FSObject* child = folder.ChildAt(position);
  // A position without a child, or with one that is no file, searches for null, which the list
  // does not hold, and so is refused.
  const auto found = std::find(tracks_.begin(), tracks_.end(), child ? child->AsFile() : nullptr);
  if (&folder != &GetRoot() || found == tracks_.end()) return VX_INVALID_SOURCE_PATH;
  prepared_.reset();
  // The pointer leaves the list before RemoveChild takes the node out of the tree, or RenameTracks
  // would follow a dangling one.
  tracks_.erase(found);
  folder.RemoveChild(position);
  RenameTracks();
  return VX_OK;
}

// Closes the gap a removal left in the numbers. Going upwards, each new name is already free: with
// 02 gone from four tracks, 03 becomes 02 first, then 04 becomes 03. The nodes move in and out of
// the tree without being copied, so the pointers in tracks_ stay valid.
void AudioProject::RenameTracks() {
  FileSys::Directory& root = GetRoot();
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const KWideString name = AudioTrackName(i + 1);
    if (tracks_[i]->GetName() == name) continue;
    auto node = root.RemoveChild(root.Find(tracks_[i]->GetName().str()));
    root.AddChild(name, std::move(node));
  }
}

// A negative pause throws, while the other faults come back as result codes. A track of the given
// name is looked for first, and only then is the name tried as the disc's. The layout is dropped
// because pauses and texts are built into it.
int32_t AudioProject::SetAudioFileProperty(const TAudioFilePropertyData& data) {
  if (data.Pause < 0) throw KException(VX_GENERAL_ERROR);
  const KWideString target = TextOf(data.SourceFilePath);
  FileSys::FSObject* node = GetRoot().FindFile(target.str());
  if (!node) {
    if (!IsDiscName(target)) return VX_INVALID_DESTINATION_PATH;
    node = &GetRoot();
  }
  if (const int32_t result = AssignAudioProperties(*node, node == &GetRoot(), data)) {
    return result;
  }
  prepared_.reset();
  return VX_OK;
}

void AudioProject::SetWriteCDTextInUnicode(bool unicode) {
  // The CD-Text item is encoded during preparation, so a change of encoding needs a new layout.
  if (unicode != unicode_) prepared_.reset();
  unicode_ = unicode;
}

// ---- The project ---------------------------------------------------------------------------

void ApplyAudioDefaults(PravikProjectOptions& o) {
  std::memset(o.VolumeLabel, 0, sizeof o.VolumeLabel);
  o.WriteMethod = VX_WRITE_METHOD_DAO;
  o.JolietFileSystem = o.Bootable = kUnchangedByte;
  SetUnchangedText(o.BootImage);
  o.Finalize = 1;
  o.TestBurn = 0;
  o.PerformOPC = 1;
  o.VerifyAfterBurn = kUnchangedByte;
  o.CacheSize = kDefaultCacheSize;
  o.UnderrunProtection = 1;
  o.EjectAfterBurn = 1;
  o.AutoErase = 0;
  o.RockRidgeFileSystem = kUnchangedByte;
  o.NCopies = 1;
}

// Works once per project: a later call is refused and leaves the options as they are.
int32_t AudioProject::SetDefaultOptions() {
  if (defaultsApplied_) return VX_NOT_ALLOWED;
  defaultsApplied_ = true;
  ApplyAudioDefaults(Options());
  return VX_OK;
}

uint16_t AudioProject::GetOptionMask() const { return OptionBit::kWriteMethod | OptionBit::kEject; }

bool AudioProject::IsMediumSupported(uint8_t mediumCode) const { return DrvLib::IsCD(mediumCode); }

void AudioProject::OptionsChanged(const PravikProjectOptions&) { prepared_.reset(); }

// The first track's pregap is fixed and its Pause setting has no effect here. A later track
// without settings gets two seconds, 150 frames at the CD's 75 a second.
uint32_t AudioProject::PregapFrames(size_t position) const {
  if (position == 0) return kFirstPregapFrames;
  const AudioAttribs* attribs = FindAudioAttribs(*tracks_[position]);
  return attribs ? attribs->PauseFrames() : 2 * kFramesPerSecond;
}

// Builds the item list that both write methods read from. The old layout is dropped first and
// prepared_ is set last, so after any refusal CreateWriteTasks refuses too. The items refer to the
// track nodes, which is why every change to the tracks must reset prepared_.
int32_t AudioProject::PrepareForDevice(DrvLib::MMDevice& device) {
  prepared_.reset();
  image_.Items().Clear();
  totalSectors_ = 0;
  if (tracks_.empty()) return VX_NOT_ALLOWED;
  const uint8_t medium = device.GetMediumType();
  if (!IsMediumSupported(medium)) return VX_WRONG_MEDIUM;
  const PravikProjectOptions& options = Options();
  // A disc that already has a session is accepted only when it may be erased automatically.
  if (DrvLib::GetSessionCount(device) > 0 && options.AutoErase != 1) {
    return VX_ERASE_BEFORE_WRITING;
  }
  const bool discAtOnce = options.WriteMethod != VX_WRITE_METHOD_TAO;
  BurnItemList& items = image_.Items();
  if (discAtOnce) {
    // The CD-Text belongs to the lead-in, so it comes first and is not counted in the total.
    items.Add(CreateCDTextItem(GetRoot(), tracks_, 1, unicode_));
  }
  uint64_t total = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    const uint32_t pregap = PregapFrames(i);
    // Disc at once writes the pregaps as part of the stream. Track at once leaves them out of both
    // items and total, and CreateTAOTasks hands over their lengths instead.
    if (discAtOnce && pregap > 0) {
      items.Add(CreatePregapItem(pregap, kAudioSectorBytes));
      total += pregap;
    }
    items.Add(CreateAudioTrackItem(*tracks_[i], Callbacks()));
    total += AudioTrackSectors(*tracks_[i]);
  }
  const uint32_t capacity = DrvLib::GetMediumSize(device);
  if (capacity != DrvLib::kNoFixedCapacity && capacity < total) return VX_TOO_MUCH_DATA;
  totalSectors_ = static_cast<uint32_t>(total);
  prepared_ = LayoutTarget{device.GetName(), medium, options.WriteMethod};
  return VX_OK;
}

// A layout holds for one drive, medium type and write method; a change in any of them calls for
// preparing again.
bool AudioProject::IsPreparedFor(DrvLib::MMDevice& device) const {
  return prepared_ && *prepared_ == LayoutTarget{device.GetName(), device.GetMediumType(),
                                                 Options().WriteMethod};
}

int32_t AudioProject::CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) {
  if (!IsPreparedFor(device)) {
    Callbacks().GetLogger().Line(u"Error: project is not prepared.");
    return VX_NOT_ALLOWED;
  }
  const PravikProjectOptions options = GetOptions();
  const WriteTaskParams params = AudioWriteParams(options, device);
  tasks = std::make_unique<TaskList>(options, Callbacks());
  // Every method other than track at once goes disc at once, the same split PrepareForDevice makes
  // when it lays out the items.
  return options.WriteMethod == VX_WRITE_METHOD_TAO ? CreateTAOTasks(*tasks, params)
                                                    : CreateDAOTasks(*tasks, params);
}

// The track list must follow the order and lengths of the items in the image, as the cacher
// delivers one continuous stream; both are made from tracks_ with AudioTrackSectors.
int32_t AudioProject::CreateTAOTasks(TaskList& tasks, const WriteTaskParams& params) {
  std::vector<MultiTAOTrack> list;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    MultiTAOTrack track;
    track.sectors = AudioTrackSectors(*tracks_[i]);
    track.pregapFrames = PregapFrames(i);
    track.kind = 0;
    if (const AudioAttribs* attribs = FindAudioAttribs(*tracks_[i])) track.isrc = attribs->mcnIsrc;
    list.push_back(std::move(track));
  }
  const AudioAttribs* disc = FindAudioAttribs(GetRoot());
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), GetImageSize(),
                                        image_.Items(), Callbacks());
  tasks.AddTask(CreateMultiTAOTask(std::move(cacher), params, Callbacks(),
                                   disc ? disc->mcnIsrc : KWideString(), std::move(list)));
  return VX_OK;
}

// Positions count from the start of the first pregap. With two tracks of 3000 sectors and pregaps
// of 150, track 1 has index 1 at 150, track 2 has index 0 at 3150 and index 1 at 3300, and the
// lead-out stands at 6300, the total PrepareForDevice reaches.
DAOCueSheet AudioProject::BuildCueSheet() const {
  DAOCueSheet sheet;
  if (const AudioAttribs* disc = FindAudioAttribs(GetRoot())) sheet.SetCatalogNumber(disc->mcnIsrc);
  sheet.Add(AudioCueEntry(kAudioPosition, DAOCueSheetEntry::kLeadIn, 0, kLeadInWithText, 0));
  uint32_t position = 0;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    AddAudioTrackEntries(sheet, static_cast<uint8_t>(i + 1), *tracks_[i], PregapFrames(i), i == 0,
                         position);
  }
  sheet.Add(
      AudioCueEntry(kLeadOutPosition, DAOCueSheetEntry::kLeadOut, 1, kGeneratedAudio, position));
  return sheet;
}

// The sheet is computed afresh from the tracks, while the data comes from the prepared items. The
// two agree because both use PregapFrames and AudioTrackSectors, so a change to the lengths in one
// place must be made in the other.
int32_t AudioProject::CreateDAOTasks(TaskList& tasks, const WriteTaskParams& params) {
  const DAOCueSheet sheet = BuildCueSheet();
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(Options().CacheSize), GetImageSize(),
                                        image_.Items(), Callbacks());
  tasks.AddTask(CreateDAOJob(sheet, std::move(cacher), params, Callbacks(), Options().WriteMethod));
  return VX_OK;
}

}  // namespace Projects
