// The device list, the choice of burn and read devices, and how devices are found by name,
// against simulated drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using simdrives::SimulatedDrives;

// The unit at index 5 is the middle digit of the bracketed address, the one DisplayName overwrites
// with the target; changing the text before it means changing that index as well.
const std::u16string kDriveName = u"  [0;0;0] QUILLMRE SIMULATED REC 1.00";

// Copies the first `count` entries into strings that compare by value. A count of zero or below
// gives an empty vector, since the loop never runs.
std::vector<std::u16string> Names(const TDeviceList& list, int32_t count) {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(list.Names[i]);
  return names;
}

// The count starts at -1, so a call that fails without writing it yields an empty list next to the
// recorded failure, and `list` is not read uninitialized.
std::vector<std::u16string> BurnDevices() {
  TDeviceList list;
  int32_t count = -1;
  EXPECT_EQ(GetBurnDevices(&list, &count), VX_OK);
  return Names(list, count);
}

// `length` goes in as the capacity of the buffer and comes back as the number of units in the
// name. A failed call gives an empty string and no test failure of its own, so the caller's
// comparison has to show it.
std::u16string ReadDevice() {
  vx_char buffer[VX_DEVICE_NAME_UNITS];
  int32_t length = VX_DEVICE_NAME_UNITS;
  const VxResult result = GetReadDevice(buffer, &length);
  return result == VX_OK ? std::u16string(buffer, static_cast<size_t>(length)) : u"";
}

// The display name of drive `letter`, the one at target `target` of the simulator.
std::u16string DisplayName(char16_t letter, int target) {
  std::u16string name = kDriveName;
  // One digit is written, so `target` must lie in 0 to 9. DisplayName(u'E', 1) gives "E:  [0;1;0]
  // QUILLMRE SIMULATED REC 1.00".
  name[5] = static_cast<char16_t>(u'0' + target);
  return std::u16string{letter, u':'} + name;
}

class Devices : public simdrives::WithDrives<> {
 protected:
  // The drives get letters from D: on and targets from 0 on, in this order: D: holds the CD-R, E:
  // the DVD+RW, and F: is empty. The tests below rely on these positions.
  void SetUp() override { Start({"cd-r", "dvd+rw", "none"}); }
};

TEST_F(Devices, ListsEveryDriveByItsDisplayName) {
  TDeviceList list;
  int32_t count = 0;
  ASSERT_EQ(GetDevices(&list, &count, 0), VX_OK);
  EXPECT_EQ(Names(list, count),
            (std::vector{DisplayName(u'D', 0), DisplayName(u'E', 1), DisplayName(u'F', 2)}));
  // The simulated drive writes every medium, so all count as burners.
  ASSERT_EQ(GetDevices(&list, &count, 1), VX_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(GetDevices(nullptr, &count, 0), VX_BAD_PARAMETER);
  EXPECT_EQ(GetDevices(&list, nullptr, 0), VX_BAD_PARAMETER);
}

TEST_F(Devices, TheFirstDriveIsBurnAndReadDeviceAfterInitialize) {
  EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'D', 0)});
  EXPECT_EQ(ReadDevice(), DisplayName(u'D', 0));
  int32_t kind = -1;
  EXPECT_EQ(GetASPI(&kind), VX_OK);
  EXPECT_EQ(kind, VX_ASPI_INTERNAL);
  EXPECT_EQ(GetASPI(nullptr), VX_BAD_PARAMETER);
}

// The ASPI layer lies beside the library: its kinds are what they say, any other kind is the
// system's own access, and every kind lists the same drives. (Without the layer, every kind
// ends with the system's own access: AspiModule.MissingFallsBackToTheSystemsAccess.)
TEST_F(Devices, EachKindListsTheSameDrivesAndAnUnknownOneIsTheSystemsOwnAccess) {
  for (const int32_t kind : {int32_t{VX_ASPI_WINASPI}, int32_t{VX_ASPI_FROGASPI}, int32_t{7}}) {
    ASSERT_EQ(SetASPI(kind), VX_OK) << kind;
    int32_t reported = -1;
    EXPECT_EQ(GetASPI(&reported), VX_OK);
    // Kind 7 is accepted by SetASPI but not reported back: the getter names the access that is
    // really in use.
    EXPECT_EQ(reported, kind == 7 ? int32_t{VX_ASPI_INTERNAL} : kind) << kind;
    EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'D', 0)});
  }
}

