#include "multirecorder/burner.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "burn_fixture.h"
#include "multirecorder/commands.h"
#include "multirecorder/image_writer.h"
#include "platform/scsi.h"

namespace multirecorder {
namespace {

using testing::Ends;
using testing::ReadBytes;

// The cache is set in MiB: it never wraps and never outgrows the packet table.
TEST(CacheSize, IsBroughtIntoWhatThePacketTableHolds) {
  EXPECT_EQ(ClampCacheMiB(0), 2u);
  EXPECT_EQ(ClampCacheMiB(1), 2u);
  EXPECT_EQ(ClampCacheMiB(32), 32u);
  EXPECT_EQ(PacketsForCache(uint64_t{ClampCacheMiB(32)} << 20), 512u);
  EXPECT_EQ(ClampCacheMiB(4096), kMaxCacheMiB);
  EXPECT_EQ(ClampCacheMiB(UINT32_MAX), kMaxCacheMiB);
  EXPECT_LE(uint64_t{kMaxCacheMiB} << 20, uint64_t{kMaxPackets} * kPacketSize);
}

// TEST UNIT READY, sent to a drive's handle directly.
platform::scsi::Command TestUnitReadyCommand() {
  platform::scsi::Command command;
  command.cdbLength = 6;
  return command;
}

class Burn : public testing::BurnFixture {
 protected:
  // What the disc holds: the image padded with zeros to whole blocks, and zeros after it.
  static void ExpectRecorded(const std::filesystem::path& folder,
                             const std::filesystem::path& image) {
    auto expected = ReadBytes(image);
    expected.resize(BlocksFor(expected.size()) * kBlockSize, 0);
    const auto recorded = ReadBytes(folder / "user.img");
    ASSERT_GE(recorded.size(), expected.size()) << folder;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), recorded.begin())) << folder;
    EXPECT_TRUE(std::all_of(recorded.begin() + std::ptrdiff_t(expected.size()), recorded.end(),
                            [](uint8_t b) { return b == 0; }))
        << folder;
  }
};

// Three media at once, each closed as it needs: the last block, 1000 bytes long, goes out
// padded with zeros, and readers we did not write find every file whole.
TEST_F(Burn, AnImageWhoseSizeIsNoMultipleOfTheBlockToThreeMediaAtOnce) {
  const std::vector<std::string> types = {"dvd+r", "cd-r", "dvd-rw"};
  std::vector<std::filesystem::path> folders;
  for (const auto& type : types) folders.push_back(AddDrive(type));
  const auto image = MakeImage();
  const uint64_t bytes = std::filesystem::file_size(image);
  ASSERT_NE(bytes % kBlockSize, 0u);

  Slots slots(types.size());
  Fill(slots);
  for (auto& burner : slots.burners) EXPECT_EQ(burner->BurnISOImage(image), BurnStart::Started);
  for (size_t i = 0; i < types.size(); ++i) {
    slots.ends[i].WaitFailed();
    EXPECT_EQ(slots.burners[i]->ImageSize(), BlocksFor(bytes));
    EXPECT_EQ(slots.burners[i]->BlocksWritten(), BlocksFor(bytes));
  }
  ExpectEnds(slots, std::vector<bool>(types.size(), false), types);
  for (size_t i = 0; i < types.size(); ++i) {
    ExpectRecorded(folders[i], image);
    EXPECT_TRUE(RecordedAndClosed(folders[i])) << types[i];
    ExpectReadable(folders[i] / "user.img", "xorriso");
    ExpectReadable(folders[i] / "user.img", "7zz");
  }
}

