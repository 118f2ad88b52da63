// Erasing each rewritable medium, quickly and fully, on the simulated recorder; failures of the
// drive, aborts, and the EraseDone event that ends every erase.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "devices/formatting.h"
#include "devices/medium_type.h"
#include "devices/sense.h"
#include "devices/write_address.h"
#include "jobs/erase_task.h"
#include "scripted_tasks.h"
#include "simulated_recorder.h"
#include "smaller_disc.h"
#include "vxdata.h"

namespace {

using jobtest::Narrow;
using jobtest::SmallerDisc;

constexpr uint32_t kImageBlocks = 1000;  // an ISO 9660 volume: its descriptor at sector 16
// A multiple of 32, so a full overwrite is exactly 4096 / 32 = 128 whole packets with no short one
// at the end. It is also larger than kImageBlocks, so the whole volume fits.
constexpr uint32_t kSmallDisc = 4096;    // what a whole-disc overwrite is given to write

// Runs an erase on a simulated drive and keeps what the task reports. A test calls Disc(), builds
// a task with Params(), calls Run(), then compares the result, the recorded texts, and the drive's
// journal and writes.
class Erase : public jobtest::SimulatedRecorder {
 protected:
  void SetUp() override {
    SimulatedRecorder::SetUp();
    using R = CallBacks::Registrations;
    // The callbacks are plain function pointers, so the lambdas capture nothing and get the
    // fixture back through the user pointer. A null text is recorded as an empty string, which is
    // what the tests expect after a successful erase.
    callbacks.Set<&R::eraseDone>(
        +[](const vx_char* text, void* user) {
          static_cast<Erase*>(user)->eraseDone_.push_back(text ? Narrow(text) : "");
        },
        this);
    callbacks.Set<&R::infoText>(
        +[](const vx_char* text, int32_t, void* user) {
          static_cast<Erase*>(user)->infoTexts_.push_back(Narrow(text));
        },
        this);
  }

  // The drive with a disc of `type` (holding the ISO volume when `image`) and `faults`, shown
  // as holding at most `blocks`.
  SmallerDisc& Disc(const std::string& type, bool image, const std::string& faults = {},
                    uint32_t blocks = UINT32_MAX) {
    // The text is read as sections, so the lines in `faults` must be bare "key = value" lines
    // ending in a newline; the [faults] heading is added here, and left out when there are none.
    std::string extra;
    if (image) extra += "[disc]\nimage = " + ImageWithData() + "\n";
    if (!faults.empty()) extra += "[faults]\n" + faults;
    // The fixture owns the disc, so the returned reference stays good for the whole test body. A
    // second call would replace the disc and leave the first reference dangling.
    return disc_.emplace(Drive(type, extra), blocks);
  }

  // The ISO volume, with data in its last sectors.
  std::string ImageWithData() {
    const std::string path = Image(kImageBlocks);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // The data fills sectors 600 to 999. It starts beyond sector 543, the last one a quick
    // overwrite clears at the start of the disc, so it can show that the rest was left alone.
    file.seekp(std::streamoff{kImageBlocks - 400} * 2048);
    const std::vector<char> data(400 * 2048, '\x5A');
    file.write(data.data(), std::streamsize(data.size()));
    return path;
  }

  int32_t Run(Projects::EraseTask& task, DrvLib::MMDevice& device) {
    const int32_t code = task.Run(device);
    // Delivery comes after the task has returned and before the caller looks, so eraseDone_ and
    // infoTexts_ can be checked as soon as Run() is back.
    callbacks.DeliverPass();
    return code;
  }

  // Expected texts come from the callbacks' own table, so the tests compare a result with its text
  // without repeating any wording.
  std::string Text(int32_t code) { return Narrow(callbacks.Texts().GetText(code).str().c_str()); }

  // Reads up to 16 sectors at a time, reusing the front of the buffer; 544 sectors take 34 reads.
  // A failed read also gives false, so true means that every sector was readable and zero.
  static bool IsZero(DrvLib::MMDevice& device, uint32_t first, uint32_t count) {
    std::vector<uint8_t> sectors(size_t{count} * 2048);
    for (uint32_t at = first; at < first + count; at += 16) {
      const auto n = static_cast<uint16_t>(std::min<uint32_t>(16, first + count - at));
      if (!device.Read10(static_cast<int32_t>(at), n, std::span(sectors).first(n * 2048u))) {
        return false;
      }
      if (std::any_of(sectors.begin(), sectors.begin() + n * 2048, [](uint8_t b) { return b; })) {
        return false;
      }
    }
    return true;
  }

