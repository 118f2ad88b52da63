// The device manager's polling thread beside jobs and callers: it leaves alone the drives that a
// job holds, ends at once when the engine goes, finds a Mount Rainier CD, and a job that holds
// drives is aborted while other threads call the device exports.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <latch>
#include <map>
#include <mutex>
#include <thread>

#include "api/device_manager.h"
#include "api/pravik.h"
#include "burn_helpers.h"
#include "devices/sg_driver.h"
#include "engine_jobs.h"
#include "platform/clock.h"
#include "platform/scsi.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using NewSDK::DeviceManager;
using simdrives::SimulatedDrives;

// Counts the commands each drive receives, and lets a test wait for them.
class CommandCounts {
 public:
  void Add(const std::string& drive) {
    std::lock_guard guard(lock_);
    ++counts_[drive];
    changed_.notify_all();
  }
  int Of(const std::string& drive) {
    std::lock_guard guard(lock_);
    return counts_[drive];
  }
  void WaitFor(const std::string& drive, int count) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return counts_[drive] >= count; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, int> counts_;
};

class CountingDevice final : public platform::scsi::Device {
 public:
  CountingDevice(std::unique_ptr<platform::scsi::Device> inner, CommandCounts& counts)
      : inner_(std::move(inner)), counts_(counts) {}
  platform::scsi::Reply Execute(const platform::scsi::Command& command) override {
    counts_.Add(inner_->Info().path);
    return inner_->Execute(command);
  }
  bool LockExclusive() override { return inner_->LockExclusive(); }
  void UnlockExclusive() override { inner_->UnlockExclusive(); }
  const platform::scsi::DriveInfo& Info() const override { return inner_->Info(); }

 private:
  std::unique_ptr<platform::scsi::Device> inner_;
  CommandCounts& counts_;
};

// A device manager over the simulated drives, every command counted.
std::unique_ptr<DeviceManager> CountingManager(const SimulatedDrives& drives,
                                               CommandCounts& counts) {
  DrvLib::DriveAccess access{
      [folder = drives.path()] { return platform::scsi::ListSimulatedDrives(folder); },
      [&counts](const platform::scsi::DriveInfo& drive) -> std::unique_ptr<platform::scsi::Device> {
        auto device = platform::scsi::Open(drive);
        if (!device) return nullptr;
        return std::make_unique<CountingDevice>(std::move(device), counts);
      }};
  NewSDK::DriverFactories factories;
  factories.system = [access] { return DrvLib::SGDriver::Create(KLogger::Instance(), access); };
  return std::make_unique<DeviceManager>(KLogger::Instance(), std::move(factories));
}

// A clock at which time never passes: a timed wait ends only when it is woken, and a sleep
// never ends. Whatever the engine waits for at shutdown must wake it.
class FrozenClock final : public platform::Clock {
 public:
  platform::TimePoint Now() override { return {}; }
  void SleepFor(platform::Duration) override { std::promise<void>().get_future().wait(); }
  bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 platform::TimePoint, const std::function<bool()>& done) override {
    cv.wait(lock, done);
    return true;
  }
};

TEST(DevicePolling, LeavesAloneTheDrivesThatAJobHolds) {
  platform::FakeClock clock;  // polls follow each other at once
  platform::ScopedClock scoped(clock);
  SimulatedDrives drives;
  const std::string cd = drives.AddDisc("a", "cd-r");
  const std::string dvd = drives.AddDisc("b", "dvd+r");
  CommandCounts counts;
  const auto manager = CountingManager(drives, counts);
  ASSERT_EQ(manager->SelectInterface(VX_ASPI_INTERNAL), VX_OK);

  auto hold = manager->Hold({1});  // the CD drive
  manager->Init(false, nullptr);
  const int cdCommands = counts.Of(cd);
  for (int pass = 1; pass <= 3; ++pass) counts.WaitFor(dvd, counts.Of(dvd) + 1);
  EXPECT_EQ(counts.Of(cd), cdCommands);
  EXPECT_TRUE(manager->DrivesWithCD().empty());

  hold = {};
  // Every pass polls the CD drive first: once the DVD drive is polled after the CD drive, the
  // CD drive's poll is complete.
  counts.WaitFor(cd, cdCommands + 1);
  counts.WaitFor(dvd, counts.Of(dvd) + 1);
  EXPECT_EQ(manager->DrivesWithCD(), std::set<size_t>{0});
}

TEST(DevicePolling, EndsAtOnceWhenTheManagerGoes) {
  FrozenClock clock;
  platform::ScopedClock scoped(clock);
  SimulatedDrives drives;
  const std::string cd = drives.AddDisc("a", "cd-r");
  CommandCounts counts;
  auto manager = CountingManager(drives, counts);
  ASSERT_EQ(manager->SelectInterface(VX_ASPI_INTERNAL), VX_OK);
  // Counted before the poller starts: its one pass may be over before the test looks again.
  const int before = counts.Of(cd);
  manager->Init(false, nullptr);
  counts.WaitFor(cd, before + 1);
  // The poller now waits for a second that never comes; only the stop request ends its wait.
  manager.reset();
}

