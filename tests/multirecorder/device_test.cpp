#include "multirecorder/device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "multirecorder/commands.h"
#include "simulated_recorders.h"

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
}

// A drive that fills a MODE SENSE reply whole and moves no byte for any other command, leaving
// the buffer as it found it, as a transport does.
class ShortReplies final : public platform::scsi::Device {
 public:
  platform::scsi::Reply Execute(const platform::scsi::Command& command) override {
    platform::scsi::Reply reply;
    reply.transport = platform::scsi::Reply::Transport::Ok;
    if (command.cdb[0] == kModeSense10) {
      std::fill(command.data.begin(), command.data.end(), uint8_t{0x5A});
      reply.transferred = command.data.size();
    }
    return reply;
  }
  bool LockExclusive() override { return true; }
  void UnlockExclusive() override {}
  const platform::scsi::DriveInfo& Info() const override { return info_; }

 private:
  platform::scsi::DriveInfo info_;
};

TEST(ScsiDevice, BytesTheDriveDidNotMoveAreNoPartOfItsReply) {
  ScsiDevice device;
  DeviceEntry entry;
  entry.letter = 'D';
  device.UseDrives({entry}, [](const DeviceEntry&) { return std::make_unique<ShortReplies>(); });
  device.SelectDeviceByIndex(0);  // reads the capabilities page into the record's buffer
  DeviceCommands commands(device);
  ASSERT_TRUE(commands.ReadBufferCapacity().Done());
  // The capabilities page still in the buffer is not the buffer capacity.
  EXPECT_EQ(device.deviceBufferSize, 0u);
  EXPECT_EQ(device.deviceBufferPosition, 0u);
}

using Recorders = testing::SimulatedRecorders;

TEST_F(Recorders, ThePassThroughListsTheSystemsDrivesInOrderWithTheirNames) {
  AddDrive("dvd+r");
  AddDrive("cd-r");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  EXPECT_TRUE(device.UsingPassThrough());
  ASSERT_EQ(device.DeviceCount(), 2);
  const auto drives = platform::scsi::ListDrives();
  for (uint8_t i = 0; i < 2; ++i) {
    const auto* entry = device.Entry(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->letter, drives[i].letter);
    EXPECT_EQ(entry->type, kPeripheralCdDvd);
    EXPECT_EQ(entry->drive.path, drives[i].path);
    EXPECT_EQ(entry->adapter, drives[i].host);
    EXPECT_EQ(entry->target, drives[i].target);
    EXPECT_EQ(entry->unit, drives[i].lun);
    EXPECT_EQ(entry->name.substr(0, 3), std::string{drives[i].letter} + ": ");
    EXPECT_NE(entry->name.find("QUILLMRE SIMULATED REC"), std::string::npos) << entry->name;
  }
  EXPECT_EQ(device.Entry(0)->letter, 'D');
  EXPECT_EQ(device.Entry(1)->letter, 'E');
  EXPECT_FALSE(device.Selected());
}

TEST_F(Recorders, WithoutDrivesOrWithoutThePassThroughTheMissingModuleFailsTheScan) {
  const auto missing = (root_ / "absent" / "module.so").string();
  ScsiDevice device;
  EXPECT_FALSE(device.EnumerateDevices(false, missing));
  EXPECT_EQ(device.DeviceCount(), 0);
  AddDrive("dvd+r");
  EXPECT_FALSE(device.EnumerateDevices(true, missing));
  EXPECT_EQ(device.DeviceCount(), 0);
  // Nothing listed, nothing selected: a command is not delivered.
  EXPECT_FALSE(device.SelectDeviceByIndex(0));
  EXPECT_EQ(DeviceCommands(device).TestUnitReady().outcome, CommandResult::Outcome::NotDelivered);
}

