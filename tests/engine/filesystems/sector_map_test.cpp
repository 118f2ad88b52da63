/*
 * Checks the maps that hold composed sectors by address, and the writer that packs records into
 * them. DiscImage is a growing list of sectors, FileSysImage has a head, a tail and items between
 * them, and FileSysImage2 gathers sectors in clusters beside the runs of items. In all of them a
 * place within the map that was never written reads as null, and a second write to a taken place
 * is a conflict unless replacing is asked for or the types already clash. SectorWriter goes
 * through the same Write, so its sectors meet the same conflicts.
 */
#include "filesystems/sector_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exception.h"
#include "filesystems/burn_items.h"
#include "filesystems/reader.h"
#include "thrown_text.h"
#include "vxdata.h"

namespace {

using FileSys::DiscImage;
using FileSys::FileSysImage;
using FileSys::FileSysImage2;
using FileSys::IImage;
using FileSys::SectorPtr;
using FileSys::SectorWriter;

// A sector whose first byte tells it apart.
SectorPtr Marked(uint8_t mark) {
  auto sector = FileSys::NewSector();
  (*sector)[0] = mark;
  return sector;
}

// A counted item that never reads, to stand in for a file on a pseudo-overwrite map.
class StubItem final : public IBurnItem {
 public:
  explicit StubItem(int64_t sectors) : sectors_(sectors) {}
  std::unique_ptr<IReader> CreateReader(uint32_t) override { return nullptr; }
  // The count decides how far the item's run reaches: 100 sectors at 128 take 128 to 227.
  int64_t GetSectorCount() const override { return sectors_; }
  std::unique_ptr<IBurnItem> Clone() const override { return std::make_unique<StubItem>(*this); }
  KWideString GetName() const override { return u"stub"; }

