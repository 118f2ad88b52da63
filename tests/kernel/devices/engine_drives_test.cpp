// The engine's device layer against a real kernel's drives (see guest_drives.h): the system's
// driver lists them, the medium questions answer what is in them, and the disc reader gives
// back the image. What a drive says is asked again straight through the SCSI transport.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "../guest_drives.h"
#include "core/exception.h"
#include "core/logger.h"
#include "devices/disc_id.h"
#include "devices/disc_reader.h"
#include "devices/medium_info.h"
#include "devices/medium_type.h"
#include "devices/sg_driver.h"
#include "platform/scsi.h"
#include "platform/text.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

using guest::Be32;
using guest::Describe;
using guest::kSector;
using guest::Send;
using platform::scsi::Direction;

// Checks the engine's answers against a second path to the same drives. SetUp scans, then fills
// two parallel vectors from the driver's records: devices_[i] is the engine's device and raw_[i] a
// transport handle on the same drive, with the reader at 0 and the recorder at 1. The tests put a
// question to the engine and compare the answer with a raw SCSI reply, the test image or a fixed
// expectation. The fixture is built anew for each test.
class EngineDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_ = SGDriver::Create(log_);
    ASSERT_TRUE(driver_->Scan());
    // Reader() and Recorder() index without a check. A fatal failure here keeps the test body from
    // running with fewer devices.
    ASSERT_EQ(driver_->GetDeviceCount(), 2u) << "the guest has a CD-ROM drive and a recorder";
    for (size_t i = 0; i < driver_->GetDeviceCount(); ++i) {
      devices_.push_back(driver_->CreateDevice(i));
      ASSERT_TRUE(devices_.back()) << i;
      std::string error;
      raw_.push_back(platform::scsi::Open(driver_->GetRecord(i)->drive, &error));
      ASSERT_TRUE(raw_.back()) << error;
    }
  }
  // The devices' lines on failed commands tell what a drive refused.
  void TearDown() override {
    if (HasFailure()) std::cerr << platform::text::Utf16ToUtf8(log_.Contents());
  }

  MMDevice& Reader() { return *devices_[0]; }
  MMDevice& Recorder() { return *devices_[1]; }

  // Members are destroyed in reverse order, so the log goes last, after the devices and the
  // fixture's hold on the driver that was created with it.
  KLogger log_;
  std::shared_ptr<SGDriver> driver_;
  std::vector<std::unique_ptr<MMDevice>> devices_;
  std::vector<std::unique_ptr<platform::scsi::Device>> raw_;
};

TEST_F(EngineDrives, DriverListsTheReaderAndTheRecorderByLetter) {
  const char16_t* names[] = {u"D:", u"E:"};
  for (size_t i = 0; i < devices_.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> inquiry(36);
    // INQUIRY for 36 bytes, which take in the vendor (bytes 8 to 15) and the product (16 to 31).
    // Both are compared at full width, so the identity has to keep the padding spaces too.
    const auto reply = Send(*raw_[i], {0x12, 0, 0, 0, 36, 0}, Direction::In, inquiry);
    ASSERT_TRUE(reply.Good()) << Describe(reply);
    const std::string vendor(inquiry.begin() + 8, inquiry.begin() + 16);
    const std::string product(inquiry.begin() + 16, inquiry.begin() + 32);
    // Two blank fields would be equal and prove nothing about the identity.
    ASSERT_NE(vendor.find_first_not_of(' '), std::string::npos) << "the drive names its vendor";

    const DeviceIdentity& identity = devices_[i]->GetIdentity();
    EXPECT_EQ(identity.displayName, names[i]);
    EXPECT_EQ(identity.Vendor(), vendor);
    EXPECT_EQ(identity.Product(), product);
    EXPECT_EQ(identity.target, i);  // the guest's SCSI ids
    EXPECT_EQ(devices_[i]->GetDriverDeviceName(), names[i]);
    EXPECT_EQ(driver_->GetDeviceRecord(i)->displayName, names[i]);
  }
  EXPECT_FALSE(Reader().IsMediumWritable());
  EXPECT_TRUE(Recorder().IsMediumWritable());
}

TEST_F(EngineDrives, RecorderHoldsABlankDvdPlusROfTheSizeTheDriveGives) {
  // READ TRACK INFORMATION of track 1 (MMC-6 6.27): the next writable address and the free
  // blocks after it.
  std::vector<uint8_t> track(36);
  const auto reply = Send(*raw_[1], {0x52, 0x01, 0, 0, 0, 1, 0, 0, 36, 0}, Direction::In, track);
  ASSERT_TRUE(reply.Good()) << Describe(reply);
  ASSERT_TRUE(track[7] & 0x01) << "the blank's next writable address is valid";
  // Both numbers are big-endian block counts in the reply: the address at byte 12, the free blocks
  // at byte 16.
  const uint32_t next = Be32(&track[12]), free = Be32(&track[16]);
  ASSERT_GT(free, 0u);

  MediumInfo info;
  ASSERT_EQ(GetMediumInformation(Recorder(), info), VX_OK);
  EXPECT_EQ(info.type, MediumType::kDVDPlusR);
  EXPECT_EQ(info.status, VX_MEDIUM_STATUS_EMPTY);
  EXPECT_EQ(info.lastSessionState, VX_SESSION_STATUS_EMPTY);
  EXPECT_EQ(info.lastSession, 0);
  // What lies before the next writable address counts as used. With next 0 and free 1000, the
  // engine must give size 1000, used 0 and free 1000.
  EXPECT_EQ(info.size, next + free);
  EXPECT_EQ(info.usedSize, next);
  EXPECT_EQ(info.freeSize, free);

  TMediumInfoData data{};
  ToMediumInfoData(info, data);
  EXPECT_EQ(data.MediumTypeCode, MediumType::kDVDPlusR);
  // MediumSize is in bytes while info.size is in sectors: 1000 sectors of 2048 bytes give 2048000.
  // The cast comes before the multiplication, so the product is formed in double.
  EXPECT_EQ(data.MediumSize, double(next + free) * kSector);
}

