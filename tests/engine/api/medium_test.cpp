// What is in a drive: the medium record, sessions and tracks, for each simulated disc.
#include <gtest/gtest.h>

#include <string>

#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using simdrives::kRomBlocks;
// A double, like the capacities it multiplies: 12219392 blocks make 25025314816 bytes, more than
// 32 bits hold, and a double represents that exactly.
constexpr double kBlock = 2048;

// Reading the name also clears it, so a second call after the same failure returns an empty
// string. Call it once for each failure to be checked.
std::u16string ErrorDeviceName() {
  vx_char buffer[VX_DEVICE_NAME_UNITS];
  EXPECT_EQ(GetErrorDeviceName(buffer, VX_DEVICE_NAME_UNITS), VX_OK);
  return buffer;
}

// A disc as a fresh one of its kind is: blank, or closed over an image of kRomBlocks blocks.
struct MediumCase {
  // Handed to Start to choose the simulated disc, and also the source of the test's name.
  const char* type;
  const char16_t* name;
  uint16_t code;
  uint32_t status;
  double capacity;  // blocks that a blank disc takes; for a closed disc, its used blocks
  int16_t extended;
};

class EachDisc : public simdrives::WithDrives<::testing::TestWithParam<MediumCase>> {
 protected:
  // One drive only, so index 0, index -1 and the name D: all reach the same disc in the test
  // below.
  void SetUp() override { Start({GetParam().type}); }
};

TEST_P(EachDisc, ReportsItsTypeStatusAndSizes) {
  const MediumCase& c = GetParam();
  TMediumInfoData info{};
  ASSERT_EQ(GetMediumInformation(-1, &info), VX_OK);
  // Compares just as many units as the expected name has, so this is a prefix check that needs no
  // terminator in the record. "CD-R" would also match "CD-ROM"; the type code on the next line
  // tells them apart.
  EXPECT_EQ(std::u16string(info.MediumType, std::char_traits<char16_t>::length(c.name)), c.name);
  // The unary plus passes a promoted copy, so the macro's reference parameter does not bind to the
  // record's field itself.
  EXPECT_EQ(+info.MediumTypeCode, c.code);
  EXPECT_EQ(+info.MediumStatus, c.status);
  EXPECT_EQ(+info.ExtendedMediumType, c.extended);
  if (c.status == VX_MEDIUM_STATUS_EMPTY) {
    EXPECT_EQ(+info.MediumUsedSize, 0);
    EXPECT_EQ(+info.MediumFreeSize, c.capacity * kBlock);
    EXPECT_GE(+info.MediumSize, +info.MediumFreeSize);
    // A blank disc has no last session or track yet, although the questions for track 1 and
    // session 1 below are answered with the open track.
    EXPECT_EQ(+info.LastSession, 0);
    EXPECT_EQ(+info.LastTrack, 0);
  } else {
    EXPECT_EQ(+info.MediumUsedSize, c.capacity * kBlock);
    EXPECT_EQ(+info.LastSession, 1);
    EXPECT_EQ(+info.LastTrack, 1);
    EXPECT_EQ(+info.LastSessionStatus, VX_SESSION_STATUS_COMPLETE);
  }

  // The first track: the whole closed disc, or the open track that takes a blank one.
  TTrackInfoData track{};
  ASSERT_EQ(DAGetTrackInformation(u"D:", 1, &track), VX_OK);
  EXPECT_EQ(+track.TrackNumber, 1);
  EXPECT_EQ(+track.SessionNumber, 1);
  EXPECT_EQ(+track.StartLBA, 0);
  // Track and session sizes are in blocks while the medium's sizes are in bytes: a blank CD-R
  // gives 359849 here and 736970752 as its free size.
  EXPECT_EQ(+track.Size, c.capacity);
  TSessionInfo session{};
  ASSERT_EQ(GetSessionInformation(0, 1, &session), VX_OK);
  EXPECT_EQ(+session.SessionSize, c.capacity);
  EXPECT_EQ(+session.FirstTrack, 1);
  EXPECT_EQ(+session.LastSession, c.status == VX_MEDIUM_STATUS_EMPTY ? 0 : 1);
  // There is one track and one session, so number 3 is out of range, whether the drive is given by
  // index or by name.
  EXPECT_EQ(GetTrackInformation(0, 3, &track), VX_BAD_PARAMETER);
  EXPECT_EQ(DAGetSessionInformation(u"D:", 3, &session), VX_BAD_PARAMETER);
}

// Capacities in blocks of 2048 bytes; kDvd, for example, is 4700372992 bytes.
constexpr double kCd = 359849, kDvd = 2295104, kDvdDl = 4173824, kBd = 12219392;

