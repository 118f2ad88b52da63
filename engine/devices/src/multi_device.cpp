/*
 * Drives several recorders as if they were one device. Commands that go to the recorders directly
 * call Drain first, which waits for the background writer to end; then they run on the recorders
 * in order, and the answers are merged into one that holds for the whole set. Write10 instead
 * hands packets to a writer with a thread for each recorder, created at the first packet, so a
 * write error may surface only in a later Write10 or FlushCache. A failure is remembered as a
 * recorder's position, as the writer's stored copy or as the set's own sense, and the sense,
 * status and name getters answer from that.
 */
#include "devices/multi_device.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "devices/dao_cue_sheet.h"
#include "devices/medium_type.h"

namespace DrvLib {
namespace {

constexpr uint8_t kAddressUnknown = 255;
// Serves both as the starting value of a search for the smallest speed and as the entry by which a
// recorder says it has no list of speeds.
constexpr uint32_t kNoSpeed = 0xFFFFFFFFu;
constexpr uint8_t kRawWriteType = 3;  // write parameters page byte 2, bits 0-3

constexpr CommandStatus kOwnFailure{CommandStatus::kFailed, 0, 0x02};  // CHECK CONDITION
constexpr CommandStatus kOwnSuccess{CommandStatus::kDone, 0, 0};

// The states of READ DISC INFORMATION byte 2 for the set: the one that holds for every disc.
uint8_t MergedDiscStatus(uint8_t a, uint8_t b) {
  // The order of the tests is the rule: 3 beats everything, then 2, and 1 needs both discs to be
  // past 0. So 2 with 0 gives 2, while 1 with 0 gives 0.
  if (a == 3 || b == 3) return 3;
  if (a == 2 || b == 2) return 2;
  return a != 0 && b != 0 ? 1 : 0;
}
// With a merged disc status of 0 there is no session to describe, so the state is 0 whatever the
// discs say. Otherwise the higher state wins: 1 with 2 gives 2.
uint8_t MergedSessionState(uint8_t discStatus, uint8_t a, uint8_t b) {
  if (discStatus == 0) return 0;
  for (const uint8_t state : {3, 2, 1}) {
    if (a == state || b == state) return state;
  }
  return 0;
}

template <typename T>
void AndBytes(T& into, const T& other) {
  auto bytes = std::bit_cast<std::array<uint8_t, sizeof(T)>>(into);
  const auto more = std::bit_cast<std::array<uint8_t, sizeof(T)>>(other);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] &= more[i];
  into = std::bit_cast<T>(bytes);
}

}  // namespace

MultiDevice::MultiDevice(ILogger& log) : log_(log) {
  identity_.hostAdapter = identity_.target = identity_.lun = kAddressUnknown;
  // The lengths here count the terminating zero: "BS" takes 3 bytes.
  std::memcpy(identity_.vendor.data(), "BS", 3);
  std::memcpy(identity_.product.data(), "MultiDevice", 12);
  std::memcpy(identity_.revision.data(), "1.0", 4);
}

MultiDevice::~MultiDevice() {
  // The writer threads use the recorders: they end before the recorders go.
  try {
    Drain();
  } catch (...) {
  }
}

// Takes ownership; a null device is ignored. The writer gets its list of recorders when it is
// created, so a device added while one is running receives none of its packets.
void MultiDevice::AddDevice(std::unique_ptr<MMDevice> device) {
  if (!device) return;
  identity_.displayName += device->GetIdentity().displayName;
  recorders_.push_back(std::move(device));
}

MMDevice& MultiDevice::GetDevice(size_t index) {
  if (index >= recorders_.size()) throw std::out_of_range("invalid vector subscript");
  // The caller may send commands to the recorder itself, which must not overlap with those of its
  // writer thread.
  Drain();
  return *recorders_[index];
}

void MultiDevice::AbortWriting() {
  // May run while another thread is writing. The lock keeps writer_ from being replaced or taken
  // away between the test and the call. Nothing is drained here, since an abort must not wait for
  // the packets it is meant to drop.
  std::lock_guard guard(writerLock_);
  aborted_ = true;
  if (writer_) writer_->Abort();
}

