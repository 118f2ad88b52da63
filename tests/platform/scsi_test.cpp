/*
 * Checks sense parsing, drive listing, command transport and exclusive holds without needing an
 * optical drive. Sense data comes from a table of bytes, and system drives from a made-up dev and
 * sysfs tree in a temporary folder. Simulated drives are the sub-folders of a folder, named by an
 * environment variable or passed directly. Commands go to /dev/null, whose error tells whether
 * they got as far as the kernel, and holds are tried with two devices opened on one plain file.
 */
#include "platform/scsi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace platform::scsi;

// A folder of its own for each test, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the test's name goes in, not its suite's. Tests of the different suites built on this
    // fixture therefore need different names to run side by side.
    dir_ = fs::temp_directory_path() /
           ("scsi-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Touch(const fs::path& path) {
    // Makes the folders above the file too, so that a test can name "dev/sr0" in an empty folder.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  fs::path dir_;
};

// One reply and what must be read from it; code is compared even where isSense is false, and is
// then the default one.
struct SenseCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool isSense;
  SenseCode code;
};

TEST(Sense, FixedDescriptorShortAndGarbage) {
  // In the fixed format the key is the low four bits of byte 2 (E6h gives 6), and ASC and ASCQ are
  // bytes 12 and 13. Byte 7 counts the bytes after itself: 10 takes in byte 12, while 4 ends at
  // byte 11, so ASC and ASCQ read as 0. In the descriptor format the three are bytes 1 to 3. Data
  // cut short still counts as sense once it holds the key.
  const SenseCase cases[] = {
      {"fixed, current",
       {0x70, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0x00},
       true,
       {5, 0x24, 0}},
      {"fixed, valid bit and deferred",
       {0xF1, 0, 0x03, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x11, 0x05},
       true,
       {3, 0x11, 5}},
      {"fixed, key byte's flags are not the key",
       {0x70, 0, 0xE6, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x28, 0x00},
       true,
       {6, 0x28, 0}},
      // The additional length says the ASC was not sent: what follows is stale.
      {"fixed, ASC beyond the additional length",
       {0x70, 0, 0x02, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0x3A, 0x01},
       true,
       {2, 0, 0}},
      {"fixed, cut after the key", {0x70, 0, 0x02}, true, {2, 0, 0}},
      {"descriptor, current", {0x72, 0x05, 0x20, 0x00, 0, 0, 0, 0}, true, {5, 0x20, 0}},
      {"descriptor, deferred", {0x73, 0x04, 0x44, 0x01}, true, {4, 0x44, 1}},
      {"descriptor, cut after the key", {0x72, 0x06}, true, {6, 0, 0}},
      {"fixed, too short for the key", {0x70, 0}, false, {}},
      {"descriptor, too short for the key", {0x72}, false, {}},
      {"empty", {}, false, {}},
      {"no response code", {0x00, 0, 0x05, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x24, 0}, false, {}},
      {"vendor format", {0x7F, 0x05, 0x24, 0x00}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSenseData(c.bytes), c.isSense);
    const SenseCode code = ParseSense(c.bytes);
    EXPECT_EQ(code.key, c.code.key);
    EXPECT_EQ(code.asc, c.code.asc);
    EXPECT_EQ(code.ascq, c.code.ascq);
  }
}

using SystemDrives = TempFolder;