TEST_F(EngineDrives, ReaderHoldsAClosedDiscOfTheImageSize) {
  const auto image = guest::TestDisc();
  ASSERT_FALSE(image.empty());
  const auto blocks = static_cast<uint32_t>(image.size() / kSector);

  MediumInfo info;
  ASSERT_EQ(GetMediumInformation(Reader(), info), VX_OK);
  EXPECT_EQ(info.type, MediumType::kCDROM);  // the drive's profile for an image this small
  EXPECT_EQ(info.status, VX_MEDIUM_STATUS_COMPLETE);
  EXPECT_EQ(info.lastSessionState, VX_SESSION_STATUS_COMPLETE);
  EXPECT_EQ(info.firstSession, 1);
  EXPECT_EQ(info.lastSession, 1);
  EXPECT_EQ(info.lastTrack, 1);
  // On a closed disc the whole size is used and nothing is free, unlike the blank in the recorder.
  EXPECT_EQ(info.size, blocks);
  EXPECT_EQ(info.usedSize, blocks);
  EXPECT_EQ(info.freeSize, 0u);

  TMediumInfoData data{};
  ToMediumInfoData(info, data);
  EXPECT_EQ(data.MediumSize, double(image.size()));
}

// Turns either report of a read error into a test failure. ADD_FAILURE is not fatal, so the read
// goes on and the comparison with the image still runs.
class NoReadErrors final : public IReadErrorsCallBacks {
 public:
  void OnReadErrors(uint32_t first, uint32_t count) override {
    ADD_FAILURE() << count << " sectors from " << first;
  }
  void OnReadError(uint32_t sector) override { ADD_FAILURE() << "sector " << sector; }
};

TEST_F(EngineDrives, DiscReaderGivesBackTheImage) {
  const auto image = guest::TestDisc();
  ASSERT_FALSE(image.empty());
  const auto blocks = static_cast<uint32_t>(image.size() / kSector);
  NoReadErrors errors;
  // The disc has no bad sectors to report, so both settings must yield the same bytes.
  for (const uint8_t correction : {0, 1}) {
    SCOPED_TRACE(int(correction));
    ReadErrorParams params{};
    params.ErrorCorrection = correction;
    params.HardwareRetryCount = 1;
    DiscReader reader(&Reader(), 0, blocks, kSector, params, &errors);
    // A piece of a read shorter than the reader's largest, so that reads and the disc's end
    // meet at different places.
    const uint16_t piece = reader.MaxSectorsPerRead() - 3;
    std::vector<uint8_t> buffer(size_t{piece} * kSector), read;
    uint32_t got = 0;
    // A false return and a count of zero both end the loop, so a read that stops early shows in
    // the size check below. The last piece may be short, which is why got, not piece, sets how
    // much is appended.
    while (reader.Read(buffer, piece, got) && got > 0) {
      read.insert(read.end(), buffer.begin(), buffer.begin() + got * kSector);
    }
    EXPECT_EQ(read.size(), image.size());
    EXPECT_TRUE(read == image);
  }
  // The medium ends where the drive's capacity says.
  EXPECT_THROW(DiscReader(&Reader(), 1, blocks, kSector, {}, nullptr), KException);
}

TEST_F(EngineDrives, DiscIdentityIsTheImageSectorsAndTellsTheBlankApart) {
  const auto image = guest::TestDisc();
  ASSERT_FALSE(image.empty());
  const auto pressed = GetDiscID(Reader());
  ASSERT_TRUE(pressed);
  // The cast to a reference throws std::bad_cast if the identity is of another type, and the test
  // then fails here.
  const auto& single = dynamic_cast<const SingleDiscID&>(*pressed);
  for (size_t i = 0; i < single.blocks.size(); ++i) {
    // kSectors holds sector addresses, so sector 16 would start at byte 32768 of the image. The
    // comparison runs for the block's own length.
    const auto at = image.begin() + SingleDiscID::kSectors[i] * ptrdiff_t{kSector};
    EXPECT_TRUE(std::equal(single.blocks[i].begin(), single.blocks[i].end(), at)) << i;
  }
  // The second identity is read afresh, so equality has to hold between separate objects, not just
  // for one object with itself.
  EXPECT_TRUE(pressed->Equals(*GetDiscID(Reader())));
  const auto blank = GetDiscID(Recorder());
  ASSERT_TRUE(blank);
  EXPECT_FALSE(pressed->Equals(*blank));
}

}  // namespace
}  // namespace DrvLib
