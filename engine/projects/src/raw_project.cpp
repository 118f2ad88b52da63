/*
 * Writes a disc from records that describe each track and index sector by sector, with data from
 * one file or from a callback. SetRAWStructure checks the records and completes them into layout_;
 * PrepareForDevice turns that layout into burn items and totals for one medium; CreateWriteTasks
 * then wraps the items in a cache and picks the write task. The steps must come in that order. The
 * flag ready_ links them: it is set at the end of a successful preparation, and a new structure,
 * cleared content or changed options drop it. While writing, the readers fetch source sectors and
 * convert them to the parts the recorder is sent.
 */
#include "projects/raw_project.h"

#include <algorithm>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/local_files.h"
#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "filesystems/burn_items.h"
#include "filesystems/sector_map.h"
#include "jobs/cacher.h"
#include "jobs/task_list.h"
#include "projects/disc_copy_project.h"
#include "vxdata.h"

namespace Projects {
namespace {

// The lead-in and lead-out are records too, numbered outside the tracks' own range of 1 to 99.
constexpr int32_t kLeadIn = 0, kLeadOut = 170, kLastTrack = 99;
// At 75 sectors a second this is 4 seconds, the shortest track a CD allows.
constexpr int32_t kMinimumTrack = 300;  // sectors from index 1 on
// Two seconds, the standard gap before the first track.
constexpr int32_t kPregap = 150;
constexpr int32_t kDefaultCacheSize = 0x800000;
constexpr uint64_t kReadBlock = 65536;
constexpr uint32_t kData = RawPartBit(rdtData);
constexpr uint32_t kSubheaderAndEdc = RawPartBit(rdtSubheaders) | RawPartBit(rdtEDCECC);
// Cue sheet forms the recorder fills itself: CD-DA silence, zero Mode 1 sectors.
constexpr uint8_t kGeneratedAudio = 0x01, kGeneratedMode1 = 0x14;
// The control bit that marks a data track; audio has 0.
constexpr uint8_t kDataControl = 4;

bool IsBoundary(const TRawTrackToAdd& r) { return r.Number == kLeadIn || r.Number == kLeadOut; }
uint32_t Present(const TRawTrackToAdd& r) {
  // The parts that the source supplies and that are also to be used.
  return static_cast<uint32_t>(r.DataTypeMask & ~r.IgnoreDataMask);
}
TRawwriteTrackFormat FormatOf(const TRawTrackToAdd& r) {
  return static_cast<TRawwriteTrackFormat>(r.Format);
}
uint64_t SectorSize(const TRawTrackToAdd& r, uint32_t parts) {
  return RawSectorLayout::GetSize(FormatOf(r), parts);
}
uint8_t ControlOf(const TRawTrackToAdd& r) { return r.Format == rtfAudio ? 0 : kDataControl; }

TRawTrackToAdd Record(int32_t number, int32_t index, int32_t format, int32_t start,
                      int32_t length) {
  TRawTrackToAdd r{};
  r.Number = number;
  r.Index = index;
  r.Format = format;
  r.StartAddress = start;
  r.Length = length;
  return r;
}

bool RecordValid(const TRawTrackToAdd& r) {
  if (r.Format < rtfAudio || r.Format > rtfMode2Form2) return false;
  const uint32_t allowed = RawFormatAllowedParts(r.Format);
  const auto mask = static_cast<uint32_t>(r.DataTypeMask);
  const auto ignored = static_cast<uint32_t>(r.IgnoreDataMask);
  // A record may only supply parts its format has, and may only ignore parts it supplies. For Mode
  // 1, whose allowed parts are 0x0D, a mask of 0x02 is refused.
  if ((mask & ~allowed) || (ignored & ~allowed) || (ignored & ~mask)) return false;
  // Parts that take no bytes in the format would make sectors of no size.
  if (mask != 0 && SectorSize(r, mask) == 0) return false;
  if (r.Number < kLeadIn || (r.Number > kLastTrack && r.Number != kLeadOut)) return false;
  if (r.Index < 0 || r.Index > 99 || r.Length < 0) return false;
  // The minimum holds for index 1 only; a pre-gap or a later index may be shorter, even empty.
  return r.Index != 1 || r.Length >= kMinimumTrack;
}

bool FollowsOn(const TRawTrackToAdd& previous, const TRawTrackToAdd& r) {
  // Within a track the index rises by exactly one, and a boundary cannot have a second record. So
  // 1/0, 1/1, 1/2, 2/1 passes, while 1/1 followed by 1/3 fails.
  if (r.Number == previous.Number) return !IsBoundary(r) && r.Index == previous.Index + 1;
  if (r.Number == previous.Number + 1) return r.Index == 0 || r.Index == 1;
  // The lead-out may follow any track. Nothing passes after it, because RecordValid refuses number
  // 171.
  return r.Number == kLeadOut;
}

// The lead-in's and lead-out's form: what the record supplies, else what the recorder makes
// for a track of the first track's kind.
uint8_t BoundaryForm(const TRawTrackToAdd& r, uint8_t control) {
  // An empty record has no mask, so callers pass one to ask for the generated form.
  if (r.DataTypeMask != 0) return RawFormatToDataForm(r.Format);
  return control == kDataControl ? kGeneratedMode1 : kGeneratedAudio;
}

DAOCueSheetEntry CueEntry(uint8_t control, uint8_t track, uint8_t index, uint8_t form,
                          int32_t start) {
  DAOCueSheetEntry e(control, track, index, form, 0);
  e.SetMSF(MSFTime(start, 150));
  return e;
}

}  // namespace

uint32_t RawFormatAllowedParts(int32_t format) {
  switch (format) {
    case rtfAudio:
      return kData;
    case rtfMode1:
    case rtfMode2Formless:
      return 0x0D;
    case rtfMode2Form1:
    case rtfMode2Form2:
      return 0x0F;
    default:
      // An unknown format allows no parts at all.
      return 0;
  }
}

uint8_t RawFormatToDataForm(int32_t format) {
  switch (format) {
    case rtfMode1:
      return 0x10;
    case rtfMode2Form1:
    case rtfMode2Form2:
      return 0x20;  // CD-ROM XA: the sub-header tells the form
    case rtfMode2Formless:
      return 0x30;
    default:
      return 0x00;
  }
}

// ---- Readers and items

ConvertReader::ConvertReader(std::unique_ptr<IReader> source, const TRawTrackToAdd& record,
                             uint32_t outParts)
    : source_(std::move(source)),
      record_(record),
      out_{FormatOf(record), outParts},
      inSize_(SectorSize(record, static_cast<uint32_t>(record.DataTypeMask))),
      outSize_(SectorSize(record, outParts)) {
  // Read divides by both sizes, so a zero must be stopped here.
  if (inSize_ == 0 || outSize_ == 0) throw KException(VX_BAD_PARAMETER, u"Sector of no size");
  // Whole source sectors only, and at least one: for 2352 bytes, 65536 / 2352 gives 27 sectors, a
  // buffer of 63,504 bytes.
  buffer_.resize(std::max<uint64_t>(kReadBlock / inSize_, 1) * inSize_);
}

int64_t ConvertReader::Read(std::span<uint8_t> buffer) {
  // Counted in output sectors, since the two sizes can differ. Room for less than a whole sector
  // at the end of the caller's buffer stays unused.
  const uint64_t wanted = buffer.size() / outSize_;
  uint64_t done = 0;
  // Each request is filled whole until the source ends: a short answer would end the item.
  while (done < wanted) {
    const uint64_t k = std::min<uint64_t>(buffer_.size() / inSize_, wanted - done);
    uint64_t got = 0;
    // The source may answer with fewer bytes than asked, even in the middle of a sector, so
    // reading goes on until the block is full or the source ends.
    while (got < k * inSize_) {
      const int64_t n = source_->Read(std::span(buffer_).subspan(got, k * inSize_ - got));
      // Sectors converted in earlier rounds are still handed over; the error is returned only when
      // there are none.
      if (n < 0) return done > 0 ? static_cast<int64_t>(done * outSize_) : kReadError;
      if (n == 0) break;
      got += static_cast<uint64_t>(n);
    }
    // A broken sector at the end of the source is dropped: 5000 bytes of 2352-byte sectors give 2
    // sectors, and the last 296 bytes are lost.
    const uint64_t sectors = got / inSize_;
    for (uint64_t i = 0; i < sectors; ++i) {
      out_.ConvertSector(static_cast<uint32_t>(record_.DataTypeMask),
                         static_cast<uint32_t>(record_.IgnoreDataMask),
                         std::span(buffer_).subspan(i * inSize_, inSize_),
                         buffer.subspan((done + i) * outSize_, outSize_));
    }
    done += sectors;
    // Fewer sectors than asked means the source has ended, so another round would bring nothing.
    if (sectors < k) break;
  }
  return static_cast<int64_t>(done * outSize_);
}

int64_t CallbackReader::Read(std::span<uint8_t> buffer) {
  const auto size = static_cast<uint64_t>(sectorSize_);
  // Asks for whole sectors only, no more than the item has left and no more than fit the buffer:
  // 65536 bytes hold 32 sectors of 2048.
  const uint64_t sectors = std::min<uint64_t>(static_cast<uint64_t>(left_), buffer.size() / size);
  if (sectors == 0 || !callback_) return 0;
  const auto wanted = static_cast<int32_t>(sectors * size);
  int32_t delivered = 0;
  const int32_t result = callback_(next_, buffer.data(), wanted, &delivered, userData_);
  // A refusal leaves as an exception that carries the callback's own code, so it is not mistaken
  // for a plain read error or the end of data.
  if (result != VX_OK) throw SourceRefused(result);
  // The reported byte count is held in bounds. A negative one counts as 0, one beyond the request
  // is cut to it, and a part of a sector is dropped, so left_ cannot fall below zero.
  const auto k = static_cast<int32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(std::max(delivered, 0)) / size, sectors));
  left_ -= k;
  next_ += k;
  return int64_t{k} * sectorSize_;
}

