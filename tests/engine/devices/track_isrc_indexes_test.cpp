#include "devices/track_isrc_indexes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "devices/image_reader.h"
#include "devices/sub_channel_q.h"
#include "fake_disc_device.h"
#include "image_fixture.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

uint8_t BCD(int n) { return static_cast<uint8_t>(n / 10 * 16 + n % 10); }

// An audio disc as its Q sub-channel tells it. Each track lists where its indexes start,
// index 0 first (equal to index 1 without a pre-gap); frames at sector % 100 == 37 carry the
// track's ISRC and at 63 the catalogue number, all others the position, numbers in BCD as on
// the disc. After the lead-out's start come 100 frames of lead-out, then sectors out of range.
class QDisc : public fake::Device {
 public:
  struct QTrack {
    int number;
    std::vector<int32_t> indexes;
    std::string isrc;
  };

  QDisc() {
    qtracks = {{1, {-150, 0, 3000}, "USABC9912345"},
               {2, {6000, 6150, 8000, 9000}, ""},
               {3, {12000, 12000}, "GBXYZ0400001"}};
    for (int n = 4; n <= 9; ++n) {
      const int32_t pregap = 18000 + (n - 4) * 6000;
      qtracks.push_back({n, {pregap, pregap + 150}, ""});
    }
    std::vector<int32_t> ten = {54000};
    for (int i = 1; i <= 10; ++i) ten.push_back(54000 + 150 * i);  // index 10 at 55500
    qtracks.push_back({10, ten, "USABC1000010"});
    qtracks.push_back({11, {60000, 60150, 61000, 62000}, ""});
    qtracks.push_back({12, {66000, 66300, 67000}, ""});
  }

  // The track record that READ TRACK INFORMATION gives: from index 1 to the next index 1.
  TTrackInfoData Record(int number) const {
    const QTrack& t = qtracks.at(size_t(number) - 1);
    const int32_t end =
        size_t(number) < qtracks.size() ? qtracks[size_t(number)].indexes[1] : leadOut;
    TTrackInfoData info{};
    info.TrackNumber = static_cast<int16_t>(number);
    info.SessionNumber = 1;
    info.StartLBA = t.indexes[1];
    info.Size = end - t.indexes[1];
    info.Format = VX_TRACK_AUDIO;
    return info;
  }

  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DataBuffer buffer) override {
    if (!Begin(fake::Op::kReadCD)) return false;
    ++reads;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(flags, 0x00);  // only the sub-channel
    EXPECT_EQ(subChannel, 2);
    EXPECT_EQ(buffer.size(), 16u);
    if (const auto it = unreadable.find(lba); it != unreadable.end()) return Fail(it->second);
    auto frame = FrameOf(lba);
    if (!frame) return Fail(fake::kOutOfRange);
    if (lba >= noPosition.first && lba < noPosition.second) frame->fill(0);
    std::copy(frame->begin(), frame->end(), buffer.begin());
    return Ok();
  }

  std::optional<QFrame> FrameOf(int32_t lba) const {
    if (lba < 0 || lba >= leadOut + 100) return std::nullopt;
    QFrame f{};
    if (lba >= leadOut) {
      f[0] = 0x01;
      f[1] = kLeadOutTrack;
      f[2] = 0x01;
      return f;
    }
    const QTrack* track = &qtracks.front();
    for (const QTrack& t : qtracks) {
      if (t.indexes[0] <= lba) track = &t;
    }
    const auto isrc = isrcAt.find(lba);
    if (isrc != isrcAt.end() || (lba % 100 == 37 && !track->isrc.empty())) {
      return ISRCFrame(isrc != isrcAt.end() ? isrc->second : track->isrc);
    }
    if (lba % 100 == 63) {
      f[0] = 0x02;
      return f;
    }
    int index = 0;
    for (size_t i = 0; i < track->indexes.size(); ++i) {
      if (track->indexes[i] <= lba) index = int(i);
    }
    f[0] = 0x01;
    f[1] = BCD(track->number);
    f[2] = BCD(index);
    return f;
  }

  // Five characters of six bits (character - 30h), then seven digits of four.
  static QFrame ISRCFrame(const std::string& isrc) {
    uint64_t letters = 0, digits = 0;
    for (int i = 0; i < 5; ++i) letters = letters << 6 | uint64_t(isrc[size_t(i)] - 0x30);
    for (int i = 5; i < 12; ++i) digits = digits << 4 | uint64_t(isrc[size_t(i)] - 0x30);
    letters <<= 2;
    digits <<= 4;
    QFrame f{};
    f[0] = 0x03;
    for (int i = 0; i < 4; ++i) {
      f[size_t(1 + i)] = uint8_t(letters >> (24 - 8 * i));
      f[size_t(5 + i)] = uint8_t(digits >> (24 - 8 * i));
    }
    return f;
  }

  std::vector<QTrack> qtracks;
  int32_t leadOut = 72000;
  std::map<int32_t, SenseCode> unreadable;
  std::map<int32_t, std::string> isrcAt;
  // Sectors whose Q comes back all zero, as from a drive that reads no sub-channel.
  std::pair<int32_t, int32_t> noPosition{0, 0};
  int reads = 0;
};

