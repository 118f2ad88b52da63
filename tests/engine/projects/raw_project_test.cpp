// The raw project: which layouts it takes and how it completes them, which sectors it hands
// the recorder (cooked or raw, from a data file or the caller's callback), and what the
// simulated CD recorders hold afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../jobs/cd_sector_check.h"
#include "cd_drives.h"
#include "projects/raw_project.h"

namespace {

using cdtest::CDDrives;

TRawTrackToAdd Rec(int32_t number, int32_t index, int32_t format, int32_t mask, int32_t start,
                   int32_t length, int32_t ignore = 0, int64_t offset = 0) {
  TRawTrackToAdd r{};
  r.Number = number;
  r.Index = index;
  r.Format = format;
  r.DataTypeMask = mask;
  r.IgnoreDataMask = ignore;
  r.StartAddress = start;
  r.Length = length;
  r.Offset = offset;
  return r;
}

class RAWProjectTest : public CDDrives {
 protected:
  void SetUp() override {
    CDDrives::SetUp();
    ASSERT_EQ(project_.SetDefaultOptions(), VX_OK);
  }
  void SetWriteMethod(int32_t method) {
    PravikProjectOptions options = project_.GetOptions();
    options.WriteMethod = method;
    project_.SetOptions(options);
  }
  // A data file of `bytes`, the project's data file.
  void DataFile(const std::vector<uint8_t>& bytes) {
    const auto path = root_ / "data.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_EQ(project_.AddFileByPath(KWideString::FromHost(path.string()), {}, {}, 0), VX_OK);
  }
  int32_t Burn(DrvLib::MMDevice& drive) {
    if (const int32_t result = project_.PrepareForDevice(drive)) return result;
    std::unique_ptr<Projects::TaskList> tasks;
    if (const int32_t result = project_.CreateWriteTasks(drive, tasks)) return result;
    return RunTasks(*tasks, drive);
  }

  Projects::RAWProject project_{callbacks};
};

TEST_F(RAWProjectTest, TakesOnlyLayoutsThatCanBeWritten) {
  struct Case {
    const char* name;
    std::vector<TRawTrackToAdd> records;
    int32_t result;
  };
  const Case cases[] = {
      {"one track", {Rec(1, 1, 1, 4, 0, 300)}, VX_OK},
      {"too short", {Rec(1, 1, 1, 4, 0, 299)}, VX_BAD_PARAMETER},
      {"index skipped", {Rec(1, 1, 1, 4, 0, 300), Rec(1, 3, 1, 4, 300, 300)}, VX_BAD_PARAMETER},
      {"track skipped", {Rec(1, 1, 1, 4, 0, 300), Rec(3, 1, 1, 4, 300, 300)}, VX_BAD_PARAMETER},
      {"lead-out next", {Rec(1, 1, 1, 4, 0, 300), Rec(170, 0, 1, 0, 300, 0)}, VX_OK},
      {"sub-channel part", {Rec(1, 1, 0, 0x24, 0, 300)}, VX_BAD_PARAMETER},
      {"ignoring what is not there", {Rec(1, 1, 1, 4, 0, 300, 1)}, VX_BAD_PARAMETER},
      {"a sub-header in Mode 1", {Rec(1, 1, 1, 6, 0, 300)}, VX_BAD_PARAMETER},
      // Mode 2 formless sectors have no EDC/ECC part: sectors of no bytes.
      {"parts of no size", {Rec(1, 1, 2, 8, 0, 300)}, VX_BAD_PARAMETER},
      {"unknown format", {Rec(1, 1, 5, 4, 0, 300)}, VX_BAD_PARAMETER},
      {"track 2 first", {Rec(2, 1, 1, 4, 0, 300)}, VX_BAD_PARAMETER},
      {"track 100", {Rec(1, 1, 1, 4, 0, 300), Rec(100, 1, 1, 4, 300, 300)}, VX_BAD_PARAMETER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(project_.SetRAWStructure(c.records), c.result) << c.name;
  }
  EXPECT_EQ(project_.SetRAWStructure({}), VX_BAD_PARAMETER);

  // The lead-in, track 1's pre-gap and the lead-out are added where they are missing.
  ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 4, 0, 300)}), VX_OK);
  const auto& layout = project_.Layout();
  ASSERT_EQ(layout.size(), 4u);
  EXPECT_EQ(layout[0].Number, 0);
  EXPECT_EQ(layout[1].Number, 1);
  EXPECT_EQ(layout[1].Index, 0);
  EXPECT_EQ(layout[1].StartAddress, -150);
  EXPECT_EQ(layout[1].Length, 150);
  EXPECT_EQ(layout[2].Length, 300);
  EXPECT_EQ(layout[3].Number, 170);
  EXPECT_EQ(layout[3].StartAddress, 300);
}

