// The data cacher: its worker thread against a consumer on the test's thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../core/host_folder.h"
#include "../filesystems/recorded_events.h"
#include "core/exception.h"
#include "filesystems/burn_items.h"
#include "filesystems/readers.h"
#include "filesystems/sector_map.h"
#include "jobs/cacher.h"
#include "vxdata.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

uint8_t PatternByte(uint8_t seed, uint64_t position) {
  return static_cast<uint8_t>(seed * 31 + position * 7 + position / 251);
}

// Lets the test hold the worker where an item makes its reader.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard guard(lock_);
      open_ = true;
    }
    opened_.notify_all();
  }
  // The worker's side.
  void Pass() {
    std::unique_lock guard(lock_);
    arrived_ = true;
    opened_.notify_all();
    opened_.wait(guard, [&] { return open_; });
  }
  void WaitArrived() {
    std::unique_lock guard(lock_);
    opened_.wait(guard, [&] { return arrived_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
  bool arrived_ = false;
};

// What a scripted item's reader does.
struct Script {
  uint64_t unit = 2048;
  uint64_t bytes = 0;  // of the pattern
  int64_t declared = IBurnItem::kUncounted;
  enum class Fault {
    None,
    ReadError,
    Throw,
    ThrowStd,
    ThrowOnCreate,
    NoReader
  } fault = Fault::None;
  uint64_t faultAt = 0;  // bytes delivered before the fault
  int32_t error = 0;     // GetError
  Gate* gate = nullptr;  // passed before the reader is made
  bool slow = false;     // gives up the processor before each read, so the consumer catches up
};

class ScriptedReader final : public IReader {
 public:
  ScriptedReader(const Script& script, uint8_t seed) : script_(script), seed_(seed) {}
  int64_t Read(std::span<uint8_t> buffer) override {
    if (script_.slow) {
      for (int i = 0; i < 200; ++i) std::this_thread::yield();
    }
    const bool faulty = script_.fault == Script::Fault::ReadError ||
                        script_.fault == Script::Fault::Throw ||
                        script_.fault == Script::Fault::ThrowStd;
    if (faulty && position_ >= script_.faultAt) {
      if (script_.fault == Script::Fault::Throw) throw KException(VX_GENERAL_ERROR, u"boom");
      if (script_.fault == Script::Fault::ThrowStd) throw std::runtime_error("boom");
      return kReadError;
    }
    uint64_t end = script_.bytes;
    if (faulty) end = std::min(end, script_.faultAt);
    const uint64_t n = std::min<uint64_t>(buffer.size(), end - position_);
    for (uint64_t i = 0; i < n; ++i) buffer[i] = PatternByte(seed_, position_ + i);
    position_ += n;
    return static_cast<int64_t>(n);
  }
  uint32_t GetBlockSize() const override { return static_cast<uint32_t>(script_.unit); }
  int32_t GetError() const override { return script_.error; }

 private:
  Script script_;
  uint8_t seed_;
  uint64_t position_ = 0;
};

class ScriptedItem final : public IBurnItem {
 public:
  ScriptedItem(const Script& script, uint8_t seed, std::vector<uint32_t>& addresses)
      : script_(script), seed_(seed), addresses_(addresses) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override {
    if (script_.gate) script_.gate->Pass();
    addresses_.push_back(address);
    if (script_.fault == Script::Fault::ThrowOnCreate) throw KException(VX_GENERAL_ERROR, u"no");
    if (script_.fault == Script::Fault::NoReader) return nullptr;
    return std::make_unique<ScriptedReader>(script_, seed_);
  }
  int64_t GetSectorCount() const override { return script_.declared; }
  KWideString GetName() const override {
    return KWideString(u"item") + KWideString::FromUTF8(std::to_string(seed_));
  }

 private:
  Script script_;
  uint8_t seed_;
  std::vector<uint32_t>& addresses_;
};

// One block as the consumer got it.
struct Handed {
  uint64_t units;
  uint64_t unitSize;
  bool operator==(const Handed&) const = default;
};

// What the consumer received: the blocks in order and the stream of units.
struct Received {
  std::vector<Handed> blocks;
  Bytes bytes;
  std::vector<uint64_t> unitSizes;  // one per unit
};

// Takes one block if there is one: records it and releases `release(units)` of it.
template <typename Release>
bool TakeOne(Projects::ICacher& cacher, Received& received, Release release) {
  const Projects::CacheBlock block = cacher.GetBlock();
  if (block.units == 0) return false;
  received.blocks.push_back({block.units, block.unitSize});
  const uint64_t units = std::min<uint64_t>(release(block.units), block.units);
  received.bytes.insert(received.bytes.end(), block.data, block.data + units * block.unitSize);
  received.unitSizes.insert(received.unitSizes.end(), units, block.unitSize);
  cacher.ReleaseBlock({block.data, units, block.unitSize});
  return true;
}

// Empties the cacher in the documented order: IsFinished, then GetBlock.
template <typename Release>
void Drain(Projects::ICacher& cacher, Received& received, Release release) {
  for (;;) {
    const bool finished = cacher.IsFinished();
    if (TakeOne(cacher, received, release)) continue;
    if (finished) return;
    cacher.WaitForData(1s);
  }
}

void WaitFinished(Projects::ICacher& cacher) {
  while (!cacher.IsFinished()) cacher.WaitForFill(2.0f, 1s);
}

class Cacher : public HostFolderTest {
 protected:
  ScriptedItem& Add(const Script& script) {
    auto item =
        std::make_unique<ScriptedItem>(script, static_cast<uint8_t>(items.GetCount()), addresses);
    auto& added = *item;
    items.Add(std::move(item));
    return added;
  }
  std::unique_ptr<Projects::ICacher> Make(uint64_t cacheBytes = 8 << 20) {
    return Projects::CreateDataProjectCacher(cacheBytes, 12345, items, events.callbacks);
  }
  // The stream the items make: each item's pattern padded to whole units, an empty one as one
  // unit of zeros, a short one padded to its declared length.
  static void Expect(Received& expected, const Script& script, uint8_t seed, uint64_t padTo = 0) {
    uint64_t units = (script.bytes + script.unit - 1) / script.unit;
    if (units == 0) units = 1;
    units = std::max(units, padTo);
    for (uint64_t i = 0; i < units * script.unit; ++i) {
      expected.bytes.push_back(i < script.bytes ? PatternByte(seed, i) : 0);
    }
    expected.unitSizes.insert(expected.unitSizes.end(), units, script.unit);
  }

  RecordedEvents events;
  BurnItemList items;
  std::vector<uint32_t> addresses;
};

auto All = [](uint64_t units) { return units; };

TEST_F(Cacher, ItemsBecomeWholeUnitsAtTheirAddresses) {
  // 5000 bytes are 3 units, the last 1144 bytes zero; an empty item still takes one unit; a
  // null reader contributes nothing and raises no BurnFile.
  const Script scripts[] = {
      {.unit = 2048, .bytes = 5000},      {.unit = 2048, .bytes = 0},
      {.fault = Script::Fault::NoReader}, {.unit = 2352, .bytes = 2352 * 2 + 1},
      {.unit = 2048, .bytes = 4096},
  };
  for (const Script& s : scripts) Add(s);
  auto cacher = Make();
  EXPECT_EQ(cacher->GetTotalSize(), 12345u);
  cacher->Start(1000);
  Received received;
  Drain(*cacher, received, All);
  cacher->Stop();

  Received expected;
  for (uint8_t i : {0, 1, 3, 4}) Expect(expected, scripts[i], i);
  EXPECT_EQ(received.bytes, expected.bytes);
  EXPECT_EQ(received.unitSizes, expected.unitSizes);
  EXPECT_EQ(addresses, (std::vector<uint32_t>{1000, 1003, 1004, 1004, 1007}));
  EXPECT_EQ(events.Events(), (std::vector<std::string>{"BurnFile item0", "BurnFile item1",
                                                       "BurnFile item3", "BurnFile item4"}));
  EXPECT_FALSE(cacher->HasReadError());
  EXPECT_EQ(cacher->GetDataError(), 0);
  EXPECT_NE(events.Log().find("Data caching started"), std::string::npos);
}

TEST_F(Cacher, BlocksAreHandedOutOnlyWhenTheWorkerIsDoneWithThem) {
  struct Case {
    std::vector<Script> scripts;
    std::vector<Handed> blocks;
  } cases[] = {
      // The next item continues the block when its unit is the same, else starts the next.
      {{{.unit = 2048, .bytes = 10 * 2048}, {.unit = 2048, .bytes = 5 * 2048}}, {{15, 2048}}},
      {{{.unit = 2048, .bytes = 10 * 2048}, {.unit = 2352, .bytes = 5 * 2352}},
       {{10, 2048}, {5, 2352}}},
      {{{.unit = 2048, .bytes = 70 * 2048}}, {{32, 2048}, {32, 2048}, {6, 2048}}},
      {{{.unit = 2352, .bytes = 30 * 2352}}, {{27, 2352}, {3, 2352}}},
      {{{.unit = 2048, .bytes = 40 * 2048},
        {.unit = 2352, .bytes = 2352},
        {.unit = 2048, .bytes = 2048}},
       {{32, 2048}, {8, 2048}, {1, 2352}, {1, 2048}}},
  };
  for (const Case& c : cases) {
    items.Clear();
    for (const Script& s : c.scripts) Add(s);
    auto cacher = Make();
    cacher->Start(0);
    WaitFinished(*cacher);
    Received received;
    Drain(*cacher, received, All);
    EXPECT_EQ(received.blocks, c.blocks) << c.blocks.size();
  }
}

TEST_F(Cacher, ALastPartialBlockWaitsForTheEndAndOtherUnitsForTheWorkerToMoveOn) {
  Gate gate;
  Add({.unit = 2048, .bytes = 70 * 2048});
  Add({.unit = 2352, .bytes = 5 * 2352});
  Add({.unit = 2352, .bytes = 2 * 2352, .gate = &gate});
  auto cacher = Make();
  cacher->Start(0);
  Received received;
  while (received.blocks.size() < 3) {
    if (!TakeOne(*cacher, received, All)) cacher->WaitForData(1s);
  }
  EXPECT_EQ(received.blocks, (std::vector<Handed>{{32, 2048}, {32, 2048}, {6, 2048}}));
  gate.WaitArrived();
  // The worker holds at the gate with 5 units in the block it fills: not handed out yet, but
  // asked for, so the worker leaves the block at its next step instead of adding to it.
  EXPECT_FALSE(TakeOne(*cacher, received, All));
  EXPECT_FALSE(cacher->IsFinished());
  gate.Open();
  Drain(*cacher, received, All);
  EXPECT_EQ(received.blocks,
            (std::vector<Handed>{{32, 2048}, {32, 2048}, {6, 2048}, {5, 2352}, {2, 2352}}));
}

TEST_F(Cacher, TheRingHasCacheSizeOver64KiBBlocks) {
  Add({.unit = 2048, .bytes = 200 * 2048});
  auto cacher = Make(196608);
  EXPECT_EQ(cacher->GetFillRatio(), 0.0f);
  cacher->Start(0);
  // Three blocks: the worker stops when all three are full.
  EXPECT_TRUE(cacher->WaitForFill(1.0f, 60s));
  EXPECT_FALSE(cacher->IsFinished());
  Received received;
  Drain(*cacher, received, All);
  EXPECT_EQ(received.bytes.size(), 200u * 2048);
  cacher->Stop();

  for (uint64_t size : {100000u, 0u}) {
    auto none = Make(size);
    try {
      none->Start(0);
      ADD_FAILURE() << size;
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_GENERAL_ERROR);
    }
    none->Stop();
    EXPECT_EQ(none->GetBlock().units, 0u);
  }
}

// A stream error ends caching: the items after it are never read.
TEST_F(Cacher, AReaderThatFailsOrThrowsEndsCachingAsAReadError) {
  const Script::Fault faults[] = {Script::Fault::ReadError, Script::Fault::Throw,
                                  Script::Fault::ThrowStd, Script::Fault::ThrowOnCreate};
  for (const Script::Fault fault : faults) {
    items.Clear();
    addresses.clear();
    Add({.unit = 2048, .bytes = 3 * 2048});
    Add({.unit = 2048, .bytes = 100 * 2048, .fault = fault, .faultAt = 61 * 2048});
    Add({.unit = 2048, .bytes = 2048});
    auto cacher = Make();
    cacher->Start(0);
    Received received;
    Drain(*cacher, received, All);
    EXPECT_TRUE(cacher->HasReadError());
    EXPECT_EQ(addresses.size(), 2u);
    // Item 1 fails once it has filled the rest of the first block and the whole second.
    const uint64_t before = fault == Script::Fault::ThrowOnCreate ? 3 : 3 + 61;
    EXPECT_EQ(received.bytes.size(), before * 2048) << static_cast<int>(fault);
    EXPECT_NE(events.Log().find("An I/O error has occurred while reading the file item1"),
              std::string::npos);
    cacher->Stop();
  }
}

TEST_F(Cacher, AShortSourceIsPaddedSoThatLaterFilesKeepTheirAddresses) {
  const Bytes a(3000, 0xAA), b(5000, 0xBB);
  Put("a.bin", std::string(a.begin(), a.end()));
  Put("b.bin", std::string(b.begin(), b.end()));
  // Sizes as the layout saw them: a.bin had 10000 bytes (5 sectors); gone.bin could not be
  // opened at burn time; b.bin is whole.
  auto nodeA = FileSys::NewFile(Host("a.bin"), FileSys::FileTimes(0, 0, 0), 0, 10000);
  auto nodeGone = FileSys::NewFile(Host("gone.bin"), FileSys::FileTimes(0, 0, 0), 0, 4096);
  auto nodeB = FileSys::NewFile(Host("b.bin"), FileSys::FileTimes(0, 0, 0), 0, 5000);
  nodeA->SetName(u"a.bin");
  nodeGone->SetName(u"gone.bin");
  nodeB->SetName(u"b.bin");
  items.Add(Projects::CreateWholeFileItem(*nodeA, events.callbacks));
  items.Add(Projects::CreateWholeFileItem(*nodeGone, events.callbacks));
  // An item whose reader ends early and says nothing is padded too.
  Add({.unit = 2048, .bytes = 2048, .declared = 3});
  items.Add(Projects::CreateWholeFileItem(*nodeB, events.callbacks));

  auto cacher = Make();
  cacher->Start(200);
  Received received;
  Drain(*cacher, received, All);
  cacher->Stop();

  ASSERT_EQ(received.bytes.size(), (5u + 2 + 3 + 3) * 2048);
  auto at = [&](size_t sector) { return received.bytes.begin() + sector * 2048; };
  EXPECT_EQ(Bytes(at(0), at(0) + 3000), a);
  EXPECT_EQ(Bytes(at(0) + 3000, at(7)), Bytes(7 * 2048 - 3000, 0));
  EXPECT_EQ(received.bytes[7 * 2048], PatternByte(2, 0));
  EXPECT_EQ(Bytes(at(8), at(10)), Bytes(2 * 2048, 0));
  EXPECT_EQ(Bytes(at(10), at(10) + 5000), b);
  EXPECT_FALSE(cacher->HasReadError());
  // The first fault decides the task's result once the disc is closed.
  EXPECT_EQ(cacher->GetDataError(), VX_UNRECOVERED_READ_ERROR);
  EXPECT_EQ(events.Events(), (std::vector<std::string>{
                                 "BurnFile a.bin", "InfoText 0 Unrecovered read error: a.bin",
                                 "InfoText 0 Could not open file \"" + dir_.string() +
                                     "/gone.bin\" (file may be in use by other software.)",
                                 "BurnFile gone.bin", "BurnFile item2",
                                 "InfoText 0 Unrecovered read error: item2", "BurnFile b.bin"}));
  EXPECT_NE(events.Log().find("An I/O error has occurred while reading the file a.bin (246)"),
            std::string::npos);
}

TEST_F(Cacher, AFileThatCannotBeOpenedIsZerosOfItsLengthAndDataError139) {
  auto gone = FileSys::NewFile(Host("gone.bin"), FileSys::FileTimes(0, 0, 0), 0, 5000);
  items.Add(Projects::CreateWholeFileItem(*gone, events.callbacks));
  Add({.unit = 2048, .bytes = 2048});
  auto cacher = Make();
  cacher->Start(0);
  Received received;
  Drain(*cacher, received, All);
  cacher->Stop();
  ASSERT_EQ(received.bytes.size(), 4u * 2048);
  EXPECT_EQ(Bytes(received.bytes.begin(), received.bytes.begin() + 3 * 2048), Bytes(3 * 2048, 0));
  EXPECT_EQ(received.bytes[3 * 2048], PatternByte(1, 0));
  EXPECT_EQ(cacher->GetDataError(), VX_CANNOT_OPEN_FILE);
  EXPECT_FALSE(cacher->HasReadError());
}

TEST_F(Cacher, StopEndsAWorkerThatWaitsForRoom) {
  Add({.unit = 2048, .bytes = 1000 * 2048});
  auto cacher = Make(2 * 65536);
  cacher->SetPollInterval(100000);
  cacher->Start(0);
  EXPECT_TRUE(cacher->WaitForFill(1.0f, 60s));
  cacher->Stop();  // wakes the worker at once, however long its poll interval
  EXPECT_TRUE(cacher->IsFinished());
  EXPECT_EQ(cacher->GetFillRatio(), 0.0f);
}

// A worker that waits for room is woken by what the consumer does, not by its poll interval
// (100 s here): by releases once enough is free, else by the consumer's wait for data. Rings of
// a few blocks, whole and piecemeal releases.
TEST_F(Cacher, AWorkerThatWaitsForRoomIsWokenByTheConsumer) {
  const Script script{.unit = 2048, .bytes = (3 << 20) + 1000};
  Add(script);
  for (const uint64_t blocks : {2, 3, 8}) {
    for (const uint64_t most : {uint64_t{32}, uint64_t{5}}) {
      auto cacher = Make(blocks * 65536);
      cacher->SetPollInterval(100000);
      cacher->Start(0);
      Received received;
      Drain(*cacher, received, [&](uint64_t units) { return std::min(units, most); });
      cacher->Stop();
      Received expected;
      Expect(expected, script, 0);
      EXPECT_EQ(received.bytes, expected.bytes) << blocks << " blocks, " << most << " units";
    }
  }
}

// Mixed unit sizes through a small ring, the consumer releasing random parts of its blocks:
// the stream comes out whole and in order, and 2048-byte units go out in whole blocks except
// before another unit size and at the end.
TEST_F(Cacher, ProducerAndConsumerMeetOnlyInHandedOutBlocks) {
  std::mt19937 random(7);
  std::vector<Script> scripts;
  const uint64_t sizes[] = {2048, 2352, 2448};
  uint64_t unit = 2048;
  for (int i = 0; i < 80; ++i) {
    // Runs of items of one unit size, so that items meet inside blocks as well as at their ends.
    if (random() % 4 == 0) unit = sizes[random() % 3];
    Script s;
    s.unit = unit;
    s.bytes = random() % (200 * 1024);
    s.slow = true;
    scripts.push_back(s);
    Add(s);
  }
  items.Add(Projects::CreatePregapItem(150, 2352));
  auto cacher = Make(3 * 65536);
  cacher->Start(0);

  Received received;
  received.bytes.reserve(16 << 20);
  received.unitSizes.reserve(8192);
  bool remainder = false;
  std::vector<std::pair<size_t, uint64_t>>
      wholeStarts;  // unit index and count of fresh 2048 blocks
  Drain(*cacher, received, [&](uint64_t units) {
    if (!remainder && received.blocks.back().unitSize == 2048) {
      wholeStarts.emplace_back(received.unitSizes.size(), units);
    }
    const uint64_t released = (random() % 3 == 0) ? 1 + random() % units : units;
    remainder = released < units;
    return released;
  });
  cacher->Stop();

  Received expected;
  for (size_t i = 0; i < scripts.size(); ++i) Expect(expected, scripts[i], static_cast<uint8_t>(i));
  Expect(expected, {.unit = 2352, .bytes = 0}, 0, 150);
  ASSERT_EQ(received.unitSizes, expected.unitSizes);
  EXPECT_EQ(received.bytes, expected.bytes);
  for (const auto& [start, units] : wholeStarts) {
    const size_t end = start + units;
    const bool lastOfRun = end == expected.unitSizes.size() || expected.unitSizes[end] != 2048;
    EXPECT_TRUE(units == 32 || lastOfRun) << start << " " << units;
  }
  EXPECT_FALSE(cacher->HasReadError());
}

}  // namespace
