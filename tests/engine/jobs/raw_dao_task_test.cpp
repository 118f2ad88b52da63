// Raw disc-at-once on the simulated CD recorder: every sector of the disc, lead-in to lead-out,
// read back with its sub-channel and checked with checkers of our own that share nothing with
// the writer; test writes, failed closes and several sessions in one pass.
#include <gtest/gtest.h>

#include <fstream>

#include "cd_sector_check.h"
#include "core/exception.h"
#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/disc_layout.h"
#include "devices/raw_sector_layout.h"
#include "devices/sense.h"
#include "devices/tracks.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/raw_sub_channel.h"
#include "jobs/write_tasks.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace jobtest {
namespace {

constexpr uint8_t kData = 4, kAudio = 0;
constexpr int32_t kRawBlockBytes = 2448;
constexpr int32_t kFirstRawBlock = -45150;    // where the drive's raw.img begins
constexpr int32_t kSimulatedLeadIn = -11634;  // 97:26:66, the blank disc's lead-in

DAOCueSheetEntryEx Entry(uint8_t control, uint8_t track, uint8_t index, uint8_t form, int32_t lba,
                         uint32_t supplied = 0, uint32_t ignored = 0) {
  DAOCueSheetEntryEx e(control, track, index, form, 0, supplied, ignored);
  e.entry.SetMSF(MSFTime(lba, 150));
  return e;
}

// A Mode 1 track whose source delivers whole sectors with garbage where sync, header and
// EDC/ECC go (the task must make them), then an audio track without pre-gap, with a second
// index, an ISRC and the disc's catalogue number.
struct MixedDisc {
  static constexpr int32_t kTrack1 = 0, kTrack2 = 300, kIndex2 = 400, kLeadOut = 600;
  std::vector<DAOCueSheetEntryEx> entries;
  std::vector<uint8_t> stream;  // from -150, 2352 bytes a sector

  MixedDisc() {
    const uint32_t raw = RawPartBit(rdtSyncHeader) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC);
    const uint32_t made = RawPartBit(rdtSyncHeader) | RawPartBit(rdtEDCECC);
    const auto text = [](uint8_t adr, uint8_t control, std::u16string_view bytes) {
      std::vector<uint8_t> b(bytes.begin(), bytes.end());
      DAOCueSheetEntryEx e(0, 0, 1, 0, 0, 0, 0);
      e.entry = DAOCueSheetEntry::Text(control, adr, b);
      return e;
    };
    entries = {
        text(2, 0, u"1234567"),
        text(2, 0, u"890123"),
        Entry(kData, 0, 0, 0x14, 0),
        Entry(kData, 1, 0, 0x11, -150, raw, made),
        Entry(kData, 1, 1, 0x11, kTrack1, raw, made),
        // Index 0 and 1 at one time: the pre-gap has no sector.
        Entry(kAudio, 2, 0, 0x00, kTrack2, RawPartBit(rdtData)),
        Entry(kAudio, 2, 1, 0x00, kTrack2, RawPartBit(rdtData)),
        Entry(kAudio, 2, 2, 0x00, kIndex2, RawPartBit(rdtData)),
        Entry(kAudio, 0xAA, 1, 0x01, kLeadOut),
    };
    // Track 2's ISRC "USQ1M9912345", after its position entries.
    const DAOCueSheetEntryEx isrc1 = text(3, 0, u"\x02USQ1M9");
    const DAOCueSheetEntryEx isrc2 = text(3, 0,
                                          u"\x02"
                                          u"912345");
    entries.insert(entries.end() - 1, {isrc1, isrc2});
    stream = Pattern(kLeadOut + 150, 2352, 5);
  }
  // The user data the Mode 1 track's sector `lba` was given.
  std::span<const uint8_t> User(int32_t lba) const {
    return std::span(stream).subspan(size_t(lba + 150) * 2352 + 16, 2048);
  }
};

