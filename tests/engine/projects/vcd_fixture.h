/*
 * Runs a video CD project through one analysis at a time. A test calls Make, then Add, which
 * starts the analysis, polls until it ends and has the queued events delivered. The callback set
 * in SetUp appends to `done`, where Add finds its result as the last element. Make replaces the
 * project but keeps `done`, so a test that counts events across projects clears it first.
 */
#pragma once
// Video CD compilations for tests: clips that ffmpeg (run as a black box) makes once per
// process, and a project whose analyses are waited for and whose VideoScanDone events are
// gathered.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../jobs/audio_fixture.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "platform/text.h"
#include "projects/vcd_project.h"

namespace vcdtest {

namespace fs = std::filesystem;
using audiotest::Capture;
using audiotest::Quoted;
using Projects::VCDProjectBase;

inline std::string U8(std::u16string_view text) { return platform::text::Utf16ToUtf8(text); }

// Clips made once for every test: three seconds each.
class Clips {
 public:
  static Clips& Get() {
    static Clips clips;
    return clips;
  }
  fs::path Make(const std::string& name, const std::string& size, const std::string& rate,
                const std::string& target, double seconds = 3) {
    const fs::path path = scratch_ / (name + ".mpg");
    // The name alone decides whether a clip is reused, so every combination of size, rate, target
    // and length needs its own.
    if (fs::exists(path)) return path;
    const std::string d = std::to_string(seconds);
    EXPECT_TRUE(Capture("ffmpeg -v error -y -f lavfi -i testsrc=duration=" + d + ":size=" + size +
                        ":rate=" + rate + " -f lavfi -i sine=duration=" + d + " -target " + target +
                        " -aspect 4:3 " + Quoted(path)));
    return path;
  }
  fs::path Vcd() { return Make("pal-vcd", "352x288", "25", "pal-vcd"); }
  fs::path Svcd() { return Make("ntsc-svcd", "480x480", "30000/1001", "ntsc-svcd"); }

 private:
  audiotest::Scratch scratch_;
};

struct ScanDone {
  std::string file;
  int32_t code;
  // 0 for a clip that suits the project; the tests expect 1 for one of the other kind.
  uint8_t usable;
  int32_t width, seconds;
};

class VCDTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callbacks.Set<&CallBacks::Registrations::videoScanDone>(
        +[](const vx_char* file, const vx_char*, int32_t code, const void* format, void* user) {
          const auto* bytes = static_cast<const uint8_t*>(format);
          ScanDone scan{U8(file), code, bytes[0], 0, 0};
          // The record is read by byte offset: width at 1 to 4, seconds at 25 to 28. Neither
          // offset is a multiple of four, hence memcpy instead of a cast pointer.
          std::memcpy(&scan.width, bytes + 1, 4);
          std::memcpy(&scan.seconds, bytes + 25, 4);
          static_cast<VCDTest*>(user)->done.push_back(scan);
        },
        this);
  }
  void Make(bool svcd) {
    project = Projects::CreateVCDProject(svcd, callbacks);
    ASSERT_EQ(project->SetDefaultOptions(), VX_OK);
  }
  void Wait() {
    // Gives up after 60000 sleeps of 1 ms, a minute or slightly more.
    for (int i = 0; i < 60000 && project->IsAnalysing(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(project->IsAnalysing());
    // Joins the thread, which has posted its VideoScanDone by then.
    EXPECT_EQ(project->StopMpegAction(), VX_NOT_ALLOWED);
    callbacks.DeliverPass();
  }
  // Adds and waits for the analysis; the code that VideoScanDone gave.
  int32_t Add(const fs::path& file, bool still = false) {
    // A sequence is added at the root, and the project itself places it in MpegFolder.
    FileSys::Directory& folder = still ? *project->SegmentFolder() : project->GetRoot();
    const int32_t started =
        project->AddFile(folder, KWideString::FromHost(file.string()), KWideString(), 0);
    if (started != VX_OK) return started;
    Wait();
    return done.empty() ? -1 : done.back().code;
  }
  std::vector<std::string> Names(const FileSys::Directory& folder) const {
    std::vector<std::string> names;
    for (const auto& child : folder.Children()) names.push_back(U8(child->GetName().str()));
    return names;
  }
  // `set` is a plain function pointer, so a lambda passed here cannot capture; a varying value has
  // to come from a static.
  void SetOption(void (*set)(PravikProjectOptions&)) {
    PravikProjectOptions options = Projects::UnchangedOptions();
    set(options);
    project->SetOptions(options);
  }

  KLogger log;
  CallBacks callbacks{log};
  // Declared after `log` and `callbacks`, so it is destroyed before them.
  std::unique_ptr<VCDProjectBase> project;
  std::vector<ScanDone> done;
  audiotest::Scratch scratch;
};

}  // namespace vcdtest
