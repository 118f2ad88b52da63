// The placement read from a DVD-Video IFO, and none from an IFO that was cut short.
#include "projects/dvd_ifo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace {

namespace fs = std::filesystem;

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A video manager IFO of two sectors: the header, then the title search table naming title
// set 1 at sector 300; or a title set IFO of one sector.
std::vector<uint8_t> IFO(bool manager) {
  std::vector<uint8_t> bytes(manager ? 2 * 2048 : 2048, 0);
  std::memcpy(bytes.data(), manager ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS", 12);
  PutBe32(bytes, 0x0C, 500);  // the set's last sector
  PutBe32(bytes, 0xC0, 20);   // the menu
  PutBe32(bytes, 0xC4, manager ? 1 : 40);
  if (manager) {
    bytes[2048 + 1] = 1;  // one title
    bytes[2048 + 8 + 6] = 1;
    PutBe32(bytes, 2048 + 8 + 8, 300);
  }
  return bytes;
}

class IFOPlacementTest : public ::testing::Test {
 protected:
  void TearDown() override { testsupport::RemoveTree(folder_); }

  std::optional<Projects::IFOPlacement> Read(const std::vector<uint8_t>& bytes) {
    fs::create_directories(folder_);
    const fs::path path = folder_ / "VIDEO_TS.IFO";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const auto node =
        FileSys::NewFile(KWideString::FromHost(path.string()), FileSys::FileTimes(0, 0, 0), 0,
                         static_cast<int64_t>(bytes.size()));
    return Projects::ReadIFOPlacement(*node);
  }

  const fs::path folder_ =
      fs::temp_directory_path() /
      ("quillmere_ifo_" + testsupport::AsPathComponent(
                              ::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(IFOPlacementTest, WholeFilesArePlaced) {
  const auto titleSet = Read(IFO(false));
  ASSERT_TRUE(titleSet);
  EXPECT_EQ(titleSet->lastSector, 500u);
  EXPECT_EQ(titleSet->menuStart, 20u);
  EXPECT_EQ(titleSet->titlesStart, 40u);

  const auto manager = Read(IFO(true));
  ASSERT_TRUE(manager);
  ASSERT_EQ(manager->titleSetStarts.size(), 99u);
  EXPECT_EQ(manager->titleSetStarts[0], 300u);
}

// A cut IFO must not be read as if its missing bytes were zero.
TEST_F(IFOPlacementTest, ACutFileGivesNoPlacement) {
  struct Case {
    bool manager;
    size_t keep;
  };
  for (const Case c : {Case{false, 2047}, Case{false, 0x100}, Case{true, 2048 + 100},
                       Case{true, 2048}, Case{true, 2 * 2048 - 1}}) {
    auto bytes = IFO(c.manager);
    bytes.resize(c.keep);
    EXPECT_FALSE(Read(bytes)) << (c.manager ? "manager cut to " : "title set cut to ") << c.keep;
  }
}

}  // namespace