 private:
  int64_t sectors_;
};

// The size is the sector's index plus one, rounded up to a multiple of the growth: sector 63 needs
// 64 entries and fits two steps of 32, sector 64 needs 65 and gets 96. A growth of 0 works like 1.
TEST(DiscImage, GrowsInWholeStepsAndHoldsEmptyEntriesAsNothing) {
  struct Case {
    uint32_t growth;
    uint32_t sector;
    uint32_t size;
  } cases[] = {{32, 40, 64}, {32, 63, 64}, {32, 64, 96}, {1, 40, 41}, {0, 5, 6}};
  for (const Case& c : cases) {
    DiscImage image(0, c.growth);
    image.Write(c.sector, Marked(7));
    EXPECT_EQ(image.GetSize(), c.size) << c.growth << " " << c.sector;
    // Allocated means within the grown size, whether or not a sector was stored there.
    EXPECT_TRUE(image.IsAllocated(c.size - 1));
    EXPECT_FALSE(image.IsAllocated(c.size));
    EXPECT_EQ(image.Read(c.sector - 1), nullptr);
    EXPECT_EQ((*image.Read(c.sector))[0], 7);
    // Past the end the answer is null, not an exception.
    EXPECT_EQ(image.Read(c.size), nullptr);
  }
}

TEST(DiscImage, ASectorIsWrittenOnceUnlessReplaced) {
  DiscImage image(16, 1);
  image.Write(5, Marked(1));
  EXPECT_EQ(ThrownText([&] { image.Write(5, Marked(2)); }), "Sector allocation conflict");
  // The refused write left the first sector in place.
  EXPECT_EQ((*image.Read(5))[0], 1);
  image.Write(5, Marked(3), true);
  EXPECT_EQ((*image.Read(5))[0], 3);
  // An empty entry takes a sector without conflict.
  image.Write(6, nullptr);
  image.Write(6, Marked(4));
  EXPECT_EQ((*image.Read(6))[0], 4);
}

TEST(FileSysImage, AreasAndTheirRanges) {
  FileSysImage image;
  // A fresh map already counts 16 head sectors, though nothing was written, and cannot tell its
  // total size.
  EXPECT_EQ(image.GetHeadSize(), 16u);
  EXPECT_EQ(image.GetSize(), IImage::kUnknownSize);

  image.SetStart(100);
  // Addresses are absolute, so with a start of 100 sector 50 lies before the map. Write and Read
  // throw for it, while IsAllocated just answers false.
  EXPECT_EQ(ThrownText([&] { image.Write(50, Marked(1)); }),
            "Logical block address is out of range");
  EXPECT_EQ(ThrownText([&] { image.Read(50); }), "Logical block address is out of range");
  EXPECT_FALSE(image.IsAllocated(50));

  image.Write(116, Marked(0x16));  // the head at 16
  EXPECT_EQ(image.GetHeadSize(), 17u);
  EXPECT_EQ((*image.Read(116))[0], 0x16);
  // Index 15 of the head: within its size but never written.
  EXPECT_EQ(image.Read(115), nullptr);
  EXPECT_EQ(ThrownText([&] { image.Write(116, Marked(2)); }), "Sector allocation conflict");

  // Sector 1002 has index 2 in the tail, which makes the tail 3 long. The total runs from the
  // start to the end of the tail, 1003 - 100 = 903, and so includes the gap.
  image.SetTailStart(1000);
  image.Write(1002, Marked(0xA2));
  EXPECT_EQ(image.GetTailSize(), 3u);
  EXPECT_EQ(image.GetSize(), 1000u + 3 - 100);
  EXPECT_EQ((*image.Read(1002))[0], 0xA2);
  EXPECT_TRUE(image.IsAllocated(1001));
  EXPECT_FALSE(image.IsAllocated(1003));
  // Between the head and the tail lie the items: nothing composed there.
  EXPECT_EQ(image.Read(500), nullptr);

  EXPECT_EQ(image.ExtendImage(40), 40u);
  // The largest request stays in force, so 20 after 40 still answers 40. ExtendImage2 keeps a
  // figure of its own, which the 40 does not raise.
  EXPECT_EQ(image.ExtendImage(20), 40u);
  EXPECT_EQ(image.ExtendImage2(10), 10u);

  image.Items().Add(std::make_unique<StubItem>(5));
  image.Clear();
  EXPECT_EQ(image.GetStart(), 0u);
  EXPECT_EQ(image.GetTailStart(), FileSysImage::kNoTail);
  EXPECT_EQ(image.GetHeadSize(), 16u);
  EXPECT_EQ(image.GetTailSize(), 0u);
  EXPECT_EQ(image.Items().GetCount(), 0u);
  // With the start back at 0, sector 116 lies past the 16 head sectors and reads as null.
  EXPECT_EQ(image.Read(116), nullptr);
}

// After 2030 bytes a sector has 18 left. A record of 40 either splits into 18 + 22 or moves on
// whole, leaving those 18 bytes zero.
TEST(SectorWriter, RecordsStraddleOrMoveOnWhole) {
  struct Case {
    bool noStraddle;
    size_t firstPart;  // of the 40-byte record written at 2030
  } cases[] = {{false, 18}, {true, 0}};
  for (const Case& c : cases) {
    DiscImage image(0, 1);
    SectorWriter writer(image, 20, c.noStraddle);
    std::vector<uint8_t> fill(2030, 0x11);
    writer.Write(fill.data(), fill.size());
    std::vector<uint8_t> record(40);
    // The values run from 0x80 to 0xA7, never 0, so record bytes cannot be mistaken for padding.
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(0x80 + i);
    writer.Write(record.data(), record.size());
    EXPECT_EQ(writer.GetSector(), 21u);
    EXPECT_EQ(writer.GetPosition(), 40 - c.firstPart);
    // Both sectors must be in the map before the pointers below are followed; flushing stores the
    // one still being filled.
    writer.Flush(false);

    const auto& first = *image.Read(20);
    const auto& second = *image.Read(21);
    for (size_t i = 0; i < 18; ++i) {
      EXPECT_EQ(first[2030 + i], i < c.firstPart ? record[i] : 0) << c.noStraddle << i;
    }
    for (size_t i = c.firstPart; i < 40; ++i) EXPECT_EQ(second[i - c.firstPart], record[i]);
    EXPECT_EQ(second[40 - c.firstPart], 0);
    EXPECT_EQ(image.GetSize(), 22u);
  }
}

TEST(SectorWriter, AnExactFitStaysAndFlushingStoresWithoutReplacing) {
  DiscImage image(0, 1);
  SectorWriter writer(image, 0, true);
  std::vector<uint8_t> full(FileSys::kSectorSize, 0x22);
  writer.Write(full.data(), full.size());
  // A full sector stays current until more bytes come: the single byte written next is what moves
  // the writer to sector 1.
  EXPECT_EQ(writer.GetSector(), 0u);
  EXPECT_EQ(writer.GetPosition(), FileSys::kSectorSize);
  writer.Write(full.data(), 1);
  EXPECT_EQ(writer.GetSector(), 1u);
  EXPECT_EQ(ThrownText([&] { writer.Write(full.data(), FileSys::kSectorSize + 1); }),
            "SectorWriter: a record longer than a sector");

  // The first writer stored sector 0 when it moved on, so a second writer on the same address
  // conflicts as it flushes, even with nothing written.
  SectorWriter again(image, 0, false);
  EXPECT_EQ(ThrownText([&] { again.Flush(true); }), "Sector allocation conflict");
}

class Pow : public ::testing::Test {
 protected:
  FileSysImage2 image{100000, 32};