std::unique_ptr<IReader> CallbackItem::CreateReader(uint32_t address) {
  // Looked up when the reader is made and not when the item is, so the registration in force at
  // that moment is used.
  const auto registered = callbacks_->Get<&CallBacks::Registrations::rawData>();
  return std::make_unique<CallbackReader>(static_cast<int32_t>(address), sectors_, sectorSize_,
                                          registered.function, registered.userData);
}

std::unique_ptr<IBurnItem> CallbackItem::Clone() const {
  return std::make_unique<CallbackItem>(*this);
}

std::unique_ptr<IReader> RAWItem::CreateReader(uint32_t address) {
  auto source = source_->CreateReader(address);
  // Without a source there is nothing to convert, so the null pointer is passed on.
  if (!source) return nullptr;
  return std::make_unique<ConvertReader>(std::move(source), record_, outParts_);
}

// ---- The project

RAWProject::RAWProject(CallBacks& callbacks) : IProject(callbacks) {}

RAWProject::~RAWProject() = default;

int32_t RAWProject::SetRAWStructure(std::span<const TRawTrackToAdd> records) {
  if (records.empty()) return VX_BAD_PARAMETER;
  // All checks come before the first change, so refused records leave the earlier layout and its
  // preparation in place.
  if (!std::ranges::all_of(records, RecordValid)) return VX_BAD_PARAMETER;
  const TRawTrackToAdd& first = records.front();
  // The records must open with the lead-in, or else with track 1 at index 0 or 1.
  const bool leadInFirst = first.Number == kLeadIn && first.Index == 0;
  if (!leadInFirst && !(first.Number == 1 && (first.Index == 0 || first.Index == 1))) {
    return VX_BAD_PARAMETER;
  }
  for (size_t i = 1; i < records.size(); ++i) {
    if (!FollowsOn(records[i - 1], records[i])) return VX_BAD_PARAMETER;
  }
  ready_ = false;
  layout_.assign(records.begin(), records.end());
  // With a lead-in and a lead-out always present, later code can take the first and last entries
  // as the boundaries and the tracks as what lies between.
  if (!leadInFirst) layout_.insert(layout_.begin(), Record(kLeadIn, 0, first.Format, 0, 0));
  // A copy, because push_back may move the vector's storage while the record is still being read.
  // The added lead-out starts where the last record ends: start 0 and length 300 put it at 300.
  if (const TRawTrackToAdd last = layout_.back(); last.Number != kLeadOut) {
    layout_.push_back(Record(kLeadOut, 0, last.Format, last.StartAddress + last.Length, 0));
  }
  // A first track given without index 0 gets an empty pre-gap from sector -150 up to its start:
  // 150 sectors for a start of 0, 160 for a start of 10.
  if (layout_.size() > 1 && layout_[1].Index == 1) {
    const TRawTrackToAdd& track = layout_[1];
    layout_.insert(layout_.begin() + 1,
                   Record(1, 0, track.Format, -kPregap, track.StartAddress + kPregap));
  }
  return VX_OK;
}

