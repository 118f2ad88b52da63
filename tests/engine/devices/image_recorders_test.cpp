/*
 * Drives the image recorders, which stand in for disc drives but keep the disc in a file, and
 * checks both what they report and which bytes end up on disk. Most tests follow one path: build a
 * recorder on a path in the fixture's folder, write sectors, flush and close the track or session,
 * then read the file back directly or through a second device. Commands return a bool, and after a
 * refusal the reason is taken from the device's sense code, so the code has to be read before the
 * next command on that device. Cue sheets and side files are checked as files of their own, some
 * of them with external command line tools.
 */
#include "devices/image_recorders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/exception.h"
#include "devices/dao_cue_sheet.h"
#include "devices/image_reader.h"
#include "devices/medium_sizes.h"
#include "devices/medium_type.h"
#include "image_fixture.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using namespace testing;

// Adds nothing to the folder fixture; it gives these tests their own suite name and serves as the
// base of the BD-R suite.
class ImageRecorderTest : public ImageFolderTest {};

// Turns the sense left by the device's latest command into one number. Call it straight after the
// command under test, since a later successful command resets it to 200.
int32_t ResultOf(const MMDevice& device) { return SenseToResultCode(device.GetSenseCode()); }

// Each byte depends on the seed, the sector number and the position modulo 7, so sectors that are
// swapped, shifted or taken from another pattern show up in a comparison. With seed 1 and
// 2048-byte sectors, sector 2 starts at i = 4096 and its first byte is 1 + 2 + 4096 % 7 = 4. Sums
// above 255 wrap in the cast.
Bytes Pattern(size_t sectors, size_t size, uint8_t seed) {
  Bytes out(sectors * size);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(seed + i / size + i % 7);
  return out;
}

// Copies the bytes unchanged, with no line end translation, which is why the cue sheet checks
// spell out \r\n.
std::string ReadText(const ImageFolderTest& t, const std::string& name) {
  const Bytes bytes = t.Get(name);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(ImageRecorderTest, TheFirstWriteOfANewImageReplacesTheOldFile) {
  Put("old.iso", Bytes(10 * kUser, 0x77));
  // The second argument marks the image as new: the old file's contents no longer count, although
  // the file is not replaced until something is written.
  CDImageDevice recorder(Host("old.iso"), true);
  // Filled with 0xEE so that the zeros checked below must come from the read; sector 3 of the old
  // file holds 0x77, so neither value can pass by accident.
  std::vector<uint8_t> read(kUser, 0xEE);
  EXPECT_TRUE(recorder.Read10(3, 1, read));  // a new image reads as blank
  EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](uint8_t b) { return b == 0; }));
  const Bytes data = Pattern(2, kUser, 1);
  ASSERT_TRUE(recorder.Write10(0, 2, data));
  ASSERT_TRUE(recorder.CloseTrackSession(1));
  // Comparing whole files also proves the length: two sectors are left, and none of the ten old
  // ones trails behind them.
  EXPECT_TRUE(Get("old.iso") == data);
}

TEST_F(ImageRecorderTest, OpeningForWritingCreatesOrKeepsTheFile) {
  DVDImageDevice fresh(Host("fresh.iso"), false);
  ASSERT_TRUE(fresh.OpenImage(ImageDeviceBase::kForWriting));
  EXPECT_TRUE(Exists("fresh.iso"));
  Put("kept.iso", Bytes(3 * kUser, 5));
  DVDImageDevice kept(Host("kept.iso"), false);
  // Opening for writing must not truncate when the image is not marked as new. The three sectors
  // are still there after a close without any write.
  ASSERT_TRUE(kept.OpenImage(ImageDeviceBase::kForWriting));
  EXPECT_TRUE(kept.CloseImage());
  EXPECT_EQ(Get("kept.iso").size(), 3 * kUser);
  // An empty path has no file to open or create, so the open fails with a result code of its own.
  DVDImageDevice nameless(KWideString(), false);
  EXPECT_FALSE(nameless.OpenImage(ImageDeviceBase::kForWriting));
  EXPECT_EQ(ResultOf(nameless), 460);
}

