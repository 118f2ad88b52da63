#pragma once
// An audio CD with CD-Text, ISRCs and indexes, recorded session-at-once on a simulated drive
// through the device layer by the test programs that link the engine in, so that the engine
// and the test share one simulator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/pravik.h"
#include "simulated_drives.h"

namespace recorded {

inline constexpr int32_t kPreGap = 150;
inline constexpr int32_t kTrackSectors = 300;  // from index 1 on

struct Track {
  std::vector<int32_t> indexes;  // index 0 first
  std::u16string isrc;           // empty: none
  std::u16string title;
};

// Track 1 begins after the disc's two-second pause, track 2 has a third index, track 3 no ISRC.
const std::vector<Track>& Tracks();
inline const std::u16string kAlbum = u"Quillmere Sessions";
inline const std::u16string kPerformer = u"The Simulated Band";
// The first sector of the lead-out.
int32_t LeadOut();

NewSDK::Pravik& Engine();

// Drive D: holds the recorded CD, drive E: no disc.
class RecordedAudioCD : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  simdrives::SimulatedDrives drives_;
  // The session is closed with the next one allowed, not the disc.
  bool leaveOpen_ = false;
  // The audio of track t (from 0), `count` sectors from `sector` into its index 1; without
  // one, every byte of track t is t.
  std::function<std::vector<uint8_t>(size_t track, int32_t sector, int32_t count)> audio_;
};

// One text of a store through the C interface: its length asked first, then the text.
std::u16string TrackText(int32_t handle, int32_t track, int32_t tag, int32_t expected = 0);

}  // namespace recorded