// Through the ASPI module the drives are named by their addresses, and two burns side by side
// share its entry points.
TEST_F(Burn, ThroughTheAspiModule) {
  const std::vector<std::string> types = {"dvd+r", "cd-r"};
  std::vector<std::filesystem::path> folders;
  for (const auto& type : types) folders.push_back(AddDrive(type));
  const auto image = MakeImage(200 * 1024);
  Slots slots(types.size());
  Fill(slots, true);
  for (uint8_t i = 0; i < types.size(); ++i) {
    const auto name = slots.burners[i]->GetDeviceName(i);
    EXPECT_TRUE(std::regex_search(name, std::regex("^[0-9]+:[0-9]+:[0-9]+,[A-Z]: QUILLMRE ")))
        << name;
    EXPECT_EQ(slots.burners[i]->BurnISOImage(image), BurnStart::Started);
  }
  ExpectEnds(slots, {false, false}, types);
  for (const auto& folder : folders) ExpectRecorded(folder, image);
}

// Eight recorders at once, one fault on each of five: exactly those fail, each with one end.
// A drive that answers busy at first is waited for.
TEST_F(Burn, EightRecordersAtOnceFailExactlyWhereTheDriveFailed) {
  struct Case {
    const char* type;
    const char* faults;  // drive.ini lines, from the moment the burn opens the drive
    bool fails;
  };
  const std::vector<Case> cases = {
      {"dvd-r", "", false},
      {"cd-r", "", false},
      {"dvd+r", "[faults]\nwrite_error = 40\n", true},
      {"cd-r", "[faults]\nclose_error = true\n", true},
      {"dvd+r", "[faults]\nclose_error = true\n", true},
      {"dvd-rw", "[faults]\nclose_error = true\n", true},
      {"dvd+r", "[faults]\nremoved_after_writes = 2\n", true},
      {"dvd+r", "[faults]\nbusy = 3\n", false},
  };
  std::vector<std::filesystem::path> folders;
  for (const auto& c : cases) folders.push_back(AddDrive(c.type));
  const auto image = MakeImage();
  Slots slots(cases.size());
  Fill(slots);
  // The faults come with the burn: a drive opened anew reads its settings.
  std::vector<bool> fails;
  std::vector<std::string> names;
  for (size_t i = 0; i < cases.size(); ++i) {
    Reconfigure(folders[i], cases[i].type, cases[i].faults);
    fails.push_back(cases[i].fails);
    names.push_back(std::string(cases[i].type) + " " + cases[i].faults);
  }
  for (auto& burner : slots.burners) EXPECT_EQ(burner->BurnISOImage(image), BurnStart::Started);
  ExpectEnds(slots, fails, names);
  for (size_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].fails) ExpectRecorded(folders[i], image);
  }
}

// Nothing reaches the drive for an image that is missing, empty or no file: no event follows,
// and the disc is as it was.
TEST_F(Burn, AnImageThatHoldsNothingIsRefusedBeforeAnyCommand) {
  const auto folder = AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  const auto empty = scratch_ / "empty.iso";
  testing::WriteBytes(empty, {});
  const auto disc = [&] {
    return std::pair(ReadBytes(folder / "state"), ReadBytes(folder / "user.img"));
  };
  // A burner keeps the drive open from its selection to its first job's end; after a job it
  // opens the drive for each command. An erase the disc refuses (a DVD+R) is that job.
  ASSERT_TRUE(burner->Blankora(true));
  ends.WaitFor(1);
  const auto before = disc();
  // Opened afresh, the drive answers its first two commands busy, and a handle held open here
  // keeps it as it is: a command from anyone in between would take the second busy answer.
  Reconfigure(folder, "dvd+r", "[faults]\nbusy = 2\n");
  auto witness = platform::scsi::Open(platform::scsi::ListDrives().at(0));
  ASSERT_TRUE(witness);
  const auto testUnitReady = TestUnitReadyCommand();
  ASSERT_EQ(witness->Execute(testUnitReady).status, kStatusBusy);
  for (const auto& path : {empty, scratch_ / "missing.iso", scratch_}) {
    EXPECT_EQ(burner->BurnISOImage(path.string()), BurnStart::Refused) << path;
    if (std::filesystem::exists(path)) {
      EXPECT_FALSE(testing::HeldOpen(path)) << path;
    }
    EXPECT_EQ(burner->ErrorNumber(), ErrorNumber::CannotOpenImage);
    EXPECT_EQ(burner->ImageSize(), 0u);
  }
  burner.reset();
  EXPECT_EQ(witness->Execute(testUnitReady).status, kStatusBusy);
  EXPECT_EQ(ends.Count(), 1u);  // the erase's
  witness.reset();
  EXPECT_EQ(disc(), before);
}