int32_t RAWProject::ClearAll() {
  ready_ = false;
  // The pointer does not own the node, so it must be dropped before the tree destroys it.
  dataFile_ = nullptr;  // the tree that held it goes now
  return IProject::ClearAll();
}

// After ClearAll only the root is left, whatever folder was named.
int32_t RAWProject::AddFile(FileSys::Directory&, const KWideString& sourcePath,
                            const KWideString& name, int32_t) {
  // The project holds one data file, so adding another replaces the first.
  ClearAll();
  const auto status = StatFile(sourcePath);
  // A source whose status cannot be read still gets a node, with size 0 and default times.
  const uint64_t size = status ? status->size : 0;
  const FileSys::FileTimes times =
      status
          ? FileSys::FileTimes(status->creationTime, status->modificationTime, status->accessTime)
          : FileSys::FileTimes();
  auto node = FileSys::NewFile(sourcePath, times, 0, static_cast<int64_t>(size));
  // The tree owns the node; the pointer is kept so that SourceOf can cut parts from the file.
  dataFile_ =
      GetRoot().AddChild(name.IsEmpty() ? KWideString(u"Data") : name, std::move(node)).AsFile();
  return VX_OK;
}

int32_t RAWProject::SetDefaultOptions() {
  // The options are written directly below, without SetOptions, so OptionsChanged is not called
  // and the flag has to be dropped here.
  ready_ = false;
  PravikProjectOptions& options = Options();
  options.WriteMethod = VX_WRITE_METHOD_DAO;
  options.TestBurn = 0;
  options.CacheSize = kDefaultCacheSize;
  options.AutoErase = 0;
  return VX_OK;
}

