// The BD-R pseudo-overwrite job on a disc modelled as a recorder formatted for it keeps it: the
// plan's track spaces, appends in whole clusters and rewrites merged with what the disc holds;
// a test write, a failed append, a cluster that does not read, sectors that begin with two zero
// bytes and the flush at the end.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "../filesystems/thrown_text.h"
#include "core/callbacks.h"
#include "core/exception.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "filesystems/sector_map.h"
#include "jobs/pow_job.h"
#include "platform/clock.h"

namespace {

using DrvLib::fake::Op;
using Projects::BDRTrackSpace;
using Projects::BDRTrackSpaces;
using Projects::POWExtent;

constexpr int32_t kCapacity = 100000;

// A BD-R formatted SRM+POW as a recorder keeps it: sequential writes at each open track's next
// writable address, anything recorded written over in place, tracks reserved at an address.
class POWDisc final : public DrvLib::fake::Device {
 public:
  POWDisc() { code = DrvLib::MediumType::kBDR; }
  // Blank: an invisible track over the whole disc, and nothing recorded for READ CAPACITY.
  void MakeBlank() {
    Record(0);
    discStatus = 0;
  }
  // Track 1 recorded up to `recorded` (a whole disc, still open).
  void Record(uint32_t recorded) {
    capacity = DrvLib::Capacity{recorded != 0 ? recorded - 1 : 0, 2048};
    discStatus = 1;
    sessions = 1;
    tracks = {
        {.start = 0,
         .size = kCapacity,
         .recorded = recorded != 0,
         .nextWritable = recorded,
         .freeBlocks = kCapacity - recorded,
         .lastRecorded = recorded != 0 ? std::optional<uint32_t>(recorded - 1) : std::nullopt}};
  }

  bool IsPOWSupported() override { return true; }
  bool Write10(int32_t lba, uint16_t count, DrvLib::ConstDataBuffer data) override {
    if (!Begin(Op::kWrite)) return false;
    if (failWritesFrom && lba + count > *failWritesFrom) return Fail({0x03, 0x0C, 0x00});
    DrvLib::fake::Track* track = TrackAt(static_cast<uint32_t>(lba));
    if (!track || count % 32 != 0 || lba % 32 != 0) return Fail({0x05, 0x21, 0x00});
    const uint32_t end = static_cast<uint32_t>(lba) + count;
    if (track->nextWritable && static_cast<uint32_t>(lba) > *track->nextWritable) {
      return Fail({0x05, 0x21, 0x02});  // neither the next writable address nor recorded
    }
    for (uint16_t i = 0; i < count; ++i) {
      sectors[lba + i].assign(data.begin() + 2048 * i, data.begin() + 2048 * (i + 1));
    }
    if (track->nextWritable && end > *track->nextWritable) {
      track->nextWritable = end;
      track->lastRecorded = end - 1;
      track->recorded = true;
      discStatus = 1;
      sessions = std::max<uint16_t>(sessions, 1);
    }
    writes.push_back({lba, count});
    return Ok();
  }
  bool ReserveTrack(uint32_t value, bool addressForm) override {
    if (!Begin(Op::kReserveTrack)) return false;
    DrvLib::fake::Track* track = TrackAt(value);
    if (!addressForm || !track || !track->nextWritable || value <= *track->nextWritable) {
      return Fail({0x05, 0x24, 0x00});
    }
    const DrvLib::fake::Track rest{.start = value,
                                   .size = track->start + track->size - value,
                                   .recorded = false,
                                   .nextWritable = value};
    track->size = value - track->start;
    tracks.insert(tracks.begin() + (track - tracks.data()) + 1, rest);
    return Ok();
  }
  bool FlushCache(DrvLib::Milliseconds, bool) override {
    if (!Begin(Op::kFlush)) return false;
    ++flushes;
    return Ok();
  }
  bool FormatUnit(const DrvLib::FormatList& list) override {
    if (!Device::FormatUnit(list)) return false;
    MakeBlank();
    return true;
  }

  DrvLib::fake::Track* TrackAt(uint32_t lba) {
    for (auto& track : tracks) {
      if (lba >= track.start && lba < track.start + track.size) return &track;
    }
    return nullptr;
  }

