// The CD-Text stores of the engine are used from several threads at once, without the engine
// lock, and answer while a job runs.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "engine_jobs.h"
#include "recorded_audio_cd.h"
#include "vxdata.h"

namespace {

using namespace recorded;

TEST_F(RecordedAudioCD, CDTextStoresServeSeveralThreadsAtOnce) {
  constexpr int kThreads = 4, kRounds = 5;
  // Holds each reader back until all four have arrived, so that their first reads overlap instead
  // of running one after another.
  std::latch start{kThreads};
  std::vector<std::thread> readers;
  for (int t = 0; t < kThreads; ++t) {
    readers.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < kRounds; ++i) {
        int32_t handle = -1;
        // A failed ASSERT returns from this lambda alone: it ends one thread's rounds, and the
        // other threads and the test go on.
        ASSERT_EQ(ReadCDText(-1, &handle), VX_OK);
        // Track numbers count from 1, so track 2 is element 1 of Tracks().
        EXPECT_EQ(TrackText(handle, 2, VX_CD_TEXT_TITLE), Tracks()[1].title);
        EXPECT_EQ(CloseCDTextHandle(handle), VX_OK);
      }
    });
  }
  for (auto& reader : readers) reader.join();
  int32_t last = -1;
  ASSERT_EQ(ReadCDText(0, &last), VX_OK);
  // Handles count up from 0: the 4 * 5 = 20 reads took 0 to 19, so the next is 20 although all
  // were closed.
  EXPECT_EQ(last, kThreads * kRounds);  // every handle was a new one
}

TEST_F(RecordedAudioCD, DuringAJobTheDiscQuestionsAreRefusedAndCDTextAnswers) {
  auto probe = std::make_shared<jobtest::Probe>();
  // The job is started on E:, yet the questions to D: below are refused as well.
  ASSERT_EQ(enginejobs::StartTaskJob(Engine(), enginejobs::UntilAborted(probe),
                                     NewSDK::DeviceChoice::Name(u"E:")),
            VX_OK);
  probe->WaitUntilStarted();
  TMediumInfoData info;
  EXPECT_EQ(GetMediumInformation(0, &info), VX_BUSY_BURNING);
  TTrackInfoData track;
  EXPECT_EQ(DAGetTrackInformation(u"D:", 1, &track), VX_BUSY_BURNING);
  vx_char isrc[12];
  EXPECT_EQ(GetTrackISRC(0, 1, isrc), VX_BUSY_BURNING);
  int32_t count = 0;
  EXPECT_EQ(GetTrackIndexes(0, 1, nullptr, &count), VX_BUSY_BURNING);
  vx_char id[9];
  EXPECT_EQ(DAGetMediumFreedbId(u"D:", id), VX_BUSY_BURNING);
  EXPECT_EQ(EnableImageDevice(1), VX_BUSY_BURNING);

  int32_t handle = -1;
  EXPECT_EQ(ReadCDText(0, &handle), VX_OK);
  // Track 0 stands for the album as a whole.
  EXPECT_EQ(TrackText(handle, 0, VX_CD_TEXT_TITLE), kAlbum);
  EXPECT_EQ(CloseCDTextHandle(handle), VX_OK);
  EXPECT_EQ(Abort(), VX_OK);
  // Nothing waits in between, so the abort must have reached the task when Abort returns.
  EXPECT_TRUE(probe->IsAborted());
}

}  // namespace
