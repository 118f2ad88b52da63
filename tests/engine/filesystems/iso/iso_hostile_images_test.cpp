// Images made to attack the ISO session reader, each a good genisoimage image with one
// structure bent: every tree read from it ends in a KException or in a finite tree whose names
// are safe to use as path components.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "../session_trees.h"
#include "awkward_tree.h"
#include "core/exception.h"
#include "filesystems/iso/iso_session_reader.h"

namespace {

using namespace isotest;
using FileSys::ISOLib::ISOSessionReader;
using sessiontest::ListTree;
using sessiontest::OpenImage;

// The unit of every offset below. The volume descriptors start at sector 16, byte 32768, after the
// system area.
constexpr size_t kSector = 2048;

struct Image {
  std::string bytes;

  // Works at unaligned offsets, as the numbers in directory records need; `at + 4` must lie within
  // the bytes.
  uint32_t Le32(size_t at) const {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  // A number recorded in both byte orders (ECMA-119 7.3.3).
  void SetBoth32(size_t at, uint32_t value) {
    // The two halves mirror each other: 0x01020304 is written as 04 03 02 01, then 01 02 03 04.
    for (int i = 0; i < 4; ++i) {
      bytes[at + i] = static_cast<char>(value >> (8 * i));
      bytes[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
  }
  // The root's directory record is embedded in the primary volume descriptor at offset 156, so
  // this is byte 32924.
  size_t RootRecord() const { return 16 * kSector + 156; }
  // In a directory record the extent starts at offset 2 and the data length at offset 10, each
  // with its little-endian half first.
  uint32_t RootExtent() const { return Le32(RootRecord() + 2); }
  // The byte offset of the record named `id` in the directory at `extent` (first sector).
  size_t Record(uint32_t extent, const std::string& id) const {
    const size_t base = size_t{extent} * kSector;
    // The first byte of a record is its length, so adding it leads to the next record; a zero
    // there ends the records of the sector.
    for (size_t at = 0; at < kSector && bytes[base + at] != 0;
         at += static_cast<uint8_t>(bytes[base + at])) {
      const auto length = static_cast<uint8_t>(bytes[base + at + 32]);
      if (bytes.compare(base + at + 33, length, id) == 0) return base + at;
    }
    // Records a failure without leaving the bend, which goes on with offset 0.
    ADD_FAILURE() << "no record " << id;
    return 0;
  }
  // Gives the first match in the whole image. A pattern with NUL bytes needs its length spelled
  // out, or the string would end at the first NUL.
  size_t Find(const std::string& pattern) const {
    const size_t at = bytes.find(pattern);
    EXPECT_NE(at, std::string::npos) << "no " << pattern;
    return at == std::string::npos ? 0 : at;
  }
};

struct Case {
  using Check = std::function<void(const std::map<std::string, sessiontest::Found>&)>;
  // A case without a check only asks that reading ends; a check applies to the Rock Ridge tree
  // unless the case names another index.
  Case(const char* n, std::function<void(Image&)> b, Check c = {}, size_t tree = 2)
      : name(n), bend(std::move(b)), check(std::move(c)), checkedTree(tree) {}

  const char* name;
  std::function<void(Image&)> bend;
  // Run on the tree of that index (0 ISO 9660, 1 Joliet, 2 Rock Ridge, 3 boot) when it is read.
  Check check;
  size_t checkedTree;
};

// Makes one good image per test; each case then bends its own copy, so no damage carries over to
// the next.
class ISOHostileImages : public testing::Test {
 protected:
  void SetUp() override {
    // With the root as level 1, `h` is level 10. ISO 9660 allows eight, so genisoimage relocates
    // the deeper part and leaves the CL entry that two cases look for.
    fs::create_directories(*scratch_ / "tree/sub/a/b/c/d/e/f/g/h");
    // The short names fix the size of their NM entries, five bytes and the name: 7 for `xx`, 8 for
    // `a_b`. The patterns in the cases depend on it.
    std::ofstream(*scratch_ / "tree/sub/xx") << "xx";
    std::ofstream(*scratch_ / "tree/sub/a_b") << "ab";
    std::ofstream(*scratch_ / "tree/sub/a/b/c/d/e/f/g/h/deep") << "deep";
    std::ofstream(*scratch_ / "tree/boot.img") << Bytes(2048, 1);
    // Rock Ridge, Joliet and a boot image together give each of the four reads below something to
    // find.
    Shell("genisoimage -quiet -R -J -no-emul-boot -b boot.img -c boot.cat -o '" +
          (*scratch_ / "good.iso").string() + "' '" + (*scratch_ / "tree").string() + "'");
    good_.bytes = ReadAll(*scratch_ / "good.iso");
  }

  // Reads every tree of the bent image; none may crash, hang or name a path unsafely.
  void ReadAllTrees(const Case& c) {
    SCOPED_TRACE(c.name);
    Image image = good_;
    c.bend(image);
    const fs::path path = *scratch_ / "bent.iso";
    // The temporary stream is closed at the end of the statement, so the bytes are on file before
    // the device opens it. Truncation matters because some cases are shorter than the one before.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << image.bytes;
    auto device = OpenImage(path);
    try {
      ISOSessionReader reader(*device, -1);
      // The order must match the indices that `checkedTree` uses.
      const std::function<std::unique_ptr<FileSys::DirectoryImpl>()> reads[] = {
          [&] { return reader.ReadISO9660Tree(); },
          [&] { return reader.ReadJolietTree(); },
          [&] { return reader.ReadRockRidgeTree(); },
          [&] { return reader.ReadBootTree(); },
      };
      for (size_t i = 0; i < std::size(reads); ++i) {
        // Caught per tree, so that an error in one still lets the others be read; the outer catch
        // takes what the constructor throws.
        try {
          const auto tree = reads[i]();
          if (!tree) continue;
          const auto found = ListTree(*tree);
          if (i == c.checkedTree && c.check) c.check(found);
        } catch (const KException& e) {
          EXPECT_NE(e.Code(), VX_OK);
        }
      }
    } catch (const KException& e) {
      EXPECT_NE(e.Code(), VX_OK);
    }
  }

  // One folder per test: ctest runs the tests of a suite side by side.
  const Scratch scratch_{std::string("hostile-") +
                         testing::UnitTest::GetInstance()->current_test_info()->name()};
  Image good_;
};

TEST_F(ISOHostileImages, EndInAnErrorOrASafeTree) {
  // Both lambdas search the image they are given, so a bend must take the offsets it needs before
  // it overwrites what they rely on.
  const auto sub = [](const Image& image) { return image.Record(image.RootExtent(), "SUB"); };
  const auto subExtent = [&](const Image& image) { return image.Le32(sub(image) + 2); };
  const Case cases[] = {
      {"a root longer than its volume",
       [](Image& i) { i.SetBoth32(i.RootRecord() + 10, 0xFFFFF800); }},
      {"no volume space", [](Image& i) { i.SetBoth32(16 * kSector + 80, 0); }},
      {"a folder that holds its parent",
       [&](Image& i) { i.SetBoth32(sub(i) + 2, i.RootExtent()); }},
      {"a folder that holds itself",
       [&](Image& i) {
         // `A` lies inside `SUB` and now points back at it, so a plain walk would descend through
         // SUB/A/A without end.
         const size_t inner = i.Record(subExtent(i), "A");
         i.SetBoth32(inner + 2, subExtent(i));
       }},
      {"a folder far beyond the disc", [&](Image& i) { i.SetBoth32(sub(i) + 2, 0x7FFFFF00); }},
      {"an identifier longer than its record",
       [&](Image& i) { i.bytes[sub(i) + 32] = static_cast<char>(200); }},
      {"a record that runs past its sector",
       [&](Image& i) { i.bytes[sub(i)] = static_cast<char>(254); }},
      {"a continuation area that continues in itself",
       [](Image& i) {
         // A CE entry is 28 bytes: the block at 4, the offset in it at 12 and the length at 20,
         // each in both byte orders.
         const size_t ce = i.Find(std::string("CE\x1C\x01", 4));
         const uint32_t block = i.Le32(ce + 4);
         const uint32_t offset = i.Le32(ce + 12);
         const size_t area = size_t{block} * kSector + offset;
         // The area now begins with the very entry that led to it. Replacing 28 bytes by 28 keeps
         // all other offsets in place.
         i.bytes.replace(area, 28, i.bytes.substr(ce, 28));
       }},
      {"a continuation area of 4 GiB",
       [](Image& i) { i.SetBoth32(i.Find(std::string("CE\x1C\x01", 4)) + 20, 0xFFFFFFFF); }},
      {"names that would leave the folder",
       [](Image& i) {
         i.bytes.replace(i.Find(std::string("NM\x07\x01\x00xx", 7)) + 5, 2, "..");
         // The literal is split because a hex escape takes every hex digit that follows: `\x00a`
         // would be one character.
         i.bytes.replace(i.Find(std::string("NM\x08\x01\x00"
                                            "a_b",
                                            8)) +
                             5,
                         3, "a/b");
       },
       [](const auto& found) {
         EXPECT_TRUE(found.contains("sub/_"));
         EXPECT_TRUE(found.contains("sub/a_b"));
       }},
      {"a name with NUL and a backslash",
       [](Image& i) {
         // Three bytes replace three: backslash, NUL and `b`. The first two must each come back as
         // an underscore.
         i.bytes.replace(i.Find(std::string("NM\x08\x01\x00"
                                            "a_b",
                                            8)) +
                             5,
                         3, std::string("\\\0b", 3));
       },
       [](const auto& found) { EXPECT_TRUE(found.contains("sub/__b")); }},
      {"a record without a name entry",
       [](Image& i) { i.bytes.replace(i.Find(std::string("NM\x07\x01\x00xx", 7)), 2, "XX"); },
       [](const auto& found) {
         // It keeps its ISO 9660 name; its neighbours keep theirs from Rock Ridge.
         EXPECT_TRUE(found.contains("sub/XX"));
         EXPECT_TRUE(found.contains("sub/a_b"));
       }},
      {"a relocated folder linked to the root",
       [](Image& i) {
         // The block number at offset 4 of a CL entry says where the relocated folder lies; the
         // root there closes a loop.
         const size_t cl = i.Find(std::string("CL\x0C\x01", 4));
         i.SetBoth32(cl + 4, i.RootExtent());
       }},
      {"a relocated folder linked beyond the disc",
       [](Image& i) { i.SetBoth32(i.Find(std::string("CL\x0C\x01", 4)) + 4, 0xFFFFFFF0); }},
      {"a boot catalog beyond the disc",
       [](Image& i) {
         // The boot record is the descriptor at sector 17. Its catalog pointer at offset 71 is
         // little-endian only, hence no SetBoth32.
         const size_t at = 17 * kSector + 71;
         const uint32_t far = 0x7FFFFFF0;
         std::memcpy(i.bytes.data() + at, &far, 4);
       }},
      {"a folder named like a versioned file",
       [&](Image& i) {
         // "SUB" becomes "S;1": a folder's identifier has no version to cut.
         const size_t record = sub(i);
         i.bytes.replace(record + 33, 3, "S;1");
       },
       [](const auto& found) { EXPECT_TRUE(found.contains("S;1/XX")); }, 0},
      {"a record dated in month 13",
       [&](Image& i) {
         const size_t record = i.Record(subExtent(i), "XX.;1");
         // The recording date starts at offset 18 with the year, so 19 is the month. The expected
         // time is 86400, which is 1970-01-02 00:00 UTC.
         i.bytes[record + 19] = 13;
       },
       [](const auto& found) { EXPECT_EQ(found.at("SUB/XX").modification, 24 * 60 * 60); }, 0},
      {"a time stamp in its long form, east of Greenwich",
       [&](Image& i) {
         // RRIP 4.1.6: flag 0x80 makes every stamp the 17 bytes of a volume date; here the
         // modification alone, recorded at UTC+02:00 (eight 15-minute steps).
         const size_t record = i.Record(subExtent(i), "XX.;1");
         const size_t tf = i.bytes.find(std::string("TF\x1A\x01", 4), record);
         // The search may run on into a later record or find nothing; npos fails this comparison
         // too.
         ASSERT_LT(tf, record + static_cast<uint8_t>(i.bytes[record]));
         i.bytes[tf + 4] = static_cast<char>(0x82);
         // Five bytes of header and 17 of stamp use 22 of the entry's 26, so its length can stay.
         i.bytes.replace(tf + 5, 17, std::string("2001020304050600\x08", 17));
       },
       [](const auto& found) {
         EXPECT_EQ(found.at("sub/xx").modification, 981165906);  // 2001-02-03 02:05:06 UTC
       }},
      {"an image cut after its descriptors", [](Image& i) { i.bytes.resize(18 * kSector); }},
      {"an image cut inside its system area", [](Image& i) { i.bytes.resize(8 * kSector); }},
  };
  for (const auto& c : cases) ReadAllTrees(c);
}

}  // namespace