  std::optional<int32_t> failWritesFrom;
  std::vector<std::pair<int32_t, uint16_t>> writes;
  int flushes = 0;
};

std::vector<uint8_t> Filled(uint8_t first, uint8_t rest) {
  std::vector<uint8_t> sector(2048, rest);
  sector[0] = first;
  return sector;
}

class POWJobTest : public ::testing::Test {
 protected:
  // A sector of the image: `first` then `rest` bytes.
  void Place(uint32_t sector, uint8_t first, uint8_t rest) {
    auto data = FileSys::NewSector();
    data->fill(rest);
    (*data)[0] = first;
    image_.Write(sector, std::move(data));
  }
  int32_t Run(const BDRTrackSpaces& plan, bool test = false) {
    Projects::WriteTaskParams params;
    params.testWrite = test;
    auto job = Projects::CreatePOWJob(params, plan, &image_, 1u << 20, callbacks_);
    return job->Run(disc_);
  }
  // The plan of one open track over the disc that ends at `end`.
  static BDRTrackSpaces OpenTo(int32_t end) { return {{0, kCapacity, end - 1, end}}; }
  std::vector<uint8_t> OnDisc(int32_t sector) {
    const auto it = disc_.sectors.find(sector);
    return it == disc_.sectors.end() ? std::vector<uint8_t>(2048, 0) : it->second;
  }

