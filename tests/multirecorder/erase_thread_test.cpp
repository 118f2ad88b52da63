#include "multirecorder/erase_thread.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "burn_fixture.h"

namespace multirecorder {
namespace {

// The format descriptors decoded: blocks, type and parameter.
TEST(FormatLists, DescribeTheFormatsTheirMediaNeed) {
  for (const auto& list : {kDvdPlusRwFormatList, kBdReFormatList}) {
    EXPECT_EQ(list[1], 0x82);  // FOV and immediate
    EXPECT_EQ(list[2], 0x00);  // list length 8: one descriptor
    EXPECT_EQ(list[3], 0x08);
  }
  auto blocks = [](const auto& list) {
    return (uint32_t{list[4]} << 24) | (list[5] << 16) | (list[6] << 8) | list[7];
  };
  EXPECT_EQ(blocks(kDvdPlusRwFormatList), 2295104u);
  EXPECT_EQ(kDvdPlusRwFormatList[8] >> 2, 0x26);
  EXPECT_EQ(blocks(kBdReFormatList), 640u);
  EXPECT_EQ(kBdReFormatList[8] >> 2, 0x30);
  EXPECT_EQ((kBdReFormatList[9] << 16) | (kBdReFormatList[10] << 8) | kBdReFormatList[11],
            0x001000);
  // 1 MiB after a format, 8 MiB of a DVD-RAM, in 64 KiB packets.
  EXPECT_EQ(kZeroPacketsAfterFormat * 32 * 2048, 1u << 20);
  EXPECT_EQ(kZeroPacketsDvdRam * 32 * 2048, 8u << 20);
}

TEST(EraseMethodFor, FormatsDvdPlusRwAndBdReZeroesDvdRamAndBlanksTheRest) {
  EXPECT_EQ(EraseMethodFor(Medium::DvdPlusRw), EraseMethod::FormatAndZero);
  EXPECT_EQ(EraseMethodFor(Medium::BdRe), EraseMethod::FormatAndZero);
  EXPECT_EQ(EraseMethodFor(Medium::DvdRam), EraseMethod::Zero);
  EXPECT_EQ(EraseMethodFor(Medium::CdRw), EraseMethod::Blank);
  EXPECT_EQ(EraseMethodFor(Medium::DvdRwSequential), EraseMethod::Blank);
}

class Erase : public testing::BurnFixture {};

// Each kind of rewritable disc, erased as it needs, side by side; a refused blank and a
// disc left unwritable fail, and each end comes once, with the burner idle.
TEST_F(Erase, EachRewritableDiscIsErasedAndARefusedBlankFails) {
  constexpr size_t kMiB = 1 << 20;
  struct Case {
    const char* type;
    size_t recorded;  // bytes of a pattern the disc holds; 0 for a blank disc
    const char* faults;
    bool fails;
    size_t zeroed;              // bytes from the start that read as zeros afterwards
    bool keepsTheRest = false;  // what lies beyond them is as it was
  };
  const std::vector<Case> cases = {
      {"cd-rw", 2 * kMiB, "", false, 2 * kMiB},
      {"cd-rw", 2 * kMiB, "[faults]\nblank_error = true\n", true, 0},
      {"dvd-rw", 2 * kMiB, "", false, 2 * kMiB},
      {"dvd+rw", 2 * kMiB, "", false, kMiB},
      {"dvd-ram", 9 * kMiB, "", false, 8 * kMiB, true},
      // A blank BD-RE refuses the quick format's list (its block count is none the disc
      // offers), and then the zero writes, as the disc is not formatted: a failure.
      {"bd-re", 0, "", true, 0},
  };
  std::vector<std::filesystem::path> folders;
  std::vector<std::vector<uint8_t>> patterns;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const auto folder = AddDrive(c.type);
    patterns.push_back(testing::Pattern(c.recorded, static_cast<uint32_t>(i)));
    if (c.recorded) {
      testing::WriteBytes(folder / "a.iso", patterns.back());
      Reconfigure(folder, c.type, std::string("image = a.iso\n") + c.faults);
    } else {
      Reconfigure(folder, c.type, c.faults);
    }
    folders.push_back(folder);
  }
  Slots slots(cases.size());
  Fill(slots);
  std::vector<bool> fails;
  std::vector<std::string> names;
  for (const auto& c : cases) {
    fails.push_back(c.fails);
    names.push_back(std::string(c.type) + " " + c.faults);
  }
  for (auto& burner : slots.burners) EXPECT_TRUE(burner->Blankora(true));
  ExpectEnds(slots, fails, names);
  for (size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].fails) continue;
    // What was recorded is gone where the erase reaches; an overwrite leaves what lies beyond.
    auto recorded = testing::ReadBytes(folders[i] / "user.img");
    recorded.resize(std::max(recorded.size(), cases[i].recorded), 0);
    const auto zeroedEnd = recorded.begin() + std::ptrdiff_t(cases[i].zeroed);
    EXPECT_TRUE(std::all_of(recorded.begin(), zeroedEnd, [](uint8_t b) { return b == 0; }))
        << cases[i].type;
    if (cases[i].keepsTheRest) {
      EXPECT_TRUE(std::equal(zeroedEnd, recorded.begin() + std::ptrdiff_t(cases[i].recorded),
                             patterns[i].begin() + std::ptrdiff_t(cases[i].zeroed)))
          << cases[i].type;
    }
  }
}

}  // namespace
}  // namespace multirecorder
