// The engine's questions to a drive whose answers are the input: medium, sessions and tracks,
// the disc layout and id, ISRCs and indexes, CD-Text, write addresses, capabilities, feature
// flags, speeds, device information, capacities and sense, through the physical device over
// the platform's SCSI interface, as the engine asks a drive on the system.
//
// The input is a first byte of choices (the drive model in bits 0-1; bit 2 asks the ISRC and
// indexes of track 1, with bit 3 of the last track; bit 4 the full capacity; bits 5-7 which
// capabilities are wanted),
// then records separated by the piece mark, each the answer to one kind of command:
//   operation code, key (2 bytes, FFFFh for any), outcome, ASC, ASCQ, the bytes sent back.
// The key tells commands of one code apart (the feature of GET CONFIGURATION, the page of
// MODE SENSE, the format of READ TOC, READ SUB-CHANNEL and READ DISC STRUCTURE, the track of
// READ TRACK INFORMATION, the type of GET PERFORMANCE). A command takes the records of its
// kind in turn, the last one again and again; a command without one completes with no data.
// Outcome 0 is GOOD; a sense key in bits 0-3 is CHECK CONDITION in fixed sense (descriptor
// sense with bit 7); 10h gives the record's bytes as the sense, 20h a time-out, 40h a host
// adapter error.
//
// Beyond not crashing: every question ends after a bounded number of commands; a question
// answers alike whatever lies in the reply buffers past the bytes the drive moved (so nothing
// reads a field beyond them); the counts and texts that come back are bounded.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/exception.h"
#include "core/logger.h"
#include "devices/cd_text.h"
#include "devices/disc_id.h"
#include "devices/disc_layout.h"
#include "devices/freedb_id.h"
#include "devices/medium_info.h"
#include "devices/sg_device.h"
#include "devices/sg_driver.h"
#include "devices/track_isrc_indexes.h"
#include "devices/tracks.h"
#include "devices/write_address.h"
#include "fuzz_check.h"
#include "pieces.h"
#include "platform/clock.h"
#include "platform/scsi.h"

