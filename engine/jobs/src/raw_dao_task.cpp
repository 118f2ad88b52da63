// Projects::RAWDAOTask: a whole CD in the recorder's raw mode (MMC write type 3, data block
// type 3: 2352 bytes and 96 bytes of raw P-W for every sector), lead-in to the last lead-out.
// The engine makes each sector's sync, header, EDC/ECC and scrambling (ECMA-130 14, Annex B)
// and its P and Q (IEC 60908 17.5) from a cue sheet of extended entries and the cached data.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/format.h"
#include "core/logger.h"
#include "core/msf_time.h"
#include "devices/bcd.h"
#include "devices/capabilities.h"
#include "devices/dao_cue_sheet.h"
#include "devices/device_result.h"
#include "devices/raw_sector_layout.h"
#include "devices/sector_codec.h"
#include "devices/write_address.h"
#include "jobs/raw_sub_channel.h"
#include "jobs/write_tasks.h"
#include "vxdata.h"

namespace Projects {
namespace {

using namespace std::chrono_literals;

constexpr auto kReadyCheck = 5000ms;
constexpr auto kLongWait = 1800000ms;
constexpr auto kCloseReadyWait = 240000ms, kCloseReadyStep = 5000ms;
constexpr int32_t kEraseBeforeWriting = 456;  // "Erase disc before writing."

// At 2448 bytes a sector, 26 sectors come to 63,648 bytes, the largest whole count below 64 KiB
// (27 would need 66,096). packet_ is sized by this, so WritePacket and Close both cap their sector
// counts with it.
constexpr size_t kPacketSectors = 26;
constexpr size_t kMainBytes = SectorCodec::kSectorSize;
constexpr size_t kSlotBytes = kMainBytes + kRawSubBytes;
constexpr uint8_t kEndOfSession = 0xAB;
// Lengths in sectors at 75 a second: 6750 is 1:30 for the first session's lead-out, 2250 is 0:30
// for each later one.
constexpr int32_t kFirstLeadOut = 6750, kNextLeadOut = 2250;

// Page 05h (MMC-6 7.5.4).
constexpr uint8_t kWriteTypeTAO = 1, kWriteTypeRaw = 3, kTestWrite = 0x10, kUnderrunFree = 0x40;
constexpr uint8_t kDataTrack = 4, kBlockRawPW = 3, kBlockMode1 = 8;

constexpr uint32_t kSubChannelParts =
    RawPartBit(rdtSubchPQ) | RawPartBit(rdtSubchPW) | RawPartBit(rdtSubchRW);
constexpr uint32_t kMainParts = RawPartBit(rdtSyncHeader) | RawPartBit(rdtSubheaders) |
                                RawPartBit(rdtData) | RawPartBit(rdtEDCECC);

struct PartMasks {
  uint32_t supplied = 0;
  uint32_t ignored = 0;
};

// What the source of an entry of a plain cue sheet supplies, by its main data form.
PartMasks MasksOfDataForm(uint8_t form) {
  switch (form) {
    case 0x00:
    case 0x10:
    case 0x30:
      return {0x04, 0};
    case 0x12:
    case 0x32:
      return {0x04, 0x04};
    case 0x11:
      return {0x0D, 0x09};
    case 0x13:
      return {0x0D, 0x0D};
    case 0x20:
      return {0x0E, 0x08};
    case 0x21:
      return {0x0F, 0x09};
    case 0x22:
      return {0x0E, 0x0C};
    case 0x23:
      return {0x0F, 0x0D};
    case 0x31:
      return {0x05, 0x01};
    case 0x33:
      return {0x05, 0x05};
    default:
      return {};
  }
}

bool IsUnwritable(MSFTime t) { return t.minute == 0xFF && t.second == 0xFF && t.frame == 0xFF; }

int32_t LbaOfEntry(const DAOCueSheetEntryEx& e) { return LbaOf(e.entry.GetMSF()); }

// The text of bytes `first` to 7 of a cue sheet text entry, up to its first zero byte.
std::u16string TextPart(const DAOCueSheetEntry& e, size_t first) {
  const DrvLib::CueSheetEntry bytes = e.Bytes();
  std::u16string text;
  for (size_t i = first; i < bytes.size() && bytes[i] != 0; ++i) text += char16_t{bytes[i]};
  return text;
}

// A marker that occupies no sectors: its time tells where the lead-out before it stops. Its track
// value 0xAB lies just above the lead-out's 0xAA, so a comparison with >= kLeadOut matches both.
DAOCueSheetEntryEx EndOfSessionEntry(MSFTime time) {
  DAOCueSheetEntryEx end(0, 0, 1, 0, 0, 0, 0);
  end.entry.controlAdr = DAOCueSheetEntry::kAdrPosition;
  end.entry.trackBCD = kEndOfSession;
  end.entry.SetMSF(time);
  return end;
}

// Prepare turns the cue sheet into sessions_, puts the recorder in raw mode and builds each
// session's lead-in table. WritePacket then builds and sends sectors while there is source data,
// Close adds the rest of the disc without source, and Finish resets the write parameters. All
// building works from one cursor, session_, entry_, absolute_ and trackFrames_: BuildSector reads
// it for the current sector and Advance moves it on by one. Sectors must therefore be built once
// each and in disc order.
class RAWDAOTask final : public WriteTaskBase {
 public:
  RAWDAOTask(RawSessions sessions, std::unique_ptr<ICacher> cacher, const WriteTaskParams& params,
             CallBacks& callbacks)
      : WriteTaskBase(std::move(cacher), params, callbacks), input_(std::move(sessions)) {}

