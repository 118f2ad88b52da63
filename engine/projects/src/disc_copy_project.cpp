/*
 * Copies a disc from one drive to another by turning the source's track layout into a list of
 * write tasks. PrepareForDevice only judges the target; CreateWriteTasks then picks a builder by
 * the kinds of source and target, and the builder queues reader items that fetch sectors from the
 * source while the target is written. The item lists and the count of blanked sectors belong to
 * the project, because the builder is gone by the time the tasks run. Errors inside the builders
 * are thrown as KException and leave CreateWriteTasks as result codes.
 */
#include "projects/disc_copy_project.h"

#include <algorithm>
#include <bit>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/disc_layout.h"
#include "devices/disc_reader.h"
#include "devices/medium_info.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "devices/mm_device.h"
#include "devices/raw_sector_layout.h"
#include "devices/sense.h"
#include "devices/tracks.h"
#include "devices/write_address.h"
#include "filesystems/burn_items.h"
#include "jobs/cacher.h"
#include "jobs/result_text.h"
#include "jobs/task_list.h"
#include "jobs/verifiers.h"
#include "jobs/write_tasks.h"
#include "vxdata.h"

namespace Projects {
namespace {

// The blocks a copy reads of its source. A disc written in place is one track over all that was
// formatted: what it holds is its file system's volume (all of it with FullCapacity, or where
// no volume is found); any other disc is read to its end.
uint32_t CopiedBlocks(DrvLib::MMDevice& source, bool fullCapacity) {
  return DrvLib::GetRecordedBlocks(
      source, fullCapacity || !DrvLib::IsWrittenInPlace(source.GetMediumType()));
}

constexpr int32_t kEraseBeforeWriting = 456;  // "Erase disc before writing."
constexpr int32_t kMediumNotWritable = 477;   // "Medium not writable "
constexpr uint64_t kCopyCache = 8388608;
constexpr int32_t kMaxVerifySectors = 27;
constexpr int32_t kPregapStart = -150;    // 00:00:00
constexpr uint32_t kModeChangeGap = 150;  // the pre-gap before a track of another mode
// Gaps between sessions, in sectors at 75 a second: one minute of lead-in, a minute and a half for
// the first lead-out, half a minute for later ones.
constexpr int32_t kNextLeadIn = 4500, kFirstLeadOut = 6750, kNextLeadOut = 2250;
constexpr uint8_t kAudio = 0, kMode1 = 1, kMode2 = 2;
constexpr uint8_t kDataControl = 4;
constexpr uint8_t kGeneratedAudio = 0x01, kGeneratedMode1 = 0x14;
constexpr uint8_t kDiscComplete = 2;

// control and dataForm go into the cue sheet, sectorSize sizes the items, and dataTypeMask names
// the sector parts for the raw writer. The four must agree, so they are chosen together.
struct TrackForm {
  uint8_t control;
  uint8_t dataForm;
  uint32_t sectorSize;
  uint32_t dataTypeMask;
};

// How a track of mode `mode` (0 audio, 1 Mode 1, 2 Mode 2) is read and written with the read
// mode: the cue sheet's control and data form, the bytes of a sector and the parts they hold.
TrackForm CopyTrackForm(uint8_t mode, uint8_t readMode) {
  // The tests below rely on the sub-channel mode being the highest read mode; a new mode above it
  // would be refused here.
  if (readMode > VX_READ_RAW_SUBCHANNEL) throw KException(VX_GENERAL_ERROR, u"Unknown read mode");
  const bool sub = readMode == VX_READ_RAW_SUBCHANNEL;
  // The 96 bytes of sub-channel turn 2352 into 2448 and add their own bit to the mask; both must
  // change together.
  const uint32_t pw = sub ? RawPartBit(rdtSubchPW) : 0;
  switch (mode) {
    case kAudio:
      return {0, 0x00, sub ? 2448u : 2352u, RawPartBit(rdtData) | pw};
    case kMode1:
      // Only Mode 1 has a reduced form for user data. Audio and Mode 2 keep whole sectors in that
      // read mode too.
      if (readMode == VX_READ_USER_DATA) return {kDataControl, 0x10, 2048, RawPartBit(rdtData)};
      return {kDataControl, 0x11, sub ? 2448u : 2352u, 0x0F | pw};
    case kMode2:
      return {kDataControl, 0x31, sub ? 2448u : 2352u, 0x0F | pw};
    default:
      throw KException(VX_GENERAL_ERROR, u"Unknown track mode");
  }
}

// The form of a pre-gap of zeros before a track written session-at-once in `form`.
TrackForm PregapForm(const TrackForm& form) {
  // Only the whole-sector data forms change. Audio and 2048-byte Mode 1 return as they are, since
  // zeros are already valid content for them.
  switch (form.dataForm) {
    case 0x11:
      return {form.control, 0x10, 2048, RawPartBit(rdtData)};
    case 0x31:
      return {form.control, 0x30, 2336, RawPartBit(rdtData)};
    default:
      return form;
  }
}

// The lead-in's and lead-out's form: what the recorder makes for a track of that kind.
uint8_t GeneratedForm(uint8_t control) {
  return control == kDataControl ? kGeneratedMode1 : kGeneratedAudio;
}

DrvLib::ReadErrorParams ReadErrors(const TDiscCopyData& record) {
  // bit_cast compiles only while both types have the same size and are trivially copyable, so a
  // field added to one must be matched in the other.
  return std::bit_cast<DrvLib::ReadErrorParams>(record.ReadErrorCorrection);
}

// Build fixes the order of the steps, and the derived classes fill in the target check and the
// session hooks. params_ is shared by all of a builder's tasks, so a hook must set the values of
// its session before it creates the task. A builder serves one Build call.
class Builder {
 public:
  Builder(DiscCopyProject& project, DrvLib::MMDevice& target, bool sourceComplete)
      : project_(project),
        source_(project.Source()),
        target_(target),
        record_(project.Record()),
        sourceComplete_(sourceComplete) {
    // These hold for every copy. Build adds the speed, and the session hooks decide finalize and,
    // for DVD and BD, startAddress.
    params_.testWrite = false;
    params_.finalize = false;
    params_.underrunProtection = true;
    params_.performOPC = false;
    params_.startAddress = 0;
    params_.close = true;
  }
  virtual ~Builder() = default;

