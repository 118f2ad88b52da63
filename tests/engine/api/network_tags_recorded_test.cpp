// Answers of the online disc database kept behind handles and read through the C interface,
// and the recorded audio CD of drive D: as a query of the database.
#include <gtest/gtest.h>

#include <vector>

#include "recorded_audio_cd.h"
#include "vxdata.h"

namespace {

using namespace recorded;

// One disc with three tracks, at frames 150, 600 and 1050. Only the second track has an artist of
// its own, and its extended text is empty, so the tests can tell a value taken over from the disc
// from one that is simply empty.
NetworkDiscTags Answer() {
  NetworkDiscTags tags;
  tags.Category = u"rock";
  tags.DiscID = u"0a04b003";
  tags.Artist = kPerformer;
  tags.Title = kAlbum;
  tags.DiskLength = 18;
  tags.Revision = 4;
  tags.Year = 2026;
  tags.Genre = u"Art Rock";
  tags.SubmittedVia = u"ExampleTagger 2.1";
  tags.ExtendedInfo = u"Recorded in a simulator";
  tags.Tracks = {{150, u"", u"Opening", u"First"},
                 {600, u"A Guest", u"Second", u""},
                 {1050, u"", u"Close", u"Last"}};
  return tags;
}

// Goes through the engine object, while reading and closing go through the C interface. The handle
// starts at -1, which is no valid handle, so a call that left it unset could not pass for handle
// 0.
int32_t Store(const NetworkDiscTags& tags) {
  int32_t handle = -1;
  EXPECT_EQ(Engine().AddNetworkTagsHandle(tags, handle), VX_OK);
  return handle;
}

// A text asked as callers do: its length first, then the text.
std::u16string DiscText(int32_t handle, int32_t tag) {
  // With a null buffer the call only reports a length. That length counts the ending zero, so the
  // vector has room for it and its data can be read back as a zero-terminated string.
  int32_t length = 0;
  EXPECT_EQ(GetNetworkDiskTagString(handle, tag, nullptr, &length), VX_OK);
  std::vector<vx_char> text(static_cast<size_t>(length));
  EXPECT_EQ(GetNetworkDiskTagString(handle, tag, text.data(), &length), VX_OK);
  return text.data();
}
// The same two calls for one track, with tracks counted from 1.
std::u16string TrackText(int32_t handle, int32_t track, int32_t tag) {
  int32_t length = 0;
  EXPECT_EQ(GetNetworkTrackTagString(handle, track, tag, nullptr, &length), VX_OK);
  std::vector<vx_char> text(static_cast<size_t>(length));
  EXPECT_EQ(GetNetworkTrackTagString(handle, track, tag, text.data(), &length), VX_OK);
  return text.data();
}

using NetworkTags = RecordedAudioCD;

TEST_F(NetworkTags, AStoredAnswerIsReadTagByTag) {
  const int32_t handle = Store(Answer());
  // Each tag is read from the disc, from track 1 and from track 2. A tag with one value for the
  // whole disc, such as the year, comes back the same from a track. The frame offset does not: it
  // is 0 for the disc and 150 and 600 for the tracks. Numbers are read here as decimal text.
  const struct {
    int32_t tag;
    std::u16string disc, track1, track2;
  } texts[] = {
      {VX_NETWORK_TAG_CATEGORY, u"rock", u"rock", u"rock"},
      {VX_NETWORK_TAG_DISC_ID, u"0a04b003", u"0a04b003", u"0a04b003"},
      // A track without an artist of its own has the disc's.
      {VX_NETWORK_TAG_ARTIST, kPerformer, kPerformer, u"A Guest"},
      {VX_NETWORK_TAG_TITLE, kAlbum, u"Opening", u"Second"},
      {VX_NETWORK_TAG_SUBMITTED_VIA, u"ExampleTagger 2.1", u"ExampleTagger 2.1",
       u"ExampleTagger 2.1"},
      {VX_NETWORK_TAG_GENRE, u"Art Rock", u"Art Rock", u"Art Rock"},
      {VX_NETWORK_TAG_EXTENDED_INFO, u"Recorded in a simulator", u"First", u""},
      {VX_NETWORK_TAG_DISC_LENGTH, u"18", u"18", u"18"},
      {VX_NETWORK_TAG_FRAME_OFFSET, u"0", u"150", u"600"},
      {VX_NETWORK_TAG_REVISION, u"4", u"4", u"4"},
      {VX_NETWORK_TAG_YEAR, u"2026", u"2026", u"2026"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(DiscText(handle, t.tag), t.disc) << t.tag;
    EXPECT_EQ(TrackText(handle, 1, t.tag), t.track1) << t.tag;
    EXPECT_EQ(TrackText(handle, 2, t.tag), t.track2) << t.tag;
  }
  // Only the four numeric tags can be read as numbers. A text tag is refused, and so are -1 and
  // 11, which are no tags; a refused call still sets the value to 0.
  const struct {
    int32_t tag;
    VxResult result;
    int32_t disc, track3;
  } numbers[] = {
      {VX_NETWORK_TAG_DISC_LENGTH, VX_OK, 18, 18},
      {VX_NETWORK_TAG_FRAME_OFFSET, VX_OK, 0, 1050},
      {VX_NETWORK_TAG_REVISION, VX_OK, 4, 4},
      {VX_NETWORK_TAG_YEAR, VX_OK, 2026, 2026},
      {VX_NETWORK_TAG_TITLE, VX_NOT_ALLOWED, 0, 0},
      {VX_NETWORK_TAG_CATEGORY, VX_NOT_ALLOWED, 0, 0},
      {-1, VX_NOT_ALLOWED, 0, 0},
      {11, VX_NOT_ALLOWED, 0, 0},
  };
  for (const auto& n : numbers) {
    // No row expects -7, so a 0 after a refused call was written by that call and not left over.
    // The value is set again before the track is asked for the same reason.
    int32_t value = -7;
    EXPECT_EQ(GetNetworkDiskTagInt(handle, n.tag, &value), n.result) << n.tag;
    EXPECT_EQ(value, n.disc) << n.tag;
    value = -7;
    EXPECT_EQ(GetNetworkTrackTagInt(handle, 3, n.tag, &value), n.result) << n.tag;
    EXPECT_EQ(value, n.track3) << n.tag;
  }
  // Tracks count from 1 to the answer's last.
  int32_t value = -7;
  // The answer has three tracks, so 0 and 4 lie just outside the range on either side.
  EXPECT_EQ(GetNetworkTrackTagInt(handle, 0, VX_NETWORK_TAG_YEAR, &value), VX_NOT_ALLOWED);
  EXPECT_EQ(GetNetworkTrackTagInt(handle, 4, VX_NETWORK_TAG_YEAR, &value), VX_NOT_ALLOWED);
  EXPECT_EQ(value, 0);
  int32_t length = 0;
  EXPECT_EQ(GetNetworkTrackTagString(handle, 4, VX_NETWORK_TAG_TITLE, nullptr, &length),
            VX_NOT_ALLOWED);
  EXPECT_EQ(length, 1);  // the empty text
  // A valid handle and tag do not help when there is nowhere to put the result. For a text, a null
  // buffer alone is a question for the length, but the length pointer itself is required.
  EXPECT_EQ(GetNetworkDiskTagInt(handle, VX_NETWORK_TAG_YEAR, nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(GetNetworkDiskTagString(handle, VX_NETWORK_TAG_YEAR, nullptr, nullptr),
            VX_BAD_PARAMETER);
  EXPECT_EQ(CloseNetworkTagsHandle(handle), VX_OK);
}

TEST_F(NetworkTags, ATextIsCopiedOnlyIntoABufferThatHoldsItAndItsEnd) {
  const int32_t handle = Store(Answer());
  int32_t length = 0;
  ASSERT_EQ(GetNetworkDiskTagString(handle, VX_NETWORK_TAG_TITLE, nullptr, &length), VX_OK);
  EXPECT_EQ(length, static_cast<int32_t>(kAlbum.size()) + 1);
  // The filler shows whether a refused call touched the buffer.
  std::vector<vx_char> text(kAlbum.size() + 1, u'#');
  // One unit short: the text itself would fit, but not its ending zero. A separate variable keeps
  // the full length in place for the call that must succeed.
  int32_t shorter = length - 1;
  EXPECT_EQ(GetNetworkDiskTagString(handle, VX_NETWORK_TAG_TITLE, text.data(), &shorter),
            VX_NOT_ALLOWED);
  EXPECT_EQ(text[0], u'#');
  EXPECT_EQ(GetNetworkDiskTagString(handle, VX_NETWORK_TAG_TITLE, text.data(), &length), VX_OK);
  EXPECT_EQ(std::u16string(text.data()), kAlbum);
  EXPECT_EQ(length, static_cast<int32_t>(kAlbum.size()) + 1);
}

TEST_F(NetworkTags, HandlesCountUpAndAClosedOneIsGoneForEver) {
  const int32_t first = Store(Answer());
  const int32_t second = Store(Answer());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  ASSERT_EQ(CloseNetworkTagsHandle(first), VX_OK);
  // The closed handle 0 is not given out again: the third answer gets 2. A caller still holding 0
  // therefore gets an error and not somebody else's tags.
  EXPECT_EQ(Store(Answer()), 2);
  int32_t value = 0;
  int32_t length = 0;
  // A closed handle, a negative one, the next one not yet given out, and one far beyond the count
  // are all answered alike.
  for (const int32_t handle : {first, -1, 3, 1000}) {
    EXPECT_EQ(GetNetworkDiskTagInt(handle, VX_NETWORK_TAG_YEAR, &value), VX_INVALID_HANDLE);
    EXPECT_EQ(GetNetworkTrackTagInt(handle, 1, VX_NETWORK_TAG_YEAR, &value), VX_INVALID_HANDLE);
    EXPECT_EQ(GetNetworkDiskTagString(handle, VX_NETWORK_TAG_TITLE, nullptr, &length),
              VX_INVALID_HANDLE);
    // Even with an invalid handle the length is set, to that of an empty text with its end.
    EXPECT_EQ(length, 1);
    EXPECT_EQ(GetNetworkTrackTagString(handle, 1, VX_NETWORK_TAG_TITLE, nullptr, &length),
              VX_INVALID_HANDLE);
    EXPECT_EQ(CloseNetworkTagsHandle(handle), VX_INVALID_HANDLE);
  }
  // Closing the first handle left the second one's answer in place.
  EXPECT_EQ(DiscText(second, VX_NETWORK_TAG_TITLE), kAlbum);

  // Without the engine every one of them is not allowed, and a new engine starts afresh.
  ASSERT_EQ(DeInitialize(), VX_OK);
  // The handle was valid until the engine went, so the result tells a missing engine from a bad
  // handle.
  EXPECT_EQ(GetNetworkDiskTagInt(second, VX_NETWORK_TAG_YEAR, &value), VX_NOT_ALLOWED);
  EXPECT_EQ(GetNetworkTrackTagInt(second, 1, VX_NETWORK_TAG_YEAR, &value), VX_NOT_ALLOWED);
  EXPECT_EQ(GetNetworkDiskTagString(second, 1, nullptr, &length), VX_NOT_ALLOWED);
  EXPECT_EQ(GetNetworkTrackTagString(second, 1, 1, nullptr, &length), VX_NOT_ALLOWED);
  EXPECT_EQ(CloseNetworkTagsHandle(second), VX_NOT_ALLOWED);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  // In the new engine handle 1 has not been given out, so the old number is invalid, and the count
  // begins at 0 again.
  EXPECT_EQ(CloseNetworkTagsHandle(second), VX_INVALID_HANDLE);
  EXPECT_EQ(Store(Answer()), 0);
}

TEST_F(NetworkTags, TheRecordedDiscIsAQueryOfItsTracksAndLength) {
  std::unique_ptr<CDTOCMatchParam> param;
  ASSERT_EQ(SetBurnDevice(u"D:"), VX_OK);
  // With -1 the outcome follows the burn device set just before: the recorded disc in D: here, the
  // drive without a disc in E: below.
  ASSERT_EQ(Engine().CreateTOCMatchParam(-1, param), VX_OK);
  ASSERT_TRUE(param);
  // The database counts frames from 00:00:00, two seconds before the first address.
  EXPECT_EQ(param->Offsets, (std::vector<int32_t>{150, 600, 1050}));
  // The lead-out is moved by the same pregap as the track offsets. The seconds are counted from
  // that moved value at 75 frames each, and the division drops a part of a second.
  EXPECT_EQ(param->LeadOut, LeadOut() + kPreGap);
  EXPECT_EQ(param->TotalSeconds, (LeadOut() + kPreGap) / 75);

  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(Engine().CreateTOCMatchParam(-1, param), VX_NO_MEDIUM);
  // The pointer still held the query of D:, and the failed call must clear it, or a caller could
  // look up the wrong disc.
  EXPECT_FALSE(param);
  EXPECT_EQ(Engine().CreateTOCMatchParam(1, param), VX_BAD_REQUEST);
  EXPECT_EQ(Engine().CreateTOCMatchParam(-3, param), VX_BAD_REQUEST);
}

}  // namespace