// A Cancel at each moment of a burn ends it with exactly one failed end, and a Cancel that
// came before writing began leaves the disc blank.
class Cancel : public Burn {
 protected:
  void SetUp() override {
    Burn::SetUp();
    drive_ = AddDrive("dvd+r");
    image_ = MakeImage();
    burner_ = Burner(0, ends_);
  }
  // Cancels on the `nth` sleep of `length`, on the thread that sleeps.
  void CancelAtSleep(platform::Duration length, int nth) {
    hooked_.onSleep = [this, length, nth](platform::Duration d) {
      if (d == length && ++sleeps_ == nth) burner_->AbortOperation();
    };
  }
  // One failed end, counted once the burner has let go of everything; the image is closed
  // when the end comes.
  void ExpectOneFailedEnd() {
    EXPECT_TRUE(ends_.WaitFailed());
    EXPECT_FALSE(testing::HeldOpen(image_));
    EXPECT_EQ(burner_->ErrorNumber(), ErrorNumber::Aborted);
    burner_.reset();
    EXPECT_EQ(ends_.Count(), 1u);
    EXPECT_EQ(ends_.statuses.front(), ComponentStatus::Idle);
  }

  std::filesystem::path drive_, image_;
  Ends ends_;
  std::unique_ptr<RecorderBurner> burner_;
  std::atomic<int> sleeps_{0};
};

// The Cancel comes while the burn waits for the drive, before the cache is primed: the
// threads that start after it must not forget it.
TEST_F(Cancel, BeforeWritingBeganLeavesTheDiscBlank) {
  Reconfigure(drive_, "dvd+r", "[faults]\nbusy = 1\n");
  CancelAtSleep(kPollInterval, 1);
  EXPECT_EQ(burner_->BurnISOImage(image_), BurnStart::AbortedBeforeWriting);
  EXPECT_EQ(burner_->BlocksWritten(), 0u);
  ExpectOneFailedEnd();
  const auto recorded = ReadBytes(drive_ / "user.img");
  EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](uint8_t b) { return b == 0; }));
}

// The caller's Cancel came before the burn cleared the stop request: the caller's stop test,
// asked right after the clearing, keeps it, and the disc stays blank.
TEST_F(Cancel, AskedForBeforeTheBurnBeganIsKeptByTheStopTest) {
  burner_->AbortOperation();
  EXPECT_EQ(burner_->BurnISOImage(image_, [] { return true; }), BurnStart::AbortedBeforeWriting);
  EXPECT_EQ(burner_->BlocksWritten(), 0u);
  ExpectOneFailedEnd();
  const auto recorded = ReadBytes(drive_ / "user.img");
  EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](uint8_t b) { return b == 0; }));
}

// The Cancel comes while the burn waits for the cache to be primed. Whether it lands before
// the cache is full or just after, no block is written and the one end is a failure.
TEST_F(Cancel, WhileTheCacheFillsWritesNothing) {
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> asked{false};
  std::thread canceller;
  hooked_.onWait = [&] {
    if (std::this_thread::get_id() != caller || asked.exchange(true)) return;
    // The wait holds the queue's lock: the Cancel runs beside it, and has marked the burner
    // before the wait goes on.
    canceller = std::thread([&] { burner_->AbortOperation(); });
    while (burner_->ErrorNumber() != ErrorNumber::Aborted) std::this_thread::yield();
  };
  const auto start = burner_->BurnISOImage(image_);
  EXPECT_NE(start, BurnStart::Refused);
  EXPECT_TRUE(ends_.WaitFailed());
  canceller.join();
  EXPECT_EQ(burner_->BlocksWritten(), 0u);
  ExpectOneFailedEnd();
  const auto recorded = ReadBytes(drive_ / "user.img");
  EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](uint8_t b) { return b == 0; }));
}

