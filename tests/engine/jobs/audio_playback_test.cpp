/*
 * Plays short generated files through gBassLib into a captured raw file and judges playback by
 * that file's contents and growth. Each SoundConfig must exist before PlayFile and outlive the
 * playback that uses it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "audio_fixture.h"
#include "audio_output.h"
#include "jobs/audio_decoder.h"

namespace {

using namespace audiotest;

KWideString Host(const fs::path& path) { return KWideString::FromHost(path.string()); }

TEST(AudioFilePlayback, PlaysTheFileOverAndOverUntilStopped) {
  Scratch scratch;
  const fs::path file = scratch / "a.flac";
  MakeAudio(file, 0.2, "-ac 2 -c:a flac");
  // 0.2 s of CD audio is 35280 bytes, so the loop below waits for 74656: two passes and 4096 bytes
  // of a third. It has no time limit.
  const auto pcm = DecodedByFfmpeg(file);
  const fs::path capture = scratch / "played.raw";
  SoundConfig sound(scratch.path(), capture);
  ASSERT_TRUE(gBassLib::PlayFile(Host(file)));
  // The capture grows past two passes of the file: it repeats.
  while (fs::exists(capture) ? fs::file_size(capture) < 2 * pcm.size() + 4096 : true)
    std::this_thread::yield();
  gBassLib::StopPlayback();
  const auto played = ReadBytes(capture);
  ASSERT_GE(played.size(), 2 * pcm.size());
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), played.begin()));
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), played.begin() + static_cast<long>(pcm.size())));
  // Stopped: nothing more is played.
  const auto size = fs::file_size(capture);
  // A second stop must be harmless and add nothing to the capture.
  gBassLib::StopPlayback();
  EXPECT_EQ(fs::file_size(capture), size);
}

TEST(AudioFilePlayback, AskingForALengthEndsThePlayback) {
  Scratch scratch;
  const fs::path file = scratch / "a.wav";
  MakeAudio(file, 0.2, "-ac 2 -c:a pcm_s16le");
  const fs::path capture = scratch / "played.raw";
  SoundConfig sound(scratch.path(), capture);
  ASSERT_TRUE(gBassLib::PlayFile(Host(file)));
  // Starting from -1 shows that the call really stored the 0, which is 0.2 s cut to whole seconds.
  int64_t seconds = -1;
  ASSERT_TRUE(gBassLib::GetFileLength(Host(file), seconds));
  EXPECT_EQ(seconds, 0);
  const auto size = fs::exists(capture) ? fs::file_size(capture) : 0;
  // A playback still running would enlarge the capture during this pause, since the null output
  // takes data without waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fs::exists(capture) ? fs::file_size(capture) : 0, size);
}

TEST(AudioFilePlayback, FailsAtOnceWithoutASoundDeviceOrWithoutAudio) {
  Scratch scratch;
  const fs::path file = scratch / "a.wav";
  MakeAudio(file, 0.2, "-ac 2 -c:a pcm_s16le");
  {
    // The inner scope restores the previous configuration before the working one is set up.
    SoundConfig none(scratch.path());
    EXPECT_FALSE(gBassLib::PlayFile(Host(file)));
  }
  SoundConfig sound(scratch.path(), scratch / "played.raw");
  EXPECT_FALSE(gBassLib::PlayFile(Host(scratch / "missing.wav")));
  gBassLib::StopPlayback();  // nothing plays: no harm
}

}  // namespace
