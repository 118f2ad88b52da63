/*
 * Answers drive commands from a set of public fields that describe a disc, which a test fills
 * directly or through one of the preset functions at the end. A modelled command usually starts in
 * Begin, which counts and logs it and applies the injected faults. It then builds its reply from
 * the fields and leaves through Ok, Fail, Answer or Copy, which set the sense and status that the
 * caller can read afterwards. The presets set the fields they need and do not reset the others, so
 * they expect a new device.
 */
#pragma once
// A drive with a disc in it, for the medium, track, format and write-address questions. The
// disc is a model (medium code, disc state, tracks, blank's ATIP, capacities, sectors) from
// which every answer is made as an MMC drive would make it; faults are added per command.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/medium_type.h"
#include "devices/mm_device.h"

namespace DrvLib::fake {

// One value names a command in three places: in the log, as a key of `failing`, and as the
// argument given to `tamper`.
enum class Op {
  kTestUnitReady,
  kDiscInformation,
  kTrackInformation,
  kToc,
  kSubChannel,
  kDiscStructure,
  kFormatCapacity,
  kCapacity,
  kRead10,
  kReadCD,
  kFormatUnit,
  kGetWriteParams,
  kSetWriteParams,
  kCapabilities,
  kLoadMedium,
  kWrite,
  kReserveTrack,
  kFlush,
};

// The three parts are sense key, additional code and qualifier, in that order.
inline constexpr SenseCode kInvalidField{Sense::kKeyIllegalRequest, 0x24, 0x00};
inline constexpr SenseCode kNoMediumSense{Sense::kKeyNotReady, 0x3A, 0x00};
inline constexpr SenseCode kTransportError{Sense::kKeyAbortedCommand, Sense::kAscCommunication,
                                           Sense::kAscqCommunicationFailure};
inline constexpr SenseCode kFormatInProgress{Sense::kKeyNotReady, Sense::kAscNotReady, 0x04};
inline constexpr SenseCode kBecomingReady{Sense::kKeyNotReady, Sense::kAscNotReady, 0x01};
inline constexpr SenseCode kMediumError{0x03, 0x11, 0x00};  // unrecovered read error
inline constexpr SenseCode kOutOfRange{Sense::kKeyIllegalRequest, 0x21, 0x00};
inline constexpr SenseCode kMediumChanged{0x06, 0x28, 0x00};
inline constexpr SenseCode kTransportTimeout{Sense::kKeyAbortedCommand, Sense::kAscCommunication,
                                             Sense::kAscqCommunicationTimeout};

struct Track {
  uint32_t start = 0;
  uint32_t size = 0;
  uint16_t session = 1;
  bool data = true;
  uint8_t mode = 1;    // the mode byte of its sectors (READ CD)
  bool form2 = false;  // Mode 2 sub-header form bit
  bool subHeadersAgree = true;
  bool recorded = true;  // false for the open track of an appendable disc
  // Its presence sets bit 0 of the validity byte in the track information, and lastRecorded sets
  // bit 1. Without a value the address is sent as 0 and its bit stays clear.
  std::optional<uint32_t> nextWritable = std::nullopt;
  uint32_t freeBlocks = 0;
  std::optional<uint32_t> lastRecorded = std::nullopt;
};

class Device : public MMDevice {
 public:
  // The disc.
  uint8_t code = 0;
  uint8_t discStatus = 0;        // 0 empty, 1 incomplete, 2 complete
  uint8_t lastSessionState = 0;  // 0 empty ... 3 complete
  uint16_t sessions = 0;         // the raw count, an open session included
  std::vector<Track> tracks;     // track n is tracks[n - 1]; the open one included
  // READ TRACK INFORMATION answers track 1 for every number (as some image recorders do).
  bool everyNumberIsTrackOne = false;
  bool refuseTrackInformation = false;  // an old drive: 05/20/00
  // The blank's ATIP: last possible lead-out and lead-in start (M, S, F), the A1 speed nibble.
  std::optional<std::array<uint8_t, 3>> atipLeadOut;
  std::array<uint8_t, 3> atipLeadIn{97, 26, 66};
  // Without a value the ATIP answer also clears the flag that declares the speed byte valid.
  std::optional<uint8_t> atipSpeed;
  std::optional<std::string> catalogueNumber;
  // Left empty, this makes the matching command fail with an invalid field error. The same holds
  // for `capacity` below.
  std::optional<FormatCapacity> formatCapacity;
  std::optional<Capacity> capacity;
  std::map<int32_t, std::vector<uint8_t>> sectors;     // others read as zeros
  // The end is exclusive and applies to the whole command. With 100, reading sector 99 works,
  // while three sectors from 98 fail together.
  std::optional<int32_t> readableEnd;                  // Read10 fails from here on
  std::map<uint8_t, std::vector<uint8_t>> structures;  // READ DISC STRUCTURE by format
  // Affects the readiness test alone: the other commands still answer when this is false.
  bool ready = true;
  uint64_t capabilityMask = 0;

