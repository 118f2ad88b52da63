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
  struct Case {
    const char* type;
    bool recorded;  // the disc holds an image
    const char* faults;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"cd-rw", true, "", false},
      {"cd-rw", true, "[faults]\nblank_error = true\n", true},
      {"dvd-rw", true, "", false},
      {"dvd+rw", false, "", false},
      {"dvd-ram", false, "", false},
      // A blank BD-RE refuses the quick format's list (its block count is none the disc
      // offers), and then the zero writes, as the disc is not formatted: a failure.
      {"bd-re", false, "", true},
  };
  const auto image = MakeImage(64 * 1024);
  std::vector<std::filesystem::path> folders;
  for (const auto& c : cases) {
    const auto folder = AddDrive(c.type);
    if (c.recorded) {
      std::filesystem::copy_file(image, folder / "a.iso");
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
    // What was recorded is gone: the first MiB reads as zeros.
    auto recorded = testing::ReadBytes(folders[i] / "user.img");
    recorded.resize(std::min<size_t>(recorded.size(), 1 << 20));
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](uint8_t b) { return b == 0; }))
        << cases[i].type;
  }
}

}  // namespace
}  // namespace multirecorder