TEST_F(ImageRecorderTest, AnImageRecorderAnswersAsAnIdealRecorder) {
  CDImageDevice recorder(Host("x.iso"), true);
  uint64_t mask = 0;
  ASSERT_TRUE(recorder.GetCapabilities(mask, Capability::WriteTest));
  // Every capability bit is set, whichever capability was asked for.
  EXPECT_EQ(mask, ~uint64_t{0});
  EXPECT_EQ(recorder.GetFeatureFlags().flags, FeatureFlags{}.flags);
  ASSERT_TRUE(recorder.SetWriteSpeed(1764));
  CapabilitiesPage page{};
  ASSERT_TRUE(recorder.GetCDDVDCapabilities(page));
  EXPECT_EQ(page.currentWriteSpeed, 1764);
  uint32_t speed = 0;
  ASSERT_TRUE(recorder.GetWriteSpeed(speed));
  // The speed that was set appears in the capabilities page, while this query keeps answering with
  // the largest 32-bit value: a file has no speed limit to report.
  EXPECT_EQ(speed, 0xFFFFFFFFu);
  EXPECT_FALSE(recorder.SetRegionalCode(2));
  EXPECT_EQ(ResultOf(recorder), 442);
  EXPECT_EQ(recorder.GetName(), u"#:");
}

// A blank recorder has all the room there is; a written one is used up to the end of its
// last track, whichever track that is; a finished image has no room left.
TEST_F(ImageRecorderTest, MediumSizesFollowWhatWasWritten) {
  CDImageDevice recorder(Host("cd.iso"), true);
  FormatCapacity capacity;
  ASSERT_TRUE(recorder.GetFormatCapacity(capacity));
  EXPECT_EQ(capacity.blocks, kNoFixedCapacity);
  EXPECT_EQ(GetMediumSize(recorder), kNoFixedCapacity);
  EXPECT_EQ(GetMediumUsedSize(recorder), 0u);
  EXPECT_GE(GetMediumFreeSize(recorder), ImageDeviceBase::kBlankTrackRoom);
  TrackInformation blank{};
  ASSERT_TRUE(recorder.ReadTrackInformation(1, blank, 1));
  EXPECT_TRUE(blank.NextWritableAddressValid());
  EXPECT_EQ(blank.nextWritableAddress, 0u);

  // Session at once from -150: the pre-gap is not in the file. Then a second, shorter track.
  const Bytes data = Pattern(200, kUser, 3);
  // Negative addresses lie before the start of the image. These 150 sectors are accepted but not
  // stored, so address 0 is also offset 0 of the file.
  ASSERT_TRUE(recorder.Write10(-150, 150, Bytes(150 * kUser, 0)));
  ASSERT_TRUE(recorder.Write10(0, 120, std::span(data).first(120 * kUser)));
  ASSERT_TRUE(recorder.Write10(120, 80, std::span(data).subspan(120 * kUser)));
  // The flush is what ends a track. The writes at 0 and 120 have none between them and form one
  // track of 200 sectors; the write at 200 comes after it and starts track 2.
  ASSERT_TRUE(recorder.FlushCache(Milliseconds(0), false));
  ASSERT_TRUE(recorder.Write10(200, 10, Pattern(10, kUser, 4)));
  ASSERT_TRUE(recorder.FlushCache(Milliseconds(0), false));
  ASSERT_TRUE(recorder.CloseTrackSession(1));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), Get("cd.iso").begin()));
  // 120 + 80 + 10 sectors; the 150 of the pre-gap would make it 360.
  EXPECT_EQ(Get("cd.iso").size(), 210 * kUser);
  TrackInformation first{};
  ASSERT_TRUE(recorder.ReadTrackInformation(1, first, 1));
  EXPECT_EQ(first.trackSize, 200u);
  EXPECT_EQ(first.lastRecordedAddress, 199u);
  EXPECT_FALSE(first.NextWritableAddressValid());
  EXPECT_EQ(GetMediumUsedSize(recorder), 210u);  // not the last track's own 10
  TrackInformation next{};
  // Track number 255 asks for the track still to be written. Its first address is not 210, where
  // the data ends, but 152 sectors further on, at 362.
  ASSERT_TRUE(recorder.ReadTrackInformation(255, next, 1));
  EXPECT_EQ(next.nextWritableAddress, 210u + 152);

  VDImageDevice finished(Host("cd.iso"), false);
  EXPECT_EQ(GetMediumSize(finished), 210u);
  EXPECT_EQ(GetMediumUsedSize(finished), 210u);
  EXPECT_EQ(GetMediumFreeSize(finished), 0u);
}

