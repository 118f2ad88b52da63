// A write task over the data cacher and its worker thread: files of odd sizes, an empty one
// and a pre-gap reach the recorder whole and in order, the events of the burn come in their
// order, a file that cannot be opened fails the task once the disc is finished, and a cache
// that cannot be had fails it before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../core/host_folder.h"
#include "../filesystems/recorded_events.h"
#include "core/callbacks.h"
#include "core/fs_object.h"
#include "core/logger.h"
#include "devices/image_recorders.h"
#include "devices/medium_type.h"
#include "fake_recorder.h"
#include "filesystems/burn_items.h"
#include "jobs/cacher.h"
#include "jobs/write_tasks.h"
#include "vxdata.h"

namespace jobtest {
namespace {

using Bytes = std::vector<uint8_t>;

class CachedWrite : public HostFolderTest {
 protected:
  // A host file of `size` bytes that tell their position, its node, and its bytes as sectors.
  void AddFile(const std::string& name, size_t size, bool create = true) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + name.size());
    if (create) {
      std::ofstream(dir_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
    }
    nodes_.push_back(
        FileSys::NewFile(Host(name), FileSys::FileTimes(0, 0, 0), 0, static_cast<int64_t>(size)));
    nodes_.back()->SetName(KWideString::FromUTF8(name));
    items_.Add(Projects::CreateWholeFileItem(*nodes_.back(), callbacks));
    if (!create) std::fill(bytes.begin(), bytes.end(), uint8_t{0});  // padded with zeros
    // Whole sectors; an empty file still takes one.
    bytes.resize(std::max<size_t>((size + 2047) / 2048, 1) * 2048, 0);
    expected_.insert(expected_.end(), bytes.begin(), bytes.end());
  }
  void AddPregap(uint64_t sectors) {
    items_.Add(Projects::CreatePregapItem(sectors, 2048));
    expected_.resize(expected_.size() + sectors * 2048, 0);
  }
  // One track-at-once task over the items, the only write task of its job.
  int32_t Burn(DrvLib::MMDevice& device, uint8_t medium, uint64_t cacheBytes = 4 * 65536) {
    auto cacher =
        Projects::CreateDataProjectCacher(cacheBytes, expected_.size(), items_, callbacks);
    Projects::WriteTaskParams params;
    params.startAddress = 0;
    task_ = Projects::CreateTAOTask(medium, std::move(cacher), params, callbacks);
    Projects::JobProgress progress(callbacks);
    progress.AddTask(*task_);
    return task_->Run(device);
  }

  RecordedEvents events;
  CallBacks& callbacks = events.callbacks;
  std::unique_ptr<Projects::WriteTaskBase> task_;
  std::vector<std::unique_ptr<FileSys::FileImpl>> nodes_;
  BurnItemList items_;
  Bytes expected_;
};

TEST_F(CachedWrite, EveryFileReachesTheRecorderInOrder) {
  AddPregap(16);
  AddFile("a.bin", 5000);
  AddFile("empty.bin", 0);
  AddFile("b.bin", 300000);
  AddFile("c.bin", 2048 * 40);
  FakeRecorder recorder(DrvLib::MediumType::kDVDPlusR);
  ASSERT_EQ(Burn(recorder, recorder.code), VX_OK);
  EXPECT_EQ(recorder.Written(), expected_);
  // Into an image file, without waiting.
  const auto path = dir_ / "image.iso";
  DrvLib::DVDImageDevice image(KWideString::FromHost(path.string()), true);
  ASSERT_EQ(Burn(image, image.GetMediumType()), VX_OK);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), expected_);
}

TEST_F(CachedWrite, AFileThatCannotBeOpenedFailsTheFinishedDisc) {
  AddFile("a.bin", 5000);
  AddFile("gone.bin", 4096, false);
  AddFile("b.bin", 100000);
  FakeRecorder recorder(DrvLib::MediumType::kDVDPlusR);
  EXPECT_EQ(Burn(recorder, recorder.code), VX_CANNOT_OPEN_FILE);
  // The disc holds the stream with zeros in the file's place, and was closed.
  EXPECT_EQ(recorder.Written(), expected_);
  EXPECT_NE(std::find(recorder.commands.begin(), recorder.commands.end(), "Close 2"),
            recorder.commands.end());
}

// The caller hears that the burn begins, then of each item as the cacher reaches it, then that
// the disc is being closed.
TEST_F(CachedWrite, TheBurnIsAnnouncedThenEachItemThenTheClosing) {
  AddPregap(16);
  AddFile("a.bin", 5000);
  AddFile("empty.bin", 0);
  AddFile("b.bin", 300000);
  FakeRecorder recorder(DrvLib::MediumType::kDVDPlusR);
  ASSERT_EQ(Burn(recorder, recorder.code), VX_OK);
  EXPECT_EQ(events.Events(),
            (std::vector<std::string>{"InfoText 0 Burning CD/DVD ...", "BurnFile pregap",
                                      "BurnFile a.bin", "BurnFile empty.bin", "BurnFile b.bin",
                                      "Finalize"}));
}

// CacheSize below two blocks: no cache, and the task fails before it touches the disc.
TEST_F(CachedWrite, ACacheTooSmallFailsTheTaskBeforeItWrites) {
  AddFile("a.bin", 5000);
  FakeRecorder recorder(DrvLib::MediumType::kDVDPlusR);
  EXPECT_EQ(Burn(recorder, recorder.code, 100000), VX_GENERAL_ERROR);
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_FALSE(task_->HasWrittenMedium());
  EXPECT_EQ(std::find(recorder.commands.begin(), recorder.commands.end(), "Close 2"),
            recorder.commands.end());
}

}  // namespace
}  // namespace jobtest
