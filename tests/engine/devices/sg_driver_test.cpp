/*
 * Tests scanning, device creation and object lifetime in the driver against scripted drives
 * instead of hardware. Machine hands the driver one callback that lists drives and one that opens
 * them, and keeps a state per path, so a test sets up answers before a scan and can inspect the
 * sent commands afterwards. Both callbacks point back to the Machine, which must outlive their
 * use.
 */
#include "devices/sg_driver.h"

#include <gtest/gtest.h>

#include "devices/sg_device.h"
#include "scripted_drive.h"

#include <map>
#include <set>

namespace DrvLib {
namespace {

using testing::Answer;
using testing::Check;
using testing::DriveAt;
using testing::DriveState;
using testing::Good;
using testing::InquiryReply;
using testing::RecordingLog;
using testing::ScriptedDrive;

// Drives by path, each with its own state; "refused" paths cannot be opened.
struct Machine {
  std::vector<platform::scsi::DriveInfo> drives;
  std::map<std::string, std::shared_ptr<DriveState>> states;
  std::set<std::string> refused;

  // The lists are read at call time, so a test can change drives or refused between calls without
  // creating a new driver.
  DriveAccess Access() {
    return {[this] { return drives; },
            [this](const platform::scsi::DriveInfo& d) -> std::unique_ptr<platform::scsi::Device> {
              if (refused.count(d.path)) return nullptr;
              auto& state = states[d.path];
              // A path without prepared answers gets a blank state, which stays in the map and is
              // shared by later opens.
              if (!state) state = std::make_shared<DriveState>();
              return std::make_unique<ScriptedDrive>(state, d);
            }};
  }
  // Puts a new state in place of the old one, so the earlier script and record of sent commands
  // are gone from the map. The script expects a 6-byte INQUIRY asking for 56 bytes.
  void Answers(const std::string& path, Answer inquiry) {
    auto& state = states[path];
    state = std::make_shared<DriveState>();
    state->script = {{{0x12, 0, 0, 0, 56, 0}, std::move(inquiry)}};
  }
};

TEST(SGDriver, ScanListsAnsweringDrivesByLetter) {
  Machine machine;
  // E is listed before D on purpose, so that the order by letter cannot come from the listing
  // itself.
  machine.drives = {DriveAt("/dev/sr1", 'E', 2, 1), DriveAt("/dev/sr0", 'D', 1, 0),
                    DriveAt("/dev/sr2", 'F', 3, 0), DriveAt("/dev/sr3", 'G', 4, 0)};
  machine.Answers("/dev/sr1", Good(InquiryReply("VENDOR2 PRODUCT2        REV2")));
  machine.Answers("/dev/sr0", Good(InquiryReply("VENDOR1 PRODUCT1        REV1")));
  machine.Answers("/dev/sr2", Check(2, 0x04, 0));  // no INQUIRY answer: left out
  machine.refused.insert("/dev/sr3");              // cannot be opened: left out
  RecordingLog log;
  auto driver = SGDriver::Create(log, machine.Access());
  ASSERT_TRUE(driver->Scan());
  ASSERT_EQ(driver->GetDeviceCount(), 2u);
  const DeviceIdentity* first = driver->GetDeviceRecord(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->ToLogString().str(), u"D: [1:0:0] VENDOR1  PRODUCT1         REV1");
  EXPECT_EQ(driver->GetDeviceRecord(1)->ToLogString().str(),
            u"E: [2:1:0] VENDOR2  PRODUCT2         REV2");
  EXPECT_EQ(driver->GetRecord(0)->inquiry[0], 0x05);
  // Eight leading bytes and 28 characters of vendor, product and revision fill bytes 0 to 35, so
  // byte 36 is the first one past the text.
  EXPECT_EQ(driver->GetRecord(0)->inquiry[36], 0);
  EXPECT_EQ(driver->GetDeviceRecord(2), nullptr);
  EXPECT_EQ(driver->GetInterfaceKind(), InterfaceKind::kSystem);
  // The INQUIRY of the scan waits five seconds.
  EXPECT_EQ(machine.states["/dev/sr0"]->sent.at(0).timeout.count(), 5000);

  // A new scan replaces the list.
  machine.drives.pop_back();
  // This leaves sr0 and sr2, of which only sr0 answers the INQUIRY.
  machine.drives.erase(machine.drives.begin());
  machine.Answers("/dev/sr0", Good(InquiryReply("VENDOR1 PRODUCT1        REV1")));
  machine.Answers("/dev/sr2", Check(2, 0x04, 0));
  ASSERT_TRUE(driver->Scan());
  EXPECT_EQ(driver->GetDeviceCount(), 1u);
}

TEST(SGDriver, DevicesHoldTheirDriver) {
  Machine machine;
  machine.drives = {DriveAt("/dev/sr0", 'D', 0, 0)};
  machine.Answers("/dev/sr0", Good(InquiryReply("VENDOR1 PRODUCT1        REV1")));
  RecordingLog log;
  auto driver = SGDriver::Create(log, machine.Access());
  ASSERT_TRUE(driver->Scan());
  EXPECT_EQ(driver->CreateDevice(1), nullptr);
  auto device = driver->CreateDevice(0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetName().str(), u"D:");
  EXPECT_EQ(device->GetDriverDeviceName().str(), u"D:");
  EXPECT_EQ(driver->GetDeviceName(*device).str(), u"D:");

  // The weak pointer watches the driver without keeping it alive: it must survive the reset below
  // for as long as the device exists, then go with it.
  std::weak_ptr<SGDriver> weak = driver;
  driver.reset();
  EXPECT_FALSE(weak.expired());
  EXPECT_TRUE(device->TestUnitReady(std::chrono::seconds(5)));
  device.reset();
  EXPECT_TRUE(weak.expired());

  machine.refused.insert("/dev/sr0");
  driver = SGDriver::Create(log, machine.Access());
  machine.refused.clear();
  machine.Answers("/dev/sr0", Good(InquiryReply("VENDOR1 PRODUCT1        REV1")));
  ASSERT_TRUE(driver->Scan());
  // Refused only after the scan, the drive is still listed, so a valid index can also yield null.
  machine.refused.insert("/dev/sr0");
  EXPECT_EQ(driver->CreateDevice(0), nullptr);
}

}  // namespace
}  // namespace DrvLib
