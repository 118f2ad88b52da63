// The library's exports against a real kernel's drives (see guest_drives.h): the device list
// names the CD-ROM drive and the recorder, they can be chosen as read and burn device, and the
// medium record tells the blank DVD+R from the closed disc of the image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../guest_drives.h"
#include "vxdata.h"

namespace {

using guest::kSector;

std::u16string Trimmed(const vx_char* text) {
  std::u16string s(text);
  s.erase(s.find_last_not_of(u' ') + 1);
  return s;
}

class EngineExports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Simulated drives would hide the kernel's.
    ASSERT_EQ(std::getenv("QUILLMERE_DRIVES"), nullptr);
  }
  void SetUp() override { ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK); }
  void TearDown() override { EXPECT_EQ(DeInitialize(), VX_OK); }
};

TEST_F(EngineExports, ListsTheReaderAndTheRecorderWithTheirIdentity) {
  TDeviceList list;
  int32_t count = 0;
  ASSERT_EQ(GetDevices(&list, &count, 0), VX_OK);
  ASSERT_EQ(count, 2) << "the guest has a CD-ROM drive and a recorder";
  const char16_t* letters[] = {u"D:", u"E:"};
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const std::u16string name = list.Names[i];
    EXPECT_EQ(name.substr(0, 2), letters[i]);

    vx_char vendor[9] = {}, product[17] = {}, revision[5] = {};
    ASSERT_EQ(DAGetDeviceInformation(letters[i], vendor, product, revision), VX_OK);
    const std::u16string v = Trimmed(vendor), p = Trimmed(product);
    EXPECT_FALSE(v.empty()) << "the drive names its vendor";
    EXPECT_FALSE(p.empty()) << "the drive names its product";
    // The display name carries the identity the drive gave.
    EXPECT_NE(name.find(v), std::u16string::npos);
    EXPECT_NE(name.find(p.substr(0, 8)), std::u16string::npos);
  }
  // Only the recorder writes.
  ASSERT_EQ(GetDevices(&list, &count, 1), VX_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::u16string(list.Names[0]).substr(0, 2), u"E:");
}

// The ASPI layer over the kernel's drives: the same two drives, each read as it is read
// through the system's own access. The drives' addresses are the layer's own, so the names
// are compared from the letter on and from the vendor on.
TEST_F(EngineExports, TheASPILayerListsTheSameDrives) {
  TDeviceList system, layer;
  int32_t systemCount = 0, layerCount = 0;
  ASSERT_EQ(GetDevices(&system, &systemCount, 0), VX_OK);
  ASSERT_EQ(SetASPI(VX_ASPI_WINASPI), VX_OK);
  int32_t kind = -1;
  ASSERT_EQ(GetASPI(&kind), VX_OK);
  ASSERT_EQ(kind, VX_ASPI_WINASPI) << "the ASPI module lies beside the library";
  ASSERT_EQ(GetDevices(&layer, &layerCount, 0), VX_OK);
  ASSERT_EQ(layerCount, systemCount);
  for (int32_t i = 0; i < layerCount; ++i) {
    const std::u16string a = system.Names[i], b = layer.Names[i];
    EXPECT_EQ(a.substr(0, 2), b.substr(0, 2));
    EXPECT_EQ(a.substr(a.find(u"] ")), b.substr(b.find(u"] ")));
  }
  const auto image = guest::TestDisc();
  ASSERT_FALSE(image.empty());
  TMediumInfoData medium{};
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);
  ASSERT_EQ(GetMediumInformation(-2, &medium), VX_OK);
  EXPECT_EQ(+medium.MediumStatus, VX_MEDIUM_STATUS_COMPLETE);
  EXPECT_EQ(+medium.MediumUsedSize, double(image.size()));
}

TEST_F(EngineExports, MediumRecordsOfTheChosenBurnAndReadDevices) {
  const auto image = guest::TestDisc();
  ASSERT_FALSE(image.empty());
  ASSERT_EQ(SetBurnDevice(u"E:"), VX_OK);
  ASSERT_EQ(SetReadDevice(u"D:"), VX_OK);

  TMediumInfoData blank{};
  ASSERT_EQ(GetMediumInformation(-1, &blank), VX_OK);
  EXPECT_EQ(+blank.MediumTypeCode, VX_MEDIUM_DVD_PLUS_R);
  EXPECT_EQ(std::u16string(blank.MediumType), u"DVD+R");
  EXPECT_EQ(+blank.MediumStatus, VX_MEDIUM_STATUS_EMPTY);
  EXPECT_EQ(+blank.LastSession, 0);
  EXPECT_EQ(+blank.LastTrack, 0);
  EXPECT_EQ(+blank.MediumUsedSize, 0);
  EXPECT_GT(+blank.MediumFreeSize, 0);
  EXPECT_EQ(+blank.MediumSize, blank.MediumFreeSize);

  TMediumInfoData closed{};
  ASSERT_EQ(GetMediumInformation(-2, &closed), VX_OK);
  EXPECT_EQ(+closed.MediumTypeCode, VX_MEDIUM_CD_ROM);
  EXPECT_EQ(+closed.MediumStatus, VX_MEDIUM_STATUS_COMPLETE);
  EXPECT_EQ(+closed.LastSessionStatus, VX_SESSION_STATUS_COMPLETE);
  EXPECT_EQ(+closed.LastSession, 1);
  EXPECT_EQ(+closed.LastTrack, 1);
  EXPECT_EQ(+closed.MediumSize, double(image.size()));
  EXPECT_EQ(+closed.MediumUsedSize, double(image.size()));
  EXPECT_EQ(+closed.MediumFreeSize, 0);

  // The same records by name.
  TMediumInfoData byName{};
  ASSERT_EQ(DAGetMediumInformation(u"D:", &byName), VX_OK);
  EXPECT_EQ(+byName.MediumSize, closed.MediumSize);
  ASSERT_EQ(DAGetMediumInformation(u"E:", &byName), VX_OK);
  EXPECT_EQ(+byName.MediumTypeCode, VX_MEDIUM_DVD_PLUS_R);
}

}  // namespace