  static uint8_t DiscStatus(DrvLib::MMDevice& device) {
    DrvLib::DiscStatusBlock block{};
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. A
    // refused command still fails the test, though the function goes on to return a status.
    EXPECT_TRUE(device.ReadDiscInformation(block));
    return block.DiscStatus();
  }

  std::optional<SmallerDisc> disc_;
  std::vector<std::string> eraseDone_;
  std::vector<std::string> infoTexts_;
};

Projects::EraseTaskParams Params(bool quick) {
  return {.quick = quick, .speedKBs = 0, .reportProgress = true};
}

// What the disc must look like afterwards. Blank: the drive reports it empty. StartCleared: the
// first 544 sectors are zero and the volume's last sector is not. AllZero: the whole small disc
// was overwritten. Formatted: a format alone did the work and no sector was written.
enum class After { Blank, StartCleared, AllZero, Formatted };

struct EraseCase {
  const char* name;
  const char* type;
  bool image;
  bool quick;
  After after;
  bool formats;  // a FORMAT UNIT is sent
};

// Rows without an image are the new discs. A new DVD+RW is formatted and then has its start
// cleared, while for a new BD-RE the format is the whole erase, quick or full. With a volume on
// the disc, only the full DVD+RW erase formats.
const EraseCase kErases[] = {
    {"CDRWQuick", "cd-rw", true, true, After::Blank, false},
    {"CDRWFull", "cd-rw", true, false, After::Blank, false},
    {"DVDRWQuick", "dvd-rw", true, true, After::Blank, false},
    {"DVDRWFull", "dvd-rw", true, false, After::Blank, false},
    {"DVDPlusRWQuick", "dvd+rw", true, true, After::StartCleared, false},
    {"DVDPlusRWFull", "dvd+rw", true, false, After::AllZero, true},
    {"NewDVDPlusRWIsFormattedFirst", "dvd+rw", false, true, After::StartCleared, true},
    {"BDREQuick", "bd-re", true, true, After::StartCleared, false},
    {"BDREFull", "bd-re", true, false, After::AllZero, false},
    {"NewBDREQuick", "bd-re", false, true, After::Formatted, true},
    {"NewBDREFull", "bd-re", false, false, After::Formatted, true},
    {"DVDRAMQuick", "dvd-ram", true, true, After::StartCleared, false},
    {"DVDRAMFull", "dvd-ram", true, false, After::AllZero, false},
};

class EachMedium : public Erase, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(EachMedium, LeavesTheDiscEmpty) {
  const EraseCase& c = GetParam();
  auto& drive = Disc(c.type, c.image, {}, kSmallDisc);
  if (c.image) {
    // Sector 16 has to hold something beforehand, or finding zeros there after the erase would
    // prove nothing.
    ASSERT_FALSE(IsZero(drive, 16, 1));
  }
  Projects::EraseTask task(Params(c.quick), callbacks);
  ASSERT_EQ(Run(task, drive), VX_OK);
  // Comparing whole vectors also checks the number of events: one EraseDone, with no text on
  // success.
  EXPECT_EQ(eraseDone_, std::vector<std::string>{""});
  EXPECT_EQ(infoTexts_, std::vector<std::string>{"Erasing CD/DVD ..."});
  const auto& journal = drive.journal;
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "FormatUnit"), c.formats ? 1 : 0);
  // The drive gets its read speed back.
  EXPECT_EQ(journal.back(), "Rewind");

  switch (c.after) {
    case After::Blank:
      EXPECT_EQ(DiscStatus(drive), VX_MEDIUM_STATUS_EMPTY);
      EXPECT_EQ(std::count(journal.begin(), journal.end(), "Blank"), 1);
      break;
    case After::StartCleared:
      // 544 sectors are 17 packets of 32, so sector 16 with the volume descriptor is among those
      // cleared.
      EXPECT_TRUE(IsZero(drive, 0, 544));
      if (c.image) {
        // Sector 999 still holds its 0x5A bytes, which tells a quick erase from a full one.
        EXPECT_FALSE(IsZero(drive, kImageBlocks - 1, 1));
      }
      break;
    case After::AllZero:
      EXPECT_TRUE(IsZero(drive, 0, kSmallDisc));
      // Every sector once, in packets one after another.
      ASSERT_EQ(drive.writes.size(), kSmallDisc / 32);
      for (size_t i = 0; i < drive.writes.size(); ++i) {
        EXPECT_EQ(drive.writes[i].lba, static_cast<int32_t>(32 * i));
        EXPECT_EQ(drive.writes[i].count, 32);
      }
      break;
    case After::Formatted: {
      DrvLib::FormatCapacity capacity;
      ASSERT_TRUE(drive.GetFormatCapacity(capacity));
      EXPECT_EQ(capacity.descriptorType, 2);  // formatted media
      EXPECT_TRUE(drive.writes.empty());
      break;
    }
  }
}

