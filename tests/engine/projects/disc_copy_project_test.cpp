// The disc copy project between two simulated drives: data, audio and two-session CDs copied
// session-at-once and raw read back equal to their sources sector by sector and pass the
// copy's own verification, a damaged copy fails it, and the targets it refuses before anything
// is written.
#include <gtest/gtest.h>

#include <fstream>

#include "cd_drives.h"
#include "devices/disc_layout.h"
#include "devices/tracks.h"
#include "projects/disc_copy_project.h"

namespace {

using cdtest::CDDrives;

TDiscCopyData Copy(uint8_t method, uint8_t readMode) {
  TDiscCopyData record{};
  record.WriteMethod = method;
  record.ReadMode = readMode;
  record.VerifySectorBuffer = 16;
  return record;
}

class DiscCopyTest : public CDDrives {
 protected:
  // Copies drive `source` onto drive `target` (both opened), as CopyDisk does: VX_OK once the
  // tasks ran.
  int32_t CopyOnto(size_t source, size_t target, const TDiscCopyData& record, bool verify) {
    DrvLib::MMDevice& to = Device(target);
    project_ = std::make_unique<Projects::DiscCopyProject>(TakeDevice(source), record, callbacks);
    if (const int32_t result = project_->SetDefaultOptions()) return result;
    PravikProjectOptions options = project_->GetOptions();
    options.AutoErase = 0;
    project_->SetOptions(options);
    if (const int32_t result = project_->PrepareForDevice(to)) return result;
    std::unique_ptr<Projects::TaskList> tasks;
    if (const int32_t result = project_->CreateWriteTasks(to, tasks)) return result;
    // The job holds the source as it holds the target.
    EXPECT_EQ(tasks->HeldDrives(), std::vector<DrvLib::MMDevice*>{&project_->Source()});
    if (const int32_t result = RunTasks(*tasks, to)) return result;
    // The copy passes the project's own sector verification too.
    if (verify && (!tasks->Verifier() || !tasks->Verifier()->Run(to))) return -1;
    return VX_OK;
  }
  // Every track of both discs the same, sector by sector, as whole sectors (2048 bytes of user
  // data for a data disc).
  void ExpectEqualDiscs(DrvLib::MMDevice& a, DrvLib::MMDevice& b, uint32_t size) {
    DrvLib::DiscLayout left, right;
    ASSERT_EQ(DrvLib::GetDiscLayout(a, left, nullptr), VX_OK);
    ASSERT_EQ(DrvLib::GetDiscLayout(b, right, nullptr), VX_OK);
    ASSERT_EQ(left.tracks.size(), right.tracks.size());
    ASSERT_EQ(left.sessions.size(), right.sessions.size());
    for (size_t i = 0; i < left.tracks.size(); ++i) {
      const auto& l = left.tracks[i];
      const auto& r = right.tracks[i];
      EXPECT_EQ(l.start, r.start) << "track " << i + 1;
      EXPECT_EQ(l.size, r.size) << "track " << i + 1;
      EXPECT_EQ(l.session, r.session) << "track " << i + 1;
      const auto from = Read(a, l.start, l.size, size);
      const auto to = Read(b, r.start, r.size, size);
      ASSERT_EQ(from.size(), size_t{l.size} * size) << "track " << i + 1;
      EXPECT_TRUE(from == to) << "track " << i + 1;
    }
  }