// Options such as the write method decide which items are made, so items from before the change no
// longer fit.
void RAWProject::OptionsChanged(const PravikProjectOptions&) { ready_ = false; }

int32_t RAWProject::SetIgnoreFileExist(bool) { return VX_NOT_FOR_PROJECT_TYPE; }

// Options with a mask bit that is not named here come back from GetOptions as unchanged and are
// ignored by SetOptions.
uint16_t RAWProject::GetOptionMask() const { return OptionBit::kWriteMethod | OptionBit::kEject; }

bool RAWProject::IsMediumSupported(uint8_t mediumCode) const {
  return DrvLib::IsCD(mediumCode) || DrvLib::IsDVD(mediumCode) || DrvLib::IsBD(mediumCode);
}

bool RAWProject::IsPreparedFor(DrvLib::MMDevice& device) const {
  // Items made for another medium (the image recorder's, to tell the size) are made again.
  return ready_ && device.GetMediumType() == preparedMedium_;
}

// Counts each sector at the file system's sector size, whatever size it has in the items, and
// gives 0 until the project is prepared.
uint64_t RAWProject::GetImageSize() { return ready_ ? totalSectors_ * FileSys::kSectorSize : 0; }

std::unique_ptr<IBurnItem> RAWProject::SourceOf(const TRawTrackToAdd& record,
                                                uint64_t sectorSize) const {
  const auto length = static_cast<uint64_t>(record.Length);
  // With a file, each record reads its own part: Length 300 at 2352 bytes a sector covers 705,600
  // bytes from Offset. Otherwise the registered callback supplies the sectors.
  if (dataFile_) {
    return CreateFilePartItem(*dataFile_, Callbacks(), static_cast<uint64_t>(record.Offset),
                              length * sectorSize);
  }
  return std::make_unique<CallbackItem>(Callbacks(), record.Length,
                                        static_cast<int32_t>(sectorSize));
}

