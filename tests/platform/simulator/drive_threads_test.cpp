// Several drives at once, and two devices of one drive used from two threads.
#include <thread>

#include "fixture.h"

namespace simtest {
namespace {

constexpr int kRounds = 40;

TEST(DriveThreads, TwoDevicesOfOneDriveSeeOneDisc) {
  DriveFolder folder("[disc]\ntype = dvd-ram\n");
  auto a = folder.Open();
  auto b = folder.Open();
  // Each thread writes its own half and keeps asking for the disc's state in between.
  const auto work = [](platform::scsi::Device& device, int64_t base) {
    Mmc mmc(device);
    for (int i = 0; i < kRounds; ++i) {
      EXPECT_TRUE(mmc.Write(base + i * 16, 16, Pattern(base + i * 16, 16)).good());
      EXPECT_TRUE(mmc.TestUnitReady().good());
      EXPECT_EQ(mmc.ReadDiscInfo().discStatus, 3);
    }
  };
  std::thread first(work, std::ref(*a), 0);
  std::thread second(work, std::ref(*b), 100'000);
  first.join();
  second.join();
  Mmc fromA(*a), fromB(*b);
  EXPECT_EQ(fromA.Read(100'000, 16).data, Pattern(100'000, 16));
  EXPECT_EQ(fromB.Read(0, 16).data, Pattern(0, 16));
}

TEST(DriveThreads, DrivesBurnSideBySide) {
  DriveFolder one("[disc]\ntype = dvd+r\n", "one");
  DriveFolder two("[disc]\ntype = bd-r\n", "two");
  const auto burn = [](const DriveFolder& folder) {
    auto device = folder.Open();
    Mmc mmc(*device);
    for (int i = 0; i < kRounds; ++i)
      EXPECT_TRUE(mmc.Write(i * 32, 32, Pattern(i * 32, 32)).good());
    EXPECT_TRUE(mmc.Close(2, 0).good());
    EXPECT_EQ(mmc.ReadToc().back().address, static_cast<uint32_t>(kRounds * 32));
  };
  std::thread first(burn, std::cref(one));
  std::thread second(burn, std::cref(two));
  first.join();
  second.join();
}

}  // namespace
}  // namespace simtest