TEST(TrackISRC, FirstISRCFrameOfTheTrack) {
  struct Case {
    const char* what;
    int track;
    std::function<void(QDisc&)> setUp;
    int32_t result;
    std::u16string isrc;
    int reads;
  };
  const Case cases[] = {
      {"track 1", 1, [](QDisc&) {}, VX_OK, u"USABC9912345", 38},
      {"track 10", 10, [](QDisc&) {}, VX_OK, u"USABC1000010", 88},
      {"none in 100 sectors", 2, [](QDisc&) {}, VX_NOT_ALLOWED, u"", 100},
      {"an invalid one decides", 3,
       [](QDisc& d) {
         d.isrcAt[12010] = "US:BC0400001";
         d.isrcAt[12011] = "USABC0400001";
       },
       VX_NOT_ALLOWED, u"", 11},
      {"a read fails", 1, [](QDisc& d) { d.unreadable[5] = fake::kMediumError; }, VX_NOT_SUPPORTED,
       u"", 6},
      {"the disc is gone", 1, [](QDisc& d) { d.removeAfter = 3; }, VX_NOT_SUPPORTED, u"", 3},
  };
  for (const auto& c : cases) {
    QDisc disc;
    c.setUp(disc);
    KWideString isrc;
    EXPECT_EQ(GetTrackISRC(disc, disc.Record(c.track), isrc), c.result) << c.what;
    EXPECT_EQ(isrc, c.isrc) << c.what;
    EXPECT_EQ(disc.reads, c.reads) << c.what;
  }
}

TEST(TrackIndexes, PositionsOfEachIndex) {
  std::vector<int32_t> ten = {54000};
  for (int i = 1; i <= 10; ++i) ten.push_back(54000 + 150 * i);
  const std::pair<int, std::vector<int32_t>> cases[] = {
      {1, {-150, 0, 3000}},  // index 0 in the lead-in
      {2, {6000, 6150, 8000, 9000}},
      {3, {12000, 12000}},  // no pre-gap: index 0 where index 1 starts
      {4, {18000, 18150}},
      {10, ten},  // track and index numbers from 10 on are BCD 10h...
      {11, {60000, 60150, 61000, 62000}},
      {12, {66000, 66300, 67000}},  // the last track, the lead-out after it
  };
  for (const auto& [track, expected] : cases) {
    QDisc disc;
    int32_t count = 0;
    EXPECT_EQ(GetTrackIndexCount(disc, disc.Record(track), count), VX_OK) << track;
    EXPECT_EQ(count, int32_t(expected.size())) << track;
    std::vector<int32_t> positions = {7};
    EXPECT_EQ(GetTrackIndexes(disc, disc.Record(track), positions), VX_OK) << track;
    EXPECT_EQ(positions, expected) << track;
    EXPECT_LT(disc.reads, 2000) << track;  // bisection, not a walk over the track
  }
}