void RAWProject::BuildItems(uint8_t mediumCode) {
  const bool trackAtOnce =
      Options().WriteMethod == VX_WRITE_METHOD_TAO || !DrvLib::IsCD(mediumCode);
  for (const TRawTrackToAdd& r : layout_) {
    // Outside raw mode the recorder makes the lead-in and lead-out, so they get no item even when
    // a record supplies data.
    if (!rawMode_ && IsBoundary(r)) continue;
    // A zero mask means that no data is supplied, so the sectors must be generated or left to the
    // recorder.
    if (r.DataTypeMask == 0) {
      if (IsBoundary(r)) continue;
      // The recorder makes the pre-gap of a track written at once itself.
      if (trackAtOnce && r.Index == 0) continue;
      // Generated sectors need the same size as the supplied ones around them, so raw mode takes
      // all four parts and otherwise the format decides.
      const uint32_t parts =
          rawMode_ ? 0x0F : kData | (r.Format == rtfMode1 ? 0 : kSubheaderAndEdc);
      AddItem(CreatePregapItem(static_cast<uint64_t>(r.Length), SectorSize(r, parts)),
              SectorSize(r, parts));
      continue;
    }
    const auto mask = static_cast<uint32_t>(r.DataTypeMask);
    // The parts sent to the recorder, which can go beyond those the source has. The mask therefore
    // sizes the source and this value sizes the item; mixing them up would shift every following
    // sector.
    const uint32_t out = (rawMode_ ? mask : kData) |
                         (r.Format == rtfMode1 ? RawPartBit(rdtSubheaders) : kSubheaderAndEdc);
    AddItem(std::make_unique<RAWItem>(SourceOf(r, SectorSize(r, mask)), r, out),
            SectorSize(r, out));
  }
}

void RAWProject::AddItem(std::unique_ptr<IBurnItem> item, uint64_t sectorSize) {
  // A negative sector count adds nothing to the totals. They are taken first because the item is
  // moved away at the end.
  const auto sectors = static_cast<uint64_t>(std::max<int64_t>(item->GetSectorCount(), 0));
  totalSectors_ += sectors;
  totalBytes_ += sectors * sectorSize;
  items_.Add(std::move(item));
}

int32_t RAWProject::PrepareForDevice(DrvLib::MMDevice& device) {
  // Reset before the checks, so that a failed preparation cannot leave items of an earlier one
  // ready for use.
  ready_ = false;
  items_.Clear();
  totalSectors_ = totalBytes_ = 0;
  if (layout_.empty()) return VX_NOT_ALLOWED;
  // Data must come from somewhere: the added file or a registered callback.
  if (!dataFile_ && !Callbacks().Get<&CallBacks::Registrations::rawData>().function) {
    return VX_NOT_ALLOWED;
  }
  const uint8_t medium = device.GetMediumType();
  // IsPreparedFor compares this with the device later, so a change of medium asks for a new
  // preparation.
  preparedMedium_ = medium;
  uint64_t needed = 0;
  if (!DrvLib::IsCD(medium)) {
    // One plain data track: lead-in, pre-gap, the track and lead-out, only the track with data.
    if (layout_.size() != 4 || Present(layout_[0]) || Present(layout_[1]) || Present(layout_[3]) ||
        layout_[2].Format != rtfMode1 || Present(layout_[2]) != kData) {
      return VX_NOT_ALLOWED;
    }
    const TRawTrackToAdd& track = layout_[2];
    // The source is sized by all the parts it supplies, while only user data goes to the disc;
    // ignored parts are read and left out.
    AddItem(std::make_unique<RAWItem>(
                SourceOf(track, SectorSize(track, static_cast<uint32_t>(track.DataTypeMask))),
                track, kData),
            FileSys::kSectorSize);
    needed = static_cast<uint64_t>(track.Length);
  } else {
    // One record with a used part beyond data and sub-headers is enough to switch the whole disc
    // to raw mode. Parts that are supplied but ignored do not count.
    rawMode_ = std::ranges::any_of(layout_, [](const TRawTrackToAdd& r) {
      return (Present(r) & ~(kData | RawPartBit(rdtSubheaders))) != 0;
    });
    BuildItems(medium);
    // The lead-out's start is the number of sectors needed, counted from address 0; a negative
    // start counts as none.
    needed = static_cast<uint64_t>(std::max(0, layout_.back().StartAddress));
  }
  // The disc must hold it before anything is erased, as a copy's target must.
  if (!TargetHolds(device, needed, Options().AutoErase == 1)) return VX_TOO_MUCH_DATA;
  // Set last, after the size check, so a disc that is too small never counts as prepared.
  ready_ = true;
  return VX_OK;
}

