/*
 * Checks what the track, session, layout and volume-size functions report for a disc, by running
 * them against a fake drive whose commands are answered from memory. Most tests build a disc with
 * a fake:: set-up function, then bend the drive through its failing, tamper,
 * refuseTrackInformation or sectors members, and finally compare result codes and records with a
 * table. The same fake counts its commands, which lets the tests also prove that walks over tracks
 * and sessions stop on drives giving endless or absurd answers. Result code and output are checked
 * together, since a lost disc has to surface as a failure and not as a plausible record.
 */
#include "devices/tracks.h"

#include <gtest/gtest.h>

#include "core/exception.h"
#include "devices/disc_layout.h"
#include "devices/image_recorders.h"
#include "devices/medium_sizes.h"
#include "fake_disc_device.h"

namespace DrvLib {
namespace {

// A field of a packed record, by value: a reference to it could be misaligned.
template <typename T>
T Value(T v) {
  return v;
}

using fake::Device;

TEST(Sessions, OfAnAppendableCDR) {
  Device device;
  fake::AppendableCDR(device);
  // Both counts leave out the open session: the disc answers 2 and 2 here, although session 3 with
  // track 3 can still be asked for in the table below.
  EXPECT_EQ(GetSessionCount(device), 2);
  EXPECT_EQ(GetTrackCount(device), 2);
  struct Case {
    int32_t session;
    int32_t result;
    uint32_t size = 0;
    uint8_t last = 0;
    int32_t start = 0, first = 0, lastTrack = 0;
  };
  // Failing rows rely on the zero defaults of Case, because nothing but the result and the padding
  // is compared for them. In the last row 0x10001 loses its upper half and becomes 0x0001, so it
  // has to give the same record as session 1. LastSession is 1 for session 2, the last closed one,
  // and 0 for the open session 3.
  const Case cases[] = {
      {1, VX_OK, 20000, 0, 0, 1, 1},
      {2, VX_OK, 5000, 1, 31400, 2, 2},
      {3, VX_OK, 300000, 0, 47800, 3, 3},  // the open session
      {4, VX_BAD_PARAMETER},
      {0, VX_BAD_PARAMETER},
      {-1, VX_BAD_PARAMETER},
      {0x10001, VX_OK, 20000, 0, 0, 1, 1},  // the number is 16 bits wide
  };
  for (const Case& c : cases) {
    TSessionInfo info;
    // The 0xEE pattern makes untouched bytes recognisable. Starting from zeroes, a padding byte
    // that was wrongly cleared would look the same as one left alone.
    std::memset(&info, 0xEE, sizeof info);
    ASSERT_EQ(GetSessionInformation(device, c.session, info), c.result) << c.session;
    // Checked before the failing rows are skipped, so the padding rule covers refused session
    // numbers too.
    EXPECT_EQ(Value(info.Padding[0]), 0xEE);  // never touched
    if (c.result != VX_OK) continue;
    EXPECT_EQ(Value(info.SessionSize), c.size) << c.session;
    EXPECT_EQ(Value(info.LastSession), c.last) << c.session;
    EXPECT_EQ(Value(info.StartLBA), c.start) << c.session;
    EXPECT_EQ(Value(info.FirstTrack), c.first) << c.session;
    EXPECT_EQ(Value(info.LastTrack), c.lastTrack) << c.session;
  }
}

TEST(Sessions, SizeAddsTheTracksOfTheSession) {
  Device device;
  // Two audio tracks in session 1 and a data track in session 2, each 10000 sectors long. Session
  // 1 must therefore add up to 2 * 10000 = 20000, and session 2 must begin with track 3, since
  // track numbers run on across sessions.
  fake::ClosedCD(device, {{1, false}, {1, false}, {2, true}});
  TSessionInfo info{};
  ASSERT_EQ(GetSessionInformation(device, 1, info), VX_OK);
  EXPECT_EQ(Value(info.SessionSize), 20000u);
  EXPECT_EQ(Value(info.LastTrack), 2);
  ASSERT_EQ(GetSessionInformation(device, 2, info), VX_OK);
  EXPECT_EQ(Value(info.FirstTrack), 3);
  EXPECT_EQ(Value(info.LastSession), 1);
}

// A recorder that answers track 1 for every track number: asking for the session after its
// last one ends with "no track", where an unbounded walk would never end.
TEST(Sessions, WalkEndsOnARecorderThatRepeatsItsTrack) {
  Device device;
  fake::DVDImage(device);
  TSessionInfo info{};
  EXPECT_EQ(GetSessionInformation(device, 2, info), VX_GENERAL_ERROR);
  // Counts the commands of the failed question alone. It has to be checked before the next call,
  // which adds its own commands to the same counter.
  EXPECT_LT(device.commands, 10);
  ASSERT_EQ(GetSessionInformation(device, 1, info), VX_OK);
  EXPECT_EQ(Value(info.SessionSize), 2295104u);
  EXPECT_EQ(Value(info.LastTrack), 1);

  DiscLayout layout;
  EXPECT_EQ(GetDiscLayout(device, layout, nullptr), VX_OK);
  EXPECT_EQ(layout.tracks.size(), 1u);
}

// The DVD image recorder answers its one track for every number asked. Each read is counted,
// and reads beyond a guard fail, so that a walk without its bound ends in the test instead of
// running on.
class CountedDVDRecorder final : public DVDImageDevice {
 public:
  static constexpr int kGuard = 1000;
  using DVDImageDevice::DVDImageDevice;
  bool ReadTrackInformation(uint32_t address, TrackInformation& info, uint8_t type) override {
    // The counter goes up before the comparison, so reads 1 to 1000 reach the real recorder and
    // read 1001 is the first to fail. The bounds checked in the test are far lower; the guard only
    // makes a runaway walk finish.
    if (++reads > kGuard) return Fail(ImageSense::kInvalidField);
    return DVDImageDevice::ReadTrackInformation(address, info, type);
  }
  int reads = 0;
};

TEST(Sessions, TheDVDImageRecordersWalksEnd) {
  CountedDVDRecorder recorder(u"never-written.iso", true);
  TSessionInfo info{};
  // The session after the last one (the open one of a recorder) has no track of its own.
  EXPECT_EQ(GetSessionInformation(recorder, 2, info), VX_GENERAL_ERROR);
  EXPECT_LT(recorder.reads, 10);
  ASSERT_EQ(GetSessionInformation(recorder, 1, info), VX_OK);
  EXPECT_EQ(Value(info.FirstTrack), 1);
  EXPECT_EQ(Value(info.LastTrack), 1);
  // The counter starts again so that the limit of 10 applies to the layout walk by itself.
  recorder.reads = 0;
  DiscLayout layout;
  EXPECT_EQ(GetDiscLayout(recorder, layout, nullptr), VX_OK);
  EXPECT_EQ(layout.tracks.size(), 1u);
  EXPECT_LT(recorder.reads, 10);
}

// A drive that claims 65535 tracks and sessions, all of them on session 1: every walk stops at
// the track-number limit.
TEST(Sessions, ClaimedCountsAreBounded) {
  Device device;
  fake::DVDImage(device);
  // Only the disc information answer is altered, in place through the span. Track information
  // still comes from the one-track DVD, so the claimed counts contradict what the tracks say about
  // their session.
  device.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    if (op != fake::Op::kDiscInformation) return;
    auto& block = *reinterpret_cast<DiscStatusBlock*>(answer.data());
    block.SetSessions(0xFFFF);
    block.SetLastTrackInLastSession(0xFFFF);
  };
  TSessionInfo info{};
  EXPECT_EQ(GetSessionInformation(device, 300, info), VX_GENERAL_ERROR);
  // The limit leaves room for one command per possible track number and two more. Without a cap, a
  // walk led by the claimed 65535 tracks would go far past it.
  EXPECT_LE(device.commands, 2 + kMaxTracks);
  DiscLayout layout;
  device.commands = 0;
  EXPECT_EQ(GetDiscLayout(device, layout, nullptr), VX_GENERAL_ERROR);  // session 2 is empty
  // Twice the limit of a single question, as the layout asks about session 1 and then fails on
  // session 2, and each of them may walk up to the track limit.
  EXPECT_LE(device.commands, 2 * (2 + kMaxTracks));
}

// Stands in for the file system detection and gives a prepared answer. When result is a failure,
// out is filled all the same, so a caller that ignored the result would be caught using it. When
// throws is set, the exception leaves before out is written.
class FixedProbe : public ITrackContentProbe {
 public:
  TrackFileSystems found;
  int32_t result = VX_OK;
  bool throws = false;
  int32_t DetectTrackFileSystem(MMDevice&, int32_t, TrackFileSystems& out) override {
    if (throws) throw KException(28);
    out = found;
    return result;
  }
};

TEST(Tracks, NumberSessionStartSizeAndFormat) {
  struct Case {
    const char* name;
    void (*make)(Device&);
    int32_t track;
    int32_t result;
    int16_t session = 0;
    int32_t start = 0, size = 0;
    uint8_t format = 0;
  };
  // Format 0 is audio, 1 is mode 1 and 2 is mode 2. Tracks of a closed CD lie end to end, which
  // puts audio track 2 at 10000. The open track 3 can be asked for, while 4 and 0 are refused as
  // bad parameters.
  const Case cases[] = {
      {"mode 1",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 1}});
       },
       1, VX_OK, 1, 0, 10000, 1},
      {"mode 2",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 2}});
       },
       1, VX_OK, 1, 0, 10000, 2},
      {"audio",
       [](Device& d) {
         fake::ClosedCD(d, {{1, false}, {1, false}});
       },
       2, VX_OK, 1, 10000, 10000, 0},
      {"DVD data", fake::ClosedDVDROM, 1, VX_OK, 1, 0, 2295104, 1},
      {"open track", fake::AppendableCDR, 3, VX_OK, 3, 47800, 300000, 1},
      {"past the open track", fake::AppendableCDR, 4, VX_BAD_PARAMETER},
      {"track 0", fake::AppendableCDR, 0, VX_BAD_PARAMETER},
  };
  for (const Case& c : cases) {
    Device device;
    c.make(device);
    TTrackInfoData info{};
    // Every kind of information is requested, but without a probe. FileSystem must then stay 0
    // rather than turn the call into a failure.
    ASSERT_EQ(GetTrackInformation(device, c.track, info, TrackFlags::kAll, nullptr), c.result)
        << c.name;
    if (c.result != VX_OK) continue;
    EXPECT_EQ(Value(info.TrackNumber), c.track) << c.name;
    EXPECT_EQ(Value(info.SessionNumber), c.session) << c.name;
    EXPECT_EQ(Value(info.StartLBA), c.start) << c.name;
    EXPECT_EQ(Value(info.Size), c.size) << c.name;
    EXPECT_EQ(Value(info.Format), c.format) << c.name;
    EXPECT_EQ(Value(info.FileSystem), 0) << c.name;
  }
}

