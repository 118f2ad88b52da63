/*
 * Checks that files, cached bytes, composed sectors, discs and blanks all come out of one reader
 * interface as the right bytes. Most tests are tables: a row makes a reader through a factory,
 * Drain or a single Read pulls from it, and the answers, bytes and error are compared. The file
 * tests work in the folder of their fixture, with Node describing the source and RecordedEvents
 * supplying the callbacks the readers report to. A range refused up front shows as an exception,
 * while a source that fails later shows in GetError.
 */
#include "filesystems/readers.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "../core/host_folder.h"
#include "core/exception.h"
#include "filesystems/burn_items.h"
#include "filesystems/sector_map.h"
#include "recorded_events.h"
#include "thrown_text.h"
#include "vxdata.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads in requests of `request` bytes until the reader answers 0 (or fails); every request's
// answer in order.
std::vector<int64_t> Drain(IReader& reader, size_t request, Bytes* all = nullptr) {
  // The last entry is the 0 or negative answer that ended the loop. The cap of 1000 requests keeps
  // a reader that never ends from hanging the test; its list then lacks the closing 0 and the
  // comparison fails.
  std::vector<int64_t> answers;
  Bytes buffer(request);
  for (int i = 0; i < 1000; ++i) {
    const int64_t got = reader.Read(buffer);
    answers.push_back(got);
    if (got <= 0) break;
    if (all) all->insert(all->end(), buffer.begin(), buffer.begin() + got);
  }
  return answers;
}

// Byte i is (i * 7 + 1) modulo 256, so byte 1000 is 7001 modulo 256 = 89. The values repeat only
// after 256 bytes, so a read that starts a few bytes off does not match.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

// The size is what the node declares, not what the disk holds: the tests of failing sources pass
// more than the file has.
std::unique_ptr<FileSys::FileImpl> Node(const KWideString& path, int64_t size) {
  return FileSys::NewFile(path, FileSys::FileTimes(0, 0, 0), 0, size);
}

// The offset must lie before the end, so 5000 of 5000 is refused, and so is 0 of an empty node.
// Offset and length together may reach the end but not pass it: 4000 + 1001 = 5001 is one too
// many.
TEST(CachedFile, RangesWithinTheHeldBytes) {
  struct Case {
    int64_t size;  // of the node and its cached bytes
    uint64_t offset;
    int64_t length;
    std::string thrown;
    std::vector<int64_t> answers;  // to requests of 4096 bytes
  } cases[] = {
      {5000, 0, Projects::kWholeFile, "", {4096, 904, 0}},
      {5000, 1000, 2000, "", {2000, 0}},
      {5000, 5000, Projects::kWholeFile, "Invalid cached file offset", {}},
      {5000, 0, 5001, "Invalid cached file size", {}},
      {5000, 4000, 1001, "Invalid cached file size", {}},
      {0, 0, Projects::kWholeFile, "Invalid cached file offset", {}},
  };
  RecordedEvents events;
  for (const Case& c : cases) {
    auto node = Node(u"", c.size);
    const Bytes held = Pattern(static_cast<size_t>(c.size));
    // The node has an empty path, so this attribute is the only place the bytes can come from.
    node->AddAttribute(FileSys::CachedAttr::kKey, std::make_unique<FileSys::CachedAttr>(held));
    std::unique_ptr<IReader> reader;
    EXPECT_EQ(ThrownText([&] {
                reader = Projects::CreateFileReader(*node, events.callbacks, c.offset, c.length);
              }),
              c.thrown);
    // A refused row threw before the assignment, so there is nothing to read.
    if (!reader) continue;
    Bytes all;
    EXPECT_EQ(Drain(*reader, 4096, &all), c.answers) << c.offset;
    EXPECT_EQ(all, Bytes(held.begin() + c.offset, held.begin() + c.offset + all.size()));
    EXPECT_EQ(reader->GetBlockSize(), 2048u);
  }
  // Refused ranges are told by the exception alone; no event goes with them.
  EXPECT_TRUE(events.Events().empty());
}