class RawDiscAtOnce : public SimulatedRecorder {
 protected:
  int32_t Burn(DrvLib::MMDevice& device, Projects::RawSessions sessions,
               std::vector<uint8_t> stream, Projects::WriteTaskParams params = {}) {
    auto task = Projects::CreateRAWDAOTask(std::move(sessions),
                                           std::make_unique<FakeCacher>(std::move(stream), 2352),
                                           params, callbacks);
    return task->Run(device);
  }
  // The 2352 bytes and 96 of sub-channel that the drive recorded at `lba`.
  std::vector<uint8_t> Block(int32_t lba) const {
    std::ifstream in(folder_ / "raw.img", std::ios::binary);
    std::vector<uint8_t> block(kRawBlockBytes);
    in.seekg(std::streamoff(lba - kFirstRawBlock) * kRawBlockBytes);
    in.read(reinterpret_cast<char*>(block.data()), kRawBlockBytes);
    if (in.gcount() != kRawBlockBytes) return {};
    return block;
  }
};

TEST_F(RawDiscAtOnce, EverySectorPassesChecksOfItsOwn) {
  DrvLib::MMDevice& drive = Drive("cd-r");
  MixedDisc disc;
  ASSERT_EQ(Burn(drive, {disc.entries}, disc.stream), VX_OK) << Log();

  // The lead-in: its table of contents, each frame three times, times running on.
  const auto leadInQ = [&](int32_t lba) {
    const auto block = Block(lba);
    return cdcheck::QOf(std::span(block).subspan(2352));
  };
  const auto first = leadInQ(kSimulatedLeadIn);
  EXPECT_EQ(first[0], 0x41);
  EXPECT_EQ(first[2], 0xA0);
  EXPECT_EQ(first[7], 0x01);  // the first track
  int catalogueFrames = 0;
  for (int32_t lba = kSimulatedLeadIn; lba < -150; ++lba) {
    const auto q = leadInQ(lba);
    ASSERT_TRUE(cdcheck::QCrcHolds(q)) << lba;
    if ((q[0] & 0x0F) == 2) {
      ++catalogueFrames;
      continue;
    }
    ASSERT_EQ(q[1], 0) << lba;
    // The running time is the sector's own, catalogue frames or not.
    const auto msf = cdcheck::BcdMsf(lba);
    ASSERT_EQ((std::array<uint8_t, 3>{q[3], q[4], q[5]}), msf) << lba;
  }
  EXPECT_GT(catalogueFrames, 100);

  for (int32_t lba = -150; lba < MixedDisc::kLeadOut + 6750; ++lba) {
    const auto block = Block(lba);
    ASSERT_EQ(block.size(), size_t(kRawBlockBytes)) << lba;
    const std::span<const uint8_t> main(block.data(), 2352);
    const auto sub = std::span(block).subspan(2352);
    const auto q = cdcheck::QOf(sub);
    ASSERT_TRUE(cdcheck::QCrcHolds(q)) << lba;
    // P marks the pause before track 1 only.
    ASSERT_EQ((sub[0] & 0x80) != 0, lba < 0) << lba;
    const int32_t f = lba + 150;
    const uint8_t adr = q[0] & 0x0F;
    if (f % 50 == 0) {
      ASSERT_EQ(adr, 2) << lba;
      ASSERT_EQ(q[1], 0x12) << lba;
      ASSERT_EQ(q[7], 0x30) << lba;
    } else if ((f + 25) % 50 == 0 && lba >= MixedDisc::kTrack2 && lba < MixedDisc::kLeadOut) {
      ASSERT_EQ(adr, 3) << lba;
    } else {
      ASSERT_EQ(adr, 1) << lba;
      const uint8_t track = lba < MixedDisc::kTrack2 ? 1 : lba < MixedDisc::kLeadOut ? 2 : 0xAA;
      const uint8_t index = lba < 0 ? 0 : (lba >= MixedDisc::kIndex2 && track == 2) ? 2 : 1;
      ASSERT_EQ(q[1], track) << lba;
      ASSERT_EQ(q[2], index) << lba;
      ASSERT_EQ((std::array<uint8_t, 3>{q[7], q[8], q[9]}), cdcheck::BcdMsf(lba)) << lba;
    }
    if (lba < MixedDisc::kTrack2) {
      ASSERT_TRUE(cdcheck::Mode1SectorHolds(main, cdcheck::BcdMsf(lba))) << lba;
      ASSERT_TRUE(std::ranges::equal(main.subspan(16, 2048), disc.User(lba))) << lba;
    } else if (lba < MixedDisc::kLeadOut) {
      const auto given = std::span(disc.stream).subspan(size_t(lba + 150) * 2352, 2352);
      ASSERT_TRUE(std::ranges::equal(main, given)) << lba;
    }
  }

  // The drive found the same disc in the sub-channel.
  DrvLib::DiscLayout layout;
  ASSERT_EQ(DrvLib::GetDiscLayout(drive, layout, nullptr), VX_OK);
  ASSERT_EQ(layout.tracks.size(), 2u);
  EXPECT_EQ(layout.tracks[0].start, 0u);
  EXPECT_EQ(layout.tracks[1].start, uint32_t(MixedDisc::kTrack2));
  EXPECT_EQ(layout.tracks[1].End(), uint64_t(MixedDisc::kLeadOut));
}