std::optional<RecorderFailure> MultiDevice::GetRecorderFailure() {
  Drain();
  return failure_;
}

// Ends background writing and gives the recorders back to the calling thread; the next Write10
// starts a new writer. Returns true when there was no writer or when it wrote everything. Callers
// that ignore the result lose nothing, because a recorder's failure stays in failure_ and is
// marked for the next FlushCache.
bool MultiDevice::Drain() {
  if (!writer_) return true;
  // Waits without writerLock_, so that AbortWriting can still get through and cut the wait short.
  const bool finished = writer_->Finish();
  // The earliest failure is kept; a later writer does not replace it.
  if (!failure_) failure_ = writer_->GetFailure();
  if (!finished && failure_) failureUnreported_ = true;
  std::unique_ptr<IMultiWriter> done;
  {
    std::lock_guard guard(writerLock_);
    // Only the pointer is moved under the lock. The writer itself is destroyed when the function
    // returns, after the lock is released.
    done = std::move(writer_);
  }
  return finished;
}

// Failures.

const SenseData& MultiDevice::GetSenseBuffer() const {
  // A failure of the writer is answered from the copy taken when it happened, since the recorder
  // may have been sent other commands after it. Any other failure is read from the recorder on
  // demand.
  if (failingRecorder_ == kNoRecorder) return sense_;
  if (failingFromWriter_) return failure_->sense;
  return recorders_[static_cast<size_t>(failingRecorder_)]->GetSenseBuffer();
}

CommandStatus MultiDevice::GetLastCommandStatus() const {
  if (failingRecorder_ != kNoRecorder) {
    if (failingFromWriter_) return failure_->status;
    return recorders_[static_cast<size_t>(failingRecorder_)]->GetLastCommandStatus();
  }
  // While the writer's threads talk to the recorders, the set answers for itself.
  if (writer_ || recorders_.empty()) return status_;
  return recorders_.front()->GetLastCommandStatus();
}

KWideString MultiDevice::GetName() const {
  // Asking for the name uses up the failure: afterwards GetSenseBuffer returns the set's own sense
  // again. A caller that wants both must take the sense and the status before the name.
  if (failingRecorder_ == kNoRecorder) return {};
  const auto position = static_cast<size_t>(failingRecorder_);
  KWideString name = failingFromWriter_ ? failure_->name : recorders_[position]->GetName();
  failingRecorder_ = kNoRecorder;
  failingFromWriter_ = false;
  return name;
}

// Records a failure that belongs to the set and not to one recorder, such as discs that differ.
// Returns false so that a caller can return the call itself.
bool MultiDevice::OwnFailure(uint8_t ascq) {
  sense_ = MakeFixedSense(0x00, Sense::kAscEngine, ascq);
  status_ = kOwnFailure;
  failingRecorder_ = kNoRecorder;
  failingFromWriter_ = false;
  return false;
}

void MultiDevice::ClearOwnSense() {
  sense_ = {};
  status_ = kOwnSuccess;
}

bool MultiDevice::FailAt(size_t position) {
  // Only the position is stored, so the sense must be fetched before the recorder gets another
  // command that changes it.
  failingRecorder_ = static_cast<int64_t>(position);
  failingFromWriter_ = false;
  return false;
}

// Points the getters at the writer's stored failure; failure_ must be set. Clearing the mark keeps
// a following FlushCache without a writer from reporting it once more.
bool MultiDevice::WritingFailed() {
  failingRecorder_ = static_cast<int64_t>(failure_->position);
  failingFromWriter_ = true;
  failureUnreported_ = false;
  return false;
}

// Runs a command on the recorders in order and stops at the first refusal. Nothing is rolled back:
// with three recorders and a refusal by the second, the first has carried the command out and the
// third never received it. An empty set succeeds.
template <typename Command>
bool MultiDevice::All(Command command) {
  Drain();
  failingRecorder_ = kNoRecorder;
  for (size_t i = 0; i < recorders_.size(); ++i) {
    if (!command(*recorders_[i])) return FailAt(i);
  }
  return true;
}