  std::unique_ptr<TaskList> Build(bool autoErase) {
    // Runs before the layout is read or a task exists, so a refused target costs nothing more than
    // its own queries.
    if (const int32_t result = CheckTarget(autoErase)) throw KException(result);
    uint32_t speed = 0;
    // Where the drive reports no speed, 0 is passed on instead of a value left over from the
    // failed query.
    params_.writeSpeed = target_.GetWriteSpeed(speed) ? speed : 0;
    tasks_ = std::make_unique<TaskList>(record_.EjectAfterBurn != 0, record_.VerifyAfterBurn != 0,
                                        project_.Callbacks());
    if (const int32_t result = DrvLib::GetDiscLayout(source_, layout_, nullptr)) {
      throw KException(result);
    }
    BeforeSessions();
    for (size_t s = 0; s < layout_.sessions.size(); ++s) {
      BuildSession(layout_.sessions[s], s + 1 == layout_.sessions.size());
    }
    AfterSessions();
    // The move is spelled out because tasks_ is a member, which a return statement would not move
    // by itself.
    return std::move(tasks_);
  }

 protected:
  // Overrides test the kind of medium first and call this last, so an unsuitable disc is reported
  // as such and not as one that is too small.
  virtual int32_t CheckTarget(bool autoErase) {
    // Counted before anything is erased, rewritable targets included.
    const uint32_t blocks = CopiedBlocks(source_, record_.FullCapacity != 0);
    if (!TargetHolds(target_, blocks, autoErase)) return VX_TOO_MUCH_DATA;
    return VX_OK;
  }
  virtual void BeforeSessions() {}
  virtual void BuildSession(const DrvLib::DiscLayout::Session& session, bool last) = 0;
  virtual void AfterSessions() {}