  std::unique_ptr<Projects::DiscCopyProject> project_;
};

TEST_F(DiscCopyTest, CopiesAreEqualToTheirSourcesSectorBySector) {
  enum class Source { Data, Audio, MixedMode, TwoSessions };
  struct Case {
    const char* name;
    Source source;
    TDiscCopyData record;
  };
  const Case cases[] = {
      {"data, session at once", Source::Data, Copy(VX_WRITE_METHOD_DAO, VX_READ_USER_DATA)},
      {"data, raw", Source::Data, Copy(VX_WRITE_METHOD_DAO96, VX_READ_RAW)},
      {"audio, session at once", Source::Audio, Copy(VX_WRITE_METHOD_DAO, VX_READ_RAW)},
      {"audio, raw with sub-channel", Source::Audio,
       Copy(VX_WRITE_METHOD_DAO96, VX_READ_RAW_SUBCHANNEL)},
      {"mixed mode, session at once", Source::MixedMode, Copy(VX_WRITE_METHOD_DAO, VX_READ_RAW)},
      {"mixed mode, raw with sub-channel", Source::MixedMode,
       Copy(VX_WRITE_METHOD_DAO96, VX_READ_RAW_SUBCHANNEL)},
      {"two sessions, session at once", Source::TwoSessions,
       Copy(VX_WRITE_METHOD_DAO, VX_READ_RAW)},
      {"two sessions, raw", Source::TwoSessions, Copy(VX_WRITE_METHOD_DAO96, VX_READ_RAW)},
      {"two sessions, raw with sub-channel", Source::TwoSessions,
       Copy(VX_WRITE_METHOD_DAO96, VX_READ_RAW_SUBCHANNEL)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.clear();
    const size_t source = folders_.size();
    if (c.source == Source::Data) {
      RomDrive(400);
      Drives({"cd-r", "cd-r"});
    } else {
      Drives({"cd-r", "cd-r"});
      if (c.source == Source::Audio) {
        RecordAudio(Device(source));
      } else if (c.source == Source::MixedMode) {
        RecordMixedMode(Device(source));
      } else {
        RecordTwoSessions(Device(source));
      }
    }
    const size_t target = source + 1;
    ASSERT_EQ(CopyOnto(source, target, c.record, true), VX_OK) << Log();
    // The source went to the project; the disc is read again through a drive of its own.
    devices_.clear();
    devices_ = OpenAll();
    const uint32_t size = c.source == Source::Data ? 2048 : 2352;
    ExpectEqualDiscs(Device(source), Device(target), size);
    // A copy finishes the disc as the source was finished.
    EXPECT_EQ(DrvLib::GetSessionCount(Device(target)), DrvLib::GetSessionCount(Device(source)));
    project_.reset();
  }
}

// The verification compares what the source's tracks hold, and a sector of a track that does
// not read on the copy fails it, in the second session as in the first.
TEST_F(DiscCopyTest, AVerifiedCopyFailsOnASectorOfATrackThatDoesNotRead) {
  struct Case {
    const char* name;
    bool twoSessions;
    int32_t damaged;
  };
  const Case cases[] = {
      {"data disc", false, 100},
      {"first session", true, 100},
      {"second session", true, kSecondTrack + 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.clear();
    const size_t source = folders_.size();
    if (c.twoSessions) {
      Drives({"cd-r", "cd-r"});
      RecordTwoSessions(Device(source));
    } else {
      RomDrive(400);
      Drives({"cd-r"});
    }
    const size_t target = source + 1;
    devices_.clear();
    std::ofstream(folders_[target] / "drive.ini", std::ios::app)
        << "[faults]\nunreadable = " << c.damaged << "\n";
    devices_ = OpenAll();
    EXPECT_EQ(CopyOnto(source, target, Copy(VX_WRITE_METHOD_DAO96, VX_READ_RAW), true), -1)
        << Log();
    project_.reset();
  }
}

// A sector of the source that does not read is lost data: the copy fails unless the read
// settings let such sectors be written as zeros, and a copy that blanked some finishes the
// disc but ends by telling how many, in its text and in the log.
TEST_F(DiscCopyTest, AnUnreadableSourceSectorFailsTheCopyUnlessItMayBeBlanked) {
  struct Case {
    const char* name;
    bool correction;
    bool blank;
    const char* unreadable;
    int32_t result;
    size_t failedTask;  // the task that failed: 0 the copy's write task, 1 the check after it
    uint64_t blanked;
  };
  const Case cases[] = {
      {"no correction", false, false, "100-104", VX_UNRECOVERED_READ_ERROR, 0, 0},
      {"correction without blanking", true, false, "100-104", VX_UNRECOVERED_READ_ERROR, 0, 0},
      {"correction and blanking", true, true, "100-104, 300", VX_UNRECOVERED_READ_ERROR, 1, 6},
      {"blanking, every sector read", true, true, "", VX_OK, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.clear();
    const size_t source = folders_.size();
    RomDrive(400);
    if (*c.unreadable) {
      std::ofstream(folders_[source] / "drive.ini", std::ios::app)
          << "[faults]\nunreadable = " << c.unreadable << "\n";
    }
    Drives({"cd-r"});
    TDiscCopyData record = Copy(VX_WRITE_METHOD_DAO, VX_READ_USER_DATA);
    record.ReadErrorCorrection.ErrorCorrection = c.correction;
    record.ReadErrorCorrection.BlankBadSectors = c.blank;
    record.ReadErrorCorrection.SoftwareRetryCount = 1;
    DrvLib::MMDevice& target = Device(source + 1);
    project_ = std::make_unique<Projects::DiscCopyProject>(TakeDevice(source), record, callbacks);
    ASSERT_EQ(project_->SetDefaultOptions(), VX_OK);
    ASSERT_EQ(project_->PrepareForDevice(target), VX_OK);
    std::unique_ptr<Projects::TaskList> tasks;
    ASSERT_EQ(project_->CreateWriteTasks(target, tasks), VX_OK);
    ASSERT_EQ(tasks->Tasks().size(), 2u);
    int32_t result = VX_OK;
    size_t failed = 0;
    for (; failed < tasks->Tasks().size(); ++failed) {
      if ((result = tasks->Tasks()[failed]->Run(target)) != VX_OK) break;
    }
    EXPECT_EQ(result, c.result) << Log();
    EXPECT_EQ(project_->Blanked(), c.blanked);
    if (c.result == VX_OK) {
      project_.reset();
      continue;
    }
    EXPECT_EQ(failed, c.failedTask);
    const std::string text =
        platform::text::Utf16ToUtf8(tasks->Tasks()[failed]->FailureText(result).str());
    if (c.blanked != 0) {
      const std::string detail =
          std::to_string(c.blanked) + " unreadable sectors of the source were written as zeros";
      EXPECT_EQ(text, "Unrecovered read error: " + detail);
      EXPECT_NE(Log().find(detail), std::string::npos) << Log();
    } else {
      EXPECT_EQ(text, "");  // the code's own text
    }
    // The disc was finished all the same.
    EXPECT_EQ(DrvLib::GetSessionCount(target), 1);
    project_.reset();
  }
}

TEST_F(DiscCopyTest, RefusesTargetsBeforeWritingAnything) {
  struct Case {
    const char* name;
    std::string target;
    bool recorded;  // the target holds a disc already
    uint8_t autoErase;
    uint32_t sourceBlocks;
    int32_t verifySectors;
    int32_t result;
    uint32_t targetBlocks = 0;  // the target's disc holds this many; 0: as its kind
  };
  const Case cases[] = {
      {"verification buffer of 0", "cd-r", false, 0, 400, 0, VX_GENERAL_ERROR},
      {"verification buffer of 28", "cd-r", false, 0, 400, 28, VX_GENERAL_ERROR},
      {"used CD-R", "cd-r", true, 1, 400, 16, 477},
      {"used CD-RW without erasing", "cd-rw", true, 0, 400, 16, 456},
      {"source larger than the disc", "cd-r", false, 0, 40000, 16, VX_TOO_MUCH_DATA, 30000},
      // Counted before the disc is erased, a rewritable one as well.
      {"larger than an erased CD-RW", "cd-rw", true, 1, 40000, 16, VX_TOO_MUCH_DATA, 30000},
      {"fits an erased CD-RW", "cd-rw", true, 1, 25000, 16, VX_OK, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices_.clear();
    const size_t source = folders_.size();
    RomDrive(c.sourceBlocks);
    Drives({c.target}, c.targetBlocks ? "capacity = " + std::to_string(c.targetBlocks) + "\n" : "");
    if (c.recorded) RecordAudio(Device(source + 1));
    TDiscCopyData record = Copy(VX_WRITE_METHOD_DAO, VX_READ_USER_DATA);
    record.VerifySectorBuffer = c.verifySectors;
    project_ = std::make_unique<Projects::DiscCopyProject>(TakeDevice(source), record, callbacks);
    ASSERT_EQ(project_->SetDefaultOptions(), VX_OK);
    PravikProjectOptions options = project_->GetOptions();
    options.AutoErase = c.autoErase;
    project_->SetOptions(options);
    EXPECT_EQ(project_->PrepareForDevice(Device(source + 1)), c.result);
    project_.reset();
  }
}

}  // namespace
