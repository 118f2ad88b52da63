#pragma once
// A drive whose answers are a fuzz input: records separated by the piece mark, each the answer
// to one kind of command:
//   operation code, key (2 bytes, FFFFh for any), outcome, ASC, ASCQ, the bytes sent back.
// The key tells commands of one code apart (the feature of GET CONFIGURATION, the page of
// MODE SENSE, the format of READ TOC, READ SUB-CHANNEL and READ DISC STRUCTURE, the track of
// READ TRACK INFORMATION, the type of GET PERFORMANCE). A command takes the records of its
// kind in turn, the last one again and again; a command without one completes with no data.
// Outcome 0 is GOOD; a sense key in bits 0-3 is CHECK CONDITION in fixed sense (descriptor
// sense with bit 7); 10h gives the record's bytes as the sense, 20h a time-out, 40h a host
// adapter error. The buffer past the bytes moved is zeros, or junk when asked: a reader that
// answers differently read beyond the reply.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_check.h"
#include "pieces.h"
#include "platform/clock.h"
#include "platform/scsi.h"

namespace fuzz {

struct Record {
  uint8_t op;
  uint16_t key;
  uint8_t outcome, asc, ascq;
  std::span<const uint8_t> data;
};

inline uint16_t KeyOf(const platform::scsi::Command& c) {
  switch (c.cdb[0]) {
    case 0x46:  // GET CONFIGURATION
      return static_cast<uint16_t>(c.cdb[2] << 8 | c.cdb[3]);
    case 0x5A:  // MODE SENSE (10)
      return c.cdb[2] & 0x3F;
    case 0x43:  // READ TOC/PMA/ATIP
      return c.cdb[2] & 0x0F;
    case 0x42:  // READ SUB-CHANNEL
      return c.cdb[3];
    case 0xAD:  // READ DISC STRUCTURE
      return static_cast<uint16_t>(c.cdb[1] << 8 | c.cdb[7]);
    case 0x52:  // READ TRACK INFORMATION
      return c.cdb[5];
    case 0xAC:  // GET PERFORMANCE
      return c.cdb[10];
    default:
      return 0;
  }
}

class FuzzDrive final : public platform::scsi::Device {
 public:
  FuzzDrive(const std::vector<Record>& records, bool junkPastReply)
      : records_(records), junk_(junkPastReply) {
    info_.path = "/dev/sr0";
    info_.letter = 'D';
    info_.bus = "ATAPI";
  }

  platform::scsi::Reply Execute(const platform::scsi::Command& command) override {
    FUZZ_CHECK(command.cdbLength >= 6 && command.cdbLength <= command.cdb.size());
    FUZZ_CHECK(command.data.size() <= platform::scsi::kMaxTransfer);
    ++commands_;
    platform::scsi::Reply reply;
    reply.transport = platform::scsi::Reply::Transport::Ok;
    const Record* record = Next(command.cdb[0], KeyOf(command));
    std::span<const uint8_t> data;
    if (record) {
      data = record->data;
      if (record->outcome & 0x40) return Failure(platform::scsi::Reply::Transport::HostError);
      if (record->outcome & 0x20) return Failure(platform::scsi::Reply::Transport::Timeout);
      if (record->outcome & 0x10) {
        if (!platform::scsi::IsSenseData(data))
          return Failure(platform::scsi::Reply::Transport::NoSense);
        reply.status = 2;
        reply.senseLength = static_cast<uint8_t>(std::min(data.size(), reply.sense.size()));
        std::copy_n(data.begin(), reply.senseLength, reply.sense.begin());
        return reply;
      }
      if (record->outcome & 0x0F) {
        reply.status = 2;
        const bool descriptor = (record->outcome & 0x80) != 0;
        reply.sense[0] = descriptor ? 0x72 : 0x70;
        if (descriptor) {
          reply.sense[1] = record->outcome & 0x0F;
          reply.sense[2] = record->asc;
          reply.sense[3] = record->ascq;
          reply.senseLength = 8;
        } else {
          reply.sense[2] = record->outcome & 0x0F;
          reply.sense[7] = 10;
          reply.sense[12] = record->asc;
          reply.sense[13] = record->ascq;
          reply.senseLength = 18;
        }
        return reply;
      }
    }
    if (command.direction == platform::scsi::Direction::In) {
      const size_t moved = std::min(data.size(), command.data.size());
      std::copy_n(data.begin(), moved, command.data.begin());
      // What a transport leaves in the buffer past the bytes moved is no part of the reply.
      std::fill(command.data.begin() + static_cast<std::ptrdiff_t>(moved), command.data.end(),
                junk_ ? uint8_t{0xA5} : uint8_t{0});
      reply.transferred = moved;
    } else if (command.direction == platform::scsi::Direction::Out) {
      reply.transferred = command.data.size();
      lastSent_.assign(command.data.begin(), command.data.end());
    }
    return reply;
  }
  bool LockExclusive() override { return true; }
  void UnlockExclusive() override {}
  const platform::scsi::DriveInfo& Info() const override { return info_; }

