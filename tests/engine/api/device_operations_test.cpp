// What a device tells of itself and what is set on it: identity, capabilities, tray, speeds.
// Against simulated drives, whose speeds are fixed for each family of media.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/library.h"
#include "platform/scsi.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

struct Speed {
  float factor;
  int32_t kbps;
  bool operator==(const Speed&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Speed& s) {
  return o << s.factor << "x/" << s.kbps;
}

std::vector<Speed> BurnSpeeds(const vx_char* drive) {
  TSpeedEntry entries[64];
  int32_t count = 64;
  EXPECT_EQ(DAGetPossibleBurnSpeeds(drive, entries, &count), VX_OK);
  std::vector<Speed> speeds;
  for (int32_t i = 0; i < count; ++i)
    speeds.push_back({entries[i].SpeedFactor, entries[i].SpeedKBps});
  return speeds;
}

// Keeps a simulated drive open in the simulator module that the engine uses, the one beside
// it: the simulator keeps a drive's tray and speeds only while the process has the drive open,
// as a drive keeps them while it is powered, and the engine opens a device for each call.
class PoweredDrive {
 public:
  explicit PoweredDrive(const std::string& folder) {
    std::string error;
    module_ = platform::Library::Load(
        std::string(ENGINE_FOLDER) + "/" + platform::scsi::kSimulatorModule, &error);
    EXPECT_TRUE(module_) << error;
    const auto open = module_ ? reinterpret_cast<platform::scsi::SimulatorEntry>(
                                    module_->Symbol(platform::scsi::kSimulatorEntry))
                              : nullptr;
    EXPECT_TRUE(open);
    platform::scsi::DriveInfo drive;
    drive.path = folder;
    drive.simulated = true;
    if (open) device_.reset(open(drive, &error));
    EXPECT_TRUE(device_) << error;
  }

 private:
  std::unique_ptr<platform::Library> module_;
  std::unique_ptr<platform::scsi::Device> device_;
};

class DeviceOperations : public simdrives::WithDrives<> {
 protected:
  void SetUp() override {
    Start({"dvd+r", "bd-re"});
    dvd_ = std::make_unique<PoweredDrive>(drives_.path() + "/a");
    bd_ = std::make_unique<PoweredDrive>(drives_.path() + "/b");
  }

