// What every device shares, run on a physical device over a scripted drive.
#include <gtest/gtest.h>

#include "devices/disc_id.h"
#include "fake_disc_device.h"
#include "scripted_drive.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using testing::Check;
using testing::Good;
using testing::ScriptedDevice;
using testing::Sent;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kRead10 = 0x28, kDiscInfo = 0x51;

// READ(10) carries its address in command bytes 2 to 5, most significant byte first.
uint32_t LbaOf(const Sent& s) {
  return uint32_t(s.cdb[2]) << 24 | uint32_t(s.cdb[3]) << 16 | uint32_t(s.cdb[4]) << 8 | s.cdb[5];
}

TEST(CheckSignature, MarkerAndFlags) {
  struct Case {
    Bytes sector;
    bool readable;
    int32_t result;
  };
  // Builds a full sector: six marker letters, two flag bytes, then zeros up to 2048 bytes.
  const auto marked = [](char e, char c) {
    Bytes s = {'P', 'R', 'A', 'V', 'I', 'K', uint8_t(e), uint8_t(c)};
    s.resize(2048);
    return s;
  };
  // Flag e counts 1 and flag c counts 2, so both together give 3. A marker without flags has a
  // result of its own. The last row has a perfect marker but a failing read, which must look the
  // same as no marker.
  const Case cases[] = {
      {marked('e', 'c'), true, 3},
      {marked('e', 0), true, 1},
      {marked(0, 'c'), true, 2},
      {marked(0, 0), true, VX_MARKER_WITHOUT_FLAGS},
      {Bytes{'P', 'R', 'A', 'V', 'I', 'X', 'e', 'c'}, true, VX_NO_MARKER},
      {marked('e', 'c'), false, VX_NO_MARKER},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    // The script pairs a one-block read at address 0 with either the sector or a medium error.
    drive.state->script = {
        {{kRead10, 0, 0, 0, 0, 0, 0, 0, 1}, c.readable ? Good(c.sector) : Check(3, 0x11, 0)}};
    EXPECT_EQ(drive.device->CheckSignature(), c.result);
  }
}

TEST(MediumPredicatesOnDevices, ErasableAndWritable) {
  struct Case {
    bool discInfo;
    uint8_t status;    // disc information byte 2
    uint16_t profile;  // current profile
    bool erasable, writable;
  };
  const Case cases[] = {
      {true, 0x10, 0x000A, true, true},    // erasable, empty
      {true, 0x0E, 0x0009, false, false},  // complete CD-R
      {true, 0x01, 0x0009, false, true},   // incomplete
      {true, 0x0E, 0x001A, false, true},   // complete DVD+RW: overwritable
      {false, 0, 0x0011, true, false},     // no disc information: by medium code
      {false, 0, 0x0008, false, false},   {false, 0, 0x0013, true, true},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    // Answers depend on the opcode and not on the order of commands, so the test does not fix how
    // many questions the two predicates ask.
    drive.state->responder = [&](const Sent& s) {
      if (s.cdb[0] == kDiscInfo) {
        if (!c.discInfo) return Check(5, 0x24, 0);
        Bytes info(34);
        // The length in byte 1 leaves out its own two bytes: 34 - 2 = 32. In the status byte the
        // low two bits are the disc state, the next two the last session's state, and 0x10 means
        // erasable. So 0x0E is a complete disc with a complete last session.
        info[1] = 32;
        info[2] = c.status;
        return Good(info);
      }
      if (s.cdb[0] == 0x46) {
        // The current profile travels in bytes 6 and 7 of the configuration header, high byte
        // first.
        return Good({0, 0, 0, 12, 0, 0, uint8_t(c.profile >> 8), uint8_t(c.profile), 0, 0, 3, 0});
      }
      return Good();
    };
    EXPECT_EQ(drive.device->IsMediumErasable(), c.erasable) << std::hex << c.profile;
    EXPECT_EQ(drive.device->IsMediumWritable(), c.writable) << std::hex << c.profile;
  }
}

TEST(DiscID, ReadsTheThreeSectorsOfADiscWithASession) {
  ScriptedDevice drive;
  // A sector is filled with the low byte of its own address, so a block's content tells which
  // sector it came from: 16 for the first block, 128 for the third.
  drive.state->responder = [](const Sent& s) {
    const uint32_t lba = LbaOf(s);
    if (lba == 32) return Check(3, 0x11, 0);
    return Good(Bytes(2048, uint8_t(lba)));
  };
  const auto id = MakeDiscID(*drive.device, 5, 1, 2);
  EXPECT_EQ(drive.state->Count(kRead10), 3u);
  EXPECT_EQ(id->blocks[0][2047], 16);
  // Sector 32 failed to read. The identifier is still made, and the block for that sector stays
  // zero.
  EXPECT_EQ(id->blocks[1], SingleDiscID::Block{});
  EXPECT_EQ(id->blocks[2][0], 128);
  // The two identifiers differ in their second argument, 5 against 4, and still compare equal.
  // Making the second one costs three more reads, which brings the count to 6.
  EXPECT_TRUE(id->Equals(*MakeDiscID(*drive.device, 4, 1, 2)));

  const auto blank = MakeDiscID(*drive.device, 11, 0, 0);
  // Still 6, so the identifier with session 0 was made without reading a sector.
  EXPECT_EQ(drive.state->Count(kRead10), 6u);
  EXPECT_FALSE(id->Equals(*blank));
}