// Passes on an answer that must be the same, byte for byte, from every recorder. The first answer
// fills the caller's buffer and the later ones are compared with it. When one differs, the flag
// selects who is blamed: the set with its own sense, or the recorder that deviates. An empty
// buffer succeeds without asking anyone.
template <typename Read>
bool MultiDevice::SameAnswer(DataBuffer buffer, bool differingIsOwn, Read read) {
  if (buffer.empty()) return true;
  Drain();
  failingRecorder_ = kNoRecorder;
  std::vector<uint8_t> scratch(buffer.size());
  for (size_t i = 0; i < recorders_.size(); ++i) {
    // Cleared before each read, so that bytes a recorder leaves unwritten are compared as zeros
    // and not as leftovers of the previous answer.
    std::fill(scratch.begin(), scratch.end(), uint8_t{0});
    if (!read(*recorders_[i], DataBuffer(scratch))) return FailAt(i);
    if (i == 0) {
      std::copy(scratch.begin(), scratch.end(), buffer.begin());
    } else if (!std::equal(scratch.begin(), scratch.end(), buffer.begin())) {
      return differingIsOwn ? OwnFailure(Sense::kAscqDiscsDiffer) : FailAt(i);
    }
  }
  return true;
}

// Commands for every recorder.

Driver* MultiDevice::GetDriver() const {
  for (const auto& recorder : recorders_) {
    if (Driver* driver = recorder->GetDriver()) return driver;
  }
  return nullptr;
}

void MultiDevice::SetCloseAfterCommand(bool close) {
  Drain();
  failingRecorder_ = kNoRecorder;
  for (auto& recorder : recorders_) recorder->SetCloseAfterCommand(close);
}

bool MultiDevice::TestUnitReady(Milliseconds timeout) {
  return All([&](MMDevice& d) { return d.TestUnitReady(timeout); });
}
bool MultiDevice::LoadMedium(bool eject) {
  return All([&](MMDevice& d) { return d.LoadMedium(eject); });
}
bool MultiDevice::Blank(uint8_t blankingType) {
  return All([&](MMDevice& d) { return d.Blank(blankingType); });
}
bool MultiDevice::SetErrorRecoveryParams(const ErrorRecoveryPage& page) {
  return All([&](MMDevice& d) { return d.SetErrorRecoveryParams(page); });
}
bool MultiDevice::CloseTrackSession(uint8_t function) {
  return All([&](MMDevice& d) { return d.CloseTrackSession(function); });
}
bool MultiDevice::CloseTrackDVD(uint8_t function, uint16_t number) {
  return All([&](MMDevice& d) { return d.CloseTrackDVD(function, number); });
}
bool MultiDevice::ReserveTrack(uint32_t value, bool addressForm) {
  return All([&](MMDevice& d) { return d.ReserveTrack(value, addressForm); });
}
bool MultiDevice::SendOPC() {
  return All([](MMDevice& d) { return d.SendOPC(); });
}
bool MultiDevice::SendDVDStructure(uint8_t format, ConstDataBuffer data) {
  return All([&](MMDevice& d) { return d.SendDVDStructure(format, data); });
}
bool MultiDevice::LockMedium(bool lock) {
  return All([&](MMDevice& d) { return d.LockMedium(lock); });
}
bool MultiDevice::FormatUnit(const FormatList& list) {
  return All([&](MMDevice& d) { return d.FormatUnit(list); });
}
bool MultiDevice::WaitForReady(Milliseconds total, Milliseconds step) {
  return All([&](MMDevice& d) { return d.WaitForReady(total, step); });
}
bool MultiDevice::SetWriteSpeed(uint32_t speed) {
  return All([&](MMDevice& d) { return d.SetWriteSpeed(speed); });
}
bool MultiDevice::SetReadSpeed(uint32_t speed) {
  return All([&](MMDevice& d) { return d.SetReadSpeed(speed); });
}

bool MultiDevice::SetWriteParams(const WriteParametersPage& page) {
  // The write type sits in the low four bits: 0x43 & 0x0F is 3, which is raw. The flag takes
  // effect when Write10 creates the next writer, which then keeps each recorder from writing below
  // its own disc's lead-in start. It must therefore be set before the first packet.
  rawWriting_ = (page[2] & 0x0F) == kRawWriteType;
  return All([&](MMDevice& d) { return d.SetWriteParams(page); });
}