TEST(Tracks, FileSystemsFromTheProbe) {
  struct Case {
    TrackFileSystems found;
    int32_t result;
    bool throws;
    bool data;
    uint8_t bits;
  };
  // Kind 1 sets the ISO 9660 bit, 2 the UDF bit, 3 both, and 4 none. The third row adds Joliet,
  // bootable and Rock Ridge to kind 3, which makes five bits: 0x1F. The later rows keep kind 1, so
  // a 0 there comes from the failure, the exception or the audio track and not from an empty
  // finding.
  const Case cases[] = {
      {{.kind = 1}, VX_OK, false, true, VX_TRACK_FS_ISO9660},
      {{.kind = 2}, VX_OK, false, true, VX_TRACK_FS_UDF},
      {{.kind = 3, .joliet = true, .bootable = true, .rockRidge = true}, VX_OK, false, true, 0x1F},
      {{.kind = 4}, VX_OK, false, true, 0},
      {{.kind = 1}, 353, false, true, 0},  // the probe failed
      {{.kind = 1}, VX_OK, true, true, 0},
      {{.kind = 1}, VX_OK, false, false, 0},  // audio is not probed
  };
  for (const Case& c : cases) {
    Device device;
    fake::ClosedCD(device, {{1, c.data}});
    FixedProbe probe;
    probe.found = c.found;
    probe.result = c.result;
    probe.throws = c.throws;
    TTrackInfoData info{};
    // Starts with a value no row expects, so a 0 proves that the field was cleared even where the
    // probe failed, threw or was not used.
    info.FileSystem = 0xEE;
    // A probe that fails or throws costs only the file system bits; the track information itself
    // still succeeds.
    ASSERT_EQ(GetTrackInformation(device, 1, info, TrackFlags::kAll, &probe), VX_OK);
    EXPECT_EQ(Value(info.FileSystem), c.bits) << c.found.kind;
  }
}

