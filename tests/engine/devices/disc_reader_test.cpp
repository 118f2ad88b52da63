/*
 * Runs the sector reader against a fake drive whose sector bytes are computed from the address, so
 * a returned block shows which sectors it holds. The drive records its reads and the recovery
 * pages sent to it, and fails chosen sectors for a chosen number of attempts. Creating a reader
 * checks the range against the disc's capacity and may change the drive's recovery page;
 * destroying it puts the page back. Between the two, the tests compare the reader's results with
 * the drive's record and with the callbacks received.
 */
#include "devices/disc_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/exception.h"
#include "fake_disc_device.h"
#include "vxdata.h"

namespace DrvLib {
namespace {

namespace C = fake;

// The sum is cut to one byte. Sector 105 starts with 735 mod 256 = 223, and its bytes then count
// upwards. Neighbouring sectors differ by 7 at the same offset, so a block shifted by one sector
// is noticed.
uint8_t Pattern(uint32_t sector, size_t byte) { return static_cast<uint8_t>(sector * 7 + byte); }

// A disc of `sectors` sectors whose bytes follow Pattern; a sector in `bad` fails (alone or
// in a block) with its sense, `good after` failed attempts when that is set.
class ReaderDrive : public fake::Device {
 public:
  // The default is a medium error that in practice does not go away: 1 << 30 failures are far more
  // than a test uses up. Writing bad[n] = {} therefore gives a permanently bad sector.
  struct Bad {
    SenseCode sense = C::kMediumError;
    int failures = 1 << 30;
  };
  struct Command {
    bool read10;
    int32_t lba;
    uint16_t count;
    uint8_t flags, subChannel;
    size_t bytes;
  };

  bool ReadCapacity(Capacity& out) override {
    if (!capacityKnown) return Fail(C::kNoMediumSense);
    // Capacity reports the last address, not the count: 1000 sectors give 999. This call and the
    // two page calls do not go through Begin, so creating a reader uses up nothing of
    // `removeAfter`.
    out = {sectors - 1, 2048};
    return Ok();
  }
  bool Read10(int32_t lba, uint16_t count, DataBuffer buffer) override {
    return Serve({true, lba, count, 0, 0, buffer.size()}, 2048, buffer);
  }
  bool ReadCD(int32_t lba, uint16_t count, uint8_t flags, uint8_t subChannel,
              DataBuffer buffer) override {
    // A raw sector has 2352 bytes. With sub-channel selection 1 another 96 follow, giving 2448.
    return Serve({false, lba, count, flags, subChannel, buffer.size()},
                 subChannel == 1 ? 2448 : 2352, buffer);
  }
  bool GetErrorRecoveryParams(ErrorRecoveryPage& p) override {
    if (!pageReadable) return Fail(C::kInvalidField);
    p = page;
    return Ok();
  }
  bool SetErrorRecoveryParams(const ErrorRecoveryPage& p) override {
    // Keeps the history of pages as well as the current one, so a test can tell a change followed
    // by a restore from no write at all.
    pagesSent.push_back(p);
    page = p;
    return Ok();
  }

  // Counts single-sector reads. A block read that covers the sector is left out, so the result is
  // the number of individual attempts.
  size_t ReadsOf(uint32_t sector) const {
    return static_cast<size_t>(std::count_if(reads.begin(), reads.end(), [&](const auto& c) {
      return c.count == 1 && uint32_t(c.lba) == sector;
    }));
  }

  // Reads count as commands for `removeAfter`.
  uint32_t sectors = 1000;
  bool capacityKnown = true;
  std::map<uint32_t, Bad> bad;
  bool pageReadable = true;
  // Byte 2 holds the recovery flags, here with all bits set, and byte 3 the read retry count, here
  // 5. The other values let a test notice if an unrelated byte changes.
  ErrorRecoveryPage page{0x01, 0x0A, 0xFF, 5, 0, 0, 0, 0, 8, 0, 0x12, 0x34};
  std::vector<ErrorRecoveryPage> pagesSent;
  std::vector<Command> reads;