  // Faults.
  std::map<Op, SenseCode> failing;
  // Edits an answer before the device hands it over.
  std::function<void(Op, std::span<uint8_t>)> tamper;
  // After this many commands the disc is gone: every command fails with 02/3A/00.
  int removeAfter = -1;
  // The sense given once `removeAfter` is passed. Tests replace it to imitate a changed disc or a
  // lost connection.
  SenseCode removal = kNoMediumSense;
  // FORMAT UNIT: refused with this sense, else accepted; then READ DISC INFORMATION reports
  // "format in progress" this many times, then `formatOutcome` (nothing: success).
  std::optional<SenseCode> refuseFormat;
  int formatBusyReads = 0;
  std::optional<SenseCode> formatOutcome;
  // A list is stored even when the format is then refused, so a test can see what was asked for.
  std::vector<FormatList> formats;
  // The write parameters page and what was sent.
  WriteParametersPage page{};
  std::vector<WriteParametersPage> pagesSent;
  std::vector<uint32_t> writeSpeeds;
  CommandStatus status{};

  // Counts what passed through Begin, failed commands included. This is the number that
  // `removeAfter` is compared with.
  int commands = 0;
  std::vector<Op> log;

  // MMDevice.
  const SenseData& GetSenseBuffer() const override { return sense_; }
  CommandStatus GetLastCommandStatus() const override { return status; }
  const DeviceIdentity& GetIdentity() const override { return identity_; }

  bool TestUnitReady(Milliseconds) override {
    if (!Begin(Op::kTestUnitReady)) return false;
    return ready ? Ok() : Fail({Sense::kKeyNotReady, 0x3A, 0});
  }
  // Asks once and does not wait, so tests of waiting callers take no time.
  bool WaitForReady(Milliseconds, Milliseconds) override { return TestUnitReady({}); }
  // Answers straight from the field, without a log entry, and so goes on answering after the disc
  // is gone.
  uint8_t GetMediumType() override { return code; }

  bool ReadDiscInformation(DiscStatusBlock& block) override {
    if (!Begin(Op::kDiscInformation)) return false;
    // The busy replies come before the outcome. With formatBusyReads = 2 and an outcome set, two
    // calls say "in progress", the third gives the outcome and the fourth answers normally.
    if (formatBusyReads > 0) {
      --formatBusyReads;
      return Fail(kFormatInProgress);
    }
    if (formatOutcome) {
      const SenseCode outcome = *formatOutcome;
      // Cleared so that the outcome is reported once. It was copied first because Fail still needs
      // the value.
      formatOutcome.reset();
      return Fail(outcome);
    }
    block = DiscStatusBlock{};
    block.dataLength = 32;
    // The session state sits above the two bits of the disc state: 2 | 3 << 2 = 0x0E for a closed
    // disc.
    block.status = static_cast<uint8_t>(discStatus | lastSessionState << 2);
    block.firstTrackOnDisc = 1;
    block.SetSessions(sessions);
    // Stays 1 when no track belongs to the last session, as on an image whose session count is 0.
    uint16_t firstInLast = 1;
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (tracks[i].session == sessions) {
        firstInLast = static_cast<uint16_t>(i + 1);
        break;
      }
    }
    block.SetFirstTrackInLastSession(firstInLast);
    // Reports track 1 even for a disc without tracks, so the number is not 0.
    block.SetLastTrackInLastSession(static_cast<uint16_t>(std::max<size_t>(tracks.size(), 1)));
    block.lastSessionLeadInStart = 0x00010203;
    block.lastPossibleLeadOutStart = 0x004F3B4A;
    return Answer(Op::kDiscInformation, block);
  }

