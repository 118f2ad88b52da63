// The post-burn steps on overwritable media: the session start copied to sector 0, the UDF
// anchors written at 256 and at the end of the disc, and failures that fail the write.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "core/crc16.h"
#include "devices/sense.h"
#include "filesystems/sector_map.h"
#include "jobs/post_burn_tasks.h"
#include "vxdata.h"

namespace {

using DrvLib::fake::Op;
using Projects::AnchorVolumeDescriptorPointer;
namespace Medium = DrvLib::MediumType;

constexpr DrvLib::SenseCode kWriteFault{0x03, 0x0C, 0x00};
constexpr DrvLib::SenseCode kReadFault{0x03, 0x11, 0x00};

// A disc of one track of `size` sectors that keeps what is written to it.
class Disc final : public DrvLib::fake::Device {
 public:
  Disc(uint8_t medium, uint32_t size) {
    code = medium;
    tracks = {{.start = 0, .size = size}};
  }
  bool Write10(int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data) override {
    writes.push_back({lba, count});
    if (writeFault) return Fail(*writeFault);
    for (uint16_t i = 0; i < count; ++i) {
      sectors[lba + i].assign(data.begin() + 2048 * i, data.begin() + 2048 * (i + 1));
    }
    return Ok();
  }
  std::vector<uint8_t> Sector(int32_t lba) const {
    const auto it = sectors.find(lba);
    return it == sectors.end() ? std::vector<uint8_t>(2048, 0) : it->second;
  }