// The Cancel comes once writing is under way, with the cache primed: the writer stops, the
// recording is closed, and the end is a failure.
TEST_F(Cancel, WhileWritingStopsTheWriter) {
  std::atomic<bool> asked{false};
  std::thread canceller;
  hooked_.onWait = [&] {
    if (burner_->BlocksWritten() == 0 || asked.exchange(true)) return;
    canceller = std::thread([&] { burner_->AbortOperation(); });
    while (burner_->ErrorNumber() != ErrorNumber::Aborted) std::this_thread::yield();
  };
  EXPECT_EQ(burner_->BurnISOImage(image_), BurnStart::Started);
  EXPECT_TRUE(ends_.WaitFailed());
  canceller.join();
  EXPECT_GT(burner_->BlocksWritten(), 0u);
  EXPECT_LT(burner_->BlocksWritten(), burner_->ImageSize());
  ExpectOneFailedEnd();
}

// A drive that answers busy to everything: the writer retries each 100 ms, and a Cancel
// ends the retries at once.
TEST_F(Cancel, DuringTheRetriesEndsThemAtOnce) {
  Reconfigure(drive_, "dvd+r", "[faults]\nbusy = 100000000\n");
  CancelAtSleep(kWriteRetryDelay, 10);
  EXPECT_EQ(burner_->BurnISOImage(image_), BurnStart::Started);
  ExpectOneFailedEnd();
  EXPECT_EQ(sleeps_, 10);
}

// Without a Cancel, a drive that stays busy fails the burn after 5000 attempts.
TEST_F(Burn, ADriveThatStaysBusyFailsAfterTheLastAttempt) {
  const auto folder = AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  Reconfigure(folder, "dvd+r", "[faults]\nbusy = 100000000\n");
  std::atomic<int> retries{0};
  hooked_.onSleep = [&](platform::Duration d) { retries += d == kWriteRetryDelay; };
  EXPECT_EQ(burner->BurnISOImage(MakeImage()), BurnStart::Started);
  EXPECT_TRUE(ends.WaitFailed());
  EXPECT_EQ(retries, kWriteAttempts - 1);
  EXPECT_EQ(burner->ErrorNumber(), ErrorNumber::None);
}

// A drive that never finishes closing the recording fails the burn once its poll's deadline
// has passed on the clock, instead of holding the burner for ever.
TEST_F(Burn, ADriveThatNeverBecomesReadyFailsAtThePollsDeadline) {
  AddDrive("cd-r", "[speed]\noperation_ms = 600000\n");
  Ends ends;
  auto burner = Burner(0, ends);
  std::atomic<int> polls{0};
  hooked_.onSleep = [&](platform::Duration d) { polls += d == kPollInterval; };
  EXPECT_EQ(burner->BurnISOImage(MakeImage(100 * 1024)), BurnStart::Started);
  EXPECT_TRUE(ends.WaitFailed());
  EXPECT_GE(polls, kPollDeadline / kPollInterval - 1);
}