bool MultiDevice::SendCueSheet(std::span<const CueSheetEntry> entries) {
  // The sheet is parsed only to learn whether it holds lead-in data; the recorders get the entries
  // unchanged. The result replaces the flag from SetWriteParams, so whichever of the two calls
  // came last decides.
  DAOCueSheet sheet;
  for (const auto& entry : entries) sheet.Add(DAOCueSheetEntry::FromBytes(entry));
  rawWriting_ = sheet.HasLeadInData();
  return All([&](MMDevice& d) { return d.SendCueSheet(entries); });
}

void MultiDevice::Rewind() {
  Drain();
  failingRecorder_ = kNoRecorder;
  for (auto& recorder : recorders_) recorder->Rewind();
}

// Pages and blocks combined.

bool MultiDevice::GetWriteParams(WriteParametersPage& page) {
  ClearOwnSense();
  bool first = true;
  return All([&](MMDevice& d) {
    WriteParametersPage scratch{};
    if (!d.GetWriteParams(scratch)) return false;
    if (first) page = scratch;
    // Keeps the bits that are set on all recorders: 0x32 and 0x12 give 0x12.
    for (size_t i = 0; !first && i < page.size(); ++i) page[i] &= scratch[i];
    first = false;
    return true;
  });
}

bool MultiDevice::GetErrorRecoveryParams(ErrorRecoveryPage& page) {
  ClearOwnSense();
  bool first = true;
  return All([&](MMDevice& d) {
    ErrorRecoveryPage scratch{};
    if (!d.GetErrorRecoveryParams(scratch)) return false;
    // The set reports the first recorder's page. The others are still asked, so that a refusal by
    // one of them fails the call.
    if (first) page = scratch;
    first = false;
    return true;
  });
}

bool MultiDevice::RequestSense(SenseData& sense) {
  bool first = true;
  return All([&](MMDevice& d) {
    SenseData scratch{};
    if (!d.RequestSense(scratch)) return false;
    if (first) {
      sense = scratch;
      first = false;
      return true;
    }
    // The condition of a recorder that has one, and the progress of the one furthest behind.
    if (scratch[12] != 0 && sense[12] == 0) {
      // Sense key and both additional codes move together, so that the result never mixes the
      // conditions of two recorders.
      sense[2] = scratch[2];
      sense[12] = scratch[12];
      sense[13] = scratch[13];
    }
    // Progress is a big-endian number in bytes 16 and 17, valid only when the top bit of byte 15
    // is set. Of 0x4000 and 0x8000 the first is kept, so the set is not taken for finished while
    // one recorder still works.
    const auto progress = [](const SenseData& s) { return (s[16] << 8) | s[17]; };
    if ((scratch[15] & 0x80) &&
        (!(sense[15] & 0x80) || progress(sense) == 0 || progress(scratch) < progress(sense))) {
      std::copy(scratch.begin() + 15, scratch.begin() + 18, sense.begin() + 15);
    }
    return true;
  });
}

bool MultiDevice::ReadTOC(uint8_t format, DataBuffer buffer, uint8_t number, bool msf,
                          uint8_t control) {
  return SameAnswer(buffer, false, [&](MMDevice& d, DataBuffer scratch) {
    return d.ReadTOC(format, scratch, number, msf, control);
  });
}

bool MultiDevice::ReadSubChannel(uint8_t format, uint8_t track, DataBuffer buffer) {
  return SameAnswer(buffer, false, [&](MMDevice& d, DataBuffer scratch) {
    return d.ReadSubChannel(format, track, scratch);
  });
}

bool MultiDevice::ReadDVDStructure(uint8_t byte1, uint8_t layer, uint8_t format,
                                   DataBuffer buffer) {
  return SameAnswer(buffer, false, [&](MMDevice& d, DataBuffer scratch) {
    return d.ReadDVDStructure(byte1, layer, format, scratch);
  });
}

bool MultiDevice::Read10(int32_t lba, uint16_t count, DataBuffer buffer) {
  return SameAnswer(buffer, true,
                    [&](MMDevice& d, DataBuffer scratch) { return d.Read10(lba, count, scratch); });
}