TEST_F(Recorders, SelectionReadsTheIdentificationAndTheSpeeds) {
  AddDrive("dvd+r");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  // An index past the table selects nothing, and no command goes anywhere.
  EXPECT_FALSE(device.SelectDeviceByIndex(1));
  EXPECT_FALSE(device.Selected());
  EXPECT_EQ(DeviceCommands(device).TestUnitReady().outcome, CommandResult::Outcome::NotDelivered);

  ASSERT_TRUE(device.SelectDeviceByIndex(0));
  EXPECT_TRUE(device.Selected());
  EXPECT_EQ(device.Vendor(), "QUILLMRE");
  EXPECT_EQ(device.ProductId().substr(0, 13), "SIMULATED REC");
  EXPECT_GT(device.maxReadSpeed, 0);
  EXPECT_GT(device.maxWriteSpeed, 0);
  EXPECT_GT(device.curWriteSpeed, 0);
  EXPECT_TRUE(DeviceCommands(device).TestUnitReady().Done());
  // A failed selection leaves none.
  EXPECT_FALSE(device.SelectDeviceByIndex(7));
  EXPECT_FALSE(device.Selected());
}

TEST_F(Recorders, AnEnumerationForgetsTheDriveAndTheJobsSettingsButKeepsTwo) {
  AddDrive("dvd+r");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  ASSERT_TRUE(device.SelectDeviceByIndex(0));
  device.medium = Medium::DvdPlusR;
  device.burnProof = false;
  device.finalizeDisc = true;
  device.quickErase = true;
  device.writeSpeed = 4;
  device.readSpeed = 8;
  device.testWrite = true;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  EXPECT_FALSE(device.Selected());
  EXPECT_EQ(device.medium, Medium::Unknown);
  EXPECT_EQ(device.maxWriteSpeed, 0);
  EXPECT_TRUE(device.Vendor().empty());
  EXPECT_FALSE(device.burnProof);
  EXPECT_TRUE(device.finalizeDisc);
  EXPECT_FALSE(device.quickErase);
  EXPECT_EQ(device.writeSpeed, 0);
  EXPECT_EQ(device.readSpeed, 0);
  EXPECT_FALSE(device.testWrite);
}

TEST_F(Recorders, AJobHasTheDriveToItselfAndAnotherJobOnItGoesNowhere) {
  AddDrive("dvd+r");
  ScsiDevice first, second;
  for (auto* device : {&first, &second}) {
    ASSERT_TRUE(device->EnumerateDevices(false, ""));
    ASSERT_TRUE(device->SelectDeviceByIndex(0));
  }
  first.SetCloseAfterEachCommand(false);
  EXPECT_TRUE(DeviceCommands(first).TestUnitReady().Done());
  second.SetCloseAfterEachCommand(false);
  EXPECT_EQ(DeviceCommands(second).TestUnitReady().outcome, CommandResult::Outcome::NotDelivered);
  // Once refused, the whole job is, even when the drive comes free while it runs.
  first.CloseDevice();
  EXPECT_EQ(DeviceCommands(second).TestUnitReady().outcome, CommandResult::Outcome::NotDelivered);
  // The next job of the second has the drive, and now the first's goes nowhere.
  second.CloseDevice();
  second.SetCloseAfterEachCommand(false);
  EXPECT_TRUE(DeviceCommands(second).TestUnitReady().Done());
  first.SetCloseAfterEachCommand(false);
  EXPECT_EQ(DeviceCommands(first).TestUnitReady().outcome, CommandResult::Outcome::NotDelivered);
  // A job that goes back to closing the handle after each command lets the drive go.
  second.SetCloseAfterEachCommand(true);
  first.CloseDevice();
  first.SetCloseAfterEachCommand(false);
  EXPECT_TRUE(DeviceCommands(first).TestUnitReady().Done());
}

TEST_F(Recorders, ADriveThatAnswersBusyAtFirstIsListedAndSelectedAllTheSame) {
  AddDrive("cd-r", "[faults]\nbusy = 3\n");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  ASSERT_EQ(device.DeviceCount(), 1);
  EXPECT_NE(device.Entry(0)->name.find("QUILLMRE"), std::string::npos) << device.Entry(0)->name;
  ASSERT_TRUE(device.SelectDeviceByIndex(0));
  EXPECT_EQ(device.Vendor(), "QUILLMRE");
}