// The image shrinks under the burn: the reader's short read stops it, and nothing but what
// the image held reaches the disc.
TEST_F(Burn, AnImageThatCannotBeReadWholeStopsTheBurn) {
  const auto folder = AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  const auto image = MakeImage();
  const auto original = ReadBytes(image);
  // The cache holds 32 packets (2 MiB); when the writer begins, the reader has read at most
  // one more.
  constexpr uint64_t kKept = 2 * 1024 * 1024 + 300 * 1024;
  ASSERT_GT(original.size(), kKept + kPacketSize);
  std::atomic<bool> cut{false};
  hooked_.onWait = [&] {
    if (burner->ComponentStatus() == ComponentStatus::Writing && !cut.exchange(true))
      std::filesystem::resize_file(image, kKept);
  };
  EXPECT_EQ(burner->BurnISOImage(image), BurnStart::Started);
  EXPECT_TRUE(ends.WaitFailed());
  EXPECT_FALSE(testing::HeldOpen(image));
  EXPECT_EQ(burner->ErrorNumber(), ErrorNumber::ImageReadFailed);
  EXPECT_LE(uint64_t{burner->BlocksWritten()} * kBlockSize, kKept);
  burner.reset();
  const auto recorded = ReadBytes(folder / "user.img");
  const size_t written = std::min(recorded.size(), size_t{kKept});
  EXPECT_TRUE(
      std::equal(recorded.begin(), recorded.begin() + std::ptrdiff_t(written), original.begin()));
  EXPECT_TRUE(std::all_of(recorded.begin() + std::ptrdiff_t(written), recorded.end(),
                          [](uint8_t b) { return b == 0; }));
}

// The drive ejected by the burner is closed again when the test ends, so that a repeated
// run finds its disc in.
class Eject : public Burn {
 protected:
  void TearDown() override {
    ScsiDevice device;
    if (device.EnumerateDevices(false, "") && device.SelectDeviceByIndex(0))
      DeviceCommands(device).StartStopUnit(false, true);
    Burn::TearDown();
  }
};

// The tool ejects from its end handler: by then the burn has let go of the drive. A burner
// freed while it burns stops the burn and waits for its one end, a failure.
TEST_F(Eject, FromTheEndAndABurnerFreedWhileItBurns) {
  AddDrive("dvd+r");
  AddDrive("dvd+r");
  const auto image = MakeImage();
  Slots slots(2);
  Fill(slots);
  std::atomic<int> ejected{-1};
  auto* first = slots.burners[0].get();
  first->OnWriteDone = [&](bool failed) {
    ejected = first->EjectMedium(true);
    slots.ends[0].Add(failed, first->ComponentStatus());
  };
  EXPECT_EQ(first->BurnISOImage(image), BurnStart::Started);
  EXPECT_EQ(slots.burners[1]->BurnISOImage(image), BurnStart::Started);
  slots.burners[1].reset();
  EXPECT_EQ(slots.ends[1].Count(), 1u);
  EXPECT_TRUE(slots.ends[1].WaitFailed());
  EXPECT_FALSE(slots.ends[0].WaitFailed());
  EXPECT_EQ(ejected, 1);
  slots.burners.clear();
  EXPECT_EQ(slots.ends[0].Count(), 1u);
}

// After a job, and an eject from its end as the tool does, the burner holds nothing of the
// drive: another program opens it afresh (the drive then takes its new settings) and can
// start a job of its own on it.
TEST_F(Eject, TheDriveIsLetGoAfterEachJob) {
  const auto folder = AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  for (const bool burn : {true, false}) {
    SCOPED_TRACE(burn ? "burn" : "erase");
    Ends jobEnds;
    const auto ejectAtTheEnd = [&](bool failed) {
      burner->EjectMedium(true);
      jobEnds.Add(failed, burner->ComponentStatus());
    };
    burner->OnWriteDone = burner->OnEraseDone = ejectAtTheEnd;
    Reconfigure(folder, "dvd+r", "");
    if (burn) {
      ASSERT_EQ(burner->BurnISOImage(MakeImage(100 * 1024)), BurnStart::Started);
      EXPECT_FALSE(jobEnds.WaitFailed());
    } else {
      ASSERT_TRUE(burner->Blankora(true));
      jobEnds.WaitFor(1);  // a DVD+R is not erased, but the erase ends all the same
    }
    // Opened afresh, the drive answers its first command busy.
    Reconfigure(folder, "dvd+r", "[faults]\nbusy = 1\n");
    auto fresh = platform::scsi::Open(platform::scsi::ListDrives().at(0));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Execute(TestUnitReadyCommand()).status, kStatusBusy);
    ScsiDevice other;
    ASSERT_TRUE(other.EnumerateDevices(false, ""));
    ASSERT_TRUE(other.SelectDeviceByIndex(0));
    other.SetCloseAfterEachCommand(false);
    // The job's first command takes the drive for it; it closes the tray the eject opened.
    EXPECT_TRUE(DeviceCommands(other).StartStopUnit(false, true).Done());
    other.CloseDevice();
  }
}

