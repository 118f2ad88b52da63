#pragma once
// Burns and erases on simulated recorders: images made by a program we did not write, burners
// that report their ends, and a clock whose hooks let a test act at a chosen sleep or wait of
// the burner (a Cancel during the retries, a file changed while the burn runs), on the thread
// that sleeps. The drives themselves live in their module, on the system's clock: their
// operations are kept instant.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "multirecorder/burner.h"
#include "platform/clock.h"
#include "simulated_recorders.h"
#include "support/scratch.h"

namespace multirecorder::testing {

// The fake clock, with a hook that sees each sleep before the time moves on.
class HookedClock final : public platform::Clock {
 public:
  platform::TimePoint Now() override { return fake_.Now(); }
  void SleepFor(platform::Duration d) override {
    if (onSleep) onSleep(d);
    fake_.SleepFor(d);
  }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 platform::TimePoint deadline, const std::function<bool()>& done) override {
    if (onWait) onWait();
    return fake_.WaitUntil(cv, lock, deadline, done);
  }
  // A pause is a sleep to the hooks; they run without its lock, so that they may stop the job.
  bool SleepUnless(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                   platform::Duration d, const std::function<bool()>& wake) override {
    if (wake()) return true;
    if (onSleep) {
      lock.unlock();
      onSleep(d);
      lock.lock();
    }
    return fake_.WaitUntil(cv, lock, fake_.Now() + d, wake);
  }
  bool PollUntil(platform::TimePoint deadline,
                 const std::function<bool(platform::Duration)>& poll) override {
    return fake_.PollUntil(deadline, poll);
  }

  // Set before any burner runs; called on whichever thread sleeps (or pauses), or waits on a
  // condition (holding the lock of what it waits for: the packet queue's, for a burner).
  std::function<void(platform::Duration)> onSleep;
  std::function<void()> onWait;

 private:
  platform::FakeClock fake_;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Whether this process holds the file at `path` open.
inline bool HeldOpen(const std::filesystem::path& path) {
  const auto target = std::filesystem::canonical(path);
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const auto link = std::filesystem::read_symlink(fd.path(), error);
    if (!error && link == target) return true;
  }
  return false;
}

// Bytes that differ from block to block, so that a block written at the wrong place shows.
inline std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// The ends one burner reported.
struct Ends {
  void Add(bool failed, ComponentStatus status) {
    std::lock_guard lock(mutex);
    failures.push_back(failed);
    statuses.push_back(status);
    changed.notify_all();
  }
  // Waits for the first end; the burner's ends come on its threads.
  bool WaitFailed() { return WaitFor(1).front(); }
  // Waits for `count` ends, and gives them all. A burner that never ends is a failure, found
  // after minutes of the system's time (the burner runs on the fake clock): the test program
  // stops there, as nothing of the burner could be let go.
  std::vector<bool> WaitFor(size_t count) {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, kHangGuard, [&] { return failures.size() >= count; })) {
      ADD_FAILURE() << "no end of the burner's job within minutes";
      std::abort();
    }
    return failures;
  }
  static constexpr auto kHangGuard = std::chrono::minutes(5);
  size_t Count() {
    std::lock_guard lock(mutex);
    return failures.size();
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> failures;
  std::vector<ComponentStatus> statuses;  // the burner's status as each end came
};

