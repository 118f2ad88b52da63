// The data disc whose files are stored compressed or encrypted, without a recorder: its
// settings, what its layout refuses before a burn, and the session of its structures, laid out
// after the files with their stored sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "../devices/fake_disc_device.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/medium_type.h"
#include "filesystems/stored/stored_layout.h"
#include "projects/iso_project.h"

namespace {

namespace fs = std::filesystem;
using DrvLib::MediumType::Code;

class StoredISOProject : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("stored-iso-" + std::string(test->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(project_.SetDefaultOptions(), VX_OK);
    for (int i = 0; i < 10; ++i) {
      const fs::path path = dir_ / ("file" + std::to_string(i));
      std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(i) * 3000, 'x');
      ASSERT_EQ(
          project_.AddFile(project_.GetRoot(), KWideString::FromHost(path.string()),
                           KWideString::FromHost(path.filename().string()), VX_SAVE_PATH_NONE),
          VX_OK);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Store(uint8_t compress, uint8_t encrypt, const char* password = "pw") {
    TCompressEncryptData data{};
    data.Compression = compress;
    data.CompressionLevel = 9;
    data.Encryption = encrypt;
    data.Password = password;
    ASSERT_EQ(project_.SetCompressEncrypt(data), VX_OK);
  }

  fs::path dir_;
  KLogger log_;
  CallBacks callbacks_{log_};
  Projects::ISOProject project_{callbacks_};
};

TEST_F(StoredISOProject, SettingsKeepWhatIsLeftUnchangedAndNeverGiveThePasswordBack) {
  TCompressEncryptData data{};
  data.Compression = 1;
  data.CompressionLevel = 12;
  data.Encryption = 1;
  data.Password = "secret";
  ASSERT_EQ(project_.SetCompressEncrypt(data), VX_OK);
  data = {};
  data.Compression = 255;
  data.CompressionLevel = -3;  // not read: compression is left as it is
  data.Encryption = 255;
  ASSERT_EQ(project_.SetCompressEncrypt(data), VX_OK);
  TCompressEncryptData got{};
  got.Password = "x";
  ASSERT_EQ(project_.GetCompressEncrypt(got), VX_OK);
  EXPECT_EQ(got.Compression, 1);
  // Fields of a packed record are copied out before they are compared.
  EXPECT_EQ(int32_t{got.CompressionLevel}, 9);
  EXPECT_EQ(got.Encryption, 1);
  const char* password = got.Password;
  EXPECT_EQ(password, nullptr);
  // A compressed disc goes into an image file as a DVD+RW does; a plain one as a CD.
  EXPECT_EQ(project_.GetImageMediumType(), Code::kDVDPlusRW);
  Store(0, 0);
  EXPECT_EQ(project_.GetImageMediumType(), Code::kCDRW);
}

TEST_F(StoredISOProject, ACompressedLayoutThatCannotFitEvenAtBestIsRefused) {
  Store(1, 0);
  // The marker's 32 sectors, a sector for each file and the structures do not fit in 60.
  auto small = DrvLib::fake::BlankDVDPlusR(60);
  EXPECT_EQ(project_.PrepareForDevice(*small), VX_TOO_MUCH_DATA);
  auto large = DrvLib::fake::BlankDVDPlusR(100000);
  ASSERT_EQ(project_.PrepareForDevice(*large), VX_OK);
  // Compressed data is written track at once only.
  PravikProjectOptions options = project_.GetOptions();
  options.WriteMethod = VX_WRITE_METHOD_DAO;
  project_.SetOptions(options);
  auto cd = DrvLib::fake::BlankDVDPlusR(100000);
  cd->code = Code::kCDR;
  ASSERT_EQ(project_.PrepareForDevice(*cd), VX_OK);
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project_.CreateWriteTasks(*cd, tasks), VX_NOT_ALLOWED);
}

TEST_F(StoredISOProject, TheFilesSessionMustLeaveRoomForTheStructuresSession) {
  // The structures' sectors: a plain layout less the files' sectors (an empty file takes one).
  auto large = DrvLib::fake::BlankDVDPlusR(100000);
  ASSERT_EQ(project_.PrepareForDevice(*large), VX_OK);
  uint64_t fileSectors = 0;
  for (int i = 0; i < 10; ++i) fileSectors += i == 0 ? 1 : (i * 3000 + 2047) / 2048;
  const auto head = static_cast<uint32_t>(project_.GetImageSize() / 2048 - fileSectors);
  Store(1, 0);
  // Room for the files at one sector each, but not for the structures' session and the 64
  // sectors a DVD+R session needs besides: refused when the tasks are made.
  auto tight = DrvLib::fake::BlankDVDPlusR(head + 50);
  ASSERT_EQ(project_.PrepareForDevice(*tight), VX_OK);
  std::unique_ptr<Projects::TaskList> tasks;
  EXPECT_EQ(project_.CreateWriteTasks(*tight, tasks), VX_TOO_MUCH_DATA);
  auto roomy = DrvLib::fake::BlankDVDPlusR(head + 50 + 1000);
  ASSERT_EQ(project_.PrepareForDevice(*roomy), VX_OK);
  EXPECT_EQ(project_.CreateWriteTasks(*roomy, tasks), VX_OK);
}

TEST_F(StoredISOProject, TheStructuresSessionCoversItsDirectoriesWithTheStoredSizes) {
  Store(1, 1);
  auto disc = DrvLib::fake::BlankDVDPlusR(100000);
  ASSERT_EQ(project_.PrepareForDevice(*disc), VX_OK);
  // As the burn of the files leaves them: each written somewhere, with its stored size.
  std::vector<FileSys::File*> files;
  for (const auto& child : project_.GetRoot().Children()) files.push_back(child->AsFile());
  for (size_t i = 0; i < files.size(); ++i) {
    files[i]->SetAddress(static_cast<int32_t>(32 + i));
    Projects::GetSizeOnDiscAttr(*files[i]).size = 16 + i;
  }
  constexpr uint32_t kStart = 5000;
  ASSERT_EQ(project_.LayoutStructuresSession(*disc, kStart), VX_OK);
  const FileSys::FileSysImage& image = project_.Image();
  EXPECT_EQ(image.GetStart(), kStart);
  const FileSys::Sector* marker = image.Read(kStart);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(std::memcmp(marker->data(), "PRAVIKec", 8), 0);
  // The primary volume descriptor's volume space size (ECMA-119 8.4.8) reaches past the
  // session's own structures.
  const FileSys::Sector* pvd = image.Read(kStart + 16);
  ASSERT_NE(pvd, nullptr);
  uint32_t volumeSpace = 0;
  std::memcpy(&volumeSpace, pvd->data() + 80, 4);
  EXPECT_EQ(volumeSpace, kStart + image.GetHeadSize());
  // The files have their own sizes again, and nothing of the burn is left on them.
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i]->GetSize(), static_cast<int64_t>(i * 3000));
    EXPECT_EQ(files[i]->GetAttribute(Projects::SizeOnDiscAttr::kKey), nullptr);
  }

  // A session that would pass the disc's end is refused, and leaves the files as they were.
  for (size_t i = 0; i < files.size(); ++i) Projects::GetSizeOnDiscAttr(*files[i]).size = 16;
  EXPECT_EQ(project_.LayoutStructuresSession(*disc, 100000 - 3), VX_TOO_MUCH_DATA);
  EXPECT_EQ(files[5]->GetSize(), 15000);
  EXPECT_EQ(files[5]->GetAttribute(Projects::SizeOnDiscAttr::kKey), nullptr);
}

