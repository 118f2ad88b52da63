// The engine's questions to a drive whose answers are the input: medium, sessions and tracks,
// the disc layout and id, ISRCs and indexes, CD-Text, write addresses, capabilities, feature
// flags, speeds, device information, capacities and sense, through the physical device over
// the platform's SCSI interface, as the engine asks a drive on the system.
//
// The input is a first byte of choices (the drive model in bits 0-1; bit 2 asks the ISRC and
// indexes of track 1, with bit 3 of the last track; bit 4 the full capacity; bits 5-7 which
// capabilities are wanted),
// then the drive's answers, records as fuzz_drive.h reads them.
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
#include "fuzz_drive.h"
#include "pieces.h"
#include "platform/scsi.h"

namespace {

using fuzz::FuzzDrive;
using fuzz::Record;

// No question of the engine needs more commands than this, whatever the drive answers (the
// index positions of a track read the most: 16384 sub-channel frames at the very most).
constexpr size_t kMostCommandsPerQuestion = 20000;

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

QUILLMERE_FUZZ_DRIVE_TARGET(Ask)
