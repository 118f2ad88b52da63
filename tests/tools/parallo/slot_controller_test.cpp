// The recorder slots over simulated recorders, without a window: the scan, a burn to several
// media at once, one fault per drive, the erase, the eject after a burn, Cancel at each moment
// of a burn, and images that cannot be burned.
#include "slot_controller.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimer>
#include <cmath>

#include "multirecorder/burner.h"
#include "multirecorder/commands.h"
#include "multirecorder/device.h"
#include "parallo_fixture.h"

namespace parallo {
namespace {

using toolstest::RunUntil;

// ASC of "medium not present".
constexpr uint8_t kAscNoMedium = 0x3A;

class SlotControllerTest : public ::testing::Test {
 protected:
  // Drive folders "d0", "d1", ... each with its disc kind and its faults.
  std::vector<QString> AddDrives(const std::vector<std::pair<const char*, const char*>>& discs) {
    std::vector<QString> folders;
    for (size_t n = 0; n < discs.size(); ++n) {
      folders.push_back(drives_.Add(QStringLiteral("d%1").arg(n),
                                    QString::fromLatin1(discs[n].first),
                                    QString::fromLatin1(discs[n].second)));
    }
    return folders;
  }

  // Counts each slot's ends and waits for the last.
  void Watch(SlotController& recorders) {
    QObject::connect(&recorders, &SlotController::SlotEnded, [this](int slot, bool failed) {
      ++ends_[slot];
      failed_[slot] = failed;
    });
    QObject::connect(&recorders, &SlotController::Idle, [this] { idle_ = true; });
  }
  // Until the last slot has ended and every eject after it has been sent.
  void RunToIdle(SlotController& recorders) {
    RunUntil([this] { return idle_; });
    idle_ = false;
    recorders.WaitForWorkers();
  }

  // Whether the tray of drive `index` is open (asked afresh, as the window's next job would,
  // past the answers of a drive that is busy for a moment).
  static bool TrayOpen(int index) {
    multirecorder::ScsiDevice device;
    device.SetCloseAfterEachCommand(false);
    device.EnumerateDevices(false, {});
    device.SelectDeviceByIndex(uint8_t(index));
    multirecorder::CommandResult result;
    for (int tries = 0; tries < 10; ++tries) {
      result = multirecorder::DeviceCommands(device).TestUnitReady();
      if (!result.Busy()) break;
    }
    return !result.Done() && result.sense.additionalSenseCode == kAscNoMedium;
  }

  // Nothing was recorded on the disc in `folder`.
  static bool Untouched(const QString& folder) {
    return QFileInfo(folder + QStringLiteral("/user.img")).size() == 0;
  }

  static std::vector<int> All(int count) {
    std::vector<int> recorders(count);
    for (int n = 0; n < count; ++n) recorders[n] = n;
    return recorders;
  }