TEST_F(SystemDrives, NumericOrderAddressAndBusFromSysfs) {
  const fs::path dev = dir_ / "dev", sys = dir_ / "sys";
  // Only "sr" followed by nothing but digits is a drive, so the last five names must be left out.
  // sr10 is there because sorting by text would put it before sr2.
  for (const char* name : {"sr10", "sr2", "sr0", "sr3", "sg0", "sr", "srx", "sr1a", "sda"})
    Touch(dev / name);
  const fs::path pci = sys / "devices/pci0000:00";
  // The last folder reads host:channel:target:lun, so 6:0:0:0 is host 6. The bus has to come from
  // the folders above it: usb2 makes this one USB, ata2 the next one ATAPI, and the virtio one is
  // plain SCSI.
  const fs::path usb = pci / "0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
  const fs::path ata = pci / "0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:1";
  const fs::path virtio = pci / "0000:00:05.0/virtio3/host0/target0:2:1/0:2:1:0";
  fs::create_directories(usb);
  fs::create_directories(ata);
  fs::create_directories(sys / "class/block/sr0");
  fs::create_directory_symlink(usb, sys / "class/block/sr0/device");
  fs::create_directories(sys / "class/block/sr2");
  // This link is relative where the one for sr0 holds a full path; the listing has to resolve
  // both.
  fs::create_directory_symlink(fs::relative(ata, sys / "class/block/sr2"),
                               sys / "class/block/sr2/device");
  // As the kernel lays it out: the class entry leads to the block device below the SCSI
  // device, whose "device" link leads back up. sr3 has no entry at all.
  fs::create_directories(virtio / "block/sr10");
  // Counted from block/sr10, three steps up reach target0:2:1, and the link then comes back down
  // to the SCSI device.
  fs::create_directory_symlink("../../../0:2:1:0", virtio / "block/sr10/device");
  fs::create_directory_symlink(fs::relative(virtio / "block/sr10", sys / "class/block"),
                               sys / "class/block/sr10");

  struct Expected {
    const char* name;
    char letter;
    int host, channel, target, lun;
    const char* bus;
  };
  // Letters follow the place in the list, not the number in the name: sr10 comes fourth and gets
  // G. sr3 is still listed, with a zero address and no bus, though sysfs knows nothing of it.
  const Expected expected[] = {
      {"sr0", 'D', 6, 0, 0, 0, "USB"},
      {"sr2", 'E', 1, 0, 0, 1, "ATAPI"},
      {"sr3", 'F', 0, 0, 0, 0, ""},
      {"sr10", 'G', 0, 2, 1, 0, "SCSI"},
  };
  const auto drives = ListSystemDrives(dev.string(), sys.string());
  // Ends the test on a wrong count, since the loop uses the drives' index to read expected.
  ASSERT_EQ(drives.size(), std::size(expected));
  for (size_t i = 0; i < drives.size(); ++i) {
    const auto& want = expected[i];
    const auto& got = drives[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.path, (dev / want.name).string());
    EXPECT_EQ(got.letter, want.letter);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.channel, want.channel);
    EXPECT_EQ(got.target, want.target);
    EXPECT_EQ(got.lun, want.lun);
    EXPECT_EQ(got.bus, want.bus);
    EXPECT_FALSE(got.simulated);
  }
}

TEST_F(SystemDrives, MalformedAddressLeavesItUnknown) {
  Touch(dir_ / "dev/sr0");
  // The target here is not a number. The drive must still be listed, with target 0 and an empty
  // bus instead of the SCSI that the virtio path gets.
  const fs::path device = dir_ / "sys/devices/platform/host2/target2:0:0/2:0:x:0";
  fs::create_directories(device);
  fs::create_directories(dir_ / "sys/class/block/sr0");
  fs::create_directory_symlink(device, dir_ / "sys/class/block/sr0/device");
  const auto drives = ListSystemDrives((dir_ / "dev").string(), (dir_ / "sys").string());
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].target, 0);
  EXPECT_EQ(drives[0].bus, "");
}