TEST(Tracks, TocAnswersForADriveWithoutTrackInformation) {
  Device device;
  fake::ClosedCD(device, {{1, false}, {1, true}});
  // With the command refused, the answer must be built from the table of contents. That has start
  // addresses but no sizes, so track 2 gets its 10000 sectors from the lead-out at 20000 minus its
  // start at 10000.
  device.refuseTrackInformation = true;
  TrackInformation info{};
  ASSERT_TRUE(GetTrackInfo(device, 2, info));
  EXPECT_EQ(info.Track(), 2);
  EXPECT_EQ(info.trackStart, 10000u);
  EXPECT_EQ(info.trackSize, 10000u);  // up to the lead-out
  EXPECT_TRUE(info.IsData());
  ASSERT_TRUE(GetTrackInfo(device, 1, info));
  EXPECT_FALSE(info.IsData());
  EXPECT_FALSE(GetTrackInfo(device, 3, info));  // the lead-out is no track
}

TEST(Tracks, TrackInformationCutToItsLength) {
  Device device;
  fake::BDRPseudoOverwrite(device);
  // An older drive's 28-byte answer: no last recorded address, no high bytes.
  device.tamper = [](fake::Op op, std::span<uint8_t> answer) {
    if (op != fake::Op::kTrackInformation) return;
    // The length field does not count its own two bytes, so 26 means 28 valid bytes, at offsets 0
    // to 27. Offset 32, the high byte of the track number, lies beyond them and holds junk on
    // purpose: if it were used, the track would read as 0x7F01 instead of 1.
    answer[1] = 26;
    answer[32] = 0x7F;
  };
  TrackInformation info{};
  ASSERT_TRUE(GetTrackInfo(device, 1, info));
  EXPECT_FALSE(info.LastRecordedAddressValid());
  EXPECT_EQ(info.Track(), 1);
}