TEST(DevicePolling, EndsAtOnceWhenTheEngineGoes) {
  FrozenClock clock;
  platform::ScopedClock scoped(clock);
  SimulatedDrives drives;
  drives.AddDisc("a", "cd-r");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_EQ(DeInitialize(), VX_OK);
}

NewSDK::Pravik& Engine() { return *NewSDK::GetEngineInstance(); }

TEST(DeviceJobs, AJobHoldingDrivesIsAbortedWhileCallersAreRefused) {
  SimulatedDrives drives;
  drives.AddDisc("a", "cd-r");
  drives.AddDisc("b", "dvd+rw");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  ASSERT_EQ(AddBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(Abort(), VX_NOT_ALLOWED);

  // The job runs on the first burn device and holds both.
  enginejobs::JobEnds ends;
  auto probe = std::make_shared<jobtest::Probe>();
  const auto both = NewSDK::DeviceChoice::Index(-1);
  ASSERT_EQ(enginejobs::StartTaskJob(Engine(), enginejobs::UntilAborted(probe),
                                     NewSDK::DeviceChoice::Index(0), &both),
            VX_OK);
  probe->WaitUntilStarted();

  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t) {
    callers.emplace_back([] {
      for (int i = 0; i < 50; ++i) {
        uint8_t ready = 0;
        EXPECT_EQ(IsDeviceReady(0, &ready), VX_BUSY_BURNING);
        EXPECT_EQ(ready, 255);
        TMediumInfoData info;
        EXPECT_EQ(DAGetMediumInformation(u"E:", &info), VX_BUSY_BURNING);
        EXPECT_EQ(EnableMCNDisabling(1), VX_BUSY_BURNING);
        EXPECT_EQ(SetBurnDevice(u"D:"), VX_BUSY_BURNING);
        // Questions that change nothing are answered during a job.
        TDeviceList list;
        int32_t count = 0;
        EXPECT_EQ(GetBurnDevices(&list, &count), VX_OK);
        EXPECT_EQ(count, 2);
        int32_t kind = -1;
        EXPECT_EQ(GetASPI(&kind), VX_OK);
      }
    });
  }
  for (auto& caller : callers) caller.join();

  EXPECT_EQ(Abort(), VX_OK);
  ends.WaitFor(1);
  EXPECT_EQ(Abort(), VX_NOT_ALLOWED);
  uint8_t ready = 0;
  EXPECT_EQ(IsDeviceReady(0, &ready), VX_OK);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(DeInitialize(), VX_OK);
}

// Waits until the polling thread has found the first drive's CD to be Mount Rainier; false
// when a minute has passed without it (the poll repeats every second).
bool WaitForMountRainier() {
  for (int wait = 0; wait < 12000; ++wait) {
    if (Engine().Devices().MountRainierDrives().contains(0)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A data disc on a Mount Rainier CD-RW, and the same disc as an image file: once the poll has
// seen the drive's disc, both read back through the exports as the tree that was placed there,
// its large file across the spare areas between the disc's packets.
TEST(DevicePolling, AMountRainierDiscReadsBackAsItWasPlaced) {
  using namespace burntest;
  const fs::path scratch = ScratchFolder("mount-rainier");
  Tree tree = {{"a.txt", std::string("on a Mount Rainier disc")},
               {"sub/large.bin", Bytes(12'000'000, 7)}};
  tree["sub"] = std::nullopt;
  WriteTree(scratch / "tree", tree);
  SimulatedDrives drives;
  const fs::path drive =
      drives.Add("a",
                 "[disc]\ntype = cd-rw\nformat = mount-rainier\ncapacity = 20000\n"
                 "image = disc.iso\n");
  Shell("genisoimage -R -J -o '" + (drive / "disc.iso").string() + "' '" +
        (scratch / "tree").string() + "'");

  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  JobEvents events;
  events.Register();
  ASSERT_TRUE(WaitForMountRainier());
  ExpectLastSessionImports(tree, scratch / "from-drive", events);

  // The drive's disc, every one of its blocks, as the image file read as a disc.
  const fs::path image = scratch / "medium.iso";
  ASSERT_EQ(DeInitialize(), VX_OK);
  fs::copy_file(drive / "user.img", image);
  fs::resize_file(image, uintmax_t{20000} * 2048);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 1), VX_OK);
  events.Register();
  ASSERT_EQ(SetImageFilePath(U16(image.string()).c_str()), VX_OK);
  ASSERT_EQ(SetReadDevice(u">"), VX_OK);
  ExpectLastSessionImports(tree, scratch / "from-image", events);
  EXPECT_EQ(DeInitialize(), VX_OK);
  fs::remove_all(scratch);
}

}  // namespace
