// The Mount Rainier view: logical sectors read from their medium addresses one command each,
// every other command untranslated, and the SIP and SDT test of a disc.
#include "devices/mrw_device.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "fake_disc_device.h"

namespace DrvLib {
namespace {

// A disc whose sector n begins with n, recording the address of every read and write.
class Medium final : public fake::Device {
 public:
  std::vector<std::tuple<char, int32_t, uint16_t>> calls;  // R(ead10), C(D), W(rite10), T(welve)
  std::set<int32_t> unreadable;
  bool* deleted = nullptr;

  ~Medium() override {
    if (deleted) *deleted = true;
  }
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override {
    calls.emplace_back('R', lba, count);
    if (unreadable.contains(lba)) return Fail(fake::kMediumError);
    for (uint16_t i = 0; i < count; ++i) {
      std::fill_n(buffer.begin() + 2048 * i, 2048, uint8_t{0});
      const int32_t sector = lba + i;
      std::memcpy(buffer.data() + 2048 * i, &sector, sizeof sector);
      if (const auto it = sectors.find(sector); it != sectors.end()) {
        std::copy(it->second.begin(), it->second.end(), buffer.begin() + 2048 * i);
      }
    }
    return Ok();
  }
  bool ReadCD(int32_t lba, uint16_t count, uint8_t, uint8_t, DataBuffer) override {
    calls.emplace_back('C', lba, count);
    return Ok();
  }
  bool Write10(int32_t lba, uint16_t count, ConstDataBuffer) override {
    calls.emplace_back('W', lba, count);
    return Ok();
  }
  bool Write12(int32_t lba, uint16_t count, ConstDataBuffer, bool, bool) override {
    calls.emplace_back('T', lba, count);
    return Ok();
  }
};

int32_t SectorNumber(const std::vector<uint8_t>& bytes, size_t sector) {
  int32_t n = 0;
  std::memcpy(&n, bytes.data() + 2048 * sector, sizeof n);
  return n;
}

TEST(MountRainierView, LogicalSectorsAreReadAtTheirMediumAddressesOneByOne) {
  auto owned = std::make_unique<Medium>();
  Medium& medium = *owned;
  MRWDeviceDecorator view(std::move(owned));
  const struct {
    int32_t logical, medium;
  } cases[] = {{0, 1280}, {4351, 5631}, {4352, 5888}, {8704, 8704 + 512 + 1280}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(2048);
    ASSERT_TRUE(view.Read10(c.logical, 1, bytes));
    EXPECT_EQ(SectorNumber(bytes, 0), c.medium) << c.logical;
  }
  // Across a packet's end the sectors come from both sides of the spare area.
  medium.calls.clear();
  std::vector<uint8_t> bytes(3 * 2048);
  ASSERT_TRUE(view.Read10(4350, 3, bytes));
  EXPECT_EQ(SectorNumber(bytes, 0), 5630);
  EXPECT_EQ(SectorNumber(bytes, 1), 5631);
  EXPECT_EQ(SectorNumber(bytes, 2), 5888);
  EXPECT_EQ(medium.calls, (decltype(medium.calls){{'R', 5630, 1}, {'R', 5631, 1}, {'R', 5888, 1}}));
  // Nothing to read is no failure.
  medium.calls.clear();
  EXPECT_TRUE(view.Read10(7, 0, {}));
  EXPECT_TRUE(medium.calls.empty());
}

TEST(MountRainierView, AFailingReadStopsWithTheSectorsBeforeItKept) {
  auto owned = std::make_unique<Medium>();
  Medium& medium = *owned;
  medium.unreadable = {1281};
  MRWDeviceDecorator view(std::move(owned));
  std::vector<uint8_t> bytes(3 * 2048, 0xEE);
  EXPECT_FALSE(view.Read10(0, 3, bytes));
  EXPECT_EQ(SectorNumber(bytes, 0), 1280);
  EXPECT_EQ(bytes[2 * 2048], 0xEE);  // the third was never asked for
  EXPECT_EQ(medium.calls.size(), 2u);
  EXPECT_EQ(view.GetSenseCode(), fake::kMediumError);  // the wrapped device's answer
  // A buffer that cannot hold every sector fails before writing past its end.
  medium.calls.clear();
  std::vector<uint8_t> short_(2048);
  EXPECT_FALSE(view.Read10(4, 2, short_));
  EXPECT_EQ(SectorNumber(short_, 0), 1284);
  EXPECT_EQ(medium.calls.size(), 1u);
}

TEST(MountRainierView, OtherCommandsKeepTheirAddressesAndTheDeviceGoesWithTheView) {
  bool deleted = false;
  auto owned = std::make_unique<Medium>();
  Medium& medium = *owned;
  medium.deleted = &deleted;
  medium.code = 3;
  {
    MRWDeviceDecorator view(std::move(owned));
    std::vector<uint8_t> bytes(2 * 2352);
    EXPECT_TRUE(view.Write10(100, 2, bytes));
    EXPECT_TRUE(view.Write12(4400, 2, bytes, true, false));
    EXPECT_TRUE(view.ReadCD(4400, 2, 0xF8, 0, bytes));
    EXPECT_EQ(medium.calls,
              (decltype(medium.calls){{'W', 100, 2}, {'T', 4400, 2}, {'C', 4400, 2}}));
    EXPECT_EQ(view.GetMediumType(), 3);
    EXPECT_FALSE(deleted);
  }
  EXPECT_TRUE(deleted);
}

// The first track ends at 20000: the SIP lies at 19968, the SDT at 19712.
TEST(MountRainierView, ADiscIsMountRainierWhenItsFirstTrackEndsWithTheSipAndTheSdt) {
  const auto signed_ = [](const char* signature) {
    return std::vector<uint8_t>(signature, signature + 3);
  };
  const struct {
    const char* sip;
    const char* sdt;
    bool trackInformation;
    bool expected;
  } cases[] = {
      {"SIP", "SDT", true, true},
      {"SIP", "SDX", true, false},  // the SIP alone is not enough
      {"SIX", "SDT", true, false},
      {"SIP", "SDT", false, false},  // no track information
  };
  for (const auto& c : cases) {
    Medium medium;
    medium.tracks = {fake::Track{.start = 100, .size = 19900}};
    if (!c.trackInformation) medium.refuseTrackInformation = true;
    medium.sectors[19968] = signed_(c.sip);
    medium.sectors[19712] = signed_(c.sdt);
    EXPECT_EQ(MRWDeviceDecorator::IsMRWMedium(medium), c.expected) << c.sip << " " << c.sdt;
  }
  Medium tiny;  // a track too short to end with the tables
  tiny.tracks = {fake::Track{.start = 0, .size = 20}};
  EXPECT_FALSE(MRWDeviceDecorator::IsMRWMedium(tiny));
}

}  // namespace
}  // namespace DrvLib