TEST_F(RAWProjectTest, TheDataFormsOfTheFormats) {
  EXPECT_EQ(Projects::RawFormatToDataForm(rtfAudio), 0x00);
  EXPECT_EQ(Projects::RawFormatToDataForm(rtfMode1), 0x10);
  EXPECT_EQ(Projects::RawFormatToDataForm(rtfMode2Formless), 0x30);
  EXPECT_EQ(Projects::RawFormatToDataForm(rtfMode2Form1), 0x20);
  EXPECT_EQ(Projects::RawFormatToDataForm(rtfMode2Form2), 0x20);
}

TEST_F(RAWProjectTest, PreparingNeedsALayoutADataSourceAndRoom) {
  Drives({"cd-r", "dvd-r"});
  EXPECT_EQ(project_.PrepareForDevice(Device(0)), VX_NOT_ALLOWED);  // no layout
  ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 4, 0, 300)}), VX_OK);
  EXPECT_EQ(project_.PrepareForDevice(Device(0)), VX_NOT_ALLOWED);  // no data
  DataFile(std::vector<uint8_t>(300 * 2048));
  EXPECT_EQ(project_.PrepareForDevice(Device(0)), VX_OK);
  EXPECT_EQ(project_.PrepareForDevice(Device(1)), VX_OK);
  // A DVD takes one data track alone.
  ASSERT_EQ(
      project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 4, 0, 300), Rec(2, 1, 1, 4, 300, 300)}),
      VX_OK);
  EXPECT_EQ(project_.PrepareForDevice(Device(1)), VX_NOT_ALLOWED);
  // More than the disc holds is refused before anything is written.
  ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 4, 0, 400000)}), VX_OK);
  EXPECT_EQ(project_.PrepareForDevice(Device(0)), VX_TOO_MUCH_DATA);
  // A change of the layout or the data takes the prepared state away.
  ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 4, 0, 300)}), VX_OK);
  ASSERT_EQ(project_.PrepareForDevice(Device(0)), VX_OK);
  project_.ClearAll();
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project_.CreateWriteTasks(Device(0), tasks), VX_NOT_ALLOWED);
}

// A used CD-RW that the burn erases first counts whole; left as it is, only what is free on it.
TEST_F(RAWProjectTest, ARewritableDiscIsCountedAsTheBurnWillFindIt) {
  struct Case {
    const char* name;
    uint8_t autoErase;
    int32_t sectors;
    int32_t result;
  };
  const Case cases[] = {
      {"fits the erased disc", 1, 29500, VX_OK},
      {"fits the erased disc only", 0, 29500, VX_TOO_MUCH_DATA},
      {"larger than the erased disc", 1, 30001, VX_TOO_MUCH_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.clear();
    Drives({"cd-rw"}, "capacity = 30000\n");
    RecordAudio(Device(Newest()));
    PravikProjectOptions options = project_.GetOptions();
    options.AutoErase = c.autoErase;
    project_.SetOptions(options);
    DataFile(std::vector<uint8_t>(300 * 2048));
    ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 4, 0, c.sectors)}), VX_OK);
    EXPECT_EQ(project_.PrepareForDevice(Device(Newest())), c.result);
    project_.ClearAll();
  }
}

// Whole Mode 1 sectors with their header and garbage where the error codes go.
std::vector<uint8_t> WholeMode1(int32_t first, int32_t count) {
  auto bytes = jobtest::Pattern(static_cast<uint32_t>(count), 2352, 1);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* s = bytes.data() + size_t(i) * 2352;
    std::fill(s, s + 12, 0xFF);
    s[0] = s[11] = 0;
    const auto msf = cdcheck::BcdMsf(first + i);
    std::copy(msf.begin(), msf.end(), s + 12);
    s[15] = 1;
  }
  return bytes;
}

