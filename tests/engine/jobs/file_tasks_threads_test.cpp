// The import and verification of files of a session on a disc held in memory, the import's
// producer thread and the job thread sharing the ring: each file is read from where its
// extents say, a file that its extents do not cover is no whole file, nor is one whose entry
// does not read, and a stored file whose tail does not hold ends the import with what is wrong
// with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../filesystems/session_trees.h"
#include "../filesystems/udf/udf_image.h"
#include "core/fs_object.h"
#include "devices/medium_type.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/iso_session_reader.h"
#include "filesystems/readers.h"
#include "filesystems/stored/stored_layout.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/ecma167.h"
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

// A large file's import tells its progress while it is copied, not only once it is whole:
// when its last sectors are read, all but what the read-ahead holds has been written.
TEST_F(FileTasksTest, ALargeFileTellsItsProgressWhileItIsCopied) {
  constexpr uint32_t kSectors = 15360;  // 30 MiB, more than the import reads ahead
  struct WatchedDisc : MemoryDisc {
    using MemoryDisc::MemoryDisc;
    bool Read10(int32_t lba, uint16_t count, DrvLib::DataBuffer buffer) override {
      callbacks->DeliverPass();
      return MemoryDisc::Read10(lba, count, buffer);
    }
    CallBacks* callbacks = nullptr;
  };
  WatchedDisc disc(DrvLib::MediumType::kDVDROM, kSectors + 16);
  disc.callbacks = &events_.callbacks;
  std::vector<double> written;
  events_.callbacks.Set<&CallBacks::Registrations::process>(
      +[](float, float, float, double bytes, double, void* u) {
        static_cast<std::vector<double>*>(u)->push_back(bytes);
      },
      &written);
  FileSys::File& file = AddFile(u"large", int64_t{kSectors} * 2048, 16);
  EXPECT_EQ(Import(file, disc), VX_OK);
  ASSERT_FALSE(written.empty());
  EXPECT_GT(written.back(), 0.0);
  EXPECT_LT(written.back(), double{kSectors} * 2048);
}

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