  QTemporaryDir dir_;
  toolstest::SimulatedDrives drives_;
  std::array<int, kSlots> ends_{};
  std::array<bool, kSlots> failed_{};
  bool idle_ = false;
};

// Nine recorders give eight recorders, each on its own drive, named as the way to the drives names
// them: the pass-through by letter, the ASPI module by adapter address first; when the ASPI
// module is absent the scan falls back to the pass-through.
TEST_F(SlotControllerTest, NineDrivesGiveEightSlotsNamedByTheirWay) {
  AddDrives({{"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""},
             {"dvd+r", ""}});
  struct Case {
    const char* way;
    bool aspi;
    std::string module;
    const char* pattern;
    bool passThrough;  // the way the drives are reached in the end
  };
  const Case cases[] = {
      {"pass-through", false, {}, "^[D-K]: QUILLMRE", true},
      {"ASPI", true, {}, "^\\d+:\\d+:\\d+,[D-L]: QUILLMRE", false},
      {"ASPI module absent", true, "/nonexistent/libquillmere_aspi.so", "^[D-K]: QUILLMRE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    SlotController recorders;
    ASSERT_EQ(recorders.Scan(c.aspi, c.module), kSlots);
    QStringList letters;
    for (int n = 0; n < kSlots; ++n) {
      EXPECT_TRUE(recorders.Name(n).contains(QRegularExpression(QString::fromLatin1(c.pattern))))
          << recorders.Name(n).toStdString();
      letters << recorders.Name(n).section(QLatin1Char(','), -1).left(2);
      EXPECT_TRUE(recorders.Status(n).isEmpty());
    }
    // The pass-through takes the drives in letter order; the ASPI module in address order.
    letters.removeDuplicates();
    EXPECT_EQ(letters.size(), kSlots);
    if (c.passThrough) {
      EXPECT_EQ(letters.join(QLatin1Char(' ')), QStringLiteral("D: E: F: G: H: I: J: K:"));
    }
  }
}

// One image whose size is no whole number of blocks, to a DVD+R, a CD-R and a DVD-RW at once:
// each holds the image padded with zeros, readable by another reader, and each tray opens.
// Through the ASPI module as through the pass-through.
TEST_F(SlotControllerTest, BurnsOneImageToSeveralMediaAtOnce) {
  const QString image = parallotest::MakeImage(dir_, 600);
  ASSERT_NE(QFileInfo(image).size() % 2048, 0);
  for (const bool aspi : {false, true}) {
    SCOPED_TRACE(aspi ? "ASPI" : "pass-through");
    toolstest::SimulatedDrives drives;
    const QString folders[] = {drives.Add(QStringLiteral("a"), QStringLiteral("dvd+r")),
                               drives.Add(QStringLiteral("b"), QStringLiteral("cd-r")),
                               drives.Add(QStringLiteral("c"), QStringLiteral("dvd-rw"))};
    ends_ = {};
    SlotController recorders;
    Watch(recorders);
    ASSERT_EQ(recorders.Scan(aspi), 3);
    ASSERT_TRUE(recorders.Start(Action::Burn, All(3), image));
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(recorders.Busy(n));
    RunToIdle(recorders);
    for (int n = 0; n < 3; ++n) {
      SCOPED_TRACE(folders[n].toStdString());
      EXPECT_EQ(ends_[n], 1);
      EXPECT_FALSE(recorders.Failed(n));
      EXPECT_EQ(recorders.Status(n), SlotWords{}.burnSuccess);
      EXPECT_EQ(parallotest::Burned(folders[n], image), parallotest::Padded(image));
      EXPECT_TRUE(parallotest::Listing(folders[n]).contains(QStringLiteral("bulk.bin")));
      // The ASPI module reaches the drives through a simulator of its own, whose trays this
      // test does not see.
      if (!aspi) {
        EXPECT_TRUE(TrayOpen(n));
      }
    }
  }
}

// While a burn runs its row reads the megabytes written of the image's, and then the close;
// the numbers are whole MiB of the image's own size.
TEST_F(SlotControllerTest, ABurnShowsItsProgressAndThenTheClose) {
  AddDrives({{"dvd+r", "[speed]\nwrite_delay_ms = 20\noperation_ms = 1000"}});
  const QString image = parallotest::MakeImage(dir_, 4096);
  const qint64 total =
      std::llround(double((QFileInfo(image).size() + 2047) / 2048 * 2048) / 1048576.0);
  SlotController recorders;
  Watch(recorders);
  QStringList shown;
  QObject::connect(&recorders, &SlotController::SlotChanged,
                   [&](int slot) { shown << recorders.Status(slot); });
  ASSERT_EQ(recorders.Scan(false), 1);
  ASSERT_TRUE(recorders.Start(Action::Burn, {0}, image));
  RunToIdle(recorders);
  const QRegularExpression writing(
      QStringLiteral("^Writing to disc\\.\\.\\. (\\d+) of %1 MB$").arg(total));
  QStringList progress = shown.filter(writing);
  ASSERT_FALSE(progress.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_GT(writing.match(progress.last()).captured(1).toInt(), 0);
  const auto closing = shown.indexOf(QStringLiteral("Closing track..."));
  ASSERT_GE(closing, 0) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_GT(closing, shown.indexOf(progress.last()));
  EXPECT_EQ(shown.first(), QStringLiteral("Writing to disc..."));
  EXPECT_EQ(shown.last(), SlotWords{}.burnSuccess);
}

// Eight recorders, some with a fault: exactly those recorders fail, each ends once, and the
// disc comes out after a failed burn as after a good one. A drive that answers busy a few
// times is only slow.
TEST_F(SlotControllerTest, AFaultyDriveFailsOnlyItsOwnSlot) {
  AddDrives({{"dvd+r", ""},
             {"dvd+r", "write_error = 40"},
             {"cd-r", ""},
             {"dvd+r", "close_error = true"},
             {"dvd+r", "removed_after_writes = 10"},
             {"dvd+r", "busy = 3"},
             {"dvd-rw", ""},
             {"dvd+r", ""}});
  const QString image = parallotest::MakeImage(dir_, 2048);
  SlotController recorders;
  Watch(recorders);
  ASSERT_EQ(recorders.Scan(false), kSlots);
  ASSERT_TRUE(recorders.Start(Action::Burn, All(kSlots), image));
  RunToIdle(recorders);
  const std::array<bool, kSlots> failed = {false, true, false, true, true, false, false, false};
  for (int n = 0; n < kSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ends_[n], 1);
    EXPECT_EQ(recorders.Failed(n), failed[n]);
    EXPECT_FALSE(recorders.Busy(n));
    EXPECT_EQ(recorders.Status(n), failed[n] ? SlotWords{}.burnFailed : SlotWords{}.burnSuccess);
    // The eject is one command, not retried: a drive that answers busy to it keeps its disc.
    if (n != 5) {
      EXPECT_TRUE(TrayOpen(n));
    }
  }
}

// A quick erase of eight rewritable discs, one of which will not blank: only that slot fails,
// and no disc is ejected after an erase. Without the eject after a burn, the trays stay shut.
TEST_F(SlotControllerTest, EraseFailsOnlyWhereTheBlankFailsAndNeverEjects) {
  AddDrives({{"cd-rw", ""},
             {"dvd-rw", ""},
             {"cd-rw", "blank_error = true"},
             {"cd-rw", ""},
             {"dvd-rw", ""},
             {"cd-rw", ""},
             {"cd-rw", ""},
             {"cd-rw", ""}});
  SlotController recorders;
  Watch(recorders);
  ASSERT_EQ(recorders.Scan(false), kSlots);
  ASSERT_TRUE(recorders.Start(Action::Erase, All(kSlots)));
  for (int n = 0; n < kSlots; ++n) EXPECT_EQ(recorders.Status(n), SlotWords{}.erasing);
  RunToIdle(recorders);
  for (int n = 0; n < kSlots; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ends_[n], 1);
    EXPECT_EQ(recorders.Failed(n), n == 2);
    EXPECT_EQ(recorders.Status(n), n == 2 ? SlotWords{}.eraseFailed : SlotWords{}.eraseSuccess);
    EXPECT_FALSE(TrayOpen(n));
  }

  // A burn to the erased discs with the eject switched off.
  const QString image = parallotest::MakeImage(dir_);
  recorders.SetEjectAfterBurn(false);
  ASSERT_TRUE(recorders.Start(Action::Burn, {0, 1}, image));
  RunToIdle(recorders);
  for (int n : {0, 1}) {
    EXPECT_FALSE(recorders.Failed(n));
    EXPECT_FALSE(TrayOpen(n));
  }
  // Unticked recorders keep their last status.
  EXPECT_EQ(recorders.Status(2), SlotWords{}.eraseFailed);
}

// Cancel at once (before a worker has begun its burn), while the cache fills, once writing has
// begun, and while the drives answer busy again and again: every slot fails, each with one
// end, and none stays busy.
TEST_F(SlotControllerTest, CancelAtEachMomentEndsEverySlotOnceAsAFailure) {
  enum Moment { AtOnce, WhileTheCacheFills, WhileWriting, DuringRetries };
  struct Case {
    const char* name;
    Moment moment;
    const char* faults;
  };
  const Case cases[] = {
      {"at once", AtOnce, ""},
      {"while the cache fills", WhileTheCacheFills, "[speed]\nwrite_delay_ms = 20"},
      {"while writing", WhileWriting, "[speed]\nwrite_delay_ms = 20"},
      {"during retries", DuringRetries, ""},
  };
  const QString image = parallotest::MakeImage(dir_, 6144);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    toolstest::SimulatedDrives drives;
    std::vector<QString> folders;
    for (int n = 0; n < kSlots; ++n) {
      folders.push_back(drives.Add(QStringLiteral("d%1").arg(n), QStringLiteral("dvd+r"),
                                   QString::fromLatin1(c.faults)));
    }
    ends_ = {};
    SlotController recorders;
    Watch(recorders);
    ASSERT_EQ(recorders.Scan(false), kSlots);
    if (c.moment == DuringRetries) {
      // Found and identified; from the burn on, which opens each drive afresh, every drive
      // answers busy for far longer than the test runs.
      for (const QString& folder : folders) {
        toolstest::WriteFile(folder + QStringLiteral("/drive.ini"),
                             "[disc]\ntype = dvd+r\n[faults]\nbusy = 1000000\n");
      }
    }
    ASSERT_TRUE(recorders.Start(Action::Burn, All(kSlots), image));
    // Until every burner has reached the moment: its image open, or its first blocks written.
    const auto reached = [&](const std::function<bool(multirecorder::RecorderBurner&)>& at) {
      RunUntil([&] {
        for (int n = 0; n < kSlots; ++n) {
          if (!at(recorders.Burner(n))) return false;
        }
        return true;
      });
    };
    if (c.moment == WhileTheCacheFills) {
      reached([](multirecorder::RecorderBurner& b) { return b.ImageSize() > 0; });
    } else if (c.moment == WhileWriting) {
      reached([](multirecorder::RecorderBurner& b) { return b.BlocksWritten() > 0; });
    } else if (c.moment == DuringRetries) {
      // Whenever it comes, the drives are being asked again.
      bool waited = false;
      QTimer::singleShot(300, [&] { waited = true; });
      RunUntil([&] { return waited; });
    }
    recorders.Cancel();
    RunToIdle(recorders);
    for (int n = 0; n < kSlots; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(ends_[n], 1);
      EXPECT_TRUE(recorders.Failed(n));
      EXPECT_FALSE(recorders.Busy(n));
      EXPECT_EQ(recorders.Status(n), SlotWords{}.burnFailed);
    }
  }
}

// An image that is not there, and one that holds nothing: every slot fails at once and the
// run ends; nothing reaches the disc.
TEST_F(SlotControllerTest, AnImageThatCannotBeBurnedFailsEverySlotAndLeavesTheDisc) {
  const auto folders = AddDrives({{"dvd+r", ""}, {"cd-r", ""}});
  const QString empty = dir_.filePath(QStringLiteral("empty.iso"));
  toolstest::WriteFile(empty, {});
  for (const QString& image : {dir_.filePath(QStringLiteral("missing.iso")), empty}) {
    SCOPED_TRACE(image.toStdString());
    ends_ = {};
    SlotController recorders;
    Watch(recorders);
    recorders.SetEjectAfterBurn(false);
    ASSERT_EQ(recorders.Scan(false), 2);
    ASSERT_TRUE(recorders.Start(Action::Burn, All(2), image));
    RunToIdle(recorders);
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(ends_[n], 1);
      EXPECT_TRUE(recorders.Failed(n));
      EXPECT_FALSE(recorders.Busy(n));
      EXPECT_TRUE(Untouched(folders[n]));
      EXPECT_FALSE(TrayOpen(n));
    }
  }
}

// An eject keeps its slot busy until it has been sent: no other job starts there meanwhile,
// and the slot is idle, its tray open, once the worker has returned.
TEST_F(SlotControllerTest, AnEjectKeepsItsSlotBusyUntilItHasBeenSent) {
  AddDrives({{"dvd+r", ""}});
  SlotController recorders;
  Watch(recorders);
  ASSERT_EQ(recorders.Scan(false), 1);
  ASSERT_TRUE(recorders.Start(Action::Eject, {0}));
  EXPECT_TRUE(recorders.Busy(0));
  EXPECT_FALSE(recorders.Start(Action::Erase, {0}));
  RunToIdle(recorders);
  EXPECT_FALSE(recorders.AnyBusy());
  EXPECT_EQ(ends_[0], 0);
  EXPECT_TRUE(TrayOpen(0));
}

// Starts that start nothing: no slot given, a slot past the recorders found.
TEST_F(SlotControllerTest, AStartWithoutAListedSlotStartsNothing) {
  AddDrives({{"dvd+r", ""}});
  SlotController recorders;
  ASSERT_EQ(recorders.Scan(false), 1);
  EXPECT_FALSE(recorders.Start(Action::Burn, {}, QStringLiteral("x.iso")));
  EXPECT_FALSE(recorders.Start(Action::Erase, {1, 7}));
  EXPECT_FALSE(recorders.AnyBusy());
}

TEST(ProgressText, GivesWholeMegabytesWithoutAPercentage) {
  const SlotWords words;
  struct Case {
    uint32_t written, total;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "Writing to disc... 0 of 0 MB"},
      {614400, 2293760, "Writing to disc... 1200 of 4480 MB"},
      {255, 767, "Writing to disc... 0 of 1 MB"},  // rounded
      // An image above 4 GiB, and the largest block count, without overflow.
      {3000000, 0xFFFFFFFFu, "Writing to disc... 5859 of 8388608 MB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(words, c.written, c.total).toStdString(), c.text);
  }
}

TEST(DroppedImage, TakesTheFirstFileWhenItIsAnIsoImage) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("folder.iso"));
  QDir().mkpath(folder);
  const QString upper = dir.filePath(QStringLiteral("DISC.ISO"));
  const QString other = dir.filePath(QStringLiteral("disc.img"));
  struct Case {
    QStringList files;
    std::optional<QString> image;
  };
  const Case cases[] = {
      {{upper}, upper},         {{upper, other}, upper}, {{other, upper}, std::nullopt},
      {{folder}, std::nullopt}, {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DroppedImage(c.files), c.image) << c.files.join(QLatin1Char(' ')).toStdString();
  }
}

}  // namespace
}  // namespace parallo
