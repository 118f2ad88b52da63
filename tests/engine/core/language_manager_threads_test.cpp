// The language state is shared without the engine lock: lookups, changes and callbacks run
// on different threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/language_manager.h"
#include "core/texts.h"

namespace {

namespace fs = std::filesystem;

class LanguageThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("texts-threads-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  KWideString Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).u16string();
  }

  fs::path dir_;
  LanguageManager texts_;
};

// The first call blocks until the test releases it; later calls decline at once.
struct BlockingCallback {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;
  bool sawRelease = false;  // the wait ended by the release, not by its bound
  std::atomic<int> calls{0};

  static VxResult Run(int32_t, vx_char*, int32_t*, void* userData) {
    auto& self = *static_cast<BlockingCallback*>(userData);
    if (self.calls++ > 0) return VX_UNKNOWN_TEXT_ID;
    std::unique_lock hold(self.lock);
    self.entered = true;
    self.changed.notify_all();
    // Bounded, so that a lookup that wrongly waits for this callback fails instead of hanging.
    self.sawRelease =
        self.changed.wait_for(hold, std::chrono::seconds(60), [&] { return self.released; });
    return VX_UNKNOWN_TEXT_ID;
  }
};

TEST_F(LanguageThreads, NothingWaitsForACallbackOnAnotherThread) {
  BlockingCallback callback;
  texts_.SetGetTextEventCallback(BlockingCallback::Run, &callback);
  std::thread asker([&] { EXPECT_EQ(texts_.GetText(23), u"No medium"); });
  {
    std::unique_lock hold(callback.lock);
    callback.changed.wait(hold, [&] { return callback.entered; });
  }
  // While the callback is held on the other thread:
  EXPECT_EQ(texts_.GetText(2), u"A bad parameter has been passed in.");
  EXPECT_EQ(texts_.SetLanguage(u"L", Write("l", "[L]\nID_0002 = zwei\n")), VX_OK);
  EXPECT_EQ(texts_.GetText(2), u"zwei");
  texts_.Reset();
  texts_.SetGetTextEventCallback(BlockingCallback::Run, &callback);
  {
    std::lock_guard hold(callback.lock);
    callback.released = true;
  }
  callback.changed.notify_all();
  asker.join();
  EXPECT_TRUE(callback.sawRelease);
}

// Each registration's function checks that it gets its own user data.
struct Tagged {
  int tag;
  std::atomic<int>* mismatches;
};
template <int Tag>
VxResult TaggedCallback(int32_t, vx_char*, int32_t*, void* userData) {
  const auto& data = *static_cast<const Tagged*>(userData);
  if (data.tag != Tag) ++*data.mismatches;
  return VX_UNKNOWN_TEXT_ID;
}

TEST_F(LanguageThreads, LookupsSeeOneStateWhileItChanges) {
  const KWideString fileA = Write("a", "[L]\nID_0002 = two A\n");
  const KWideString fileB = Write("b", "[L]\nID_0002 = two B\n");
  std::atomic<int> mismatches{0};
  Tagged one{1, &mismatches}, two{2, &mismatches};
  const std::set<std::u16string> allowed = {u"two A", u"two B",
                                            u"A bad parameter has been passed in."};
  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        if (!allowed.contains(texts_.GetText(2).str())) ++unexpected;
        KWideString name, path;
        texts_.GetLanguage(name, path);
        if (!path.IsEmpty() && name != u"L") ++unexpected;
      }
    });
  }
  for (int round = 0; round < 300; ++round) {
    EXPECT_EQ(texts_.SetLanguage(u"L", round % 2 ? fileA : fileB), VX_OK);
    texts_.SetGetTextEventCallback(TaggedCallback<1>, &one);
    texts_.SetGetTextEventCallback(TaggedCallback<2>, &two);
    if (round % 3 == 0) texts_.Reset();
  }
  stop = true;
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
