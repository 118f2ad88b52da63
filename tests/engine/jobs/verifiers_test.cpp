// The verifiers after a burn: the sector verifier (a written disc against its source) and the
// data verifier (every file of a compilation read back and compared with its source), on discs
// held in memory with sectors that differ or do not read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/exception.h"
#include "core/fs_object.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "filesystems/readers.h"
#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "filesystems/stored/stored_layout.h"
#include "jobs/verifiers.h"
#include "memory_disc.h"
#include "platform/text.h"

namespace {

using namespace Projects;
using jobtest::MemoryDisc;
using jobtest::VerifyEvents;
namespace Medium = DrvLib::MediumType;

struct SectorCase {
  const char* what;
  uint8_t medium;
  std::vector<int32_t> flipped;  // a byte changed on the written disc
  std::vector<int32_t> unreadableWritten;
  std::vector<int32_t> unreadableSource;
  std::vector<int> bad;  // the steps that count
};

class SectorVerifierCases : public ::testing::TestWithParam<SectorCase> {};

// 100 sectors in steps of 16: six steps of 16, then the last four one by one. One fault is one
// error wherever it lies, near the end too; only the last sector, and on a CD the run-out
// before it, are forgiven.
TEST_P(SectorVerifierCases, CountEachFaultOnce) {
  const SectorCase& c = GetParam();
  MemoryDisc source(c.medium, 100);
  MemoryDisc written(c.medium, 100, u"E:");
  for (int32_t s : c.flipped) written.sectors[s][100] ^= 0x01;
  written.unreadable.insert(c.unreadableWritten.begin(), c.unreadableWritten.end());
  source.unreadable.insert(c.unreadableSource.begin(), c.unreadableSource.end());
  VerifyEvents events;
  auto verifier = CreateSectorVerifier(source, events.callbacks, 0, 16, true);
  EXPECT_EQ(verifier->Run(written), c.bad.empty());
  EXPECT_EQ(events.Bad(), c.bad);
  const std::vector<std::string> expected{"StartVerify",
                                          "VerifyDone " + std::to_string(c.bad.size())};
  EXPECT_EQ(events.Lines(), expected);
  std::vector<int> steps;
  for (const auto& s : events.sectors) steps.push_back(s.sector);
  EXPECT_EQ(steps, (std::vector<int>{0, 16, 32, 48, 64, 80, 96, 97, 98, 99}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SectorVerifierCases,
    ::testing::Values(SectorCase{"Same", Medium::kDVDPlusR, {}, {}, {}, {}},
                      SectorCase{"FlippedByte", Medium::kDVDPlusR, {40}, {}, {}, {32}},
                      SectorCase{"UnreadableWritten", Medium::kDVDPlusR, {}, {40}, {}, {32}},
                      SectorCase{"UnreadableOnBoth", Medium::kDVDPlusR, {}, {40}, {40}, {32}},
                      SectorCase{
                          "TwoFaultsOneNearTheEnd", Medium::kDVDPlusR, {40, 97}, {}, {}, {32, 97}},
                      SectorCase{"InTheLastBlockStep", Medium::kDVDPlusR, {95}, {}, {}, {80}},
                      SectorCase{"LastSectorForgiven", Medium::kDVDPlusR, {99}, {99}, {}, {}},
                      SectorCase{"OneBeforeTheLastOnDVD", Medium::kDVDPlusR, {98}, {}, {}, {98}},
                      SectorCase{"RunOutOfACD", Medium::kCDR, {}, {98, 99}, {}, {}},
                      SectorCase{"BeforeTheRunOutOfACD", Medium::kCDR, {97}, {}, {}, {97}}),
    [](const auto& param) { return std::string(param.param.what); });

// A rewritable source counts up to its recorded end unless the whole capacity is asked for;
// a source whose size cannot be asked fails the verification without its events.
TEST(SectorVerifier, SourceWithoutSizeFailsWithoutEvents) {
  MemoryDisc source(Medium::kDVDPlusR, 10);
  source.capacity.reset();
  MemoryDisc written(Medium::kDVDPlusR, 10, u"E:");
  VerifyEvents events;
  auto verifier = CreateSectorVerifier(source, events.callbacks, 0, 4, true);
  EXPECT_THROW(verifier->Run(written), KException);
  EXPECT_TRUE(events.Lines().empty());
}

TEST(SectorVerifier, AbortEndsWithVerifyDoneAndFails) {
  MemoryDisc source(Medium::kDVDPlusR, 10);
  MemoryDisc written(Medium::kDVDPlusR, 10, u"E:");
  VerifyEvents events;
  auto verifier = CreateSectorVerifier(source, events.callbacks, 0, 4, true);
  verifier->Abort();
  EXPECT_FALSE(verifier->Run(written));
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"StartVerify", "VerifyDone 0"}));
  EXPECT_TRUE(events.sectors.empty());
}

// ---- The data verifier.

class DataVerifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("verifier-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file of the root whose bytes are those the disc holds from `sector`, `size` of them;
  // its source holds the same bytes (from `skip` on, as a part of a longer source).
  FileSys::File& AddFile(FileSys::Directory& folder, const std::string& name, int32_t sector,
                         int64_t size, const MemoryDisc& disc, uint64_t skip = 0) {
    std::string bytes(skip, 'x');
    for (int64_t k = 0; k < size; ++k) {
      bytes +=
          static_cast<char>(disc.sectors.at(sector + static_cast<int32_t>(k / 2048))[k % 2048]);
    }
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    auto node = std::make_unique<FileSys::FileImpl>(KWideString::FromHost(path.string()),
                                                    FileSys::FileTimes{}, 0, size);
    node->SetAddress(sector);
    if (skip) node->AddAttribute(PartialFileAttr::kKey, std::make_unique<PartialFileAttr>(skip));
    return *folder.AddChild(KWideString::FromHost(name), std::move(node)).AsFile();
  }

  std::filesystem::path folder_;
  FileSys::DirectoryImpl root_{FileSys::FileTimes{}, 0};
};

// Files first, then folders; an empty file, a part of a longer source, a file taken over from
// a session (no source): all pass, and only the files with a source are reported.
TEST_F(DataVerifierTest, PassesAFaithfulDisc) {
  MemoryDisc disc(Medium::kDVDPlusR, 80);
  auto& sub = static_cast<FileSys::Directory&>(
      root_.AddChild(u"sub", std::make_unique<FileSys::DirectoryImpl>(FileSys::FileTimes{}, 0)));
  AddFile(sub, "deep.bin", 30, 5000, disc);
  AddFile(root_, "a.bin", 40, 70000, disc);
  AddFile(root_, "empty", 39, 0, disc);
  AddFile(root_, "part.bin", 10, 3000, disc, 12345);
  root_.AddChild(u"old",
                 std::make_unique<FileSys::FileImpl>(KWideString(), FileSys::FileTimes{}, 0, 4096));
  VerifyEvents events;
  auto verifier = CreateDataVerifier(root_, VerifiedNames::Joliet, events.callbacks);
  EXPECT_TRUE(verifier->Run(disc));
  EXPECT_EQ(events.Lines(),
            (std::vector<std::string>{"StartVerify", "VerifyFile D:\\a.bin", "VerifyFile D:\\empty",
                                      "VerifyFile D:\\part.bin", "VerifyFile D:\\sub\\deep.bin",
                                      "VerifyDone 0"}));
}

// One flipped byte, or one sector that does not read (although its zeros would match a source
// of zeros), is exactly one error of the file it belongs to.
TEST_F(DataVerifierTest, OneFaultIsOneError) {
  for (const bool flip : {true, false}) {
    SCOPED_TRACE(flip ? "flipped" : "unreadable");
    MemoryDisc disc(Medium::kDVDPlusR, 40);
    disc.sectors[25].assign(2048, 0);
    FileSys::DirectoryImpl root{FileSys::FileTimes{}, 0};
    AddFile(root, "a.bin", 20, 15 * 2048, disc);
    AddFile(root, "b.bin", 36, 4000, disc);
    if (flip) {
      disc.sectors[37][5] ^= 0x80;
    } else {
      disc.unreadable.insert(25);
    }
    VerifyEvents events;
    auto verifier = CreateDataVerifier(root, VerifiedNames::ISO9660, events.callbacks);
    EXPECT_FALSE(verifier->Run(disc));
    const std::string name = flip ? "D:\\b.bin" : "D:\\a.bin";
    const auto& lines = events.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "VerifyError " + name + ": The burned file differs from the source file."),
              1);
    EXPECT_EQ(lines.back(), "VerifyDone 1");
  }
}

// A source that is gone is text 800 with its path; a recorder that is not ready is text 801 and
// nothing is read from it; the image recorder is left out.
TEST_F(DataVerifierTest, SourcesAndRecordersThatFail) {
  MemoryDisc disc(Medium::kDVDPlusR, 40);
  FileSys::File& file = AddFile(root_, "gone.bin", 20, 100, disc);
  std::filesystem::remove(file.GetSourcePath().GetHost());
  VerifyEvents events;
  auto verifier = CreateDataVerifier(root_, VerifiedNames::ISO9660, events.callbacks);
  EXPECT_FALSE(verifier->Run(disc));
  EXPECT_EQ(events.Lines()[1],
            "VerifyError " + file.GetSourcePath().GetHost() + ": The source file is not readable.");

  MemoryDisc notReady(Medium::kDVDPlusR, 40);
  notReady.ready = false;
  VerifyEvents second;
  EXPECT_FALSE(CreateDataVerifier(root_, VerifiedNames::ISO9660, second.callbacks)->Run(notReady));
  EXPECT_EQ(second.Lines(), (std::vector<std::string>{
                                "StartVerify", "VerifyError D:: The burned file is not readable.",
                                "VerifyDone 1"}));

  MemoryDisc image(Medium::kDVDPlusR, 40, u"#:");
  VerifyEvents third;
  EXPECT_TRUE(CreateDataVerifier(root_, VerifiedNames::ISO9660, third.callbacks)->Run(image));
  EXPECT_EQ(third.Lines(), (std::vector<std::string>{"StartVerify", "VerifyDone 0"}));
  EXPECT_EQ(image.commands, 0);
}