// The next job may start from the end of the last: a burn whose end starts an erase, whose
// end starts a burn again. The threads that called are joined later, by the burner.
TEST_F(Burn, TheNextJobStartsFromTheEndEvent) {
  const auto folder = AddDrive("dvd-rw");
  Ends ends;
  auto burner = Burner(0, ends);
  const auto image = MakeImage();
  std::atomic<int> burns{0};
  burner->OnWriteDone = [&](bool failed) {
    ends.Add(failed, burner->ComponentStatus());
    if (++burns == 1) {
      EXPECT_TRUE(burner->Blankora(true));
    }
  };
  burner->OnEraseDone = [&](bool failed) {
    ends.Add(failed, burner->ComponentStatus());
    EXPECT_EQ(burner->BurnISOImage(image), BurnStart::Started);
  };
  EXPECT_EQ(burner->BurnISOImage(image), BurnStart::Started);
  EXPECT_EQ(ends.WaitFor(3), (std::vector<bool>{false, false, false}));
  burner.reset();
  EXPECT_EQ(ends.Count(), 3u);
  ExpectRecorded(folder, image);
  EXPECT_TRUE(RecordedAndClosed(folder));
}

// A burner freed from inside its own end event cannot join the thread it is freed on: the
// process ends, saying why, instead of failing somewhere in the thread library.
TEST_F(Burn, ABurnerFreedFromItsOwnEndEndsTheProcessSayingWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  AddDrive("dvd+r");
  const auto image = MakeImage(100 * 1024);
  EXPECT_DEATH(
      {
        Ends ends;
        auto burner = Burner(0, ends);
        burner->OnWriteDone = [&](bool failed) {
          burner.reset();
          ends.Add(failed, ComponentStatus::Idle);
        };
        burner->BurnISOImage(image);
        ends.WaitFor(1);
      },
      "freed from inside its own end event");
}

// A job calls the handler it started with: one set while it runs is the next job's.
TEST_F(Burn, EachJobCallsTheHandlerItStartedWith) {
  AddDrive("dvd+r");
  const auto rewritable = AddDrive("cd-rw");
  const auto image = MakeImage();
  std::filesystem::copy_file(image, rewritable / "a.iso");
  Reconfigure(rewritable, "cd-rw", "image = a.iso\n");
  Slots slots(2);
  Fill(slots);
  Ends late;
  const auto lateHandler = [&late](bool failed) { late.Add(failed, ComponentStatus::Idle); };
  auto& burning = *slots.burners[0];
  auto& erasing = *slots.burners[1];
  std::atomic<bool> swapped{false};
  hooked_.onWait = [&] {
    if (burning.BlocksWritten() > 0 && !swapped.exchange(true)) burning.OnWriteDone = lateHandler;
  };
  std::atomic<bool> swappedErase{false};
  hooked_.onSleep = [&](platform::Duration d) {
    if (d == kPollInterval && erasing.ComponentStatus() == ComponentStatus::Erasing &&
        !swappedErase.exchange(true))
      erasing.OnEraseDone = lateHandler;
  };
  EXPECT_EQ(burning.BurnISOImage(image), BurnStart::Started);
  EXPECT_FALSE(slots.ends[0].WaitFailed());
  EXPECT_TRUE(erasing.Blankora(true));
  EXPECT_FALSE(slots.ends[1].WaitFailed());
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(swappedErase);
  ExpectEnds(slots, {false, false}, {"burn", "erase"});
  EXPECT_EQ(late.Count(), 0u);
}