bool MultiDevice::ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
                         DataBuffer buffer) {
  return SameAnswer(buffer, true, [&](MMDevice& d, DataBuffer scratch) {
    return d.ReadCD(lba, count, flags, subChannel, scratch);
  });
}

bool MultiDevice::ReadDiscInformation(DiscStatusBlock& block) {
  // The first answer overwrites this; the ones remain only when the set is empty or the first
  // recorder refuses.
  std::memset(&block, 0xFF, sizeof block);
  bool first = true;
  return All([&](MMDevice& d) {
    DiscStatusBlock other{};
    if (!d.ReadDiscInformation(other)) return false;
    if (first) {
      block = other;
      first = false;
      return true;
    }
    block.dataLength = std::min<uint16_t>(block.dataLength, other.dataLength);
    // The merged values are worked out before block.status is rewritten below, because the
    // accessors read the old state from it.
    const uint8_t status = MergedDiscStatus(block.DiscStatus(), other.DiscStatus());
    const uint8_t session =
        MergedSessionState(status, block.LastSessionState(), other.LastSessionState());
    const bool erasable = block.Erasable() && other.Erasable();
    // The top three bits stay those of the first recorder. Bit 4 is erasable, bits 2-3 hold the
    // session state and bits 0-1 the disc status: an erasable set with session state 1 and status
    // 1 gives 0x10 | 0x04 | 0x01 = 0x15 below them.
    block.status =
        static_cast<uint8_t>((block.status & 0xE0) | (erasable ? 0x10 : 0) | session << 2 | status);
    block.firstTrackOnDisc = std::min(block.firstTrackOnDisc, other.firstTrackOnDisc);
    block.SetSessions(std::min(block.Sessions(), other.Sessions()));
    block.SetFirstTrackInLastSession(
        std::min(block.FirstTrackInLastSession(), other.FirstTrackInLastSession()));
    block.SetLastTrackInLastSession(
        std::min(block.LastTrackInLastSession(), other.LastTrackInLastSession()));
    block.validity &= other.validity;
    block.discType &= other.discType;
    // Different discs have no common identification, so a set with more than one recorder reports
    // zero.
    block.discIdentification = 0;
    block.lastSessionLeadInStart =
        std::min<uint32_t>(block.lastSessionLeadInStart, other.lastSessionLeadInStart);
    // The disc that ends first limits what can be written to all of them.
    block.lastPossibleLeadOutStart =
        std::min<uint32_t>(block.lastPossibleLeadOutStart, other.lastPossibleLeadOutStart);
    return true;
  });
}

bool MultiDevice::ReadTrackInformation(uint32_t address, TrackInformation& info,
                                       uint8_t addressType) {
  Drain();
  failingRecorder_ = kNoRecorder;
  for (size_t i = 0; i < recorders_.size(); ++i) {
    TrackInformation other{};
    if (!recorders_[i]->ReadTrackInformation(address, other, addressType)) return FailAt(i);
    if (i == 0) {
      info = other;
      continue;
    }
    // The same addresses go to each disc, so track, session and start must agree. Free space and
    // size may differ, and the smaller value counts: 1000 and 900 free blocks give 900.
    if (other.Track() != info.Track() || other.Session() != info.Session() ||
        uint32_t{other.trackStart} != uint32_t{info.trackStart}) {
      return OwnFailure(Sense::kAscqDiscsDiffer);
    }
    info.freeBlocks = std::min<uint32_t>(info.freeBlocks, other.freeBlocks);
    info.trackSize = std::min<uint32_t>(info.trackSize, other.trackSize);
  }
  return true;
}

bool MultiDevice::GetFormatCapacity(FormatCapacity& capacity) {
  bool first = true;
  return All([&](MMDevice& d) {
    FormatCapacity other;
    if (!d.GetFormatCapacity(other)) return false;
    if (first) capacity = other;
    capacity.blocks = std::min(capacity.blocks, other.blocks);
    capacity.blockLength = std::min(capacity.blockLength, other.blockLength);
    capacity.fullFormatBlocks = std::min(capacity.fullFormatBlocks, other.fullFormatBlocks);
    capacity.descriptorType = other.descriptorType;
    first = false;
    return true;
  });
}

