// The SCSI transport against a real kernel's drives (see guest_drives.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "guest_drives.h"
#include "platform/scsi.h"

namespace {

using namespace platform::scsi;
using guest::Be32;
using guest::Describe;
using guest::kSector;
using guest::Send;

// Sends raw commands to the two drives and checks the replies, the drive listing and the exclusive
// hold. SetUp opens one handle for each listed drive, so devices_[i] belongs to drives_[i]: 0 has
// the test disc, 1 the blank. No command here writes to a disc, and the tests that take a hold or
// mount the disc undo it at their end.
constexpr uint8_t kPeripheralCdDvd = 0x05;
constexpr uint16_t kProfileDvdPlusR = 0x001B;
// Sense key, additional sense code and qualifier, in that order; 0x20 with 0x00 is the standard's
// answer to an operation code the drive does not know.
constexpr SenseCode kInvalidOperationCode{0x05, 0x20, 0x00};  // ILLEGAL REQUEST

class Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_ = ListDrives();
    // Fatal, because the tests use indexes 0 and 1 without a check.
    ASSERT_EQ(drives_.size(), 2u) << "the guest has a CD-ROM drive and a recorder";
    for (const auto& drive : drives_) {
      std::string error;
      devices_.push_back(Open(drive, &error));
      ASSERT_TRUE(devices_.back()) << error;
    }
  }
  Device& Disc() { return *devices_[0]; }
  Device& Recorder() { return *devices_[1]; }

  std::vector<DriveInfo> drives_;
  std::vector<std::unique_ptr<Device>> devices_;
};

TEST_F(Drives, ListedWithLettersAndAddresses) {
  const char* paths[] = {"/dev/sr0", "/dev/sr1"};
  for (size_t i = 0; i < drives_.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(drives_[i].path, paths[i]);
    // Letters follow the listing order: sr0 is D, sr1 is E.
    EXPECT_EQ(drives_[i].letter, 'D' + static_cast<int>(i));
    // The host number itself is left open; the drives just have to share it.
    EXPECT_EQ(drives_[i].host, drives_[0].host);
    EXPECT_EQ(drives_[i].target, static_cast<int>(i));  // the guest's SCSI ids
    EXPECT_EQ(drives_[i].lun, 0);
    EXPECT_EQ(drives_[i].bus, "SCSI");
    EXPECT_FALSE(drives_[i].simulated);
  }
}

TEST_F(Drives, InquiryAndTestUnitReadyAnswerOnBoth) {
  for (auto& device : devices_) {
    SCOPED_TRACE(device->Info().path);
    // The fill is not zero, since a zeroed buffer would pass the check of the unsent tail whatever
    // the transport did.
    std::vector<uint8_t> inquiry(96, 0xEE);
    const Reply reply = Send(*device, {0x12, 0, 0, 0, 96, 0}, Direction::In, inquiry);
    ASSERT_TRUE(reply.Good()) << Describe(reply);
    EXPECT_GE(reply.transferred, 36u);
    EXPECT_LE(reply.transferred, inquiry.size());
    // The low five bits are the device type; the upper three are a separate qualifier.
    EXPECT_EQ(inquiry[0] & 0x1F, kPeripheralCdDvd);
    // What the drive did not send is zero, not what the buffer held before.
    EXPECT_TRUE(std::all_of(inquiry.begin() + static_cast<ptrdiff_t>(reply.transferred),
                            inquiry.end(), [](uint8_t b) { return b == 0; }));
    const Reply ready = Send(*device, {0x00, 0, 0, 0, 0, 0});
    EXPECT_TRUE(ready.Good()) << Describe(ready);
  }
}

TEST_F(Drives, DiscGivesBackTheImageSectorForSector) {
  const std::vector<uint8_t> image = guest::TestDisc();
  ASSERT_FALSE(image.empty());

  std::vector<uint8_t> capacity(8);
  // READ CAPACITY answers with two big-endian numbers, the last address and the block length. A
  // disc of 100 sectors answers 99, hence the + 1 below.
  const Reply reply = Send(Disc(), {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Direction::In, capacity);
  ASSERT_TRUE(reply.Good()) << Describe(reply);
  EXPECT_EQ(Be32(&capacity[0]) + 1, image.size() / kSector);  // the last address
  EXPECT_EQ(Be32(&capacity[4]), kSector);

  // In pieces of the largest transfer, the last one shorter.
  constexpr size_t kPiece = kMaxTransfer / kSector;
  const size_t sectors = image.size() / kSector;
  std::vector<uint8_t> read;
  for (size_t lba = 0; lba < sectors; lba += kPiece) {
    const size_t count = std::min(kPiece, sectors - lba);
    std::vector<uint8_t> piece(count * kSector);
    // READ(10) takes the address in bytes 2 to 5 and the sector count in bytes 7 and 8, high byte
    // first. Sector 300 is sent as 0, 0, 1, 0x2C.
    const Reply r = Send(Disc(),
                         {0x28, 0, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16),
                          static_cast<uint8_t>(lba >> 8), static_cast<uint8_t>(lba), 0,
                          static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count), 0},
                         Direction::In, piece);
    ASSERT_TRUE(r.Good()) << "sector " << lba << ": " << Describe(r);
    // A good status alone does not show that the full length arrived, so the count is checked
    // before the piece is kept.
    ASSERT_EQ(r.transferred, piece.size());
    read.insert(read.end(), piece.begin(), piece.end());
  }
  EXPECT_TRUE(read == image);
}