  bool ReadTrackInformation(uint32_t number, TrackInformation& info, uint8_t) override {
    if (!Begin(Op::kTrackInformation)) return false;
    if (refuseTrackInformation) return Fail({Sense::kKeyIllegalRequest, 0x20, 0});
    // Must come before the range check: number 99 is then answered like 1. A disc without tracks
    // skips this and is refused below.
    if (everyNumberIsTrackOne && !tracks.empty()) number = 1;
    // Numbers start at 1. Refusing 0 here also keeps number - 1 from wrapping around in the index
    // below.
    if (number < 1 || number > tracks.size()) return Fail(kInvalidField);
    const Track& t = tracks[number - 1];
    info = TrackInformation{};
    info.dataLength = 36;
    info.SetTrack(static_cast<uint16_t>(number));
    info.SetSession(t.session);
    info.trackMode = t.data ? 0x04 : 0x00;
    // An open track adds 0x40, the blank bit, to data mode 1.
    info.dataMode = t.recorded ? 0x01 : 0x41;
    info.validity = static_cast<uint8_t>((t.nextWritable ? 1 : 0) | (t.lastRecorded ? 2 : 0));
    info.trackStart = t.start;
    info.nextWritableAddress = t.nextWritable.value_or(0);
    info.freeBlocks = t.freeBlocks;
    info.trackSize = t.size;
    info.lastRecordedAddress = t.lastRecorded.value_or(0);
    return Answer(Op::kTrackInformation, info);
  }

