#include "multirecorder/device.h"

#include <gtest/gtest.h>

#include <cstring>

namespace multirecorder {
namespace {

std::vector<uint8_t> InquiryReply(const char* identification) {
  std::vector<uint8_t> reply(64, 0);
  reply[0] = kPeripheralCdDvd;
  std::memcpy(reply.data() + 8, identification, 28);
  return reply;
}

TEST(DriveName, ShowsLetterAndIdentificationWithControlBytesAsSpaces) {
  auto reply = InquiryReply(
      "QUILLMRESimulated DVD+R\x01"
      "1.00");
  reply[20] = '\t';
  EXPECT_EQ(FormatDriveName('D', reply), "D: QUILLMRE Simu ated DVD+R  1.00 ");
  EXPECT_EQ(FormatAspiDriveName(1, 0, 2, 'E', reply), "1:0:2,E: QUILLMRE Simu ated DVD+R  1.00 ");
  // A reply too short for the identification names the letter alone.
  EXPECT_EQ(FormatDriveName('F', std::span(reply).first(20)), "F:    ");
}

TEST(DriveLetterFromNumber, TakesOnlyTheLettersThatExist) {
  EXPECT_EQ(DriveLetterFromNumber(0), 'A');
  EXPECT_EQ(DriveLetterFromNumber(3), 'D');
  EXPECT_EQ(DriveLetterFromNumber(25), 'Z');
  EXPECT_EQ(DriveLetterFromNumber(26), kUnknownLetter);
  EXPECT_EQ(DriveLetterFromNumber(0x80), kUnknownLetter);  // the layer's "no drive"
}

TEST(CommandResult, TellsATransportFailureFromTheDrivesAnswer) {
  CommandResult lost;  // never reached the drive: not "not ready", whatever the sense says
  lost.sense.additionalSenseCode = kAscNotReady;
  EXPECT_FALSE(lost.NotReady());
  EXPECT_FALSE(lost.Busy());
  CommandResult answered{CommandResult::Outcome::Failed, 2, {}};
  answered.sense.additionalSenseCode = kAscNotReady;
  EXPECT_TRUE(answered.NotReady());
  EXPECT_TRUE((CommandResult{CommandResult::Outcome::Failed, kStatusBusy, {}}.Busy()));
}

TEST(ScsiDevice, HasNoDriveBeforeAnEnumeration) {
  ScsiDevice device;
  EXPECT_EQ(device.DeviceCount(), 0);
  EXPECT_EQ(device.Entry(0), nullptr);
  EXPECT_FALSE(device.Selected());
  // A whole 64 KiB transfer fits the record's buffer.
  EXPECT_EQ(device.TransferBuffer().size(), platform::scsi::kMaxTransfer);
}

}  // namespace
}  // namespace multirecorder