  platform::FakeClock clock_;
  platform::ScopedClock scoped_{clock_};
  KLogger log_;
  CallBacks callbacks_{log_};
  FileSys::FileSysImage2 image_{kCapacity, 32};
  POWDisc disc_;
};

TEST(BDRTrackSpaces, AllocateAndCloseKeepTheTrackConsistent) {
  BDRTrackSpace track{64, 64, -1, 64};
  track.Allocate(40);
  EXPECT_EQ(track, (BDRTrackSpace{64, 64, 103, 104}));
  EXPECT_EQ(ThrownText([&] { track.Allocate(25); }), "Required sector count more than free space");
  track.Allocate(24);
  EXPECT_TRUE(track.IsClosed());
  EXPECT_EQ(track.lastRecorded, 127);
  EXPECT_EQ(ThrownText([&] { track.Allocate(1); }), "Could not allocate space in closed track");
}

TEST(POWPlan, AppendsAreWholeClustersAndRewritesLieOverWhatIsRecorded) {
  const BDRTrackSpaces current = {{0, 320, 319, -1}, {320, 10000, 399, 400}};
  // 40 sectors more in track 2: one extent of 64.
  EXPECT_EQ(Projects::PlanAppends(current, {{0, 320, 319, -1}, {320, 10000, 439, 440}}),
            (std::vector<POWExtent>{{400, 64}}));
  // A plan that closes the track fills it.
  EXPECT_EQ(Projects::PlanAppends(current, {{0, 320, 319, -1}, {320, 10000, 10319, -1}}),
            (std::vector<POWExtent>{{400, 9920}}));
  EXPECT_THROW(Projects::PlanAppends(current, {{0, 320, 319, -1}, {320, 10000, 300, 301}}),
               KException);
  EXPECT_THROW(Projects::PlanAppends(current, {{0, 10320, 10319, -1}}), KException);

  FileSys::FileSysImage2 image(20000, 32);
  for (const uint32_t sector : {16u, 17u, 64u, 350u, 500u})
    image.Write(sector, FileSys::NewSector());
  // 16-17 and 64 share nothing but track 1; 350 lies in track 2's recorded part; 500 is new.
  EXPECT_EQ(Projects::PlanRewrites(current, image),
            (std::vector<POWExtent>{{0, 32}, {64, 32}, {320, 32}}));
}

TEST_F(POWJobTest, ABlankDiscIsFormattedAndAnAppendNeedOf40SectorsIsTwoPackets) {
  for (uint32_t s = 0; s < 40; ++s) Place(s, 0x00, static_cast<uint8_t>(s + 1));
  disc_.tracks.clear();  // unformatted until formatted
  disc_.discStatus = 0;
  ASSERT_EQ(Run(OpenTo(40)), VX_OK);
  ASSERT_EQ(disc_.formats.size(), 1u);
  EXPECT_EQ(disc_.formats[0].formatType & 0x03, 0);  // SRM+POW
  EXPECT_EQ(disc_.writes, (std::vector<std::pair<int32_t, uint16_t>>{{0, 32}, {32, 32}}));
  // Sectors that begin with two zero bytes are data like any other; the pad is zeros.
  EXPECT_EQ(OnDisc(7), Filled(0x00, 8));
  EXPECT_EQ(OnDisc(39), Filled(0x00, 40));
  EXPECT_EQ(OnDisc(40), std::vector<uint8_t>(2048, 0));
  EXPECT_EQ(disc_.flushes, 1);
}

TEST_F(POWJobTest, ARewriteMergesTheImagesSectorsIntoWhatTheDiscHolds) {
  disc_.Record(64);
  for (int32_t s = 0; s < 64; ++s) disc_.sectors[s] = Filled(0xEE, 0xEE);
  Place(3, 0x00, 0x00);  // a changed sector that happens to begin with zeros, all zero even
  Place(5, 0x12, 0x34);
  Place(64, 0x56, 0x78);  // appended after the session
  ASSERT_EQ(Run(OpenTo(65)), VX_OK);
  // The append first, then the rewritten cluster.
  EXPECT_EQ(disc_.writes, (std::vector<std::pair<int32_t, uint16_t>>{{64, 32}, {0, 32}}));
  EXPECT_EQ(OnDisc(3), std::vector<uint8_t>(2048, 0));
  EXPECT_EQ(OnDisc(5), Filled(0x12, 0x34));
  EXPECT_EQ(OnDisc(4), Filled(0xEE, 0xEE));  // not in the image: the disc's
  EXPECT_EQ(OnDisc(64), Filled(0x56, 0x78));
  EXPECT_EQ(disc_.flushes, 1);
}

TEST_F(POWJobTest, ATestWriteLeavesTheDiscAsItWas) {
  disc_.Record(64);
  for (int32_t s = 0; s < 64; ++s) disc_.sectors[s] = Filled(0xEE, 0xEE);
  const auto before = disc_.sectors;
  Place(5, 0x12, 0x34);
  Place(100, 0x56, 0x78);
  // The plan splits the track after the new data: no reservation either.
  ASSERT_EQ(Run({{0, 128, 100, 101}, {128, kCapacity - 128, -1, 128}}, true), VX_OK);
  EXPECT_TRUE(disc_.writes.empty());
  EXPECT_EQ(disc_.tracks.size(), 1u);
  EXPECT_EQ(disc_.sectors, before);
  EXPECT_EQ(disc_.flushes, 0);

  // A blank disc is not formatted by a test write.
  disc_.MakeBlank();
  ASSERT_EQ(Run(OpenTo(101), true), VX_OK);
  EXPECT_TRUE(disc_.formats.empty());
  EXPECT_TRUE(disc_.writes.empty());
}

TEST_F(POWJobTest, AFailedAppendRewritesNothing) {
  disc_.Record(64);
  for (int32_t s = 0; s < 64; ++s) disc_.sectors[s] = Filled(0xEE, 0xEE);
  Place(5, 0x12, 0x34);
  for (uint32_t s = 64; s < 128; ++s) Place(s, 0x56, 0x78);
  disc_.failWritesFrom = 100;
  EXPECT_EQ(Run(OpenTo(128)), VX_WRITE_ERROR);
  for (const auto& [lba, count] : disc_.writes) EXPECT_GE(lba, 64) << lba;
  EXPECT_EQ(OnDisc(5), Filled(0xEE, 0xEE));  // the earlier file system stays
  EXPECT_EQ(disc_.flushes, 1);               // what was appended is flushed all the same
}

TEST_F(POWJobTest, AClusterThatDoesNotReadIsNotWrittenOver) {
  disc_.Record(128);
  Place(5, 0x12, 0x34);
  Place(70, 0x12, 0x34);
  disc_.readableEnd = 40;  // the second cluster to rewrite does not read
  EXPECT_NE(Run(OpenTo(128)), VX_OK);
  EXPECT_EQ(disc_.writes, (std::vector<std::pair<int32_t, uint16_t>>{{0, 32}}));
  EXPECT_EQ(OnDisc(70), std::vector<uint8_t>(2048, 0));
}

TEST_F(POWJobTest, APlannedTrackEndInsideAnOpenTrackIsReservedThere) {
  disc_.Record(64);
  Place(64, 0x56, 0x78);
  ASSERT_EQ(Run({{0, 1024, 64, 65}, {1024, kCapacity - 1024, -1, 1024}}), VX_OK);
  ASSERT_EQ(disc_.tracks.size(), 2u);
  EXPECT_EQ(disc_.tracks[0].size, 1024u);
  EXPECT_EQ(disc_.tracks[1].start, 1024u);
  EXPECT_EQ(disc_.writes, (std::vector<std::pair<int32_t, uint16_t>>{{64, 32}}));
}

}  // namespace