// The row's name becomes part of the test name, so names in the table must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Media, EachMedium, ::testing::ValuesIn(kErases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Erase, QuickOverwriteOfABDREClearsBothEndsTwice) {
  auto& drive = Disc("bd-re", true);
  DrvLib::Capacity capacity;
  ASSERT_TRUE(drive.ReadCapacity(capacity));
  // Read before the erase, since the expected addresses at the end of the disc follow from it.
  const int32_t last = static_cast<int32_t>(capacity.lastBlock);
  Projects::EraseTask task(Params(true), callbacks);
  ASSERT_EQ(Run(task, drive), VX_OK);
  std::vector<int32_t> once;
  for (int32_t lba = 0; lba < 544; lba += 32) once.push_back(lba);
  // Dividing and multiplying by 32 rounds down to the start of a packet. With a last block of 4095
  // the two addresses are 4064 and then 3808, since 3839 / 32 is 119. The order counts: the very
  // last packet is written before the one 256 sectors earlier.
  once.push_back(last / 32 * 32);
  once.push_back((last - 256) / 32 * 32);
  std::vector<int32_t> expected = once;
  // One pass is 17 packets at the start and 2 at the end. The second pass repeats it in the same
  // order, which makes 38 writes.
  expected.insert(expected.end(), once.begin(), once.end());
  std::vector<int32_t> written;
  for (const auto& w : drive.writes) written.push_back(w.lba);
  EXPECT_EQ(written, expected);
}

TEST_F(Erase, ARestrictedOverwriteDVDRWIsBlankedToo) {
  auto& drive = Disc("dvd-rw", false);
  // Formatting turns the sequential disc into a restricted overwrite one. The check below makes
  // sure of that, as the test would otherwise only blank a sequential disc again.
  ASSERT_EQ(DrvLib::FormatDVDRWMinus(callbacks, drive, 0, DrvLib::MediumType::kDVDRWSequential),
            VX_OK);
  ASSERT_EQ(drive.GetMediumType(), DrvLib::MediumType::kDVDRWRestrictedOverwrite);
  Projects::EraseTask task(Params(true), callbacks);
  ASSERT_EQ(Run(task, drive), VX_OK);
  // The journal also covers the format above, so this holds only if that step sends no BLANK
  // itself.
  EXPECT_EQ(std::count(drive.journal.begin(), drive.journal.end(), "Blank"), 1);
  EXPECT_EQ(drive.GetMediumType(), DrvLib::MediumType::kDVDRWSequential);
  EXPECT_EQ(DiscStatus(drive), VX_MEDIUM_STATUS_EMPTY);
}

// A BLANK that fails at once (a disc that cannot be blanked) or at its end, reported while the
// erase waits for the drive: the erase fails with the drive's result, and the disc keeps what
// it held.
struct BlankFailure {
  const char* name;
  const char* type;
  const char* faults;
  DrvLib::SenseCode sense;
};

class FailedBlank : public Erase, public ::testing::WithParamInterface<BlankFailure> {};