// The reader and the writer work below normal priority, so that eight burns leave the rest
// of the machine its share.
TEST_F(Burn, TheReaderAndTheWriterRunBelowNormalPriority) {
  AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  const auto caller = std::this_thread::get_id();
  std::mutex mutex;
  std::map<pid_t, int> nice;  // of each thread of the burn that waited
  hooked_.onWait = [&] {
    if (std::this_thread::get_id() == caller) return;
    const pid_t thread = ::gettid();
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    std::lock_guard lock(mutex);
    nice[thread] = value;
  };
  EXPECT_EQ(burner->BurnISOImage(MakeImage()), BurnStart::Started);
  EXPECT_FALSE(ends.WaitFailed());
  burner.reset();
  // The reader waits for room, the writer for packets.
  EXPECT_EQ(nice.size(), 2u);
  for (const auto& [thread, value] : nice) EXPECT_GE(value, 1) << thread;
}

// A drive that is busy with another's command while the burn writes answers "not ready"; the
// packet is sent again and lands where it belongs.
TEST_F(Burn, AWriteAnsweredNotReadyIsSentAgainToTheSameBlock) {
  const auto folder = AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  const auto image = MakeImage();
  // Another program's immediate SYNCHRONIZE CACHE keeps the drive busy for the next command.
  ScsiDevice other;
  ASSERT_TRUE(other.EnumerateDevices(false, ""));
  ASSERT_TRUE(other.SelectDeviceByIndex(0));
  std::atomic<bool> sent{false};
  std::atomic<int> retries{0};
  std::atomic<uint32_t> retriedAt{0};
  hooked_.onWait = [&] {
    if (burner->BlocksWritten() >= 64 && !sent.exchange(true))
      DeviceCommands(other).SynchronizeCache(true);
  };
  hooked_.onSleep = [&](platform::Duration d) {
    if (d != kWriteRetryDelay) return;
    ++retries;
    retriedAt = burner->BlocksWritten();
  };
  EXPECT_EQ(burner->BurnISOImage(image), BurnStart::Started);
  EXPECT_FALSE(ends.WaitFailed());
  EXPECT_TRUE(sent);
  EXPECT_GE(retries, 1);
  EXPECT_GE(retriedAt, 64u);
  EXPECT_EQ(burner->BlocksWritten(), BlocksFor(std::filesystem::file_size(image)));
  burner.reset();
  ExpectRecorded(folder, image);
  EXPECT_TRUE(RecordedAndClosed(folder));
}

// The burner's own settings and its answers outside the drive list.
TEST_F(Burn, SettingsSurviveAnEnumerationButTestWriteAndAnIdleCancelOnlyMarksTheBurner) {
  AddDrive("dvd+r");
  Ends ends;
  auto burner = Burner(0, ends);
  EXPECT_EQ(burner->DeviceCount(), 1u);
  EXPECT_EQ(burner->GetDeviceName(1), "");
  EXPECT_FALSE(burner->SelectDevice(1));
  burner->SetCacheSize(1);
  EXPECT_EQ(burner->CacheSize(), 2u);
  burner->SetTestWrite(true);
  burner->SetBurnProof(false);
  burner->SetFinalizeDisc(true);
  EXPECT_TRUE(burner->InitializeASPI(false));
  EXPECT_FALSE(burner->TestWrite());
  EXPECT_FALSE(burner->BurnProof());
  EXPECT_TRUE(burner->FinalizeDisc());
  burner->AbortOperation();
  EXPECT_EQ(burner->ComponentStatus(), ComponentStatus::AbortRequested);
  EXPECT_EQ(burner->ErrorNumber(), ErrorNumber::Aborted);
  EXPECT_EQ(ends.Count(), 0u);
  // The next burn starts afresh.
  EXPECT_TRUE(burner->SelectDevice(0));
  EXPECT_EQ(burner->BurnISOImage(MakeImage(100 * 1024)), BurnStart::Started);
  EXPECT_FALSE(ends.WaitFailed());
  EXPECT_EQ(burner->ErrorNumber(), ErrorNumber::None);
}

}  // namespace
}  // namespace multirecorder