// Each test gets its own recorder, so its list of events starts empty. As a member it also
// outlives the readers that a test body makes with its callbacks.
class FileReaders : public HostFolderTest {
 protected:
  RecordedEvents events;
};

// The 5000 bytes come as 4096 + 904, and neither the bytes before 1000 nor those from 6000 on may
// appear.
TEST_F(FileReaders, AFileIsReadFromItsOffsetForItsLength) {
  const Bytes data = Pattern(9000);
  Put("a.bin", std::string(data.begin(), data.end()));
  auto node = Node(Host("a.bin"), 9000);
  auto reader = Projects::CreateFileReader(*node, events.callbacks, 1000, 5000);
  Bytes all;
  EXPECT_EQ(Drain(*reader, 4096, &all), (std::vector<int64_t>{4096, 904, 0}));
  EXPECT_EQ(all, Bytes(data.begin() + 1000, data.begin() + 6000));
  EXPECT_EQ(reader->GetError(), 0);
  EXPECT_TRUE(events.Events().empty());
}

// A source that is gone or shorter than at the layout still fills its declared length, so
// that every later file stays at its address; the reader tells what went wrong.
TEST_F(FileReaders, ASourceThatFailsComesAsZerosOfItsLength) {
  const Bytes data = Pattern(4000);
  Put("short.bin", std::string(data.begin(), data.end()));
  struct Case {
    std::string file;
    uint64_t offset;
    int64_t length;
    size_t real;  // bytes of the file before the zeros
    int32_t error;
    std::vector<int64_t> answers;
  } cases[] = {
      {"short.bin", 0, 10000, 4000, VX_UNRECOVERED_READ_ERROR, {4096, 4096, 1808, 0}},
      {"short.bin", 3000, 2000, 1000, VX_UNRECOVERED_READ_ERROR, {2000, 0}},
      {"short.bin", 6000, 3000, 0, VX_UNRECOVERED_READ_ERROR, {3000, 0}},
      {"gone.bin", 0, 5000, 0, VX_CANNOT_OPEN_FILE, {4096, 904, 0}},
  };
  for (const Case& c : cases) {
    // The node declares the full length even where the file on disk is shorter or absent, which is
    // the state after a source changed behind the layout.
    auto node = Node(Host(c.file), c.length);
    auto reader = Projects::CreateFileReader(*node, events.callbacks, c.offset, c.length);
    Bytes all;
    // The answers are those of an intact source: 10000 bytes come as 4096 + 4096 + 1808 although
    // only 4000 are real.
    EXPECT_EQ(Drain(*reader, 4096, &all), c.answers) << c.file << " " << c.offset;
    Bytes expected(static_cast<size_t>(c.length), 0);
    // The start is held to 4000 because the row with offset 6000 would otherwise form an iterator
    // past the end of the data, even with nothing to copy.
    std::copy_n(data.begin() + std::min<size_t>(c.offset, 4000), c.real, expected.begin());
    EXPECT_EQ(all, expected) << c.file << " " << c.offset;
    EXPECT_EQ(reader->GetError(), c.error);
  }
  // Only the file that did not open is reported here, as the reader is made.
  EXPECT_EQ(events.Events(),
            std::vector<std::string>{"InfoText 0 Could not open file \"" + dir_.string() +
                                     "/gone.bin\" (file may be in use by other software.)"});
}

