// The kernel's device change watch against a real kernel's drives: a drive announced by the
// kernel is heard by every watch, and no more once the watch has ended.
#include "platform/device_events.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using platform::devices::Change;
using platform::devices::DeviceChange;

// Asks the kernel to announce the drive `name` once more, as it did when it found it; false
// when it has no such drive.
bool AnnounceAgain(const std::string& name) {
  std::ofstream trigger("/sys/block/" + name + "/uevent");
  trigger << "add";
  trigger.flush();
  return trigger.good();
}

TEST(KernelDeviceEvents, ADriveTheKernelAnnouncesIsHeardByEveryWatch) {
  std::mutex lock;
  std::condition_variable heard;
  std::vector<std::string> changes[2];  // guarded by lock
  const auto recorder = [&](int watch) {
    return [&, watch](const DeviceChange& change) {
      std::lock_guard guard(lock);
      if (change.change == Change::Added) changes[watch].push_back(change.name);
      heard.notify_all();
    };
  };
  platform::devices::DeviceEventSource& kernel = platform::devices::GetDeviceEventSource();
  std::string error;
  auto first = kernel.Watch(recorder(0), &error);
  ASSERT_TRUE(first) << error;
  auto second = kernel.Watch(recorder(1), &error);
  ASSERT_TRUE(second) << error;

  ASSERT_TRUE(AnnounceAgain("sr1"));
  {
    std::unique_lock guard(lock);
    heard.wait(guard, [&] { return !changes[0].empty() && !changes[1].empty(); });
  }
  second.reset();
  ASSERT_TRUE(AnnounceAgain("sr0"));
  {
    std::unique_lock guard(lock);
    heard.wait(guard, [&] { return changes[0].size() == 2; });
  }
  first.reset();
  std::lock_guard guard(lock);
  EXPECT_EQ(changes[0], (std::vector<std::string>{"sr1", "sr0"}));
  EXPECT_EQ(changes[1], (std::vector<std::string>{"sr1"}));
}

}  // namespace