 private:
  bool Serve(const Command& command, size_t size, DataBuffer buffer) {
    // Recorded before the command can fail, so failed attempts count too.
    reads.push_back(command);
    EXPECT_EQ(buffer.size(), size * command.count);
    if (!Begin(command.read10 ? fake::Op::kRead10 : fake::Op::kReadCD)) return false;
    for (uint32_t i = 0; i < command.count; ++i) {
      const auto it = bad.find(uint32_t(command.lba) + i);
      if (it != bad.end() && it->second.failures > 0) {
        // A failing block read does not use up a failure. With failures set to 2, the block read
        // and the first two single reads fail, and the third single read succeeds.
        if (command.count == 1) --it->second.failures;
        return Fail(it->second.sense);
      }
    }
    // b / size picks the sector within the block and b % size the offset within that sector. The
    // buffer is filled after the checks, so a failed read leaves it untouched.
    for (size_t b = 0; b < buffer.size(); ++b)
      buffer[b] = Pattern(uint32_t(command.lba) + b / size, b % size);
    return Ok();
  }
};

class Callbacks : public IReadErrorsCallBacks {
 public:
  void OnReadErrors(uint32_t first, uint32_t count) override { blocks.push_back({first, count}); }
  void OnReadError(uint32_t sector) override { sectors.push_back(sector); }
  std::vector<std::pair<uint32_t, uint32_t>> blocks;
  std::vector<uint32_t> sectors;
};

ReadErrorParams Params(bool correction, uint8_t hardware = 3, uint8_t software = 0) {
  ReadErrorParams p;
  p.ErrorCorrection = correction ? 1 : 0;
  p.HardwareRetryCount = hardware;
  p.SoftwareRetryCount = software;
  return p;
}

// The length of the span sets how much is compared, so one helper serves the three sector sizes.
bool SectorIs(std::span<const uint8_t> data, uint32_t sector) {
  for (size_t b = 0; b < data.size(); ++b) {
    if (data[b] != Pattern(sector, b)) return false;
  }
  return true;
}
bool IsZero(std::span<const uint8_t> data) {
  return std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });
}

TEST(DiscReader, RefusesWhatCannotBeRead) {
  // Returns the message of the refusal, or "made" when the reader could be created, so that
  // success and failure are compared in the same way.
  const auto message = [](std::function<void()> make) -> std::u16string {
    try {
      make();
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_GENERAL_ERROR);
      return e.Message().str();
    }
    return u"made";
  };
  ReaderDrive drive;  // 1000 sectors
  const auto make = [&](MMDevice* device, uint32_t start, uint32_t count, uint32_t size = 2048) {
    // Captures by value because the returned function runs after make has returned and its
    // parameters are gone.
    return [=] { DiscReader(device, start, count, size, Params(true), nullptr); };
  };
  EXPECT_EQ(message(make(nullptr, 0, 1)), u"Invalid device");
  EXPECT_EQ(message(make(&drive, 0, 0)), u"Invalid number of sectors");
  // 999 + 2 = 1001 reaches one sector past the end of a 1000-sector disc.
  EXPECT_EQ(message(make(&drive, 999, 2)), u"Invalid number of sectors");
  EXPECT_EQ(message(make(&drive, 1001, 5)), u"Invalid number of sectors");  // no wrap-around
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which would look like a small end address.
  EXPECT_EQ(message(make(&drive, 0xFFFFFFF0u, 0x20)), u"Invalid number of sectors");
  EXPECT_EQ(message(make(&drive, 0, 1, 2336)), u"Invalid sector size");
  // The last sector alone and the whole disc are the largest ranges that still fit.
  EXPECT_EQ(message(make(&drive, 999, 1)), u"made");
  EXPECT_EQ(message(make(&drive, 0, 1000)), u"made");

  // A drive that cannot tell the disc's size gives no reader, not one of a 1-sector disc: the
  // failure is the drive's own, and the drive is left as it was.
  drive.capacityKnown = false;
  // The readers made above have already sent pages, so the check compares with this count and not
  // with zero.
  const size_t pagesSent = drive.pagesSent.size();
  for (const uint32_t count : {1u, 2u}) {
    try {
      DiscReader(&drive, 0, count, 2048, Params(true), nullptr);
      ADD_FAILURE() << "a reader of " << count << " sectors was made";
    } catch (const KException& e) {
      // The code comes from the drive's sense, unlike the general error that a refused argument
      // gives.
      EXPECT_EQ(e.Code(), SenseToResultCode(C::kNoMediumSense));
    }
  }
  EXPECT_EQ(drive.pagesSent.size(), pagesSent);
  EXPECT_TRUE(drive.reads.empty());
}