// A file whose data is not on the medium as its entry says: extents that end before its size,
// or a run that reaches beyond the medium's end (a forged entry may claim gigabytes of a disc
// of 64 sectors). Each is an error of its own, known before a byte of it is read or written:
// the import makes it empty, names it, copies the others whole and ends with the read error;
// the verification counts it without reading it. An empty file lies nowhere, and is good.
TEST_F(FileTasksTest, AFileWhoseDataIsNotOnTheMediumIsAnErrorOfItsOwn) {
  AddFile(u"before", 3000, 10);
  FileSys::File& cut = AddFile(u"cut", 10000, 30);
  FileSys::UDFLib::AllocAttributes alloc;
  alloc.extents.Add({4096, 30});
  cut.AddAttribute(FileSys::UDFLib::AllocAttributes::kKey,
                   std::make_unique<FileSys::UDFLib::AllocAttributes>(alloc));
  AddFile(u"across", 10 * 2048, 60);
  AddFile(u"far", 3'400'000'000, 1'000'000);
  FileSys::File& parts = AddFile(u"parts", 2 * 2048, 20);
  FileSys::ExtentList apart(20, 2048);
  apart.Append(FileSys::ExtentList(5'000'000, 2048));
  parts.AddAttribute(FileSys::FileExtentsAttr::kKey,
                     std::make_unique<FileSys::FileExtentsAttr>(apart));
  AddFile(u"empty", 0, 2'000'000);
  AddFile(u"last", 2048, 63);

  std::vector<std::string> infos;
  events_.callbacks.Set<&CallBacks::Registrations::infoText>(
      +[](const vx_char* text, int32_t, void* u) {
        static_cast<std::vector<std::string>*>(u)->push_back(platform::text::Utf16ToUtf8(text));
      },
      &infos);
  EXPECT_EQ(Import(root_), VX_UNRECOVERED_READ_ERROR);
  EXPECT_EQ(Imported("before"), ContentOf(10) + ContentOf(11, 952));
  EXPECT_EQ(Imported("last"), ContentOf(63));
  for (const char* name : {"cut", "across", "far", "parts", "empty"}) {
    EXPECT_TRUE(fs::exists(folder_ / name)) << name;
    EXPECT_EQ(fs::file_size(folder_ / name), 0u) << name;
  }
  events_.callbacks.DeliverPass();
  EXPECT_EQ(infos, (std::vector<std::string>{
                       "Unrecovered read error: \\across", "Unrecovered read error: \\cut",
                       "Unrecovered read error: \\far", "Unrecovered read error: \\parts"}));

  EXPECT_EQ(Verify(root_),
            (std::vector<std::string>{"VerifyError \\across: Reading error",
                                      "VerifyError \\cut: Reading error",
                                      "VerifyError \\far: Reading error",
                                      "VerifyError \\parts: Reading error", "VerifyDone 4"}));
  // The file alone, as a caller names it.
  EXPECT_EQ(Import(*root_.FindFile(u"far")), VX_UNRECOVERED_READ_ERROR);
  EXPECT_EQ(fs::file_size(folder_ / "far"), 0u);
}

// A UDF file may claim a petabyte of zeros that no sector holds (extents not allocated): they
// are written as any data, and an abort stops them. The file size limit keeps the disk from
// filling; past it writes fail, and the import goes on until it is stopped.
TEST_F(FileTasksTest, AnAbortStopsTheZerosOfASparseFile) {
  constexpr uint32_t kHole = FileSys::ExtentList::kMaxExtentBytes |
                             FileSys::UDFLib::kExtentUnallocated << FileSys::Extent::kTypeShift;
  constexpr int kHoles = 1 << 20;
  FileSys::File& file =
      AddFile(u"sparse", int64_t{kHoles} * FileSys::ExtentList::kMaxExtentBytes, 0);
  FileSys::UDFLib::AllocAttributes alloc;
  for (int i = 0; i < kHoles; ++i) alloc.extents.Add({kHole, 0});
  file.AddAttribute(FileSys::UDFLib::AllocAttributes::kKey,
                    std::make_unique<FileSys::UDFLib::AllocAttributes>(alloc));

  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 64 << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  Projects::ImportFileRequest request{Projects::NodeCopy(file),
                                      KWideString::FromHost(folder_.string()), KWideString()};
  const auto task = Projects::CreateImportFileTask(std::move(request), events_.callbacks);
  std::atomic<int32_t> result{-1};
  std::thread job([&] { result = task->Run(disc_); });
  const fs::path target = folder_ / "sparse";
  std::error_code error;
  while (result == -1 && (fs::file_size(target, error) == 0 || error)) std::this_thread::yield();
  task->Abort();
  job.join();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(result, VX_ABORTED_BY_USER);
  EXPECT_LE(fs::file_size(target), uint64_t{64} << 20);
}

// An image file whose bytes a test bends in place.
class Bent {
 public:
  explicit Bent(const fs::path& image) : path_(image) {}
  uint64_t Sectors() const { return fs::file_size(path_) / 2048; }
  template <typename T>
  T Read(uint64_t at) const {
    T value{};
    std::ifstream in(path_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(at));
    in.read(reinterpret_cast<char*>(&value), sizeof value);
    EXPECT_TRUE(in) << at;
    return value;
  }
  template <typename T>
  void Write(uint64_t at, const T& value) const {
    std::fstream out(path_, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(at));
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
    EXPECT_TRUE(out) << at;
  }
  // ECMA-119 7.3.3: both byte orders.
  void WriteBoth32(uint64_t at, uint32_t value) const {
    Write(at, value);
    Write(at + 4, __builtin_bswap32(value));
  }

 private:
  fs::path path_;
};

// Folders of files "a" to "e", 5000 bytes of their letter each, in an image of our writer.
fs::path LetterTree(const fs::path& folder) {
  const fs::path tree = folder / "tree";
  fs::create_directories(tree);
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    std::ofstream(tree / name, std::ios::binary) << isotest::Bytes(5000, name[0]);
  }
  return tree;
}

// The imported files that are whole, and the number of those that are empty.
std::pair<std::vector<std::string>, int> WholeAndEmpty(const fs::path& folder,
                                                       const FileSys::Directory& root) {
  std::pair<std::vector<std::string>, int> found;
  for (const auto& child : root.Children()) {
    const std::string name = child->GetName().GetUTF8();
    std::ifstream in(folder / name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.empty()) {
      ++found.second;
    } else if (bytes == isotest::Bytes(5000, static_cast<char>(std::tolower(name[0])))) {
      found.first.push_back(name);
    }
  }
  return found;
}