TEST_F(RAWProjectTest, ACookedTrackGoesToTheDiscAsItsUserData) {
  // Whole sectors in the file, of which only the user data counts: the recorder makes the
  // rest. Reads of whole sectors are filled up, so the track is not cut at a read.
  struct Case {
    const char* name;
    int32_t method;
  };
  for (const Case c :
       {Case{"session at once", VX_WRITE_METHOD_DAO}, Case{"track at once", VX_WRITE_METHOD_TAO}}) {
    Drives({"cd-r"});
    const auto file = WholeMode1(0, 400);
    DataFile(file);
    SetWriteMethod(c.method);
    ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 0xD, 0, 400, 0x9)}), VX_OK);
    ASSERT_EQ(Burn(Device(Newest())), VX_OK) << c.name << Log();
    const auto recorded = Recorded(Newest(), 0, 400);
    ASSERT_EQ(recorded.size(), 400u * 2048) << c.name;
    for (int32_t i = 0; i < 400; ++i) {
      ASSERT_TRUE(std::equal(recorded.begin() + i * 2048, recorded.begin() + (i + 1) * 2048,
                             file.begin() + i * 2352 + 16))
          << c.name << " sector " << i;
    }
    devices_.clear();
  }
}

TEST_F(RAWProjectTest, ARawTrackIsWrittenWithTheEngineOwnErrorCodes) {
  Drives({"cd-r"});
  DataFile(WholeMode1(0, 300));
  // The headers come from the file; EDC/ECC is made anew, so the project writes raw.
  ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 1, 0xD, 0, 300, 0x8)}), VX_OK);
  ASSERT_EQ(Burn(Device(0)), VX_OK) << Log();
  for (int32_t lba = 0; lba < 300; ++lba) {
    const auto block = Block(0, lba);
    ASSERT_FALSE(block.empty()) << lba;
    ASSERT_TRUE(cdcheck::Mode1SectorHolds(std::span(block).first(2352), cdcheck::BcdMsf(lba)))
        << lba;
    ASSERT_TRUE(cdcheck::QCrcHolds(cdcheck::QOf(std::span(block).subspan(2352)))) << lba;
  }
}

struct Supplier {
  int32_t answer = VX_OK;
  std::vector<int32_t> asked;
  static VxResult Deliver(int32_t sector, uint8_t* buffer, int32_t wanted, int32_t* delivered,
                          void* user) {
    auto& self = *static_cast<Supplier*>(user);
    self.asked.push_back(sector);
    for (int32_t i = 0; i < wanted; ++i) buffer[i] = static_cast<uint8_t>((sector * 7 + i) & 0xFF);
    *delivered = wanted;
    return self.answer;
  }
};

TEST_F(RAWProjectTest, TheCallerSuppliesAudioThroughTheCallback) {
  struct Case {
    const char* name;
    int32_t answer;
  };
  for (const Case c : {Case{"delivered", VX_OK}, Case{"refused", 5}}) {
    Drives({"cd-r"});
    Supplier supplier;
    supplier.answer = c.answer;
    callbacks.Set<&CallBacks::Registrations::rawData>(&Supplier::Deliver, &supplier);
    ASSERT_EQ(project_.SetRAWStructure(std::vector{Rec(1, 1, 0, 4, 0, 300)}), VX_OK);
    EXPECT_EQ(Burn(Device(Newest())), c.answer) << c.name << Log();
    ASSERT_FALSE(supplier.asked.empty()) << c.name;
    EXPECT_EQ(supplier.asked.front(), 0) << c.name;
    if (c.answer == VX_OK) {
      const auto block = Block(Newest(), 10);
      ASSERT_FALSE(block.empty());
      // The sector's bytes from the call that delivered it.
      const int32_t call =
          *std::prev(std::upper_bound(supplier.asked.begin(), supplier.asked.end(), 10));
      const size_t at = size_t(10 - call) * 2352;
      for (size_t i = 0; i < 2352; ++i) {
        ASSERT_EQ(block[i], static_cast<uint8_t>((call * 7 + at + i) & 0xFF)) << i;
      }
    }
    callbacks.Set<&CallBacks::Registrations::rawData>(VxRAWDataEventCallback{}, nullptr);
    devices_.clear();
  }
}

}  // namespace
