// The disc file reader over a drive whose sectors follow a pattern: positions and seeks,
// extents of every type, data embedded in an entry, a drive that keeps its reader between
// reads, and a sector the drive cannot read, which arrives as zeros and is counted.
#include "filesystems/disc_file_reader.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "../devices/fake_disc_device.h"
#include "core/fs_object.h"
#include "filesystems/udf/alloc_attributes.h"

namespace {

using DrvLib::Capacity;
using DrvLib::DataBuffer;
using DrvLib::ErrorRecoveryPage;
using FileSys::DiscFileReader;
using FileSys::ExtentList;

uint8_t Pattern(uint32_t sector, size_t byte) {
  return static_cast<uint8_t>(sector * 7 + byte / 3);
}

class PatternDrive : public DrvLib::fake::Device {
 public:
  std::set<int32_t> bad;
  int reads = 0;

  bool ReadCapacity(Capacity& out) override {
    out = {9999, 2048};
    return Ok();
  }
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override {
    ++reads;
    for (uint16_t i = 0; i < count; ++i) {
      if (bad.contains(lba + i)) return Fail(DrvLib::fake::kMediumError);
      for (size_t b = 0; b < 2048; ++b) buffer[i * 2048 + b] = Pattern(lba + i, b);
    }
    return Ok();
  }
  bool GetErrorRecoveryParams(ErrorRecoveryPage& p) override {
    p = page_;
    return Ok();
  }
  bool SetErrorRecoveryParams(const ErrorRecoveryPage& p) override {
    page_ = p;
    return Ok();
  }

 private:
  ErrorRecoveryPage page_{0x01, 0x0A};
};

std::vector<uint8_t> Expected(uint32_t sector, size_t from, size_t count) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = from + i;
    out.push_back(Pattern(sector + static_cast<uint32_t>(at / 2048), at % 2048));
  }
  return out;
}

std::unique_ptr<FileSys::FileImpl> FileAt(int32_t address, int64_t size) {
  auto file = FileSys::NewFile(KWideString(), FileSys::FileTimes(0, 0, 0), 0, size);
  file->SetAddress(address);
  return file;
}

TEST(DiscFileReader, ReadsFromThePositionOfOneRun) {
  PatternDrive drive;
  const auto file = FileAt(500, 10000);
  DiscFileReader reader(drive, *file);
  std::vector<uint8_t> buffer(100);
  reader.Seek(3000);
  ASSERT_EQ(reader.Read(buffer.data(), 100), 100);
  EXPECT_EQ(buffer, Expected(501, 952, 100));

  reader.Seek(-5);
  ASSERT_EQ(reader.Read(buffer.data(), 10), 10);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 10), Expected(500, 0, 10));
  reader.Seek(20000);
  EXPECT_EQ(reader.GetPosition(), 10000);
  EXPECT_EQ(reader.Read(buffer.data(), 100), 0);

  // The rest in steps, as the verifier reads: one disc reader serves them all.
  reader.Seek(0);
  std::vector<uint8_t> whole(10000);
  const int before = drive.reads;
  for (uint32_t at = 0; at < 10000; at += 1000) {
    ASSERT_EQ(reader.Read(whole.data() + at, 1000), 1000);
  }
  EXPECT_EQ(whole, Expected(500, 0, 10000));
  EXPECT_LE(drive.reads - before, 5);
}

TEST(DiscFileReader, FollowsTheExtentsAndGivesZerosForThoseWithoutData) {
  PatternDrive drive;
  const auto file = FileAt(0, 2048 + 4096 + 2048 + 1000);
  auto alloc = std::make_unique<FileSys::UDFLib::AllocAttributes>();
  alloc->extents.Add({2048, 40});
  alloc->extents.Add({4096 | (1u << 30), 41});  // allocated, not recorded
  alloc->extents.Add({2048 | (2u << 30), 0});   // a hole
  alloc->extents.Add({1000, 70});
  file->AddAttribute(FileSys::UDFLib::AllocAttributes::kKey, std::move(alloc));
  DiscFileReader reader(drive, *file);
  std::vector<uint8_t> buffer(20000, 0xEE);
  ASSERT_EQ(reader.Read(buffer.data(), 20000), 2048 + 4096 + 2048 + 1000);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 2048), Expected(40, 0, 2048));
  EXPECT_TRUE(
      std::all_of(buffer.begin() + 2048, buffer.begin() + 8192, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 8192, buffer.begin() + 9192),
            Expected(70, 0, 1000));
}

// A file whose extents end before its size (one of them mapped nowhere) is no whole file, and
// the count says so however much is missing, before or after a sector that did not read.
TEST(DiscFileReader, CountsTheBytesItsExtentsDoNotReachAsUnreadable) {
  struct Case {
    int64_t size;
    std::set<int32_t> bad;
    uint32_t unreadable;
  };
  const Case cases[] = {
      {3 * 2048 + 100, {}, 3u},
      // 2^40 sectors missing: more than the count holds, which stays at its largest.
      {(int64_t{1} << 51) + 2048, {40}, UINT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    PatternDrive drive;
    drive.bad = c.bad;
    const auto file = FileAt(0, c.size);
    auto alloc = std::make_unique<FileSys::UDFLib::AllocAttributes>();
    alloc->extents.Add({2048, 40});
    file->AddAttribute(FileSys::UDFLib::AllocAttributes::kKey, std::move(alloc));
    DiscFileReader reader(drive, *file);
    std::vector<uint8_t> buffer(4 * 2048);
    ASSERT_EQ(reader.Read(buffer.data(), static_cast<uint32_t>(buffer.size())), 2048);
    const auto first = c.bad.empty() ? Expected(40, 0, 2048) : std::vector<uint8_t>(2048, 0);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 2048), first);
    EXPECT_EQ(reader.Read(buffer.data(), static_cast<uint32_t>(buffer.size())), 0);
    EXPECT_EQ(reader.GetUnreadableSectors(), c.unreadable);
    // Read again, a sector that does not read adds to the count, and cannot bring it back to 0.
    reader.Seek(0);
    ASSERT_EQ(reader.Read(buffer.data(), 2048), 2048);
    EXPECT_GE(reader.GetUnreadableSectors(), c.unreadable);
  }
}

TEST(DiscFileReader, ReadsDataEmbeddedInItsEntry) {
  PatternDrive drive;
  const auto file = FileAt(77, 3);
  auto alloc = std::make_unique<FileSys::UDFLib::AllocAttributes>();
  alloc->embeddedOffset = 180;
  file->AddAttribute(FileSys::UDFLib::AllocAttributes::kKey, std::move(alloc));
  DiscFileReader reader(drive, *file);
  std::vector<uint8_t> buffer(10);
  ASSERT_EQ(reader.Read(buffer.data(), 10), 3);
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 3), Expected(77, 180, 3));
}

TEST(DiscFileReader, CountsASectorItCouldNotRead) {
  PatternDrive drive;
  drive.bad = {502};
  const auto file = FileAt(500, 5 * 2048);
  DiscFileReader reader(drive, *file);
  std::vector<uint8_t> buffer(5 * 2048);
  ASSERT_EQ(reader.Read(buffer.data(), static_cast<uint32_t>(buffer.size())), 5 * 2048);
  EXPECT_EQ(reader.GetUnreadableSectors(), 1u);
  EXPECT_TRUE(std::all_of(buffer.begin() + 2 * 2048, buffer.begin() + 3 * 2048,
                          [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 3 * 2048, buffer.end()), Expected(503, 0, 4096));
}

}  // namespace