TEST_P(FailedBlank, FailsTheErase) {
  const BlankFailure& c = GetParam();
  auto& drive = Disc(c.type, true, c.faults);
  Projects::EraseTask task(Params(true), callbacks);
  // The expected code is derived from the sense data with the same conversion the devices code
  // offers, so each case only names its key and two qualifiers.
  const int32_t code = DrvLib::SenseToResultCode(c.sense);
  EXPECT_EQ(Run(task, drive), code);
  EXPECT_EQ(eraseDone_, std::vector<std::string>{Text(code)});
  EXPECT_NE(DiscStatus(drive), VX_MEDIUM_STATUS_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(
    Blank, FailedBlank,
    ::testing::Values(BlankFailure{"AtItsEnd", "cd-rw", "blank_error = true\n", {0x03, 0x51, 0x00}},
                      BlankFailure{"AtOnce", "cd-r", "", {0x05, 0x30, 0x00}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Erase, AWriteErrorFailsTheEraseAndTheDriveIsRestored) {
  // Sector 100 fails. Packets start at 0, 32, 64 and 96, and the one at 96 covers sectors 96 to
  // 127, so it is the fourth and last.
  auto& drive = Disc("dvd-ram", true, "write_error = 100\n", kSmallDisc);
  Projects::EraseTask task(Params(false), callbacks);
  const int32_t code = DrvLib::SenseToResultCode({0x03, 0x0C, 0x00});
  EXPECT_EQ(Run(task, drive), code);
  EXPECT_EQ(eraseDone_, std::vector<std::string>{Text(code)});
  // The packet that holds the failing sector is the last one sent.
  ASSERT_FALSE(drive.writes.empty());
  EXPECT_EQ(drive.writes.back().lba, 96);
  EXPECT_EQ(drive.journal.back(), "Rewind");
}

TEST_F(Erase, AnAbortStopsAfterThePacketAndTheDriveIsRestored) {
  auto& drive = Disc("bd-re", true, {}, kSmallDisc);
  Projects::EraseTask task(Params(false), callbacks);
  drive.beforeWrite = [&task, &drive](int32_t) {
    // The hook runs before a packet is recorded, so a size of 2 means the third is about to go
    // out. That packet is still written, hence three writes in all.
    if (drive.writes.size() == 2) task.Abort();
  };
  EXPECT_EQ(Run(task, drive), VX_ABORTED_BY_USER);
  EXPECT_EQ(eraseDone_, std::vector<std::string>{Text(VX_ABORTED_BY_USER)});
  EXPECT_EQ(drive.writes.size(), 3u);
  const auto& journal = drive.journal;
  const auto lastWrite = std::find(journal.rbegin(), journal.rend(), "Write10");
  // Searching backwards up to the last Write10 covers only what came after it. The search returns
  // lastWrite when there is no SetReadSpeed there, so this checks that the speed was set once
  // writing had ended.
  EXPECT_NE(std::find(journal.rbegin(), lastWrite, "SetReadSpeed"), lastWrite);
  EXPECT_EQ(journal.back(), "Rewind");
}

TEST_F(Erase, AnAbortBeforeTheEraseLeavesTheDisc) {
  auto& drive = Disc("cd-rw", true);
  Projects::EraseTask task(Params(true), callbacks);
  // An abort made before Run() must not be forgotten when the task starts: no BLANK is sent, yet
  // EraseDone still arrives with the abort's text.
  task.Abort();
  EXPECT_EQ(Run(task, drive), VX_ABORTED_BY_USER);
  EXPECT_EQ(std::count(drive.journal.begin(), drive.journal.end(), "Blank"), 0);
  EXPECT_NE(DiscStatus(drive), VX_MEDIUM_STATUS_EMPTY);
  EXPECT_EQ(eraseDone_, std::vector<std::string>{Text(VX_ABORTED_BY_USER)});
}

TEST_F(Erase, WithoutADiscTheEraseFails) {
  auto& drive = Disc("none", false);
  Projects::EraseTask task(Params(true), callbacks);
  // The exact code is left open; what matters is that it is an error and that the event carries
  // the text of that same code.
  const int32_t code = Run(task, drive);
  EXPECT_NE(code, VX_OK);
  EXPECT_EQ(eraseDone_, std::vector<std::string>{Text(code)});
  EXPECT_TRUE(drive.writes.empty());
}

TEST(EraseTaskContract, WritesTheMediumAndHasNoShareOfTheProgress) {
  // Declared before the callbacks, which are built on it, so that it is destroyed after them.
  KLogger logger;
  CallBacks callbacks(logger);
  const auto task = Projects::CreateEraseTask(Params(true), callbacks);
  EXPECT_TRUE(task->HasWrittenMedium());
  EXPECT_EQ(task->GetSize(), 0u);
}

}  // namespace