  bool ReadTOC(uint8_t format, DataBuffer buffer, uint8_t, bool, uint8_t) override {
    if (!Begin(Op::kToc)) return false;
    std::vector<uint8_t> answer;
    if (format == 0 || format == 1) {
      // Holds the indexes of recorded tracks. An open track does not appear in the table of
      // contents, so a blank disc has none and the command fails.
      std::vector<size_t> closed;
      for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i].recorded) closed.push_back(i);
      }
      if (closed.empty()) return Fail(kInvalidField);
      const Track& last = tracks[closed.back()];
      if (format == 1) {
        // The length 10 is the 12 bytes less the length field itself. The last session is that of
        // the last recorded track, so a disc with an open third session reports 2.
        answer = {0, 10, 1, static_cast<uint8_t>(last.session), 0, 0x14, 1, 0, 0, 0, 0, 0};
      } else {
        answer = {0, 0, 1, static_cast<uint8_t>(closed.size())};
        // Appends one eight-byte descriptor with ADR 1 in the high nibble and the address most
        // significant byte first.
        auto descriptor = [&](uint8_t control, uint8_t number, uint32_t lba) {
          const uint8_t bytes[8] = {0,
                                    static_cast<uint8_t>(0x10 | control),
                                    number,
                                    0,
                                    uint8_t(lba >> 24),
                                    uint8_t(lba >> 16),
                                    uint8_t(lba >> 8),
                                    uint8_t(lba)};
          answer.insert(answer.end(), bytes, bytes + 8);
        };
        for (size_t i : closed) {
          descriptor(tracks[i].data ? 4 : 0, static_cast<uint8_t>(i + 1), tracks[i].start);
        }
        // The lead-out, track 0xAA, starts where the last recorded track ends: 31400 + 5000 =
        // 36400 for AppendableCDR.
        descriptor(4, 0xAA, last.start + last.size);
        // Filled in last, when the size is known. Two tracks and the lead-out give 4 + 3 * 8 - 2 =
        // 26. The high byte stays 0, so the model has room for 30 recorded tracks.
        answer[1] = static_cast<uint8_t>(answer.size() - 2);
      }
    } else if (format == 4 && atipLeadOut) {
      // The ATIP answer is 28 bytes with length 26. Lead-in start goes to byte 8, last lead-out to
      // byte 12 and the speed to byte 16; flag 0x04 in byte 6 declares the speed valid.
      answer.assign(28, 0);
      answer[1] = 26;
      answer[6] = atipSpeed ? 0x04 : 0x00;
      std::copy(atipLeadIn.begin(), atipLeadIn.end(), answer.begin() + 8);
      std::copy(atipLeadOut->begin(), atipLeadOut->end(), answer.begin() + 12);
      answer[16] = atipSpeed.value_or(0);
    } else {
      // Reached by the other formats, and by format 4 on a disc without ATIP.
      return Fail(kInvalidField);
    }
    return Copy(Op::kToc, answer, buffer);
  }

  bool ReadSubChannel(uint8_t format, uint8_t, DataBuffer buffer) override {
    if (!Begin(Op::kSubChannel)) return false;
    // Format 2 asks for the catalogue number, the one item this model can give.
    if (format != 2) return Fail(kInvalidField);
    std::vector<uint8_t> answer(24, 0);
    answer[3] = 20;
    answer[4] = 2;
    // Without a number the command still succeeds, but the valid bit 0x80 stays clear. Callers
    // must test that bit rather than the return value.
    if (catalogueNumber) {
      answer[8] = 0x80;
      // Copies at most 13 digits. A shorter number is followed by the zeros already in the answer.
      std::memcpy(answer.data() + 9, catalogueNumber->data(),
                  std::min<size_t>(13, catalogueNumber->size()));
    }
    return Copy(Op::kSubChannel, answer, buffer);
  }

  bool ReadDVDStructure(uint8_t, uint8_t, uint8_t format, DataBuffer buffer) override {
    if (!Begin(Op::kDiscStructure)) return false;
    // The answer is found by format alone; the two arguments before it are ignored.
    const auto it = structures.find(format);
    if (it == structures.end()) return Fail(kInvalidField);
    return Copy(Op::kDiscStructure, it->second, buffer);
  }

  bool GetFormatCapacity(FormatCapacity& out) override {
    if (!Begin(Op::kFormatCapacity)) return false;
    if (!formatCapacity) return Fail(kInvalidField);
    out = *formatCapacity;
    return Ok();
  }

  bool ReadCapacity(Capacity& out) override {
    if (!Begin(Op::kCapacity)) return false;
    if (!capacity) return Fail(kInvalidField);
    out = *capacity;
    return Ok();
  }

  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override {
    if (!Begin(Op::kRead10)) return false;
    // Checked before the buffer is cleared, so a failed read leaves the caller's bytes as they
    // were.
    if (readableEnd && lba + count > *readableEnd) return Fail({0x03, 0x11, 0x00});
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    for (uint16_t i = 0; i < count; ++i) {
      const auto it = sectors.find(lba + i);
      if (it == sectors.end()) continue;
      // A stored sector shorter than 2048 bytes ends in zeros, and a longer one is cut so that it
      // cannot run into the next. The buffer must have room for count * 2048 bytes.
      std::copy_n(it->second.begin(), std::min<size_t>(it->second.size(), 2048),
                  buffer.begin() + 2048 * i);
    }
    return Ok();
  }

  bool ReadCD(int32_t lba, uint16_t, uint8_t, uint8_t, DataBuffer buffer) override {
    if (!Begin(Op::kReadCD)) return false;
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    for (const Track& t : tracks) {
      // The first track that contains the address supplies the answer. The count is ignored and
      // one sector's header is written, so the buffer needs at least 24 bytes.
      if (uint32_t(lba) < t.start || uint32_t(lba) >= t.start + t.size) continue;
      // Byte 15 follows 12 sync bytes and a three-byte address in the sector header.
      buffer[15] = t.mode;
      // The third sub-header byte is the submode: 0x20 marks form 2 and 0x08 data. Mode 2 stores
      // the sub-header twice, at 16 and at 20.
      const uint8_t sub[4] = {0, 0, static_cast<uint8_t>(t.form2 ? 0x20 : 0x08), 0};
      std::copy(sub, sub + 4, buffer.begin() + 16);
      std::copy(sub, sub + 4, buffer.begin() + 20);
      // Byte 22 is the submode in the second copy. The value 1 matches neither 0x08 nor 0x20, so
      // the two copies disagree.
      if (!t.subHeadersAgree) buffer[22] = 0x01;
      return Ok();
    }
    return Fail({0x05, 0x21, 0x00});
  }

  bool FormatUnit(const FormatList& list) override {
    if (!Begin(Op::kFormatUnit)) return false;
    formats.push_back(list);
    if (refuseFormat) return Fail(*refuseFormat);
    return Ok();
  }
  bool GetWriteParams(WriteParametersPage& out) override {
    if (!Begin(Op::kGetWriteParams)) return false;
    out = page;
    return Ok();
  }
  bool SetWriteParams(const WriteParametersPage& in) override {
    if (!Begin(Op::kSetWriteParams)) return false;
    pagesSent.push_back(in);
    // The page sent becomes the current one, so the next GetWriteParams returns it, while
    // pagesSent keeps the earlier ones.
    page = in;
    return Ok();
  }
  bool GetCapabilities(uint64_t& mask, uint64_t wanted) override {
    if (!Begin(Op::kCapabilities)) return false;
    // A capability shows up only if the model has it and the caller asked for it.
    mask = capabilityMask & wanted;
    return Ok();
  }
  // Bypasses Begin: the call is not logged or counted, and it succeeds even after the disc is
  // gone. Look in writeSpeeds to see whether it was made.
  bool SetWriteSpeed(uint32_t speed) override {
    writeSpeeds.push_back(speed);
    return true;
  }
  bool LoadMedium(bool) override { return Begin(Op::kLoadMedium) && Ok(); }

  // Not asked by these questions.
  bool Blank(uint8_t) override { return false; }
  // Like its neighbours, returns false without touching the sense. A caller that then reads the
  // sense sees what the last modelled command left there.
  bool GetErrorRecoveryParams(ErrorRecoveryPage&) override { return false; }
  bool SetErrorRecoveryParams(const ErrorRecoveryPage&) override { return false; }
  bool CloseTrackSession(uint8_t) override { return false; }
  bool CloseTrackDVD(uint8_t, uint16_t) override { return false; }
  bool RequestSense(SenseData&) override { return false; }
  bool ReadBufferCapacity(BufferCapacity&) override { return false; }
  bool FlushCache(Milliseconds, bool) override { return false; }
  bool ReserveTrack(uint32_t, bool) override { return false; }
  bool SendOPC() override { return false; }
  bool SendDVDStructure(uint8_t, ConstDataBuffer) override { return false; }
  bool Inquiry(InquiryData&) override { return false; }
  bool LockMedium(bool) override { return false; }
  bool Write10(int32_t, uint16_t, ConstDataBuffer) override { return false; }
  bool SendCueSheet(std::span<const CueSheetEntry>) override { return false; }
  void Rewind() override {}
  bool GetCDDVDCapabilities(CapabilitiesPage&) override { return false; }
  bool IsPOWSupported() override { return false; }
  FeatureFlags GetFeatureFlags() override { return {}; }
  bool GetMaxWriteSpeed(uint32_t&) override { return false; }
  bool GetMaxReadSpeed(uint32_t&) override { return false; }
  bool GetReadSpeed(uint32_t&) override { return false; }
  bool GetWriteSpeed(uint32_t&) override { return false; }
  bool GetPossibleReadSpeeds(SpeedSet&) override { return false; }
  bool GetPossibleWriteSpeeds(SpeedSet&) override { return false; }
  bool SetReadSpeed(uint32_t) override { return false; }
  bool GetDeviceInformationEx(DeviceInformation&) override { return false; }
  bool SetRegionalCode(uint8_t) override { return false; }
  bool SetMediaChangeNotification(bool) override { return false; }
  int32_t LockExclusiveAccess() override { return 0; }
  int32_t UnlockExclusiveAccess(bool) override { return 0; }
  bool GetEventStatusNotification(uint8_t, DataBuffer) override { return false; }

 protected:
  // A runaway loop meets a dead drive instead of hanging the test.
  static constexpr int kRunaway = 20000;

  // Counts and logs first, so failing commands are visible too. Removal is tested before the
  // per-command fault: with removeAfter = 1 the second command gets the removal sense even if
  // `failing` has an entry for it.
  bool Begin(Op op) {
    ++commands;
    log.push_back(op);
    if (commands > kRunaway) return Fail(kTransportError);
    if (removeAfter >= 0 && commands > removeAfter) return Fail(removal);
    // The entry is not used up, so the command goes on failing until the test erases it.
    if (const auto it = failing.find(op); it != failing.end()) return Fail(it->second);
    return true;
  }
  bool Ok() {
    // Clears the sense of an earlier failure, so that it describes the latest command.
    sense_ = {};
    status = {CommandStatus::kDone, 0, 0};
    return true;
  }
  // Returns false so that a handler can record the failure and leave in one statement.
  bool Fail(SenseCode failure) {
    sense_ = MakeFixedSense(failure.key, failure.asc, failure.ascq);
    status = {CommandStatus::kFailed, 0, 2};
    return false;
  }
  template <typename Block>
  bool Answer(Op op, Block& block) {
    // The structure is edited in place as raw bytes, so offsets in a test are those of the
    // structure's memory layout, and its size cannot change.
    if (tamper) tamper(op, std::span(reinterpret_cast<uint8_t*>(&block), sizeof block));
    return Ok();
  }
  // Takes the answer by value: an edit by `tamper` changes this reply and leaves the model, such
  // as a stored disc structure, as it was.
  bool Copy(Op op, std::vector<uint8_t> answer, DataBuffer buffer) {
    if (tamper) tamper(op, answer);
    // Clears the whole buffer first, so a short answer is followed by zeros. A long one is cut to
    // the buffer, as with a small allocation length.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0});
    std::copy_n(answer.begin(), std::min(answer.size(), buffer.size()), buffer.begin());
    return Ok();
  }

  SenseData sense_{};
  DeviceIdentity identity_{};
};