  // The session's tracks. A track before a track of another mode ends at least 150 sectors
  // before the next one begins: that pre-gap comes from the positions. (A drive that counts
  // the next track's pre-gap into a track's size has it taken off here; one that does not
  // loses nothing.)
  std::vector<DrvLib::DiscLayout::Track> SessionTracks(const DrvLib::DiscLayout::Session& s) {
    std::vector<DrvLib::DiscLayout::Track> tracks;
    // Track numbers count from 1 and the vector from 0. A session that starts at track 0 ends the
    // loop at once and gives an empty list, which SessionEntries refuses.
    for (uint16_t n = s.firstTrack; n <= s.lastTrack && n >= 1 && n <= layout_.tracks.size(); ++n) {
      tracks.push_back(layout_.tracks[n - 1u]);
    }
    for (size_t i = 0; i + 1 < tracks.size(); ++i) {
      if (tracks[i + 1].format == tracks[i].format) continue;
      // Example: an audio track at 0 with 10000 sectors before a data track at 10000 has room for
      // 10000 - 0 - 150 = 9850 and is cut to that; a size of 9850 stays. The test comes first
      // because the unsigned subtraction would wrap when the tracks lie closer than 150. The
      // tracks are copies, so layout_ keeps the reported sizes.
      const uint64_t room = tracks[i + 1].start > tracks[i].start + uint64_t{kModeChangeGap}
                                ? tracks[i + 1].start - tracks[i].start - kModeChangeGap
                                : 0;
      tracks[i].size = static_cast<uint32_t>(std::min<uint64_t>(tracks[i].size, room));
    }
    return tracks;
  }

  // Each item reads through the source drive and gets the project's one counter of blanked
  // sectors, the same that BlankedSectorsCheck looks at after the last write.
  std::unique_ptr<IBurnItem> ReaderItem(uint32_t number, const DrvLib::DiscLayout::Track& t,
                                        uint32_t sectorSize) {
    return CreateDiscReaderItem(core::Format(u"Track %d", number), &source_, t.start, t.size,
                                sectorSize, ReadErrors(record_), &project_.Blanked());
  }

  DiscCopyProject& project_;
  DrvLib::MMDevice& source_;
  DrvLib::MMDevice& target_;
  const TDiscCopyData& record_;
  bool sourceComplete_;
  DrvLib::DiscLayout layout_;
  WriteTaskParams params_;
  std::unique_ptr<TaskList> tasks_;
};

// The sessions of a CD one after another at the positions of the source: its index 0 and 1
// entries, its pre-gaps, and the lead-in and lead-out gaps between sessions.
class CDBuilder : public Builder {
 public:
  using Builder::Builder;

 protected:
  int32_t CheckTarget(bool autoErase) override {
    const uint8_t medium = target_.GetMediumType();
    if (!DrvLib::IsCD(medium) || !DrvLib::IsWritable(medium)) return VX_NOT_ALLOWED;
    return Builder::CheckTarget(autoErase);
  }

