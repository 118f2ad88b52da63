// The import and verification of files of a session on a disc held in memory, the import's
// producer thread and the job thread sharing the ring: each file is read from where its
// extents say, a file that its extents do not cover is no whole file, nor is one whose entry
// does not read, and a stored file whose tail does not hold ends the import with what is wrong
// with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../filesystems/session_trees.h"
#include "../filesystems/udf/udf_image.h"
#include "core/fs_object.h"
#include "devices/medium_type.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/readers.h"
#include "filesystems/stored/stored_layout.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_session_reader.h"
#include "jobs/file_runs.h"
#include "jobs/file_tasks.h"
#include "memory_disc.h"
#include "vxdata.h"

namespace {

namespace fs = std::filesystem;
using jobtest::MemoryDisc;
using jobtest::VerifyEvents;

class FileTasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("file-tasks-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A file of the session's root: `size` bytes from `address`.
  FileSys::File& AddFile(const char16_t* name, int64_t size, int32_t address) {
    auto node = FileSys::NewFile(u"", {}, 0, size);
    node->SetAddress(address);
    return *root_.AddChild(KWideString(name), std::move(node)).AsFile();
  }

  int32_t Import(const FileSys::FSObject& node) { return Import(node, disc_); }
  int32_t Import(const FileSys::FSObject& node, DrvLib::MMDevice& device) {
    Projects::ImportFileRequest request{Projects::NodeCopy(node),
                                        KWideString::FromHost(folder_.string()), KWideString()};
    return Projects::CreateImportFileTask(std::move(request), events_.callbacks)->Run(device);
  }

  // The verification's events: its errors and its count.
  std::vector<std::string> Verify(const FileSys::FSObject& node) { return Verify(node, disc_); }
  std::vector<std::string> Verify(const FileSys::FSObject& node, DrvLib::MMDevice& device) {
    VerifyEvents events;
    auto task = Projects::CreateVerifyFileTask({Projects::NodeCopy(node)}, events.callbacks);
    EXPECT_EQ(task->Run(device), VX_OK);
    std::vector<std::string> lines;
    for (const std::string& line : events.Lines()) {
      if (line.rfind("VerifyFile", 0) != 0) lines.push_back(line);
    }
    return lines;
  }

  std::string Imported(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  static std::string ContentOf(uint32_t sector, size_t bytes = 2048) {
    const std::vector<uint8_t> content = MemoryDisc::Content(sector);
    return {content.begin(), content.begin() + static_cast<ptrdiff_t>(bytes)};
  }

  fs::path folder_;
  VerifyEvents events_;
  MemoryDisc disc_{DrvLib::MediumType::kDVDROM, 64};
  FileSys::DirectoryImpl root_{FileSys::FileTimes{}, 0};
};

// An ISO 9660 file of two extents that lie apart is read from its parts, not from its first
// sector on: the sector between them, which does not read, is no sector of the file.
TEST_F(FileTasksTest, AFileIsReadFromWhereItsPartsLie) {
  FileSys::File& file = AddFile(u"parts", 2048 + 3000, 10);
  FileSys::ExtentList parts(10, 2048);
  parts.Append(FileSys::ExtentList(20, 3000));
  file.AddAttribute(FileSys::FileExtentsAttr::kKey,
                    std::make_unique<FileSys::FileExtentsAttr>(parts));
  disc_.unreadable.insert(11);

  EXPECT_EQ(Import(file), VX_OK);
  EXPECT_EQ(Imported("parts"), ContentOf(10) + ContentOf(20) + ContentOf(21, 952));
  EXPECT_EQ(Verify(file), std::vector<std::string>{"VerifyDone 0"});
}

// Extents that end before the file's size: the import writes what they hold and fails, and
// the verification counts the file.
TEST_F(FileTasksTest, AFileItsExtentsDoNotCoverIsNoWholeFile) {
  FileSys::File& file = AddFile(u"cut", 10000, 30);
  FileSys::UDFLib::AllocAttributes alloc;
  alloc.extents.Add({4096, 30});
  file.AddAttribute(FileSys::UDFLib::AllocAttributes::kKey,
                    std::make_unique<FileSys::UDFLib::AllocAttributes>(alloc));

  EXPECT_EQ(Import(file), VX_GENERAL_ERROR);
  EXPECT_EQ(Imported("cut"), ContentOf(30) + ContentOf(31));
  const std::vector<std::string> lines = Verify(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Reading error"), std::string::npos);
  EXPECT_EQ(lines[1], "VerifyDone 1");
}

// A target that takes no more bytes (a full disk, a quota) fails the import: a file cut short
// is never taken for a copy.
TEST_F(FileTasksTest, AWriteThatFailsFailsTheImport) {
  const FileSys::File& file = AddFile(u"big", 40 * 2048, 10);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 8192;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t result = Import(file);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(result, VX_GENERAL_ERROR);
  EXPECT_EQ(fs::file_size(folder_ / "big"), 8192u);
}

// A UDF file whose entry does not read is listed as an empty file, but no good one: the
// import makes it empty, copies the others whole and ends with the read error; the
// verification reports it as it reports a sector that does not read; reading its contents
// answers -1.
TEST_F(FileTasksTest, AFileWhoseEntryDoesNotReadIsReportedAsUnreadable) {
  const fs::path tree = folder_ / "tree";
  fs::create_directories(tree);
  for (const char* name : {"a", "b", "c"}) {
    std::ofstream(tree / name, std::ios::binary) << isotest::Bytes(5000, name[0]);
  }
  const fs::path image = folder_ / "udf.iso";
  udftest::WriteFolderImage(tree, image);
  fs::remove_all(tree);
  uint32_t entry = 0;
  {
    auto device = sessiontest::OpenImage(image);
    const auto root = FileSys::ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root && root->FindFile(u"b"));
    entry = udftest::EntrySector(*root->FindFile(u"b"));
  }
  sessiontest::DamagedImage device(image, {entry});
  const auto root = FileSys::ReadUDFSessionTree(device, -1);
  ASSERT_TRUE(root && root->FindFile(u"b"));
  const FileSys::File& b = *root->FindFile(u"b");

  EXPECT_EQ(Import(*root, device), VX_UNRECOVERED_READ_ERROR);
  EXPECT_EQ(Imported("a"), isotest::Bytes(5000, 'a'));
  EXPECT_TRUE(fs::exists(folder_ / "b"));
  EXPECT_EQ(Imported("b"), "");
  EXPECT_EQ(Imported("c"), isotest::Bytes(5000, 'c'));
  EXPECT_EQ(Import(b, device), VX_UNRECOVERED_READ_ERROR);

  const std::vector<std::string> lines = Verify(*root, device);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("VerifyError ") && lines[0].ends_with("\\b: Reading error"))
      << lines[0];
  EXPECT_EQ(lines[1], "VerifyDone 1");

  std::vector<uint8_t> buffer(100);
  EXPECT_EQ(Projects::ReadFileBytes(device, b, 0, buffer), -1);
  EXPECT_EQ(Projects::ReadFileBytes(device, *root->FindFile(u"a"), 0, buffer), 100);
}

// A UDF folder whose contents do not read is made, empty, by the import, which copies the
// rest and ends with the read error; the verification reports the folder as it reports a file
// that does not read. The events name the root's entries with one separator.
TEST_F(FileTasksTest, AFolderWhoseContentsDoNotReadIsReportedAsUnreadable) {
  const fs::path tree = folder_ / "tree";
  fs::create_directories(tree / "d");
  std::ofstream(tree / "a", std::ios::binary) << isotest::Bytes(5000, 'a');
  std::ofstream(tree / "d" / "x", std::ios::binary) << isotest::Bytes(3000, 'x');
  const fs::path image = folder_ / "udf.iso";
  udftest::WriteFolderImage(tree, image);
  fs::remove_all(tree);
  uint32_t contents = 0;
  {
    auto device = sessiontest::OpenImage(image);
    const auto root = FileSys::ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root && root->FindDirectory(u"d"));
    contents = udftest::ContentsSector(*root->FindDirectory(u"d"));
  }
  sessiontest::DamagedImage device(image, {contents});
  const auto root = FileSys::ReadUDFSessionTree(device, -1);
  ASSERT_TRUE(root && root->FindDirectory(u"d"));
  ASSERT_TRUE(FileSys::HasUnreadableEntry(*root->FindDirectory(u"d")));

