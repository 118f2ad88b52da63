/*
 * Checks what a PhysicalDevice sends to its drive and what it makes of the replies, with a
 * scripted drive in place of hardware. A test may fill state->script with pairs of leading command
 * bytes and an answer, then calls the device and looks at the returned fields, the kept sense, the
 * log or the commands recorded in state->sent. A scripted answer is used up by its command: a
 * TestUnitReady after the scripted one succeeds again. The table tests build a new device for each
 * row they send commands from, so neither sense nor recorded commands carry over from one row to
 * the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "devices/physical_device.h"
#include "devices/sense.h"
#include "platform/clock.h"
#include "scripted_drive.h"

namespace DrvLib {
namespace {

using namespace std::chrono_literals;
using platform::scsi::Direction;
using testing::Answer;
using testing::Check;
using testing::Good;
using testing::ScriptedDevice;
using Bytes = std::vector<uint8_t>;

// One row of the table: `call` issues a command, and the fields after it say what the transport
// must have been handed for it.
struct CommandCase {
  const char* name;
  std::function<void(PhysicalDevice&)> call;
  Bytes cdb;
  Direction direction;
  // Bytes in the data phase, 0 when the direction is None. It follows the span passed in, not the
  // block count: Read10 of one block into the 804-byte buffer expects 804.
  size_t length;
  // Short requests are raised to two minutes: TestUnitReady asks for 5 s and 120000 is expected,
  // while FlushCache asks for 600000 ms and keeps it.
  int64_t transportTimeoutMs;  // what the transport is given
  // Left empty, the payload is not compared, and a row that sends data is then checked by its
  // length alone.
  Bytes out = {};              // data sent, when checked
};

// Numbers go into the command block with the high byte first. ReadCD from -150 shows the signed
// case, FF FF FF 6A, and a ReadTOC into 804 bytes gives the length 03 24. GetPerformance turns its
// buffer into a descriptor count: 520 bytes less an 8-byte header, at 16 bytes each, make 32.
TEST(PhysicalDeviceCommands, BuildTheirCommandBlocks) {
  // The rows capture these buffers by reference, so they have to be declared before the table and
  // outlive the loop. 804 bytes hold a TOC header of 4 and 100 descriptors of 8.
  std::vector<uint8_t> buffer(804);
  const std::array<uint8_t, 2048> sector{};
  // Two entries are expected to go out as 16 bytes, 8 for each, so padding in CueSheetEntry would
  // show up in the SendCueSheet row.
  const std::vector<CueSheetEntry> cue(2);
  const CommandCase cases[] = {
      {"TestUnitReady", [](auto& d) { d.TestUnitReady(5s); }, {0, 0, 0, 0, 0, 0}, Direction::None, 0, 120000},
      {"LoadMedium eject", [](auto& d) { d.LoadMedium(true); }, {0x1B, 0, 0, 0, 2, 0}, Direction::None, 0, 120000},
      {"LoadMedium load", [](auto& d) { d.LoadMedium(false); }, {0x1B, 0, 0, 0, 3, 0}, Direction::None, 0, 120000},
      {"StartStopUnit", [](auto& d) { d.StartStopUnit(1); }, {0x1B, 0, 0, 0, 1, 0}, Direction::None, 0, 120000},
      {"Blank", [](auto& d) { d.Blank(1); }, {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::None, 0, 4800000},
      {"CloseTrackSession track", [](auto& d) { d.CloseTrackSession(0); }, {0x5B, 1, 1, 0, 0, 0xFF, 0, 0, 0, 0}, Direction::None, 0, 180000},
      {"CloseTrackSession session", [](auto& d) { d.CloseTrackSession(1); }, {0x5B, 1, 2, 0, 0, 0, 0, 0, 0, 0}, Direction::None, 0, 180000},
      {"CloseTrackDVD", [](auto& d) { d.CloseTrackDVD(2, 0x0102); }, {0x5B, 1, 2, 0, 1, 2, 0, 0, 0, 0}, Direction::None, 0, 180000},
      {"RequestSense", [](auto& d) { SenseData s; d.RequestSense(s); }, {0x03, 0, 0, 0, 33, 0}, Direction::In, 33, 120000},
      {"ReadTOC", [&](auto& d) { d.ReadTOC(0, buffer, 1, true, 0); }, {0x43, 2, 0, 0, 0, 0, 1, 0x03, 0x24, 0}, Direction::In, 804, 120000},
      {"ReadDiscInformation", [](auto& d) { DiscStatusBlock b; d.ReadDiscInformation(b); }, {0x51, 0, 0, 0, 0, 0, 0, 0, 56, 0}, Direction::In, 56, 120000},
      {"ReadTrackInformation", [](auto& d) { TrackInformation t; d.ReadTrackInformation(0x01020304, t, 1); }, {0x52, 1, 1, 2, 3, 4, 0, 0, 38, 0}, Direction::In, 38, 120000},
      {"GetFormatCapacity", [](auto& d) { FormatCapacity c; d.GetFormatCapacity(c); }, {0x23, 0, 0, 0, 0, 0, 0, 0x01, 0x0C, 0}, Direction::In, 268, 120000},
      {"ReadBufferCapacity", [](auto& d) { BufferCapacity c; d.ReadBufferCapacity(c); }, {0x5C, 0, 0, 0, 0, 0, 0, 0, 12, 0}, Direction::In, 12, 120000},
      // Flushing asks for more than the transport's two minutes and gets it.
      {"FlushCache", [](auto& d) { d.FlushCache(600000ms, true); }, {0x35, 2, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::None, 0, 600000},
      {"ReadCapacity", [](auto& d) { Capacity c; d.ReadCapacity(c); }, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::In, 8, 120000},
      {"ReserveTrack size", [](auto& d) { d.ReserveTrack(1000, false); }, {0x53, 0, 0, 0, 0, 0, 0, 0x03, 0xE8, 0}, Direction::None, 0, 120000},
      {"ReserveTrack address", [](auto& d) { d.ReserveTrack(0x12345678, true); }, {0x53, 1, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0}, Direction::None, 0, 120000},
      {"Read10", [&](auto& d) { d.Read10(0x12345, 1, buffer); }, {0x28, 0, 0, 1, 0x23, 0x45, 0, 0, 1, 0}, Direction::In, 804, 120000},
      {"ReadCD", [&](auto& d) { d.ReadCD(-150, 2, 0xF8, 1, buffer); }, {0xBE, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 2, 0xF8, 1, 0}, Direction::In, 804, 120000},
      // The track number is binary.
      {"ReadSubChannel", [&](auto& d) { d.ReadSubChannel(3, 12, std::span(buffer).first(24)); }, {0x42, 0, 0x40, 3, 0, 0, 12, 0, 24, 0}, Direction::In, 24, 120000},
      {"SendOPC", [](auto& d) { d.SendOPC(); }, {0x54, 1, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::None, 0, 150000},
      {"ReadDVDStructure", [&](auto& d) { d.ReadDVDStructure(0, 1, 0x0E, std::span(buffer).first(36)); }, {0xAD, 0, 0, 0, 0, 0, 1, 0x0E, 0, 36, 0, 0}, Direction::In, 36, 120000},
      {"SendDVDStructure", [&](auto& d) { d.SendDVDStructure(4, std::span(sector).first(8)); }, {0xBF, 0, 0, 0, 0, 0, 0, 4, 0, 8, 0, 0}, Direction::Out, 8, 120000},
      {"Inquiry", [](auto& d) { InquiryData i; d.Inquiry(i); }, {0x12, 0, 0, 0, 56, 0}, Direction::In, 56, 120000},
      {"LockMedium", [](auto& d) { d.LockMedium(true); }, {0x1E, 0, 0, 0, 1, 0}, Direction::None, 0, 120000},
      {"Write10", [&](auto& d) { d.Write10(100, 1, sector); }, {0x2A, 0, 0, 0, 0, 100, 0, 0, 1, 0}, Direction::Out, 2048, 120000},
      {"Write12", [&](auto& d) { d.Write12(100, 1, sector, true, true); }, {0xAA, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0xC0, 0}, Direction::Out, 2048, 120000},
      {"SendCueSheet", [&](auto& d) { d.SendCueSheet(cue); }, {0x5D, 0, 0, 0, 0, 0, 0, 0, 16, 0}, Direction::Out, 16, 120000},
      {"Rewind", [](auto& d) { d.Rewind(); }, {0x01, 0, 0, 0, 0, 0}, Direction::None, 0, 120000},
      {"FormatUnit", [](auto& d) { FormatList l; l.blocks = 0x00010203; l.formatType = 0x98; l.typeParameter = 0x000800; d.FormatUnit(l); },
       {0x04, 0x11, 0, 0, 0, 0}, Direction::Out, 12, 120000, {0, 0x82, 0, 8, 0, 1, 2, 3, 0x98, 0, 8, 0}},
      {"GetEventStatusNotification", [&](auto& d) { d.GetEventStatusNotification(0x10, std::span(buffer).first(8)); }, {0x4A, 1, 0, 0, 0x10, 0, 0, 0, 8, 0}, Direction::In, 8, 120000},
      {"GetFeature", [&](auto& d) { d.GetFeature(0x0041, std::span(buffer).first(16)); }, {0x46, 2, 0, 0x41, 0, 0, 0, 0, 16, 0}, Direction::In, 16, 120000},
      {"ModeSense10 defaults", [&](auto& d) { d.ModeSense10(0x2A, std::span(buffer).first(44), true); }, {0x5A, 0, 0xAA, 0, 0, 0, 0, 0, 44, 0}, Direction::In, 44, 120000},
      {"ModeSelect10", [&](auto& d) { d.ModeSelect10(std::span(sector).first(20)); }, {0x55, 0x10, 0, 0, 0, 0, 0, 0, 20, 0}, Direction::Out, 20, 120000},
      {"GetPerformance", [&](auto& d) { d.GetPerformance(3, 0, std::span(buffer).first(520)); }, {0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 32, 3, 0}, Direction::In, 520, 120000},
      // 0 and -1 both ask for the maximum.
      {"SetCDSpeed maximum", [](auto& d) { d.SetCDSpeed(0, 0); }, {0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, Direction::None, 0, 120000},
      {"SetCDSpeed -1", [](auto& d) { d.SetCDSpeed(0xFFFFFFFF, 1764); }, {0xBB, 0, 0xFF, 0xFF, 0x06, 0xE4, 0, 0, 0, 0, 0, 0}, Direction::None, 0, 120000},
      {"SetRegionalCode", [](auto& d) { d.SetRegionalCode(2); }, {0xA3, 0, 0, 0, 0, 0, 0, 0, 0, 8, 6, 0}, Direction::Out, 8, 120000, {0, 6, 0, 0, 0xFD, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    // What the call returns is ignored: only the request is under test, and no reply has been
    // scripted for it.
    c.call(*drive.device);
    // Has to be an ASSERT, since front() on an empty vector is undefined. It also ends the whole
    // test, so the rows after a call that sent nothing are not run.
    ASSERT_FALSE(drive.state->sent.empty()) << c.name;
    const auto& sent = drive.state->sent.front();
    // Compared as hex text, so that a mismatch prints readable bytes.
    EXPECT_EQ(testing::ScriptedDrive::Hex(sent.cdb), testing::ScriptedDrive::Hex(c.cdb)) << c.name;
    EXPECT_EQ(sent.direction, c.direction) << c.name;
    EXPECT_EQ(sent.length, c.length) << c.name;
    EXPECT_EQ(sent.timeout.count(), c.transportTimeoutMs) << c.name;
    if (!c.out.empty()) {
      EXPECT_EQ(sent.out, c.out) << c.name;
    }
  }
}

// Byte 1 of CLOSE TRACK/SESSION carries the immediate bit. The table above expects 1 there for the
// default identity; this product must get 0, so that the command returns only when the close is
// done.
TEST(PhysicalDeviceCommands, ImmediateCloseQuirk) {
  ScriptedDevice drive("        ", "CDRW321040X");
  drive.device->CloseTrackSession(0);
  EXPECT_EQ(drive.state->sent.at(0).cdb[1], 0);
}

// Quirks are looked up by exact identity, and a trailing blank counts: "DVD-RW  DVR-104 " polls
// and the same text without the blank does not, while "CDRW321040X" loses the immediate close and
// the same text with a blank keeps it. The vendor matters too: the product of the TDK row also
// stands in a row without a vendor, and only the TDK one sets pollBeforeWaitingB.
TEST(PhysicalDeviceCommands, QuirksFromTheIdentity) {
  struct Case {
    const char* vendor;
    const char* product;
    bool immediate, pollA, pollB;
  };
  const Case cases[] = {
      {"PIONEER ", "DVD-RW  DVR-104 ", true, true, false},
      {"PIONEER ", "DVD-RW  DVR-K12D", true, true, false},
      {"PIONEER ", "DVD-RW  DVR-104", true, false, false},  // compared whole
      {"", "CDRW321040X", false, false, false},
      {"", "CDRW321040X ", true, false, false},
      {"MATSHITA", "UJDA775 DVD/CDRW", true, false, true},
      {"TDK     ", "CDRW321040X", false, false, true},
      {"VENDOR  ", "PRODUCT", true, false, false},
  };
  for (const auto& c : cases) {
    DeviceIdentity id;
    // The text is copied without its terminating zero, because identity fields are fixed in width:
    // "DVD-RW  DVR-K12D" has 16 characters, the full width of an INQUIRY product field.
    std::copy_n(c.vendor, std::strlen(c.vendor), id.vendor.begin());
    std::copy_n(c.product, std::strlen(c.product), id.product.begin());
    // Called on the class with a bare identity, so no drive has to be scripted here.
    const auto q = PhysicalDevice::QuirksOf(id);
    EXPECT_EQ(q.immediateClose, c.immediate) << c.product;
    EXPECT_EQ(q.pollBeforeWaitingA, c.pollA) << c.product;
    EXPECT_EQ(q.pollBeforeWaitingB, c.pollB) << c.product;
  }
}

TEST(PhysicalDeviceCommands, FailureWritesOneLogLineWithTheSense) {
  ScriptedDevice drive;
  // One entry answers one command. The first TestUnitReady gets 02/3A/01, the second finds nothing
  // scripted and succeeds.
  drive.state->script = {{{0x00}, Check(0x02, 0x3A, 0x01)}};
  drive.log.Logger().SetLevel(3);  // failure lines are written at level 3
  EXPECT_FALSE(drive.device->TestUnitReady(5s));
  // Exactly one line: neither opening the device nor a second report of the same failure may add
  // another at this level.
  EXPECT_EQ(drive.log.LineCount(), 1u);
  EXPECT_TRUE(drive.log.Has(
      u"PhysicalDevice(E: VENDOR   PRODUCT         )::TestUnitReady failed : 02/3A/01"));
  EXPECT_EQ(SenseToResultCode(drive.device->GetSenseCode()), 354);
  EXPECT_EQ(drive.device->GetLastCommandStatus().completion, CommandStatus::kFailed);
  // SCSI status 2 is CHECK CONDITION, the status that tells the host there is sense to look at.
  EXPECT_EQ(drive.device->GetLastCommandStatus().scsiStatus, 2);

  // The next good command leaves no sense behind.
  EXPECT_TRUE(drive.device->TestUnitReady(5s));
  EXPECT_EQ(drive.device->GetSenseCode(), SenseCode{});
  EXPECT_EQ(drive.device->GetLastCommandStatus().completion, CommandStatus::kDone);
}

// When the transport fails there is no sense from the drive, so the device has to supply its own.
// It uses key 0B with 08/00, or 08/01 for a timeout, which keeps the two apart as results 221 and
// 222. Without it a caller would find an empty sense code after a failed command.
TEST(PhysicalDeviceCommands, TransportErrorsNeverLookLikeSuccessOrNoSense) {
  using T = platform::scsi::Reply::Transport;
  struct Case {
    T transport;
    uint8_t ascq;
  };
  for (const auto& c : {Case{T::Refused, 0}, Case{T::SystemError, 0}, Case{T::HostError, 0},
                        Case{T::DriverError, 0}, Case{T::Timeout, 1}}) {
    ScriptedDevice drive;
    // Starts from a good answer with data and spoils only the transport field, so a device that
    // looked at the status or the data first would take the command for a success.
    Answer answer = Good({1, 2, 3});
    answer.transport = c.transport;
    drive.state->script = {{{0x25}, answer}};
    Capacity capacity;
    EXPECT_FALSE(drive.device->ReadCapacity(capacity));
    EXPECT_EQ(drive.device->GetSenseCode(), (SenseCode{0x0B, 0x08, c.ascq}));
    EXPECT_EQ(SenseToResultCode(drive.device->GetSenseCode()), c.ascq ? 222 : 221);
    EXPECT_EQ(drive.device->GetLastCommandStatus().completion, CommandStatus::kFailed);
  }
}

// Descriptor sense (72h) has the key, ASC and ASCQ in bytes 1 to 3, fixed sense (70h) has them in
// bytes 2, 12 and 13. Converting on arrival lets readers of GetSenseBuffer rely on the fixed
// offsets.
TEST(PhysicalDeviceCommands, DescriptorSenseIsKeptInFixedForm) {
  ScriptedDevice drive;
  Answer answer = Check(0, 0, 0);
  // Replaces the fixed sense made by Check with an 8-byte descriptor header for 05/24/00 and no
  // descriptors after it.
  answer.sense = {0x72, 0x05, 0x24, 0x00, 0, 0, 0, 0};
  drive.state->script = {{{0x00}, answer}};
  EXPECT_FALSE(drive.device->TestUnitReady(5s));
  EXPECT_EQ(drive.device->GetSenseBuffer()[0], 0x70);
  EXPECT_EQ(drive.device->GetSenseCode(), (SenseCode{0x05, 0x24, 0x00}));
}

TEST(PhysicalDeviceCommands, CloseAfterCommandReopensForEachCommand) {
  ScriptedDevice drive;
  EXPECT_TRUE(drive.device->IsOpen());
  drive.device->SetCloseAfterCommand(true);
  // Turning the mode on closes the handle at once, without waiting for a command.
  EXPECT_FALSE(drive.device->IsOpen());
  EXPECT_TRUE(drive.device->TestUnitReady(5s));
  EXPECT_FALSE(drive.device->IsOpen());
  EXPECT_TRUE(drive.device->TestUnitReady(5s));
  // Three opens: one when the device was created and one for each of the two commands since.
  EXPECT_EQ(drive.state->opens, 3);
  drive.device->SetCloseAfterCommand(false);
  EXPECT_TRUE(drive.device->TestUnitReady(5s));
  EXPECT_TRUE(drive.device->IsOpen());

  // A drive that cannot be opened again fails its command as a transport error.
  drive.device->SetCloseAfterCommand(true);
  drive.state->opensRefused = true;
  EXPECT_FALSE(drive.device->TestUnitReady(5s));
  EXPECT_EQ(drive.device->GetSenseCode(), (SenseCode{0x0B, 0x08, 0x00}));
}

// Replies arrive with the high byte first. The bytes of a field are given different values where
// possible, so that a missing or doubled swap changes the result.
TEST(PhysicalDeviceReplies, FieldsInHostOrder) {
  ScriptedDevice drive;
  Bytes disc(56);
  // The length does not count its own two bytes: 56 - 2 = 54. The track reply below follows the
  // same rule with 38 - 2 = 36.
  disc[1] = 54;
  disc[2] = 0x1E;  // erasable, last session complete, disc empty... status 2
  // The session count is split: its low byte is byte 4 and its high byte is byte 9, so 3 and 1
  // must come back as 0x0103, or 259.
  disc[4] = 3;
  disc[9] = 1;
  // 4F 3B 4A is 79:59:74 as minutes, seconds and frames.
  disc[16] = 0x00, disc[17] = 0x4F, disc[18] = 0x3B, disc[19] = 0x4A;
  Bytes track(38);
  track[1] = 36;
  track[8] = 0x00, track[9] = 0x01, track[10] = 0x02, track[11] = 0x03;
  // The lowest byte of the last recorded address, which fills bytes 28 to 31.
  track[31] = 0x99;
  drive.state->script = {{{0x51}, Good(disc)},
                         {{0x52}, Good(track)},
                         {{0x5C}, Good({0, 10, 0, 0, 0, 0, 0x10, 0, 0, 0, 0x08, 0})},
                         {{0x25}, Good({0, 0x05, 0x4F, 0xFF, 0, 0, 0x08, 0})}};
  DiscStatusBlock block;
  ASSERT_TRUE(drive.device->ReadDiscInformation(block));
  EXPECT_EQ(block.dataLength, 54);
  EXPECT_EQ(block.Sessions(), 0x0103);
  EXPECT_EQ(block.lastSessionLeadInStart, 0x004F3B4Au);
  EXPECT_TRUE(block.Erasable());
  TrackInformation info;
  ASSERT_TRUE(drive.device->ReadTrackInformation(1, info, 1));
  EXPECT_EQ(info.trackStart, 0x00010203u);
  EXPECT_EQ(info.lastRecordedAddress, 0x99u);
  BufferCapacity buffer;
  ASSERT_TRUE(drive.device->ReadBufferCapacity(buffer));
  EXPECT_EQ(buffer.bufferLength, 0x1000u);
  EXPECT_EQ(buffer.blankLength, 0x800u);
  Capacity capacity;
  ASSERT_TRUE(drive.device->ReadCapacity(capacity));
  // The address of the last block, not a count: 0x054FFF is 348159, so the medium has 348160
  // blocks.
  EXPECT_EQ(capacity.lastBlock, 0x054FFFu);
  EXPECT_EQ(capacity.blockLength, 2048u);
}

// A READ FORMAT CAPACITIES reply: the current descriptor and formattable ones.
Bytes FormatCapacities(uint8_t listLength, uint32_t blocks, uint8_t type,
                       std::vector<std::pair<uint32_t, uint8_t>> formats) {
  // A 4-byte header whose last byte is the list length, then the 8-byte current descriptor: block
  // count, type and a block length of 00 08 00, or 2048. The list length is the caller's and is
  // not worked out from `formats`, so a test can make it disagree with what follows.
  Bytes reply = {0,
                 0,
                 0,
                 listLength,
                 uint8_t(blocks >> 24),
                 uint8_t(blocks >> 16),
                 uint8_t(blocks >> 8),
                 uint8_t(blocks),
                 type,
                 0,
                 0x08,
                 0};
  for (const auto& [count, formatType] : formats) {
    // The format type sits in the upper six bits of its byte, hence the shift: 26h becomes 98h,
    // the same byte the FormatUnit row sends.
    reply.insert(reply.end(), {uint8_t(count >> 24), uint8_t(count >> 16), uint8_t(count >> 8),
                               uint8_t(count), uint8_t(formatType << 2), 0, 0x08, 0});
  }
  return reply;
}

// An unformatted medium (type 1) reports its current descriptor. For a formatted one (type 2) the
// count comes from a formattable descriptor of type 00h or 26h, as long as it lies within the list
// and is not zero; otherwise the current count stands. The reported type remains that of the
// current descriptor in either case.
TEST(PhysicalDeviceReplies, FormatCapacity) {
  struct Case {
    const char* name;
    Bytes reply;
    uint32_t blocks;
    uint8_t type;
  };
  // A list length of 8 covers the current descriptor alone, and each formattable one adds 8. In
  // the full format row, 24 covers two of them: the 10h entry with 5 blocks is passed over and the
  // 00h entry gives 2000. In the last row 250 is claimed, but only 20 bytes come.
  const Case cases[] = {
      {"unformatted", FormatCapacities(16, 1000, 1, {{2000, 0x00}}), 1000, 1},
      {"formatted: full format", FormatCapacities(24, 1000, 2, {{5, 0x10}, {2000, 0x00}}), 2000, 2},
      {"formatted: 26h", FormatCapacities(16, 1000, 2, {{3000, 0x26}}), 3000, 2},
      {"formatted: zero count", FormatCapacities(16, 1000, 2, {{0, 0x00}}), 1000, 2},
      {"outside the list length", FormatCapacities(8, 1000, 2, {{2000, 0x00}}), 1000, 2},
      // The list claims more descriptors than came.
      {"list longer than the reply", FormatCapacities(250, 1000, 2, {{5, 0x10}}), 1000, 2},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    drive.state->script = {{{0x23}, Good(c.reply)}};
    FormatCapacity capacity;
    ASSERT_TRUE(drive.device->GetFormatCapacity(capacity)) << c.name;
    EXPECT_EQ(capacity.blocks, c.blocks) << c.name;
    EXPECT_EQ(capacity.descriptorType, c.type) << c.name;
    EXPECT_EQ(capacity.blockLength, 2048u) << c.name;
  }
}

// Callers walk these replies by their length field, so a field that claims too much would lead
// them into bytes the drive never sent. The device rewrites it in the caller's buffer to match
// what came.
TEST(PhysicalDeviceReplies, LengthFieldsAreCutToWhatCame) {
  ScriptedDevice drive;
  // A TOC that claims 0xFFFE bytes but sends 20, into a buffer with old contents.
  Bytes toc = {0xFF, 0xFE, 1, 1};
  toc.resize(20, 0x11);
  drive.state->script = {{{0x43}, Good(toc)}};
  // Filled with AA so that bytes left over from before the call can be told from cleared ones.
  std::vector<uint8_t> buffer(kFullTocSize, 0xAA);
  ASSERT_TRUE(drive.device->ReadTOC(0, buffer, 0, false, 0));
  // 20 bytes came and the field does not count its own two, so FF FE becomes 00 12, which is 18.
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[1], 18);
  // What lies behind the reply has to be cleared as well, or old entries could be read as tracks.
  EXPECT_TRUE(std::all_of(buffer.begin() + 20, buffer.end(), [](uint8_t b) { return b == 0; }));

  // Sub-channel data length sits at bytes 2-3.
  drive.state->script = {{{0x42}, Good({0, 0x15, 0x12, 0x34, 9, 9})}};
  std::array<uint8_t, 24> sub{};
  ASSERT_TRUE(drive.device->ReadSubChannel(2, 0, sub));
  // Here the header is 4 bytes and is not counted: 6 bytes came, so 12 34 becomes 00 02.
  EXPECT_EQ(sub[2], 0);
  EXPECT_EQ(sub[3], 2);
}

// A good status is not enough: the feature descriptor starts at byte 8, behind the header, and its
// code must be the one asked for. The data length leaves out its own 4 bytes, so 12 means all 16
// bytes and 4 means a bare header. The short reply claims 40 but ends with the header, and must be
// treated like one that lists no feature.
TEST(PhysicalDeviceReplies, GetFeatureChecksWhatCame) {
  struct Case {
    const char* name;
    Answer answer;
    bool ok;
    // The log line expected for the failure; null where the call succeeds and the log is not
    // looked at.
    const char16_t* line;
  };
  const Case cases[] = {
      {"the feature", Good({0, 0, 0, 12, 0, 0, 0, 0x0A, 0, 0x41, 3, 4, 0, 0, 0, 0}), true, nullptr},
      {"another feature", Good({0, 0, 0, 12, 0, 0, 0, 0x0A, 0, 0x40, 3, 4, 0, 0, 0, 0}), false,
       u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetFeature failed : invalid feature code. "
       u"0041 expected, but 0040 found."},
      {"no feature", Good({0, 0, 0, 4, 0, 0, 0, 0x0A}), false,
       u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetFeature failed : no feature 0041"},
      // Claims a descriptor that never came.
      {"short reply", Good({0, 0, 0, 40, 0, 0, 0, 0x0A}), false,
       u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetFeature failed : no feature 0041"},
      {"failed", Check(5, 0x24, 0), false,
       u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetFeature failed : GetConfiguration "
       u"failure"},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    // The script also names the feature number, 00 41, so the answer belongs to a request for that
    // feature and not to just any GET CONFIGURATION.
    drive.state->script = {{{0x46, 2, 0, 0x41}, c.answer}};
    std::array<uint8_t, 16> reply{};
    EXPECT_EQ(drive.device->GetFeature(0x0041, reply), c.ok) << c.name;
    if (c.line) {
      EXPECT_TRUE(drive.log.Has(c.line)) << c.name;
    }
  }
}

// In the buffer an 8-byte header comes before the page, while the caller's page starts at the page
// code, so page[2] is byte 10 of the buffer. The amount sent follows the page length: 8 for the
// header, 2 for the page's first bytes and 50 make 60, although 64 were sensed.
TEST(PhysicalDeviceModePages, SetWriteParamsSendsThePageBehindTheSensedHeader) {
  ScriptedDevice drive;
  Bytes sensed(64, 0);
  sensed[1] = 62;  // mode data length, reserved in MODE SELECT
  sensed[8] = 0x05;
  sensed[9] = 0x32;  // page length 50: 60 bytes go out
  sensed[10] = 0x41;
  drive.state->script = {{{0x5A, 0, 0x05}, Good(sensed)}, {{0x55, 0x10}, Good()}};
  WriteParametersPage page{};
  ASSERT_TRUE(drive.device->GetWriteParams(page));
  EXPECT_EQ(page[0], 0x05);
  EXPECT_EQ(page[2], 0x41);
  page[0] = 0x99;  // bytes 0-1 of the page are the drive's
  page[2] = 0x02;
  // Byte 55 of the page would be byte 63 of the buffer, beyond the 60 that go out, so it must not
  // lengthen the command.
  page[55] = 0x77;
  ASSERT_TRUE(drive.device->SetWriteParams(page));
  // Entry 0 is the MODE SENSE of GetWriteParams. That entry 1 is already the MODE SELECT shows
  // that SetWriteParams does not sense the page again.
  const auto& out = drive.state->sent.at(1);
  ASSERT_EQ(out.out.size(), 60u);
  EXPECT_EQ(out.cdb[8], 60);
  EXPECT_EQ(out.out[0], 0);
  EXPECT_EQ(out.out[1], 0);
  // Still the drive's page code, not the 99h put into the page above, while the change to byte 2
  // does go through.
  EXPECT_EQ(out.out[8], 0x05);
  EXPECT_EQ(out.out[10], 0x02);

  // A page length beyond the buffer is cut to the buffer.
  sensed[9] = 0xFF;
  drive.state->script = {{{0x5A, 0, 0x01}, Good(Bytes(sensed.begin(), sensed.begin() + 20))},
                         {{0x55}, Check(5, 0x26, 0)}};
  ErrorRecoveryPage recovery{};
  ASSERT_TRUE(drive.device->GetErrorRecoveryParams(recovery));
  EXPECT_FALSE(drive.device->SetErrorRecoveryParams(recovery));
  // The refused command was still recorded, so its size can be checked even though the call
  // failed.
  EXPECT_EQ(drive.state->sent.back().out.size(), 20u);
  EXPECT_TRUE(drive.log.Has(
      u"PhysicalDevice(E: VENDOR   PRODUCT         )::SetErrorRecoveryParams failed : error "
      u"writing 01 page"));
}

// Two failures are told apart. A drive that refuses the page is given a default one and the call
// succeeds; a drive that answers with a different page makes the call fail, since its bytes cannot
// be read as capabilities.
TEST(PhysicalDeviceCapabilitiesPage, DefaultsWhenTheDriveHasNoPage) {
  ScriptedDevice drive;
  drive.state->script = {{{0x5A, 0, 0x2A}, Check(5, 0x24, 0)}};
  CapabilitiesPage page;
  ASSERT_TRUE(drive.device->GetCDDVDCapabilities(page));
  DeviceCapabilities caps;
  caps.page = page;
  namespace C = Capability;
  // The defaults let reading and audio extraction go ahead; the list after this one holds what
  // must not be assumed, writing CD-R among it.
  for (const auto id :
       {C::ReadCDR, C::ReadCDRW, C::ReadDVD, C::ReadDVDR, C::ReadDVDRAM, C::LockMedia,
        C::CDDACommands, C::CDDAStreamIsAccurate, C::C2Pointers, C::ISRCRead, C::UPCRead,
        C::Mode2Form1Read, C::Mode2Form2Read, C::MultiSession}) {
    EXPECT_EQ(caps.Query(id), true) << std::hex << id;
  }
  for (const auto id :
       {C::WriteCDR, C::UnderrunProtection, C::BarcodeRead, C::AnalogAudioPlayback}) {
    EXPECT_EQ(caps.Query(id), false) << std::hex << id;
  }
  // FFFF is also what SetCDSpeed sends to ask for the maximum, and 176 kB/s is single CD speed.
  EXPECT_EQ(page.maxReadSpeed, 0xFFFF);
  EXPECT_EQ(page.currentReadSpeed, 176);

  // 44 bytes are the 8-byte header and a 36-byte page. The page code at byte 8 is 05 although 2A
  // was asked for, so the length is right and only the code can give the reply away.
  Bytes wrong(44);
  wrong[8] = 0x05;
  drive.state->script = {{{0x5A, 0, 0x2A}, Good(wrong)}};
  EXPECT_FALSE(drive.device->GetCDDVDCapabilities(page));
  EXPECT_TRUE(drive.log.Has(
      u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetCDDVDCapabilities failed : invalid page "
      u"code"));
}

}  // namespace
}  // namespace DrvLib