// A full disk: every refused write fails the operation, on every recorder.
TEST_F(ImageRecorderTest, AWriteTheFileRefusesFails) {
  const Bytes sector = Pattern(32, kUser, 9);
  std::vector<std::unique_ptr<ImageDeviceBase>> recorders;
  // On Linux /dev/full can be opened for writing, but each write fails with "no space left", so
  // the error comes from the write and not from the open.
  recorders.push_back(std::make_unique<CDImageDevice>(KWideString(u"/dev/full"), true));
  recorders.push_back(std::make_unique<DVDImageDevice>(KWideString(u"/dev/full"), true));
  recorders.push_back(std::make_unique<BDREImageDevice>(KWideString(u"/dev/full"), false));
  recorders.push_back(std::make_unique<CDAudioImageDevice>(KWideString(u"/dev/full"), true));
  for (auto& recorder : recorders) {
    // The audio recorder takes raw sectors and the others user data. With the wrong size a write
    // could be refused for its buffer and never reach the file.
    const Bytes data =
        dynamic_cast<CDAudioImageDevice*>(recorder.get()) ? Pattern(32, kRaw, 1) : sector;
    EXPECT_FALSE(recorder->Write10(0, 32, data));
    EXPECT_EQ(ResultOf(*recorder), 235);
  }
  // A recorder that tidied up by deleting its file after the failure would, given the rights,
  // remove the device node itself.
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(ImageRecorderTest, RawWritingIsRefused) {
  CDImageDevice recorder(Host("raw.iso"), true);
  WriteParametersPage page{};
  ASSERT_TRUE(recorder.GetWriteParams(page));
  // Only the first pair names its type, which is enough to deduce the list's element type; the
  // other braces convert to it.
  for (const auto& [writeType, blockType] : {std::pair{3, 0}, {2, 1}, {2, 2}, {2, 3}, {1, 3}}) {
    WriteParametersPage raw = page;
    // The write type is the low half of byte 2. The upper half holds flags such as test write and
    // is kept, so a refusal can only come from the types chosen here.
    raw[2] = static_cast<uint8_t>((raw[2] & 0xF0) | writeType);
    raw[4] = static_cast<uint8_t>(blockType);
    EXPECT_FALSE(recorder.SetWriteParams(raw));
    EXPECT_EQ(ResultOf(recorder), 281);
  }
  // The untouched page is still accepted, so the refusals above came from the changed fields and
  // left the recorder usable.
  EXPECT_TRUE(recorder.SetWriteParams(page));
  // Whole sectors handed to a data CD image are refused too: the file holds user data only.
  EXPECT_FALSE(recorder.Write10(0, 2, Pattern(2, kRaw, 0)));
  // An empty file may have been created along the way; what must not happen is that raw sectors
  // reach it.
  EXPECT_FALSE(Exists("raw.iso") && !Get("raw.iso").empty());
}

// A test write records nothing: neither the sectors, nor a track, pause or cue sheet.
TEST_F(ImageRecorderTest, ATestWriteLeavesTheImageAsItIs) {
  Put("kept.iso", Bytes(3 * kUser, 5));
  CDImageDevice data(Host("kept.iso"), true);
  CDAudioImageDevice audio(Host("audio.bin"), true);
  // The list needs one element type, hence the casts to the shared base class.
  for (MMDevice* recorder : {static_cast<MMDevice*>(&data), static_cast<MMDevice*>(&audio)}) {
    WriteParametersPage page{};
    ASSERT_TRUE(recorder->GetWriteParams(page));
    // Bit 4 of byte 2 is the test write flag. It has to be set before the first write, as it
    // decides whether that write reaches the file.
    page[2] |= 0x10;
    ASSERT_TRUE(recorder->SetWriteParams(page));
  }
  EXPECT_TRUE(data.Write10(0, 2, Pattern(2, kUser, 1)));
  EXPECT_TRUE(data.CloseTrackSession(1));
  // This recorder was opened as a new image, so a real write would have replaced the file. The old
  // three sectors show that even the truncation was held back.
  EXPECT_TRUE(Get("kept.iso") == Bytes(3 * kUser, 5));
  EXPECT_TRUE(audio.Write10(0, 2, Pattern(2, kRaw, 1)));
  EXPECT_TRUE(audio.CloseTrackSession(0));
  EXPECT_TRUE(audio.CloseTrackSession(1));
  EXPECT_FALSE(Exists("audio.bin"));
  EXPECT_FALSE(Exists("audio.cue"));
}

TEST_F(ImageRecorderTest, AVideoCDBinHoldsMode2SectorsTheToolsAccept) {
  const Bytes iso = MakeIso();
  CDVCDImageDevice recorder(Host("vcd.bin"), true);
  // The count is 16 bits wide, so the fixture's ISO has to stay below 65536 sectors to go out in
  // one command.
  ASSERT_TRUE(recorder.Write10(0, static_cast<uint16_t>(SectorsOf(iso)), iso));
  ASSERT_TRUE(recorder.FlushCache(Milliseconds(0), false));
  ASSERT_TRUE(recorder.CloseTrackSession(0));
  ASSERT_TRUE(recorder.CloseTrackSession(1));
  // Sectors are stored with 2336 bytes each, and closing the track adds 152 sectors after the
  // data.
  EXPECT_EQ(Get("vcd.bin").size(), (SectorsOf(iso) + 152) * 2336);
  EXPECT_NE(ReadText(*this, "vcd.cue").find("TRACK 01 MODE2/2336"), std::string::npos);
  // bchunk and cd-info must be installed, or the shell's exit code fails the test. Their output
  // goes to log files, and the second log is read by the next check.
  EXPECT_EQ(Run("bchunk vcd.bin vcd.cue track > bchunk.log 2>&1"), 0);
  EXPECT_EQ(Run("cd-info --no-device-info --no-cddb --cue-file vcd.cue > info.log 2>&1"), 0);
  EXPECT_NE(ReadText(*this, "info.log").find("CD-ROM Track List (1 - 1)"), std::string::npos)
      << ReadText(*this, "info.log");
  // Read back as a disc: the same user data.
  VDImageDevice reader(Host("vcd.bin"), false);
  // The buffer counts user data only: the reader has to recognise the 2336-byte layout and strip
  // the rest of each sector.
  Bytes back(SectorsOf(iso) * kUser);
  ASSERT_TRUE(reader.Read10(0, static_cast<uint16_t>(SectorsOf(iso)), back));
  EXPECT_TRUE(back == iso);
}

TEST_F(ImageRecorderTest, AMixedModeImageKeepsEachTracksSectorSize) {
  const Bytes iso = MakeIso();
  CDMixedModeImageDevice recorder(Host("mixed.bin"), true);
  ASSERT_TRUE(recorder.Write10(0, static_cast<uint16_t>(SectorsOf(iso)), iso));
  ASSERT_TRUE(recorder.FlushCache(Milliseconds(0), false));
  ASSERT_TRUE(recorder.CloseTrackSession(0));
  const Bytes audio = Pattern(100, kRaw, 4);
  // The audio track starts 150 sectors after the end of the data, which leaves room for the gap
  // between the tracks.
  ASSERT_TRUE(recorder.Write10(static_cast<int32_t>(SectorsOf(iso) + 150), 100, audio));
  ASSERT_TRUE(recorder.FlushCache(Milliseconds(0), false));
  ASSERT_TRUE(recorder.CloseTrackSession(0));
  ASSERT_TRUE(recorder.CloseTrackSession(1));
  const std::string cue = ReadText(*this, "mixed.cue");
  // The data track keeps 2048-byte sectors while the audio after it is raw, so the cue sheet has
  // to state the type for each track.
  EXPECT_NE(cue.find("TRACK 01 MODE1/2048\r\n   INDEX 01 00:00:00"), std::string::npos) << cue;
  EXPECT_NE(cue.find("TRACK 02 AUDIO"), std::string::npos);
  EXPECT_EQ(Run("cd-info --no-device-info --no-cddb --cue-file mixed.cue > info.log 2>&1"), 0);
  EXPECT_NE(ReadText(*this, "info.log").find("CD-ROM Track List (1 - 2)"), std::string::npos);
}

TEST_F(ImageRecorderTest, ASentCueSheetBecomesTheTracksAndFlags) {
  CDAudioImageDevice recorder(Host("sao.bin"), true);
  // Each entry holds control and address, track, index, data form, copy flag, then minute, second
  // and frame. The times are plain binary: 0x10 is 16 seconds, not 10.
  const std::vector<CueSheetEntry> entries = {
      {0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},  // lead-in
      {0x31, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00},  // track 1 index 0, CTL 3, SCMS
      {0x31, 0x01, 0x01, 0x00, 0x80, 0x00, 0x02, 0x00},  // index 1 at 00:02:00
      {0x01, 0x02, 0x01, 0x00, 0x00, 0x00, 0x10, 0x00},  // track 2 at 00:16:00
      {0x01, 0xAA, 0x01, 0x01, 0x00, 0x00, 0x20, 0x00},  // lead-out
  };
  ASSERT_TRUE(recorder.SendCueSheet(entries));
  const std::string cue = ReadText(*this, "sao.cue");
  // The file begins at index 1 of track 1, so its time of 00:02:00 becomes 00:00:00 and track 2
  // moves from 00:16:00 to 00:14:00. Control value 3 yields DCP and PRE, and the 0x80 byte yields
  // SCMS.
  EXPECT_NE(cue.find("TRACK 01 AUDIO\r\n   FLAGS DCP PRE SCMS\r\n   INDEX 01 00:00:00"),
            std::string::npos)
      << cue;
  EXPECT_NE(cue.find("TRACK 02 AUDIO\r\n   INDEX 01 00:14:00"), std::string::npos) << cue;
}

// Track and index numbers in a cue sheet command are BCD, so 12 travels as 0x12, which read as
// binary would be 18. Numbers below ten look the same both ways, hence twelve tracks and ten
// indexes.
TEST_F(ImageRecorderTest, CueSheetNumbersFromTenOnAreBCD) {
  CDAudioImageDevice recorder(Host("twelve.bin"), true);
  DAOCueSheet sheet;
  sheet.Add(DAOCueSheetEntry(0, DAOCueSheetEntry::kLeadIn, 0, 0x01, 0));
  for (uint8_t n = 1; n <= 12; ++n) {
    // Track 12 has indexes 1 to 10, 15 sectors apart.
    for (uint8_t index = 1; index <= (n == 12 ? 10 : 1); ++index) {
      DAOCueSheetEntry e(0, n, index, 0x00, 0);
      // Tracks are 300 sectors, or 4 seconds, apart. Track 12 starts at 11 * 300 = 3300, which is
      // 00:44:00 in the file; its index 10 is 9 * 15 = 135 sectors later, at 3435, which is 45
      // seconds and 60 frames.
      e.SetMSF(MSFTime((n - 1) * 300 + (index - 1) * 15, 150));
      sheet.Add(e);
    }
  }
  DAOCueSheetEntry leadOut(0, DAOCueSheetEntry::kLeadOut, 1, 0x01, 0);
  leadOut.SetMSF(MSFTime(12 * 300, 150));
  sheet.Add(leadOut);
  ASSERT_TRUE(recorder.SendCueSheet(sheet.ToCommandEntries()));
  const std::string cue = ReadText(*this, "twelve.cue");
  EXPECT_NE(cue.find("TRACK 12 AUDIO\r\n   INDEX 01 00:44:00"), std::string::npos) << cue;
  EXPECT_NE(cue.find("INDEX 10 00:45:60"), std::string::npos) << cue;
  EXPECT_EQ(cue.find("TRACK 13"), std::string::npos) << cue;
}

TEST_F(ImageRecorderTest, DVDSectorsLandAtTheirAddress) {
  DVDImageDevice recorder(Host("dvd.iso"), true);
  const Bytes a = Pattern(32, kUser, 1), b = Pattern(32, kUser, 2), c = Pattern(32, kUser, 3);
  ASSERT_TRUE(recorder.Write10(0, 32, a));
  ASSERT_TRUE(recorder.Write10(100, 32, b));
  // Written last but placed between the others: a recorder that appended would put these sectors
  // after 131. Sectors 64 to 99 are never written and remain a gap in the file.
  ASSERT_TRUE(recorder.Write10(32, 32, c));
  ASSERT_TRUE(recorder.CloseTrackDVD(2, 0));
  const Bytes file = Get("dvd.iso");
  ASSERT_EQ(file.size(), 132 * kUser);
  EXPECT_TRUE(std::equal(c.begin(), c.end(), file.begin() + 32 * kUser));
  TrackInformation track{};
  ASSERT_TRUE(recorder.ReadTrackInformation(1, track, 1));
  // The highest address written counts, not the end of the latest write, which was 63.
  EXPECT_EQ(track.lastRecordedAddress, 131u);
  EXPECT_EQ(GetMediumSize(recorder), kNoFixedCapacity);
}

// Plain reads of an image that is not new: each way a read can miss its sectors has its own
// result code.
TEST_F(ImageRecorderTest, ReadsOfAnImageSayWhyTheyFail) {
  const Bytes data = Pattern(3, kUser, 6);
  Bytes file = data;
  file.resize(file.size() + 100, 0x55);  // a piece of a fourth sector
  Put("d.iso", file);
  DVDImageDevice recorder(Host("d.iso"), false);
  Bytes two(2 * kUser);
  ASSERT_TRUE(recorder.Read10(1, 2, two));  // opens the file for reading on demand
  EXPECT_EQ(recorder.GetOpenMode(), ImageDeviceBase::kForReading);
  EXPECT_TRUE(std::equal(two.begin(), two.end(), data.begin() + kUser));
  struct Case {
    const char* what;
    int32_t lba;
    uint16_t count;
    size_t bufferSize;
    int32_t result;
  };
  // The file holds sectors 0 to 2 and 100 bytes of sector 3. Sector 3 therefore begins inside the
  // file and is cut short, while sector 4 begins beyond its end, and the two get different codes.
  const Case cases[] = {
      {"a sector cut short by the end of the file", 3, 1, kUser, 246},
      {"past the end of the file", 4, 1, kUser, 282},
      {"before its start", -1, 1, kUser, 282},
      {"a buffer too small for the count", 0, 2, kUser, 285},
  };
  for (const auto& c : cases) {
    Bytes buffer(c.bufferSize);
    EXPECT_FALSE(recorder.Read10(c.lba, c.count, buffer)) << c.what;
    EXPECT_EQ(ResultOf(recorder), c.result) << c.what;
  }
  ASSERT_TRUE(recorder.Read10(0, 1, std::span(two).first(kUser)));
  EXPECT_EQ(ResultOf(recorder), 200);  // cleared again: no additional sense

  DVDImageDevice missing(Host("none.iso"), false);
  EXPECT_FALSE(missing.Read10(0, 1, two));
  EXPECT_EQ(ResultOf(missing), 353);
}

TEST_F(ImageRecorderTest, BlankingRemovesTheImageAndTheNextWriteStartsAnew) {
  Put("b.iso", Pattern(8, kUser, 2));
  DVDImageDevice recorder(Host("b.iso"), false);
  ASSERT_TRUE(recorder.Blank(1));
  EXPECT_FALSE(Exists("b.iso"));
  // Blanking also closes the image, so the next write has to open and create the file by itself,
  // even though this recorder was not made for a new image.
  EXPECT_EQ(recorder.GetOpenMode(), ImageDeviceBase::kClosed);
  const Bytes data = Pattern(1, kUser, 9);
  ASSERT_TRUE(recorder.Write10(0, 1, data));
  ASSERT_TRUE(recorder.CloseImage());
  EXPECT_TRUE(Get("b.iso") == data);

  // The folder does not exist, so there is nothing to blank. The code is the same as for reading a
  // missing image.
  DVDImageDevice nowhere(Host("no-such-folder/b.iso"), false);
  EXPECT_FALSE(nowhere.Blank(1));
  EXPECT_EQ(ResultOf(nowhere), 353);
}

// A recorder that stands for a DVD holds what a disc of its kind holds: it reports the disc's
// capacity as its room and takes a disc that fills it, but no sector beyond.
TEST_F(ImageRecorderTest, ADVDRecorderHoldsWhatItsDiscHolds) {
  const struct {
    uint8_t medium;
    uint32_t blocks;
  } cases[] = {
      {MediumType::kDVDPlusR, 2295104}, {MediumType::kDVDPlusRDL, 4173824},
      {MediumType::kDVDR, 2298496},     {MediumType::kDVDRDL, 4171712},
      {MediumType::kDVDRAM, 2236704},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(MediumType::GetName(c.medium).GetHost());
    const auto recorder = CreateImageDevice(Host("dvd.iso"), true, c.medium, {});
    ASSERT_TRUE(recorder);
    EXPECT_EQ(GetMediumFreeSize(*recorder), c.blocks);
    TrackInformation track{};
    ASSERT_TRUE(recorder->ReadTrackInformation(1, track, 1));
    EXPECT_EQ(track.trackSize, c.blocks);
    const Bytes last = Pattern(16, kUser, 5);
    // For 2295104 blocks this fills 2295088 to 2295103, the last ones of the disc. The next write
    // starts one sector later and would end at 2295104, so it is refused although 15 of its 16
    // sectors fit.
    ASSERT_TRUE(recorder->Write10(static_cast<int32_t>(c.blocks - 16), 16, last));
    EXPECT_FALSE(recorder->Write10(static_cast<int32_t>(c.blocks - 15), 16, last));
    EXPECT_EQ(ResultOf(*recorder), 282);
    ASSERT_TRUE(recorder->CloseImage());
    // The size is widened first because a full disc exceeds 32 bits: 2295104 * 2048 is 4700372992.
    // Only 16 sectors are written, so the rest can be a hole where the file system supports it.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "dvd.iso"), uint64_t{c.blocks} * kUser);
    // The factory opens an existing path for reading only, so a file left behind would give the
    // next medium a reader instead of a recorder.
    std::filesystem::remove(dir_ / "dvd.iso");
  }
}

// A separate suite name lets the BD-R tests be selected on their own; the fixture is unchanged.
class BDRecorderTest : public ImageRecorderTest {};

// Formatted, a BD-R recorder is a 25 GB disc: its room is that, and its last cluster can be
// written.
TEST_F(BDRecorderTest, AFormattedRecorderHoldsADisc) {
  constexpr uint32_t kBlocks = 12219392;
  const auto made = CreateImageDevice(Host("bd.iso"), true, MediumType::kBDR, {});
  ASSERT_TRUE(made);
  // Casting to a reference throws if the factory made another kind of device, which ends the test
  // here.
  auto& recorder = dynamic_cast<BDRImageDevice&>(*made);
  ASSERT_TRUE(recorder.FormatUnit({}));
  EXPECT_EQ(GetMediumFreeSize(recorder), kBlocks);
  Capacity capacity;
  ASSERT_TRUE(recorder.ReadCapacity(capacity));
  EXPECT_EQ(capacity.lastBlock, kBlocks - 1);
  // A track of the last cluster alone, written.
  ASSERT_TRUE(recorder.ReserveTrack(kBlocks - 32, true));
  const Bytes last = Pattern(32, kUser, 6);
  ASSERT_TRUE(recorder.Write10(static_cast<int32_t>(kBlocks - 32), 32, last));
  Bytes back(32 * kUser);
  ASSERT_TRUE(recorder.Read10(static_cast<int32_t>(kBlocks - 32), 32, back));
  EXPECT_TRUE(back == last);
  EXPECT_FALSE(recorder.Write10(static_cast<int32_t>(kBlocks), 32, last));
  EXPECT_EQ(ResultOf(recorder), 282);
}

TEST_F(BDRecorderTest, FormattingTwiceIsRefused) {
  BDRImageDevice recorder(Host("bd.iso"));
  std::vector<uint8_t> sector(kUser);
  // Before formatting there is nothing to read, and the refusal has the same code as a second
  // format.
  EXPECT_FALSE(recorder.Read10(0, 1, sector));
  EXPECT_EQ(ResultOf(recorder), 341);
  ASSERT_TRUE(recorder.FormatUnit({}));
  EXPECT_FALSE(recorder.FormatUnit({}));
  EXPECT_EQ(ResultOf(recorder), 341);
  Capacity capacity;
  ASSERT_TRUE(recorder.ReadCapacity(capacity));
  EXPECT_EQ(capacity.lastBlock, 12219391u);
}

TEST_F(BDRecorderTest, AnOverwriteIsRelocatedAndReadBack) {
  const Bytes first = Pattern(32, kUser, 1), second = Pattern(32, kUser, 2),
              third = Pattern(32, kUser, 3);
  {
    BDRImageDevice recorder(Host("bd.iso"));
    ASSERT_TRUE(recorder.FormatUnit({}));
    ASSERT_TRUE(recorder.Write10(0, 32, first));
    ASSERT_TRUE(recorder.Write10(32, 32, second));
    // Two clusters are written, so the next writable address is 64; starting at 96 would skip a
    // cluster.
    EXPECT_FALSE(recorder.Write10(96, 32, first));  // beyond the next writable cluster
    EXPECT_EQ(ResultOf(recorder), 282);
    // Written clusters are not changed in place. The new data goes to the next free cluster,
    // number 2 in the file, and a relocation entry sends reads of addresses 0 to 31 there.
    ASSERT_TRUE(recorder.Write10(0, 32, third));  // cluster 0 again: to cluster 2
    ASSERT_EQ(recorder.GetRelocations().size(), 1u);
    EXPECT_EQ(recorder.GetRelocations()[0].fileCluster, 2u);
    // Addresses 64 to 95 are new to the host, but their place in the file already holds the moved
    // cluster 0. This write has to be relocated as well, which makes the second entry counted
    // after reopening.
    ASSERT_TRUE(recorder.Write10(2 * 32, 32, second));  // and what lies at cluster 2 now
    Bytes back(64 * kUser);
    ASSERT_TRUE(recorder.Read10(0, 64, back));
    EXPECT_TRUE(std::equal(third.begin(), third.end(), back.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), back.begin() + 32 * kUser));
    // Closed explicitly so that the image and its side file are complete before the next recorder
    // loads them.
    ASSERT_TRUE(recorder.CloseImage());
  }
  // The side file carries the tables to the next recorder of the same image.
  BDRImageDevice again(Host("bd.iso"));
  ASSERT_EQ(again.GetRelocations().size(), 2u);
  Bytes back(32 * kUser);
  ASSERT_TRUE(again.Read10(0, 32, back));
  EXPECT_TRUE(back == third);
}