  std::vector<std::string> burned;
  events_.callbacks.Set<&CallBacks::Registrations::burnFile>(
      +[](const vx_char* name, void* u) {
        static_cast<std::vector<std::string>*>(u)->push_back(platform::text::Utf16ToUtf8(name));
      },
      &burned);
  EXPECT_EQ(Import(*root, device), VX_UNRECOVERED_READ_ERROR);
  EXPECT_EQ(Imported("a"), isotest::Bytes(5000, 'a'));
  EXPECT_TRUE(fs::is_directory(folder_ / "d"));
  EXPECT_TRUE(fs::is_empty(folder_ / "d"));
  fs::remove_all(folder_ / "d");
  EXPECT_EQ(Import(*root->FindDirectory(u"d"), device), VX_UNRECOVERED_READ_ERROR);
  EXPECT_TRUE(fs::is_directory(folder_ / "d"));
  events_.callbacks.DeliverPass();
  EXPECT_EQ(burned, std::vector<std::string>{"\\a"});

  EXPECT_EQ(Verify(*root, device),
            (std::vector<std::string>{"VerifyError \\d: Reading error", "VerifyDone 1"}));
  EXPECT_EQ(Verify(*root->FindDirectory(u"d"), device),
            (std::vector<std::string>{"VerifyError \\d: Reading error", "VerifyDone 1"}));
}