TEST_F(Recorders, AFailedCommandKeepsTheDrivesSenseAndAnUndeliverableOneIsNotItsAnswer) {
  AddDrive("none");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  ASSERT_TRUE(device.SelectDeviceByIndex(0));
  DeviceCommands commands(device);
  // No medium: 2/3A/xx from the drive itself.
  const auto notReady = commands.TestUnitReady();
  EXPECT_EQ(notReady.outcome, CommandResult::Outcome::Failed);
  EXPECT_EQ(notReady.status, 2);
  EXPECT_EQ(notReady.sense.senseKey & 0x0F, 2);
  EXPECT_EQ(notReady.sense.additionalSenseCode, 0x3A);
  EXPECT_EQ(device.LastSense().additionalSenseCode, 0x3A);
  EXPECT_EQ(device.DeviceError() >> 8, 0x3A);
  EXPECT_FALSE(device.TargetBusy());
  // More than one transfer holds never leaves the host: not delivered, and no drive's answer.
  std::vector<uint8_t> tooLarge(platform::scsi::kMaxTransfer + 2048);
  const auto refused = commands.Write10(0, 33, tooLarge);
  EXPECT_EQ(refused.outcome, CommandResult::Outcome::NotDelivered);
  EXPECT_FALSE(refused.NotReady());
  // The sense of the last answer is what the record keeps: a good command clears it, while
  // the error code stays until another drive error replaces it.
  std::array<uint8_t, kInquiryLength> inquiry{};
  ASSERT_TRUE(commands.Inquiry(inquiry).Done());
  EXPECT_EQ(device.LastSense().additionalSenseCode, 0);
  EXPECT_EQ(device.DeviceError() >> 8, 0x3A);
  // A new enumeration forgets both.
  AddDrive("dvd+r");
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  EXPECT_EQ(device.DeviceError(), 0);
  ASSERT_TRUE(device.SelectDeviceByIndex(1));
  EXPECT_TRUE(commands.TestUnitReady().Done());
  EXPECT_EQ(device.LastSense().additionalSenseCode, 0);
}

TEST_F(Recorders, TheRecordsOwnBufferCarriesAWholeTransfer) {
  const auto folder = AddDrive("dvd+r");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  ASSERT_TRUE(device.SelectDeviceByIndex(0));
  DeviceCommands commands(device);
  ASSERT_EQ(commands.GetMedium(), Medium::DvdPlusR);
  ASSERT_TRUE(commands.SetWriteParameters(false, true, false, Medium::DvdPlusR).Done());
  // 32 blocks of 2048 bytes, the largest transfer there is, from the buffer of the record.
  const auto buffer = device.TransferBuffer();
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 13 + i / 2048);
  const std::vector<uint8_t> sent(buffer.begin(), buffer.end());
  ASSERT_EQ(sent.size(), 32u * 2048u);
  ASSERT_TRUE(commands.Write10(0, 32, buffer).Done());
  ASSERT_TRUE(commands.SynchronizeCache(false).Done());
  device.CloseDevice();
  std::ifstream image(folder / "user.img", std::ios::binary);
  std::vector<uint8_t> recorded(sent.size());
  image.read(reinterpret_cast<char*>(recorded.data()), std::streamsize(recorded.size()));
  EXPECT_EQ(recorded, sent);
}