// An ISO 9660 image of our builder whose records were bent as a fuzzer bends them: one file
// starts beyond the image's end, one claims 3.4 GB from where it lies. Each is an error of its
// own; the others import and verify whole.
TEST_F(FileTasksTest, ForgedExtentsOfAnISOImageAreErrorsOfTheirFiles) {
  const fs::path tree = LetterTree(folder_);
  const auto source = isotest::TreeOf(tree);
  const fs::path image = folder_ / "iso.iso";
  isotest::WriteImage(*source, {}, image);
  fs::remove_all(tree);
  const Bent bent(image);
  const auto addressOf = [&](const char16_t* name) {
    return static_cast<uint32_t>(source->FindFile(name)->GetAddress());
  };
  // The root's records, each found by the extent its file was given.
  const uint64_t root = uint64_t{bent.Read<uint32_t>(16 * 2048 + 156 + 2)} * 2048;
  const auto record = [&](uint32_t extent) {
    for (uint64_t at = root; at < root + 2048;) {
      const auto length = bent.Read<uint8_t>(at);
      if (length == 0) break;
      if (bent.Read<uint32_t>(at + 2) == extent) return at;
      at += length;
    }
    ADD_FAILURE() << "no record of extent " << extent;
    return root;
  };
  bent.WriteBoth32(record(addressOf(u"b")) + 2, static_cast<uint32_t>(bent.Sectors() + 100));
  bent.WriteBoth32(record(addressOf(u"d")) + 10, 3'400'000'000u);

  auto device = sessiontest::OpenImage(image);
  FileSys::ISOLib::ISOSessionReader reader(*device, -1);
  const auto read = reader.ReadISO9660Tree();
  ASSERT_TRUE(read);
  EXPECT_EQ(Import(*read, *device), VX_UNRECOVERED_READ_ERROR);
  const auto [whole, empty] = WholeAndEmpty(folder_, *read);
  EXPECT_EQ(whole.size(), 3u);
  EXPECT_EQ(empty, 2);
  EXPECT_EQ(Verify(*read, *device).back(), "VerifyDone 2");
}

// UDF images of our writer with one entry bent each: an information length of 2^62 over its
// 5000 bytes of extents, an extent that starts beyond its partition, a file of 1 GB whose
// extent runs past its partition's end, and an extent inside a partition that claims 2^31
// blocks but beyond the image's end. The bent file is an error of its own; the others import and
// verify whole.
TEST_F(FileTasksTest, ForgedSizesAndExtentsOfAUDFImageAreErrorsOfTheirFiles) {
  using namespace FileSys::UDFLib;
  struct Image {
    Bent bent;
    uint64_t entry;  // of the bent file
    uint32_t partitionStart, partitionLength;
    bool Extended() const { return bent.Read<Tag>(entry).identifier == 266; }
    // The entry's first allocation descriptor: its length, then its block (short or long).
    uint64_t Descriptor() const {
      if (Extended()) {
        return entry + sizeof(ExtendedFileEntry) +
               bent.Read<ExtendedFileEntry>(entry).extendedAttributesLength;
      }
      return entry + sizeof(FileEntry) + bent.Read<FileEntry>(entry).extendedAttributesLength;
    }
  };
  // ECMA-167 4/14.9, 4/14.17: both kinds of entry keep the size in one place.
  static_assert(offsetof(FileEntry, informationLength) ==
                offsetof(ExtendedFileEntry, informationLength));
  struct Case {
    const char* what;
    std::function<void(const Image&)> bend;
  };
  const Case cases[] = {
      {"a size beyond the extents",
       [](const Image& i) {
         i.bent.Write(i.entry + offsetof(FileEntry, informationLength), uint64_t{1} << 62);
       }},
      {"an extent beyond the partition",
       [](const Image& i) { i.bent.Write(i.Descriptor() + 4, i.partitionLength + 5); }},
      {"an extent past the partition's end",
       [](const Image& i) {
         constexpr uint32_t kClaimed = FileSys::ExtentList::kMaxExtentBytes;
         i.bent.Write(i.Descriptor(), kClaimed);
         i.bent.Write(i.entry + offsetof(FileEntry, informationLength), uint64_t{kClaimed});
       }},
      {"a partition larger than the image",
       [](const Image& i) {
         for (uint64_t sector = 0; sector < i.bent.Sectors(); ++sector) {
           auto partition = i.bent.Read<PartitionDescriptor>(sector * 2048);
           if (partition.tag.identifier != 5 || partition.tag.location != sector) continue;
           partition.length = 0x7FFFFFFF;
           i.bent.Write(sector * 2048, partition);
         }
         i.bent.Write(i.Descriptor() + 4,
                      static_cast<uint32_t>(i.bent.Sectors() + 1000 - i.partitionStart));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path image = folder_ / "udf.iso";
    udftest::WriteFolderImage(LetterTree(folder_), image);
    Image bent{Bent(image), 0, 0, 0};
    {
      auto device = sessiontest::OpenImage(image);
      const auto root = FileSys::ReadUDFSessionTree(*device, -1);
      ASSERT_TRUE(root);
      bent.entry = uint64_t{udftest::EntrySector(*root->FindFile(u"c"))} * 2048;
      const auto* info =
          dynamic_cast<const UDFSessionInfo*>(root->GetAttribute(UDFSessionInfo::kKey));
      ASSERT_TRUE(info);
      bent.partitionStart = info->partitionStart;
      bent.partitionLength = info->partitionLength;
    }
    c.bend(bent);
    fs::remove_all(folder_ / "tree");

    auto device = sessiontest::OpenImage(image);
    const auto root = FileSys::ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root);
    EXPECT_EQ(Import(*root, *device), VX_UNRECOVERED_READ_ERROR);
    const auto [whole, empty] = WholeAndEmpty(folder_, *root);
    EXPECT_EQ(whole, (std::vector<std::string>{"a", "b", "d", "e"}));
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(Verify(*root, *device),
              (std::vector<std::string>{"VerifyError \\c: Reading error", "VerifyDone 1"}));
    for (const char* name : {"a", "b", "c", "d", "e"}) fs::remove(folder_ / name);
  }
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