// A disc written in place (here a BD-RE) keeps room for structures of any size ahead of the
// files, and its structures go there.
TEST_F(StoredISOProject, ADiscWrittenInPlaceKeepsRoomForLargeStructures) {
  for (int i = 0; i < 400; ++i) {
    const fs::path path = dir_ / ("a file with a long name, number " + std::to_string(i));
    std::ofstream(path, std::ios::binary) << "x";
    ASSERT_EQ(project_.AddFile(project_.GetRoot(), KWideString::FromHost(path.string()),
                               KWideString::FromHost(path.filename().string()), VX_SAVE_PATH_NONE),
              VX_OK);
  }
  Store(1, 0);
  auto disc = DrvLib::fake::BlankDVDPlusR(1000000);
  disc->code = Code::kBDRE;
  disc->formatCapacity = DrvLib::FormatCapacity{1000000, 2048, 2};
  ASSERT_EQ(project_.PrepareForDevice(*disc), VX_OK);
  for (const auto& child : project_.GetRoot().Children()) {
    Projects::GetSizeOnDiscAttr(*child->AsFile()).size = 16;
  }
  ASSERT_EQ(project_.LayoutStructuresSession(*disc, 0), VX_OK);
  // More than the marker's 32 sectors, and the first file right behind them.
  const uint32_t head = project_.Image().GetHeadSize();
  EXPECT_GT(head, 32u);
  int32_t first = INT32_MAX;
  for (const auto& child : project_.GetRoot().Children()) {
    first = std::min(first, child->AsFile()->GetAddress());
  }
  EXPECT_EQ(static_cast<uint32_t>(first), head);
}

}  // namespace
