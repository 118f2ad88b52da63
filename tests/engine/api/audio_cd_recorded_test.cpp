// An audio CD with CD-Text, ISRCs and indexes, recorded session-at-once on a simulated drive
// through the device layer, then asked through the C interface: its CD-Text stores, the ISRC
// and index positions of each track and its online database id. And the image file as the read
// device ">".
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "core/format.h"
#include "recorded_audio_cd.h"
#include "vxdata.h"

namespace {

using namespace recorded;

TEST_F(RecordedAudioCD, CDTextIsReadIntoAStoreAndFetchedTextByText) {
  int32_t handle = -5;
  ASSERT_EQ(ReadCDText(0, &handle), VX_OK);
  EXPECT_EQ(handle, 0);
  int32_t length = 0;
  ASSERT_EQ(GetCDTextDiskTagString(handle, VX_CD_TEXT_TITLE, nullptr, &length), VX_OK);
  EXPECT_EQ(length, static_cast<int32_t>(kAlbum.size() + 1));
  EXPECT_EQ(TrackText(handle, 0, VX_CD_TEXT_PERFORMER), kPerformer);
  for (size_t n = 0; n < Tracks().size(); ++n) {
    EXPECT_EQ(TrackText(handle, static_cast<int32_t>(n + 1), VX_CD_TEXT_TITLE), Tracks()[n].title);
  }
  EXPECT_EQ(TrackText(handle, 1, VX_CD_TEXT_COMPOSER), u"");

  // A buffer one unit short is refused and left alone.
  vx_char text[64] = {u'x'};
  length = static_cast<int32_t>(kAlbum.size());
  EXPECT_EQ(GetCDTextDiskTagString(handle, VX_CD_TEXT_TITLE, text, &length), VX_NOT_ALLOWED);
  EXPECT_EQ(text[0], u'x');
  // What the store does not hold is the empty text.
  struct Case {
    int32_t track, tag;
  } const missing[] = {{0, 6}, {0, -1}, {4, VX_CD_TEXT_TITLE}, {-1, VX_CD_TEXT_TITLE}};
  for (const auto& c : missing) {
    EXPECT_EQ(TrackText(handle, c.track, c.tag, VX_NOT_ALLOWED), u"") << c.track << " " << c.tag;
  }
  EXPECT_EQ(GetCDTextDiskTagString(handle, VX_CD_TEXT_TITLE, text, nullptr), VX_BAD_PARAMETER);

  int32_t second = -5;
  ASSERT_EQ(DAReadCDText(u"D:", &second), VX_OK);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(CloseCDTextHandle(handle), VX_OK);
  EXPECT_EQ(TrackText(handle, 0, VX_CD_TEXT_TITLE, VX_NOT_ALLOWED), u"");
  EXPECT_EQ(TrackText(second, 0, VX_CD_TEXT_TITLE), kAlbum);
  EXPECT_EQ(CloseCDTextHandle(handle), VX_OK);
  EXPECT_EQ(CloseCDTextHandle(77), VX_OK);  // never issued

  // No disc, no CD-Text, no device: no store.
  for (const auto& read : {+[](int32_t* h) { return DAReadCDText(u"E:", h); },
                           +[](int32_t* h) { return DAReadCDText(u"Q:", h); },
                           +[](int32_t* h) { return ReadCDText(3, h); }}) {
    int32_t none = 5;
    EXPECT_EQ(read(&none), VX_NO_CD_TEXT);
    EXPECT_EQ(none, -1);
  }
  EXPECT_EQ(DAReadCDText(nullptr, &handle), VX_BAD_PARAMETER);
  EXPECT_EQ(ReadCDText(0, nullptr), VX_BAD_PARAMETER);
}

TEST_F(RecordedAudioCD, TracksTellTheirISRCAndIndexes) {
  for (size_t n = 0; n < Tracks().size(); ++n) {
    SCOPED_TRACE(n + 1);
    const auto number = static_cast<int32_t>(n + 1);
    vx_char isrc[13];
    std::fill(std::begin(isrc), std::end(isrc), u'x');
    if (Tracks()[n].isrc.empty()) {
      EXPECT_EQ(GetTrackISRC(0, number, isrc), VX_NOT_ALLOWED);
      EXPECT_EQ(isrc[0], u'x');
    } else {
      ASSERT_EQ(DAGetTrackISRC(u"D:", number, isrc), VX_OK);
      EXPECT_EQ(std::u16string(isrc, 12), Tracks()[n].isrc);
      EXPECT_EQ(isrc[12], u'x');  // no terminator
    }

    int32_t count = 0;
    ASSERT_EQ(GetTrackIndexes(0, number, nullptr, &count), VX_OK);
    const auto indexes = static_cast<int32_t>(Tracks()[n].indexes.size());
    EXPECT_EQ(count, indexes);
    std::vector<int32_t> positions(8, -7);
    count = 0;  // a count of 0 asks for the count too
    ASSERT_EQ(DAGetTrackIndexes(u"D:", number, positions.data(), &count), VX_OK);
    EXPECT_EQ(count, indexes);
    EXPECT_EQ(positions[0], -7);
    count = 8;
    ASSERT_EQ(GetTrackIndexes(-1, number, positions.data(), &count), VX_OK);
    EXPECT_EQ(count, indexes);
    positions.resize(static_cast<size_t>(count));
    EXPECT_EQ(positions, Tracks()[n].indexes);
    // Too small a buffer gets nothing.
    std::vector<int32_t> small(static_cast<size_t>(indexes - 1), -7);
    count = indexes - 1;
    EXPECT_EQ(GetTrackIndexes(0, number, small.data(), &count), VX_BAD_PARAMETER);
    EXPECT_EQ(count, indexes - 1);
    EXPECT_EQ(small[0], -7);
  }
  vx_char isrc[12];
  EXPECT_EQ(GetTrackISRC(0, 5, isrc), VX_BAD_PARAMETER);  // no such track
  EXPECT_EQ(GetTrackISRC(0, 1, nullptr), VX_BAD_PARAMETER);
  int32_t count = 0;
  EXPECT_EQ(DAGetTrackIndexes(u"E:", 1, nullptr, &count), VX_NO_MEDIUM);
  EXPECT_EQ(GetTrackIndexes(0, 1, nullptr, nullptr), VX_BAD_PARAMETER);
}

TEST_F(RecordedAudioCD, CanBecomeACueSheetImageButNoISO) {
  uint16_t formats = 0;
  EXPECT_EQ(DAGetPossibleImageFormats(u"D:", &formats), VX_OK);
  EXPECT_EQ(formats, VX_IMAGE_FORMAT_CUE_BIN);
}

TEST_F(RecordedAudioCD, TheDiscIdSumsTheTrackStartsAndTheLength) {
  // CDDB: the digit sums of each track's start in seconds (with the two seconds before the
  // first), the disc's playing time in seconds and the number of tracks.
  const auto digitSum = [](int32_t n) {
    int32_t sum = 0;
    for (; n > 0; n /= 10) sum += n % 10;
    return sum;
  };
  int32_t sums = 0;
  for (const Track& t : Tracks()) sums += digitSum((t.indexes[1] + 150) / 75);
  const int32_t seconds = (LeadOut() + 150) / 75 - (Tracks()[0].indexes[1] + 150) / 75;
  const uint32_t expected = static_cast<uint32_t>(sums % 255) << 24 |
                            static_cast<uint32_t>(seconds) << 8 |
                            static_cast<uint32_t>(Tracks().size());
  vx_char id[9];
  ASSERT_EQ(GetMediumFreedbId(0, id), VX_OK);
  EXPECT_EQ(std::u16string(id), KWideString(core::Format(u"%08x", expected)).str());
  vx_char untouched[9] = {u'x'};
  EXPECT_EQ(DAGetMediumFreedbId(u"E:", untouched), VX_NO_MEDIUM);
  EXPECT_EQ(untouched[0], u'x');
  EXPECT_EQ(GetMediumFreedbId(0, nullptr), VX_BAD_PARAMETER);
}

TEST(ImageFile, IsReadThroughTheReadDevice) {
  simdrives::SimulatedDrives drives;
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const std::string image = drives.path() + "/disc.iso";
  {
    std::ofstream file(image, std::ios::binary);
    const std::vector<char> blocks(20 * 2048);
    file.write(blocks.data(), static_cast<std::streamsize>(blocks.size()));
  }
  {
    KScopedLock lock(Engine().Lock());
    ASSERT_TRUE(Engine().Devices().SetImageFilePath(KWideString::FromHost(image)));
  }
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  TMediumInfoData info{};
  ASSERT_EQ(GetMediumInformation(-2, &info), VX_OK);
  EXPECT_EQ(+info.MediumUsedSize, 20 * 2048);
  EXPECT_EQ(+info.MediumStatus, VX_MEDIUM_STATUS_COMPLETE);
  TTrackInfoData track{};
  ASSERT_EQ(GetTrackInformation(-2, 1, &track), VX_OK);
  EXPECT_EQ(+track.Size, 20);
  DeInitialize();
}

// The three audio tracks in a first session and a data track after them in the second: the
// second session is read from its own first track, the fourth, not from track 2.
class OpenAudioCD : public RecordedAudioCD {
 protected:
  OpenAudioCD() { leaveOpen_ = true; }
};

TEST_F(OpenAudioCD, ADataSessionAfterItIsReadFromItsOwnFirstTrack) {
  burntest::JobEvents events;
  events.Register();
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  const std::filesystem::path scratch = burntest::ScratchFolder("after-audio");
  burntest::WriteTree(scratch / "data", {{"notes.txt", "after the music"}});
  ASSERT_EQ(burntest::CompileFolder(scratch / "data"), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  ASSERT_EQ(events.WaitForJobDone().burnDone, u"");

  TSessionInfo info{};
  ASSERT_EQ(GetSessionInformation(-1, 2, &info), VX_OK);
  ASSERT_EQ(int32_t{info.FirstTrack}, 4);
  for (const int32_t number : {2, -1}) {
    uint64_t session = 0;
    ASSERT_EQ(OpenDiskSession(-2, number, &session, 0), VX_OK);
    ASSERT_NE(session, 0u) << number;
    uint64_t root = 0;
    ASSERT_EQ(OpenDirectory(session, nullptr, &root), VX_OK);
    TFileEntryData entry;
    ASSERT_EQ(ReadDirectory(root, 0, &entry), VX_OK);
    EXPECT_EQ(std::u16string(entry.FileName), u"notes.txt");
    EXPECT_EQ(CloseDiskSession(session), VX_OK);
  }
  std::filesystem::remove_all(scratch);
}

}  // namespace