  struct Write {
    int32_t lba;
    uint16_t count;
    bool operator==(const Write&) const = default;
  };
  std::vector<Write> writes;
  std::optional<DrvLib::SenseCode> writeFault;
};

std::vector<uint8_t> Pattern(uint8_t seed) {
  std::vector<uint8_t> sector(2048);
  for (size_t i = 0; i < sector.size(); ++i) sector[i] = static_cast<uint8_t>(seed + i);
  return sector;
}

AnchorVolumeDescriptorPointer BuilderAnchor() {
  AnchorVolumeDescriptorPointer anchor{};
  anchor.tag.identifier = AnchorVolumeDescriptorPointer::kTagIdentifier;
  anchor.tag.version = 2;
  anchor.tag.serialNumber = 1;
  anchor.mainSequence = {.length = 16 * 2048, .location = 32 + 5000};
  anchor.reserveSequence = {.length = 16 * 2048, .location = 48 + 5000};
  return anchor;
}

// The anchor as a reader checks it: its tag, checksum and CRC, and the sequences it points at.
void ExpectAnchor(const Disc& disc, uint32_t address) {
  const std::vector<uint8_t> sector = disc.Sector(static_cast<int32_t>(address));
  AnchorVolumeDescriptorPointer anchor;
  std::memcpy(&anchor, sector.data(), sizeof anchor);
  EXPECT_EQ(anchor.tag.identifier, 2);
  EXPECT_EQ(anchor.tag.location, address);
  uint8_t sum = 0;
  for (size_t i = 0; i < 16; ++i) sum = static_cast<uint8_t>(sum + (i == 4 ? 0 : sector[i]));
  EXPECT_EQ(anchor.tag.checksum, sum);
  EXPECT_EQ(anchor.tag.crcLength, 496);
  EXPECT_EQ(anchor.tag.crc, UpdateCRC16(0, std::span(sector).subspan(16, 496)));
  EXPECT_EQ(anchor.mainSequence.location, 5032u);
  EXPECT_EQ(anchor.reserveSequence.location, 5048u);
  EXPECT_TRUE(std::all_of(sector.begin() + 512, sector.end(), [](uint8_t b) { return b == 0; }));
}

TEST(Rewrite32Task, CopiesTheSessionStartToTheStartOfTheDisc) {
  for (const uint8_t medium :
       {Medium::kDVDRAM, Medium::kDVDRWRestrictedOverwrite, Medium::kDVDPlusRW, Medium::kBDRE}) {
    Disc disc(medium, 100000);
    for (int32_t i = 0; i < 32; ++i) disc.sectors[5000 + i] = Pattern(static_cast<uint8_t>(i));
    EXPECT_EQ(Projects::Rewrite32Task(5000).Run(disc), VX_OK);
    EXPECT_EQ(disc.writes, (std::vector<Disc::Write>{{0, 32}}));
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(disc.Sector(i), Pattern(static_cast<uint8_t>(i)));
  }
  // Media written one session after another show their sessions themselves.
  for (const uint8_t medium : {Medium::kCDRW, Medium::kDVDRWSequential, Medium::kDVDPlusR}) {
    Disc disc(medium, 100000);
    EXPECT_EQ(Projects::Rewrite32Task(5000).Run(disc), VX_OK);
    EXPECT_TRUE(disc.writes.empty());
  }
}

struct AnchorCase {
  const char* name;
  uint8_t medium;
  bool laterSession;
  uint32_t lastImageSector;
  bool anchorBeforeEnd;  // the disc holds an anchor at N - 257 already
  std::vector<uint32_t> anchors;
  std::vector<Disc::Write> writes;  // whole blocks
};

constexpr uint32_t kDVDSize = 2295104, kBDSize = 11826176;

const AnchorCase kAnchors[] = {
    {"DVDPlusRWLaterSession",
     Medium::kDVDPlusRW,
     true,
     6000,
     true,
     {256, kDVDSize - 1, kDVDSize - 257},
     {{256, 16}, {kDVDSize - 16, 16}, {kDVDSize - 272, 16}}},
    {"DVDPlusRWFirstSession",
     Medium::kDVDPlusRW,
     false,
     6000,
     true,
     {kDVDSize - 1, kDVDSize - 257},
     {{kDVDSize - 16, 16}, {kDVDSize - 272, 16}}},
    {"DVDWithoutAnAnchorBeforeTheEndKeepsIt",
     Medium::kDVDRAM,
     true,
     6000,
     false,
     {256, kDVDSize - 1},
     {{256, 16}, {kDVDSize - 16, 16}}},
    {"AnchorBeforeTheEndInsideTheImageStays",
     Medium::kDVDPlusRW,
     false,
     kDVDSize - 257,
     true,
     {kDVDSize - 1},
     {{kDVDSize - 16, 16}}},
    {"BDREBlocksAndNoProbe",
     Medium::kBDRE,
     true,
     6000,
     false,
     {256, kBDSize - 1, kBDSize - 257},
     {{256, 32}, {kBDSize - 32, 32}, {kBDSize - 288, 32}}},
    {"RestrictedOverwriteOnlyAt256",
     Medium::kDVDRWRestrictedOverwrite,
     true,
     6000,
     true,
     {256},
     {{256, 16}}},
    {"OtherMediaUntouched", Medium::kDVDR, true, 6000, true, {}, {}},
};

class WriteAVDPs : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(WriteAVDPs, WritesTheAnchorsOfTheMedium) {
  const AnchorCase& c = GetParam();
  const uint32_t size = c.medium == Medium::kBDRE ? kBDSize : kDVDSize;
  Disc disc(c.medium, size);
  // What shares a block with an anchor stays as it was.
  disc.sectors[257] = Pattern(7);
  disc.sectors[static_cast<int32_t>(size - 2)] = Pattern(9);
  if (c.anchorBeforeEnd) {
    const uint32_t before = size - 257;
    std::vector<uint8_t> old(2048, 0);
    old[0] = 2;
    std::memcpy(old.data() + 12, &before, 4);
    disc.sectors[static_cast<int32_t>(before)] = old;
  }

