// The SUSP and Rock Ridge entries of a record and their split between record and continuation.
#include "filesystems/iso/rock_ridge.h"

#include <gtest/gtest.h>

#include <string>

#include "core/exception.h"
#include "iso_image.h"

namespace {

using namespace FileSys::ISOLib;

std::string Signatures(const RREntryList& list, size_t count) {
  std::string out;
  const auto bytes = list.Bytes();
  for (size_t at = 0, i = 0; i < count; ++i) {
    out += static_cast<char>(bytes[at]);
    out += static_cast<char>(bytes[at + 1]);
    at += bytes[at + 2];
  }
  return out;
}

RRNode Directory(uint32_t links) {
  RRNode node;
  node.directory = true;
  node.links = links;
  node.times = {RecordingDate{100, 1, 2, 3, 4, 5, 23}, RecordingDate{101, 6, 7, 8, 9, 10, 23},
                RecordingDate{102, 11, 12, 13, 14, 15, 23}};
  return node;
}

TEST(RockRidge, EntriesOfANode) {
  RREntryList list;
  BuildDirectoryList(Directory(5), true, 0, list);
  ASSERT_EQ(list.GetCount(), 4u);
  EXPECT_EQ(Signatures(list, 4), "SPPXTFER");
  const auto bytes = list.Bytes();
  // SP: length 7, version 1, check bytes, nothing to skip.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<uint8_t>{'S', 'P', 7, 1, 0xBE, 0xEF, 0}));
  // PX: mode 040555 and 5 links, both byte orders.
  EXPECT_EQ(bytes[7 + 2], 44);
  EXPECT_EQ(bytes[7 + 4], 0x6D);
  EXPECT_EQ(bytes[7 + 5], 0x41);
  EXPECT_EQ(bytes[7 + 11], 0x6D);
  EXPECT_EQ(bytes[7 + 12], 5);
  // TF: flags 7, then creation, modification, access with their offsets.
  const size_t tf = 7 + 44;
  EXPECT_EQ(bytes[tf + 2], 26);
  EXPECT_EQ(bytes[tf + 4], 7);
  EXPECT_EQ(bytes[tf + 5 + 7], 101);
  EXPECT_EQ(bytes[tf + 5 + 6], 23);
  const size_t er = tf + 26;
  EXPECT_EQ(bytes[er + 2], 184);
  EXPECT_EQ(std::string(bytes.begin() + er + 8, bytes.begin() + er + 18), "IEEE_P1282");
  EXPECT_EQ(list.GetTotalLength(), 261u);

  BuildDirectoryList(Directory(2), false, 0, list);
  EXPECT_EQ(Signatures(list, list.GetCount()), "PXTF");

  RRNode file;
  BuildItemList(file, u"name\u00E9", list);
  // The name first: it stays in the record when others move.
  EXPECT_EQ(Signatures(list, 3), "NMPXTF");
  EXPECT_EQ(std::string(list.Bytes().begin(), list.Bytes().begin() + 10),
            std::string("NM\x0A\x01\x00name_", 10));
  EXPECT_EQ(list.Bytes()[10 + 4], 0x6D);  // 0100555
  EXPECT_EQ(list.Bytes()[10 + 5], 0x81);
  BuildItemList(file, u"", list);
  EXPECT_EQ(list.GetCount(), 2u);
}

TEST(RockRidge, SplitKeepsRoomForTheContinuationEntry) {
  RREntryList root;
  BuildDirectoryList(Directory(2), true, 0, root);
  RREntryList item;
  BuildItemList(RRNode{}, std::u16string(100, u'n'), item);  // NM PX TF: 175 bytes
  RREntryList odd;
  BuildItemList(RRNode{}, u"abc", odd);  // 78 bytes

  struct Case {
    const RREntryList& list;
    size_t fixed;
    size_t kept, keptBytes, moved, length;
  } cases[] = {
      // The root's ".": SP, PX and TF stay and a continuation entry points at ER.
      {root, 34, 3, 77, 184, 140},
      // An 8.3 identifier with ";1" and its pad: everything fits.
      {item, 48, 3, 175, 0, 224},
      // A record of 200 bytes keeps nothing but the continuation entry.
      {item, 200, 0, 0, 175, 228},
      // Exactly at the limit, and one byte over it.
      {item, 254 - 175, 3, 175, 0, 254},
      {item, 254 - 175 + 1, 1, 105, 70, 80 + 105 + 28 + 1},
      // Odd lengths are padded to even.
      {odd, 33, 3, 78, 0, 112},
  };
  for (const auto& c : cases) {
    const RRSplit split = SplitForRecord(c.list, c.fixed);
    EXPECT_EQ(split.keptEntries, c.kept) << c.fixed;
    EXPECT_EQ(split.keptBytes, c.keptBytes) << c.fixed;
    EXPECT_EQ(split.movedBytes, c.moved) << c.fixed;
    EXPECT_EQ(RecordLength(c.fixed, split), c.length) << c.fixed;
    EXPECT_EQ(RecordLength(c.fixed, split) % 2, 0u);
  }
  EXPECT_THROW(SplitForRecord(item, 254 - 27), KException);
}

TEST(RockRidge, ContinuationBlocksNeverCrossASector) {
  EXPECT_EQ(PlaceContinuation(1900, 148), 1900u);
  EXPECT_EQ(PlaceContinuation(1900, 149), 2048u);
  EXPECT_EQ(PlaceContinuation(1900 + 2048, 200), 4096u);
  EXPECT_EQ(PlaceContinuation(2048, 200), 2048u);

  // Written the same way: a block that does not fit starts the next sector, and the
  // continuation entry says so.
  FileSys::FileSysImage image;
  FileSys::SectorWriter area(image, 40, true);
  const std::vector<uint8_t> filler(1900, 0xAA);
  area.Write(filler.data(), filler.size());
  RREntryList list;
  BuildItemList(RRNode{}, std::u16string(120, u'n'), list);  // 195 bytes
  const RRSplit split = SplitForRecord(list, 200);
  ASSERT_EQ(split.movedBytes, 195u);
  std::vector<uint8_t> record(54, 0);
  EXPECT_EQ(WriteSystemUse(list, split, record, area), 28u);
  area.Flush(false);
  EXPECT_EQ(std::string(record.begin(), record.begin() + 4), std::string("CE\x1C\x01", 4));
  const auto le32 = [&](size_t at) {
    return record[at] | record[at + 1] << 8 | record[at + 2] << 16 | record[at + 3] << 24;
  };
  EXPECT_EQ(le32(4), 41);  // the next sector
  EXPECT_EQ(le32(12), 0);  // at its start
  EXPECT_EQ(le32(20), 195);
  ASSERT_NE(image.Read(41), nullptr);
  EXPECT_EQ(image.Read(41)->at(0), 'N');
  EXPECT_EQ(image.Read(40)->at(1900), 0);
}

}  // namespace