  // A cue sheet entry with the sector parts its data holds. The mask is 0 for lead-in, pre-gap and
  // lead-out, which take nothing from the source; the session-at-once builder drops it.
  struct Entry {
    DAOCueSheetEntry entry;
    uint32_t dataTypeMask;
  };
  // The entries of one session, with the items of its data appended to `items`.
  std::vector<Entry> SessionEntries(const DrvLib::DiscLayout::Session& session, BurnItemList& items,
                                    uint8_t readMode) {
    const auto tracks = SessionTracks(session);
    if (tracks.empty()) throw KException(VX_GENERAL_ERROR, u"A session without tracks");
    const TrackForm first = CopyTrackForm(tracks.front().format, readMode);
    // Stamps a copy of the entry with its absolute time, which runs 150 sectors ahead of the block
    // address: -150 gives 00:00:00 and 0 gives 00:02:00.
    const auto at = [](DAOCueSheetEntry e, int32_t lba) {
      e.SetMSF(MSFTime(lba, 150));
      return e;
    };
    std::vector<Entry> entries;
    // The first session starts at -150 with no gap before it. For later ones position_ already
    // stands behind the last lead-out, and the new lead-in is added here.
    if (position_ != kPregapStart) position_ += kNextLeadIn;
    entries.push_back({DAOCueSheetEntry(first.control, 0, 0, GeneratedForm(first.control), 0), 0});
    uint32_t number = session.firstTrack;
    for (const auto& t : tracks) {
      const TrackForm form = CopyTrackForm(t.format, readMode);
      const int32_t start = static_cast<int32_t>(t.start);
      const auto track = static_cast<uint8_t>(number);
      // A gap between the end of the last piece and the track's start becomes an index 0 entry and
      // as many sectors of zeros. For a first track at 0 that is 0 - (-150) = 150 sectors. A track
      // that follows directly gets no such entry.
      if (start != position_) {
        // A recorder takes whole data sectors only when they are sectors of their mode: the
        // zeros of a pre-gap go as user data.
        const TrackForm gap = raw_ ? form : PregapForm(form);
        entries.push_back(
            {at(DAOCueSheetEntry(gap.control, track, 0, gap.dataForm, 0), position_), 0});
        items.Add(CreatePregapItem(static_cast<uint64_t>(start - position_), gap.sectorSize));
        position_ = start;
      }
      // The entry takes the position before the track's size is added; the sum is then where the
      // next track or the lead-out begins.
      entries.push_back({at(DAOCueSheetEntry(form.control, track, 1, form.dataForm, 0), position_),
                         form.dataTypeMask});
      position_ += static_cast<int32_t>(t.size);
      items.Add(ReaderItem(number, t, form.sectorSize));
      ++number;
    }
    const uint8_t lastControl = CopyTrackForm(tracks.back().format, readMode).control;
    // The two ways of writing differ for mixed sessions: with audio first and data last, the raw
    // lead-out takes control 0 and the session-at-once one takes 4.
    const uint8_t leadOutControl = raw_ ? first.control : lastControl;
    entries.push_back({at(DAOCueSheetEntry(leadOutControl, DAOCueSheetEntry::kLeadOut, 1,
                                           GeneratedForm(leadOutControl), 0),
                          position_),
                       0});
    // Example: a first session that ends at 10000 moves position_ to 16750. The next call adds
    // 4500 for 21250, and a track at 21400 then gets the usual 150 sectors of pre-gap.
    position_ += sessionsDone_ == 0 ? kFirstLeadOut : kNextLeadOut;
    ++sessionsDone_;
    return entries;
  }

  bool raw_ = false;
  // The next sector to be laid out. It carries over from session to session, so sessions must be
  // built in disc order.
  int32_t position_ = kPregapStart;
  int sessionsDone_ = 0;
};

// One session-at-once job per session.
class CDDAOBuilder final : public CDBuilder {
 public:
  using CDBuilder::CDBuilder;

 protected:
  void BuildSession(const DrvLib::DiscLayout::Session& session, bool last) override {
    // Sub-channel is no part of a session-at-once copy.
    const uint8_t readMode = std::min<uint8_t>(record_.ReadMode, VX_READ_RAW);
    // One list for each session, owned by the project, because the cacher reads from it long after
    // this call.
    auto& items = *project_.Sessions().emplace_back(std::make_unique<BurnItemList>());
    const auto entries = SessionEntries(session, items, readMode);
    DAOCueSheet sheet;
    for (const auto& e : entries) sheet.Add(e.entry);
    // Only the last session may close the disc, and only when the source itself is complete; a
    // copy of an open disc stays open.
    params_.finalize = last && sourceComplete_;
    const uint64_t unit = readMode != VX_READ_USER_DATA ? 2352 : 2048;
    auto cacher =
        CreateDataProjectCacher(kCopyCache, items.GetSize() * unit, items, project_.Callbacks());
    tasks_->AddTask(CreateSAOJob(sheet, std::move(cacher), params_, project_.Callbacks()));
  }
};

// The whole disc in one raw pass with the source's 96 bytes of sub-channel.
class CDDAO96Builder final : public CDBuilder {
 public:
  CDDAO96Builder(DiscCopyProject& project, DrvLib::MMDevice& target, bool sourceComplete)
      : CDBuilder(project, target, sourceComplete) {
    raw_ = true;
  }