// Only the first two units select a drive, so "E:" and the full display name are equal, while "E"
// is too short to match.
TEST_F(Devices, NamesAreFoundByTheirFirstTwoUnitsExactly) {
  struct Case {
    std::u16string name;
    VxResult result;
  } const cases[] = {
      {u"E:", VX_OK},
      {u"E:anything after the letter", VX_OK},
      {DisplayName(u'E', 1), VX_OK},
      {u"e:", VX_INVALID_DEVICE},  // the case counts
      {u"E", VX_INVALID_DEVICE},
      {u"", VX_INVALID_DEVICE},
      {u"Z:", VX_INVALID_DEVICE},
      {u"#", VX_INVALID_DEVICE},  // the image recorder is off
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SetBurnDevice(c.name.c_str()), c.result) << std::string(c.name.begin(), c.name.end());
  }
  // Null stands outside the table because a std::u16string cannot hold it.
  EXPECT_EQ(SetBurnDevice(nullptr), VX_INVALID_DEVICE);
  // The failed calls came after the good ones, so this also shows that a rejected name leaves the
  // earlier choice in place. D: is gone, since setting replaces the list where adding extends it.
  EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'E', 1)});
  uint8_t ready = 0;
  // The calls that take a device name directly answer an unknown one with VX_NOT_ALLOWED, not with
  // VX_INVALID_DEVICE as the setters do.
  EXPECT_EQ(DAIsDeviceReady(u"e:", &ready), VX_NOT_ALLOWED);
  EXPECT_EQ(DAIsDeviceReady(u"#", &ready), VX_NOT_ALLOWED);
}

TEST_F(Devices, BurnDevicesAreAddedOnceAndTheLastOneStays) {
  EXPECT_EQ(AddBurnDevice(u"F:"), VX_OK);
  EXPECT_EQ(AddBurnDevice(u"F:"), VX_OK);
  EXPECT_EQ(AddBurnDevice(u"X:"), VX_INVALID_DEVICE);
  // The order is that of adding: D: was there from the start, F: follows, and the second add of F:
  // left no duplicate.
  EXPECT_EQ(BurnDevices(), (std::vector{DisplayName(u'D', 0), DisplayName(u'F', 2)}));
  int32_t count = 0;
  EXPECT_EQ(GetActiveDevicesCount(&count), VX_OK);
  EXPECT_EQ(count, 2);

  // An index is a position in the burn devices: F: is index 1, and there is no index 2.
  uint8_t ready = 0;
  EXPECT_EQ(IsDeviceReady(1, &ready), VX_OK);
  EXPECT_EQ(ready, 0);  // F: holds no disc
  EXPECT_EQ(IsDeviceReady(2, &ready), VX_BAD_REQUEST);
  // 255 marks a bad index, apart from the 0 of an empty drive.
  EXPECT_EQ(ready, 255);
  EXPECT_EQ(IsDeviceReady(-3, &ready), VX_BAD_REQUEST);

  EXPECT_EQ(RemoveBurnDevice(u"E:"), VX_OK);  // not among them
  EXPECT_EQ(RemoveBurnDevice(u"D:"), VX_OK);
  // F: is the last one left by now, so the list never becomes empty through removal.
  EXPECT_EQ(RemoveBurnDevice(u"F:"), VX_NOT_ALLOWED);
  EXPECT_EQ(RemoveBurnDevice(u"Q:"), VX_INVALID_DEVICE);
  EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'F', 2)});
  EXPECT_EQ(GetActiveDevicesCount(nullptr), VX_BAD_PARAMETER);
}