TEST(DiscReader, BlocksOfEachSectorSize) {
  struct Case {
    uint32_t size;
    uint16_t perRead;
    bool read10;
    uint8_t subChannel;
  };
  // The block sizes match what fits into 64 KiB: 65536 / 2048 = 32, 65536 / 2352 = 27 and 65536 /
  // 2448 = 26, rounded down.
  for (const Case c :
       {Case{2048, 32, true, 0}, Case{2352, 27, false, 0}, Case{2448, 26, false, 1}}) {
    ReaderDrive drive;
    DiscReader reader(&drive, 10, 40, c.size, Params(true), nullptr);
    EXPECT_EQ(reader.MaxSectorsPerRead(), c.perRead);
    std::vector<uint8_t> buffer(size_t{c.perRead} * c.size);
    uint32_t read = 0;
    // One sector more than the limit is refused, and so is a buffer too small for the count asked.
    // Neither may reach the drive: the two reads counted below both come from the loop.
    EXPECT_THROW(reader.Read(buffer, c.perRead + 1, read), KException);
    EXPECT_THROW(reader.Read(std::span(buffer).first(c.size), 2, read), KException);
    // The run ends inside the second request.
    std::vector<uint32_t> counts;
    // The end of the run is a successful read of zero sectors, so the loop has to test both the
    // result and the count.
    while (reader.Read(buffer, c.perRead, read) && read > 0) {
      counts.push_back(read);
      EXPECT_TRUE(SectorIs(std::span(buffer).first(c.size), drive.reads.back().lba));
    }
    // The second read is shortened to what is left of 40 sectors: 8, 13 or 14.
    EXPECT_EQ(counts, (std::vector<uint32_t>{c.perRead, 40u - c.perRead}));
    ASSERT_EQ(drive.reads.size(), 2u);
    EXPECT_EQ(drive.reads[0].lba, 10);
    EXPECT_EQ(drive.reads[1].lba, 10 + c.perRead);
    for (const auto& command : drive.reads) {
      EXPECT_EQ(command.read10, c.read10);
      EXPECT_EQ(command.flags, c.read10 ? 0 : 0xF8);
      EXPECT_EQ(command.subChannel, c.subChannel);
    }
  }
}

