// The multi-recorder burner over the kernel's SG_IO, two burners at once as the tool runs its
// slots: the guest's read-only CD-ROM drive (/dev/sr0, see guest_drives.h) fails at once, and
// the DVD+R recorder (/dev/sr1) takes an image whose size is no multiple of a block. The disc
// then reads back as the image padded with zeros, and the kernel mounts it with every file
// whole.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../guest_drives.h"
#include "multirecorder/burner.h"
#include "platform/scsi.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using guest::kSector;
using multirecorder::RecorderBurner;

// A burner that writes on for 5000 tries of 100 ms, or polls without an end, takes minutes;
// one that gives up on the drive's first refusal ends in seconds.
constexpr auto kFailsWithin = 90s;
constexpr auto kBurnsWithin = 150s;  // the guest has 240 s in all

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteRandom(const fs::path& path, size_t bytes, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<char> data(bytes);
  for (char& c : data) c = static_cast<char>(random());
  std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
}

// Every regular file below `root`, by its path relative to it, with its bytes.
std::map<std::string, std::vector<char>> FilesBelow(const fs::path& root) {
  std::map<std::string, std::vector<char>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
    }
  }
  return files;
}

// One burner's ends, as the tool's slot sees them.
struct Ends {
  std::mutex lock;
  std::condition_variable changed;
  int count = 0;
  bool failed = false;

  void Attach(RecorderBurner& burner) {
    burner.OnWriteDone = [this](bool writeFailed) {
      std::lock_guard guard(lock);
      ++count;
      failed = writeFailed;
      changed.notify_all();
    };
  }
  int Count() {
    std::lock_guard guard(lock);
    return count;
  }
  bool WaitFor(std::chrono::seconds limit) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [&] { return count > 0; });
  }
};

// Unmounts what it mounted, whatever ends the test.
class Mount {
 public:
  Mount(const std::string& device, const fs::path& at) : at_(at) {
    fs::create_directories(at);
    mounted_ =
        std::system(("mount -t iso9660 -o ro " + device + " '" + at.string() + "'").c_str()) == 0;
  }
  ~Mount() {
    if (mounted_) std::system(("umount '" + at_.string() + "'").c_str());
  }
  bool Mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// Through the system's own access, and through the ASPI module.
class KernelMultiRecorder : public ::testing::TestWithParam<bool> {};

TEST_P(KernelMultiRecorder, AReadOnlyDriveFailsAtOnceWhileTheRecorderBurnsAMountableDisc) {
  const bool aspi = GetParam();
  ASSERT_EQ(std::getenv("QUILLMERE_DRIVES"), nullptr) << "simulated drives would hide the guest's";
  // The guest's memory file system: the machine's files are read-only there.
  const fs::path scratch = "/run/multirecorder";
  fs::remove_all(scratch);
  const fs::path content = scratch / "content";
  fs::create_directories(content / "folder" / "deeper");
  WriteRandom(content / "first.bin", 300001, 1);
  WriteRandom(content / "folder" / "second.bin", 777777, 2);
  std::ofstream(content / "folder" / "deeper" / "third.txt") << "the third file\n";
  const fs::path image = scratch / "image.iso";
  ASSERT_EQ(std::system(("xorriso -as mkisofs -quiet -R -J -V MULTIRECORDER -o '" + image.string() +
                         "' '" + content.string() + "'")
                            .c_str()),
            0);
  // Bytes after the volume, so that the last block is a partial one.
  std::ofstream(image, std::ios::binary | std::ios::app) << std::string(1234, '\xA5');
  const std::vector<char> source = ReadAll(image);
  ASSERT_NE(source.size() % kSector, 0u);
  const auto blocks = static_cast<uint32_t>(multirecorder::BlocksFor(source.size()));

  Ends readOnlyEnds, recorderEnds;  // outlive the burners, which call them
  {
    RecorderBurner readOnly, recorder;
    ASSERT_TRUE(readOnly.InitializeASPI(aspi));
    ASSERT_TRUE(recorder.InitializeASPI(aspi));
    ASSERT_EQ(readOnly.DeviceCount(), 2u) << "the guest has a CD-ROM drive and a recorder";
    ASSERT_TRUE(readOnly.SelectDevice(0));
    ASSERT_TRUE(recorder.SelectDevice(1));
    // On the ASPI path the adapter's address comes first: "h:t:l,D: ...".
    EXPECT_NE(readOnly.GetDeviceName(0).find(aspi ? ",D: " : "D: "), std::string::npos)
        << readOnly.GetDeviceName(0);
    EXPECT_NE(recorder.GetDeviceName(1).find(aspi ? ",E: " : "E: "), std::string::npos)
        << recorder.GetDeviceName(1);
    readOnlyEnds.Attach(readOnly);
    recorderEnds.Attach(recorder);

    // BurnISOImage holds its caller while the cache fills: a worker for each, as in the tool.
    const auto started = std::chrono::steady_clock::now();
    std::vector<multirecorder::BurnStart> starts(2);
    {
      std::jthread first([&] { starts[0] = readOnly.BurnISOImage(image.string()); });
      std::jthread second([&] { starts[1] = recorder.BurnISOImage(image.string()); });
    }
    EXPECT_EQ(starts[0], multirecorder::BurnStart::Started);
    ASSERT_EQ(starts[1], multirecorder::BurnStart::Started);

    ASSERT_TRUE(readOnlyEnds.WaitFor(kFailsWithin)) << "the read-only drive holds its slot";
    const auto failedAfter = std::chrono::steady_clock::now() - started;
    ::testing::Test::RecordProperty(
        "read_only_failed_after_ms",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(failedAfter).count()));
    ASSERT_TRUE(recorderEnds.WaitFor(kBurnsWithin)) << "the recorder's burn did not end";

    EXPECT_TRUE(readOnlyEnds.failed);
    EXPECT_EQ(readOnly.BlocksWritten(), 0u);
    EXPECT_FALSE(recorderEnds.failed);
    EXPECT_EQ(recorder.ErrorNumber(), multirecorder::ErrorNumber::None);
    EXPECT_EQ(recorder.ImageSize(), blocks);
    EXPECT_EQ(recorder.BlocksWritten(), blocks);
    for (RecorderBurner* burner : {&readOnly, &recorder}) {
      EXPECT_EQ(burner->ComponentStatus(), multirecorder::ComponentStatus::Idle);
    }
  }
  // One end each, counted once the burners have let go of everything.
  EXPECT_EQ(readOnlyEnds.Count(), 1);
  EXPECT_EQ(recorderEnds.Count(), 1);