TEST_F(BDRecorderTest, ASideFileIsTakenOnlyWhenItFitsItsImage) {
  {
    BDRImageDevice recorder(Host("bd.iso"));
    ASSERT_TRUE(recorder.FormatUnit({}));
    ASSERT_TRUE(recorder.Write10(0, 32, Pattern(32, kUser, 1)));
    ASSERT_TRUE(recorder.CloseImage());
  }
  ASSERT_TRUE(Exists("bd.bdi"));
  const Bytes good = Get("bd.bdi");
  // Builds a fresh recorder for each call, because the side file is loaded when a recorder starts
  // on an image. Having no tracks means that the side file was not accepted.
  const auto formatted = [&] { return !BDRImageDevice(Host("bd.iso")).GetTracks().empty(); };
  EXPECT_TRUE(formatted());
  // Each case damages a fresh copy of the good side file in one place, so a refusal can be traced
  // to that damage. The image itself stays intact.
  struct Spoilt {
    const char* name;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"track count beyond the file", [](Bytes& b) { b[0] = 0xFF, b[1] = 0xFF; }},
      {"relocation count beyond the file", [](Bytes& b) { b[b.size() - 4] = 9; }},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 3); }},
      {"recorded beyond the image", [](Bytes& b) { b[4 + 8 + 2] = 0x40; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes side = good;
    c.spoil(side);
    Put("bd.bdi", side);
    EXPECT_FALSE(formatted());
  }
  // A side file whose image is gone describes nothing.
  Put("bd.bdi", good);
  // The good side file has just been put back, so the missing image is the only reason left to
  // refuse it.
  std::filesystem::remove(dir_ / "bd.iso");
  EXPECT_FALSE(formatted());
}