 protected:
  void Prepare() override;
  bool WritePacket(const CacheBlock& block, uint32_t& units) override;
  void Close() override;
  void Finish() override;
  // Puts the cursor on the first session's lead-in; absolute_ stays at the start address that
  // PrepareSessions found.
  void BeginData(const CacheBlock&) override {
    session_ = 0;
    entry_ = 0;
  }

 private:
  // SplitCueSheet fills the entries and texts; PrepareSessions adds the lead-in table and the
  // catalogue frame, which depend on the disc's lead-in time. The isrc list reaches only to the
  // highest track that has an ISRC entry, so its size must be checked before it is indexed.
  struct Session {
    std::vector<DAOCueSheetEntryEx> entries;  // the lead-in first, the end entry last
    KWideString catalogue;
    std::vector<KWideString> isrc;  // by track number
    std::vector<uint8_t> leadInTable;
    QData catalogueQ{};
  };

  void SplitCueSheet();
  bool SetWriteParameters(bool underrunProtection, uint8_t sessionFormat, bool* testBitKept);
  void RestoreWriteParameters();
  void PrepareSessions();

  // Builds `sectors` sectors into the packet; answers how many source units they used.
  uint32_t BuildPacket(const CacheBlock* source, uint32_t sectors);
  bool BuildSector(const uint8_t* source, size_t slot);
  void BuildMainChannel(const DAOCueSheetEntryEx& e, const uint8_t* source,
                        std::span<uint8_t, kSlotBytes> slot);
  void BuildSubchannel(std::span<uint8_t, kRawSubBytes> block, bool p, bool clear);
  void BuildLeadInSubchannel(std::span<uint8_t, kRawSubBytes> block, bool keepRW);
  // One sector on: the times, and the cursor where the next entry begins.
  void Advance();
  void EnterEntry();
  void PrepareISRC();
  // Sends the built packet; false once the task has failed.
  bool SendPacket(uint32_t sectors);

  const DAOCueSheetEntryEx& Current() const { return sessions_[session_].entries[entry_]; }
  bool IsLastSession() const { return session_ + 1 == sessions_.size(); }
  // The end of the last session: everything the task writes lies before it.
  int32_t DiscEnd() const { return LbaOfEntry(sessions_.back().entries.back()); }