// The closed discs expect kRomBlocks and an extended type of their own, the blank ones their full
// capacity and VX_EXTENDED_UNKNOWN. A new row must be either blank or closed with a single track,
// as the test has no branch for anything between.
INSTANTIATE_TEST_SUITE_P(
    Discs, EachDisc,
    ::testing::Values(MediumCase{"cd-rom", u"CD-ROM", VX_MEDIUM_CD_ROM, VX_MEDIUM_STATUS_COMPLETE,
                                 kRomBlocks, VX_EXTENDED_CD_ROM},
                      MediumCase{"cd-r", u"CD-R", VX_MEDIUM_CD_R, VX_MEDIUM_STATUS_EMPTY, kCd,
                                 VX_EXTENDED_UNKNOWN},
                      MediumCase{"cd-rw", u"CD-RW", VX_MEDIUM_CD_RW, VX_MEDIUM_STATUS_EMPTY, kCd,
                                 VX_EXTENDED_UNKNOWN},
                      MediumCase{"dvd-rom", u"DVD-ROM", VX_MEDIUM_DVD_ROM,
                                 VX_MEDIUM_STATUS_COMPLETE, kRomBlocks, VX_EXTENDED_DVD},
                      MediumCase{"dvd-r", u"DVD-R", VX_MEDIUM_DVD_R, VX_MEDIUM_STATUS_EMPTY, kDvd,
                                 VX_EXTENDED_UNKNOWN},
                      MediumCase{"dvd-r-dl", u"DVD-R DL", VX_MEDIUM_DVD_R_DL,
                                 VX_MEDIUM_STATUS_EMPTY, kDvdDl, VX_EXTENDED_UNKNOWN},
                      MediumCase{"dvd-rw", u"DVD-RW Sequential Recordi",
                                 VX_MEDIUM_DVD_RW_SEQUENTIAL, VX_MEDIUM_STATUS_EMPTY, kDvd,
                                 VX_EXTENDED_UNKNOWN},
                      MediumCase{"dvd+r", u"DVD+R", VX_MEDIUM_DVD_PLUS_R, VX_MEDIUM_STATUS_EMPTY,
                                 kDvd, VX_EXTENDED_UNKNOWN},
                      MediumCase{"dvd+r-dl", u"DVD+R DL", VX_MEDIUM_DVD_PLUS_R_DL,
                                 VX_MEDIUM_STATUS_EMPTY, kDvdDl, VX_EXTENDED_UNKNOWN},
                      MediumCase{"dvd+rw", u"DVD+RW", VX_MEDIUM_DVD_PLUS_RW, VX_MEDIUM_STATUS_EMPTY,
                                 kDvd, VX_EXTENDED_UNKNOWN},
                      MediumCase{"bd-rom", u"BD-ROM", VX_MEDIUM_BD_ROM, VX_MEDIUM_STATUS_COMPLETE,
                                 kRomBlocks, VX_EXTENDED_BD},
                      MediumCase{"bd-r", u"BD-R", VX_MEDIUM_BD_R, VX_MEDIUM_STATUS_EMPTY, kBd,
                                 VX_EXTENDED_UNKNOWN},
                      MediumCase{"bd-re", u"BD-RE", VX_MEDIUM_BD_RE, VX_MEDIUM_STATUS_EMPTY, kBd,
                                 VX_EXTENDED_UNKNOWN}),
    [](const auto& test) {
      std::string name = test.param.type;
      // Test names may hold only letters, digits and underscores and must be unique. Mapping both
      // signs to an underscore would make "dvd-r" and "dvd+r" collide; this way they become dvd_r
      // and dvdPr.
      for (char& c : name) c = c == '-' ? '_' : c == '+' ? 'P' : c;
      return name;
    });

class Medium : public simdrives::WithDrives<> {
 protected:
  // Letters follow the order of the list: D: is the empty drive and E: holds the DVD-RAM.
  void SetUp() override { Start({"none", "dvd-ram"}); }
};

// Kept out of the EachDisc table because a fresh DVD-RAM is neither empty nor complete, and that
// test takes every status other than empty for a closed disc.
TEST_F(Medium, ADvdRamIsAlwaysOpenForMore) {
  TMediumInfoData info{};
  ASSERT_EQ(DAGetMediumInformation(u"E:", &info), VX_OK);
  EXPECT_EQ(+info.MediumTypeCode, VX_MEDIUM_DVD_RAM);
  EXPECT_EQ(+info.MediumStatus, VX_MEDIUM_STATUS_INCOMPLETE);
  EXPECT_GT(+info.MediumFreeSize, 0);
}