TEST(Tracks, SectorForms) {
  struct Case {
    const char* name;
    void (*make)(Device&);
    uint8_t format;
  };
  // The mode 2 rows differ only in what the sector read shows: form 1, form 2, sub-headers that
  // disagree, or a read that fails. An unrecovered read error is no failure of the question, which
  // falls back to mode 1; a missing disc is treated differently, as the next test shows.
  const Case cases[] = {
      {"audio",
       [](Device& d) {
         fake::ClosedCD(d, {{1, false}});
       },
       VX_RAW_TRACK_AUDIO},
      {"mode 1",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 1}});
       },
       VX_RAW_TRACK_MODE1},
      {"form 1",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 2}});
       },
       VX_RAW_TRACK_MODE2_FORM1},
      {"form 2",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 2}});
         d.tracks[0].form2 = true;
       },
       VX_RAW_TRACK_MODE2_FORM2},
      {"formless",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 2}});
         d.tracks[0].subHeadersAgree = false;
       },
       VX_RAW_TRACK_MODE2_FORMLESS},
      {"unreadable",
       [](Device& d) {
         fake::ClosedCD(d, {{1, true, 2}});
         d.failing[fake::Op::kReadCD] = {0x03, 0x11, 0x00};
       },
       VX_RAW_TRACK_MODE1},
      {"DVD", fake::ClosedDVDROM, VX_RAW_TRACK_MODE1},
  };
  for (const Case& c : cases) {
    Device device;
    c.make(device);
    uint8_t format = 0xEE;
    ASSERT_EQ(GetTrackFormatEx(device, 1, format), VX_OK) << c.name;
    EXPECT_EQ(format, c.format) << c.name;
  }
  Device device;
  fake::ClosedDVDROM(device);
  uint8_t format = 0;
  // The DVD has a single track, so number 3 is refused.
  EXPECT_EQ(GetTrackFormatEx(device, 3, format), VX_BAD_PARAMETER);
}

TEST(Tracks, DiscLostMidQuestionIsAFailure) {
  Device device;
  fake::ClosedCD(device, {{1, true, 2}});
  device.failing[fake::Op::kReadCD] = fake::kNoMediumSense;
  TTrackInfoData info{};
  // Determining the format needs a sector read, and here it meets "no medium". Unlike a bad
  // sector, this must give 353 and not a guessed format.
  EXPECT_EQ(GetTrackInformation(device, 1, info, TrackFlags::kFormat, nullptr), 353);
  uint8_t format = 0;
  EXPECT_EQ(GetTrackFormatEx(device, 1, format), 353);
  // The transport fails, and the unit does not answer either.
  device.failing.clear();
  device.failing[fake::Op::kTrackInformation] = fake::kTransportError;
  device.failing[fake::Op::kTestUnitReady] = fake::kTransportError;
  // Only the fact of a failure is fixed here, not its code. Flags of 0 ask for no extras, so the
  // lost track information alone has to be enough.
  EXPECT_NE(GetTrackInformation(device, 1, info, 0, nullptr), VX_OK);
}