  RawSessions input_;
  std::vector<Session> sessions_;
  size_t session_ = 0;
  size_t entry_ = 0;
  int32_t absolute_ = 0;     // the address of the sector being built
  int32_t trackFrames_ = 0;  // the time within the track: counting down through index 0
  // Holds a value only while the cursor is in a track that has an ISRC; EnterEntry renews it at
  // each change of entry.
  std::optional<QData> isrcQ_;
  bool parametersSet_ = false;
  std::array<uint8_t, kPacketSectors * kSlotBytes> packet_{};
};

// Separates position entries, which become the session's timeline, from catalogue and ISRC
// entries, which become texts beside it. Other kinds of entry are dropped. The timeline must come
// out as lead-in first and lead-out last, because BuildSector takes entry 0 for the lead-in
// without looking at its track number.
void RAWDAOTask::SplitCueSheet() {
  sessions_.clear();
  for (size_t s = 0; s < input_.size(); ++s) {
    Session session;
    const auto& in = input_[s];
    for (size_t i = 0; i < in.size(); ++i) {
      const DAOCueSheetEntry& c = in[i].entry;
      switch (c.Adr()) {
        case DAOCueSheetEntry::kAdrPosition: {
          DAOCueSheetEntryEx kept = in[i];
          // A later session begins exactly where the end entry of the one before it lies, whatever
          // time the cue sheet gives. Advance relies on this when it steps from one session to the
          // next without a gap.
          if (kept.entry.trackBCD == DAOCueSheetEntry::kLeadIn && s > 0) {
            kept.entry.SetMSF(sessions_.back().entries.back().entry.GetMSF());
          }
          session.entries.push_back(kept);
          break;
        }
        case DAOCueSheetEntry::kAdrCatalogue:
          // The text's second half is in the following entry, which the extra ++i consumes. A
          // first half at the very end of the sheet has no partner and is dropped.
          if (i + 1 < in.size()) {
            session.catalogue = KWideString(TextPart(c, 1) + TextPart(in[i + 1].entry, 1));
            ++i;
          }
          break;
        case DAOCueSheetEntry::kAdrISRC:
          if (i + 1 < in.size()) {
            const uint8_t track = DrvLib::FromBCD(c.trackBCD).value_or(0);
            if (session.isrc.size() <= track) session.isrc.resize(size_t{track} + 1);
            session.isrc[track] = KWideString(TextPart(c, 2) + TextPart(in[i + 1].entry, 2));
            ++i;
          }
          break;
        default:
          break;
      }
    }
    // This is tested before the end entry is added, so the last entry here must still be the
    // lead-out and three position entries are the least that can hold a track.
    if (session.entries.size() < 3 ||
        session.entries.front().entry.trackBCD != DAOCueSheetEntry::kLeadIn ||
        session.entries.back().entry.trackBCD != DAOCueSheetEntry::kLeadOut) {
      throw KException(VX_GENERAL_ERROR, u"A raw session needs a lead-in, a track and a lead-out");
    }
    for (const auto& e : session.entries) {
      // A slot holds the main channel and one sub-channel part.
      if (std::popcount(e.dataTypeMask & kSubChannelParts) > 1) {
        throw KException(VX_BAD_PARAMETER, u"An entry supplies more than one sub-channel part");
      }
    }
    const MSFTime leadOut = session.entries.back().entry.GetMSF();
    const int32_t leadOutSectors = s == 0 ? kFirstLeadOut : kNextLeadOut;
    // A first-session lead-out at 10:00:00 has address 44850; adding 6750 gives 51600, which with
    // the offset of 150 is 11:30:00.
    session.entries.push_back(EndOfSessionEntry(MSFTime(LbaOf(leadOut) + leadOutSectors, 150)));
    sessions_.push_back(std::move(session));
  }
  if (sessions_.empty()) throw KException(VX_GENERAL_ERROR, u"The raw cue sheet is empty");
}

bool RAWDAOTask::SetWriteParameters(bool underrunProtection, uint8_t sessionFormat,
                                    bool* testBitKept) {
  const bool testWrite = Params().testWrite;
  LogWriteParameters(testWrite, underrunProtection, false, sessionFormat);
  KLogDebugPrintf(u"Setting write parameters: Underrun Protection = %d, Session Format = %d",
                  underrunProtection, sessionFormat);
  // Edits the recorder's current page in place, so bits outside the masks survive. With byte 2 at
  // 0x61, a test write without underrun protection gives (0x61 & 0xA0) | 3 | 0x10 = 0x33; with
  // protection it becomes 0x73. Clearing the old test and underrun bits first matters, since
  // otherwise an earlier task's settings would stay on.
  const auto raw = [&](DrvLib::WriteParametersPage& page) {
    const bool underrunFree = OffersUnderrunProtection(underrunProtection);
    std::fill(page.begin() + 10, page.begin() + 14, uint8_t{0});  // packet size
    page[2] = static_cast<uint8_t>((page[2] & 0xA0) | kWriteTypeRaw | (testWrite ? kTestWrite : 0) |
                                   (underrunFree ? kUnderrunFree : 0));
    page[3] = static_cast<uint8_t>((page[3] & 0x30) | kDataTrack);
    page[4] = static_cast<uint8_t>((page[4] & 0xF0) | kBlockRawPW);
    page[8] = sessionFormat;
    page[14] = page[15] = 0;  // audio pause length
  };
  if (!ChangeWriteParameters(raw, testBitKept)) return false;
  // Set only after the change succeeded, so Finish leaves the recorder's page alone when it was
  // never altered.
  parametersSet_ = true;
  return true;
}

// Sets track-at-once with Mode 1 blocks rather than a saved copy of the earlier page, and drops
// the test and underrun bits. If the page cannot be read, nothing is changed and no error is
// raised, so this can be called while another exception is being handled.
void RAWDAOTask::RestoreWriteParameters() {
  DrvLib::MMDevice& device = Device();
  DrvLib::WriteParametersPage page{};
  if (!device.GetWriteParams(page)) return;
  page[4] = static_cast<uint8_t>((page[4] & 0xF0) | kBlockMode1);
  std::fill(page.begin() + 10, page.begin() + 14, uint8_t{0});
  page[2] = static_cast<uint8_t>((page[2] & 0x20) | kWriteTypeTAO);
  page[14] = page[15] = 0;
  page[3] = static_cast<uint8_t>((page[3] & 0x30) | kDataTrack);
  device.SetWriteParams(page);
}

void RAWDAOTask::Prepare() {
  // The sheet comes first: a malformed one throws before the recorder's page is touched, and the
  // session format set below is worked out from the first session's entries.
  SplitCueSheet();
  DrvLib::MMDevice& device = Device();
  const DrvLib::DeviceIdentity& id = device.GetIdentity();
  LogLine(u"Preparing DAO96 task");
  LogLine(u"Device: " + id.displayName + u" " + KWideString::FromAnsi(id.Vendor()) + u" " +
          KWideString::FromAnsi(id.Product()) + u" " + KWideString::FromAnsi(id.Revision()));
  device.TestUnitReady(kReadyCheck);
  bool testBitKept = false;
  std::vector<DAOCueSheetEntry> first;
  if (!sessions_.empty()) {
    for (const DAOCueSheetEntryEx& e : sessions_.front().entries) first.push_back(e.entry);
  }
  if (!SetWriteParameters(Params().underrunProtection, SessionFormatOf(first), &testBitKept)) {
    LogLine(u"Unable to set write parameters: " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  try {
    // A test write goes to the disc only when the recorder kept the test bit; otherwise the
    // stream is walked without writing.
    sendData_ = !Params().testWrite || (testBitKept && !IsImageRecorder());
    if (!sendData_) {
      LogLine(u"Test write: the recorder does not simulate raw writing, so nothing is written.");
    }
    PrepareSessions();
  } catch (...) {
    // The page has been changed by now, so a failure in PrepareSessions must undo it before the
    // exception goes on, or the recorder would be left in raw mode.
    RestoreWriteParameters();
    throw;
  }
}

void RAWDAOTask::PrepareSessions() {
  DrvLib::MMDevice& device = Device();
  if (!device.SetWriteSpeed(Params().writeSpeed)) {
    LogLine(u"Error setting write speed: device reported error " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  MSFTime leadIn;
  if (!DrvLib::GetLeadInLocation(device, leadIn)) {
    LogLine(u"GetLeadInLocation failed: " + device.GetSenseCode().ToText());
    throw KException(DeviceResult());
  }
  if (IsUnwritable(leadIn)) {
    LogLine(u"Disc is complete.");
    throw KException(kEraseBeforeWriting);
  }
  const int32_t first = LbaOf(leadIn);
  // Raw writing starts with the disc's first lead-in: a disc that holds a session already
  // cannot be written so.
  if (first > 0) throw KException(VX_NOT_WRITABLE_WITH_WRITE_METHOD);
  // The disc decides where the first lead-in starts, not the cue sheet. This must be set before
  // the tables are built below, and BuildLeadInSubchannel later counts its sectors from the same
  // entry.
  auto& firstLeadIn = sessions_.front().entries.front();
  firstLeadIn.entry.SetMSF(leadIn);
  absolute_ = first;
  // The address may be negative. The cast wraps it, for example -11625 to 4294955671, and a cast
  // back to int32_t, as SendPacket makes for its write address, restores the sign.
  firstWriteAddress_ = static_cast<uint32_t>(first);
  Logger().Printf(u"Starting address: %d", first);
  // The cacher numbers the items' sectors from the first sector with data.
  startAddress_ = static_cast<uint32_t>(
      firstLeadIn.entry.TransfersData() ? first : LbaOfEntry(sessions_.front().entries[1]));
  // Each lead-in is built from its own session's entries, and the last argument tells the builder
  // whether another session follows. An error here throws, and Prepare then resets the write
  // parameters.
  for (size_t i = 0; i < sessions_.size(); ++i) {
    Session& s = sessions_[i];
    LeadInBuilder builder;
    const int32_t result = builder.Build(device, s.entries.front().entry.GetMSF(), s.entries,
                                         s.catalogue, i + 1 < sessions_.size());
    if (result != VX_OK) throw KException(result);
    s.leadInTable = builder.TakeTable();
    s.catalogueQ = builder.GetCatalogQ();
  }
  session_ = 0;
  entry_ = 0;
  trackFrames_ = 0;
  isrcQ_.reset();
}

// On entry `units` is the number of source units on offer; on return it is the number used, which
// is less where sectors take no source data, and 0 for a packet wholly inside a lead-in without
// data. With 26 units on offer and 10 program sectors left before the last lead-out, the packet
// still has 26 sectors but uses 10 units; a further call is then refused by the lead-out test.
bool RAWDAOTask::WritePacket(const CacheBlock& block, uint32_t& units) {
  if (CheckAbort()) return false;
  if (IsLastSession() && Current().entry.trackBCD >= DAOCueSheetEntry::kLeadOut) {
    // Data beyond the program area that the cue sheet describes would run on for ever.
    LogLine(u"The data goes on past the lead-out of the cue sheet.");
    SetResult(VX_GENERAL_ERROR);
    return false;
  }
  const uint32_t sectors = std::min<uint32_t>(units, kPacketSectors);
  units = BuildPacket(&block, sectors);
  return SendPacket(sectors);
}

bool RAWDAOTask::SendPacket(uint32_t sectors) {
  if (!sendData_) {
    nextWriteAddress_ += sectors;
    return true;
  }
  DrvLib::MMDevice& device = Device();
  const std::span<const uint8_t> data(packet_.data(), size_t{sectors} * kSlotBytes);
  // A retry sends the same packet_ again. It could not be rebuilt, because BuildPacket has already
  // moved the cursor past these sectors.
  DrvLib::WriteRetries retries;
  for (;;) {
    if (CheckAbort()) return false;
    if (device.Write10(static_cast<int32_t>(nextWriteAddress_), static_cast<uint16_t>(sectors),
                       data)) {
      nextWriteAddress_ += sectors;
      return true;
    }
    // A write error ends the disc at once: what the recorder kept of it is not written again.
    if (WaitWhileBusy(retries)) continue;
    const DrvLib::SenseCode sense = device.GetSenseCode();
    const bool busy =
        DrvLib::WriteRetries::Classify(device) == DrvLib::WriteRetries::Refusal::kBusy;
    Logger().Printf(u"Unable to write packet: lba=%d size=%d",
                    static_cast<int32_t>(nextWriteAddress_), sectors);
    LogLine(u"Device reported error " + sense.ToText());
    ClearBufferFields();
    SetResult(busy ? VX_DEVICE_BUSY : DrvLib::DeviceSenseToResultCode(device));
    return false;
  }
}

uint32_t RAWDAOTask::BuildPacket(const CacheBlock* source, uint32_t sectors) {
  uint32_t used = 0;
  for (uint32_t i = 0; i < sectors; ++i) {
    // The source position follows `used`, not `i`, so sectors that take no data do not skip any.
    // If a packet starts with the last 5 sectors of a lead-in without data, sector 5 gets unit 0
    // and a packet of 26 uses 21 units.
    const uint8_t* data = source ? source->data + used * source->unitSize : nullptr;
    if (BuildSector(data, i) && source) ++used;
    Advance();
  }
  return used;
}

void RAWDAOTask::Advance() {
  ++absolute_;
  // The count follows the entry of the sector just built, so it must change before the cursor
  // moves. A pause of 150 sectors starts at 150, its last sector has 1, and index 1 then starts at
  // 0.
  if (Current().entry.Index() == 0) {
    --trackFrames_;
  } else {
    ++trackFrames_;
  }
  // Entries of no sectors are stepped over; the cursor never leaves the disc's last entry.
  for (;;) {
    // Fetched anew on each turn, because the step below may have moved to another session. The end
    // entry of a session that is not the last shares its address with the next lead-in, so the
    // cursor goes straight there and no sector is built from the marker.
    auto& entries = sessions_[session_].entries;
    if (entry_ + 1 >= entries.size() || LbaOfEntry(entries[entry_ + 1]) > absolute_) return;
    ++entry_;
    if (entries[entry_].entry.trackBCD == kEndOfSession && !IsLastSession()) {
      ++session_;
      entry_ = 0;
    }
    EnterEntry();
  }
}

// Index 0 starts from its own length, the distance to the next entry, and index 1 starts from
// zero. Higher indexes leave trackFrames_ alone, so the track time runs on through them.
void RAWDAOTask::EnterEntry() {
  PrepareISRC();
  const auto& entries = sessions_[session_].entries;
  const DAOCueSheetEntry& e = Current().entry;
  if (e.trackBCD == DAOCueSheetEntry::kLeadIn || e.trackBCD == kEndOfSession) return;
  if (e.Index() == 0) {
    trackFrames_ = entry_ + 1 < entries.size() ? LbaOfEntry(entries[entry_ + 1]) - absolute_ : 0;
  } else if (e.Index() == 1) {
    trackFrames_ = 0;
  }
}

void RAWDAOTask::PrepareISRC() {
  isrcQ_.reset();
  const DAOCueSheetEntry& e = Current().entry;
  if (e.trackBCD == DAOCueSheetEntry::kLeadIn || e.trackBCD == kEndOfSession ||
      e.trackBCD == DAOCueSheetEntry::kLeadOut) {
    return;
  }
  const auto& isrc = sessions_[session_].isrc;
  const uint8_t track = e.Track();
  if (track >= isrc.size() || isrc[track].IsEmpty()) return;
  isrcQ_ = MakeISRCQ(e.Control(), isrc[track].str());
}

void RAWDAOTask::BuildMainChannel(const DAOCueSheetEntryEx& e, const uint8_t* source,
                                  std::span<uint8_t, kSlotBytes> slot) {
  const uint32_t supplied = source ? e.dataTypeMask : 0;
  const uint32_t ignored = source ? e.ignoreDataMask : 0;
  const uint32_t present = supplied & ~ignored;
  // The slot is always laid out with the full main channel, whatever the source leaves out, so a
  // sub-channel part lands right behind byte 2352. Parts that are not in `present` are then made
  // by the encoder through the header and edcEcc flags.
  const uint32_t parts = (supplied & kSubChannelParts) | kMainParts;
  const SectorCodec::Sector sector(slot.data(), kMainBytes);
  const MSFTime address(absolute_, 150);
  const bool header = !(present & RawPartBit(rdtSyncHeader));
  const bool edcEcc = !(present & RawPartBit(rdtEDCECC));
  // Without source data every part is zero (a Form 1 sub-header gets its fixed bytes).
  const auto convert = [&](TRawwriteTrackFormat format, uint32_t sourceParts) {
    const uint32_t from = source ? sourceParts : 0;
    const size_t size = static_cast<size_t>(RawSectorLayout::GetSize(format, from));
    RawSectorLayout{format, parts}.ConvertSector(from, ignored, {source, size}, slot);
  };
  switch ((e.entry.MainDataForm() >> 4) & 3) {
    case 0:
      convert(rtfAudio, supplied);
      return;
    case 1:
      convert(rtfMode1, supplied);
      SectorCodec::EncodeMode1Sector(sector, address, header, edcEcc);
      break;
    case 2: {
      // The form is in the sub-mode byte of the source's own sub-header, which follows the
      // header only where the source carries one.
      const uint32_t withSubheader = supplied | RawPartBit(rdtSubheaders);
      const bool subheaderGiven = source && !(ignored & RawPartBit(rdtSubheaders));
      // The sub-mode is the third sub-header byte: offset 18 when the 16 bytes of sync and header
      // come first, otherwise 2. Bit 0x20 there marks Form 2. Without a source, or with a
      // sub-header that is to be ignored, the sector is built as Form 1.
      const size_t subMode = (supplied & RawPartBit(rdtSyncHeader) ? 16 : 0) + 2;
      const bool form2 = subheaderGiven && (source[subMode] & 0x20) != 0;
      if (form2) {
        convert(rtfMode2Form2, withSubheader);
        SectorCodec::EncodeMode2Form2Sector(sector, address, header, edcEcc);
      } else {
        convert(rtfMode2Form1, withSubheader);
        SectorCodec::EncodeMode2Form1Sector(sector, address, header, edcEcc);
      }
      break;
    }
    default:
      convert(rtfMode2Formless, supplied);
      SectorCodec::EncodeMode2Header(sector, address, header);
      break;
  }
  // Audio has already returned above, as it is not scrambled. Scrambling is an XOR with a fixed
  // sequence, so a second pass over a source that is already scrambled would undo it. A sector
  // built without source is plain whatever the entry's flag says, and so needs the pass.
  if (!e.scrambled || !source) SectorCodec::Scramble(sector);
}

bool RAWDAOTask::BuildSector(const uint8_t* source, size_t slotIndex) {
  const DAOCueSheetEntryEx& e = Current();
  const std::span<uint8_t, kSlotBytes> slot(packet_.data() + slotIndex * kSlotBytes, kSlotBytes);
  const bool leadIn = entry_ == 0;
  // The lead-in and the lead-out take no data from the source unless the entry says so.
  const bool takes =
      leadIn ? e.entry.TransfersData()
             : e.entry.trackBCD != DAOCueSheetEntry::kLeadOut && e.entry.trackBCD != kEndOfSession;
  const uint8_t* data = takes ? source : nullptr;
  // This must run before the sub-channel steps: it also places the source's sub-channel bytes in
  // the slot, and the branches below keep, expand or complete them in place.
  BuildMainChannel(e, data, slot);
  const auto sub = slot.subspan<kMainBytes, kRawSubBytes>();
  // Which sub-channel the source's part gives is a question of the sub-channel bits alone;
  // the main channel parts beside it change nothing.
  const uint32_t subParts = data ? (e.dataTypeMask & ~e.ignoreDataMask) & kSubChannelParts : 0;
  if (subParts == RawPartBit(rdtSubchPQ)) {
    // The 16 source bytes lie at the start of the block that the expansion fills, so they are
    // copied out first.
    std::array<uint8_t, 16> pq{};
    std::copy_n(sub.begin(), pq.size(), pq.begin());
    ExpandPQSubchannel(pq, sub);
  } else if (subParts == RawPartBit(rdtSubchPW)) {
    // The source's own P-W.
  } else if (leadIn) {
    BuildLeadInSubchannel(sub, subParts == RawPartBit(rdtSubchRW));
  } else {
    const DAOCueSheetEntry& c = e.entry;
    const bool pause = c.Track() == 1 && c.Index() == 0 && session_ == 0;
    BuildSubchannel(sub, pause, subParts != RawPartBit(rdtSubchRW));
  }
  return takes;
}

void RAWDAOTask::BuildLeadInSubchannel(std::span<uint8_t, kRawSubBytes> block, bool keepRW) {
  if (!keepRW) std::ranges::fill(block, uint8_t{0});
  const Session& s = sessions_[session_];
  const size_t frames = s.leadInTable.size() / kQFrameBytes;
  if (frames == 0) return;
  // Counts sectors from the start of this session's lead-in, not from the start of the disc. With
  // a table of 100 frames, the sector at offset 250 gets frame 50.
  const auto start = static_cast<size_t>(std::max(0, absolute_ - LbaOfEntry(s.entries.front())));
  // A lead-in longer than its table repeats the table.
  const size_t n = start % frames;
  const std::span<const uint8_t, kQFrameBytes> q(s.leadInTable.data() + n * kQFrameBytes,
                                                 kQFrameBytes);
  // Clears P and Q, the top two bits of each byte, and leaves R-W in the lower six, so that a
  // source's R-W survives when keepRW is set.
  for (auto& b : block) b &= 0x3F;
  PackQIntoSubchannel(q, block, 0x3F);
}

void RAWDAOTask::BuildSubchannel(std::span<uint8_t, kRawSubBytes> block, bool p, bool clear) {
  const Session& s = sessions_[session_];
  const DAOCueSheetEntry& c = Current().entry;
  const MSFTime absolute(absolute_, 150);
  const int32_t f = absolute.ToFrames();
  QData q{};
  // Catalogue frames fall on multiples of 50 and ISRC frames halfway between, so the two never
  // compete: absolute frame 200 can carry the catalogue and 225 the ISRC. A first byte of zero
  // means there is no catalogue. All other sectors carry the position.
  if (s.catalogueQ[0] != 0 && f % 50 == 0) {
    q = s.catalogueQ;
  } else if (isrcQ_ && (f + 25) % 50 == 0) {
    q = *isrcQ_;
  } else {
    q[0] = static_cast<uint8_t>((c.controlAdr & 0xF0) | DAOCueSheetEntry::kAdrPosition);
    q[1] = c.trackBCD;
    q[2] = c.indexBCD;
    if (c.trackBCD == DAOCueSheetEntry::kLeadOut) {
      PutQTime(q, 3, absolute);
    } else {
      PutQTime(q, 3, MSFTime(std::abs(trackFrames_), 0));
    }
    PutQTime(q, 7, absolute);
  }
  // The catalogue and ISRC frames are prepared once and reused, so each sector has to put in its
  // own frame number, and must do so before the CRC is computed over it.
  q[9] = QBcd(absolute.frame);
  const QBytes frame = WithQCrc(q);
  if (clear) std::ranges::fill(block, uint8_t{0});
  // P is bit 7 and Q is bit 6. P is written here for all 96 bytes, and the mask 0xBF then lets the
  // packing replace Q alone.
  for (auto& b : block) b = static_cast<uint8_t>((b & 0x7F) | (p ? 0x80 : 0));
  PackQIntoSubchannel(frame, block, 0xBF);
}

void RAWDAOTask::Close() {
  if (GetJobProgress()) GetJobProgress()->BeginClosing(*this);
  DrvLib::MMDevice& device = Device();
  if (!IsAborted() && result_ == VX_OK) {
    // The data is written: the rest of the disc up to the end of the last session's lead-out
    // follows without source data.
    if (!IsLastSession() || Current().entry.trackBCD < DAOCueSheetEntry::kLeadOut) {
      LogLine(u"The data ended before the lead-out of the cue sheet.");
      SetResult(VX_UNRECOVERED_READ_ERROR);
    }
    const int32_t total = std::max(1, DiscEnd() - absolute_);
    // absolute_ is the next sector to build, so the difference is exactly what is left. A lone
    // lead-out of 6750 sectors takes 259 full packets and a last one of 16.
    for (int32_t remaining = DiscEnd() - absolute_; remaining > 0;) {
      const auto n = static_cast<uint32_t>(std::min<int32_t>(remaining, kPacketSectors));
      BuildPacket(nullptr, n);
      if (!SendPacket(n)) break;
      remaining -= static_cast<int32_t>(n);
      ReportClosingProgress(1.0f - static_cast<float>(remaining) / static_cast<float>(total));
    }
  }
  if (!sendData_) return;
  // Reached after an abort or a write error too, since the recorder may still hold sectors already
  // sent. A failed flush is reported, but the waiting goes on.
  if (!device.FlushCache(kLongWait, true)) CommandFailed(u"Error flushing cache: ");
  if (!WaitForDeviceReady(kLongWait)) return;
  if (!device.WaitForReady(kCloseReadyWait, kCloseReadyStep)) {
    LogLine(u"Timeout waiting for device to become ready.");
    SetResult(VX_DEVICE_BUSY);
  }
  device.Rewind();
}

void RAWDAOTask::Finish() {
  if (parametersSet_) RestoreWriteParameters();
  LogLine(u"DAO96 task finished");
}

}  // namespace

std::unique_ptr<WriteTaskBase> CreateRAWDAOTask(RawSessions sessions,
                                                std::unique_ptr<ICacher> cacher,
                                                const WriteTaskParams& params,
                                                CallBacks& callbacks) {
  return std::make_unique<RAWDAOTask>(std::move(sessions), std::move(cacher), params, callbacks);
}

// The class is local to this file, so other code has to ask here whether a task is of this kind.
bool WritesRaw(const ITask& task) { return dynamic_cast<const RAWDAOTask*>(&task) != nullptr; }

// Finds out by trying: it sets the raw write type and block type on the recorder's current page
// and sees whether the recorder accepts them. An accepted page is replaced by the former one at
// once, so the call should not be made while a task depends on the page. A page that cannot be
// read counts as no.
bool TakesRawWriting(DrvLib::MMDevice& device) {
  DrvLib::WriteParametersPage current{};
  if (!device.GetWriteParams(current)) return false;
  DrvLib::WriteParametersPage raw = current;
  raw[2] = static_cast<uint8_t>((raw[2] & 0xF0) | kWriteTypeRaw);
  raw[4] = static_cast<uint8_t>((raw[4] & 0xF0) | kBlockRawPW);
  const bool taken = device.SetWriteParams(raw);
  if (taken) device.SetWriteParams(current);
  return taken;
}

// Makes a single session from a plain cue sheet. Position entries get masks from their data form;
// catalogue and ISRC entries pass through for SplitCueSheet to read.
std::unique_ptr<WriteTaskBase> CreateRAWDAOTaskFromCueSheet(const DAOCueSheet& cueSheet,
                                                            std::unique_ptr<ICacher> cacher,
                                                            const WriteTaskParams& params,
                                                            CallBacks& callbacks) {
  std::vector<DAOCueSheetEntryEx> session;
  for (const DAOCueSheetEntry& c : cueSheet.Entries()) {
    DAOCueSheetEntryEx e(0, 0, 1, 0, 0, 0, 0);
    e.entry = c;
    if (c.IsPositionEntry()) {
      PartMasks masks = MasksOfDataForm(c.MainDataForm());
      // Any sub-channel form other than zero is taken as R-W data, so BuildSector keeps the
      // source's R-W and generates P and Q itself.
      if (c.SubChannelDataForm() != 0) masks.supplied |= RawPartBit(rdtSubchRW);
      e.dataTypeMask = masks.supplied;
      e.ignoreDataMask = masks.ignored;
    }
    session.push_back(e);
  }
  RawSessions sessions;
  sessions.push_back(std::move(session));
  return CreateRAWDAOTask(std::move(sessions), std::move(cacher), params, callbacks);
}

}  // namespace Projects
