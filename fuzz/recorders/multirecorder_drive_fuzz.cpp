// The multi-recorder's questions to a drive whose answers are the input, through its device
// record as a burner asks them: the selection (INQUIRY and the capabilities page, defaults and
// current values), the medium (GET CONFIGURATION, else the ATIP, else the disc information),
// the buffer, the disc and track information, the sessions, and the write parameters page
// sent back with MODE SELECT.
//
// The input is a first byte of choices (bit 0 test write, bit 1 buffer-underrun protection,
// bit 2 multisession, bits 3-7 the track asked for), then the drive's answers, records as
// fuzz_drive.h reads them.
//
// Beyond not crashing: every question ends after a bounded number of commands; the answers are
// the same whatever lies in the reply buffers past the bytes the drive moved (so no field is
// read beyond them); a drive's identification has its fixed shape; the write parameters go back
// inside the reply they came in.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_drive.h"
#include "multirecorder/commands.h"
#include "multirecorder/device.h"

namespace {

using fuzz::FuzzDrive;
using fuzz::Record;

// The record opens the drive afresh after a failed transport; each opening reaches the one
// drive of the input, whose records it takes in turn.
class Opened final : public platform::scsi::Device {
 public:
  explicit Opened(FuzzDrive& drive) : drive_(drive) {}
  platform::scsi::Reply Execute(const platform::scsi::Command& command) override {
    return drive_.Execute(command);
  }
  bool LockExclusive() override { return true; }
  void UnlockExclusive() override {}
  const platform::scsi::DriveInfo& Info() const override { return drive_.Info(); }

 private:
  FuzzDrive& drive_;
};

// No question here sends more than a handful of commands.
constexpr size_t kMostCommandsPerQuestion = 16;

class Answers {
 public:
  template <typename T>
  void Add(const T& value) {
    static_assert(std::has_unique_object_representations_v<T> || std::is_same_v<T, bool>);
    text_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Add(const std::string& text) {
    Add(text.size());
    text_ += text;
  }
  void Add(const std::vector<uint8_t>& bytes) {
    Add(bytes.size());
    text_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void Add(const multirecorder::CommandResult& result) {
    Add(result.outcome);
    Add(result.status);
    Add(result.sense);
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string Ask(const std::vector<Record>& records, uint8_t choices, bool junk) {
  using namespace multirecorder;
  FuzzDrive drive(records, junk);
  ScsiDevice device;
  DeviceEntry entry;
  entry.letter = 'D';
  entry.type = kPeripheralCdDvd;
  entry.drive = drive.Info();
  device.UseDrives({entry},
                   [&drive](const DeviceEntry&) { return std::make_unique<Opened>(drive); });
  Answers answers;
  const auto question = [&](auto ask) {
    drive.StartQuestion();
    ask();
    FUZZ_CHECK(drive.Commands() <= kMostCommandsPerQuestion);
  };

  DeviceCommands commands(device);
  question([&] {
    answers.Add(device.SelectDeviceByIndex(0));
    // The 8-character vendor and 16-character product, or nothing from a short reply.
    FUZZ_CHECK(device.Vendor().size() == 8 || device.Vendor().empty());
    FUZZ_CHECK(device.ProductId().size() == 16 || device.ProductId().empty());
    for (const char c : device.Vendor() + device.ProductId())
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
    answers.Add(device.Vendor());
    answers.Add(device.ProductId());
    commands.ReadCapabilities();
    answers.Add(commands.modePage2A);
    answers.Add(commands.deviceMaxReadSpeed);
    answers.Add(commands.deviceMaxWriteSpeed);
    answers.Add(device.maxReadSpeed);
    answers.Add(device.curWriteSpeed);
  });
  Medium medium = Medium::Unknown;
  question([&] {
    medium = commands.GetMedium();
    answers.Add(medium);
  });
  question([&] {
    answers.Add(commands.ReadBufferCapacity());
    answers.Add(device.deviceBufferSize);
    answers.Add(device.deviceBufferPosition);
  });
  question([&] {
    answers.Add(commands.LastTrackNumber());
    answers.Add(commands.SessionCount());
    answers.Add(commands.discInformation);
    answers.Add(commands.ReadTrackInfo(static_cast<uint8_t>(choices >> 3)));
    answers.Add(commands.trackInformation);
  });
  question([&] {
    answers.Add(commands.SetWriteParameters(choices & 1, choices & 2, choices & 4, medium));
    // The drive's own reply sent back, no longer than it was asked, its mode data length
    // reserved.
    const auto& sent = drive.LastSent();
    if (!sent.empty())
      FUZZ_CHECK(sent.size() <= 512 && sent.size() >= 10 && sent[0] == 0 && sent[1] == 0);
    answers.Add(sent);
  });
  return answers.Text();
}

}  // namespace

QUILLMERE_FUZZ_DRIVE_TARGET(Ask)