TEST_F(RawDiscAtOnce, TestWritesLeaveTheDiscBlankAndFailuresAreFailures) {
  struct Case {
    const char* name;
    std::string ini;
    bool testWrite;
    int32_t result;  // -1: some failure
  };
  const Case cases[] = {
      {"test write", "", true, VX_OK},
      {"test write on a recorder that drops the bit", "[faults]\nignores_test_write = true\n", true,
       VX_OK},
      {"a session that does not close", "[faults]\nclose_error = true\n", false, -1},
      {"a write error", "[faults]\nwrite_error = 100\n", false, -1},
  };
  for (const Case& c : cases) {
    DrvLib::MMDevice& drive = Drive("cd-r", c.ini);
    MixedDisc disc;
    Projects::WriteTaskParams params;
    params.testWrite = c.testWrite;
    const int32_t result = Burn(drive, {disc.entries}, disc.stream, params);
    if (c.result == VX_OK) {
      EXPECT_EQ(result, VX_OK) << c.name << Log();
      EXPECT_EQ(DrvLib::GetSessionCount(drive), 0) << c.name;
    } else {
      EXPECT_NE(result, VX_OK) << c.name;
    }
  }
}

TEST_F(RawDiscAtOnce, FailuresEndTheTaskWithTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(FakeRecorder&)> fault;
    int32_t result;
  };
  const DrvLib::SenseCode writeError{0x03, 0x0C, 0x00}, flushError{0x03, 0x73, 0x00};
  const Case cases[] = {
      {"closed last session", [](FakeRecorder& r) { r.leadIn = 0x00FFFFFF; }, 456},
      // A lead-in after sector 0: the disc holds a session, which raw writing cannot follow.
      {"disc with data", [](FakeRecorder& r) { r.leadIn = 0x0000020A; },
       VX_NOT_WRITABLE_WITH_WRITE_METHOD},
      {"no lead-out left", [](FakeRecorder& r) { r.leadOut = 0x00FFFFFF; }, VX_DISC_NOT_WRITABLE},
      {"write error",
       [&](FakeRecorder& r) {
         r.failingWrites = -1;
         r.writeError = writeError;
       },
       DrvLib::SenseToResultCode(writeError)},
      {"busy for good", [](FakeRecorder& r) { r.busyWrites = -1; }, VX_DEVICE_BUSY},
      {"busy a while", [](FakeRecorder& r) { r.busyWrites = 20; }, VX_OK},
      {"failed flush", [&](FakeRecorder& r) { r.flushError = flushError; },
       DrvLib::SenseToResultCode(flushError)},
      {"disc information unreadable", [](FakeRecorder& r) { r.discInfoRefusals = -1; },
       DrvLib::SenseToResultCode({0x02, 0x04, 0x07})},
      // The wait for the recorder after the lead-out times out.
      {"never ready again", [](FakeRecorder& r) { r.notReady = -1; }, VX_DEVICE_BUSY},
  };
  for (const Case& c : cases) {
    FakeRecorder recorder(DrvLib::MediumType::Code::kCDR);
    MixedDisc disc;
    c.fault(recorder);
    auto task = Projects::CreateRAWDAOTask(
        {disc.entries}, std::make_unique<FakeCacher>(disc.stream, 2352), {}, callbacks);
    EXPECT_EQ(task->Run(recorder), c.result) << c.name;
    // The recorder is left with track-at-once parameters whatever happened.
    if (!recorder.pages.empty()) {
      EXPECT_EQ(recorder.pages.back()[2] & 0x0F, 1) << c.name;
    }
  }
}