TEST_F(ImageRecorderTest, TheFactoryChoosesByFileMediumAndProject) {
  std::vector<KWideString> log;
  const ImageDeviceLog sink = [&](const KWideString& line) { log.push_back(line); };
  const struct {
    uint8_t medium;
    std::optional<int32_t> project;
    const char* kind;
  } cases[] = {
      {2, {}, "cd"},
      {11, {}, "dvd"},
      {19, {}, "bdre"},
      {18, {}, "bdr"},
      {2, ImageProjectType::kAudio, "audio"},
      {2, ImageProjectType::kSuperVideoCD, "vcd"},
      {2, ImageProjectType::kMixedMode, "mixed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The cases share one path, which works only because creating a device leaves no file behind;
    // otherwise the later ones would find an existing image.
    auto device = CreateProjectImageDevice(Host("new.iso"), true, c.medium, sink, c.project);
    ASSERT_TRUE(device);
    // dynamic_cast also succeeds for a base class, so a kind derived from another has to be asked
    // for before it.
    const std::string kind = dynamic_cast<CDAudioImageDevice*>(device.get())       ? "audio"
                             : dynamic_cast<CDVCDImageDevice*>(device.get())       ? "vcd"
                             : dynamic_cast<CDMixedModeImageDevice*>(device.get()) ? "mixed"
                             : dynamic_cast<CDImageDevice*>(device.get())          ? "cd"
                             : dynamic_cast<BDREImageDevice*>(device.get())        ? "bdre"
                             : dynamic_cast<DVDImageDevice*>(device.get())         ? "dvd"
                             : dynamic_cast<BDRImageDevice*>(device.get())         ? "bdr"
                                                                                   : "?";
    EXPECT_EQ(kind, c.kind);
  }
  EXPECT_FALSE(CreateImageDevice(Host("new.iso"), true, 24, sink));
  // One line in all: the refused medium was logged, and the seven devices made before it logged
  // nothing.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], u"Could not create image device for HD DVD-ROM disc type.");
  // An existing path is read, never written over.
  Put("old.iso", Bytes(20 * kUser, 1));
  // Asked for as a new image, yet the result is the reading device: an existing file takes
  // precedence over the flag and the medium.
  auto existing = CreateImageDevice(Host("old.iso"), true, 2, sink);
  EXPECT_TRUE(dynamic_cast<VDImageDevice*>(existing.get()));
}

}  // namespace
}  // namespace DrvLib