// The name here ends after the address: 12 units. A capacity of 12 fails because the terminator
// needs a 13th; both outcomes report 12, the length without it.
TEST_F(Devices, TheBurnDeviceNameNeedsRoomForItsTerminator) {
  const std::u16string shortName = u"D:  [0;0;0] ";
  const auto length = static_cast<int32_t>(shortName.size());
  // The marker shows that a call with too little room writes nothing to the buffer.
  vx_char buffer[VX_DEVICE_NAME_UNITS] = {u'x'};
  int32_t capacity = length;
  EXPECT_EQ(GetBurnDevice(buffer, &capacity), VX_BUFFER_TOO_SMALL);
  EXPECT_EQ(capacity, length);
  EXPECT_EQ(buffer[0], u'x');
  capacity = length + 1;
  ASSERT_EQ(GetBurnDevice(buffer, &capacity), VX_OK);
  EXPECT_EQ(capacity, length);
  EXPECT_EQ(std::u16string(buffer), shortName);
  EXPECT_EQ(GetBurnDevice(buffer, nullptr), VX_BAD_PARAMETER);
  // The successful call lowered `capacity` to 12, so it is raised again; the null buffer is then
  // the only thing wrong.
  capacity = length + 1;
  EXPECT_EQ(GetBurnDevice(nullptr, &capacity), VX_BAD_PARAMETER);
}

TEST_F(Devices, TheReadDeviceIsChosenApartFromTheBurnDevices) {
  EXPECT_EQ(SetReadDevice(u"F:"), VX_OK);
  EXPECT_EQ(ReadDevice(), DisplayName(u'F', 2));
  EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'D', 0)});
  // ">" is the image file, whether or not the image recorder is on.
  EXPECT_EQ(SetReadDevice(u">"), VX_OK);
  EXPECT_EQ(ReadDevice(), u">");
  EXPECT_EQ(SetReadDevice(u"V:"), VX_INVALID_DEVICE);
  EXPECT_EQ(ReadDevice(), u">");
}

TEST_F(Devices, ARescanFindsNewDrivesAndResetsTheChoice) {
  // Both choices are moved away from D: first, otherwise the reset to the first drive would not be
  // visible.
  ASSERT_EQ(SetBurnDevice(u"F:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"E:"), VX_OK);
  drives_.AddDisc("d", "bd-r");
  ASSERT_EQ(RescanDevices(), VX_OK);
  TDeviceList list;
  int32_t count = 0;
  ASSERT_EQ(GetDevices(&list, &count, 0), VX_OK);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'D', 0)});
  EXPECT_EQ(ReadDevice(), DisplayName(u'D', 0));
}

TEST_F(Devices, TheImageRecorderIsOfferedFirstAndFoundByHash) {
  ASSERT_EQ(EnableImageDevice(1), VX_OK);
  TDeviceList list;
  int32_t count = 0;
  ASSERT_EQ(GetDevices(&list, &count, 1), VX_OK);
  // An assertion, because the entries read next exist only if the list was filled.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::u16string(list.Names[0]), u"#: Image device");
  EXPECT_EQ(std::u16string(list.Names[1]), DisplayName(u'D', 0));
  // It is the burn and the read device now, and "#" finds it.
  ASSERT_EQ(BurnDevices().size(), 1u);
  EXPECT_TRUE(BurnDevices()[0].starts_with(u"#:  [0;0;0] "));
  EXPECT_TRUE(ReadDevice().starts_with(u"#:"));
  TMediumInfoData info{};
  ASSERT_EQ(GetMediumInformation(-1, &info), VX_OK);
  // The unary plus hands the macro a promoted copy of the field instead of a reference to it.
  EXPECT_EQ(+info.MediumTypeCode, VX_MEDIUM_CD_RW);  // an image written as a CD
  uint8_t ready = 0;
  EXPECT_EQ(DAIsDeviceReady(u"#", &ready), VX_OK);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(AddBurnDevice(u"E:"), VX_OK);
  EXPECT_EQ(BurnDevices().size(), 2u);

  ASSERT_EQ(EnableImageDevice(0), VX_OK);
  // Switching the recorder off resets the whole choice: E:, added just before, is dropped along
  // with the image device.
  EXPECT_EQ(BurnDevices(), std::vector{DisplayName(u'D', 0)});
  EXPECT_EQ(DAIsDeviceReady(u"#", &ready), VX_NOT_ALLOWED);
  ASSERT_EQ(GetDevices(&list, &count, 0), VX_OK);
  EXPECT_EQ(count, 3);
}