// The whole question on a disc model: readiness first, then the medium information, then the
// sectors of a disc that holds a session.
TEST(DiscID, AskedOfTheDiscInTheDevice) {
  using fake::Op;
  struct Case {
    const char* what;
    void (*disc)(fake::Device&);
    bool ready;
    int removeAfter;  // the disc is gone after this many commands
    bool identified;
    uint32_t firstSession;
    size_t reads;
  };
  // In the last row the limit of one command lets the readiness test pass and fails whatever is
  // asked next. That row therefore ends with no identifier, although the disc was there at the
  // start.
  const Case cases[] = {
      {"closed DVD-ROM", fake::ClosedDVDROM, true, -1, true, 1, 3},
      {"appendable CD-R", fake::AppendableCDR, true, -1, true, 1, 3},
      {"blank CD-R", fake::BlankCDR, true, -1, true, 0, 0},
      {"not ready", fake::ClosedDVDROM, false, -1, false, 0, 0},
      {"gone after the first readiness", fake::ClosedDVDROM, true, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Device device;
    c.disc(device);
    device.ready = c.ready;
    device.removeAfter = c.removeAfter;
    for (const int32_t lba : SingleDiscID::kSectors)
      device.sectors[lba] = Bytes(2048, uint8_t(lba));
    const auto id = GetDiscID(device);
    ASSERT_EQ(id != nullptr, c.identified);
    ASSERT_FALSE(device.log.empty());
    EXPECT_EQ(device.log.front(), Op::kTestUnitReady);
    if (!c.ready) {
      EXPECT_EQ(device.log.size(), 1u) << "no wait, no medium question";
    }
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), Op::kRead10), ptrdiff_t(c.reads));
    // Rows without an identifier have nothing more to compare.
    if (!id) continue;
    // A cast to a reference throws if the object has another type, so a wrong kind of identifier
    // fails the test here.
    const auto& single = dynamic_cast<const SingleDiscID&>(*id);
    EXPECT_EQ(single.mediumCode, device.code);
    EXPECT_EQ(single.firstSession, c.firstSession);
    for (size_t i = 0; i < single.blocks.size(); ++i) {
      SingleDiscID::Block expected{};
      // A blank disc causes no reads, and its blocks must then be zero even though the model has
      // data in those sectors.
      expected.fill(c.reads ? uint8_t(SingleDiscID::kSectors[i]) : 0);
      EXPECT_TRUE(single.blocks[i] == expected) << "sector " << SingleDiscID::kSectors[i];
    }
  }
}

// Several recorders driven as one, as far as the question needs.
class Recorders final : public PhysicalDevice, public IMultiDevice {
 public:
  Recorders(ILogger& log, std::vector<MMDevice*> recorders)
      : PhysicalDevice(DeviceIdentity{}, log), recorders_(std::move(recorders)) {}
  const SenseData& GetSenseBuffer() const override { return sense_; }
  CommandStatus GetLastCommandStatus() const override { return {}; }
  size_t GetCount() const override { return recorders_.size(); }
  MMDevice& GetDevice(size_t index) override { return *recorders_.at(index); }
  bool SetMediaChangeNotification(bool) override { return true; }

 protected:
  // The group itself answers no command, so a result can come only from asking the recorders one
  // by one.
  std::optional<size_t> ExecuteCommand(const CommandDescriptor&, Milliseconds,
                                       const DataTransfer&) override {
    return std::nullopt;
  }

 private:
  SenseData sense_{};
  // The pointers are not owned. The drives must outlive the group, as the local variables of the
  // test below do.
  std::vector<MMDevice*> recorders_;
};

TEST(IsMultiDeviceAllDVDRW, EveryRecorderHoldsADvdRw) {
  // The drive gives this configuration reply to whatever it is sent, so its profile is all that
  // tells it from the others.
  const auto holding = [](uint16_t profile) {
    auto drive = std::make_unique<ScriptedDevice>();
    drive->state->responder = [profile](const Sent&) {
      return Good({0, 0, 0, 12, 0, 0, uint8_t(profile >> 8), uint8_t(profile), 0, 0, 3, 0});
    };
    return drive;
  };
  const auto restricted = holding(0x0013), sequential = holding(0x0014), dvdr = holding(0x0011);
  testing::RecordingLog log;
  Recorders both(log, {restricted->device.get(), sequential->device.get()});
  Recorders mixed(log, {restricted->device.get(), dvdr->device.get()});
  Recorders none(log, {});
  EXPECT_TRUE(IsMultiDeviceAllDVDRW(both));
  EXPECT_FALSE(IsMultiDeviceAllDVDRW(mixed));
  // With no recorder there is none that fails the condition, so an empty group counts as true.
  EXPECT_TRUE(IsMultiDeviceAllDVDRW(none));
  EXPECT_FALSE(IsMultiDeviceAllDVDRW(*restricted->device));  // not several recorders
}

}  // namespace
}  // namespace DrvLib