TEST_F(Recorders, TheAspiPathListsTheUnitsByAddressAndCarriesDataBothWays) {
  const auto folder = AddDrive("dvd+r");
  AddDrive("cd-r");
  ScsiDevice device;
  ASSERT_TRUE(device.EnumerateDevices(true, ""));
  EXPECT_FALSE(device.UsingPassThrough());
  ASSERT_EQ(device.DeviceCount(), 2);
  EXPECT_EQ(device.Entry(0)->name.substr(0, 9), "0:0:0,D: ");
  EXPECT_EQ(device.Entry(1)->name.substr(0, 9), "0:1:0,E: ");
  EXPECT_NE(device.Entry(1)->name.find("QUILLMRE SIMULATED REC"), std::string::npos);
  EXPECT_EQ(device.Entry(1)->letter, 'E');
  EXPECT_EQ(device.Entry(1)->target, 1);

  ASSERT_TRUE(device.SelectDeviceByIndex(0));
  EXPECT_EQ(device.Vendor(), "QUILLMRE");
  EXPECT_GT(device.maxWriteSpeed, 0);
  DeviceCommands commands(device);
  ASSERT_EQ(commands.GetMedium(), Medium::DvdPlusR);
  ASSERT_TRUE(commands.SetWriteParameters(false, true, false, Medium::DvdPlusR).Done());
  std::vector<uint8_t> data(32 * 2048);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(commands.Write10(0, 32, data).Done());
  ASSERT_TRUE(commands.SynchronizeCache(false).Done());
  ASSERT_TRUE(commands.ReadTrackInfo(1).Done());
  EXPECT_EQ(commands.trackInformation.nextWritableAddress.value(), 32u);
  device.CloseDevice();
  std::ifstream image(folder / "user.img", std::ios::binary);
  std::vector<uint8_t> recorded(data.size());
  image.read(reinterpret_cast<char*>(recorded.data()), std::streamsize(recorded.size()));
  EXPECT_EQ(recorded, data);
}

TEST_F(Recorders, WithoutDrivesThePassThroughFallsBackToTheAspiModule) {
  ScsiDevice device;
  EXPECT_TRUE(device.EnumerateDevices(false, ""));
  EXPECT_FALSE(device.UsingPassThrough());
  EXPECT_EQ(device.DeviceCount(), 0);
}

// A recorder behind a module of its own that answers what a host must not take on trust.
class ScriptedAspi : public testing::SimulatedRecorders {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device_.EnumerateDevices(true, SCRIPTED_ASPI_MODULE));
    ASSERT_EQ(device_.DeviceCount(), 1);
    ASSERT_TRUE(device_.SelectDeviceByIndex(0));
  }
  void TearDown() override { Script<void (*)(bool)>("ScriptedAspiFailInquiry")(false); }
  // An entry of the module that the test steers it by.
  template <typename Fn>
  Fn Script(const char* name) {
    return reinterpret_cast<Fn>(module_->Symbol(name));
  }
  std::vector<uint8_t> LastModeSelect() {
    size_t length = 0;
    const uint8_t* bytes = Script<const uint8_t* (*)(size_t*)>("ScriptedAspiModeSelect")(&length);
    return {bytes, bytes + length};
  }
  const std::shared_ptr<const platform::Library> module_ =
      platform::Library::Load(SCRIPTED_ASPI_MODULE);
  ScsiDevice device_;
  DeviceCommands commands_{device_};
};

TEST_F(ScriptedAspi, ADriveNumberThatIsNoLetterLeavesTheLetterUnknown) {
  EXPECT_EQ(device_.Entry(0)->letter, kUnknownLetter);
  EXPECT_EQ(device_.Entry(0)->name, "0:0:0,?: SCRIPTED ASPI RECORDER    0001 ");
}

