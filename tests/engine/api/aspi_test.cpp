// The drives through the ASPI layer, the module beside the library: the same drives by the
// same names as through the system's own access, and the same discs burned through either.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "burn_helpers.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;

std::vector<std::u16string> DeviceNames() {
  TDeviceList list;
  int32_t count = 0;
  EXPECT_EQ(GetDevices(&list, &count, 0), VX_OK);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < count; ++i) names.emplace_back(list.Names[i]);
  return names;
}

int32_t InterfaceKind() {
  int32_t kind = -1;
  EXPECT_EQ(GetASPI(&kind), VX_OK);
  return kind;
}

// Every time that the file systems record is this one, so that two layouts made at different
// moments are the same.
void FixTimes() {
  const TPackedDateTime moment{126, 12, 29, 12, 0, 0, {}};
  TFileTimeExData times{1, moment, 1, moment, 1, moment, 1};
  ASSERT_EQ(SetFileTimeEx(&times), VX_OK);
  TISOInfoExData info{};
  ASSERT_EQ(GetISOInfoEx(&info), VX_OK);
  info.UseCreationDateTime = info.UseModificationDateTime = 1;
  info.CreationDateTime = info.ModificationDateTime = moment;
  ASSERT_EQ(SetISOInfoEx(&info), VX_OK);
}

class ThroughASPI : public simdrives::WithDrives<> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("aspi"); }
  void TearDown() override {
    simdrives::WithDrives<>::TearDown();
    fs::remove_all(scratch_);
  }

  fs::path DriveFolder(const char* name) const { return fs::path(drives_.path()) / name; }

  fs::path scratch_;
};

TEST_F(ThroughASPI, EveryKindReachesTheDrivesByTheirNames) {
  Start({"cd-r", "dvd+rw", "none"});
  const auto names = DeviceNames();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(InterfaceKind(), VX_ASPI_INTERNAL);
  for (const int32_t kind : {VX_ASPI_WINASPI, VX_ASPI_FROGASPI}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(SetASPI(kind), VX_OK);
    EXPECT_EQ(InterfaceKind(), kind);
    EXPECT_EQ(DeviceNames(), names);
    // Each drive answers through the layer: the blank CD-R is ready, the empty drive is not.
    uint8_t ready = 0;
    ASSERT_EQ(DAIsDeviceReady(u"D:", &ready), VX_OK);
    EXPECT_EQ(ready, 1);
    ASSERT_EQ(DAIsDeviceReady(u"F:", &ready), VX_OK);
    EXPECT_EQ(ready, 0);
    TDeviceInfoExData info{};
    ASSERT_EQ(DAGetDeviceInformationEx(u"E:", &info), VX_OK);
    EXPECT_EQ(std::u16string(info.Name).substr(0, 8), u"QUILLMRE");
  }
  ASSERT_EQ(SetASPI(VX_ASPI_INTERNAL), VX_OK);
  EXPECT_EQ(InterfaceKind(), VX_ASPI_INTERNAL);
}

// A layer that finds no drive has no host adapter: every kind ends with the system's access.
TEST_F(ThroughASPI, WithoutDrivesTheSystemsAccessServes) {
  Start({});
  for (const int32_t kind : {VX_ASPI_WINASPI, VX_ASPI_FROGASPI}) {
    ASSERT_EQ(SetASPI(kind), VX_OK);
    EXPECT_EQ(InterfaceKind(), VX_ASPI_INTERNAL);
  }
}

// One compilation burned once through each way onto drives of the same medium: the two discs
// are the same, sector by sector.
TEST_F(ThroughASPI, ABurnEqualsOneThroughTheSystemsAccess) {
  struct Case {
    const char* type;
    int32_t method;
  };
  for (const Case& c : {Case{"dvd+r", VX_WRITE_METHOD_TAO}, Case{"cd-r", VX_WRITE_METHOD_DAO},
                        Case{"cd-r", VX_WRITE_METHOD_TAO}}) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.method));
    simdrives::SimulatedDrives drives;
    drives.AddDisc("a", c.type);
    drives.AddDisc("b", c.type);
    ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
    JobEvents events;
    events.Register();
    const fs::path folder = scratch_ / c.type;
    WriteTree(folder, AwkwardTree());

    for (const int32_t kind : {VX_ASPI_INTERNAL, VX_ASPI_WINASPI}) {
      ASSERT_EQ(SetASPI(kind), VX_OK);
      ASSERT_EQ(InterfaceKind(), kind);
      ASSERT_EQ(SetBurnDevice(kind == VX_ASPI_INTERNAL ? u"D:" : u"E:"), VX_OK);
      ASSERT_EQ(CompileFolder(folder,
                              [&](PravikProjectOptions& o) {
                                o.WriteMethod = c.method;
                                std::memcpy(o.VolumeLabel, u"Same", 5 * sizeof(vx_char));
                                FixTimes();
                              }),
                VX_OK);
      ASSERT_EQ(Prepare(), VX_OK);
      ASSERT_EQ(Burn(), VX_OK);
      const JobEvents::End end = events.WaitForJobDone();
      EXPECT_EQ(end.order, (std::vector<std::string>{"BurnDone", "JobDone"}));
      EXPECT_EQ(end.burnDone, u"");
    }
    ASSERT_EQ(DeInitialize(), VX_OK);

    const fs::path a = fs::path(drives.path()) / "a", b = fs::path(drives.path()) / "b";
    for (const char* file : {"user.img", "raw.img", "state"}) {
      SCOPED_TRACE(file);
      ASSERT_EQ(fs::exists(a / file), fs::exists(b / file));
      if (!fs::exists(a / file)) continue;
      const std::string first = FileBytes(a / file), second = FileBytes(b / file);
      EXPECT_TRUE(first == second);
    }
    ExpectImageHolds(a / "user.img", CompiledTree(AwkwardTree()), scratch_);
  }
}

}  // namespace