TEST(DiscLayout, SessionsAndTracksOfTheDisc) {
  Device device;
  fake::ClosedCD(device, {{1, false}, {1, false}, {2, true, 2}});
  DiscLayout layout;
  // A leftover value from earlier use of the layout; filling it from a disc must reset it to 0.
  layout.fileSize = 99;
  ASSERT_EQ(GetDiscLayout(device, layout, nullptr), VX_OK);
  EXPECT_EQ(layout.fileSize, 0);
  ASSERT_EQ(layout.sessions.size(), 2u);
  EXPECT_EQ(layout.sessions[1].firstTrack, 3);
  EXPECT_EQ(layout.sessions[1].lastTrack, 3);
  ASSERT_EQ(layout.tracks.size(), 3u);
  EXPECT_EQ(layout.tracks[2].start, 20000u);
  EXPECT_EQ(layout.tracks[2].session, 2);
  EXPECT_EQ(layout.tracks[2].format, VX_TRACK_MODE2);

  // The same layout, already filled, is asked for again after the drive is lost. The earlier
  // success must not hide the new failure.
  device.failing[fake::Op::kTrackInformation] = fake::kTransportError;
  device.failing[fake::Op::kTestUnitReady] = fake::kTransportError;
  EXPECT_NE(GetDiscLayout(device, layout, nullptr), VX_OK);
}

TEST(DiscLayout, AddTrackOpensTheFirstSession) {
  DiscLayout layout;
  // No session exists yet, so the first call has to create session 1 with track 1 as its first and
  // last. The second call only moves the last track on to 2.
  layout.AddTrack(0, 100);
  layout.AddTrack(100, 50);
  ASSERT_EQ(layout.sessions.size(), 1u);
  EXPECT_EQ(layout.sessions[0].firstTrack, 1);
  EXPECT_EQ(layout.sessions[0].lastTrack, 2);
  ASSERT_EQ(layout.tracks.size(), 2u);
  EXPECT_EQ(layout.tracks[1].start, 100u);
  EXPECT_EQ(layout.tracks[1].size, 50u);
  EXPECT_EQ(layout.tracks[1].session, 1);
}