bool MultiDevice::ReadBufferCapacity(BufferCapacity& capacity) {
  // While a writer runs, the answer is the fill level of its ring and not that of the drives.
  // Draining here would end the writing each time the caller polls for room.
  if (writer_) {
    writer_->GetBufferStatus(capacity.bufferLength, capacity.blankLength);
    return true;
  }
  bool first = true;
  return All([&](MMDevice& d) {
    BufferCapacity other;
    if (!d.ReadBufferCapacity(other)) return false;
    if (first) capacity = other;
    capacity.bufferLength = std::min(capacity.bufferLength, other.bufferLength);
    capacity.blankLength = std::min(capacity.blankLength, other.blankLength);
    first = false;
    return true;
  });
}

bool MultiDevice::ReadCapacity(Capacity& capacity) {
  Drain();
  failingRecorder_ = kNoRecorder;
  for (size_t i = 0; i < recorders_.size(); ++i) {
    Capacity other;
    if (!recorders_[i]->ReadCapacity(other)) return FailAt(i);
    if (i == 0) {
      capacity = other;
      continue;
    }
    // Last blocks can be compared only when they count blocks of the same length.
    if (other.blockLength != capacity.blockLength) return FailAt(i);
    capacity.lastBlock = std::min(capacity.lastBlock, other.lastBlock);
  }
  return true;
}

bool MultiDevice::Inquiry(InquiryData& data) {
  // Each recorder fills the same data, so the bytes outside the three names come from the last one
  // asked. The names are put in even when a recorder refused.
  const bool answered = All([&](MMDevice& d) { return d.Inquiry(data); });
  std::memcpy(data.data() + 8, "BS", 3);
  std::memcpy(data.data() + 16, "MultiDevice", 12);
  std::memcpy(data.data() + 32, "1.0", 4);
  return answered;
}

bool MultiDevice::GetCDDVDCapabilities(CapabilitiesPage& page) {
  // All ones is the neutral start for the AND, which leaves the capabilities that every recorder
  // has.
  std::memset(&page, 0xFF, sizeof page);
  return All([&](MMDevice& d) {
    CapabilitiesPage other{};
    if (!d.GetCDDVDCapabilities(other)) return false;
    AndBytes(page, other);
    return true;
  });
}

bool MultiDevice::IsPOWSupported() {
  Drain();
  failingRecorder_ = kNoRecorder;
  if (recorders_.empty()) return false;
  const bool first = recorders_.front()->IsPOWSupported();
  for (size_t i = 1; i < recorders_.size(); ++i) {
    // False thus has two meanings: no recorder supports it, or they disagree. In the second case
    // the set's own sense says that the discs differ.
    if (recorders_[i]->IsPOWSupported() != first) return OwnFailure(Sense::kAscqDiscsDiffer);
  }
  return first;
}

uint8_t MultiDevice::GetMediumType() {
  Drain();
  failingRecorder_ = kNoRecorder;
  uint8_t combined = MediumType::kUnknown;
  for (size_t i = 0; i < recorders_.size(); ++i) {
    const uint8_t code = recorders_[i]->GetMediumType();
    if (code == MediumType::kUnknown) {
      FailAt(i);
      return MediumType::kUnknown;
    }
    // The first medium sets the type and equal ones keep it. Two CD-RW stay CD-RW, a CD-R with a
    // CD-RW becomes CD-R, and a CD-R with a DVD ends below as unknown with the set's own sense.
    if (i == 0 || code == combined) {
      combined = code;
      continue;
    }
    // A CD-R and a CD-RW are written alike.
    const auto isCDROrRW = [](uint8_t c) {
      return c == MediumType::kCDR || c == MediumType::kCDRW;
    };
    if (isCDROrRW(code) && isCDROrRW(combined)) {
      combined = MediumType::kCDR;
      continue;
    }
    OwnFailure(Sense::kAscqDiscsDiffer);
    return MediumType::kUnknown;
  }
  return combined;
}