// Discs as drives report them. Track sizes are blocks.

inline void BlankCDR(Device& d) {
  d.code = MediumType::kCDR;
  // The raw count includes the open session, so it is 1 although the disc state is still 0.
  d.sessions = 1;
  d.tracks = {
      {.start = 0, .size = 359849, .recorded = false, .nextWritable = 0, .freeBlocks = 359849}};
  // (79 * 60 + 59) * 75 + 74 = 359999 frames, less the 150 before address 0.
  d.atipLeadOut = {{79, 59, 74}};  // 359849 blocks from 00:02:00
  d.atipSpeed = 0x03;              // 8x
}

// Session 1 (track 1) and session 2 (track 2) closed, session 3 open.
inline void AppendableCDR(Device& d) {
  d.code = MediumType::kCDR;
  d.discStatus = 1;
  d.sessions = 3;
  // Between sessions lie 11400 blocks of lead-out, lead-in and pregap: 20000 + 11400 = 31400, and
  // 36400 + 11400 = 47800.
  d.tracks = {{.start = 0, .size = 20000},
              {.start = 31400, .size = 5000, .session = 2},
              {.start = 47800,
               .size = 300000,
               .session = 3,
               .recorded = false,
               .nextWritable = 47800,
               .freeBlocks = 300000}};
  d.atipLeadOut = {{80, 0, 0}};  // 359850 blocks
}