  size_t Commands() const { return commands_; }
  // The data of the last command that sent some to the drive.
  const std::vector<uint8_t>& LastSent() const { return lastSent_; }
  void StartQuestion() { commands_ = 0; }

 private:
  static platform::scsi::Reply Failure(platform::scsi::Reply::Transport transport) {
    platform::scsi::Reply reply;
    reply.transport = transport;
    return reply;
  }

  // The records of one kind of command, and how many of them were taken.
  struct Kind {
    uint32_t code;
    std::vector<const Record*> records;
    size_t taken = 0;
  };

  // The next record of the command's kind; the last one stays.
  const Record* Next(uint8_t op, uint16_t key) {
    const uint32_t code = uint32_t{op} << 16 | key;
    auto kind =
        std::find_if(kinds_.begin(), kinds_.end(), [&](const Kind& k) { return k.code == code; });
    if (kind == kinds_.end()) {
      Kind added{code, {}};
      for (const Record& r : records_) {
        if (r.op == op && (r.key == key || r.key == 0xFFFF)) added.records.push_back(&r);
      }
      kinds_.push_back(std::move(added));
      kind = kinds_.end() - 1;
    }
    if (kind->records.empty()) return nullptr;
    return kind->records[std::min(kind->taken++, kind->records.size() - 1)];
  }

  const std::vector<Record>& records_;
  const bool junk_;
  platform::scsi::DriveInfo info_;
  std::vector<Kind> kinds_;
  size_t commands_ = 0;
  std::vector<uint8_t> lastSent_;
};

// The records of an input; pieces too short for a record's head are left out.
inline std::vector<Record> ReadRecords(std::span<const uint8_t> input) {
  std::vector<Record> records;
  for (const auto piece : SplitPieces(input, 256)) {
    if (piece.size() < 6) continue;
    records.push_back(Record{piece[0], static_cast<uint16_t>(piece[1] << 8 | piece[2]), piece[3],
                             piece[4], piece[5], piece.subspan(6)});
  }
  return records;
}

// Asks `ask(records, choices, junkPastReply)` of the drive an input describes (a first byte of
// choices, then the records), once with zeros and once with junk past the bytes each reply
// moved: the answers are the same, or some reader read beyond a reply.
template <typename Ask>
void AskAlikeWhateverLiesPastTheReplies(std::span<const uint8_t> input, Ask ask) {
  Choices choices(input);
  const uint8_t choice = choices.Byte();
  const std::vector<Record> records = ReadRecords(choices.Rest());
  const auto clean = ask(records, choice, false);
  FUZZ_CHECK(ask(records, choice, true) == clean);
}

// Waits for a drive pass in no time: the questions' sleeps move this clock.
inline void UseFakeClock() {
  static platform::FakeClock clock;
  platform::SetClock(&clock);
}

}  // namespace fuzz

// The entry points of a target whose inputs are a fuzz drive's answers to the questions `ask`
// puts: on a fake clock, so that no wait of a drive's takes time, each input asked alike with
// zeros and with junk past the replies.
#define QUILLMERE_FUZZ_DRIVE_TARGET(ask)                                    \
  extern "C" int LLVMFuzzerInitialize(int*, char***) {                      \
    ::fuzz::UseFakeClock();                                                 \
    return 0;                                                               \
  }                                                                         \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    ::fuzz::AskAlikeWhateverLiesPastTheReplies({data, size}, ask);          \
    return 0;                                                               \
  }
