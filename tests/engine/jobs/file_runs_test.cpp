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

}  // namespace