// A file whose sectors lie beyond the written disc is one error of that file; the others are
// still compared and VerifyDone comes.
TEST_F(DataVerifierTest, AFileBeyondTheDiscIsOneError) {
  MemoryDisc disc(Medium::kDVDPlusR, 40);
  MemoryDisc longer(Medium::kDVDPlusR, 80);
  AddFile(root_, "a.bin", 20, 3000, disc);
  AddFile(root_, "b.bin", 60, 3000, longer);
  VerifyEvents events;
  EXPECT_FALSE(CreateDataVerifier(root_, VerifiedNames::ISO9660, events.callbacks)->Run(disc));
  const auto& lines = events.Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "VerifyError D:\\b.bin: The burned file differs from the source file."),
            1);
  EXPECT_EQ(lines.back(), "VerifyDone 1");
}

// Files stored compressed, encrypted or both are compared as their own bytes, decoded from
// the disc: empty, incompressible and compressible ones pass, and one flipped stored byte is
// one error.
TEST_F(DataVerifierTest, StoredFilesAreDecodedBeforeTheyAreCompared) {
  const std::vector<uint8_t> key = PasswordKey(u"secret");
  std::vector<std::string> contents{std::string(), std::string(50000, 'q'),
                                    std::string(20000, '\0')};
  for (size_t k = 0; k < contents[2].size(); ++k)
    contents[2][k] = static_cast<char>(k * 2654435761u >> 13);
  for (const StoredLayout layout :
       {StoredLayout::Compressed, StoredLayout::Encrypted, StoredLayout::CompressedEncrypted}) {
    for (const bool flip : {false, true}) {
      SCOPED_TRACE(static_cast<int>(layout) * 10 + flip);
      MemoryDisc disc(Medium::kDVDPlusR, 200);
      FileSys::DirectoryImpl root{FileSys::FileTimes{}, 0};
      int32_t sector = 10;
      int32_t incompressible = 0;
      for (size_t i = 0; i < contents.size(); ++i) {
        incompressible = sector;
        const std::string& content = contents[i];
        const auto path = folder_ / ("stored" + std::to_string(i));
        std::ofstream(path, std::ios::binary) << content;
        const auto bytes =
            std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
        auto plain = std::make_unique<KMemReader>(bytes);
        auto stored = layout == StoredLayout::Compressed
                          ? CreateCompressReader(nullptr, std::move(plain), 6)
                      : layout == StoredLayout::Encrypted
                          ? CreateEncryptReader(nullptr, std::move(plain), key)
                          : CreateCompressEncryptReader(nullptr, std::move(plain), 6, key);
        std::vector<uint8_t> written;
        std::vector<uint8_t> buffer(4096);
        for (int64_t got; (got = stored->Read(buffer)) > 0;) {
          written.insert(written.end(), buffer.begin(), buffer.begin() + got);
        }
        auto node = std::make_unique<FileSys::FileImpl>(KWideString::FromHost(path.string()),
                                                        FileSys::FileTimes{}, 0,
                                                        static_cast<int64_t>(content.size()));
        node->SetAddress(sector);
        GetSizeOnDiscAttr(*node).size = written.size();
        for (size_t at = 0; at < written.size(); at += 2048) {
          auto& target = disc.sectors[sector++];
          target.assign(2048, 0);
          std::copy(written.begin() + static_cast<ptrdiff_t>(at),
                    written.begin() + static_cast<ptrdiff_t>(std::min(at + 2048, written.size())),
                    target.begin());
        }
        ++sector;
        root.AddChild(KWideString::FromHost("stored" + std::to_string(i)), std::move(node));
      }
      // Inside the incompressible file, whose bytes every layout keeps in its stream.
      if (flip) disc.sectors[incompressible][1000] ^= 0x04;
      VerifyEvents events;
      const WrittenFileOpener opener = [&](DrvLib::MMDevice& device, const FileSys::File& file) {
        const uint64_t stored =
            dynamic_cast<const SizeOnDiscAttr&>(*file.GetAttribute(SizeOnDiscAttr::kKey)).size;
        return CreateStoredFileReader(std::make_unique<DiscStoredSource>(
                                          device, static_cast<uint32_t>(file.GetAddress()), stored),
                                      layout, key);
      };
      auto verifier = CreateDataVerifier(root, VerifiedNames::ISO9660, events.callbacks, opener);
      EXPECT_EQ(verifier->Run(disc), !flip);
      EXPECT_EQ(events.Lines().back(), flip ? "VerifyDone 1" : "VerifyDone 0");
    }
  }
}

}  // namespace
