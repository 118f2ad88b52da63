// Data discs whose files are stored compressed, encrypted or both, burned through the C
// interface into an image file through "#" and onto simulated discs: the disc carries the
// marker that the signature check reads, an independent reader finds every file in the last
// session's directories with its stored bytes, and the decoder turns those back into the
// files, the empty and the incompressible ones among them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "burn_helpers.h"
#include "devices/image_reader.h"
#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "simulated_drives.h"
#include "vxdata.h"

namespace {

using namespace burntest;
using Projects::StoredLayout;

struct Case {
  const char* target;  // "#" for the image recorder, else a simulated disc
  StoredLayout layout;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.target[0] == '#' ? "image" : info.param.target;
  for (char& c : name) {
    if (c == '-') c = '_';
    if (c == '+') c = 'P';
  }
  switch (info.param.layout) {
    case StoredLayout::Compressed:
      return name + "_compressed";
    case StoredLayout::Encrypted:
      return name + "_encrypted";
    case StoredLayout::CompressedEncrypted:
      return name + "_both";
    case StoredLayout::Plain:
      break;
  }
  return name + "_plain";
}

class StoredFiles : public simdrives::WithDrives<::testing::TestWithParam<Case>> {
 protected:
  void SetUp() override { scratch_ = ScratchFolder("stored"); }
  void TearDown() override {
    simdrives::WithDrives<::testing::TestWithParam<Case>>::TearDown();
    fs::remove_all(scratch_);
  }