// A refused packet is retried by the rule every write task shares: a busy recorder for 10000
// tries, 10 ms apart on the clock; a write error ends the disc at once.
TEST_F(RawDiscAtOnce, RefusedPacketsFollowTheSharedRetryLimits) {
  for (const bool busy : {true, false}) {
    FakeRecorder recorder(DrvLib::MediumType::Code::kCDR);
    if (busy) {
      recorder.busyWrites = -1;
    } else {
      recorder.failingWrites = -1;
      recorder.writeError = {0x03, 0x0C, 0x00};
    }
    MixedDisc disc;
    auto task = Projects::CreateRAWDAOTask(
        {disc.entries}, std::make_unique<FakeCacher>(disc.stream, 2352), {}, callbacks);
    const auto start = clock.Now();
    EXPECT_EQ(task->Run(recorder),
              busy ? VX_DEVICE_BUSY : DrvLib::SenseToResultCode({0x03, 0x0C, 0x00}));
    const auto attempts =
        std::count(recorder.commands.begin(), recorder.commands.end(), std::string("Write10"));
    EXPECT_EQ(attempts, busy ? DrvLib::WriteRetries::kBusy : 1) << busy;
    if (busy) {
      EXPECT_GE(clock.Now() - start, std::chrono::seconds(100));
    }
  }
}

TEST_F(RawDiscAtOnce, AnAbortEndsTheBurnAsAborted) {
  DrvLib::MMDevice& drive = Drive("cd-r");
  MixedDisc disc;
  auto cacher = std::make_unique<FakeCacher>(disc.stream, 2352);
  FakeCacher* fake = cacher.get();
  auto task = Projects::CreateRAWDAOTask({disc.entries}, std::move(cacher), {}, callbacks);
  fake->onRelease = [&](int) { task->Abort(); };
  EXPECT_EQ(task->Run(drive), VX_ABORTED_BY_USER);
}

TEST_F(RawDiscAtOnce, TwoSessionsInOnePass) {
  DrvLib::MMDevice& drive = Drive("cd-r");
  const uint32_t raw = RawPartBit(rdtSyncHeader) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC);
  const uint32_t made = RawPartBit(rdtSyncHeader) | RawPartBit(rdtEDCECC);
  // Session 1 ends at 300 with its lead-out; session 2's lead-in follows the lead-out's 6750
  // sectors and lasts a minute; its track has the usual pre-gap.
  constexpr int32_t kTrack2 = 300 + 6750 + 4500 + 150, kEnd = kTrack2 + 300;
  Projects::RawSessions sessions = {
      {Entry(kAudio, 0, 0, 0x01, 0), Entry(kAudio, 1, 0, 0x00, -150, RawPartBit(rdtData)),
       Entry(kAudio, 1, 1, 0x00, 0, RawPartBit(rdtData)), Entry(kAudio, 0xAA, 1, 0x01, 300)},
      {Entry(kData, 0, 0, 0x14, 0), Entry(kData, 2, 0, 0x11, kTrack2 - 150, raw, made),
       Entry(kData, 2, 1, 0x11, kTrack2, raw, made), Entry(kData, 0xAA, 1, 0x14, kEnd)},
  };
  ASSERT_EQ(Burn(drive, sessions, Pattern(450 + 450, 2352, 9)), VX_OK) << Log();

  EXPECT_EQ(DrvLib::GetSessionCount(drive), 2);
  DrvLib::DiscLayout layout;
  ASSERT_EQ(DrvLib::GetDiscLayout(drive, layout, nullptr), VX_OK);
  ASSERT_EQ(layout.tracks.size(), 2u);
  EXPECT_EQ(layout.tracks[1].start, uint32_t(kTrack2));
  EXPECT_EQ(layout.tracks[1].session, 2);
  // Session 1's lead-in points at the next program area (B0) and at the first lead-in (C0).
  bool b0 = false, c0 = false;
  for (int32_t lba = kSimulatedLeadIn; lba < kSimulatedLeadIn + 60; ++lba) {
    const auto block = Block(lba);
    const auto q = cdcheck::QOf(std::span(block).subspan(2352));
    if ((q[0] & 0x0F) != 5) continue;
    b0 |= q[2] == 0xB0 &&
          (std::array<uint8_t, 3>{q[3], q[4], q[5]}) == cdcheck::BcdMsf(300 + 6750 + 4500);
    c0 |= q[2] == 0xC0;
  }
  EXPECT_TRUE(b0);
  EXPECT_TRUE(c0);
  const auto block = Block(kTrack2 + 7);
  ASSERT_FALSE(block.empty());
  EXPECT_TRUE(
      cdcheck::Mode1SectorHolds(std::span(block).first(2352), cdcheck::BcdMsf(kTrack2 + 7)));
}

