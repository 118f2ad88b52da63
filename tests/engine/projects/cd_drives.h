#pragma once
// Several simulated drives side by side for the projects that write CDs whole (the raw and the
// disc copy projects): discs recorded first through the raw writer, the tasks of a project run
// on a drive, and what a disc holds read back sector by sector.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../devices/simulated_drives.h"
#include "../jobs/fake_cacher.h"
#include "core/callbacks.h"
#include "core/logger.h"
#include "core/msf_time.h"
#include "devices/dao_cue_sheet.h"
#include "devices/disc_reader.h"
#include "devices/raw_sector_layout.h"
#include "filesystems/readers.h"
#include "jobs/task_list.h"
#include "jobs/write_tasks.h"
#include "platform/text.h"
#include "vxdata.h"

namespace cdtest {

inline constexpr uint8_t kData = 4, kAudio = 0;
inline constexpr int32_t kRawBlockBytes = 2448;
inline constexpr int32_t kFirstRawBlock = -45150;  // where a drive's raw.img begins

inline DAOCueSheetEntryEx Entry(uint8_t control, uint8_t track, uint8_t index, uint8_t form,
                                int32_t lba, uint32_t supplied = 0, uint32_t ignored = 0) {
  DAOCueSheetEntryEx e(control, track, index, form, 0, supplied, ignored);
  e.entry.SetMSF(MSFTime(lba, 150));
  return e;
}

inline constexpr uint32_t kWholeMode1 =
    RawPartBit(rdtSyncHeader) | RawPartBit(rdtData) | RawPartBit(rdtEDCECC);
inline constexpr uint32_t kMadeMode1 = RawPartBit(rdtSyncHeader) | RawPartBit(rdtEDCECC);

class CDDrives : public DrvLib::SimulatedDrives {
 protected:
  void TearDown() override {
    devices_.clear();
    driver_.reset();
    SimulatedDrives::TearDown();
  }

  // Drives of the given types ("cd-r", "cd-rw", ...), opened, in order; `extra` lines go
  // into the drive.ini of each.
  void Drives(std::vector<std::string> types, const std::string& extra = {}) {
    for (const auto& type : types) {
      const std::filesystem::path folder = root_ / (std::to_string(10 + drives_++) + "-" + type);
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "drive.ini") << "[disc]\ntype = " << type << "\n"
                                          << extra << "[speed]\noperation_ms = 0\n";
      folders_.push_back(folder);
    }
    devices_ = OpenAll();
    ASSERT_EQ(devices_.size(), folders_.size());
  }
  // A closed CD-ROM holding an ISO-like image of `blocks` blocks (sparse beyond its start).
  void RomDrive(uint32_t blocks) {
    const std::filesystem::path folder = root_ / (std::to_string(10 + drives_++) + "-cd-rom");
    std::filesystem::create_directories(folder);
    const auto path = folder / "disc.iso";
    std::filesystem::rename(Image(16 + 2), path);
    std::filesystem::resize_file(path, uint64_t{blocks} * 2048);
    std::ofstream(folder / "drive.ini")
        << "[disc]\ntype = cd-rom\nimage = " << path.string() << "\n[speed]\noperation_ms = 0\n";
    folders_.push_back(folder);
  }
  DrvLib::MMDevice& Device(size_t i) { return *devices_.at(i); }
  // The drive added last.
  size_t Newest() const { return folders_.size() - 1; }
  // The drive gives its device up, as to a project that takes a source over.
  std::unique_ptr<DrvLib::MMDevice> TakeDevice(size_t i) { return std::move(devices_.at(i)); }

