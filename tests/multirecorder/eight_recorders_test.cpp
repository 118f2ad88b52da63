// Eight recorders burning at once, as the multi-recorder tool runs them, and a Cancel of all
// eight at one moment of their burns: while each caller waits for its cache, while the discs
// are being written, and while the drives answer busy and the writers retry. Every burner
// ends once, failed and idle. With the other tests of the burning stack these run under the
// address and thread sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "burn_fixture.h"
#include "multirecorder/image_writer.h"

namespace multirecorder {
namespace {

using namespace std::chrono_literals;

constexpr size_t kRecorders = 8;

// Holds the threads that arrive until `count` have, then lets the last one act for all.
class Gathering {
 public:
  explicit Gathering(size_t count) : count_(count) {}
  void Arrive(const std::function<void()>& whenAll) {
    std::unique_lock lock(mutex_);
    if (++arrived_ == count_) {
      whenAll();
      all_.notify_all();
      return;
    }
    // A guard against a burner that never gets here: the test then fails on its ends.
    all_.wait_for(lock, 120s, [&] { return arrived_ >= count_; });
  }

 private:
  const size_t count_;
  std::mutex mutex_;
  std::condition_variable all_;
  size_t arrived_ = 0;
};

enum class Moment { WhileTheCacheFills, WhileWriting, DuringRetries };

// The burner whose BurnISOImage this thread runs.
thread_local RecorderBurner* tCaller = nullptr;

class EightCancelled : public testing::BurnFixture, public ::testing::WithParamInterface<Moment> {};

TEST_P(EightCancelled, EveryBurnerEndsOnceAsAFailure) {
  const Moment moment = GetParam();
  // The drives' own delays are real ones: each WRITE takes 20 ms, so the writing lasts.
  const char* faults = moment == Moment::WhileWriting    ? "[speed]\nwrite_delay_ms = 20\n"
                       : moment == Moment::DuringRetries ? "[faults]\nbusy = 100000000\n"
                                                         : "";
  std::vector<std::filesystem::path> folders;
  for (size_t i = 0; i < kRecorders; ++i) folders.push_back(AddDrive("dvd+r"));
  // Larger than the 2 MiB cache, and some seconds of writing.
  const auto image = MakeImage(4 << 20);
  Slots slots(kRecorders);
  Fill(slots);
  for (const auto& folder : folders) Reconfigure(folder, "dvd+r", faults);

  Gathering gathering(kRecorders);
  std::vector<std::thread> cancellers;
  const auto cancelAll = [&] {
    for (auto& burner : slots.burners) {
      cancellers.emplace_back([b = burner.get()] { b->AbortOperation(); });
    }
  };
  if (moment == Moment::WhileTheCacheFills) {
    // Each caller's first wait is for its cache. It holds the queue's lock there, so the
    // Cancel runs beside it, and has marked the burner before the caller goes on.
    hooked_.onWait = [&] {
      RecorderBurner* const burner = std::exchange(tCaller, nullptr);
      if (!burner) return;
      gathering.Arrive(cancelAll);
      while (burner->ErrorNumber() != ErrorNumber::Aborted) std::this_thread::yield();
    };
  } else if (moment == Moment::DuringRetries) {
    // Each writer's tenth retry: all eight are retrying when the Cancel comes.
    hooked_.onSleep = [&](platform::Duration d) {
      thread_local int retries = 0;
      if (d == kWriteRetryDelay && ++retries == 10) gathering.Arrive(cancelAll);
    };
  }

  std::vector<BurnStart> starts(kRecorders);
  {
    std::vector<std::jthread> workers;
    for (size_t i = 0; i < kRecorders; ++i) {
      workers.emplace_back([&, i] {
        tCaller = slots.burners[i].get();
        starts[i] = tCaller->BurnISOImage(image);
        tCaller = nullptr;
      });
    }
  }
  if (moment == Moment::WhileWriting) {
    const auto writing = [&] {
      for (const auto& burner : slots.burners) {
        if (burner->BlocksWritten() == 0) return false;
      }
      return true;
    };
    while (!writing()) std::this_thread::sleep_for(1ms);
    cancelAll();
  }

  for (size_t i = 0; i < kRecorders; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(slots.ends[i].WaitFailed());
    EXPECT_EQ(slots.burners[i]->ErrorNumber(), ErrorNumber::Aborted);
    const uint32_t written = slots.burners[i]->BlocksWritten();
    switch (moment) {
      case Moment::WhileTheCacheFills:
        EXPECT_EQ(starts[i], BurnStart::AbortedBeforeWriting);
        EXPECT_EQ(written, 0u);
        break;
      case Moment::WhileWriting:
        EXPECT_EQ(starts[i], BurnStart::Started);
        EXPECT_GT(written, 0u);
        EXPECT_LT(written, slots.burners[i]->ImageSize());
        break;
      case Moment::DuringRetries:
        EXPECT_EQ(starts[i], BurnStart::Started);
        EXPECT_EQ(written, 0u);
        break;
    }
  }
  for (auto& canceller : cancellers) canceller.join();
  ExpectEnds(slots, std::vector<bool>(kRecorders, true), std::vector<std::string>(kRecorders));
  // Nothing reached a disc that was never written.
  if (moment != Moment::WhileWriting) {
    for (const auto& folder : folders) {
      const auto recorded = testing::ReadBytes(folder / "user.img");
      EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](uint8_t b) { return b == 0; }))
          << folder;
    }
  }
}

const char* NameOf(Moment moment) {
  switch (moment) {
    case Moment::WhileTheCacheFills:
      return "WhileTheCacheFills";
    case Moment::WhileWriting:
      return "WhileWriting";
    case Moment::DuringRetries:
      return "DuringRetries";
  }
  return "";
}
void PrintTo(Moment moment, std::ostream* out) { *out << NameOf(moment); }

INSTANTIATE_TEST_SUITE_P(AtEachMoment, EightCancelled,
                         ::testing::Values(Moment::WhileTheCacheFills, Moment::WhileWriting,
                                           Moment::DuringRetries),
                         [](const auto& moment) { return std::string(NameOf(moment.param)); });

}  // namespace
}  // namespace multirecorder