inline void ClosedDVDROM(Device& d) {
  d.code = MediumType::kDVDROM;
  d.discStatus = 2;
  d.lastSessionState = 3;
  d.sessions = 1;
  // Addresses start at 0, so the last one recorded is the size less 1.
  d.tracks = {{.start = 0, .size = 2295104, .lastRecorded = 2295103}};
}

// An ISO 9660 volume of `blocks` blocks: its primary volume descriptor.
inline std::vector<uint8_t> PrimaryVolumeDescriptor(uint32_t blocks) {
  std::vector<uint8_t> sector(2048, 0);
  sector[0] = 1;
  std::memcpy(sector.data() + 1, "CD001", 5);
  // The volume size is stored at byte 80, least significant byte first: 1000 becomes E8 03 00 00.
  for (int i = 0; i < 4; ++i) sector[80 + i] = static_cast<uint8_t>(blocks >> (8 * i));
  return sector;
}

// Builds a structure reply from its total size and pieces of text at given offsets. An offset plus
// the length of its text must stay within the size; nothing here checks that.
inline std::vector<uint8_t> Structure(
    size_t size, std::initializer_list<std::pair<size_t, std::string_view>> fields) {
  std::vector<uint8_t> answer(size, 0);
  // The length leaves out its own two bytes: a size of 260 gives 258, stored as 01 02.
  answer[0] = static_cast<uint8_t>((size - 2) >> 8);
  answer[1] = static_cast<uint8_t>(size - 2);
  for (const auto& [at, bytes] : fields)
    std::memcpy(answer.data() + at, bytes.data(), bytes.size());
  return answer;
}

