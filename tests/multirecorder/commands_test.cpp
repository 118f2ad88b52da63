/*
 * Pins down the exact bytes the command layer sends and what it makes of the replies. The tests up
 * to the OnRecorder fixture compare builders and parsers with literals and need no drive. From the
 * fixture on, commands travel through a ScsiDevice to simulated recorders: a drive is added, the
 * device enumerates, one entry is selected, and then commands reach it. Results are read from the
 * returned outcome and sense, from the records kept in DeviceCommands, and from the fields and
 * transfer buffer of the ScsiDevice.
 */
#include "multirecorder/commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "simulated_recorders.h"

namespace multirecorder {
namespace {

// Cuts the block to its stated length, so comparing with a literal checks the length of the
// command as well as its contents.
std::vector<uint8_t> Bytes(const Cdb& cdb) {
  return {cdb.bytes.begin(), cdb.bytes.begin() + cdb.length};
}

TEST(CommandBlocks, AreLaidOutByteForByte) {
  using V = std::vector<uint8_t>;
  EXPECT_EQ(Bytes(cdb::TestUnitReady()), (V{0x00, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::RezeroUnit()), (V{0x01, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::FormatUnit(0x11)), (V{0x04, 0x11, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::AllowMediumRemoval()), (V{0x1E, 0, 0, 0, 0, 0}));
  // The feature number is split over bytes 2 and 3 and the reply length over bytes 7 and 8, high
  // byte first. The 0x02 in byte 1 asks for that one feature alone.
  EXPECT_EQ(Bytes(cdb::GetConfiguration(0x0107, 114)),
            (V{0x46, 0x02, 0x01, 0x07, 0, 0, 0, 0, 114, 0}));
  EXPECT_EQ(Bytes(cdb::ReadDiscInformation(0x0140)), (V{0x51, 0, 0, 0, 0, 0, 0, 0x01, 0x40, 0}));
  EXPECT_EQ(Bytes(cdb::ModeSelect10(0x013A)), (V{0x55, 0x10, 0, 0, 0, 0, 0, 0x01, 0x3A, 0}));
  // 512 is 0x0200, so the length shows as 2 in byte 7 and 0 in byte 8.
  EXPECT_EQ(Bytes(cdb::ModeSense10(0x05, false, 512)), (V{0x5A, 0, 0x05, 0, 0, 0, 0, 2, 0, 0}));
  // 0x10 asks for an immediate return. The low bits choose the extent, so the quick form further
  // down adds 1 and gives 0x11.
  EXPECT_EQ(Bytes(cdb::Blank(false)), (V{0xA1, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The flag sets the immediate bit in byte 1, the function goes to byte 2 and the track or
  // session number to bytes 4 and 5.
  EXPECT_EQ(Bytes(cdb::CloseTrackSession(true, 1, 0x0102)), (V{0x5B, 1, 1, 0, 1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::Write10(0x00012345, 32)), (V{0x2A, 0, 0x00, 0x01, 0x23, 0x45, 0, 0, 32, 0}));
  EXPECT_EQ(Bytes(cdb::Inquiry()), (V{0x12, 0, 0, 0, 64, 0}));
  // The first flag is the immediate bit of byte 1, the second chooses the direction: 0x02 in byte
  // 4 ejects and 0x03 loads.
  EXPECT_EQ(Bytes(cdb::StartStopUnit(true, false)), (V{0x1B, 1, 0, 0, 0x02, 0}));
  EXPECT_EQ(Bytes(cdb::StartStopUnit(false, true)), (V{0x1B, 0, 0, 0, 0x03, 0}));
  EXPECT_EQ(Bytes(cdb::SynchronizeCache(true)), (V{0x35, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::ReadAtip()), (V{0x43, 0x02, 0x04, 0, 0, 0, 0, 0, 30, 0}));
  EXPECT_EQ(Bytes(cdb::ReadTrackInformation(3)), (V{0x52, 0x01, 0, 0, 0, 3, 0, 0, 38, 0}));
  EXPECT_EQ(Bytes(cdb::ReserveTrack(0x01020304)), (V{0x53, 0, 0, 0, 0, 1, 2, 3, 4, 0}));
  // 0xAA is page 0x2A with page control 10b in the top two bits, which asks for the default values
  // instead of the current ones.
  EXPECT_EQ(Bytes(cdb::ModeSense10(0x2A, true, 128)), (V{0x5A, 0, 0xAA, 0, 0, 0, 0, 0, 128, 0}));
  EXPECT_EQ(Bytes(cdb::CloseTrackSession(false, 2, 0x00FF)),
            (V{0x5B, 0, 2, 0, 0x00, 0xFF, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(cdb::ReadBufferCapacity()), (V{0x5C, 0, 0, 0, 0, 0, 0, 0, 32, 0}));
  EXPECT_EQ(Bytes(cdb::Blank(true)), (V{0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 28 is the size of the performance descriptor that goes with the command, which the descriptor
  // test below spells out byte by byte.
  EXPECT_EQ(Bytes(cdb::SetStreaming(28)), (V{0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0}));
  EXPECT_EQ(Bytes(cdb::SendDvdStructure(0x0F, 22)), (V{0xBF, 0, 0, 0, 0, 0, 0, 0x0F, 0, 22, 0, 0}));
}

TEST(CommandBlocks, SetCdSpeedSendsZeroAsTheMaximum) {
  using V = std::vector<uint8_t>;
  // A rate of 0 must not go out as 0. It becomes 0xFFFF in both fields, which the drive takes as
  // its highest speed.
  EXPECT_EQ(Bytes(cdb::SetCdSpeed(0, 0)), (V{0xBB, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
  // Other rates are sent as given, read speed first: 1385 is 0x0569 and 2770 is 0x0AD2.
  EXPECT_EQ(Bytes(cdb::SetCdSpeed(1385, 2770)),
            (V{0xBB, 1, 0x05, 0x69, 0x0A, 0xD2, 0, 0, 0, 0, 0, 0}));
}

// The first two bytes are a length that leaves itself out: 0x0014 is 20, six zero bytes and 14
// digits. The whole is therefore 22 bytes, the length passed to SendDvdStructure above.
// Single-digit parts are padded, so 8, 5, 9 becomes 080509.
TEST(Timestamp, IsTheUtcTimeAsFourteenDigits) {
  const auto stamp = MakeTimestamp({2026, 12, 30, 8, 5, 9});
  const auto* bytes = reinterpret_cast<const uint8_t*>(&stamp);
  EXPECT_EQ(bytes[0], 0x00);
  EXPECT_EQ(bytes[1], 0x14);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(std::string(stamp.digits.begin(), stamp.digits.end()), "20261230080509");
}

// After the flags and a start address of 0 come the end address, then a size and a time for
// reading and the same for writing. 5540 is 0x15A4 and 11080 is 0x2B48, and each time is 0x03E8,
// that is 1000 milliseconds, which makes the sizes rates per second.
TEST(PerformanceDescriptor, CarriesTheEndAndBothRatesPerSecond) {
  const auto d = MakePerformanceDescriptor(0x00123456, 5540, 11080);
  const auto* b = reinterpret_cast<const uint8_t*>(&d);
  const std::vector<uint8_t> expected = {0,    0,    0,    0,    0,    0,    0,    0,   0x00, 0x12,
                                         0x34, 0x56, 0,    0,    0x15, 0xA4, 0,    0,   0x03, 0xE8,
                                         0,    0,    0x2B, 0x48, 0,    0,    0x03, 0xE8};
  EXPECT_EQ(std::vector<uint8_t>(b, b + sizeof d), expected);
}

// A MODE SENSE (10) reply: the 8-byte header announcing `descriptors` bytes of block
// descriptors, then a page of `pageLength` bytes after its two header bytes.
std::vector<uint8_t> ModeReply(uint16_t descriptors, uint8_t page, uint8_t pageLength,
                               size_t size) {
  std::vector<uint8_t> reply(size, 0);
  // Bytes 6 and 7 are written without a check, so size must be at least 8.
  reply[6] = static_cast<uint8_t>(descriptors >> 8);
  reply[7] = static_cast<uint8_t>(descriptors);
  // With descriptors of 0xFFF0 the sum is 65529, past a reply of 128, so the header keeps its
  // claim and no page is written. The sum is done in unsigned int and does not wrap at 16 bits.
  if (8u + descriptors + 1 < size) {
    reply[8 + descriptors] = page;
    reply[8 + descriptors + 1] = pageLength;
  }
  return reply;
}

TEST(LocateModePage, FollowsTheBlockDescriptorsAndStaysInsideTheReply) {
  auto at8 = LocateModePage(ModeReply(0, 0x05, 0x32, 128), 0x05);
  ASSERT_TRUE(at8);
  EXPECT_EQ(at8->offset, 8u);
  // The length found counts the two header bytes of the page, which its own length byte leaves
  // out: 0x32 + 2 = 0x34.
  EXPECT_EQ(at8->length, 0x34u);
  auto at16 = LocateModePage(ModeReply(8, 0x05, 0x32, 128), 0x05);
  ASSERT_TRUE(at16);
  EXPECT_EQ(at16->offset, 16u);
  // A page that claims 255 bytes in a reply of 72 ends with the reply.
  auto claimed = LocateModePage(ModeReply(0, 0x2A, 255, 72), 0x2A);
  ASSERT_TRUE(claimed);
  // The page would be 257 bytes from offset 8. It is cut to 64 so that a caller copying offset
  // plus length stays inside the reply.
  EXPECT_EQ(claimed->offset + claimed->length, 72u);
  // Descriptors that run past the reply, another page, or too short a reply: no page.
  EXPECT_FALSE(LocateModePage(ModeReply(0xFFF0, 0x05, 0x32, 128), 0x05));
  EXPECT_FALSE(LocateModePage(ModeReply(0, 0x2A, 0x32, 128), 0x05));
  // Built directly because ModeReply writes bytes 6 and 7, which a reply of six bytes does not
  // have.
  EXPECT_FALSE(LocateModePage(std::vector<uint8_t>(6, 0), 0x05));
}

TEST(WriteParameters, ShapeThePageByMedium) {
  // DVD+R: packets only when a further session follows.
  auto open = BuildWriteParameters(false, true, true, true, Medium::DvdPlusR, 0x32);
  // In byte 3 of the page, 0x20 marks fixed packets, the top two bits tell whether a next session
  // may follow, and the low nibble is the track mode.
  EXPECT_EQ(open.trackMode & 0x20, 0x20);
  EXPECT_EQ(open.packetSize.value(), 16u);
  auto closed = BuildWriteParameters(false, true, true, false, Medium::DvdPlusR, 0x32);
  EXPECT_EQ(closed.trackMode & 0x20, 0);
  EXPECT_EQ(closed.packetSize.value(), 0u);
  EXPECT_EQ(closed.linkSize, 0);
  EXPECT_EQ(closed.writeType & 0x0F, 2);
  // A test write keeps multisession 11b and sets its bit.
  auto test = BuildWriteParameters(true, true, true, false, Medium::CdR, 0x32);
  EXPECT_EQ(test.trackMode & 0xC0, 0xC0);
  EXPECT_EQ(test.writeType & 0x10, 0x10);
  EXPECT_EQ(test.writeType & 0x0F, 1);  // track at once
  // DVD-R: incremental, fixed packets of 16, link size 16.
  auto dvdr = BuildWriteParameters(false, true, true, false, Medium::DvdR, 0x32);
  EXPECT_EQ(dvdr.writeType & 0x0F, 0);
  // The next-session bits are set although multisession is false here: for a DVD-R the medium
  // decides, not the argument.
  EXPECT_EQ(dvdr.trackMode, 0xC0 | 0x20 | 5);
  EXPECT_EQ(dvdr.linkSize, 16);
  // 0x20 in byte 2 declares the link size valid. Without it the drive need not heed the 16 in the
  // link size field.
  EXPECT_EQ(dvdr.writeType & 0x20, 0x20);
  EXPECT_EQ(dvdr.dataBlockType, 8);
  EXPECT_EQ(dvdr.audioPauseLength.value(), 150u);
  // The drive's page length is kept, but never past the page.
  EXPECT_EQ(dvdr.pageLength, 0x32);
  // The page length leaves out the two header bytes, so the largest one allowed is the size of the
  // structure less 2.
  EXPECT_EQ(BuildWriteParameters(false, true, true, false, Medium::CdR, 255).pageLength,
            sizeof(ModePage05) - 2);
}

// Whole bytes are compared here, so a stray bit fails too. Write type 0x62 is 0x40 for underrun
// protection, 0x20 for a valid link size and 2 for session at once. Track mode 0xE4 is 0xC0 for a
// next session, 0x20 for fixed packets and 4 for a data track.
TEST(WriteParameters, WriteTypeTrackModeLinkAndPacketsOfEachDvd) {
  // Buffer-underrun protection asked for and offered, no test write.
  const struct {
    Medium medium;
    bool multisession;
    uint8_t writeType, trackMode, linkSize;  // bytes 2, 3 and 5
    uint32_t packetSize;
  } cases[] = {
      // The bare DVD-RW is incremental with neither packets nor a link size.
      {Medium::DvdRw, false, 0x40, 0x05, 0, 0},
      {Medium::DvdRw, true, 0x40, 0xC5, 0, 0},
      // Both recording modes of a DVD-RW: packets of 16 (not fixed), link 16, a next session.
      {Medium::DvdRwSequential, false, 0x60, 0xC5, 16, 16},
      {Medium::DvdRwRestrictedOverwrite, false, 0x60, 0xC5, 16, 16},
      {Medium::DvdR, false, 0x60, 0xE5, 16, 16},
      // DVD+RW: session at once, link 16, no packets.
      {Medium::DvdPlusRw, false, 0x62, 0x04, 16, 0},
      {Medium::DvdPlusRw, true, 0x62, 0xC4, 16, 0},
      // DVD+R: link 16 and fixed packets of 16 only when a further session follows.
      {Medium::DvdPlusR, true, 0x62, 0xE4, 16, 16},
      {Medium::DvdPlusR, false, 0x62, 0x04, 0, 0},
      // DVD+R DL: link size 0 but valid, no packets.
      {Medium::DvdPlusRDualLayer, false, 0x62, 0x04, 0, 0},
      {Medium::DvdPlusRDualLayer, true, 0x62, 0xC4, 0, 0},
  };
  for (const auto& c : cases) {
    const auto page = BuildWriteParameters(false, true, true, c.multisession, c.medium, 0x32);
    // Shown as a number in a failure message, which together with the multisession flag identifies
    // the row.
    const auto medium = static_cast<int>(c.medium);
    EXPECT_EQ(page.writeType, c.writeType) << medium << " " << c.multisession;
    EXPECT_EQ(page.trackMode, c.trackMode) << medium << " " << c.multisession;
    EXPECT_EQ(page.linkSize, c.linkSize) << medium << " " << c.multisession;
    EXPECT_EQ(page.packetSize.value(), c.packetSize) << medium << " " << c.multisession;
    EXPECT_EQ(page.dataBlockType, 8) << medium;
  }
}

// Bit 7 marks a recordable disc and bit 6 a rewritable one, so 0x80 is a CD-R, 0xC0 a CD-RW, and
// neither bit gives a CD-ROM.
TEST(MediumFromAtip, ReadsTheDiscTypeBits) {
  EXPECT_EQ(MediumFromAtip(0x00), Medium::CdRom);
  EXPECT_EQ(MediumFromAtip(0x80), Medium::CdR);
  EXPECT_EQ(MediumFromAtip(0xC0), Medium::CdRw);
}

// One simulated recorder, listed and selected.
class OnRecorder : public testing::SimulatedRecorders {
 protected:
  // Selects index 0, so it suits the first drive of a test; a further one has to be enumerated and
  // selected by hand. EXPECT is used because the ASSERT macros return without a value and cannot
  // stand in a function that returns a reference.
  DeviceCommands& Select(const std::string& type, const std::string& ini = {}) {
    AddDrive(type, ini);
    EXPECT_TRUE(device_.EnumerateDevices(false, ""));
    EXPECT_TRUE(device_.SelectDeviceByIndex(0));
    return commands_;
  }
  ScsiDevice device_;
  // Bound to device_, which must therefore be declared before it. Selecting another drive on
  // device_ also redirects these commands.
  DeviceCommands commands_{device_};
};

TEST_F(OnRecorder, TheMediumComesFromTheCurrentProfile) {
  const struct {
    const char* type;
    Medium medium;
  } cases[] = {
      {"cd-r", Medium::CdR},
      {"cd-rw", Medium::CdRw},
      {"dvd+r", Medium::DvdPlusR},
      {"dvd+rw", Medium::DvdPlusRw},
      {"dvd-r", Medium::DvdR},
      {"dvd-ram", Medium::DvdRam},
      {"dvd+r-dl", Medium::DvdPlusRDualLayer},
      {"bd-r", Medium::BdRSequential},
      {"none", Medium::Unknown},
      {"dvd-r-dl", Medium::Unknown},
  };
  for (const auto& c : cases) {
    ScsiDevice device;
    AddDrive(c.type);
    ASSERT_TRUE(device.EnumerateDevices(false, "")) << c.type;
    // Drives added for earlier rows stay in the list, so the one just added is the last entry, not
    // the first.
    ASSERT_TRUE(device.SelectDeviceByIndex(device.DeviceCount() - 1)) << c.type;
    EXPECT_EQ(DeviceCommands(device).GetMedium(), c.medium) << c.type;
  }
  // A blank DVD-RW reports one of its two recording modes, never the bare kind.
  ScsiDevice device;
  AddDrive("dvd-rw");
  ASSERT_TRUE(device.EnumerateDevices(false, ""));
  ASSERT_TRUE(device.SelectDeviceByIndex(device.DeviceCount() - 1));
  const auto rw = DeviceCommands(device).GetMedium();
  EXPECT_TRUE(rw == Medium::DvdRwSequential || rw == Medium::DvdRwRestrictedOverwrite);
}

TEST_F(OnRecorder, SessionsAndTracksOfABlankAndOfARecordedDisc) {
  auto& blank = Select("dvd+r");
  EXPECT_EQ(blank.SessionCount(), 0);  // the one open, empty session is not counted
  EXPECT_EQ(blank.discInformation.LastSessionState(), 0);
  // The stored record carries the corrected count as well, so code that reads the field after
  // SessionCount agrees with the returned value.
  EXPECT_EQ(blank.discInformation.sessions, 0);
  EXPECT_EQ(blank.LastTrackNumber(), 1);  // the invisible track to be written

  const auto folder = AddDrive("dvd-rom", "image = disc.iso\n");
  WriteFile(folder / "disc.iso", 64 * 2048);
  // The new drive is listed only by another enumeration, which also drops the selection. From here
  // on blank and commands_, being the same object, both speak to the second drive.
  ASSERT_TRUE(device_.EnumerateDevices(false, ""));
  ASSERT_TRUE(device_.SelectDeviceByIndex(1));
  EXPECT_EQ(commands_.SessionCount(), 1);
  EXPECT_EQ(commands_.LastTrackNumber(), 1);
  // State 3 is a complete session, while the blank disc above gave 0, an empty one.
  EXPECT_EQ(commands_.discInformation.LastSessionState(), 3);
  // A poll reads the short form into the record's buffer, leaving the disc information alone.
  commands_.discInformation = {};
  EXPECT_TRUE(commands_.ReadDiscStatus(kDiscStatusPollLength).Done());
  EXPECT_EQ(commands_.discInformation.sessions, 0);
  // Byte 4 of the reply is the number of sessions: the answer reached the transfer buffer while
  // the cleared record still says 0.
  EXPECT_EQ(device_.TransferBuffer()[4], 1);
}

TEST_F(OnRecorder, WithoutAMediumThereAreNoSessionsAndNoTrack) {
  // Without a medium READ DISC INFORMATION fails: no session.
  EXPECT_EQ(Select("none").SessionCount(), 0);
  // Track numbers start at 1, so 0 can stand for no track when the disc information cannot be
  // read.
  EXPECT_EQ(commands_.LastTrackNumber(), 0);
}

TEST_F(OnRecorder, TheBufferCapacityFillsTheRecordsFields) {
  auto& commands = Select("dvd+r");
  ASSERT_TRUE(commands.ReadBufferCapacity().Done());
  // 4u << 20 is 4194304 bytes, the 4 MiB the simulated recorder reports as its buffer.
  EXPECT_EQ(device_.deviceBufferSize, 4u << 20);
  EXPECT_EQ(device_.deviceBufferPosition, 4u << 20);  // nothing written: all of it is free
}

TEST_F(OnRecorder, WriteParametersReachTheDriveShapedByMedium) {
  const struct {
    const char* type;
    Medium medium;
    bool testWrite, multisession;
    uint8_t writeType, trackMode;  // the two low nibbles
    bool fixedPackets;
  } cases[] = {
      {"cd-r", Medium::CdR, false, false, 1, 4, false},
      {"dvd+r", Medium::DvdPlusR, false, false, 2, 4, false},
      {"dvd-r", Medium::DvdR, false, false, 0, 5, true},
      {"dvd+rw", Medium::DvdPlusRw, false, false, 2, 4, false},
      {"dvd+r-dl", Medium::DvdPlusRDualLayer, false, false, 2, 4, false},
      {"dvd-rw", Medium::DvdRwSequential, false, false, 0, 5, false},
  };
  for (const auto& c : cases) {
    ScsiDevice device;
    // The commands may be made before a drive is selected, since they look to the device only when
    // one is sent.
    DeviceCommands commands(device);
    AddDrive(c.type);
    ASSERT_TRUE(device.EnumerateDevices(false, ""));
    ASSERT_TRUE(device.SelectDeviceByIndex(device.DeviceCount() - 1));
    ASSERT_TRUE(commands.SetWriteParameters(c.testWrite, true, c.multisession, c.medium).Done())
        << c.type << " " << int(device.LastSense().additionalSenseCode);
    std::vector<uint8_t> reply(512);
    // Reads the page back from the drive with its current values, so the checks see what the drive
    // accepted and not what was built on the host.
    ASSERT_TRUE(commands.ModeSense10(reply, kModePageWriteParameters, false).Done());
    const auto found = LocateModePage(reply, kModePageWriteParameters);
    ASSERT_TRUE(found);
    // The upper bits of both bytes are masked off, as they hold the underrun, link, test and
    // session flags. The fixed-packet bit is checked on its own below.
    EXPECT_EQ(reply[found->offset + 2] & 0x0F, c.writeType) << c.type;
    EXPECT_EQ(reply[found->offset + 3] & 0x0F, c.trackMode) << c.type;
    EXPECT_EQ((reply[found->offset + 3] & 0x20) != 0, c.fixedPackets) << c.type;
    EXPECT_EQ(reply[found->offset + 4] & 0x0F, 8) << c.type;  // mode 1
  }
}

TEST_F(OnRecorder, TheSmallCommandsAreAnsweredByARecorder) {
  auto& commands = Select("dvd-r");
  EXPECT_TRUE(commands.SetCDSpeed(0, 0).Done());
  EXPECT_GT(commands.CurrentWriteSpeed(), 0);
  EXPECT_GT(commands.CurrentReadSpeed(), 0);
  EXPECT_TRUE(commands.SetStreaming(1000, 5540, 5540).Done());
  EXPECT_TRUE(commands.AllowMediumRemoval().Done());
  EXPECT_TRUE(commands.ReadTrackInfo(1).Done());
  EXPECT_EQ(commands.trackInformation.trackNumber, 1);
  EXPECT_GT(commands.trackInformation.freeBlocks.value(), 0u);
  EXPECT_TRUE(commands.SynchronizeCache(false).Done());
  EXPECT_TRUE(commands.EjectMedium(false).Done());
  // 0x3A means no medium is present, which shows that the eject took effect.
  EXPECT_EQ(commands.TestUnitReady().sense.additionalSenseCode, 0x3A);
  EXPECT_TRUE(commands.StartStopUnit(false, true).Done());
  // The drive reports the change once, as a unit attention, and that report clears it. The first
  // command after a load therefore fails and the next succeeds, so these two checks cannot change
  // places.
  EXPECT_EQ(commands.TestUnitReady().sense.additionalSenseCode, 0x28);  // medium changed
  EXPECT_TRUE(commands.TestUnitReady().Done());
}

}  // namespace
}  // namespace multirecorder