bool MultiDevice::GetCapabilities(uint64_t& mask, uint64_t wanted) {
  mask = ~uint64_t{0};
  return All([&](MMDevice& d) {
    uint64_t other = 0;
    if (!d.GetCapabilities(other, wanted)) return false;
    mask &= other;
    return true;
  });
}

FeatureFlags MultiDevice::GetFeatureFlags() {
  FeatureFlags flags;
  flags.SetAll();
  All([&](MMDevice& d) {
    // Cannot fail for a single recorder, so the callback returns true and the loop covers the
    // whole set.
    flags &= d.GetFeatureFlags();
    return true;
  });
  return flags;
}

// Speeds.

bool MultiDevice::GetMaxWriteSpeed(uint32_t& speed) {
  speed = kNoSpeed;
  SpeedSet speeds;
  if (!GetPossibleWriteSpeeds(speeds)) return false;
  // Empty, for instance, when the recorders' lists have no speed in common.
  if (speeds.empty()) return OwnFailure(Sense::kAscqInvalidWriteSpeed);
  speed = *speeds.begin();  // the fastest
  return true;
}

// Asks each recorder through the given member function and keeps the slowest answer, which is the
// one that the whole set can hold. An empty set succeeds with kNoSpeed.
bool MultiDevice::SmallestSpeed(uint32_t& speed, bool (MMDevice::*query)(uint32_t&)) {
  speed = kNoSpeed;
  return All([&](MMDevice& d) {
    uint32_t own = 0;
    if (!(d.*query)(own)) return false;
    if (SpeedLess(own, speed)) speed = own;
    return true;
  });
}

bool MultiDevice::GetMaxReadSpeed(uint32_t& speed) {
  return SmallestSpeed(speed, &MMDevice::GetMaxReadSpeed);
}

bool MultiDevice::GetReadSpeed(uint32_t& speed) {
  return SmallestSpeed(speed, &MMDevice::GetReadSpeed);
}

bool MultiDevice::GetWriteSpeed(uint32_t& speed) {
  speed = kNoSpeed;
  Drain();
  failingRecorder_ = kNoRecorder;
  for (size_t i = 0; i < recorders_.size(); ++i) {
    uint32_t own = 0;
    if (!recorders_[i]->GetWriteSpeed(own)) return FailAt(i);
    // True until a recorder has named a real speed; from then on the others must match it, or the
    // set fails with its own sense.
    if (SpeedEqual(speed, kNoSpeed)) {
      speed = own;
    } else if (SpeedNotEqual(own, speed)) {
      return OwnFailure(Sense::kAscqInvalidWriteSpeed);
    }
  }
  return true;
}

bool MultiDevice::PossibleSpeeds(SpeedSet& speeds, bool write) {
  speeds.clear();
  // Tells "no list taken yet" from "nothing in common". Testing speeds.empty() instead would let a
  // later recorder's list refill a set that had been narrowed to nothing.
  bool restricted = false;
  return All([&](MMDevice& d) {
    SpeedSet own;
    if (!(write ? d.GetPossibleWriteSpeeds(own) : d.GetPossibleReadSpeeds(own))) return false;
    const auto holds = [&](uint32_t speed) {
      // Compares with SpeedEqual and not by the set's own lookup, so the same rule of equality
      // applies here as in GetWriteSpeed.
      return std::any_of(own.begin(), own.end(), [&](uint32_t s) { return SpeedEqual(s, speed); });
    };
    // A recorder that knows no list of its speeds takes any.
    if (holds(kNoSpeed)) return true;
    if (!restricted) {
      speeds = own;
      restricted = true;
      return true;
    }
    // Narrows the list to the shared speeds: {16, 8, 4} against {8, 4} leaves {8, 4}, with the
    // values as the first list gave them.
    std::erase_if(speeds, [&](uint32_t speed) { return !holds(speed); });
    return true;
  });
}

bool MultiDevice::GetPossibleReadSpeeds(SpeedSet& speeds) { return PossibleSpeeds(speeds, false); }

bool MultiDevice::GetPossibleWriteSpeeds(SpeedSet& speeds) { return PossibleSpeeds(speeds, true); }

// The rest.