using DevicesWithTheImageRecorder = simdrives::WithDrives<>;

// Uses the plain fixture, since the SetUp of Devices would already have started the engine without
// the image recorder.
TEST_F(DevicesWithTheImageRecorder, StartWithItAsTheOnlyDevice) {
  // Drives are listed once the image recorder is off again and the drives are scanned.
  Start({"dvd-r"}, true);
  TDeviceList list;
  int32_t count = 0;
  ASSERT_EQ(GetDevices(&list, &count, 0), VX_OK);
  EXPECT_EQ(Names(list, count), std::vector<std::u16string>{u"#: Image device"});
  EXPECT_EQ(ReadDevice().substr(0, 2), u"#:");
  ASSERT_EQ(EnableImageDevice(0), VX_OK);
  ASSERT_EQ(GetDevices(&list, &count, 0), VX_OK);
  EXPECT_EQ(Names(list, count), std::vector{DisplayName(u'D', 0)});
}

TEST(DevicesWithoutDrives, NothingIsSelected) {
  // The empty simulator is set up before Initialize looks for drives and outlives DeInitialize.
  SimulatedDrives none;
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  TDeviceList list;
  int32_t count = -1;
  EXPECT_EQ(GetDevices(&list, &count, 0), VX_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(BurnDevices(), std::vector<std::u16string>{});
  vx_char buffer[VX_DEVICE_NAME_UNITS];
  int32_t length = VX_DEVICE_NAME_UNITS;
  EXPECT_EQ(GetBurnDevice(buffer, &length), VX_GENERAL_ERROR);
  EXPECT_EQ(GetReadDevice(buffer, &length), VX_GENERAL_ERROR);
  // The failed calls leave the capacity alone, which is why one `length` could serve both.
  EXPECT_EQ(length, VX_DEVICE_NAME_UNITS);
  EXPECT_EQ(EjectDevice(-1), VX_NOT_ALLOWED);
  // With no burn devices even index 0 is out of range, a different answer from -1, which names no
  // position.
  EXPECT_EQ(EjectDevice(0), VX_BAD_REQUEST);
  EXPECT_EQ(Abort(), VX_NOT_ALLOWED);  // no job runs
  // No fixture does this here, and the next test needs the engine to be down.
  DeInitialize();
}

// The arguments are usable ones, so the answer comes from the absent engine and not from a
// parameter check.
TEST(DevicesWithoutEngine, EveryExportAnswersNotAllowed) {
  TDeviceList list;
  int32_t value = 0;
  uint8_t byte = 0;
  EXPECT_EQ(GetDevices(&list, &value, 0), VX_NOT_ALLOWED);
  EXPECT_EQ(SetBurnDevice(u"D:"), VX_NOT_ALLOWED);
  EXPECT_EQ(GetASPI(&value), VX_NOT_ALLOWED);
  EXPECT_EQ(SetASPI(0), VX_NOT_ALLOWED);
  EXPECT_EQ(EnableMCNDisabling(1), VX_NOT_ALLOWED);
  EXPECT_EQ(EnableImageDevice(1), VX_NOT_ALLOWED);
  EXPECT_EQ(Abort(), VX_NOT_ALLOWED);
  EXPECT_EQ(DAIsDeviceReady(u"D:", &byte), VX_NOT_ALLOWED);
  EXPECT_EQ(GetMaxReadSpeed(0, &value), VX_NOT_ALLOWED);
}

}  // namespace