  const auto drives = platform::scsi::ListDrives();
  ASSERT_EQ(drives.size(), 2u);
  std::string error;
  // The disc taken out and put back, as a user does: the kernel knew it blank, and reads its
  // size again once it has seen the drive without a disc. It looks whenever the drive is
  // opened.
  for (const uint8_t startStop : {0x02, 0x03}) {  // START STOP UNIT: eject; load and start
    const auto device = platform::scsi::Open(drives[1], &error);
    ASSERT_TRUE(device) << error;
    guest::Send(*device, {0x1B, 0, 0, 0, startStop, 0});
  }
  // The kernel's own file system on the recorder.
  const Mount mounted(drives[1].path, scratch / "mnt");
  ASSERT_TRUE(mounted.Mounted());

  // The recorder sector by sector: the image, its last block filled with zeros.
  {
    const auto device = platform::scsi::Open(drives[1], &error);
    ASSERT_TRUE(device) << error;
    std::vector<uint8_t> padded(source.begin(), source.end());
    padded.resize(size_t{blocks} * kSector, 0);
    constexpr uint32_t kRun = 32;  // 64 KiB a command
    std::vector<uint8_t> run(kRun * kSector);
    for (uint32_t lba = 0; lba < blocks; lba += kRun) {
      const std::span<uint8_t> data(run.data(), std::min(kRun, blocks - lba) * kSector);
      const auto reply = guest::Read10(*device, lba, data);
      ASSERT_TRUE(reply.Good()) << "sector " << lba << ": " << guest::Describe(reply);
      ASSERT_TRUE(std::equal(data.begin(), data.end(), padded.begin() + size_t{lba} * kSector))
          << "sectors from " << lba << " differ";
    }
  }

  // Every file under its name, whole.
  const auto expected = FilesBelow(content);
  const auto found = FilesBelow(scratch / "mnt");
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [path, bytes] : expected) {
    SCOPED_TRACE(path);
    const auto it = found.find(path);
    ASSERT_NE(it, found.end());
    EXPECT_EQ(it->second.size(), bytes.size());
    EXPECT_TRUE(it->second == bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWay, KernelMultiRecorder, ::testing::Bool(),
                         [](const auto& way) { return way.param ? "Aspi" : "PassThrough"; });

}  // namespace