  std::unique_ptr<PoweredDrive> dvd_, bd_;
};

// For each disc: the write speeds that the drive offers for it, fastest first, and the factor
// of 1385 KB/s (single DVD speed) on it.
struct DiscCase {
  const char* type;
  std::vector<Speed> burnSpeeds;  // empty: not compared
  float dvdSpeedFactor;
};

using SpeedsOfEachDisc = simdrives::WithDrives<::testing::TestWithParam<DiscCase>>;

TEST_P(SpeedsOfEachDisc, AreListedFastestFirstAsFactorsOfTheMediumsSingleSpeed) {
  Start({GetParam().type});
  const auto speeds = BurnSpeeds(u"D:");
  if (!GetParam().burnSpeeds.empty()) {
    EXPECT_EQ(speeds, GetParam().burnSpeeds);
  }
  ASSERT_FALSE(speeds.empty());
  for (size_t i = 1; i < speeds.size(); ++i) EXPECT_GT(speeds[i - 1].kbps, speeds[i].kbps);
  float factor = 0;
  ASSERT_EQ(ConvertSpeedFromKBPerSec(1385, &factor), VX_OK);
  EXPECT_FLOAT_EQ(factor, GetParam().dvdSpeedFactor);
  ASSERT_EQ(DAConvertSpeedFromKBPerSec(u"D:", 1385, &factor), VX_OK);
  EXPECT_FLOAT_EQ(factor, GetParam().dvdSpeedFactor);
}

const std::vector<Speed> kDvdSpeeds{{16, 22160}, {8, 11080}, {4, 5540}};
const std::vector<Speed> kBdSpeeds{{6, 26970}, {4, 17980}, {2, 8990}};

INSTANTIATE_TEST_SUITE_P(
    Discs, SpeedsOfEachDisc,
    ::testing::Values(
        // A CD drive is asked speed by speed; the list starts at its highest.
        DiscCase{"cd-r", {}, 7.9f}, DiscCase{"cd-rw", {}, 7.9f}, DiscCase{"cd-rom", {}, 7.9f},
        DiscCase{"dvd-r", kDvdSpeeds, 1.0f}, DiscCase{"dvd-r-dl", kDvdSpeeds, 1.0f},
        DiscCase{"dvd-rw", kDvdSpeeds, 1.0f}, DiscCase{"dvd-ram", kDvdSpeeds, 1.0f},
        DiscCase{"dvd+r", kDvdSpeeds, 1.0f}, DiscCase{"dvd+r-dl", kDvdSpeeds, 1.0f},
        DiscCase{"dvd+rw", kDvdSpeeds, 1.0f}, DiscCase{"dvd-rom", kDvdSpeeds, 1.0f},
        DiscCase{"bd-r", kBdSpeeds, 0.3f}, DiscCase{"bd-re", kBdSpeeds, 0.3f},
        DiscCase{"bd-rom", kBdSpeeds, 0.3f},
        // Without a disc the speeds are those for CD-R, and a speed counts as CD speed.
        DiscCase{"none", {}, 7.9f}),
    [](const auto& test) {
      std::string name = test.param.type;
      for (char& c : name) c = c == '-' ? '_' : c == '+' ? 'P' : c;
      return name;
    });

TEST_F(DeviceOperations, ACdDriveStartsItsListAtItsHighestSpeed) {
  drives_.AddDisc("c", "cd-r");
  ASSERT_EQ(RescanDevices(), VX_OK);
  const auto speeds = BurnSpeeds(u"F:");
  ASSERT_FALSE(speeds.empty());
  EXPECT_EQ(speeds.front(), (Speed{48, 8467}));
}

TEST_F(DeviceOperations, ASpeedListIsCountedOrCutToItsCapacity) {
  // Counting knows no capacity.
  for (int32_t capacity : {100, 0, 1}) {
    int32_t count = capacity;
    ASSERT_EQ(DAGetPossibleBurnSpeeds(u"D:", nullptr, &count), VX_OK) << capacity;
    EXPECT_EQ(count, 3);
  }
  int32_t count = 3;
  TSpeedEntry all[3];
  EXPECT_EQ(DAGetPossibleBurnSpeeds(u"D:", all, &count), VX_OK);
  EXPECT_EQ(count, 3);
  TSpeedEntry entries[2];
  count = 1;
  EXPECT_EQ(DAGetPossibleBurnSpeeds(u"D:", entries, &count), VX_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(+entries[0].SpeedKBps, 22160);
  EXPECT_EQ(DAGetPossibleBurnSpeeds(u"D:", entries, nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(DAGetPossibleBurnSpeeds(u"Q:", entries, &count), VX_NOT_ALLOWED);
  EXPECT_EQ(count, 0);
}

TEST_F(DeviceOperations, TheHighestReadSpeedIsTheReadSpeed) {
  // The BD drive reads faster than it writes.
  int32_t write = 0, read = 0;
  ASSERT_EQ(DAGetMaxBurnSpeed(u"E:", &write), VX_OK);
  ASSERT_EQ(DAGetMaxReadSpeed(u"E:", &read), VX_OK);
  EXPECT_EQ(write, 26970);
  EXPECT_EQ(read, 35960);
  EXPECT_EQ(GetMaxReadSpeed(0, &read), VX_OK);
  EXPECT_EQ(read, 22160);
  EXPECT_EQ(GetMaxReadSpeed(3, &read), VX_BAD_REQUEST);
  EXPECT_EQ(read, -1);
}

TEST_F(DeviceOperations, SpeedsAreSetAndTheMaximumIsRememberedForTheEngine) {
  ASSERT_EQ(AddBurnDevice(u"E:"), VX_OK);
  ASSERT_EQ(SetReadSpeed(0, 11080), VX_OK);
  int32_t speed = 0;
  ASSERT_EQ(GetReadSpeed(0, &speed), VX_OK);
  EXPECT_EQ(speed, 11080);
  for (const int32_t maximum : {0, -1}) {
    ASSERT_EQ(SetBurnSpeed(1, 8990), VX_OK);
    ASSERT_EQ(GetBurnSpeed(1, &speed), VX_OK);
    EXPECT_EQ(speed, 8990);
    // The maximum, asked for on one device, is answered as 0 for every device.
    ASSERT_EQ(SetBurnSpeed(1, maximum), VX_OK);
    for (const int32_t index : {0, 1}) {
      speed = -5;
      EXPECT_EQ(GetBurnSpeed(index, &speed), VX_OK);
      EXPECT_EQ(speed, 0) << maximum << " " << index;
    }
    EXPECT_EQ(DAGetBurnSpeed(u"E:", &speed), VX_OK);
    EXPECT_EQ(speed, 0);
  }
  ASSERT_EQ(GetReadSpeed(0, &speed), VX_OK);
  EXPECT_EQ(speed, 11080);  // the read speed is apart
  EXPECT_EQ(GetBurnSpeed(2, &speed), VX_BAD_REQUEST);
  EXPECT_EQ(speed, -1);
}

TEST_F(DeviceOperations, IdentityStringsAreZeroPaddedToTheirFields) {
  vx_char vendor[9], product[17], revision[5];
  std::memset(vendor, 0xFF, sizeof vendor);
  ASSERT_EQ(GetDeviceInformation(0, vendor, product, revision), VX_OK);
  EXPECT_EQ(std::u16string(vendor, 9), std::u16string(u"QUILLMRE\0", 9));
  EXPECT_EQ(std::u16string(product, 17), std::u16string(u"SIMULATED REC   \0", 17));
  EXPECT_EQ(std::u16string(revision, 5), std::u16string(u"1.00\0", 5));
  EXPECT_EQ(DAGetDeviceInformation(u"E:", vendor, nullptr, revision), VX_BAD_PARAMETER);
  EXPECT_EQ(DAGetDeviceInformation(u"#", vendor, product, revision), VX_NOT_ALLOWED);
}

TEST_F(DeviceOperations, TheExtendedRecordIsZeroedAndFilled) {
  TDeviceInfoExData info;
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(DAGetDeviceInformationEx(u"E:", &info), VX_OK);
  EXPECT_EQ(std::u16string(info.Name), u"QUILLMRE SIMULATED REC   ");
  EXPECT_EQ(std::u16string(info.Revision), u"1.00");
  EXPECT_EQ(std::u16string(info.LoaderType), u"Tray");
  EXPECT_GT(+info.BufferSize, 0);
  EXPECT_EQ(info.Reserved[0], 0);
  EXPECT_EQ(info.Reserved[sizeof info.Reserved - 1], 0);

  // A missing or unknown name still leaves a zeroed record.
  const TDeviceInfoExData zero{};
  for (const vx_char* name : {static_cast<const vx_char*>(nullptr), u"Y:"}) {
    std::memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(DAGetDeviceInformationEx(name, &info), VX_NOT_ALLOWED);
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
  }
  // A bad index is refused before the record is touched.
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_EQ(GetDeviceInformationEx(4, &info), VX_BAD_REQUEST);
  EXPECT_EQ(+info.BufferSize, static_cast<int32_t>(0xABABABAB));
}

TEST_F(DeviceOperations, CapabilitiesAreAskedOnceAndReadThroughAHandle) {
  uint64_t mask = 0;
  ASSERT_EQ(GetDeviceCapabilities(0, &mask), VX_OK);
  EXPECT_NE(mask & VX_CAP_WRITE_DVD_PLUS_R, 0u);
  EXPECT_NE(mask & VX_CAP_READ_BD_ROM, 0u);

  int32_t first = -1, second = -1;
  ASSERT_EQ(GetDeviceCapabilitiesHandle(0, &first), VX_OK);
  ASSERT_EQ(DAGetDeviceCapabilitiesHandle(u"E:", &second), VX_OK);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  struct Case {
    uint64_t id;
    VxResult result;
    uint8_t present;
  } const cases[] = {
      {VX_CAP_WRITE_CD_R, VX_OK, 1},  // answered from the capabilities page
      {VX_CAP_WRITE_DVD_PLUS_R, VX_OK, (mask & VX_CAP_WRITE_DVD_PLUS_R) != 0},  // the mask
      {VX_CAP_WRITE_HD_DVD_R, VX_OK, 0},    // a mask bit that is clear
      {VX_CAP_LOCK_MEDIA, VX_OK, 1},        // a page bit beyond the mask
      {VX_CAP_LIGHT_SCRIBE, VX_OK, 0},      // a feature flag
      {0x10000, VX_UNKNOWN_CAPABILITY, 0},  // a mask bit that no capability uses
      {VX_CAP_WRITE_CD_R | VX_CAP_WRITE_CD_RW, VX_UNKNOWN_CAPABILITY, 0},
      {VX_CAP_ANSWERED + 0x27, VX_UNKNOWN_CAPABILITY, 0},
  };
  for (const auto& c : cases) {
    uint8_t present = 7;
    EXPECT_EQ(AnalyseDeviceCapability(second, c.id, &present), c.result) << std::hex << c.id;
    EXPECT_EQ(present, c.present) << std::hex << c.id;
  }

  EXPECT_EQ(ReleaseDeviceCapabilities(first), VX_OK);
  EXPECT_EQ(ReleaseDeviceCapabilities(first), VX_INVALID_HANDLE);
  uint8_t present = 7;
  EXPECT_EQ(AnalyseDeviceCapability(first, VX_CAP_WRITE_CD_R, &present), VX_INVALID_HANDLE);
  EXPECT_EQ(present, 0);
  for (const int32_t bad : {-1, 2}) {
    EXPECT_EQ(AnalyseDeviceCapability(bad, VX_CAP_WRITE_CD_R, &present), VX_INVALID_HANDLE);
    EXPECT_EQ(ReleaseDeviceCapabilities(bad), VX_INVALID_HANDLE);
  }
  // Handles are never given again.
  int32_t third = -1;
  ASSERT_EQ(GetDeviceCapabilitiesHandle(0, &third), VX_OK);
  EXPECT_EQ(third, 2);
  EXPECT_EQ(AnalyseDeviceCapability(third, VX_CAP_WRITE_CD_R, nullptr), VX_BAD_PARAMETER);
}

TEST_F(DeviceOperations, TheTrayOpensAndCloses) {
  uint8_t ready = 0;
  ASSERT_EQ(IsDeviceReady(0, &ready), VX_OK);
  EXPECT_EQ(ready, 1);
  ASSERT_EQ(EjectDevice(0), VX_OK);
  ASSERT_EQ(DAIsDeviceReady(u"D:", &ready), VX_OK);
  EXPECT_EQ(ready, 0);
  ASSERT_EQ(DACloseDevice(u"D:"), VX_OK);
  ASSERT_EQ(IsDeviceReady(0, &ready), VX_OK);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(LockMedium(0, 1), VX_OK);
  EXPECT_EQ(DALockMedium(u"D:", 0), VX_OK);
  EXPECT_EQ(DAEjectDevice(nullptr), VX_BAD_PARAMETER);
  EXPECT_EQ(DAEjectDevice(u"P:"), VX_NOT_ALLOWED);
}

TEST_F(DeviceOperations, TheRegionIsOneToSix) {
  EXPECT_EQ(SetRegionalCode(0, 7), VX_BAD_PARAMETER);
  EXPECT_EQ(SetRegionalCode(0, 0), VX_BAD_PARAMETER);
  EXPECT_EQ(SetRegionalCode(5, 1), VX_BAD_REQUEST);
  EXPECT_EQ(DASetRegionalCode(u"R:", 1), VX_NOT_ALLOWED);
}

}  // namespace