  // Records an audio disc of two tracks (300 and 450 sectors), or a disc of an audio session
  // and a Mode 1 session, through the raw writer.
  void RecordAudio(DrvLib::MMDevice& drive) {
    Projects::RawSessions sessions = {{
        Entry(kAudio, 0, 0, 0x01, 0),
        Entry(kAudio, 1, 0, 0x00, -150, RawPartBit(rdtData)),
        Entry(kAudio, 1, 1, 0x00, 0, RawPartBit(rdtData)),
        Entry(kAudio, 2, 0, 0x00, 300, RawPartBit(rdtData)),
        Entry(kAudio, 2, 1, 0x00, 450, RawPartBit(rdtData)),
        Entry(kAudio, 2, 2, 0x00, 600, RawPartBit(rdtData)),
        Entry(kAudio, 0xAA, 1, 0x01, 900),
    }};
    // The pre-gaps hold silence, as a copy makes them.
    auto stream = jobtest::Pattern(1050, 2352, 3);
    std::fill(stream.begin(), stream.begin() + 150 * 2352, uint8_t{0});
    std::fill(stream.begin() + 450 * 2352, stream.begin() + 600 * 2352, uint8_t{0});
    Record(drive, std::move(sessions), std::move(stream));
  }
  // A Mode 1 track and an audio track after its pre-gap of silence.
  void RecordMixedMode(DrvLib::MMDevice& drive) {
    Projects::RawSessions sessions = {{
        Entry(kData, 0, 0, 0x14, 0),
        Entry(kData, 1, 0, 0x11, -150, kWholeMode1, kMadeMode1),
        Entry(kData, 1, 1, 0x11, 0, kWholeMode1, kMadeMode1),
        Entry(kAudio, 2, 0, 0x00, 300, RawPartBit(rdtData)),
        Entry(kAudio, 2, 1, 0x00, 450, RawPartBit(rdtData)),
        Entry(kAudio, 0xAA, 1, 0x01, 750),
    }};
    auto stream = jobtest::Pattern(900, 2352, 5);
    std::fill(stream.begin() + 450 * 2352, stream.begin() + 600 * 2352, uint8_t{0});
    Record(drive, std::move(sessions), std::move(stream));
  }
  static constexpr int32_t kSecondTrack = 300 + 6750 + 4500 + 150;
  void RecordTwoSessions(DrvLib::MMDevice& drive) {
    Projects::RawSessions sessions = {
        {Entry(kAudio, 0, 0, 0x01, 0), Entry(kAudio, 1, 0, 0x00, -150, RawPartBit(rdtData)),
         Entry(kAudio, 1, 1, 0x00, 0, RawPartBit(rdtData)), Entry(kAudio, 0xAA, 1, 0x01, 300)},
        {Entry(kData, 0, 0, 0x14, 0),
         Entry(kData, 2, 0, 0x11, kSecondTrack - 150, kWholeMode1, kMadeMode1),
         Entry(kData, 2, 1, 0x11, kSecondTrack, kWholeMode1, kMadeMode1),
         Entry(kData, 0xAA, 1, 0x14, kSecondTrack + 300)},
    };
    Record(drive, std::move(sessions), jobtest::Pattern(900, 2352, 9));
  }
  void Record(DrvLib::MMDevice& drive, Projects::RawSessions sessions,
              std::vector<uint8_t> stream) {
    auto task = Projects::CreateRAWDAOTask(
        std::move(sessions), std::make_unique<jobtest::FakeCacher>(std::move(stream), 2352), {},
        callbacks);
    ASSERT_EQ(task->Run(drive), VX_OK) << Log();
  }

  // Runs the tasks of a list on the drive, stopping at the first failure.
  int32_t RunTasks(Projects::TaskList& tasks, DrvLib::MMDevice& drive) {
    for (const auto& task : tasks.Tasks()) {
      if (const int32_t result = task->Run(drive)) return result;
    }
    return VX_OK;
  }

  // `count` sectors of `size` bytes (2048, 2352 or 2448) from `start`, as a reader reads them.
  std::vector<uint8_t> Read(DrvLib::MMDevice& drive, uint32_t start, uint32_t count,
                            uint32_t size) {
    auto reader = Projects::CreateKDiscReader(&drive, start, count, size, {});
    std::vector<uint8_t> bytes(size_t{count} * size);
    size_t done = 0;
    while (done < bytes.size()) {
      const int64_t n = reader->Read(std::span(bytes).subspan(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    return bytes;
  }
  // The 2352 bytes and 96 of sub-channel that drive `i` recorded at `lba`.
  std::vector<uint8_t> Block(size_t i, int32_t lba) const {
    std::ifstream in(folders_.at(i) / "raw.img", std::ios::binary);
    std::vector<uint8_t> block(kRawBlockBytes);
    in.seekg(std::streamoff(lba - kFirstRawBlock) * kRawBlockBytes);
    in.read(reinterpret_cast<char*>(block.data()), kRawBlockBytes);
    if (in.gcount() != kRawBlockBytes) return {};
    return block;
  }
  std::vector<uint8_t> Recorded(size_t i, uint32_t sector, uint32_t count) const {
    std::ifstream in(folders_.at(i) / "user.img", std::ios::binary);
    std::vector<uint8_t> bytes(size_t{count} * 2048);
    in.seekg(std::streamoff(sector) * 2048);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
  }
  std::string Log() const { return platform::text::Utf16ToUtf8(log_.Contents()); }

  CallBacks callbacks{log_};
  std::vector<std::filesystem::path> folders_;
  std::vector<std::unique_ptr<DrvLib::MMDevice>> devices_;
};

}  // namespace cdtest
