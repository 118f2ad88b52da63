#pragma once
// A data project kind that lays out nothing but records what the base asks of it, a drive with
// a name, a fresh host folder for each test, and a project of a kind that lays out a file
// system with its burn items streamed into an image file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/host_folder.h"
#include "../devices/fake_disc_device.h"
#include "../filesystems/recorded_events.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"
#include "platform/text.h"
#include "projects/data_project.h"

namespace projects_test {

inline std::string U8(std::u16string_view text) { return platform::text::Utf16ToUtf8(text); }

// What a reader prints about the image (both streams); status 0 when it ran and succeeded.
inline std::string ReaderOutput(const std::string& reader, const std::filesystem::path& image,
                                int& status) {
  std::string out;
  FILE* pipe = popen((reader + " '" + image.string() + "' 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  char buffer[4096];
  while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// udfinfo reads the image as a UDF volume of the revision, such as "2.50".
inline bool UdfinfoReadsRevision(const std::filesystem::path& image, const std::string& revision) {
  const std::string command =
      "udfinfo '" + image.string() + "' 2>/dev/null | grep -q 'udfrev=" + revision + "$'";
  return std::system(command.c_str()) == 0;
}

// The layout is "made" by PrepareForDevice: the prepared state is set for the device.
class TestProject : public Projects::DataProject {
 public:
  using DataProject::DataProject;
  using DataProject::MakeDestinationDirs;

  int32_t GetProjectType() const override { return VX_PROJECT_DATA; }
  uint16_t GetOptionMask() const override { return mask; }
  uint64_t GetImageSize() override { return 0; }
  int32_t PrepareForDevice(DrvLib::MMDevice& device) override {
    if (const int32_t result = DataProject::PrepareForDevice(device)) return result;
    SetPrepared(device, device.GetMediumType());
    return VX_OK;
  }

  uint16_t mask = 0x1FF;
  std::vector<std::string> taskCalls;
  Projects::WriteTaskParams lastParams;
  int32_t taskResult = VX_OK;

 protected:
  int32_t CreateTAOTasks(DrvLib::MMDevice&, Projects::TaskList&,
                         const Projects::WriteTaskParams& params) override {
    taskCalls.push_back("TAO");
    lastParams = params;
    return taskResult;
  }
  int32_t CreateDAOTasks(DrvLib::MMDevice&, Projects::TaskList&,
                         const Projects::WriteTaskParams& params) override {
    taskCalls.push_back("DAO");
    lastParams = params;
    return taskResult;
  }
  std::unique_ptr<Projects::IVerifier> CreateVerifier() override {
    struct Verifier final : Projects::IVerifier {
      bool Run(DrvLib::MMDevice&) override { return true; }
      void Abort() override {}
    };
    return std::make_unique<Verifier>();
  }
};

class NamedDevice final : public DrvLib::fake::Device {
 public:
  explicit NamedDevice(std::u16string name, uint8_t medium = DrvLib::MediumType::kCDR)
      : name_(std::move(name)) {
    code = medium;
  }
  KWideString GetName() const override { return name_; }

 private:
  KWideString name_;
};

class ProjectTest : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    project.SetDefaultOptions();
  }

  // A host file of `bytes` bytes (folders made as needed); its host path.
  KWideString Put(const std::string& name, size_t bytes = 0) const {
    const auto path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return Host(name);
  }
  KWideString MakeFolder(const std::string& name) const {
    std::filesystem::create_directories(dir_ / name);
    return Host(name) + u"/";
  }

  // The names of a folder's children in the folder's order, "/" after a folder.
  static std::vector<std::string> Names(const FileSys::Directory& folder) {
    std::vector<std::string> names;
    for (const auto& child : folder.Children()) {
      names.push_back(U8(child->GetName()) + (child->IsFile() ? "" : "/"));
    }
    return names;
  }
  FileSys::Directory& Folder(std::u16string_view path) {
    FileSys::Directory* folder = project.FindDirectoryByPath(KWideString(path));
    EXPECT_NE(folder, nullptr) << U8(path);
    return *folder;
  }

  KLogger log;
  CallBacks callbacks{log};
  TestProject project{callbacks};
};

// A project of a kind that lays out a file system, with its defaults, over a fresh host folder
// whose "src" holds the sources; the events and the log it gives are recorded.
template <typename Project>
class LayoutTest : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    std::filesystem::create_directories(dir_ / "src");
    ASSERT_EQ(project_.SetDefaultOptions(), VX_OK);
  }

  // A source below "src" (folders made as needed); its host path.
  KWideString Put(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path path = dir_ / "src" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return KWideString::FromHost(path.string());
  }
  // A source added to the root under its name.
  void Add(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(project_.AddFile(project_.GetRoot(), Put(name, bytes), KWideString::FromHost(name),
                               VX_SAVE_PATH_NONE),
              VX_OK);
  }
  // The source `bytes` added at a disc path such as "BDMV/STREAM/00001.m2ts", its folders made
  // (or kept) on the way.
  void AddAt(const std::string& path, const std::string& bytes) {
    FileSys::Directory* folder = &project_.GetRoot();
    const std::filesystem::path disc(path);
    for (const auto& part : disc.parent_path()) {
      const KWideString name = KWideString::FromHost(part.string());
      if (!folder->FindDirectory(name)) {
        ASSERT_EQ(project_.CreateDir(*folder, name), VX_OK);
      }
      folder = folder->FindDirectory(name);
      ASSERT_NE(folder, nullptr);
    }
    ASSERT_EQ(project_.AddFile(*folder, Put(path, bytes),
                               KWideString::FromHost(disc.filename().string()), VX_SAVE_PATH_NONE),
              VX_OK);
  }
  // A blank image recorder of the medium, writing nowhere yet.
  std::unique_ptr<DrvLib::MMDevice> Recorder(
      uint8_t medium = DrvLib::MediumType::Code::kCDRW) const {
    return DrvLib::CreateImageDevice(KWideString::FromHost((dir_ / "never.iso").string()), true,
                                     medium, {});
  }
  // The burn items through their readers, one after another, into a file, each in whole
  // sectors and at least one, as the cacher hands them on.
  std::filesystem::path Stream() {
    const std::filesystem::path out = dir_ / "streamed.iso";
    std::ofstream file(out, std::ios::binary);
    std::vector<uint8_t> buffer(65536);
    for (const auto& item : project_.Image().Items()) {
      auto reader = item->CreateReader(0);
      if (!reader) continue;
      uint64_t bytes = 0;
      for (int64_t got; (got = reader->Read(buffer)) > 0; bytes += static_cast<uint64_t>(got)) {
        file.write(reinterpret_cast<const char*>(buffer.data()), got);
      }
      const uint64_t padded = std::max<uint64_t>((bytes + 2047) / 2048, 1) * 2048;
      file << std::string(padded - bytes, '\0');
    }
    return out;
  }
  // The names of the burn items, in write order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : project_.Image().Items()) names.push_back(U8(item->GetName()));
    return names;
  }
  void SetOption(const std::function<void(PravikProjectOptions&)>& change) {
    PravikProjectOptions options = project_.GetOptions();
    change(options);
    project_.SetOptions(options);
  }

  RecordedEvents events_;
  Project project_{events_.callbacks};
};

}  // namespace projects_test