  EXPECT_EQ(Projects::WriteAVDPs(c.laterSession, c.lastImageSector, BuilderAnchor()).Run(disc),
            VX_OK);
  std::vector<Disc::Write> expected;
  for (const Disc::Write& w : c.writes) expected.push_back(w);
  EXPECT_EQ(disc.writes, expected);
  for (const uint32_t anchor : c.anchors) ExpectAnchor(disc, anchor);
  EXPECT_EQ(disc.Sector(257), Pattern(7));
  EXPECT_EQ(disc.Sector(static_cast<int32_t>(size - 2)), Pattern(9));
}

INSTANTIATE_TEST_SUITE_P(Media, WriteAVDPs, ::testing::ValuesIn(kAnchors),
                         [](const auto& p) { return std::string(p.param.name); });

// A failed read or write leaves the disc pointing at the earlier session: the write task
// fails with the drive's result, and the steps after the failing one do not run.
TEST(PostBurnTasks, TheFirstFailureFailsTheWrite) {
  struct Failure {
    const char* name;
    Op readFault;
    bool writeFault;
    DrvLib::SenseCode sense;
  };
  const Failure failures[] = {
      {"write", Op::kTestUnitReady, true, kWriteFault},
      {"read", Op::kRead10, false, kReadFault},
      {"track information", Op::kTrackInformation, false, kReadFault},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Disc disc(Medium::kDVDPlusRW, kDVDSize);
    if (f.writeFault) disc.writeFault = f.sense;
    if (f.readFault != Op::kTestUnitReady) disc.failing[f.readFault] = f.sense;
    Projects::PostBurnTasks tasks;
    if (f.readFault == Op::kTrackInformation) {
      tasks.Add(std::make_unique<Projects::WriteAVDPs>(false, 0, BuilderAnchor()));
    } else {
      tasks.Add(std::make_unique<Projects::Rewrite32Task>(5000));
    }
    tasks.Add(std::make_unique<Projects::WriteAVDPs>(true, 0, BuilderAnchor()));
    EXPECT_EQ(tasks.Run(disc), DrvLib::SenseToResultCode(f.sense));
    EXPECT_LE(disc.writes.size(), 1u);  // nothing after the failure
  }
}

// The steps a project makes of its layout. A first session needs no copy of its start; an image
// too small to hold an anchor gives a bare one and last sector 0, so the anchor 256 before the
// end is always written. A later session's anchor is the builder's, and the anchor 256 before
// the end stays where the image itself reaches it.
TEST(PostBurnTasks, AreMadeFromTheLayout) {
  FileSys::FileSysImage first;
  EXPECT_EQ(Projects::CreateRewrite32Task(first), nullptr);
  Disc bare(Medium::kBDRE, kBDSize);
  EXPECT_EQ(Projects::CreateWriteAVDPs(first)->Run(bare), VX_OK);
  EXPECT_EQ(bare.writes, (std::vector<Disc::Write>{{kBDSize - 32, 32}, {kBDSize - 288, 32}}));
  for (const uint32_t address : {kBDSize - 1, kBDSize - 257}) {
    AnchorVolumeDescriptorPointer anchor;
    std::memcpy(&anchor, bare.Sector(static_cast<int32_t>(address)).data(), sizeof anchor);
    EXPECT_EQ(anchor.tag.identifier, 2);
    EXPECT_EQ(anchor.tag.version, 0);
    EXPECT_EQ(anchor.tag.serialNumber, 1);
    EXPECT_EQ(anchor.tag.location, address);
    EXPECT_EQ(anchor.mainSequence.length, 0u);
  }

  FileSys::FileSysImage later;
  later.SetStart(5000);
  auto sector = FileSys::NewSector();
  const AnchorVolumeDescriptorPointer built = BuilderAnchor();
  std::memcpy(sector->data(), &built, sizeof built);
  later.Write(5000 + 256, std::move(sector));
  later.SetTailStart(kBDSize - 300);
  later.ExtendImage2(100);  // the image ends at N - 201
  Disc disc(Medium::kBDRE, kBDSize);
  for (int32_t i = 0; i < 32; ++i) disc.sectors[5000 + i] = Pattern(static_cast<uint8_t>(i));
  Projects::PostBurnTasks tasks;
  tasks.Add(Projects::CreateRewrite32Task(later));
  tasks.Add(Projects::CreateWriteAVDPs(later));
  EXPECT_EQ(tasks.Run(disc), VX_OK);
  EXPECT_EQ(disc.writes, (std::vector<Disc::Write>{{0, 32}, {256, 32}, {kBDSize - 32, 32}}));
  EXPECT_EQ(disc.Sector(16), Pattern(16));
  ExpectAnchor(disc, 256);
  ExpectAnchor(disc, kBDSize - 1);
}

TEST(PostBurnTasks, RunInOrderAndSkipNone) {
  Disc disc(Medium::kBDRE, kBDSize);
  Projects::PostBurnTasks tasks;
  EXPECT_TRUE(tasks.IsEmpty());
  tasks.Add(nullptr);
  EXPECT_TRUE(tasks.IsEmpty());
  tasks.Add(std::make_unique<Projects::Rewrite32Task>(5000));
  tasks.Add(std::make_unique<Projects::WriteAVDPs>(true, 6000, BuilderAnchor()));
  EXPECT_EQ(tasks.Run(disc), VX_OK);
  ASSERT_EQ(disc.writes.size(), 4u);
  EXPECT_EQ(disc.writes[0], (Disc::Write{0, 32}));
  EXPECT_EQ(disc.writes[1], (Disc::Write{256, 32}));
}

}  // namespace
