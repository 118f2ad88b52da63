// A run of CD tracks written track at once: each track closed before the next one's write
// parameters go out, every track where the recorder says it begins.
#include <gtest/gtest.h>

#include <fstream>

#include "devices/medium_type.h"
#include "devices/tracks.h"
#include "fake_cacher.h"
#include "fake_recorder.h"
#include "jobs/write_tasks.h"
#include "simulated_recorder.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using DrvLib::MediumType::Code;

constexpr uint32_t kAudioSector = 2352;

// Lengths {30, 50, 20} give second fields of 150, 75 and 75, because the list is still empty only
// while the first entry is built.
std::vector<Projects::MultiTAOTrack> Tracks(std::initializer_list<uint32_t> lengths) {
  std::vector<Projects::MultiTAOTrack> tracks;
  for (const uint32_t sectors : lengths) {
    tracks.push_back({sectors, tracks.empty() ? 150u : 75u, 0, {}});
  }
  return tracks;
}

class MultiTrack : public SimulatedRecorder {
 protected:
  int32_t Burn(DrvLib::MMDevice& device, std::vector<Projects::MultiTAOTrack> tracks,
               const std::vector<uint8_t>& audio) {
    Projects::WriteTaskParams params;
    params.startAddress = 0;
    params.finalize = true;
    // One cacher feeds all the tracks, so their lengths must add up to the sectors in the audio,
    // as 30 + 50 + 20 does to 100.
    auto task = Projects::CreateMultiTAOTask(std::make_unique<FakeCacher>(audio, kAudioSector),
                                             params, callbacks, {}, std::move(tracks));
    return task->Run(device);
  }
  // A CD-DA sector as the recorder keeps it: 2352 bytes and 96 of sub-channel from -45150 on.
  std::vector<uint8_t> RawSector(int32_t lba) const {
    std::ifstream in(folder_ / "raw.img", std::ios::binary);
    std::vector<uint8_t> bytes(kAudioSector);
    // Sector -45150 lies at offset 0 and sector 0 at 45150 * 2448. Only the first 2352 bytes are
    // read, which leaves the sub-channel out. If the file does not open, the result stays all
    // zeros.
    in.seekg(std::streamoff(lba + 45150) * (kAudioSector + 96));
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
  }
};

TEST_F(MultiTrack, EachTrackIsClosedBeforeTheNext) {
  FakeRecorder recorder(Code::kCDR);
  const auto audio = Pattern(100, kAudioSector);
  EXPECT_EQ(Burn(recorder, Tracks({30, 50, 20}), audio), VX_OK);
  std::vector<std::string> steps;
  for (const auto& c : recorder.commands) {
    if (c == "Write10") {
      // Consecutive writes fold into one "data" step, so the expected list does not depend on how
      // many sectors a write carries. Commands not named here are left out.
      if (steps.empty() || steps.back() != "data") steps.push_back("data");
    } else if (c == "Flush" || c.starts_with("Close") || c == "ModeSelect") {
      steps.push_back(c);
    }
  }
  // Four steps for each of the three tracks, then the two that end the session. A ModeSelect ahead
  // of the previous "Close 1" would break this order.
  const std::vector<std::string> expected = {"ModeSelect", "data", "Flush", "Close 1", "ModeSelect",
                                             "data", "Flush", "Close 1", "ModeSelect", "data",
                                             "Flush", "Close 1",
                                             // Closing the session (and what follows it).
                                             "Flush", "Close 2"};
  ASSERT_GE(steps.size(), expected.size());
  // Only the beginning is compared, since more steps may follow; the size check above keeps the
  // end iterator inside the list.
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + ptrdiff_t(expected.size())),
            expected);
  // Track 2 begins where the recorder put it, 150 sectors after track 1.
  uint32_t sectors = 0;
  for (const auto& w : recorder.writes) {
    // The sum covers the writes before this one, so 30 marks the first write of track 2, expected
    // at address 180.
    if (sectors == 30) {
      EXPECT_EQ(w.lba, 30 + 150);
    }
    sectors += w.count;
  }
  EXPECT_EQ(sectors, 100u);
  // The data of all tracks, joined in write order, must equal the source with nothing added or
  // lost between tracks.
  EXPECT_EQ(recorder.Written(), audio);
}

TEST_F(MultiTrack, AnAudioDiscOnTheSimulatedRecorder) {
  DrvLib::MMDevice& device = Drive("cd-r");
  const auto audio = Pattern(300, kAudioSector, 5);
  ASSERT_EQ(Burn(device, Tracks({100, 120, 80}), audio), VX_OK) << Log();
  EXPECT_EQ(DrvLib::GetTrackCount(device), 3);
  uint32_t first = 0;
  for (int track = 1; track <= 3; ++track) {
    DrvLib::TrackInformation info{};
    ASSERT_TRUE(DrvLib::GetTrackInfo(device, track, info));
    EXPECT_FALSE(info.IsData());
    // The start comes from the device and is not computed from the lengths, so the check holds
    // whatever gap lies between the tracks.
    const auto start = static_cast<int32_t>(uint32_t{info.trackStart});
    // Only the first sector of each track is compared, cut from the source at the sum of the
    // earlier lengths.
    const std::vector<uint8_t> expected(audio.begin() + ptrdiff_t(first) * kAudioSector,
                                        audio.begin() + ptrdiff_t(first + 1) * kAudioSector);
    EXPECT_EQ(RawSector(start), expected) << track;
    // The source position runs 0, 100, 220; what is added after track 3 is not used.
    first += track == 1 ? 100 : 120;
  }
}

}  // namespace
}  // namespace jobtest