class BurnFixture : public SimulatedRecorders {
 protected:
  void SetUp() override {
    // Images and their trees live apart from the drives' folder, whose sub-folders are drives.
    scratch_ = root_.parent_path() / (root_.filename().string() + "-images");
    testsupport::RemoveTree(scratch_);
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override { testsupport::RemoveTree(scratch_); }

  // Gives a drive new settings (drive.ini lines after the disc type), which it takes when it
  // is next opened: a burner selected before a fault was set meets the fault with its burn.
  static void Reconfigure(const std::filesystem::path& folder, const std::string& type,
                          const std::string& ini) {
    std::ofstream file(folder / "drive.ini");
    file << "[disc]\ntype = " << type << "\n" << ini;
    if (ini.find("[speed]") == std::string::npos) file << "[speed]\noperation_ms = 0\n";
  }

  // A burner on drive `index`, with a 2 MiB cache (32 packets) so that images of a few MiB
  // wait for room while they burn.
  // With `aspi`, the drives are reached through the ASPI module.
  std::unique_ptr<RecorderBurner> Burner(uint8_t index, Ends& ends, bool aspi = false) {
    auto burner = std::make_unique<RecorderBurner>();
    burner->SetCacheSize(2);
    EXPECT_TRUE(burner->InitializeASPI(aspi));
    EXPECT_TRUE(burner->SelectDevice(index)) << int{index};
    auto* raw = burner.get();
    burner->OnWriteDone = [&ends, raw](bool failed) { ends.Add(failed, raw->ComponentStatus()); };
    burner->OnEraseDone = burner->OnWriteDone;
    return burner;
  }

  // Burners on drives 0 to count - 1, side by side, each with its ends.
  struct Slots {
    explicit Slots(size_t count) : ends(count) {}
    std::vector<Ends> ends;
    std::vector<std::unique_ptr<RecorderBurner>> burners;
  };
  void Fill(Slots& slots, bool aspi = false) {
    for (uint8_t i = 0; i < slots.ends.size(); ++i)
      slots.burners.push_back(Burner(i, slots.ends[i], aspi));
  }
  // Waits for every burner's end and lets the burners go: each ended once, idle, and failed
  // where `fails` says (`names` tell the cases apart).
  static void ExpectEnds(Slots& slots, const std::vector<bool>& fails,
                         const std::vector<std::string>& names) {
    for (size_t i = 0; i < fails.size(); ++i)
      EXPECT_EQ(slots.ends[i].WaitFailed(), fails[i]) << names[i];
    slots.burners.clear();
    for (size_t i = 0; i < fails.size(); ++i) {
      EXPECT_EQ(slots.ends[i].Count(), 1u) << names[i];
      EXPECT_EQ(slots.ends[i].statuses.front(), ComponentStatus::Idle) << names[i];
    }
  }

  // An ISO 9660 image made by xorriso from a few files of `fileBytes` each, with `tail`
  // bytes after it, so that its size is no multiple of the block.
  std::filesystem::path MakeImage(size_t fileBytes = 1 << 20, size_t tail = 1000) {
    const auto tree = scratch_ / "tree";
    std::filesystem::create_directories(tree / "sub");
    for (uint32_t i = 0; i < 3; ++i) {
      const auto path = i == 2 ? tree / "sub" / "c.bin" : tree / (i ? "b.bin" : "a.bin");
      WriteBytes(path, Pattern(fileBytes + i * 777, i));
    }
    const auto image = scratch_ / "image.iso";
    Run("xorriso -as mkisofs -R -J -o '" + image.string() + "' '" + tree.string() + "'");
    auto bytes = ReadBytes(image);
    bytes.insert(bytes.end(), tail, 0x5A);
    WriteBytes(image, bytes);
    return image;
  }

  // Extracts `image` with an independent reader and compares every file with the tree the
  // image was made from.
  void ExpectReadable(const std::filesystem::path& image, const std::string& tool) {
    const auto out = scratch_ / ("out-" + tool);
    testsupport::RemoveTree(out);
    std::filesystem::create_directories(out);
    if (tool == "xorriso") {
      Run("xorriso -osirrox on -indev '" + image.string() + "' -extract / '" + out.string() + "'");
    } else {
      Run("7zz x -y -o'" + out.string() + "' '" + image.string() + "'");
    }
    for (const auto* name : {"a.bin", "b.bin", "sub/c.bin"}) {
      EXPECT_EQ(ReadBytes(out / name), ReadBytes(scratch_ / "tree" / name)) << tool << " " << name;
    }
  }

  // Whether the simulator's state shows a recorded track, and every track that holds data
  // closed in a closed session (an empty session may follow, open for the next one).
  static bool RecordedAndClosed(const std::filesystem::path& folder) {
    std::ifstream in(folder / "state");
    std::map<long long, bool> sessionClosed;
    std::vector<std::pair<long long, bool>> recordedTracks;  // session, closed
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string tag;
      words >> tag;
      long long number = 0, session = 0, start = 0, pregap = 0, recorded = 0, size = 0;
      int closed = 0;
      if (tag == "session") {
        words >> number >> closed;
        sessionClosed[number] = closed;
      } else if (tag == "track") {
        words >> number >> session >> start >> pregap >> recorded >> size >> closed;
        if (recorded > 0) recordedTracks.emplace_back(session, closed);
      }
    }
    return !recordedTracks.empty() &&
           std::all_of(recordedTracks.begin(), recordedTracks.end(),
                       [&](const auto& t) { return t.second && sessionClosed[t.first]; });
  }

  static void Run(const std::string& command) {
    ASSERT_EQ(std::system(("LC_ALL=C.UTF-8 " + command + " >/dev/null 2>&1").c_str()), 0)
        << command;
  }

  // Installed after the fixture's fake clock, so it is the one in force.
  HookedClock hooked_;
  platform::ScopedClock hookedInstalled_{hooked_};
  std::filesystem::path scratch_;
};

}  // namespace multirecorder::testing
