// Where the import and the verification read a file of a disc: the extents a UDF reader
// recorded on it, with their type bits never taken for bytes and those without data never
// read; the parts of an ISO 9660 file that lie apart; data inside a UDF entry from its offset;
// else one run from the address.
#include "jobs/file_runs.h"

#include <gtest/gtest.h>

#include <memory>

#include "filesystems/disc_file_reader.h"
#include "filesystems/udf/alloc_attributes.h"

namespace {

using FileSys::UDFLib::AllocAttributes;

constexpr uint32_t Typed(uint32_t bytes, uint32_t type) {
  return bytes | type << FileSys::Extent::kTypeShift;
}

std::unique_ptr<FileSys::FileImpl> FileOf(int64_t size, int32_t address) {
  auto file = FileSys::NewFile(u"", {}, 0, size);
  file->SetAddress(address);
  return file;
}

void Attach(FileSys::FileImpl& file, const AllocAttributes& alloc) {
  file.AddAttribute(AllocAttributes::kKey, std::make_unique<AllocAttributes>(alloc));
}

TEST(FileRuns, FollowTheRecordedExtentsUpToTheSize) {
  auto file = FileOf(3 * 2048 + 100, 999);
  AllocAttributes alloc;
  alloc.extents.Add({Typed(2048, FileSys::UDFLib::kExtentRecorded), 500});
  alloc.extents.Add({Typed(2 * 2048, FileSys::UDFLib::kExtentAllocated), 0});
  alloc.extents.Add({Typed(4096, FileSys::UDFLib::kExtentRecorded), 700});
  Attach(*file, alloc);
  const Projects::FileRuns runs = Projects::GetFileRuns(*file);
  ASSERT_EQ(runs.runs.size(), 3u);
  EXPECT_EQ(runs.runs[0].start, 500u);
  EXPECT_EQ(runs.runs[0].bytes, 2048u);
  EXPECT_FALSE(runs.runs[0].sparse);
  // Allocated but not recorded: zeros, no sector of the disc.
  EXPECT_EQ(runs.runs[1].bytes, 2u * 2048);
  EXPECT_TRUE(runs.runs[1].sparse);
  EXPECT_EQ(runs.RunSectors(1), 0u);
  // The last extent is cut at the file's size, and its type bits were never bytes.
  EXPECT_EQ(runs.runs[2].start, 700u);
  EXPECT_EQ(runs.runs[2].bytes, 100u);
  EXPECT_EQ(runs.Sectors(), 2u);
  EXPECT_EQ(runs.embeddedOffset, 0u);
}

TEST(FileRuns, DataInsideItsEntryStartsAtTheOffset) {
  auto file = FileOf(300, 1234);
  AllocAttributes alloc;
  alloc.embeddedOffset = 176;
  Attach(*file, alloc);
  const Projects::FileRuns runs = Projects::GetFileRuns(*file);
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_EQ(runs.runs[0].start, 1234u);
  EXPECT_EQ(runs.runs[0].bytes, 300u);
  EXPECT_EQ(runs.embeddedOffset, 176u);
  EXPECT_EQ(runs.Sectors(), 1u);
}

// An ISO 9660 file of several extents that lie apart is read from where its parts are, as the
// disc file reader reads it, not from its first sector on.
TEST(FileRuns, ThePartsOfAFileThatLieApart) {
  auto file = FileOf(2048 + 3000, 300);
  FileSys::ExtentList parts(300, 2048);
  parts.Append(FileSys::ExtentList(900, 3000));
  file->AddAttribute(FileSys::FileExtentsAttr::kKey,
                     std::make_unique<FileSys::FileExtentsAttr>(parts));
  const Projects::FileRuns runs = Projects::GetFileRuns(*file);
  ASSERT_EQ(runs.runs.size(), 2u);
  EXPECT_EQ(runs.runs[0].start, 300u);
  EXPECT_EQ(runs.runs[0].bytes, 2048u);
  EXPECT_EQ(runs.runs[1].start, 900u);
  EXPECT_EQ(runs.runs[1].bytes, 3000u);
  EXPECT_EQ(runs.Sectors(), 3u);
  EXPECT_EQ(runs.Bytes(), 5048u);
}

TEST(FileRuns, WithoutExtentsOneRunFromTheAddress) {
  const Projects::FileRuns runs = Projects::GetFileRuns(*FileOf(5000, 40));
  ASSERT_EQ(runs.runs.size(), 1u);
  EXPECT_EQ(runs.runs[0].start, 40u);
  EXPECT_EQ(runs.Sectors(), 3u);
  EXPECT_TRUE(Projects::GetFileRuns(*FileOf(0, 40)).runs.empty());
}

// A file can be read from a medium of 100 sectors when every sector its runs read lies on it:
// a run may end with the medium's last sector, not one sector later, and the bytes before the
// data inside an entry count. Zeros that no sector holds may lie anywhere; runs that hold less
// than the size, or an entry that did not read, never make a readable file.
TEST(FileRuns, CanBeReadWhenEverySectorLiesOnTheMedium) {
  struct Case {
    const char* what;
    int64_t size;
    int32_t address;
    uint16_t embedded;
    bool readable;
  };
  const Case cases[] = {
      {"up to the last sector", 10 * 2048, 90, 0, true},
      {"one sector beyond", 10 * 2048 + 1, 90, 0, false},
      {"starting beyond", 1, 100, 0, false},
      {"far beyond", 3'400'000'000, 1'000'000, 0, false},
      {"inside its entry", 2048 - 176, 99, 176, true},
      {"inside its entry, into the next sector", 2048 - 175, 99, 176, false},
      {"empty, anywhere", 0, 5'000'000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto file = FileOf(c.size, c.address);
    if (c.embedded != 0) {
      AllocAttributes alloc;
      alloc.embeddedOffset = c.embedded;
      Attach(*file, alloc);
    }
    const auto size = static_cast<uint64_t>(c.size);
    EXPECT_EQ(Projects::GetFileRuns(*file).CanBeRead(size, 100), c.readable);
  }

  auto sparse = FileOf(4096 + 2048, 0);
  AllocAttributes holes;
  holes.extents.Add({Typed(4096, FileSys::UDFLib::kExtentUnallocated), 7'000'000});
  holes.extents.Add({Typed(2048, FileSys::UDFLib::kExtentRecorded), 99});
  Attach(*sparse, holes);
  EXPECT_TRUE(Projects::GetFileRuns(*sparse).CanBeRead(4096 + 2048, 100));
  EXPECT_FALSE(Projects::GetFileRuns(*sparse).CanBeRead(4096 + 2049, 100));
  Projects::FileRuns lost = Projects::GetFileRuns(*FileOf(0, 0));
  lost.entryUnreadable = true;
  EXPECT_FALSE(lost.CanBeRead(0, 100));
}

}  // namespace