// Of the sectors 100 to 102 only 101 is written, so the stream is 2048 zeros, 2048 bytes of 0x5A
// and 2048 zeros, 6144 in all.
TEST(FileSysReader, WholeSectorsOfTheMapAndZerosForEmptyOnes) {
  FileSys::FileSysImage image;
  image.SetStart(100);
  image.Write(101, [] {
    auto s = FileSys::NewSector();
    s->fill(0x5A);
    return s;
  }());
  struct Case {
    size_t request;
    std::vector<int64_t> answers;
  } cases[] = {{10000, {6144, 0}}, {2048, {2048, 2048, 2048, 0}}, {4096, {4096, 2048, 0}}};
  for (const Case& c : cases) {
    auto reader = Projects::CreateKFileSysReader(image, 100, 3);
    Bytes all;
    EXPECT_EQ(Drain(*reader, c.request, &all), c.answers) << c.request;
    // Stops here on a short stream, as the indices below reach 4095.
    ASSERT_GE(all.size(), 4096u);
    EXPECT_EQ(all[2047], 0);
    EXPECT_EQ(all[2048], 0x5A);
    EXPECT_EQ(all[4095], 0x5A);
  }
  // A request that is not whole sectors is never written past.
  auto reader = Projects::CreateKFileSysReader(image, 101, 1);
  // The 0x11 filling shows where the reader stopped writing: byte 99 is data, byte 100 must be
  // untouched.
  Bytes buffer(2048, 0x11);
  EXPECT_EQ(reader->Read(std::span(buffer).first(100)), 100);
  EXPECT_EQ(buffer[99], 0x5A);
  EXPECT_EQ(buffer[100], 0x11);
  // Sector 99 lies before the map's start of 100. Making the reader is accepted; the map refuses
  // the address only at the first read.
  auto below = Projects::CreateKFileSysReader(image, 99, 2);
  EXPECT_EQ(ThrownText([&] { below->Read(buffer); }), "Logical block address is out of range");
}

// A disc reader that records what it was asked and can fail one request.
class FakeDiscReader final : public DrvLib::IDiscReader {
 public:
  // The list of requests belongs to the test, so it can still be checked after the fake has been
  // handed over. `failing` counts requests from 0, and -1 matches none.
  FakeDiscReader(uint32_t sectors, std::vector<uint16_t>& requests, int failing = -1)
      : left_(sectors), requests_(requests), failing_(failing) {}
  bool Read(std::span<uint8_t> buffer, uint16_t count, uint32_t& read) override {
    // Taken before the push, so the size is the index of the current request.
    const bool fail = static_cast<int>(requests_.size()) == failing_;
    requests_.push_back(count);
    read = fail ? 0 : std::min<uint32_t>(count, left_);
    left_ -= read;
    // Filled whole even when the request fails or comes short: only `read` tells how many sectors
    // count.
    std::fill(buffer.begin(), buffer.end(), uint8_t{0xD5});
    return !fail;
  }

 private:
  uint32_t left_;
  std::vector<uint16_t>& requests_;
  int failing_;
};