  fs::path scratch_;
};

// What the signature check answers for a layout.
int32_t SignatureOf(StoredLayout layout) {
  switch (layout) {
    case StoredLayout::Encrypted:
      return 1;
    case StoredLayout::Compressed:
      return 2;
    case StoredLayout::CompressedEncrypted:
      return 3;
    case StoredLayout::Plain:
      break;
  }
  return VX_NO_MARKER;
}

TEST_P(StoredFiles, BurnedFilesDecodeToTheirSources) {
  const Case c = GetParam();
  const bool image = c.target[0] == '#';
  if (image) {
    Start({}, true);
  } else {
    Start({c.target});
  }
  JobEvents events;
  events.Register();
  const Tree tree = StoredTree();
  WriteTree(scratch_ / "tree", tree);
  const fs::path imagePath = scratch_ / "stored.iso";
  if (image) {
    ASSERT_EQ(SetImageFilePath(U16(imagePath.string()).c_str()), VX_OK);
  }
  ASSERT_EQ(CompileFolder(scratch_ / "tree",
                          [](PravikProjectOptions& o) {
                            o.Finalize = 0;
                            o.VerifyAfterBurn = 1;
                          }),
            VX_OK);
  TCompressEncryptData stored{};
  stored.Compression = Projects::IsCompressed(c.layout) ? 1 : 0;
  stored.CompressionLevel = 6;
  stored.Encryption = Projects::IsEncrypted(c.layout) ? 1 : 0;
  stored.Password = kStoredPassword;
  ASSERT_EQ(SetCompressEncrypt(&stored), VX_OK);
  ASSERT_EQ(Prepare(), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events.WaitForJobDone();
  ASSERT_EQ(end.burnDone, u"");
  // A disc is verified after the burn, through the decoder; an image file is not read back.
  EXPECT_EQ(end.order,
            (std::vector<std::string>{"BurnDone", "StartVerify", "VerifyDone", "JobDone"}));
  EXPECT_EQ(end.verifyErrorCount, 0);
  EXPECT_EQ(end.verifyFiles.size(), image ? 0u : 6u);

  // The image file, or what the simulated drive recorded, and the session of the directories.
  const fs::path disc = image ? imagePath : fs::path(drives_.path()) / "a" / "user.img";
  uint32_t session = 0;
  if (!image) {
    TSessionInfo info{};
    int32_t count = 0;
    do {
      ASSERT_EQ(GetSessionInformation(-1, ++count, &info), VX_OK);
    } while (info.LastSession != 1);
    session = static_cast<uint32_t>(int32_t{info.StartLBA});
    // Compressed: the files' session, then one of the structures, except on a disc written in
    // place, which holds one session.
    const std::string target = c.target;
    const bool twoSessions = Projects::IsCompressed(c.layout) &&
                             (target == "cd-r" || target == "dvd+r" || target == "bd-r");
    EXPECT_EQ(count, twoSessions ? 2 : 1);
  }
  DrvLib::VDImageDevice reader(KWideString::FromHost(disc.string()), false);
  EXPECT_EQ(reader.CheckSignature(), SignatureOf(c.layout));
  // The C interface asks the drive itself.
  if (!image) {
    EXPECT_EQ(DACheckSignature(u"D:"), SignatureOf(c.layout));
  }

  // 7-Zip reads a disc's first session only: it knows a disc of one.
  const bool oneSession = image || session == 0;
  const std::vector<uint8_t> key = Projects::PasswordKey(KWideString::FromAnsi(kStoredPassword));
  for (const std::string tool : {"xorriso", "7zz"}) {
    if (tool == "7zz" && !oneSession) continue;
    SCOPED_TRACE(tool);
    const fs::path out = scratch_ / ("extracted-" + tool);
    ASSERT_TRUE(Extract(tool, disc, out, session));
    const Tree found = ReadTree(out);
    EXPECT_EQ(found.size(), tree.size());
    for (const auto& [path, content] : tree) {
      SCOPED_TRACE(path);
      const auto it = found.find(path);
      ASSERT_NE(it, found.end());
      if (!content) continue;
      const std::string& bytes = *it->second;
      if (!Projects::IsCompressed(c.layout)) {
        EXPECT_EQ(bytes.size(), content->size());
      }
      Projects::MemoryStoredSource source(
          std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      Projects::StoredFileDecoder decoder(
          source, Projects::StoredLayoutFromSignature(reader.CheckSignature()), key);
      ASSERT_EQ(decoder.Open(), VX_OK);
      EXPECT_EQ(decoder.GetFileSize(), content->size());
      std::string decoded;
      std::vector<uint8_t> buffer(10000);
      for (int64_t got; (got = decoder.Read(buffer)) > 0;) {
        decoded.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
      }
      EXPECT_EQ(decoder.GetError(), VX_OK);
      EXPECT_TRUE(decoded == *content);
    }
  }
}

// A compressed file one of whose sectors does not read back is one verification error; the
// others pass.
TEST(StoredFilesVerified, AnUnreadableSectorFailsTheOneFileItLiesIn) {
  simdrives::SimulatedDrives drives;
  // The files' session holds the marker's 32 sectors, then the root's files in name order:
  // "empty.bin" at 32 and the 70001 incompressible bytes of "noise.bin" from 33 on.
  drives.Add("a", "[disc]\ntype = cd-r\n[faults]\nunreadable = 40\n");
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const fs::path scratch = ScratchFolder("stored-unreadable");
  JobEvents events;
  events.Register();
  WriteTree(scratch / "tree", StoredTree());
  ASSERT_EQ(CompileFolder(scratch / "tree", [](PravikProjectOptions& o) { o.VerifyAfterBurn = 1; }),
            VX_OK);
  TCompressEncryptData stored{};
  stored.Compression = 1;
  stored.CompressionLevel = 1;
  stored.Encryption = 0;
  ASSERT_EQ(SetCompressEncrypt(&stored), VX_OK);
  ASSERT_EQ(Burn(), VX_OK);
  const JobEvents::End end = events.WaitForJobDone();
  EXPECT_EQ(end.burnDone, u"");
  EXPECT_EQ(end.verifyErrorCount, 1);
  ASSERT_EQ(end.verifyErrors.size(), 1u);
  EXPECT_NE(end.verifyErrors[0].find(u"noise.bin"), std::u16string::npos);
  DeInitialize();
  fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(
    ImageAndDiscs, StoredFiles,
    ::testing::Values(
        Case{"#", StoredLayout::Compressed}, Case{"#", StoredLayout::Encrypted},
        Case{"#", StoredLayout::CompressedEncrypted}, Case{"cd-r", StoredLayout::Compressed},
        Case{"cd-r", StoredLayout::CompressedEncrypted}, Case{"cd-r", StoredLayout::Encrypted},
        Case{"dvd+r", StoredLayout::CompressedEncrypted}, Case{"dvd+rw", StoredLayout::Compressed},
        Case{"dvd+rw", StoredLayout::CompressedEncrypted}, Case{"dvd-rw", StoredLayout::Compressed},
        Case{"dvd-ram", StoredLayout::Compressed}, Case{"bd-re", StoredLayout::Compressed},
        Case{"bd-r", StoredLayout::Compressed}),
    CaseName);

}  // namespace
