// An ISO image burned through the C interface onto the guest's DVD+R recorder (/dev/sr1, see
// guest_drives.h), then read back sector by sector straight through the SCSI transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "../guest_drives.h"
#include "platform/scsi.h"
#include "vxdata.h"

namespace {

using guest::kSector;

// Burns an image file with BurnISO and compares the disc with it, once for each ASPI setting. Two
// callbacks and the test share one JobEnd under its lock: the burn callback stores the result
// text, the job callback sets jobDone and wakes the waiting test. The library is shut down before
// the transport opens the recorder for the read-back.
struct JobEnd {
  std::mutex lock;
  std::condition_variable done;
  bool burnDone = false;
  bool jobDone = false;
  std::u16string text;
};

// Every option at its leave-unchanged marker.
PravikProjectOptions Unchanged() {
  // Filling with 0xFF turns integer fields into -1. Each text then gets eight units: the seven of
  // BS_NDEF and the terminating null, without which the fill would run on behind the marker.
  PravikProjectOptions options;
  std::memset(&options, 0xFF, sizeof options);
  const std::u16string marker = u"BS_NDEF";
  std::copy(marker.begin(), marker.end() + 1, options.VolumeLabel);
  std::copy(marker.begin(), marker.end() + 1, options.BootImage);
  return options;
}

// Through the system's own access, and through the ASPI layer.
class KernelBurn : public ::testing::TestWithParam<int32_t> {};

TEST_P(KernelBurn, AnISOBurnedOnTheDvdPlusRRecorderEqualsItsSource) {
  ASSERT_EQ(std::getenv("QUILLMERE_DRIVES"), nullptr) << "simulated drives would hide the guest's";
  const auto image = guest::TestDisc();
  ASSERT_FALSE(image.empty());
  const std::string path = std::getenv("QUILLMERE_TEST_DISC");

  ASSERT_EQ(Initialize(GetParam(), 0), VX_OK);
  int32_t kind = -1;
  ASSERT_EQ(GetASPI(&kind), VX_OK);
  ASSERT_EQ(kind, GetParam());
  JobEnd end;
  // The plus sign turns the captureless lambda into a plain function pointer, so its state has to
  // come through the user pointer. That is &end, which must live until the job is over.
  SetBurnDoneEventCallback(
      +[](const vx_char* text, void* user) {
        auto& e = *static_cast<JobEnd*>(user);
        std::lock_guard guard(e.lock);
        e.burnDone = true;
        // A null text is stored as an empty one and so counts as success below.
        e.text = text ? text : u"";
      },
      &end);
  SetJobDoneEventCallback(
      +[](void* user) {
        auto& e = *static_cast<JobEnd*>(user);
        std::lock_guard guard(e.lock);
        e.jobDone = true;
        e.done.notify_all();
      },
      &end);
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);

  PravikProjectOptions options = Unchanged();
  options.WriteMethod = VX_WRITE_METHOD_TAO;
  // The COMPLETE status expected after the burn rests on this.
  options.Finalize = 1;
  options.TestBurn = 0;
  options.VerifyAfterBurn = 0;
  // The disc has to stay loaded for the medium query and the read-back.
  options.EjectAfterBurn = 0;
  const std::u16string source(path.begin(), path.end());
  ASSERT_EQ(BurnISO(source.c_str(), &options), VX_OK);
  {
    std::unique_lock guard(end.lock);
    // The predicate covers a job that ended before the wait began, as well as spurious wakeups.
    end.done.wait(guard, [&] { return end.jobDone; });
    EXPECT_TRUE(end.burnDone);
    EXPECT_EQ(end.text, u"") << "the burn reported a failure";
  }

  TMediumInfoData medium{};
  ASSERT_EQ(GetMediumInformation(-1, &medium), VX_OK);
  // The unary plus hands the macro a promoted copy instead of a reference to the field.
  EXPECT_EQ(+medium.MediumStatus, VX_MEDIUM_STATUS_COMPLETE);
  EXPECT_GE(static_cast<uint64_t>(medium.MediumUsedSize), image.size() / kSector);
  EXPECT_EQ(DeInitialize(), VX_OK);

  // The recorder as the kernel gives it: every sector of the image, as it was.
  const auto drives = platform::scsi::ListDrives();
  ASSERT_EQ(drives.size(), 2u);
  std::string error;
  const auto recorder = platform::scsi::Open(drives[1], &error);
  ASSERT_TRUE(recorder) << error;
  constexpr uint32_t kRun = 32;  // 64 KiB a command
  const auto sectors = static_cast<uint32_t>(image.size() / kSector);
  std::vector<uint8_t> run(kRun * kSector);
  for (uint32_t lba = 0; lba < sectors; lba += kRun) {
    // The last run may be shorter: 100 sectors are read as 32, 32, 32 and 4.
    const uint32_t count = std::min(kRun, sectors - lba);
    const std::span<uint8_t> data(run.data(), count * kSector);
    const auto reply = guest::Read10(*recorder, lba, data);
    ASSERT_TRUE(reply.Good()) << "sector " << lba << ": " << guest::Describe(reply);
    ASSERT_TRUE(std::equal(data.begin(), data.end(), image.begin() + lba * kSector))
        << "sectors from " << lba << " differ";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, KernelBurn,
                         ::testing::Values(int32_t{VX_ASPI_INTERNAL}, int32_t{VX_ASPI_WINASPI}));

}  // namespace