  // Start and size of each part in the map's own order, so one comparison also finds a part too
  // many or out of place.
  std::vector<std::pair<uint32_t, uint32_t>> Parts() const {
    std::vector<std::pair<uint32_t, uint32_t>> parts;
    for (const auto& part : image.Parts()) parts.emplace_back(part->GetStart(), part->GetSize());
    return parts;
  }
};

// With clusters of 32, sectors 70 and 80 share the part 64 to 95, and 96 opens the next one.
TEST_F(Pow, SectorsGatherInClustersAroundItems) {
  image.Write(70, Marked(70));
  image.Write(80, Marked(80));
  image.Write(96, Marked(96));
  using Runs = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(Parts(), (Runs{{64, 32}, {96, 32}}));
  EXPECT_EQ((*image.Read(70))[0], 70);
  EXPECT_EQ((*image.Read(80))[0], 80);
  EXPECT_EQ(image.Read(71), nullptr);
  EXPECT_TRUE(image.IsAllocated(64));
  EXPECT_FALSE(image.IsAllocated(63));
  EXPECT_FALSE(image.IsAllocated(128));

  StubItem file(100);
  image.Write(128, file);
  EXPECT_EQ(Parts(), (Runs{{64, 32}, {96, 32}, {128, 100}}));
  // A single sector cannot go into a part that an item holds.
  EXPECT_EQ(ThrownText([&] { image.Write(130, Marked(1)); }),
            "FileSysImage2::Write : invalid part type");
  // 227 is the item's last sector: it belongs to a part but has no composed data to return. 228
  // belongs to no part, hence the other message.
  EXPECT_EQ(ThrownText([&] { image.Read(227); }),
            "FileSysImage2::Read : lba points to invalid item");
  EXPECT_EQ(ThrownText([&] { image.Read(228); }), "FileSysImage2::Read : lba out of range");
  EXPECT_EQ(ThrownText([&] { image.Write(200, file); }),
            "FileSysImage2::Write : allocation conflict");
  // An item whose run would reach into a later part conflicts too, not only one on a part.
  EXPECT_EQ(ThrownText([&] { image.Write(0, file); }),
            "FileSysImage2::Write : allocation conflict");
  // A cluster beside an item that ends within it begins where the item ends.
  image.Write(240, Marked(240));
  // Sector 240 falls in the cluster 224 to 255, whose first four sectors belong to the item; the
  // part starts at 228 with the 28 that are left.
  EXPECT_EQ(Parts(), (Runs{{64, 32}, {96, 32}, {128, 100}, {228, 28}}));
  EXPECT_EQ((*image.Read(240))[0], 240);

  image.Clear();
  EXPECT_TRUE(Parts().empty());
}

TEST_F(Pow, PartsMakeBurnItemsOfTheirRanges) {
  // Sector 33 opens the part 32 to 63, so the item at 64 becomes the second part.
  image.Write(33, Marked(33));
  StubItem file(10);
  image.Write(64, file);
  const auto& sectors = *image.Parts()[0];
  const auto& item = *image.Parts()[1];

  auto run = sectors.GetBurnItem(33, 2);
  EXPECT_EQ(run->GetSectorCount(), 2);
  auto reader = run->CreateReader(33);
  // Room for three sectors with only two in the run: the third must keep its 0xEE. Sector 34 was
  // never written and comes as zeros.
  std::vector<uint8_t> bytes(3 * FileSys::kSectorSize, 0xEE);
  EXPECT_EQ(reader->Read(bytes), 2 * int64_t{FileSys::kSectorSize});
  EXPECT_EQ(bytes[0], 33);
  EXPECT_EQ(bytes[FileSys::kSectorSize], 0);
  EXPECT_EQ(bytes[2 * FileSys::kSectorSize], 0xEE);
  // 31 lies before the part, and 60 + 5 = 65 passes its end at 64.
  EXPECT_EQ(ThrownText([&] { sectors.GetBurnItem(31, 2); }),
            "FileSysImage2: the range does not lie in the part");
  EXPECT_EQ(ThrownText([&] { sectors.GetBurnItem(60, 5); }),
            "FileSysImage2: the range does not lie in the part");

  EXPECT_EQ(item.GetBurnItem(64, 10)->GetSectorCount(), 10);
  EXPECT_EQ(ThrownText([&] { item.GetBurnItem(64, 9); }),
            "FileSysImage2: an item part is burned whole");
}

TEST_F(Pow, LookupsStayFastWithManyParts) {
  // Every other cluster composed, the others files: 2 x 20000 parts. A linear search per
  // sector would take minutes here.
  std::vector<StubItem> files(20000, StubItem(32));
  for (uint32_t i = 0; i < 20000; ++i) {
    image.Write(i * 64, Marked(static_cast<uint8_t>(i)));
    image.Write(i * 64 + 32, files[i]);
  }
  ASSERT_EQ(image.Parts().size(), 40000u);
  for (uint32_t sector = 0; sector < 20000 * 64; ++sector) {
    const bool composed = sector % 64 < 32;
    ASSERT_TRUE(image.IsAllocated(sector));
    // Item sectors are left out, since reading one throws. In a composed cluster only the first of
    // its 32 sectors was written, so the other 31 must read as null.
    if (composed) {
      const auto* data = image.Read(sector);
      ASSERT_EQ(data != nullptr, sector % 64 == 0);
    }
  }
}

}  // namespace