// Formatted, with an ISO 9660 volume of 1000 blocks.
inline void FormattedDVDPlusRW(Device& d) {
  d.code = MediumType::kDVDPlusRW;
  d.discStatus = 2;
  d.lastSessionState = 3;
  d.sessions = 1;
  d.tracks = {{.start = 0, .size = 2295104, .nextWritable = 0}};
  d.formatCapacity = FormatCapacity{2295104, 2048, 2};
  // Sector 16 is where ISO 9660 places the first volume descriptor.
  d.sectors[16] = PrimaryVolumeDescriptor(1000);
  // The pieces lie end to end: eight bytes from 23 reach 31, and three more reach 34.
  d.structures[0x11] = Structure(260, {{22, "\x02"}, {23, "RICOHJPN"}, {31, "R02"}, {34, "\x02"}});
}

// Formatted for pseudo-overwrite: track 1 written and closed, track 2 open.
inline void BDRPseudoOverwrite(Device& d) {
  d.code = MediumType::kBDR;
  d.discStatus = 1;
  // The open track belongs to session 2, so track 2 is reported as the first track of the last
  // session.
  d.sessions = 2;
  d.tracks = {{.start = 0, .size = 100000, .lastRecorded = 99999},
              {.start = 100000,
               .size = 12000000,
               .session = 2,
               .recorded = false,
               .nextWritable = 100000,
               .freeBlocks = 12000000}};
  d.structures[0] = Structure(4096, {{104, "CMCMAG"}, {110, "BA5"}});
}

// A CD image recorder before its first write: no ATIP, no fixed capacity.
inline void BlankCDImage(Device& d) {
  d.code = MediumType::kCDRW;
  // No track has session 0, so the disc information falls back to 1 as the first track of the last
  // session.
  d.sessions = 0;
  d.tracks = {{.start = 0,
               .size = 0xFFFFFF00,
               .recorded = false,
               .nextWritable = 0,
               .freeBlocks = 0xFFFFFF00}};
  d.formatCapacity = FormatCapacity{0xFFFFFFFF, 2048, 0};
}

// A DVD image recorder: one closed session, and track 1 for any track number asked.
inline void DVDImage(Device& d) {
  d.code = MediumType::kDVDPlusRW;
  d.discStatus = 2;
  d.lastSessionState = 3;
  d.sessions = 1;
  // With this set, track numbers beyond 1 succeed too, so a caller that counts tracks by asking
  // until one fails would find no end.
  d.everyNumberIsTrackOne = true;
  d.tracks = {{.start = 0, .size = 2295104, .nextWritable = 0, .lastRecorded = 2295104}};
  d.formatCapacity = FormatCapacity{0xFFFFFFFF, 2048, 0};
}

// A closed disc of `tracks`, each {session, data, mode}, 10000 blocks apart.
struct TrackKind {
  uint16_t session;
  bool data;
  uint8_t mode = 1;
};
inline void ClosedCD(Device& d, std::initializer_list<TrackKind> kinds) {
  d.code = MediumType::kCDROM;
  d.discStatus = 2;
  d.lastSessionState = 3;
  uint32_t start = 0;
  for (const TrackKind& k : kinds) {
    d.tracks.push_back(
        {.start = start, .size = 10000, .session = k.session, .data = k.data, .mode = k.mode});
    // The last entry decides the session count, so the kinds must be listed in ascending session
    // order.
    d.sessions = k.session;
    start += 10000;
  }
}

// A blank DVD+R of `blocks` blocks, in the drive the model always names alike.
inline std::unique_ptr<Device> BlankDVDPlusR(uint32_t blocks) {
  auto device = std::make_unique<Device>();
  device->code = MediumType::kDVDPlusR;
  device->sessions = 1;
  // The track size stays 0, and the room on the disc is told by freeBlocks alone.
  Track open;
  open.recorded = false;
  open.nextWritable = 0;
  open.freeBlocks = blocks;
  device->tracks = {open};
  return device;
}

}  // namespace DrvLib::fake