// Sets QUILLMERE_DRIVES for one scope, or unsets it, and puts back what was there.
class ScopedDrivesVariable {
 public:
  explicit ScopedDrivesVariable(const std::optional<std::string>& value) {
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(kName)) old_ = old;
    // An empty string is a value like others and leaves the variable set; only nullopt unsets it.
    if (value) {
      ::setenv(kName, value->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }
  // Also runs when an ASSERT leaves the test early, so later tests in the same process see the old
  // value.
  ~ScopedDrivesVariable() {
    if (old_) {
      ::setenv(kName, old_->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "QUILLMERE_DRIVES";
  // Empty when the variable was not set before, which makes the destructor unset it again.
  std::optional<std::string> old_;
};

using SimulatedDrives = TempFolder;

TEST_F(SimulatedDrives, SubFoldersInNameOrderAreTheOnlyDrives) {
  for (const char* name : {"b-recorder", "a-reader", "c-other"}) fs::create_directory(dir_ / name);
  // This name sorts before the folders, so if files counted it would take the letter D and shift
  // the rest.
  Touch(dir_ / "0-not-a-drive.ini");
  ScopedDrivesVariable variable(dir_.string());
  const auto drives = ListDrives();
  ASSERT_EQ(drives.size(), 3u);
  const char* names[] = {"a-reader", "b-recorder", "c-other"};
  for (size_t i = 0; i < drives.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(drives[i].path, (dir_ / names[i]).string());
    // Letter and target both come from the place in name order: "b-recorder" is second and gets E
    // and target 1.
    EXPECT_EQ(drives[i].letter, 'D' + static_cast<int>(i));
    EXPECT_EQ(drives[i].target, static_cast<int>(i));
    EXPECT_TRUE(drives[i].simulated);
  }
}

TEST_F(SimulatedDrives, SetToNothingOrToAMissingFolderMeansNoDrives) {
  // Being set is what counts, not whether the value is usable: neither one may fall back to the
  // machine's own drives.
  for (const std::string& value : {std::string(), (dir_ / "missing").string()}) {
    SCOPED_TRACE(value);
    ScopedDrivesVariable variable(value);
    EXPECT_TRUE(ListDrives().empty());
  }
}

TEST_F(SimulatedDrives, LettersEndAtZ) {
  // Starting at 100 keeps each number at three digits, so name order and number order agree.
  for (int i = 0; i < 30; ++i) fs::create_directory(dir_ / ("drive" + std::to_string(100 + i)));
  const auto drives = ListSimulatedDrives(dir_.string());
  // D to Z are 23 letters, so drive100 to drive122 are listed and the last seven folders are
  // dropped.
  ASSERT_EQ(drives.size(), 23u);
  EXPECT_EQ(drives.front().letter, 'D');
  EXPECT_EQ(drives.back().letter, 'Z');
  EXPECT_EQ(drives.back().path, (dir_ / "drive122").string());
}

// /dev/null takes any open and answers SG_IO with ENOTTY: a command that reaches the kernel
// comes back as a system error, one refused before it comes back as Refused.
std::unique_ptr<Device> OpenNull() {
  DriveInfo info;
  info.path = "/dev/null";
  std::string error;
  auto device = Open(info, &error);
  // An ASSERT cannot be used in a function that returns a value, so callers check the device
  // themselves.
  EXPECT_TRUE(device) << error;
  return device;
}

TEST(Transport, CommandsThatCannotBeSentAreRefusedBeforeSending) {
  struct Case {
    const char* name;
    uint8_t cdbLength;
    Direction direction;
    size_t size;
    std::chrono::milliseconds timeout;
    Reply::Transport transport;
  };
  using T = Reply::Transport;
  using std::chrono::milliseconds;
  // The size and command block limits are tried from both sides: 64 KiB and 16 bytes are sent, one
  // byte more is refused. The long time-out of 60 days is 5,184,000,000 ms, more than the 32-bit
  // millisecond field of SG_IO can hold, and must still be sent.
  const Case cases[] = {
      {"no command block", 0, Direction::None, 0, milliseconds(1000), T::Refused},
      {"command block too long", 17, Direction::None, 0, milliseconds(1000), T::Refused},
      {"read above 64 KiB", 10, Direction::In, kMaxTransfer + 1, milliseconds(1000), T::Refused},
      {"write above 64 KiB", 10, Direction::Out, kMaxTransfer + 1, milliseconds(1000), T::Refused},
      {"data without a direction", 10, Direction::None, 8, milliseconds(1000), T::Refused},
      {"no time at all", 6, Direction::None, 0, milliseconds(0), T::Refused},
      {"read of 64 KiB", 10, Direction::In, kMaxTransfer, milliseconds(1000), T::SystemError},
      {"16-byte block", 16, Direction::Out, 2048, milliseconds(1000), T::SystemError},
      {"long time-out", 6, Direction::None, 0, std::chrono::hours(24 * 60), T::SystemError},
  };
  const auto device = OpenNull();
  ASSERT_TRUE(device);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> data(c.size, 0xAA);
    Command command;
    command.cdbLength = c.cdbLength;
    command.direction = c.direction;
    command.data = data;
    command.timeout = c.timeout;
    const Reply reply = device->Execute(command);
    EXPECT_EQ(reply.transport, c.transport);
    EXPECT_FALSE(reply.Good());
    // Neither kind of failure may look like an answer from a drive, so there is no sense data and
    // no count of bytes.
    EXPECT_EQ(reply.senseLength, 0);
    EXPECT_EQ(reply.transferred, 0u);
    if (c.transport == T::SystemError) {
      // This is the kernel's own answer for /dev/null, which proves that the command was really
      // sent.
      EXPECT_EQ(reply.osError, ENOTTY);
    }
  }
}

TEST(Transport, ReplyBufferIsClearedBeforeEachRead) {
  const auto device = OpenNull();
  ASSERT_TRUE(device);
  // Filled with something other than zero, so that the clearing can be seen.
  std::vector<uint8_t> data(4096, 0xAA);
  Command command;
  command.cdbLength = 10;
  command.direction = Direction::In;
  command.data = data;
  // The reply does not matter here. The command fails with ENOTTY and the kernel writes no data,
  // so zeros in the buffer can only come from clearing it beforehand.
  device->Execute(command);
  EXPECT_EQ(std::count(data.begin(), data.end(), 0), 4096);
}

TEST(Transport, MissingDriveDoesNotOpen) {
  DriveInfo info;
  info.path = "/nonexistent/sr0";
  std::string error;
  EXPECT_EQ(Open(info, &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/sr0"), std::string::npos) << error;
}

using Exclusive = TempFolder;

TEST_F(Exclusive, OneHolderAtATime) {
  Touch(dir_ / "drive");
  DriveInfo info;
  info.path = (dir_ / "drive").string();
  // Both devices belong to one process, so the hold has to go with the opened device: one kept for
  // each process would let the second in.
  auto first = Open(info), second = Open(info);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->LockExclusive());
  EXPECT_TRUE(first->LockExclusive());  // holding it already
  EXPECT_FALSE(second->LockExclusive());
  // One release is enough after two locks: holds are not counted, and the second device gets in
  // straight away.
  first->UnlockExclusive();
  EXPECT_TRUE(second->LockExclusive());
  // Closing a device gives its hold up.
  second.reset();
  EXPECT_TRUE(first->LockExclusive());
}

}  // namespace