// On a disc of stored files too, a file whose entry does not read is made empty, not decoded
// from nothing, and the import ends with the read error.
TEST_F(FileTasksTest, AStoredDiscsFileWhoseEntryDoesNotReadIsMadeEmpty) {
  std::vector<uint8_t> marker(2048);
  std::memcpy(marker.data(), "PRAVIK\0c", 8);
  disc_.sectors[0] = marker;
  FileSys::File& lost = AddFile(u"lost", 0, 0);
  lost.AddAttribute(FileSys::UnreadableEntryAttr::kKey,
                    std::make_unique<FileSys::UnreadableEntryAttr>());

  EXPECT_EQ(Import(lost), VX_UNRECOVERED_READ_ERROR);
  EXPECT_TRUE(fs::exists(folder_ / "lost"));
  EXPECT_EQ(Imported("lost"), "");
}

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& file) {
  auto reader =
      Projects::CreateCompressReader(nullptr, std::make_unique<Projects::KMemReader>(file), 6);
  std::vector<uint8_t> stored;
  std::vector<uint8_t> buffer(65536);
  for (int64_t got; (got = reader->Read(buffer)) > 0;) {
    stored.insert(stored.end(), buffer.begin(), buffer.begin() + got);
  }
  return stored;
}

// A compressed disc's file whose tail or index does not hold ends the import with the reason,
// as the layout names it; one whose chunk does not inflate with the general error. An empty
// file, its trailer alone, is no error.
TEST_F(FileTasksTest, AStoredFileEndsTheImportWithWhatIsWrongWithIt) {
  std::vector<uint8_t> marker(2048);
  std::memcpy(marker.data(), "PRAVIK\0c", 8);
  disc_.sectors[0] = marker;

  std::mt19937 random(3);
  std::vector<uint8_t> file(20000);
  for (auto& b : file) b = static_cast<uint8_t>(random());
  const std::vector<uint8_t> good = Compressed(file);
  const size_t trailer = good.size() - sizeof(Projects::StoredTrailer);
  const size_t index = good.size() - 4 * sizeof(Projects::ChunkIndexEntry);
  const auto flipped = [&](size_t at, uint8_t bits) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= bits;
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    int32_t result;
  };
  const Case cases[] = {
      {"whole", good, VX_OK},
      {"empty", Compressed({}), VX_OK},
      {"no signature", flipped(good.size() - 1, 0x20), VX_NO_COMPRESSION_SIGNATURE},
      // The top byte of the tail's length, and the third of the file's size.
      {"tail beyond the file", flipped(trailer + 11, 0x7F), VX_MEMORY_FILE_SEEK_ERROR},
      {"size beyond the chunks", flipped(trailer + 2, 0x7F), VX_NO_INDEX_TABLE},
      // The second chunk's offset: the first chunk is written before it is found out.
      {"an entry off its place", flipped(index + 16, 0x01), VX_MEMORY_FILE_READ_ERROR},
      {"a chunk that does not inflate", flipped(100, 0xFF), VX_GENERAL_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (size_t at = 0; at < c.stored.size(); at += 2048) {
      std::vector<uint8_t> sector(2048);
      std::copy_n(c.stored.begin() + static_cast<ptrdiff_t>(at),
                  std::min<size_t>(2048, c.stored.size() - at), sector.begin());
      disc_.sectors[static_cast<int32_t>(40 + at / 2048)] = sector;
    }
    if (!root_.Children().empty()) root_.RemoveChild(0);
    const FileSys::File& node = AddFile(u"stored", static_cast<int64_t>(c.stored.size()), 40);
    EXPECT_EQ(Import(node), c.result);
    if (c.result == VX_OK) {
      const bool empty = c.stored.size() == sizeof(Projects::StoredTrailer);
      EXPECT_EQ(Imported("stored"), empty ? std::string() : std::string(file.begin(), file.end()));
    }
  }
}

}  // namespace