namespace {

using platform::scsi::Reply;

// No question of the engine needs more commands than this, whatever the drive answers (the
// index positions of a track read the most: 16384 sub-channel frames at the very most).
constexpr size_t kMostCommandsPerQuestion = 20000;

struct Record {
  uint8_t op;
  uint16_t key;
  uint8_t outcome, asc, ascq;
  std::span<const uint8_t> data;
};

uint16_t KeyOf(const platform::scsi::Command& c) {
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

  Reply Execute(const platform::scsi::Command& command) override {
    FUZZ_CHECK(command.cdbLength >= 6 && command.cdbLength <= command.cdb.size());
    FUZZ_CHECK(command.data.size() <= platform::scsi::kMaxTransfer);
    ++commands_;
    Reply reply;
    reply.transport = Reply::Transport::Ok;
    const Record* record = Next(command.cdb[0], KeyOf(command));
    std::span<const uint8_t> data;
    if (record) {
      data = record->data;
      if (record->outcome & 0x40) return Failure(Reply::Transport::HostError);
      if (record->outcome & 0x20) return Failure(Reply::Transport::Timeout);
      if (record->outcome & 0x10) {
        if (!platform::scsi::IsSenseData(data)) return Failure(Reply::Transport::NoSense);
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
    }
    return reply;
  }
  bool LockExclusive() override { return true; }
  void UnlockExclusive() override {}
  const platform::scsi::DriveInfo& Info() const override { return info_; }

  size_t Commands() const { return commands_; }
  void StartQuestion() { commands_ = 0; }

 private:
  static Reply Failure(Reply::Transport transport) {
    Reply reply;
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
};

// What the questions answered, in one text to compare.
class Answers {
 public:
  // Records of the C interface are packed; others go field by field, so that no padding
  // byte is compared.
  template <typename T>
  void Add(const T& value) {
    static_assert(std::has_unique_object_representations_v<T> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, TSessionInfo> || std::is_same_v<T, TTrackInfoData> ||
                  std::is_same_v<T, TMediumInfoData>);
    text_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Add(const KWideString& text) {
    const std::u16string_view units = text;
    Add(units.size());
    text_.append(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

constexpr std::array<std::string_view, 4> kProducts = {"PRODUCT         ", "DVD-RW  DVR-103 ",
                                                       "UJDA770         ", "CDRW321040X     "};

struct Question {
  DrvLib::SGDevice& device;
  FuzzDrive& drive;
  Answers& answers;

  template <typename Ask>
  void operator()(Ask ask) {
    drive.StartQuestion();
    try {
      ask();
    } catch (const KException& e) {
      answers.Add(e.Code());
    }
    FUZZ_CHECK(drive.Commands() <= kMostCommandsPerQuestion);
  }
};

std::string Ask(const std::vector<Record>& records, uint8_t choices, bool junk) {
  using namespace DrvLib;
  // The devices' failure lines are no answer; a log of the process's own, above every level.
  static KLogger log;
  log.SetLevel(100);
  log.Clear();
  FuzzDrive* drive = nullptr;
  auto owned = std::make_unique<FuzzDrive>(records, junk);
  drive = owned.get();
  const std::shared_ptr<SGDriver> driver = SGDriver::Create(log, {{}, {}});
  SGDeviceRecord record;
  record.drive = drive->Info();
  record.identity.displayName = u"D:";
  const std::string_view product = kProducts[choices & 3];
  std::copy(product.begin(), product.end(), record.identity.product.begin());
  SGDevice device(driver, record, std::move(owned), log);
  Answers answers;
  Question question{device, *drive, answers};

  MediumInfo medium;
  question([&] {
    answers.Add(GetMediumInformation(device, medium));
    TMediumInfoData data;
    ToMediumInfoData(medium, data);
    answers.Add(data);
  });
  uint16_t sessions = 0, tracks = 0;
  question([&] {
    sessions = GetSessionCount(device);
    tracks = GetTrackCount(device);
    answers.Add(sessions);
    answers.Add(tracks);
  });
  // The counts are the drive's (up to 65535); a walk over them is bounded, not the counts.
  for (const int32_t session : {1, int32_t{sessions}, sessions + 1}) {
    question([&] {
      TSessionInfo info{};
      answers.Add(GetSessionInformation(device, session, info));
      answers.Add(info);
    });
  }
  const int32_t indexTrack = (choices & 0x04) ? (choices & 0x08 ? tracks : 1) : -1;
  for (const int32_t track : {1, int32_t{tracks}, tracks + 1}) {
    TTrackInfoData info{};
    question([&] {
      answers.Add(GetTrackInformation(device, track, info, TrackFlags::kAll, nullptr));
      answers.Add(info);
      uint8_t format = 0;
      answers.Add(GetTrackFormatEx(device, track, format));
      answers.Add(format);
    });
    if (track == indexTrack) {
      question([&] {
        KWideString isrc;
        answers.Add(GetTrackISRC(device, info, isrc));
        answers.Add(isrc);
        FUZZ_CHECK(std::u16string_view(isrc).size() <= 12);
      });
      question([&] {
        std::vector<int32_t> positions;
        answers.Add(GetTrackIndexes(device, info, positions));
        FUZZ_CHECK(positions.size() <= 100);  // indexes 0 to 99
        for (const int32_t p : positions) answers.Add(p);
      });
    }
  }
  question([&] {
    uint16_t formats = 0;
    answers.Add(GetPossibleImageFormats(device, formats));
    answers.Add(formats);
  });
  question([&] { answers.Add(GetRecordedBlocks(device, (choices & 0x10) != 0)); });
  question([&] {
    DiscLayout layout;
    answers.Add(GetDiscLayout(device, layout, nullptr));
    FUZZ_CHECK(layout.tracks.size() <= kMaxTracks && layout.sessions.size() <= kMaxTracks);
    for (const auto& t : layout.tracks) {
      answers.Add(t.start);
      answers.Add(t.size);
      answers.Add(t.session);
    }
  });
  question([&] { answers.Add(GetDiscID(device) != nullptr); });
  question([&] {
    KWideString id;
    answers.Add(GetMediumFreedbId(device, id));
    answers.Add(id);
  });
  question([&] {
    std::vector<CDTextFields> texts;
    answers.Add(ReadCDText(device, texts));
    answers.Add(texts.size());
  });
  question([&] {
    uint32_t address = 0;
    answers.Add(GetNextWritableAddress(device, address, log));
    answers.Add(address);
    std::vector<uint32_t> addresses;
    answers.Add(GetTOCAddresses(device, addresses));
    FUZZ_CHECK(addresses.size() <= 100);  // 99 tracks and the lead-out
    for (const uint32_t a : addresses) answers.Add(a);
    bool notEmpty = false;
    answers.Add(IsDiscNotEmpty(device, &notEmpty));
    answers.Add(notEmpty);
  });

  question([&] {
    const uint64_t wanted = ~uint64_t{0} >> (choices >> 5 << 3);
    uint64_t mask = 0;
    answers.Add(device.GetCapabilities(mask, wanted));
    FUZZ_CHECK((mask & ~wanted) == 0);
    answers.Add(mask);
  });
  question([&] {
    const FeatureFlags flags = device.GetFeatureFlags();
    answers.Add(flags);
    answers.Add(device.IsPOWSupported());
  });
  for (const bool write : {false, true}) {
    question([&] {
      SpeedSet speeds;
      answers.Add(write ? device.GetPossibleWriteSpeeds(speeds)
                        : device.GetPossibleReadSpeeds(speeds));
      FUZZ_CHECK(speeds.size() <= PhysicalDevice::kMaxSpeedProbeRounds);
      for (const uint32_t s : speeds) answers.Add(s);
      uint32_t speed = 0;
      answers.Add(write ? device.GetMaxWriteSpeed(speed) : device.GetMaxReadSpeed(speed));
      answers.Add(speed);
    });
  }
  question([&] {
    DeviceInformation info;
    answers.Add(device.GetDeviceInformationEx(info));
    FUZZ_CHECK(std::u16string_view(info.serialNumber).size() <= 255);
    for (const KWideString* text :
         {&info.name, &info.revision, &info.loaderType, &info.connectionInterface,
          &info.physicalInterface, &info.serialNumber}) {
      answers.Add(*text);
    }
    answers.Add(info.regionCode);
    answers.Add(info.firmwareDate);
    answers.Add(info.readRetryCount);
  });
  question([&] {
    FormatCapacity format;
    answers.Add(device.GetFormatCapacity(format));
    answers.Add(format.blocks);
    answers.Add(format.blockLength);
    answers.Add(format.descriptorType);
    answers.Add(format.fullFormatBlocks);
    BufferCapacity buffer;
    answers.Add(device.ReadBufferCapacity(buffer));
    answers.Add(buffer);
    Capacity capacity;
    answers.Add(device.ReadCapacity(capacity));
    answers.Add(capacity);
    SenseData sense{};
    answers.Add(device.RequestSense(sense));
    answers.Add(sense);
    InquiryData inquiry{};
    answers.Add(device.Inquiry(inquiry));
    answers.Add(inquiry);
    answers.Add(device.WaitForReady(std::chrono::seconds(20), std::chrono::seconds(1)));
  });
  return answers.Text();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Waits for a drive pass in no time: the questions' sleeps move this clock.
  static platform::FakeClock clock;
  platform::SetClock(&clock);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Choices choices({data, size});
  const uint8_t choice = choices.Byte();
  std::vector<Record> records;
  for (const auto piece : fuzz::SplitPieces(choices.Rest(), 256)) {
    if (piece.size() < 6) continue;
    records.push_back(Record{piece[0], static_cast<uint16_t>(piece[1] << 8 | piece[2]), piece[3],
                             piece[4], piece[5], piece.subspan(6)});
  }
  const std::string clean = Ask(records, choice, false);
  FUZZ_CHECK(Ask(records, choice, true) == clean);
  return 0;
}