// A request is cut to whole sectors within 65536 bytes: 27 of 2352 make 63504, and a 28th would
// pass the limit. A buffer smaller than one sector leads to no request at all. After a failed
// request the next one is still made, and the answer counts only the sectors delivered.
TEST(DiscReader, WholeSectorsInRequestsOfAtMost64KiB) {
  struct Case {
    uint32_t sectorSize;
    uint32_t sectors;  // on the disc
    size_t request;
    int failing;
    int64_t answer;
    std::vector<uint16_t> requests;
    int32_t error;
  } cases[] = {
      {2352, 1000, 65536, -1, 63504, {27}, 0},
      {2448, 1000, 65536, -1, 26 * 2448, {26}, 0},
      {2048, 1000, 100 * 2048 + 100, -1, 100 * 2048, {32, 32, 32, 4}, 0},
      {2048, 40, 64 * 2048, -1, 40 * 2048, {32, 32}, 0},
      {2048, 1000, 64 * 2048, 0, 32 * 2048, {32, 32}, VX_UNRECOVERED_READ_ERROR},
      {2352, 1000, 2000, -1, 0, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> requests;
    Projects::KDiscReader reader(std::make_unique<FakeDiscReader>(c.sectors, requests, c.failing),
                                 c.sectorSize);
    Bytes buffer(c.request);
    EXPECT_EQ(reader.Read(buffer), c.answer) << c.sectorSize << " " << c.request;
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(reader.GetError(), c.error);
    EXPECT_EQ(reader.GetBlockSize(), c.sectorSize);
  }
}

TEST(BlankReader, WholeBlocksOfZeros) {
  auto reader = Projects::CreateBlankReader(2352, 3);
  Bytes buffer(2 * 2352 + 100, 0xFF);
  // Less than one block gives 0 and uses nothing up: all three blocks still follow, two and then
  // one.
  EXPECT_EQ(reader->Read(std::span(buffer).first(2000)), 0);
  EXPECT_EQ(reader->Read(buffer), 2 * 2352);
  EXPECT_EQ(buffer[2 * 2352 - 1], 0);
  // The 100 bytes beyond the second block are no whole block and stay as they were.
  EXPECT_EQ(buffer[2 * 2352], 0xFF);
  EXPECT_EQ(reader->Read(buffer), 2352);
  EXPECT_EQ(reader->Read(buffer), 0);
  EXPECT_EQ(reader->GetBlockSize(), 2352u);
}

// Sector counts round up while the readers deliver the exact bytes: 5000 bytes take 3 sectors but
// come as 5000, without padding. The pregap has 150 sectors, of which one request of 65536 bytes
// holds 27.
TEST_F(FileReaders, BurnItemsCountNameAndReadTheirData) {
  Put("f.bin", std::string(5000, 'x'));
  auto node = Node(Host("f.bin"), 5000);
  node->SetName(u"f.bin");
  FileSys::FileSysImage image;
  // Sectors 16 and 17 make the head 18 sectors long, counted from 0; the tail stays empty.
  image.Write(16, FileSys::NewSector());
  image.Write(17, FileSys::NewSector());

  struct Case {
    std::unique_ptr<IBurnItem> item;
    int64_t sectors;
    std::string name;
    int64_t bytes;  // delivered to one request of 64 KiB; -1: no reader
  };
  Case cases[] = {
      {Projects::CreateWholeFileItem(*node, events.callbacks), 3, "f.bin", 5000},
      {Projects::CreateFilePartItem(*node, events.callbacks, 1000, 2048), 1, "f.bin", 2048},
      {Projects::CreateFilePartItem(*node, events.callbacks, 0, 0), 0, "f.bin", 0},
      {Projects::CreateFileSysItem(image, Projects::FileSysItem::Area::Head), 18, "file system",
       18 * 2048},
      {Projects::CreateFileSysItem(image, Projects::FileSysItem::Area::Tail), 0, "file system", -1},
      {Projects::CreatePregapItem(150, 2352), 150, "pregap", 27 * 2352},
  };
  for (Case& c : cases) {
    EXPECT_EQ(c.item->GetSectorCount(), c.sectors) << c.name;
    EXPECT_EQ(platform::text::Utf16ToUtf8(c.item->GetName().GetWide()), c.name);
    auto reader = c.item->CreateReader(1234);
    ASSERT_EQ(reader == nullptr, c.bytes < 0) << c.name;
    if (!reader) continue;
    Bytes buffer(65536);
    EXPECT_EQ(reader->Read(buffer), c.bytes) << c.name;
  }
  // Only file items can be copied.
  auto copy = cases[1].item->Clone();
  EXPECT_EQ(copy->GetSectorCount(), 1);
  // The copy refers to the same node instead of duplicating it, so the node has to outlive both
  // items.
  EXPECT_EQ(&dynamic_cast<Projects::FileItem&>(*copy).GetNode(), node.get());
  EXPECT_EQ(dynamic_cast<Projects::FileItem&>(*copy).GetOffset(), 1000u);
  EXPECT_THROW(cases[3].item->Clone(), KException);
  EXPECT_THROW(cases[5].item->Clone(), KException);

  // A disc item without a device is refused as its reader is made.
  auto disc = Projects::CreateDiscReaderItem(u"Track 1", nullptr, 0, 10, 2352, {});
  // The count is known without a device.
  EXPECT_EQ(disc->GetSectorCount(), 10);
  EXPECT_EQ(ThrownText([&] { disc->CreateReader(0); }), "Invalid device");
}

}  // namespace