TEST_F(ScriptedAspi, ModePagesAreFoundBehindTheBlockDescriptorsAndCopiedNoFurtherThanBothHold) {
  // The capabilities page claims 255 bytes: 64 reach the record, from behind the descriptor.
  commands_.ReadCapabilities();
  EXPECT_EQ(commands_.modePage2A.pageCode, kModePageCapabilities);
  EXPECT_EQ(commands_.modePage2A.pageLength, 255);
  EXPECT_EQ(device_.maxReadSpeed, 4155);
  EXPECT_EQ(device_.curReadSpeed, 2770);
  EXPECT_EQ(device_.maxWriteSpeed, 5540);
  EXPECT_EQ(device_.curWriteSpeed, 4155);
  EXPECT_EQ(commands_.deviceMaxWriteSpeed, 5540);

  // The write parameters page claims 255 bytes where the reply holds 52: the page sent is the
  // drive's length, bounded by the reply, after the header and descriptor as read, with the
  // mode data length cleared.
  ASSERT_TRUE(commands_.SetWriteParameters(false, true, false, Medium::CdR).Done());
  const auto sent = LastModeSelect();
  ASSERT_EQ(sent.size(), 16u + 52u);
  EXPECT_EQ(sent[0], 0);
  EXPECT_EQ(sent[1], 0);
  EXPECT_EQ(sent[7], 8);
  EXPECT_EQ(sent[16], kModePageWriteParameters);
  EXPECT_EQ(sent[17], 50);
  EXPECT_EQ(sent[18], 0x40 | 1);  // buffer-underrun-free, track at once
  EXPECT_EQ(sent[19], 4);         // no next session, data track
  EXPECT_EQ(sent[20], 8);         // mode 1
}

TEST_F(ScriptedAspi, ACommandMayTakeTwelveThousandSecondsBeforeTheTransportGivesUp) {
  ASSERT_TRUE(commands_.SynchronizeCache(false).Done());
  EXPECT_EQ(Script<uint32_t (*)()>("ScriptedAspiLastTimeout")(), 12'000'000u);
}

TEST_F(ScriptedAspi, ADriveThatDoesNotIdentifyStaysSelectedWithItsSpeedsRead) {
  Script<void (*)(bool)>("ScriptedAspiFailInquiry")(true);
  device_.maxWriteSpeed = 0;
  EXPECT_FALSE(device_.SelectDeviceByIndex(0));
  EXPECT_TRUE(device_.Selected());
  EXPECT_TRUE(device_.Vendor().empty());
  EXPECT_TRUE(device_.ProductId().empty());
  EXPECT_EQ(device_.maxWriteSpeed, 5540);
  EXPECT_TRUE(commands_.SynchronizeCache(false).Done());
}

TEST_F(ScriptedAspi, ACommandLeftPendingPastItsTimeIsNotDeliveredAndItsLateEndTouchesNoBuffer) {
  Script<void (*)()>("ScriptedAspiLeaveNextPending")();
  std::vector<uint8_t> reply(kInquiryLength, 0x11);
  EXPECT_EQ(commands_.Inquiry(reply).outcome, CommandResult::Outcome::NotDelivered);
  // The layer completes it after all: into the abandoned request's own memory alone.
  Script<void (*)()>("ScriptedAspiCompleteLate")();
  EXPECT_EQ(reply, std::vector<uint8_t>(kInquiryLength, 0x11));
  // The drive's next answer is its own.
  EXPECT_TRUE(commands_.Inquiry(reply).Done());
  EXPECT_EQ(reply[0], kPeripheralCdDvd);
}

TEST_F(ScriptedAspi, DescriptorSenseIsKeptInFixedForm) {
  const auto result = commands_.TestUnitReady();
  EXPECT_EQ(result.outcome, CommandResult::Outcome::Failed);
  EXPECT_TRUE(result.NotReady());
  EXPECT_EQ(result.sense.errorCode, 0x70);
  EXPECT_EQ(result.sense.senseKey, 2);
  EXPECT_EQ(result.sense.additionalSenseQualifier, 1);
  EXPECT_EQ(device_.DeviceError(), 0x0401);
}

TEST_F(ScriptedAspi, WithoutProfileOrAtipTheDiscInformationTellsTheMediumAndNoSessionIsNone) {
  EXPECT_EQ(commands_.GetMedium(), Medium::CdRw);  // erasable
  // No session, the last one empty: still none, not 255.
  EXPECT_EQ(commands_.SessionCount(), 0);
  EXPECT_EQ(commands_.discInformation.sessions, 0);
}

}  // namespace
}  // namespace multirecorder
