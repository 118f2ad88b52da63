/*
 * Runs a physical device's queries (medium type, capabilities, speeds, device information,
 * locking) against a simulated drive and checks both the results and the commands sent. Commands
 * from a ScriptedDevice reach its responder, often an MmcDrive that answers from tables the test
 * has filled in. Where a drive has to change state, the model's `other` hook edits those tables,
 * so the next MODE SENSE reports the new value. No script is set here, so the responder decides
 * the answers, and a device without one gets GOOD with no data.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "core/time_convert.h"
#include "devices/medium_type.h"
#include "scripted_drive.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::Check;
using testing::Good;
using testing::ScriptedDevice;
using testing::Sent;
using Bytes = std::vector<uint8_t>;
namespace C = Capability;

constexpr uint8_t kGetConfiguration = 0x46, kModeSense = 0x5A, kModeSelect = 0x55,
                  kSetCdSpeed = 0xBB, kGetPerformance = 0xAC, kSetStreaming = 0xB6,
                  kFormatCapacities = 0x23;

// Reads a big-endian value without a bounds check, so b must hold at least at + 4 bytes. Bytes 00
// 23 05 30 give 0x230530.
uint32_t Be32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// Overwrites two bytes in place, high byte first: 7056 (0x1B90) becomes 1B 90. The buffer must
// already reach at + 2, and bits above the low 16 are dropped.
void PutBe16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

// A drive model that answers GET CONFIGURATION and MODE SENSE from its tables.
struct MmcDrive {
  // Fills bytes 6-7 of a GET CONFIGURATION reply even when the profile is missing from the list
  // below, so a test can change it alone.
  uint16_t currentProfile = 0x0009;
  std::vector<uint16_t> profiles = {0x0008, 0x0009, 0x000A};
  std::map<uint16_t, Bytes> features;  // descriptor bytes after the 4-byte header
  // While this is empty, MODE SENSE for page 2Ah is refused.
  std::optional<Bytes> page2A;         // page bytes 0-35
  // An accepted MODE SELECT does not change these bytes; MODE SENSE keeps returning what the test
  // stored.
  Bytes writeParameters = Bytes(56);   // page 05h as the drive keeps it
  std::function<bool(const Bytes& page)> acceptsWriteParameters = [](const Bytes&) { return true; };
  std::function<Answer(const Sent&)> other = [](const Sent&) { return Good(); };

  // Builds a GET CONFIGURATION reply: an 8-byte header, then one descriptor. Feature 0 is
  // generated from the profile list, other codes come from the table. The allocation length is not
  // applied here, because ScriptedDrive::Execute cuts the data to the caller's buffer.
  Answer Feature(uint16_t code) const {
    Bytes data;
    if (code == 0) {
      for (const uint16_t p : profiles) {
        // One 4-byte entry per profile: the number in big-endian order, a flag for the current
        // one, and a zero byte.
        data.insert(data.end(), {uint8_t(p >> 8), uint8_t(p), uint8_t(p == currentProfile), 0});
      }
    } else {
      const auto it = features.find(code);
      // A feature the drive lacks is not an error: the command succeeds with the bare header,
      // whose length of 4 says that no descriptor follows.
      if (it == features.end())
        return Good({0, 0, 0, 4, 0, 0, uint8_t(currentProfile >> 8), uint8_t(currentProfile)});
      data = it->second;
    }
    Bytes reply(8);
    // The length leaves out its own 4 bytes: the rest of the header (4), the descriptor header (4)
    // and the data. Three profiles make 12 data bytes, so the length is 20 in a reply of 24.
    const uint32_t length = 4 + 4 + uint32_t(data.size());
    reply[3] = uint8_t(length);
    reply[2] = uint8_t(length >> 8);
    PutBe16(reply, 6, currentProfile);
    // The 0x01 marks the feature as current, so a test that wants it otherwise has to patch reply
    // byte 10.
    reply.insert(reply.end(), {uint8_t(code >> 8), uint8_t(code), 0x01, uint8_t(data.size())});
    reply.insert(reply.end(), data.begin(), data.end());
    return Good(reply);
  }

  Answer operator()(const Sent& s) {
    if (s.cdb[0] == kGetConfiguration) return Feature(uint16_t(s.cdb[2] << 8 | s.cdb[3]));
    if (s.cdb[0] == kModeSense) {
      // The low six bits are the page code; the two above them select which values are wanted, and
      // the model ignores them.
      const uint8_t page = s.cdb[2] & 0x3F;
      if (page == 0x2A && page2A) {
        // The 8-byte mode parameter header stays zero, so its length field does not tell how much
        // page data follows.
        Bytes reply(8);
        reply.insert(reply.end(), page2A->begin(), page2A->end());
        return Good(reply);
      }
      if (page == 0x05) {
        Bytes reply(8);
        reply.insert(reply.end(), writeParameters.begin(), writeParameters.end());
        return Good(reply);
      }
      // Illegal request, invalid field in the command block: the answer for pages this model does
      // not have.
      return Check(5, 0x24, 0);
    }
    if (s.cdb[0] == kModeSelect) {
      // The page follows an 8-byte mode header, so the data sent must be at least that long.
      const Bytes page(s.out.begin() + 8, s.out.end());
      return acceptsWriteParameters(page) ? Good() : Check(5, 0x26, 0);
    }
    return other(s);
  }
};

// Builds a capabilities page with valid code and length bytes (34 is the 36 bytes less those two).
// The speed fields stay zero until a test writes them with PutBe16.
Bytes Page2A(uint8_t read, uint8_t write, uint8_t byte4 = 0) {
  Bytes page(36);
  page[0] = 0x2A;
  page[1] = 34;
  page[2] = read;
  page[3] = write;
  page[4] = byte4;
  return page;
}

// The responder keeps a reference, not a copy: the model must stay alive while commands are sent,
// and changes made to it after this call show in later replies.
void Attach(ScriptedDevice& drive, MmcDrive& model) {
  drive.state->responder = [&model](const Sent& s) { return model(s); };
}

TEST(PhysicalQueries, MediumTypeFromTheCurrentProfile) {
  // Two profiles share type 17 (0x0015 and 0x0016). The last three rows have no type of their own
  // and must give 0.
  const std::pair<uint16_t, uint8_t> cases[] = {
      {0x0008, 1},  {0x0009, 2},  {0x000A, 3},  {0x0010, 4},  {0x0011, 5},  {0x0012, 6},
      {0x0013, 7},  {0x0014, 9},  {0x001A, 10}, {0x001B, 11}, {0x0020, 12}, {0x0021, 13},
      {0x0022, 14}, {0x002B, 15}, {0x002A, 16}, {0x0015, 17}, {0x0016, 17}, {0x0040, 20},
      {0x0041, 18}, {0x0042, 21}, {0x0043, 19}, {0x0050, 24}, {0x0051, 22}, {0x0052, 25},
      {0x0053, 23}, {0x0058, 26}, {0x005A, 27}, {0x0002, 0},  {0x0000, 0},  {0xFFFF, 0},
  };
  for (const auto& [profile, code] : cases) {
    ScriptedDevice drive;
    MmcDrive model;
    model.currentProfile = profile;
    Attach(drive, model);
    EXPECT_EQ(drive.device->GetMediumType(), code) << std::hex << profile;
  }
  ScriptedDevice failing;
  // Medium not present, for whatever is asked: the query must turn a failed command into type 0.
  failing.state->responder = [](const Sent&) { return Check(2, 0x3A, 0); };
  EXPECT_EQ(failing.device->GetMediumType(), 0);
}

TEST(PhysicalQueries, PseudoOverwriteOnlyWhenItsFeatureIsCurrent) {
  // Feature 0038h: the current bit is reply byte 10 (descriptor byte 2).
  for (const bool current : {true, false}) {
    ScriptedDevice drive;
    MmcDrive model;
    model.features[0x0038] = {0, 0, 0, 0};
    drive.state->responder = [&](const Sent& s) {
      Answer answer = model(s);
      // The model marks a feature it has as current, so the bit is cleared here for the second
      // round.
      if (s.cdb[0] == kGetConfiguration && !current) answer.data[10] = 0;
      return answer;
    };
    EXPECT_EQ(drive.device->IsPOWSupported(), current);
    // Byte 8 is the low byte of the allocation length: 8 header bytes, 4 of descriptor header and
    // 4 of data.
    EXPECT_EQ(drive.state->sent.back().cdb[8], 16);  // a 16-byte reply
  }
  // The feature is missing altogether, so the reply ends after 8 bytes and has no byte 10 to look
  // at.
  ScriptedDevice without;
  MmcDrive model;
  Attach(without, model);
  EXPECT_FALSE(without.device->IsPOWSupported());
}

TEST(PhysicalQueries, CapabilitiesReadOnlyTheFeaturesTheyAreAskedFor) {
  ScriptedDevice drive;
  MmcDrive model;
  // The page and the DVD+RW feature offer far more than the one capability requested, so a mask
  // that is not limited to the request would show extra bits.
  model.page2A = Page2A(0x3B, 0x37, 0xC0);
  model.features[0x002A] = {1, 0, 0, 0};
  Attach(drive, model);
  uint64_t mask = 0;
  ASSERT_TRUE(drive.device->GetCapabilities(mask, C::WriteCDR));
  EXPECT_EQ(mask, C::WriteCDR);
  // One GET CONFIGURATION and one MODE SENSE: a query for the unrequested DVD+RW feature would add
  // another 46h to this list.
  EXPECT_EQ(drive.state->OperationCodes(), (Bytes{kGetConfiguration, kModeSense}));
}

TEST(PhysicalQueries, CapabilitiesFromFeatures) {
  struct Case {
    const char* name;
    uint16_t feature;
    Bytes data;  // descriptor bytes 4 onward
    uint64_t bits;
  };
  // Builds feature data with one 16-bit class map in it. `at` counts from the start of the
  // descriptor, whose first 4 bytes are not stored, and `size` is the whole reply with its 12
  // header bytes. map(16, 0x0002, 40) gives 28 bytes with 0x02 at index 13.
  auto map = [](size_t at, uint16_t word, size_t size) {
    Bytes d(size - 12);
    d[at - 4] = uint8_t(word >> 8);
    d[at - 3] = uint8_t(word);
    return d;
  };
  const Case cases[] = {
      {"DVD+RW read", 0x002A, {0, 0, 0, 0}, C::ReadDVDRPlus | C::ReadDVDRWPlus},
      {"DVD+RW write",
       0x002A,
       {1, 0, 0, 0},
       C::ReadDVDRPlus | C::ReadDVDRWPlus | C::WriteDVDRPlus | C::WriteDVDRWPlus},
      {"DVD+R DL", 0x003B, {1, 0, 0, 0}, C::ReadDVDRDLPlus | C::WriteDVDRDLPlus},
      {"DVD+RW DL read", 0x003A, {0, 0, 0, 0}, C::ReadDVDRWDLPlus},
      {"DVD read dual", 0x001F, {0, 0, 1, 0}, C::ReadDVDDL},
      {"DVD read single", 0x001F, {0, 0, 0, 0}, 0},
      {"CD-RW CAV", 0x0027, {0, 0, 0, 0}, C::ReadCDRWCAV | C::WriteCDRWCAV},
      {"BD read", 0x0040, map(16, 0x0002, 40), C::ReadBlurayR},
      {"BD read RE v2", 0x0040, map(8, 0x0004, 40), C::ReadBlurayRE},
      {"BD read ROM", 0x0040, map(24, 0x0002, 40), C::ReadBlurayROM},
      {"BD write", 0x0041, map(16, 0x0002, 32), C::WriteBlurayR},
      {"BD write RE", 0x0041, map(8, 0x0002, 32), C::WriteBlurayRE},
      {"HD DVD read", 0x0050, {1, 0, 1, 0}, C::ReadHDDVDROM | C::ReadHDDVDR | C::ReadHDDVDRW},
      {"HD DVD write", 0x0051, {0, 0, 1, 0}, C::WriteHDDVDRW},
      {"MRW", 0x0028, {1, 0, 0, 0}, C::ReadMOUNTRAINER | C::WriteMOUNTRAINER},
      {"SMART", 0x0101, {}, C::Smart},
      {"streaming", 0x0107, {0, 0, 0, 0}, C::Streaming},
      {"CPRM", 0x010B, {0, 0, 0, 0}, C::CPRMAuth},
      {"defects", 0x0024, {0, 0, 0, 0}, C::DefectManagement},
      {"layer jump", 0x0033, {0, 0, 0, 0}, C::LayerJumpRecording},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    MmcDrive model;
    // With an empty capabilities page, the bits can come from the feature under test. The "DVD
    // read single" row expects 0, which shows that the default profile list adds none either.
    model.page2A = Page2A(0, 0);
    model.features[c.feature] = c.data;
    Attach(drive, model);
    uint64_t mask = 0;
    ASSERT_TRUE(drive.device->GetCapabilities(mask, ~0ull)) << c.name;
    EXPECT_EQ(mask, c.bits) << c.name << std::hex << " " << mask;
  }

  // Dual-layer DVD-R in the profile list.
  ScriptedDevice drive;
  MmcDrive model;
  // Read bit 0 of the page yields ReadCDR; no features are set, so the two dual-layer bits have to
  // come from the profile list.
  model.page2A = Page2A(0x01, 0);
  model.profiles = {0x0010, 0x0016};
  Attach(drive, model);
  uint64_t mask = 0;
  ASSERT_TRUE(drive.device->GetCapabilities(mask, ~0ull));
  EXPECT_EQ(mask, C::ReadCDR | C::ReadDVDDL | C::WriteDVDDL);
}

TEST(PhysicalQueries, CapabilitiesNeedTheProfileListAndThePage) {
  ScriptedDevice drive;
  drive.state->responder = [](const Sent&) { return Check(5, 0x24, 0); };
  uint64_t mask = 1;
  EXPECT_FALSE(drive.device->GetCapabilities(mask, ~0ull));
  // The refused profile list query is sent five times before the call gives up.
  EXPECT_EQ(drive.state->Count(kGetConfiguration), 5u);
  EXPECT_TRUE(drive.log.Has(
      u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetCapabilities failed : error reading "
      u"profile list"));

  ScriptedDevice wrongPage;
  MmcDrive model;
  // The command succeeds here, but the page that comes back carries code 05h, so it has to be
  // refused by its content.
  model.page2A = Page2A(1, 1);
  (*model.page2A)[0] = 0x05;
  Attach(wrongPage, model);
  EXPECT_FALSE(wrongPage.device->GetCapabilities(mask, ~0ull));
  EXPECT_TRUE(wrongPage.log.Has(
      u"PhysicalDevice(E: VENDOR   PRODUCT         )::GetCapabilities failed : error reading "
      u"capabilities page"));
}

TEST(PhysicalQueries, FeatureFlags) {
  ScriptedDevice drive;
  MmcDrive model;
  model.features[0x001E] = {1, 0, 0, 0};  // CD-Text read
  model.features[0xFF33] = {0, 0, 0, 0};
  Bytes bdRead(28);
  bdRead[13] = 0x04;  // BD-R map (descriptor bytes 16-17), version 2
  model.features[0x0040] = bdRead;
  Bytes bdWrite(20);
  bdWrite[5] = 0x08;  // BD-RE map (descriptor bytes 8-9), version 3
  model.features[0x0041] = bdWrite;
  // Byte 2 holds the write type in its low four bits (1) beside a bit that must survive (0x40);
  // byte 4 holds block type 8.
  model.writeParameters[0] = 0x05;
  model.writeParameters[1] = 0x32;
  model.writeParameters[2] = 0x41;
  model.writeParameters[4] = 0x08;
  // Session at once with raw and 96-byte pack data; packet writing.
  std::vector<Bytes> selected;
  model.acceptsWriteParameters = [&](const Bytes& page) {
    // Recorded before the verdict, so refused pages count in `selected` too.
    selected.push_back(page);
    const uint8_t type = page[2] & 0x0F, block = page[4] & 0x0F;
    // Type 1 with block 8 is the page's starting state and must be accepted for it to be put back
    // after the probing.
    return (type == 3 && (block == 0 || block == 2)) || (type == 0 && block == 8) ||
           (type == 1 && block == 8);
  };
  Attach(drive, model);
  const FeatureFlags flags = drive.device->GetFeatureFlags();
  const std::array<bool, FeatureFlags::kCount> expected = {
      true, false, true, false, true, false, true, false, true, true, false, false, true};
  EXPECT_EQ(flags.flags, expected);
  // Five trial pages and the final one that restores the original.
  ASSERT_EQ(selected.size(), 6u);
  EXPECT_EQ(selected.back()[2], 0x41);  // the page as it was comes back last
  EXPECT_EQ(selected.back()[4], 0x08);
  // 0x41 with its low four bits replaced by 3 gives 0x43.
  EXPECT_EQ(selected[0][2], 0x43);  // the other bits of byte 2 stay
}

TEST(PhysicalQueries, ConstantSpeedCdWriterOffersOneSpeed) {
  ScriptedDevice drive;
  MmcDrive model;
  Bytes page = Page2A(0x03, 0x03);
  PutBe16(page, 18, 7056);  // maximum write speed
  PutBe16(page, 20, 4234);  // current write speed
  PutBe16(page, 14, 7056);
  model.page2A = page;
  // The model answers SET CD SPEED with GOOD but leaves the page alone, so the current speed reads
  // 4234 after each request.
  Attach(drive, model);
  SpeedSet speeds;
  ASSERT_TRUE(drive.device->GetPossibleWriteSpeeds(speeds));
  // 4234 / 176 is 24, so 26 requests are expected below: one at 7056 and 25 from 4234 down to 10.
  EXPECT_EQ(std::vector<uint32_t>(speeds.begin(), speeds.end()), std::vector<uint32_t>{4234});
  // The probe stepped down to the lowest step and stopped.
  // 7056, then 4234 down by 176 to 10.
  EXPECT_EQ(drive.state->Count(kSetCdSpeed), 2u + 4234 / 176);
}

TEST(PhysicalQueries, ReadSpeedsFastestFirst) {
  // A drive that runs at the fastest of its speeds that is not above the request.
  const std::vector<uint32_t> offered = {1764, 3528, 7056};
  ScriptedDevice drive;
  MmcDrive model;
  model.page2A = Page2A(0x03, 0);
  // Bytes 8-9 hold the maximum read speed and bytes 14-15 the current one.
  PutBe16(*model.page2A, 8, 7056);
  PutBe16(*model.page2A, 14, 7056);
  model.other = [&](const Sent& s) {
    if (s.cdb[0] == kSetCdSpeed) {
      const uint32_t asked = uint32_t(s.cdb[2] << 8 | s.cdb[3]);
      // A request below the slowest speed still runs at 1764.
      uint32_t current = offered.front();
      for (const uint32_t o : offered) {
        // The last match wins, so `offered` must be in ascending order. The margin of 2 forgives
        // rounding: 3526 selects 3528, while 5000 also stays at 3528.
        if (o <= asked + 2) current = o;
      }
      // Stored in the page, so the next MODE SENSE shows the speed the drive settled on.
      PutBe16(*model.page2A, 14, current);
    }
    return Good();
  };
  Attach(drive, model);
  SpeedSet speeds;
  ASSERT_TRUE(drive.device->GetPossibleReadSpeeds(speeds));
  EXPECT_EQ(std::vector<uint32_t>(speeds.begin(), speeds.end()),
            (std::vector<uint32_t>{7056, 3528, 1764}));
  // Only filled when empty.
  const size_t asked = drive.state->Count(kSetCdSpeed);
  EXPECT_TRUE(drive.device->GetPossibleReadSpeeds(speeds));
  EXPECT_EQ(drive.state->Count(kSetCdSpeed), asked);
}

TEST(PhysicalQueries, SpeedProbesEndWhateverTheDriveSays) {
  // A drive whose reported speed jumps between two values on every request.
  ScriptedDevice drive;
  MmcDrive model;
  model.page2A = Page2A(0x03, 0x03);
  // The largest value the field can hold, which leaves the probe the longest possible way down.
  PutBe16(*model.page2A, 18, 0xFFFF);
  bool flip = false;
  model.other = [&](const Sent& s) {
    if (s.cdb[0] == kSetCdSpeed) {
      flip = !flip;
      // The first request reports 40000, the second 20000, and so on. A probe that waited for the
      // speed to settle would not end.
      PutBe16(*model.page2A, 20, flip ? 40000 : 20000);
    }
    return Good();
  };
  Attach(drive, model);
  SpeedSet speeds;
  ASSERT_TRUE(drive.device->GetPossibleWriteSpeeds(speeds));
  EXPECT_LE(drive.state->Count(kSetCdSpeed), size_t(PhysicalDevice::kMaxSpeedProbeRounds));
  // Repeated readings collapse to the two distinct speeds.
  EXPECT_EQ(std::vector<uint32_t>(speeds.begin(), speeds.end()),
            (std::vector<uint32_t>{40000, 20000}));
}

TEST(PhysicalQueries, DvdWriteSpeedsFromPerformanceDescriptors) {
  ScriptedDevice drive;
  MmcDrive model;
  model.currentProfile = 0x001B;  // DVD+R
  model.other = [](const Sent& s) {
    if (s.cdb[0] != kGetPerformance) return Good();
    // Claims ten descriptors, sends two.
    Bytes reply(8 + 2 * 16);
    // The length field reads 164, which promises 168 bytes while 40 are sent; a parser must go by
    // what arrived, or it would take speeds from beyond the reply.
    reply[3] = 4 + 10 * 16;
    // The write speed is the last 4-byte field of a 16-byte descriptor. Its upper half stays zero,
    // and the descriptors come slowest first although the set lists the fastest first.
    reply[8 + 14] = 0x15, reply[8 + 15] = 0x90;    // 5520
    reply[24 + 14] = 0x2B, reply[24 + 15] = 0x20;  // 11040
    return Good(reply);
  };
  Attach(drive, model);
  SpeedSet speeds;
  ASSERT_TRUE(drive.device->GetPossibleWriteSpeeds(speeds));
  EXPECT_EQ(std::vector<uint32_t>(speeds.begin(), speeds.end()),
            (std::vector<uint32_t>{11040, 5520}));
}

TEST(PhysicalQueries, SetWriteSpeed) {
  struct Case {
    uint16_t profile;
    uint32_t speed;
    bool streamingRefused;
    uint8_t expectedOp;
    uint32_t writeSize;
  };
  // Speeds 0 and 0xFFFFFFFF both mean the maximum and are sent as 0x7FFFFFFF. The last row uses
  // SET CD SPEED, where writeSize is not compared.
  const Case cases[] = {
      {0x001B, 5540, true, kSetStreaming, 5540},
      {0x001B, 0, false, kSetStreaming, 0x7FFFFFFF},
      {0x001B, 0xFFFFFFFF, false, kSetStreaming, 0x7FFFFFFF},
      {0x0009, 1764, false, kSetCdSpeed, 0},
  };
  for (const auto& c : cases) {
    ScriptedDevice drive;
    MmcDrive model;
    model.currentProfile = c.profile;
    Bytes page = Page2A(0, 0);
    // The current read speed, which has to be passed along unchanged when the write speed is set.
    PutBe16(page, 14, 2770);
    model.page2A = page;
    model.other = [&](const Sent& s) {
      if (s.cdb[0] == kSetStreaming && c.streamingRefused) return Check(5, 0x24, 0);
      if (s.cdb[0] == kFormatCapacities) {
        // A 4-byte header with list length 8, then 0x230530 blocks, a type byte and a block length
        // of 0x800.
        return Good({0, 0, 0, 8, 0, 0x23, 0x05, 0x30, 2, 0, 8, 0});
      }
      return Good();
    };
    Attach(drive, model);
    // Even the drive that refuses SET STREAMING gets true back, and the check below shows that no
    // other command is tried after it.
    EXPECT_TRUE(drive.device->SetWriteSpeed(c.speed)) << c.speed;
    const auto& last = drive.state->sent.back();
    ASSERT_EQ(last.cdb[0], c.expectedOp);
    if (c.expectedOp == kSetStreaming) {
      ASSERT_EQ(last.out.size(), 28u);
      EXPECT_EQ(last.cdb[10], 28);
      EXPECT_EQ(Be32At(last.out, 4), 0u);
      // The end address is inclusive, hence the block count less one.
      EXPECT_EQ(Be32At(last.out, 8), 0x230530u - 1);
      // The rates are pairs of size and time: 2770 KB per 1000 ms for reading, then the same form
      // for writing.
      EXPECT_EQ(Be32At(last.out, 12), 2770u);
      EXPECT_EQ(Be32At(last.out, 16), 1000u);
      EXPECT_EQ(Be32At(last.out, 20), c.writeSize);
      EXPECT_EQ(Be32At(last.out, 24), 1000u);
    } else {
      EXPECT_EQ(last.cdb[2] << 8 | last.cdb[3], 2770);
      EXPECT_EQ(last.cdb[4] << 8 | last.cdb[5], 1764);
    }
  }
}

TEST(PhysicalQueries, DeviceInformation) {
  ScriptedDevice drive("PIONEER ", "DVD-RW  DVR-111D", "USB");
  MmcDrive model;
  model.features[0x0001] = {0, 0, 0, 8, 0, 0, 0, 0};  // USB
  // The padding on both sides must be gone from the reported serial number.
  const std::string text = "  SN12345  ";
  model.features[0x0108].assign(text.begin(), text.end());
  // ASCII year, month, day, hour, minute and second. The year is compared below as 107, counted
  // from 1900.
  model.features[0x010C] = {'2', '0', '0', '7', '0', '3', '1', '5',
                            '1', '2', '3', '0', '0', '0', 0,   0};
  Bytes page = Page2A(0, 0);
  // The loader type is in the top three bits: 0x21 >> 5 is 1.
  page[6] = 0x21;  // tray
  PutBe16(page, 10, 256);
  PutBe16(page, 12, 2048);
  model.page2A = page;
  model.other = [](const Sent& s) {
    // 0x5C holds 3 resets in bits 3-5 and 4 changes in bits 0-2. In 0xFB the one clear bit, bit 2,
    // marks region 3.
    if (s.cdb[0] == 0xA4) return Good({0, 6, 0, 0, 0x5C, 0xFB, 1, 0});  // region 3, 4 / 3 left
    return Good();
  };
  // Set directly instead of through Attach, because the model refuses page 01h and the retry count
  // has to be answered here.
  drive.state->responder = [&](const Sent& s) {
    if (s.cdb[0] == kModeSense && (s.cdb[2] & 0x3F) == 0x01) {
      Bytes reply(20);
      reply[8] = 0x01;
      reply[9] = 10;
      // Page byte 3, the read retry count, behind the 8-byte header.
      reply[11] = 7;
      return Good(reply);
    }
    return model(s);
  };
  DeviceInformation info;
  ASSERT_TRUE(drive.device->GetDeviceInformationEx(info));
  // Vendor and product are joined by one space and keep their padding, so two spaces follow
  // PIONEER.
  EXPECT_EQ(info.name.str(), u"PIONEER  DVD-RW  DVR-111D");
  EXPECT_EQ(info.physicalInterface.str(), u"USB");
  EXPECT_EQ(info.serialNumber.str(), u"SN12345");
  EXPECT_EQ(info.loaderType.str(), u"Tray");
  EXPECT_EQ(info.numberOfVolumeLevels, 256);
  EXPECT_EQ(info.bufferSize, 2048);
  EXPECT_EQ(info.regionCode, 3);
  EXPECT_EQ(info.regionCodeChangesLeft, 4);
  EXPECT_EQ(info.regionResetsLeft, 3);
  EXPECT_EQ(info.readRetryCount, 7);
  EXPECT_EQ(info.firmwareDate, PackedDateToTime(std::array<uint8_t, 6>{107, 3, 15, 12, 30, 0}));
  EXPECT_EQ(info.connectionInterface.str(), u"USB");
  EXPECT_EQ(info.transferMode, 0);

  // Without the error recovery page the answer fails; what was read stays.
  ScriptedDevice bare("VENDOR  ", "PRODUCT         ", "ATAPI");
  bare.state->responder = [](const Sent&) { return Check(5, 0x24, 0); };
  DeviceInformation none;
  EXPECT_TRUE(bare.device->GetDeviceInformationEx(none));  // the transport's part still answers
  EXPECT_EQ(none.name.str(), u"VENDOR   PRODUCT         ");
  // The bus is ATAPI, yet the field stays empty when the commands are refused; TransferModeByBus,
  // where they succeed, finds it filled.
  EXPECT_TRUE(none.connectionInterface.IsEmpty());
}

TEST(PhysicalQueries, TransferModeByBus) {
  for (const auto& [bus, mode] : std::vector<std::pair<std::string, int32_t>>{
           {"ATAPI", 1}, {"SATA", 1}, {"", 1}, {"USB", 0}, {"SCSI", 0}}) {
    // No responder is set, so commands succeed without data and the bus name alone decides the
    // mode. An empty name counts like ATAPI and SATA.
    ScriptedDevice drive("VENDOR  ", "PRODUCT         ", bus);
    DeviceInformation info;
    EXPECT_TRUE(drive.device->GetDeviceInformationEx(info));
    EXPECT_EQ(info.transferMode, mode) << bus;
    EXPECT_EQ(info.connectionInterface.GetUTF8(), bus);
  }
}

TEST(PhysicalQueries, ExclusiveAccess) {
  ScriptedDevice drive;
  EXPECT_EQ(drive.device->LockExclusiveAccess(), VX_OK);
  EXPECT_TRUE(drive.state->locked);
  EXPECT_EQ(drive.device->UnlockExclusiveAccess(false), VX_OK);
  EXPECT_FALSE(drive.state->locked);
  // The scripted drive now refuses the lock, which must come back as its own error code and not as
  // VX_OK.
  drive.state->lockHeldElsewhere = true;
  EXPECT_EQ(drive.device->LockExclusiveAccess(), VX_DEVICE_LOCKED);
  EXPECT_TRUE(drive.device->SetMediaChangeNotification(false));
}

}  // namespace
}  // namespace DrvLib