TEST_F(Drives, RecorderHoldsABlankDvdPlusR) {
  std::vector<uint8_t> configuration(8);
  // GET CONFIGURATION, the feature header alone: bytes 6-7 are the current profile.
  const Reply reply =
      Send(Recorder(), {0x46, 0x01, 0, 0, 0, 0, 0, 0, 8, 0}, Direction::In, configuration);
  ASSERT_TRUE(reply.Good()) << Describe(reply);
  // The shift binds tighter than the OR: bytes 0x00 and 0x1B give 0x001B.
  EXPECT_EQ(configuration[6] << 8 | configuration[7], kProfileDvdPlusR);

  std::vector<uint8_t> information(34);
  const Reply disc =
      Send(Recorder(), {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, Direction::In, information);
  ASSERT_TRUE(disc.Good()) << Describe(disc);
  // The low two bits hold the disc status; the other bits of this byte are masked off as they say
  // something else.
  EXPECT_EQ(information[2] & 0x03, 0) << "disc status: blank";
}

TEST_F(Drives, UnknownOperationCodeIsIllegalRequestNotATransportError) {
  for (auto& device : devices_) {
    SCOPED_TRACE(device->Info().path);
    std::vector<uint8_t> data(8);
    const Reply reply = Send(*device, {0x1F, 0, 0, 0, 8, 0}, Direction::In, data);
    // Sense data is there to parse once the drive has answered with CHECK CONDITION, so this has
    // to hold first.
    ASSERT_TRUE(reply.CheckCondition()) << Describe(reply);
    EXPECT_EQ(ParseSense(reply.Sense()), kInvalidOperationCode) << Describe(reply);
  }
}

TEST_F(Drives, ExclusiveUseIsOneHolderAtATime) {
  std::string error;
  // A second handle on the same drive, in the same process: the hold belongs to a handle, so this
  // one must be refused while the first has it.
  const auto other = Open(drives_[1], &error);
  ASSERT_TRUE(other) << error;
  ASSERT_TRUE(Recorder().LockExclusive());
  EXPECT_FALSE(other->LockExclusive());
  // Commands still pass while the drive is held.
  EXPECT_TRUE(Send(Recorder(), {0x00, 0, 0, 0, 0, 0}).Good());
  Recorder().UnlockExclusive();
  EXPECT_TRUE(other->LockExclusive());
  other->UnlockExclusive();
}

// While a process holds the drive, the kernel keeps mounts out; while a disc is mounted, the
// hold still stands among our own processes.
TEST_F(Drives, ExclusiveHoldKeepsMountsOutAndStandsWhileMounted) {
  const auto folder = std::filesystem::temp_directory_path() / "kernel-mount";
  std::filesystem::create_directories(folder);
  // A refused mount is expected once, so its error text is dropped and the exit code decides.
  const std::string mount = "mount -t iso9660 -o ro /dev/sr0 " + folder.string() + " 2>/dev/null";
  const std::string unmount = "umount " + folder.string();

  ASSERT_TRUE(Disc().LockExclusive());
  EXPECT_NE(std::system(mount.c_str()), 0) << "mounted while held";
  Disc().UnlockExclusive();

  // The same command must succeed after the release, which shows that the hold, not the mount
  // command, caused the refusal above.
  ASSERT_EQ(std::system(mount.c_str()), 0);
  // The order matters: a hold taken after the mount is granted, whereas a mount tried during a
  // hold is refused.
  EXPECT_TRUE(Disc().LockExclusive());
  std::string error;
  const auto other = Open(drives_[0], &error);
  ASSERT_TRUE(other) << error;
  EXPECT_FALSE(other->LockExclusive());
  Disc().UnlockExclusive();
  EXPECT_EQ(std::system(unmount.c_str()), 0);
}

}  // namespace
