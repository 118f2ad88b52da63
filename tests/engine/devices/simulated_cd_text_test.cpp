// An audio CD recorded session-at-once on the simulated recorder from the engine's own cue
// sheet and CD-Text packs, then read back the way a user's drive is read: its CD-Text, the
// ISRCs and the index positions of its tracks.
#include <gtest/gtest.h>

#include "devices/cd_text.h"
#include "devices/dao_cue_sheet.h"
#include "devices/sg_driver.h"
#include "devices/track_isrc_indexes.h"
#include "devices/tracks.h"
#include "simulated_drives.h"

namespace DrvLib {
namespace {

constexpr int kTracks = 12;
constexpr int32_t kTrackSectors = 300;  // of index 1 and up
constexpr int32_t kPreGap = 150;
constexpr int32_t kLeadInStart = -11634;  // 97:26:66, where the blank's lead-in begins

struct Layout {
  int number;
  std::vector<int32_t> indexes;  // index 0 first
  std::u16string isrc;
};

// Track 1 after the lead-in's two seconds; every later track with a pre-gap of two seconds;
// track 10 with indexes up to 10.
std::vector<Layout> Tracks() {
  std::vector<Layout> tracks;
  int32_t next = -kPreGap;
  for (int n = 1; n <= kTracks; ++n) {
    Layout t{n, {next, next + kPreGap}, {}};
    if (n == 1) t.indexes.push_back(100);
    if (n == 10) {
      for (int i = 2; i <= 10; ++i) t.indexes.push_back(t.indexes[1] + 20 * (i - 1));
    }
    if (n == 1) t.isrc = u"USABC9912345";
    if (n == 11) t.isrc = u"GBXYZ1100011";
    tracks.push_back(t);
    next = t.indexes[1] + kTrackSectors;
  }
  return tracks;
}

std::vector<CDTextFields> Texts() {
  std::vector<CDTextFields> records(kTracks + 1);
  records[0].fields[CDTextFields::kTitle] = u"Recorded Here";
  records[0].fields[CDTextFields::kPerformer] = u"The Simulators";
  for (int n = 1; n <= kTracks; ++n) {
    records[size_t(n)].fields[CDTextFields::kTitle] = core::Format(u"Song %d", n);
  }
  records[12].fields[CDTextFields::kSongwriter] = u"Someone \u00c9lse";
  return records;
}

class SimulatedCD : public SimulatedDrives {
 protected:
  void SetUp() override {
    SimulatedDrives::SetUp();
    AddDrive("cd-r");
    auto devices = OpenAll();
    ASSERT_EQ(devices.size(), 1u);
    device_ = std::move(devices[0]);
    ASSERT_TRUE(device_);
    bool ready = false;  // a new disc first reports that it changed
    for (int i = 0; i < 3 && !ready; ++i) ready = device_->TestUnitReady(Milliseconds(5000));
    ASSERT_TRUE(ready);
  }
  void TearDown() override {
    device_.reset();
    SimulatedDrives::TearDown();
  }