TEST(DiscReader, ErrorRecoveryPageChangedAndRestored) {
  struct Case {
    ReadErrorParams params;
    uint8_t flags, retries;
  };
  // The drive has every flag set: AWRE (writing only) and EER stay.
  const Case cases[] = {
      {Params(true, 50), 0x88, 20},
      {Params(true, 7), 0x88, 7},
      {Params(false, 7), 0x8D, 0},
  };
  // From 0xFF, correction leaves 0x88 and no correction leaves 0x8D. The retry count is capped at
  // 20, so 50 becomes 20, and without correction it is 0.
  for (const auto& c : cases) {
    ReaderDrive drive;
    drive.bad[3] = {};
    const auto original = drive.page;
    {
      // The inner scope matters: the page is restored when the reader is destroyed, so the second
      // page can be checked only after the closing brace.
      DiscReader reader(&drive, 0, 10, 2048, c.params, nullptr);
      ASSERT_EQ(drive.pagesSent.size(), 1u);
      auto expected = original;
      expected[2] = c.flags;
      expected[3] = c.retries;
      EXPECT_EQ(drive.pagesSent[0], expected);
      std::vector<uint8_t> buffer(10 * 2048);
      uint32_t read = 0;
      reader.Read(buffer, 10, read);  // fails or not: the page comes back all the same
    }
    ASSERT_EQ(drive.pagesSent.size(), 2u);
    EXPECT_EQ(drive.pagesSent[1], original);
  }
  // A page that cannot be read is not written; one that needs no change neither.
  ReaderDrive unreadable;
  unreadable.pageReadable = false;
  { DiscReader reader(&unreadable, 0, 1, 2048, Params(true), nullptr); }
  EXPECT_TRUE(unreadable.pagesSent.empty());
  ReaderDrive asWanted;
  // 0x08 with 3 retries is already what these parameters ask for. Bit 0x80 is clear here and stays
  // clear, just as it stays set in the cases above.
  asWanted.page[2] = 0x08;
  asWanted.page[3] = 3;
  { DiscReader reader(&asWanted, 0, 1, 2048, Params(true, 3), nullptr); }
  EXPECT_TRUE(asWanted.pagesSent.empty());
}

TEST(DiscReader, BadSectorsWithErrorCorrection) {
  struct Case {
    uint8_t softwareRetries;
    int failures;  // of the bad sector
    size_t attempts;
    bool zeros;
  };
  // A sector gets one attempt plus the software retries. With 2 retries and 100 failures it is
  // tried 3 times and then zeroed; with 2 failures the third attempt brings the data.
  const Case cases[] = {{0, 1, 1, true}, {2, 100, 3, true}, {2, 2, 3, false}, {1, 1, 2, false}};
  for (const auto& c : cases) {
    ReaderDrive drive;
    drive.bad[105] = {C::kMediumError, c.failures};
    Callbacks callbacks;
    DiscReader reader(&drive, 100, 20, 2352, Params(true, 3, c.softwareRetries), &callbacks);
    // Filled with 0xEE so that bytes beyond the ten sectors read are zero only if the reader
    // cleared them.
    std::vector<uint8_t> buffer(27 * 2352, 0xEE);
    uint32_t read = 0;
    ASSERT_TRUE(reader.Read(buffer, 10, read));
    EXPECT_EQ(read, 10u);
    for (uint32_t i = 0; i < 10; ++i) {
      const auto sector = std::span(buffer).subspan(i * 2352, 2352);
      if (i == 5 && c.zeros) {
        EXPECT_TRUE(IsZero(sector));
      } else {
        EXPECT_TRUE(SectorIs(sector, 100 + i)) << i;
      }
    }
    EXPECT_TRUE(IsZero(std::span(buffer).subspan(10 * 2352)));  // the whole buffer was cleared
    EXPECT_EQ(drive.ReadsOf(105), c.attempts);
    // After the block read fails, its sectors are read one by one, and a good neighbour needs a
    // single attempt.
    EXPECT_EQ(drive.ReadsOf(104), 1u);
    using Sectors = std::vector<uint32_t>;
    EXPECT_EQ(callbacks.sectors, c.zeros ? Sectors{105} : Sectors{});
    EXPECT_TRUE(callbacks.blocks.empty());
    // The reader goes on after the block.
    ASSERT_TRUE(reader.Read(buffer, 10, read));
    // The position moved by the full ten sectors from 100, whether or not one of them was replaced
    // by zeros.
    EXPECT_EQ(drive.reads.back().lba, 110);
  }
}