DAOCueSheet RAWProject::CueSheet() const {
  DAOCueSheet sheet;
  // The first entry after the lead-in sets the control for both boundaries.
  const uint8_t control = ControlOf(layout_[1]);
  const TRawTrackToAdd& last = layout_.back();
  // The empty record asks for the generated form even if the layout's own boundary records carry
  // data, which matches BuildItems leaving them out.
  sheet.Add(CueEntry(control, 0, 0, BoundaryForm({}, control), 0));
  // Skips the lead-in and the lead-out, which are added separately around the loop.
  for (size_t i = 1; i + 1 < layout_.size(); ++i) {
    const TRawTrackToAdd& r = layout_[i];
    sheet.Add(CueEntry(ControlOf(r), static_cast<uint8_t>(r.Number), static_cast<uint8_t>(r.Index),
                       RawFormatToDataForm(r.Format), r.StartAddress));
  }
  sheet.Add(CueEntry(control, DAOCueSheetEntry::kLeadOut, 1, BoundaryForm({}, control),
                     last.StartAddress));
  return sheet;
}

RawSessions RAWProject::RawSession() const {
  std::vector<DAOCueSheetEntryEx> session;
  const uint8_t control = ControlOf(layout_[1]);
  const auto entry = [](const DAOCueSheetEntry& c, const TRawTrackToAdd& r) {
    // The masks travel with each entry, so the raw task knows which parts the record supplied and
    // which to ignore.
    DAOCueSheetEntryEx e(0, 0, 1, 0, 0, static_cast<uint32_t>(r.DataTypeMask),
                         static_cast<uint32_t>(r.IgnoreDataMask));
    e.entry = c;
    return e;
  };
  const TRawTrackToAdd& leadIn = layout_.front();
  const TRawTrackToAdd& leadOut = layout_.back();
  // Here the boundary's own record decides the form, since raw mode makes items from boundaries
  // that supply data.
  session.push_back(entry(CueEntry(control, 0, 0, BoundaryForm(leadIn, control), 0), leadIn));
  for (size_t i = 1; i + 1 < layout_.size(); ++i) {
    const TRawTrackToAdd& r = layout_[i];
    session.push_back(
        entry(CueEntry(ControlOf(r), static_cast<uint8_t>(r.Number), static_cast<uint8_t>(r.Index),
                       RawFormatToDataForm(r.Format), r.StartAddress),
              r));
  }
  session.push_back(entry(CueEntry(control, DAOCueSheetEntry::kLeadOut, 1,
                                   BoundaryForm(leadOut, control), leadOut.StartAddress),
                          leadOut));
  return {session};
}

int32_t RAWProject::CreateWriteTasks(DrvLib::MMDevice& device, std::unique_ptr<TaskList>& tasks) {
  // Refuses when nothing is prepared, or when the medium is no longer of the type the items were
  // made for.
  if (!IsPreparedFor(device)) return VX_NOT_ALLOWED;
  const PravikProjectOptions& options = Options();
  tasks = std::make_unique<TaskList>(options, Callbacks());
  WriteTaskParams params = WriteParamsFromOptions(options, device);
  params.finalize = true;  // a raw disc is written whole
  // The cache works from the items and the byte total of the last preparation, so both must still
  // belong together here.
  auto cacher = CreateDataProjectCacher(static_cast<uint64_t>(options.CacheSize), totalBytes_,
                                        items_, Callbacks());
  const uint8_t medium = device.GetMediumType();
  std::unique_ptr<WriteTaskBase> task;
  try {
    // Writing in one pass with a cue sheet is for CDs only. Raw mode describes the session with
    // part masks, and other discs use a plain cue sheet; DVD, BD and track-at-once CDs take the
    // branch below.
    if (DrvLib::IsCD(medium) && options.WriteMethod != VX_WRITE_METHOD_TAO) {
      task = rawMode_ ? CreateRAWDAOTask(RawSession(), std::move(cacher), params, Callbacks())
                      : CreateDAOJob(CueSheet(), std::move(cacher), params, Callbacks(),
                                     options.WriteMethod);
    } else {
      task = CreateTAOTask(medium, std::move(cacher), params, Callbacks());
      // No task means that the medium cannot be written this way; the caller then already holds a
      // task list, but an empty one.
      if (!task) return VX_MEDIUM_NOT_SUPPORTED;
    }
  } catch (const KException& e) {
    // An exception while the task is being built becomes a result code, so callers need to check
    // the return value only.
    return e.Code();
  }
  tasks->AddTask(std::move(task));
  return VX_OK;
}

}  // namespace Projects