TEST_F(RawDiscAtOnce, XASectorsTakeTheirFormFromTheirOwnSubHeader) {
  DrvLib::MMDevice& drive = Drive("cd-r");
  // The source holds sub-header, user data and room for the error codes (2336 bytes); its
  // sectors alternate between Form 1 and Form 2, and byte 18 says the opposite each time.
  const uint32_t supplied = RawPartBit(rdtSubheaders) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC);
  const uint32_t made = RawPartBit(rdtEDCECC);
  constexpr int32_t kSectors = 300;
  auto stream = Pattern(150 + kSectors, 2336, 4);
  const auto form2 = [](int32_t lba) { return lba >= 0 && lba % 2 == 1; };
  for (int32_t lba = -150; lba < kSectors; ++lba) {
    uint8_t* s = stream.data() + size_t(lba + 150) * 2336;
    const uint8_t subMode = form2(lba) ? 0x20 : 0x08;
    const uint8_t subheader[8] = {1, 0, subMode, 0, 1, 0, subMode, 0};
    std::copy(subheader, subheader + 8, s);
    s[18] = form2(lba) ? 0x00 : 0x20;
  }
  Projects::RawSessions sessions = {{
      Entry(kData, 0, 0, 0x24, 0),
      Entry(kData, 1, 0, 0x20, -150, supplied, made),
      Entry(kData, 1, 1, 0x20, 0, supplied, made),
      Entry(kData, 0xAA, 1, 0x24, kSectors),
  }};
  auto task = Projects::CreateRAWDAOTask(std::move(sessions),
                                         std::make_unique<FakeCacher>(stream, 2336), {}, callbacks);
  ASSERT_EQ(task->Run(drive), VX_OK) << Log();
  for (int32_t lba = 0; lba < kSectors; ++lba) {
    auto block = Block(lba);
    ASSERT_FALSE(block.empty()) << lba;
    const std::span<const uint8_t> main(block.data(), 2352);
    const uint8_t* source = stream.data() + size_t(lba + 150) * 2336;
    const auto msf = cdcheck::BcdMsf(lba);
    ASSERT_EQ((std::array<uint8_t, 4>{main[12], main[13], main[14], main[15]}),
              (std::array<uint8_t, 4>{msf[0], msf[1], msf[2], 2}))
        << lba;
    ASSERT_TRUE(std::equal(source, source + 8, main.begin() + 16)) << lba;
    if (form2(lba)) {
      ASSERT_TRUE(std::equal(source + 8, source + 8 + 2324, main.begin() + 24)) << lba;
      ASSERT_EQ(cdcheck::Edc(main.subspan(16, 2332)), cdcheck::StoredLe32(main, 2348)) << lba;
    } else {
      ASSERT_TRUE(std::equal(source + 8, source + 8 + 2048, main.begin() + 24)) << lba;
      ASSERT_EQ(cdcheck::Edc(main.subspan(16, 2056)), cdcheck::StoredLe32(main, 2072)) << lba;
      // Form 1 parity covers a zero header (ECMA-130 14.5.2).
      std::fill(block.begin() + 12, block.begin() + 16, uint8_t{0});
      ASSERT_TRUE(cdcheck::ParityHolds(std::span(block).first(2352))) << lba;
    }
  }
}