TEST(DiscReader, FailuresWithoutErrorCorrection) {
  struct Case {
    SenseCode sense;
    bool reported;
  };
  // The reported failures are those with sense key 3. A drive that is not ready, a refused command
  // and a transport error say nothing about the sectors, so no callback is made.
  const Case cases[] = {{C::kMediumError, true},
                        {{0x03, 0x02, 0x00}, true},
                        {C::kBecomingReady, false},
                        {C::kInvalidField, false},
                        {C::kTransportError, false}};
  for (const auto& c : cases) {
    ReaderDrive drive;
    drive.bad[47] = {c.sense};
    Callbacks callbacks;
    DiscReader reader(&drive, 40, 100, 2048, Params(false), &callbacks);
    std::vector<uint8_t> buffer(32 * 2048);
    // Starts at 99 so that the zero below must have been written by the failing call.
    uint32_t read = 99;
    EXPECT_FALSE(reader.Read(buffer, 16, read));
    EXPECT_EQ(read, 0u);
    using Blocks = std::vector<std::pair<uint32_t, uint32_t>>;
    // The report covers the whole block, 16 sectors from 40, although only sector 47 is bad.
    // Without correction the reader does not search for it.
    EXPECT_EQ(callbacks.blocks, (c.reported ? Blocks{{40, 16}} : Blocks{})) << int(c.sense.asc);
    EXPECT_TRUE(callbacks.sectors.empty());
    EXPECT_EQ(drive.reads.size(), 1u);
    // The position stays: the next read asks the same block again.
    EXPECT_FALSE(reader.Read(buffer, 16, read));
    EXPECT_EQ(drive.reads.back().lba, 40);
  }
}

TEST(DiscReader, ADiscThatIsGoneNeverReadsAsZeros) {
  struct Case {
    const char* what;
    SenseCode sense;
    int removeAfter;  // the block read fails already, or only the sector reads after it
  };
  // With 0 the block read itself is refused. With 1 it fails on sector 2 and the first single read
  // meets the removal. With 3, sectors 0 and 1 are still read and the removal hits sector 2.
  const Case cases[] = {
      {"taken out", C::kNoMediumSense, 0},   {"taken out while retrying", C::kNoMediumSense, 3},
      {"changed", C::kMediumChanged, 1},     {"transport", C::kTransportError, 2},
      {"time-out", C::kTransportTimeout, 0}, {"no reason", {0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    ReaderDrive drive;
    // Without a bad sector the block read would succeed where the disc is still there, and the
    // single reads would not happen.
    drive.bad[2] = {};
    drive.removeAfter = c.removeAfter;
    drive.removal = c.sense;
    Callbacks callbacks;
    // Correction with five software retries is the setting that replaces unreadable sectors with
    // zeros, so a wrongly handled removal would show up here as a success.
    DiscReader reader(&drive, 0, 50, 2048, Params(true, 3, 5), &callbacks);
    std::vector<uint8_t> buffer(8 * 2048);
    uint32_t read = 99;
    EXPECT_FALSE(reader.Read(buffer, 8, read)) << c.what;
    EXPECT_EQ(read, 0u) << c.what;
    EXPECT_TRUE(callbacks.sectors.empty()) << c.what;
    EXPECT_TRUE(callbacks.blocks.empty()) << c.what;
  }
}

TEST(DiscReader, FactoryMakesAReader) {
  ReaderDrive drive;
  DiscReaderFactory factory;
  auto reader = factory.Create(&drive, 5, 3, 2048, Params(false), nullptr);
  std::vector<uint8_t> buffer(3 * 2048);
  uint32_t read = 0;
  ASSERT_TRUE(reader->Read(buffer, 3, read));
  EXPECT_EQ(read, 3u);
  // The run starts at 5, so the third sector in the buffer is 7.
  EXPECT_TRUE(SectorIs(std::span(buffer).subspan(2 * 2048), 7));
  EXPECT_THROW(factory.Create(&drive, 0, 0, 2048, Params(false), nullptr), KException);
}

}  // namespace
}  // namespace DrvLib