TEST(FileSystemVolumeSize, IsoThenUdfOnMediaWrittenInPlace) {
  // Writes 32 bits with the lowest byte first, the order UDF uses on disc.
  const auto put = [](std::vector<uint8_t>& s, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) s[at + i] = uint8_t(value >> (8 * i));
  };
  // A descriptor tag (ECMA-167 3/7.2) of `identifier` at `location`, its checksum made.
  const auto tagged = [&](uint16_t identifier, uint32_t location) {
    std::vector<uint8_t> s(2048, 0);
    s[0] = uint8_t(identifier);
    put(s, 12, location);
    uint8_t sum = 0;
    // The checksum is the sum, modulo 256, of the 16 tag bytes without byte 4, where it is stored.
    // For the anchor at 256 that is 2 for the identifier plus 1 from the location's second byte,
    // so 3. Callers may fill in bytes from 16 on afterwards without spoiling it.
    for (int i = 0; i < 16; ++i) sum = uint8_t(sum + (i == 4 ? 0 : s[i]));
    s[4] = sum;
    return s;
  };
  // The anchor at 256 names a main sequence of 16 sectors and a reserve one after it.
  const auto anchor = [&](uint32_t sequence, uint32_t at = 256) {
    auto s = tagged(2, at);
    put(s, 16, 16 * 2048);
    put(s, 20, sequence);
    put(s, 24, 16 * 2048);
    put(s, 28, sequence + 16);
    return s;
  };
  // The tag's location is fixed at 34, so this descriptor is valid only when placed in sector 34.
  // That lies inside the main sequence of sectors 32 to 47 named by anchor(32).
  const auto partition = [&](uint32_t start, uint32_t length) {
    auto s = tagged(5, 34);
    put(s, 188, start);
    put(s, 192, length);
    return s;
  };
  // Flipping one bit of the stored checksum leaves the rest of the anchor intact, so a 0 in its
  // row can only come from checking the sum.
  auto unsealed = anchor(32);
  unsealed[4] ^= 1;
  struct Case {
    const char* name;
    uint8_t code;
    std::map<int32_t, std::vector<uint8_t>> sectors;
    uint32_t blocks;
  };
  // A UDF size is the partition's start plus its length, 257 + 1000 = 1257, and one more if a
  // valid anchor sits in sector 1257. An anchor there whose tag says 256 does not count. For the
  // bridge, 300 + 957 also ends at 1257, and the UDF side's 1258 wins over the 1257 of ISO 9660.
  // 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and must give 0 instead.
  const Case cases[] = {
      {"ISO", MediumType::kDVDR, {{20, fake::PrimaryVolumeDescriptor(777)}}, 777},
      {"UDF", MediumType::kDVDPlusRW, {{256, anchor(32)}, {34, partition(257, 1000)}}, 1257},
      // The volume's last anchor right after the partition closes it.
      {"UDF closed by an anchor",
       MediumType::kBDRE,
       {{256, anchor(32)}, {34, partition(257, 1000)}, {1257, anchor(32, 1257)}},
       1258},
      {"an anchor of another place closes nothing",
       MediumType::kBDRE,
       {{256, anchor(32)}, {34, partition(257, 1000)}, {1257, anchor(32, 256)}},
       1257},
      // A bridge's ISO 9660 side ends before its UDF side's closing anchor.
      {"bridge",
       MediumType::kDVDRAM,
       {{16, fake::PrimaryVolumeDescriptor(1257)},
        {256, anchor(32)},
        {34, partition(300, 957)},
        {1257, anchor(32, 1257)}},
       1258},
      {"an anchor without its checksum",
       MediumType::kDVDPlusRW,
       {{256, unsealed}, {34, partition(257, 1000)}},
       0},
      {"UDF off media written in place",
       MediumType::kDVDR,
       {{256, anchor(32)}, {34, partition(257, 1000)}},
       0},
      {"no partition", MediumType::kBDRE, {{256, anchor(32)}}, 0},
      {"partition past 32 bits",
       MediumType::kBDRE,
       {{256, anchor(32)}, {34, partition(0xFFFFFFF0, 0x20)}},
       0},
      {"sequence past the disc", MediumType::kBDRE, {{256, anchor(0xFFFFFFFF)}}, 0},
  };
  for (const Case& c : cases) {
    Device device;
    fake::FormattedDVDPlusRW(device);
    device.code = c.code;
    device.sectors = c.sectors;
    // Not 0, so that rows without a usable volume prove the output was written. They still return
    // VX_OK: finding no volume is an answer, not an error.
    uint32_t blocks = 99;
    ASSERT_EQ(GetFileSystemVolumeSize(device, blocks), VX_OK) << c.name;
    EXPECT_EQ(blocks, c.blocks) << c.name;
  }
  Device unreadable;
  fake::FormattedDVDPlusRW(unreadable);
  unreadable.sectors.clear();
  // Here the search runs into sectors it cannot read, which has to be reported as an error and not
  // as a size of 0.
  unreadable.readableEnd = 18;
  uint32_t blocks = 0;
  EXPECT_EQ(GetFileSystemVolumeSize(unreadable, blocks), 246);  // unrecovered read error
}

TEST(IsMediumEmpty, ByMediumAndState) {
  struct Case {
    const char* name;
    void (*make)(Device&);
    bool empty;
  };
  // For rewritable media written in place the disc state does not settle the matter. The two
  // DVD+RW rows differ only in their sectors, and the one without a volume counts as empty.
  const Case cases[] = {
      {"blank CD-R", fake::BlankCDR, true},
      {"appendable CD-R", fake::AppendableCDR, false},
      {"DVD-ROM", fake::ClosedDVDROM, false},
      {"DVD+RW holding a volume", fake::FormattedDVDPlusRW, false},
      {"DVD+RW without a volume",
       [](Device& d) {
         fake::FormattedDVDPlusRW(d);
         d.sectors.clear();
       },
       true},
  };
  for (const Case& c : cases) {
    Device device;
    c.make(device);
    EXPECT_EQ(IsMediumEmpty(device), c.empty) << c.name;
  }
  Device gone;
  fake::BlankCDR(gone);
  gone.failing[fake::Op::kDiscInformation] = fake::kNoMediumSense;
  // A bool has no room for an error, so a lost disc is thrown. Returning either value would make a
  // missing disc look blank or written.
  EXPECT_THROW(IsMediumEmpty(gone), KException);
}

TEST(MediumSizes, DiscLostIsNoSize) {
  Device device;
  fake::AppendableCDR(device);
  device.failing[fake::Op::kTrackInformation] = fake::kTransportError;
  // These functions return the size directly, so failure shows as 0, and a caller cannot tell it
  // from a size that really is 0.
  EXPECT_EQ(GetMediumUsedSize(device), 0u);
  EXPECT_EQ(GetMediumFreeSize(device), 0u);
}

}  // namespace
}  // namespace DrvLib