  void Record(const std::vector<Layout>& tracks, const std::vector<CDTextFields>& texts) {
    WriteParametersPage page{};
    ASSERT_TRUE(device_->GetWriteParams(page));
    page[2] = static_cast<uint8_t>((page[2] & 0xE0) | 0x02);  // session at once, no test
    page[3] = 0x00;                                           // audio, no next session
    page[4] = 0x00;
    ASSERT_TRUE(device_->SetWriteParams(page));

    constexpr uint8_t kAudio = 0x00, kSilence = 0x01, kPackedRW = 1;
    DAOCueSheet sheet;
    sheet.SetCatalogNumber(u"0123456789012");
    sheet.Add(DAOCueSheetEntry(0, DAOCueSheetEntry::kLeadIn, 0, kSilence, kPackedRW));
    for (const Layout& t : tracks) {
      for (size_t i = 0; i < t.indexes.size(); ++i) {
        DAOCueSheetEntry e(0, uint8_t(t.number), uint8_t(i), i == 0 ? kSilence : kAudio, 0);
        e.SetMSF(MSFTime(t.indexes[i], 150));
        sheet.Add(e);
        if (i == 0) sheet.AddISRC(0, uint8_t(t.number), t.isrc);
      }
    }
    DAOCueSheetEntry leadOut(0, DAOCueSheetEntry::kLeadOut, 1, kSilence, 0);
    leadOut_ = tracks.back().indexes[1] + kTrackSectors;
    leadOut.SetMSF(MSFTime(leadOut_, 150));
    sheet.Add(leadOut);
    ASSERT_TRUE(sheet.HasLeadInData());
    ASSERT_TRUE(device_->SendCueSheet(sheet.ToCommandEntries()));

    // The lead-in carries the CD-Text packs over and over, four to a block.
    std::vector<uint8_t> symbols;
    CDTextPacksToSubchannel(CDTextPackEncoder(texts, false).Packs(), symbols);
    const size_t packs = symbols.size() / 24;
    constexpr int32_t kLeadInBlocksPerWrite = 65536 / 96;
    size_t pack = 0;
    for (int32_t lba = kLeadInStart; lba < -kPreGap;) {
      const int32_t n = std::min(kLeadInBlocksPerWrite, -kPreGap - lba);
      std::vector<uint8_t> data(size_t(n) * 96);
      for (size_t at = 0; at < data.size(); at += 24, pack = (pack + 1) % packs) {
        std::copy_n(symbols.begin() + ptrdiff_t(pack * 24), 24, data.begin() + ptrdiff_t(at));
      }
      ASSERT_TRUE(device_->Write10(lba, uint16_t(n), data)) << lba;
      lba += n;
    }
    // The audio of each track from index 1 on; the drive makes the pre-gaps.
    for (size_t i = 0; i < tracks.size(); ++i) {
      const int32_t end = i + 1 < tracks.size() ? tracks[i + 1].indexes[0] : leadOut_;
      for (int32_t lba = tracks[i].indexes[1]; lba < end;) {
        const int32_t n = std::min(27, end - lba);
        const std::vector<uint8_t> audio(size_t(n) * 2352, uint8_t(i));
        ASSERT_TRUE(device_->Write10(lba, uint16_t(n), audio)) << lba;
        lba += n;
      }
    }
    ASSERT_TRUE(device_->FlushCache(Milliseconds(60000), false));
  }

  TTrackInfoData Track(int number) {
    TTrackInfoData info{};
    EXPECT_EQ(GetTrackInformation(*device_, number, info, TrackFlags::kFormat, nullptr), VX_OK);
    return info;
  }

  std::unique_ptr<MMDevice> device_;
  int32_t leadOut_ = 0;
};

TEST_F(SimulatedCD, CDTextISRCsAndIndexesReadBack) {
  const auto tracks = Tracks();
  const auto texts = Texts();
  ASSERT_NO_FATAL_FAILURE(Record(tracks, texts));

  std::vector<CDTextFields> read;
  ASSERT_EQ(ReadCDText(*device_, read), VX_OK);
  EXPECT_EQ(read, texts);

  for (const Layout& t : tracks) {
    SCOPED_TRACE(t.number);
    const TTrackInfoData info = Track(t.number);
    EXPECT_EQ(info.TrackNumber, t.number);
    EXPECT_EQ(info.StartLBA, t.indexes[1]);
    EXPECT_EQ(info.Format, VX_TRACK_AUDIO);

    KWideString isrc;
    EXPECT_EQ(GetTrackISRC(*device_, info, isrc), t.isrc.empty() ? VX_NOT_ALLOWED : VX_OK);
    EXPECT_EQ(isrc, t.isrc);

    std::vector<int32_t> positions;
    int32_t count = 0;
    EXPECT_EQ(GetTrackIndexCount(*device_, info, count), VX_OK);
    EXPECT_EQ(count, int32_t(t.indexes.size()));
    EXPECT_EQ(GetTrackIndexes(*device_, info, positions), VX_OK);
    EXPECT_EQ(positions, t.indexes);
  }
}

}  // namespace
}  // namespace DrvLib