TEST_F(Medium, AnEmptyDriveIsNotReadyAndIsNamedForTheTrackQuestions) {
  TMediumInfoData info{};
  // A marker value that shows whether the failing call touches the record.
  info.MediumTypeCode = 77;
  EXPECT_EQ(GetMediumInformation(0, &info), VX_NO_MEDIUM);
  EXPECT_EQ(+info.MediumTypeCode, 77);  // not written
  // The question about the medium fails without leaving a device name; only the track questions
  // below leave one.
  EXPECT_EQ(ErrorDeviceName(), u"");
  TTrackInfoData track{};
  EXPECT_EQ(GetTrackInformation(0, 1, &track), VX_NO_MEDIUM);
  EXPECT_EQ(ErrorDeviceName(), u"D:");
  EXPECT_EQ(ErrorDeviceName(), u"");  // taken once
  uint8_t format = 0;
  EXPECT_EQ(DAGetTrackFormatEx(u"D:", 1, &format), VX_NO_MEDIUM);
  // Filled with letters so that a missing terminator would show. Two units have room for "D" and
  // the terminator, so "D:" is cut rather than refused.
  vx_char cut[2] = {u'x', u'x'};
  EXPECT_EQ(GetErrorDeviceName(cut, 2), VX_OK);
  EXPECT_EQ(std::u16string(cut), u"D");
  EXPECT_EQ(GetErrorDeviceName(cut, 0), VX_NOT_ALLOWED);
  EXPECT_EQ(GetErrorDeviceName(nullptr, 2), VX_NOT_ALLOWED);
}

TEST_F(Medium, TheDriveIsChosenByIndexOrName) {
  TMediumInfoData info{};
  EXPECT_EQ(GetMediumInformation(1, &info), VX_BAD_REQUEST);  // one burn device
  EXPECT_EQ(GetMediumInformation(-3, &info), VX_BAD_REQUEST);
  // Index -2 follows the read device, which the DVD-RAM type code below confirms, since index 0 is
  // the empty drive.
  ASSERT_EQ(SetReadDevice(u"E:"), VX_OK);
  EXPECT_EQ(GetMediumInformation(-2, &info), VX_OK);
  EXPECT_EQ(+info.MediumTypeCode, VX_MEDIUM_DVD_RAM);
  // An unknown name is answered differently from an index out of range, which gives VX_BAD_REQUEST
  // above.
  EXPECT_EQ(DAGetMediumInformation(u"Q:", &info), VX_NOT_ALLOWED);
  EXPECT_EQ(DAGetMediumInformation(nullptr, &info), VX_BAD_PARAMETER);
  EXPECT_EQ(DAGetMediumInformation(u"E:", nullptr), VX_BAD_PARAMETER);
  uint8_t format = 0;
  EXPECT_EQ(DAGetTrackFormatEx(u"E:", 1, &format), VX_OK);
  EXPECT_EQ(format, VX_RAW_TRACK_MODE1);
}

// Which image files a disc can become: ISO for exactly one Mode 1 track, CUE/BIN for any CD
// that holds a track.
class ImageFormats : public simdrives::WithDrives<> {
 protected:
  // The order fixes the letters in the table below: D: CD-ROM, E: DVD-ROM, F: blank CD-R, G: no
  // disc.
  void SetUp() override { Start({"cd-rom", "dvd-rom", "cd-r", "none"}); }
};

TEST_F(ImageFormats, FollowTheTracksAndTheMedium) {
  const struct {
    const vx_char* drive;
    VxResult result;
    uint16_t formats;
  } cases[] = {
      {u"D:", VX_OK, VX_IMAGE_FORMAT_ISO | VX_IMAGE_FORMAT_CUE_BIN},
      {u"E:", VX_OK, VX_IMAGE_FORMAT_ISO},
      {u"F:", VX_OK, 0},  // blank
      {u"G:", VX_OK, 0},  // no disc: no track
  };
  for (const auto& c : cases) {
    // Adds the row's index to a failure message, as the checks are the same for each row.
    SCOPED_TRACE(&c - cases);
    // Starts with all bits set, so an expected 0 proves that the call wrote its answer.
    uint16_t formats = 0xFFFF;
    // An empty drive is no error here: it gives VX_OK with no formats, where the track questions
    // give VX_NO_MEDIUM.
    EXPECT_EQ(DAGetPossibleImageFormats(c.drive, &formats), c.result);
    EXPECT_EQ(formats, c.formats);
  }
  uint16_t formats = 0xFFFF;
  // The call without a drive name follows the read device. E: offers ISO alone, so the answer
  // cannot be mistaken for that of D:, which offers CUE/BIN too.
  ASSERT_EQ(SetReadDevice(u"E:"), VX_OK);
  EXPECT_EQ(GetPossibleImageFormats(&formats), VX_OK);
  EXPECT_EQ(formats, VX_IMAGE_FORMAT_ISO);
  EXPECT_EQ(GetPossibleImageFormats(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(DAGetPossibleImageFormats(u"Q:", &formats), VX_NOT_ALLOWED);
}

}  // namespace