 protected:
  void BuildSession(const DrvLib::DiscLayout::Session& session, bool) override {
    // All sessions share one list, made on the first call. The raw pointer stays good when
    // Sessions() grows, since that moves the owning pointers and not the lists.
    if (!items_) items_ = project_.Sessions().emplace_back(std::make_unique<BurnItemList>()).get();
    std::vector<DAOCueSheetEntryEx> out;
    for (const auto& e : SessionEntries(session, *items_, record_.ReadMode)) {
      // Only the mask counts in this call; the cue values are replaced by those of the finished
      // entry on the next line.
      DAOCueSheetEntryEx x(0, 0, 1, 0, 0, e.dataTypeMask, 0);
      x.entry = e.entry;
      out.push_back(x);
    }
    sessions_.push_back(std::move(out));
  }
  // The single raw task needs the cue entries of every session and the full item list, so it can
  // be made only here, and finalize follows the source alone.
  void AfterSessions() override {
    params_.finalize = sourceComplete_;
    auto cacher = CreateDataProjectCacher(kCopyCache, items_->GetSize() * 2352, *items_,
                                          project_.Callbacks());
    tasks_->AddTask(
        CreateRAWDAOTask(std::move(sessions_), std::move(cacher), params_, project_.Callbacks()));
  }

 private:
  BurnItemList* items_ = nullptr;
  RawSessions sessions_;
};

// DVD and BD: each session track-at-once where the source has it.
class DVDBDBuilder final : public Builder {
 public:
  using Builder::Builder;

 protected:
  int32_t CheckTarget(bool autoErase) override {
    const uint8_t medium = target_.GetMediumType();
    if (DrvLib::IsCD(medium) || !DrvLib::IsWritable(medium)) return VX_NOT_ALLOWED;
    uint32_t address = 0;
    const int32_t result =
        DrvLib::GetNextWritableAddress(target_, address, project_.Callbacks().GetLogger());
    if (result != VX_OK) return result;
    // Sessions are written at the source's own addresses, so a write-once disc must still be at
    // address 0.
    if (!DrvLib::IsRewritable(medium) && address != 0) return kMediumNotWritable;
    if (!CanCopyDVDBDMedium(source_.GetMediumType(), medium,
                            DrvLib::GetSessionCount(source_) < 2)) {
      return VX_WRONG_MEDIUM;
    }
    return Builder::CheckTarget(autoErase);
  }
  void BeforeSessions() override { copied_ = CopiedBlocks(source_, record_.FullCapacity != 0); }
  void BuildSession(const DrvLib::DiscLayout::Session& session, bool last) override {
    auto& items = *project_.Sessions().emplace_back(std::make_unique<BurnItemList>());
    bool first = true;
    for (uint16_t n = session.firstTrack;
         n <= session.lastTrack && n >= 1 && n <= layout_.tracks.size(); ++n) {
      auto t = layout_.tracks[n - 1u];
      // Taken from the session's first track even when that track is then cut to nothing and
      // skipped.
      if (first) params_.startAddress = static_cast<int32_t>(t.start);
      first = false;
      // Cuts the track at the end of what is copied. With copied_ at 1000, a track at 0 of 5000
      // blocks keeps 1000, and one at 1200 gets 0 and is left out. The comparison keeps the
      // unsigned difference from wrapping.
      t.size = std::min(t.size, copied_ > t.start ? copied_ - t.start : 0u);
      if (t.size == 0) continue;
      // Sectors here are always 2048 bytes of user data, whatever ReadMode says.
      items.Add(ReaderItem(n, t, 2048));
    }
    params_.finalize = last && sourceComplete_;
    auto cacher =
        CreateDataProjectCacher(kCopyCache, items.GetSize() * 2048, items, project_.Callbacks());
    auto task =
        CreateTAOTask(target_.GetMediumType(), std::move(cacher), params_, project_.Callbacks());
    // A null task means that no track-at-once writer exists for this medium.
    if (!task) throw KException(VX_MEDIUM_NOT_SUPPORTED);
    tasks_->AddTask(std::move(task));
  }

 private:
  uint32_t copied_ = 0;  // the blocks of the source that are copied
};

// The last task of a copy: a copy whose source lost sectors that were written as zeros is
// whole, but it is not the source, and the job's end says so with their number.
class BlankedSectorsCheck final : public ITask {
 public:
  // Keeps a reference to the counter, not its value: it is still 0 when the task is made and grows
  // while the sectors are read.
  BlankedSectorsCheck(const BlankedSectors& blanked, CallBacks& callbacks)
      : blanked_(blanked), callbacks_(callbacks) {}