TEST(TrackIndexes, FailuresAndWhatTheyGive) {
  struct Case {
    const char* what;
    int track;
    std::function<void(QDisc&, TTrackInfoData&)> setUp;
    int32_t result;
  };
  const Case cases[] = {
      {"a data track", 2, [](QDisc&, auto& r) { r.Format = VX_TRACK_MODE1; }, VX_NOT_ALLOWED},
      {"no sectors", 2, [](QDisc&, auto& r) { r.Size = 0; }, VX_NOT_ALLOWED},
      {"a read fails", 2, [](QDisc& d, auto&) { d.unreadable[11999] = fake::kMediumError; },
       VX_NOT_SUPPORTED},
      {"the disc is gone", 11, [](QDisc& d, auto&) { d.removeAfter = 20; }, VX_NOT_SUPPORTED},
      {"a transport failure", 11,
       [](QDisc& d, auto&) { d.failing[fake::Op::kReadCD] = fake::kTransportError; },
       VX_NOT_SUPPORTED},
      {"too many sectors out of range before it", 2,
       [](QDisc& d, auto&) {
         for (int32_t s = 5999; s < 6010; ++s) d.unreadable[s] = fake::kOutOfRange;
       },
       VX_NOT_ALLOWED},
      {"the track's frames name another track", 4, [](QDisc& d, auto&) { d.qtracks[3].number = 7; },
       VX_NOT_SUPPORTED},
  };
  for (const auto& c : cases) {
    QDisc disc;
    TTrackInfoData record = disc.Record(c.track);
    c.setUp(disc, record);
    std::vector<int32_t> positions = {7};
    EXPECT_EQ(GetTrackIndexes(disc, record, positions), c.result) << c.what;
    EXPECT_EQ(positions, std::vector<int32_t>{7}) << c.what;  // left as it was
    if (record.Format != VX_TRACK_AUDIO || record.Size == 0) {
      EXPECT_EQ(disc.reads, 0) << c.what;
    }
  }
}

TEST(TrackIndexes, SizeBeyondTheDiscStepsBackOverLeadOutAndOutOfRange) {
  QDisc disc;
  TTrackInfoData last = disc.Record(12);
  last.Size += 2000;  // past the lead-out's 100 frames and into sectors out of range
  int32_t count = 0;
  EXPECT_EQ(GetTrackIndexCount(disc, last, count), VX_OK);
  EXPECT_EQ(count, 3);
  // A size that claims the rest of the address space is no walk back over all of it.
  QDisc boundless;
  last.Size = INT32_MAX - last.StartLBA;
  EXPECT_EQ(GetTrackIndexCount(boundless, last, count), VX_NOT_SUPPORTED);
  EXPECT_LE(boundless.commands, 16384);
}

TEST(TrackIndexes, ADriveThatReadsNoQPositionsIsAFailedReadSoon) {
  QDisc disc;
  disc.noPosition = {0, 72100};
  std::vector<int32_t> positions = {7};
  EXPECT_EQ(GetTrackIndexes(disc, disc.Record(11), positions), VX_NOT_SUPPORTED);
  EXPECT_EQ(positions, std::vector<int32_t>{7});
  EXPECT_LT(disc.reads, 2000);  // not a walk to the track's end for every step back
  // A few seconds without positions at the track's end are stepped over, as before.
  QDisc damaged;
  damaged.noPosition = {66100, 66300};
  EXPECT_EQ(GetTrackIndexes(damaged, damaged.Record(11), positions), VX_OK);
  EXPECT_EQ(positions, (std::vector<int32_t>{60000, 60150, 61000, 62000}));
}

// An image reader answers from its image, without reading sub-channel.
class ImageIndexes : public testing::ImageFolderTest {};

TEST_F(ImageIndexes, ImageReaderAnswersItself) {
  Put("audio.bin", testing::Bytes(600 * testing::kRaw, 0));
  PutText("audio.cue",
          "FILE \"audio.bin\" BINARY\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
          " TRACK 02 AUDIO\n  INDEX 00 00:04:00\n  INDEX 01 00:06:00\n  INDEX 02 00:07:00\n");
  VDImageDevice image(Host("audio.bin"), false);
  std::vector<uint32_t> own;
  ASSERT_EQ(image.GetTrackIndexes(2, own), 0);
  ASSERT_EQ(own.size(), 3u);

  TTrackInfoData record{};
  record.TrackNumber = 2;
  record.StartLBA = int32_t(own[1]);
  record.Size = 150;
  std::vector<int32_t> positions;
  int32_t count = 0;
  EXPECT_EQ(GetTrackIndexes(image, record, positions), VX_OK);
  EXPECT_EQ(positions, std::vector<int32_t>(own.begin(), own.end()));
  EXPECT_EQ(GetTrackIndexCount(image, record, count), VX_OK);
  EXPECT_EQ(count, 3);
  record.TrackNumber = 3;  // beyond the image's tracks
  EXPECT_EQ(GetTrackIndexCount(image, record, count), VX_GENERAL_ERROR);
  record.Format = VX_TRACK_MODE1;
  EXPECT_EQ(GetTrackIndexes(image, record, positions), VX_NOT_ALLOWED);
}

}  // namespace
}  // namespace DrvLib
