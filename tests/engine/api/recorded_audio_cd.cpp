/*
 * Builds the recorded disc that audio tests read back. SetUp brings up the engine on simulated
 * drives, opens the first one through the device layer and hands it to Record, which takes
 * positions, ISRCs and titles from Tracks(). The tests compare against the same table, so a change
 * there moves both the disc and what is expected of it. TrackText reads a text back through the C
 * interface.
 */
#include "recorded_audio_cd.h"

#include <algorithm>
#include <chrono>

#include "core/msf_time.h"
#include "devices/cd_text.h"
#include "devices/dao_cue_sheet.h"
#include "vxdata.h"

namespace recorded {
namespace {

using namespace std::chrono_literals;

// (97*60 + 26)*75 + 66 = 438516 frames; less the 450000 of 100 minutes and the 150 of the pause,
// that is -11634.
constexpr int32_t kLeadInStart = -11634;  // 97:26:66, where a blank's lead-in begins

std::vector<CDTextFields> Texts() {
  // Record 0 speaks for the whole disc, so track n (from 0) goes into record n + 1.
  std::vector<CDTextFields> records(Tracks().size() + 1);
  records[0].fields[CDTextFields::kTitle] = kAlbum;
  records[0].fields[CDTextFields::kPerformer] = kPerformer;
  for (size_t n = 0; n < Tracks().size(); ++n) {
    records[n + 1].fields[CDTextFields::kTitle] = Tracks()[n].title;
  }
  return records;
}

// Session at once (MMC-6 4.3.5.3): the cue sheet, the lead-in with the CD-Text packs in its
// R-W sub-channel, and the audio of each track from its index 1; the drive makes the pauses.
void Record(DrvLib::MMDevice& device, bool leaveOpen,
            const std::function<std::vector<uint8_t>(size_t, int32_t, int32_t)>& source) {
  DrvLib::WriteParametersPage page{};
  ASSERT_TRUE(device.GetWriteParams(page));
  // The mask also clears the test-write bit; with it set, nothing would reach the disc.
  page[2] = static_cast<uint8_t>((page[2] & 0xE0) | 0x02);  // session at once
  // Audio; the multi-session field allows a next session or closes the disc.
  page[3] = leaveOpen ? 0xC0 : 0x00;
  page[4] = 0x00;
  ASSERT_TRUE(device.SetWriteParams(page));

  constexpr uint8_t kAudio = 0x00, kSilence = 0x01, kPackedRW = 1;
  DAOCueSheet sheet;
  sheet.Add(DAOCueSheetEntry(0, DAOCueSheetEntry::kLeadIn, 0, kSilence, kPackedRW));
  for (size_t n = 0; n < Tracks().size(); ++n) {
    const Track& track = Tracks()[n];
    const auto number = static_cast<uint8_t>(n + 1);
    for (size_t i = 0; i < track.indexes.size(); ++i) {
      // Track 2 gives index 0 at 300 as silence, then index 1 at 450 and index 2 at 525 as audio.
      DAOCueSheetEntry entry(0, number, static_cast<uint8_t>(i), i == 0 ? kSilence : kAudio, 0);
      entry.SetMSF(MSFTime(track.indexes[i], 150));
      sheet.Add(entry);
      if (i == 0) sheet.AddISRC(0, number, track.isrc);
    }
  }
  DAOCueSheetEntry leadOut(0, DAOCueSheetEntry::kLeadOut, 1, kSilence, 0);
  leadOut.SetMSF(MSFTime(LeadOut(), 150));
  sheet.Add(leadOut);
  ASSERT_TRUE(device.SendCueSheet(sheet.ToCommandEntries()));

  std::vector<uint8_t> symbols;
  CDTextPacksToSubchannel(CDTextPackEncoder(Texts(), false).Packs(), symbols);
  constexpr size_t kPackBytes = 24, kBlockBytes = 96;
  const size_t packs = symbols.size() / kPackBytes;
  // Carried across the writes, so the packs go on cycling where the last write stopped, even if
  // their number does not divide its 682 * 4 slots.
  size_t pack = 0;
  for (int32_t lba = kLeadInStart; lba < -kPreGap;) {
    const int32_t n = std::min<int32_t>(65536 / kBlockBytes, -kPreGap - lba);
    std::vector<uint8_t> data(static_cast<size_t>(n) * kBlockBytes);
    for (size_t at = 0; at < data.size(); at += kPackBytes, pack = (pack + 1) % packs) {
      std::copy_n(symbols.begin() + static_cast<ptrdiff_t>(pack * kPackBytes), kPackBytes,
                  data.begin() + static_cast<ptrdiff_t>(at));
    }
    ASSERT_TRUE(device.Write10(lba, static_cast<uint16_t>(n), data)) << lba;
    lba += n;
  }
  for (size_t t = 0; t < Tracks().size(); ++t) {
    // Track 1 ends at 300, where track 2's index 0 lies; the next write then jumps to 450.
    const int32_t end = t + 1 < Tracks().size() ? Tracks()[t + 1].indexes[0] : LeadOut();
    for (int32_t lba = Tracks()[t].indexes[1]; lba < end;) {
      // 27 sectors of 2352 bytes are 63504, just under 64 KiB; 300 sectors take eleven such writes
      // and one of 3.
      const int32_t n = std::min(27, end - lba);
      const std::vector<uint8_t> audio =
          source ? source(t, lba - Tracks()[t].indexes[1], n)
                 : std::vector<uint8_t>(static_cast<size_t>(n) * 2352, static_cast<uint8_t>(t));
      ASSERT_TRUE(device.Write10(lba, static_cast<uint16_t>(n), audio)) << lba;
      lba += n;
    }
  }
  ASSERT_TRUE(device.FlushCache(60s, false));
}

}  // namespace

const std::vector<Track>& Tracks() {
  static const std::vector<Track> tracks{
      {{-kPreGap, 0}, u"USQLM2600001", u"Opening"},
      {{kTrackSectors, kTrackSectors + kPreGap, kTrackSectors + kPreGap + 75},
       u"USQLM2600002",
       u"Middle"},
      {{2 * kTrackSectors + kPreGap, 2 * kTrackSectors + 2 * kPreGap}, u"", u"Close \u00e0 la fin"},
  };
  return tracks;
}

int32_t LeadOut() { return Tracks().back().indexes[1] + kTrackSectors; }

NewSDK::Pravik& Engine() { return *NewSDK::GetEngineInstance(); }

// Reads leaveOpen_ and audio_, so a derived fixture must set them before this runs.
void RecordedAudioCD::SetUp() {
  drives_.Add("a", "[disc]\ntype = cd-r\n[speed]\noperation_ms = 0\n");
  drives_.AddDisc("b", "none");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  std::unique_ptr<DrvLib::MMDevice> device;
  {
    KScopedLock lock(Engine().Lock());
    device = Engine().Devices().OpenDevice(Engine().Devices().FindByName(u"D:"));
  }
  ASSERT_TRUE(device);
  bool ready = false;  // a new disc first reports that it changed
  for (int i = 0; i < 3 && !ready; ++i) ready = device->TestUnitReady(5000ms);
  ASSERT_TRUE(ready);
  // A failed ASSERT in Record leaves just Record; this check ends SetUp too.
  ASSERT_NO_FATAL_FAILURE(Record(*device, leaveOpen_, audio_));
}

// Runs even when SetUp failed fatally.
void RecordedAudioCD::TearDown() { DeInitialize(); }

std::u16string TrackText(int32_t handle, int32_t track, int32_t tag, int32_t expected) {
  int32_t length = 0;
  EXPECT_EQ(GetCDTextTrackTagString(handle, track, tag, nullptr, &length), expected);
  // The fill of x makes the end of the text depend on the terminator the call writes, not on
  // zeroed memory.
  std::vector<vx_char> text(static_cast<size_t>(std::max(length, 1)), u'x');
  EXPECT_EQ(GetCDTextTrackTagString(handle, track, tag, text.data(), &length), expected);
  return std::u16string(text.data());
}

}  // namespace recorded