  int32_t Run(DrvLib::MMDevice&) override {
    if (blanked_ == 0) return VX_OK;
    callbacks_.GetLogger().Line(Detail());
    // The disc is already written by now; the error code only makes the job end with a failure
    // whose text holds the count.
    return VX_UNRECOVERED_READ_ERROR;
  }
  bool HasWrittenMedium() const override { return false; }
  uint64_t GetSize() const override { return 0; }
  void Abort() override {}
  KWideString FailureText(int32_t code) const override {
    return ResultText(callbacks_.Texts(), code) + u": " + Detail();
  }

 private:
  KWideString Detail() const {
    return core::Format(u"%d unreadable sectors of the source were written as zeros",
                        static_cast<uint64_t>(blanked_));
  }

  const BlankedSectors& blanked_;
  CallBacks& callbacks_;
};

bool OneMode1Track(DrvLib::MMDevice& source) {
  DrvLib::DiscLayout layout;
  // A layout that can't be read counts as a no, which leaves the disc to the CD builders.
  if (DrvLib::GetDiscLayout(source, layout, nullptr) != VX_OK) return false;
  return layout.tracks.size() == 1 && layout.tracks.front().format == kMode1;
}

}  // namespace

// Tells whether a source medium may be copied to a target medium, both given as medium codes.
// Several sessions narrow the choice: source 4 goes to any DVD when single, but only to 5, 11 or
// 15 otherwise. A source code not listed is refused, so a new medium needs a case here.
bool CanCopyDVDBDMedium(uint8_t sourceCode, uint8_t targetCode, bool single) {
  using namespace DrvLib::MediumType;
  const bool dvd = DrvLib::IsDVD(targetCode), bd = DrvLib::IsBD(targetCode);
  const auto oneOf = [&](std::initializer_list<uint8_t> codes) {
    return std::find(codes.begin(), codes.end(), targetCode) != codes.end();
  };
  switch (sourceCode) {
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 10:
    case 19:
      return dvd || bd;
    case 4:
      return single ? dvd : oneOf({5, 11, 15});
    case 5:
    case 9:
      return single ? dvd || bd : oneOf({5});
    case 11:
      return single ? dvd || bd : oneOf({11, 15});
    case 15:
      return single ? oneOf({15, 16}) : oneOf({11, 15});
    case 16:
      return oneOf({15, 16});
    case 18:
    case 20:
      return single ? dvd || bd : oneOf({18});
    default:
      return false;
  }
}

bool TargetHolds(DrvLib::MMDevice& target, uint64_t sectors, bool autoErase) {
  const uint8_t medium = target.GetMediumType();
  // A disc that will be erased offers its full size, any other only what is free. With 1000 blocks
  // in all and 100 free, a copy of 500 fits on a rewritable disc with autoErase and fails without
  // it.
  const bool erasedFirst =
      DrvLib::IsRewritable(medium) && autoErase && !DrvLib::IsMediumEmpty(target);
  const uint32_t room =
      erasedFirst ? DrvLib::GetMediumSize(target) : DrvLib::GetMediumFreeSize(target);
  // A medium without a fixed capacity accepts any size, so that value must be tested before the
  // comparison.
  return room == DrvLib::kNoFixedCapacity || sectors <= room;
}

DiscCopyProject::DiscCopyProject(std::unique_ptr<DrvLib::MMDevice> source,
                                 const TDiscCopyData& record, CallBacks& callbacks)
    : IProject(callbacks), source_(std::move(source)), record_(record) {}

DiscCopyProject::~DiscCopyProject() = default;

// A copy has no defaults to set; the call only reports whether there is a source.
int32_t DiscCopyProject::SetDefaultOptions() { return source_ ? VX_OK : VX_GENERAL_ERROR; }

int32_t DiscCopyProject::SetIgnoreFileExist(bool) { return VX_NOT_FOR_PROJECT_TYPE; }

uint16_t DiscCopyProject::GetOptionMask() const {
  return OptionBit::kWriteMethod | OptionBit::kVerify | OptionBit::kEject;
}

bool DiscCopyProject::IsMediumSupported(uint8_t mediumCode) const {
  return DrvLib::IsCD(mediumCode) || DrvLib::IsDVD(mediumCode) || DrvLib::IsBD(mediumCode);
}

int32_t DiscCopyProject::PrepareForDevice(DrvLib::MMDevice& target) {
  // The range is checked here because CreateWriteTasks casts the value to unsigned for the
  // verifier without another test.
  if (record_.VerifySectorBuffer < 1 || record_.VerifySectorBuffer > kMaxVerifySectors) {
    return VX_GENERAL_ERROR;
  }
  if (!source_) return VX_NOT_ALLOWED;
  const uint8_t medium = target.GetMediumType();
  bool blank = false;
  if (DrvLib::IsCD(medium)) {
    // A CD is blank when it has no session; other media are judged by whether the next writable
    // address is 0.
    blank = DrvLib::GetSessionCount(target) == 0;
  } else {
    uint32_t address = 0;
    const int32_t result = DrvLib::GetNextWritableAddress(target, address, Callbacks().GetLogger());
    if (result != VX_OK) return result;
    blank = address == 0;
  }
  const bool autoErase = Options().AutoErase == 1;
  // The order decides the message: a used write-once disc can't be helped by erasing, while a
  // rewritable one only needs the user's consent.
  if (!blank) {
    if (!DrvLib::IsRewritable(medium)) return kMediumNotWritable;
    if (!autoErase) return kEraseBeforeWriting;
  }
  if (!TargetHolds(target, CopiedBlocks(*source_, record_.FullCapacity != 0), autoErase)) {
    return VX_TOO_MUCH_DATA;
  }
  return VX_OK;
}

int32_t DiscCopyProject::CreateWriteTasks(DrvLib::MMDevice& target,
                                          std::unique_ptr<TaskList>& tasks) {
  if (!source_) return VX_NOT_ALLOWED;
  try {
    const uint8_t sourceMedium = source_->GetMediumType();
    DrvLib::MediumInfo info;
    // If the medium information can't be read, the source counts as incomplete and the copy is not
    // finalized.
    const bool complete =
        DrvLib::GetMediumInformation(*source_, info) == VX_OK && info.status == kDiscComplete;
    std::unique_ptr<Builder> builder;
    if (DrvLib::IsCD(sourceMedium)) {
      // A CD that is one Mode 1 track can go to DVD or BD as plain 2048-byte blocks. Any other CD
      // gets a CD builder, whose CheckTarget refuses a target that is not a CD.
      if (!DrvLib::IsCD(target.GetMediumType()) && OneMode1Track(*source_)) {
        builder = std::make_unique<DVDBDBuilder>(*this, target, complete);
      } else if (record_.WriteMethod == VX_WRITE_METHOD_DAO96) {
        builder = std::make_unique<CDDAO96Builder>(*this, target, complete);
      } else {
        builder = std::make_unique<CDDAOBuilder>(*this, target, complete);
      }
    } else if (DrvLib::IsDVD(sourceMedium) || DrvLib::IsBD(sourceMedium)) {
      builder = std::make_unique<DVDBDBuilder>(*this, target, complete);
    } else {
      return VX_NOT_ALLOWED;
    }
    // Reset before the tasks are built, so that losses counted for an earlier copy don't make this
    // one fail.
    blanked_ = 0;
    auto list = builder->Build(Options().AutoErase == 1);
    // Added after Build so that it runs behind all the writing, when the count covers every sector
    // read for it.
    list->AddTask(std::make_unique<BlankedSectorsCheck>(blanked_, Callbacks()));
    list->SetVerifier(CreateSectorVerifier(*source_, Callbacks(), record_.ReadMode,
                                           static_cast<uint32_t>(record_.VerifySectorBuffer),
                                           record_.FullCapacity != 0));
    // The source is read while the target is written and again when the copy is verified.
    list->HoldDrive(*source_);
    // The caller's list is replaced only once everything has succeeded; on an error it stays as it
    // was.
    tasks = std::move(list);
  } catch (const KException& e) {
    return e.Code();
  }
  return VX_OK;
}

}  // namespace Projects