bool MultiDevice::GetDeviceInformationEx(DeviceInformation& info) {
  Drain();
  failingRecorder_ = kNoRecorder;
  if (recorders_.empty()) return false;
  // The first recorder answers for the set. FailAt returns false, so the right side only notes who
  // failed.
  return recorders_.front()->GetDeviceInformationEx(info) || FailAt(0);
}

bool MultiDevice::SetRegionalCode(uint8_t region) {
  Drain();
  failingRecorder_ = kNoRecorder;
  bool all = true;
  for (size_t i = 0; i < recorders_.size(); ++i) {
    // Goes on after a refusal so that the remaining recorders still get the region. When several
    // refuse, the last of them is the one reported.
    if (!recorders_[i]->SetRegionalCode(region)) all = FailAt(i);
  }
  return all;
}

bool MultiDevice::SetMediaChangeNotification(bool enable) {
  Drain();
  for (auto& recorder : recorders_) {
    if (!recorder->SetMediaChangeNotification(enable)) return false;
  }
  return true;
}

int32_t MultiDevice::LockExclusiveAccess() {
  Drain();
  for (size_t i = 0; i < recorders_.size(); ++i) {
    // Anything but zero is an error code. Recorder i did not get its lock and is left out of the
    // release, which is done without ejecting.
    if (const int32_t result = recorders_[i]->LockExclusiveAccess()) {
      // None of the set is the job's then: those locked already are let go.
      for (size_t k = 0; k < i; ++k) recorders_[k]->UnlockExclusiveAccess(false);
      return result;
    }
  }
  return 0;
}

int32_t MultiDevice::UnlockExclusiveAccess(bool ejectAfterJob) {
  Drain();
  int32_t first = 0;
  for (auto& recorder : recorders_) {
    const int32_t result = recorder->UnlockExclusiveAccess(ejectAfterJob);
    // Every recorder is unlocked even after an error, and the first error is returned: results 0,
    // 5, 7 give 5.
    if (first == 0) first = result;
  }
  return first;
}

// Writing.

bool MultiDevice::Write10(int32_t lba, uint16_t count, ConstDataBuffer data) {
  if (!writer_) {
    // Plain pointers: recorders_ stays the owner, so the writer must be gone before a recorder is
    // destroyed.
    std::vector<MMDevice*> recorders;
    for (auto& recorder : recorders_) recorders.push_back(recorder.get());
    // Created before the lock is taken, since starting the threads and asking the discs for their
    // lead-in can take time that AbortWriting would have to wait for.
    auto writer = CreateMultiWriter(std::move(recorders), rawWriting_, log_);
    std::lock_guard guard(writerLock_);
    writer_ = std::move(writer);
    // An abort that came while there was no writer left only the flag, so it is passed on to the
    // new one.
    if (aborted_) writer_->Abort();
  }
  failingRecorder_ = kNoRecorder;
  SenseData status{};
  // Success means that the packet was copied into the ring, not that it is on the discs.
  if (writer_->Write(lba, count, data, status)) {
    ClearOwnSense();
    return true;
  }
  if (!failure_) failure_ = writer_->GetFailure();
  if (failure_) return WritingFailed();
  // No recorder has failed: the ring is full, the packet is too large or the writing was aborted,
  // and the status tells which. The packet was not taken, so after a full ring the caller can send
  // the same one again.
  sense_ = status;
  status_ = kOwnFailure;
  return false;
}

bool MultiDevice::FlushCache(Milliseconds timeout, bool immediate) {
  if (writer_) {
    // The writer's threads flush their own recorders before they end, so no further flush command
    // is needed after a good finish.
    if (Drain()) {
      ClearOwnSense();
      return true;
    }
    if (failure_) return WritingFailed();
    sense_ = MakeFixedSense(Sense::kKeyAbortedCommand, 0x00, 0x00);  // dropped by an abort
    status_ = kOwnFailure;
    return false;
  }
  // An earlier command may have drained the writer and ignored its failure; here it reaches the
  // caller before anything is sent to the recorders.
  if (failureUnreported_) return WritingFailed();
  return All([&](MMDevice& d) { return d.FlushCache(timeout, immediate); });
}

}  // namespace DrvLib