TEST_F(RawDiscAtOnce, ASourceOwnSubChannelGoesToTheDiscAsItCame) {
  DrvLib::MMDevice& drive = Drive("cd-r");
  // Audio with its own P-W beside the main channel: Q as a recorder makes it, R-W a pattern
  // that no generator would make.
  constexpr int32_t kSectors = 300;
  std::vector<uint8_t> stream;
  for (int32_t lba = -150; lba < kSectors; ++lba) {
    const auto main = Pattern(1, 2352, static_cast<uint8_t>(lba));
    stream.insert(stream.end(), main.begin(), main.end());
    std::array<uint8_t, 12> q{0x01, 0x01, uint8_t(lba < 0 ? 0 : 1)};
    const auto relative = cdcheck::BcdMsf(std::abs(lba) - 150);
    const auto absolute = cdcheck::BcdMsf(lba);
    std::copy(relative.begin(), relative.end(), q.begin() + 3);
    std::copy(absolute.begin(), absolute.end(), q.begin() + 7);
    cdcheck::PutQCrc(q);
    for (size_t i = 0; i < 96; ++i) {
      const uint8_t qBit = (q[i / 8] >> (7 - i % 8)) & 1;
      stream.push_back(static_cast<uint8_t>((lba < 0 ? 0x80 : 0) | qBit << 6 | ((i + lba) & 0x3F)));
    }
  }
  const uint32_t withSub = RawPartBit(rdtData) | RawPartBit(rdtSubchPW);
  Projects::RawSessions sessions = {{
      Entry(kAudio, 0, 0, 0x01, 0),
      Entry(kAudio, 1, 0, 0x00, -150, withSub),
      Entry(kAudio, 1, 1, 0x00, 0, withSub),
      Entry(kAudio, 0xAA, 1, 0x01, kSectors),
  }};
  auto task = Projects::CreateRAWDAOTask(std::move(sessions),
                                         std::make_unique<FakeCacher>(stream, 2448), {}, callbacks);
  ASSERT_EQ(task->Run(drive), VX_OK) << Log();
  for (int32_t lba = -150; lba < kSectors; ++lba) {
    const auto block = Block(lba);
    ASSERT_FALSE(block.empty()) << lba;
    ASSERT_TRUE(std::equal(block.begin(), block.end(), stream.begin() + (lba + 150) * 2448)) << lba;
  }
}

TEST(RawLeadIn, TablesAndFrames) {
  // A first session from 97:27:00 with a catalogue number: 11475 frames, the times of every
  // frame those of its sector.
  Projects::LeadInBuilder builder;
  const std::vector<DAOCueSheetEntryEx> entries = {Entry(0, 0, 0, 1, 0), Entry(0, 1, 0, 0, -150),
                                                   Entry(0, 1, 1, 0, 0),
                                                   Entry(0, 0xAA, 1, 1, 1000)};
  builder.BuildWith(MSFTime(97, 27, 0), MSFTime(79, 59, 74), entries, u"0123456789012", false);
  const auto table = builder.TakeTable();
  ASSERT_EQ(table.size(), 11475u * 12);
  for (size_t i = 0; i < 11475; ++i) {
    const std::span<const uint8_t, 12> q(table.data() + i * 12, 12);
    ASSERT_TRUE(cdcheck::QCrcHolds(q));
    if ((q[0] & 0x0F) == 1) {
      ASSERT_EQ((std::array<uint8_t, 3>{q[3], q[4], q[5]}),
                cdcheck::BcdMsf(-11625 + static_cast<int32_t>(i)))
          << i;
    }
  }
  // A later session: one minute; B0 alone when yet another session follows.
  builder.BuildWith(MSFTime(35, 0, 0), MSFTime(79, 59, 74), entries, {}, true);
  const auto later = builder.TakeTable();
  ASSERT_EQ(later.size(), 4500u * 12);
  int pointers = 0;
  for (size_t i = 0; i < 4500; ++i) {
    if ((later[i * 12] & 0x0F) != 5) continue;
    ++pointers;
    EXPECT_EQ(later[i * 12 + 2], 0xB0);
    EXPECT_EQ(later[i * 12 + 6], 1);
  }
  EXPECT_GT(pointers, 0);
  EXPECT_THROW(
      builder.BuildWith(MSFTime(97, 27, 0), MSFTime(79, 59, 74), entries, u"012345678901", false),
      KException);
  // The CRC of ten zero bytes.
  const auto crc = Projects::WithQCrc({});
  EXPECT_EQ(crc[10], 0xFF);
  EXPECT_EQ(crc[11], 0xFF);
}

}  // namespace
}  // namespace jobtest
