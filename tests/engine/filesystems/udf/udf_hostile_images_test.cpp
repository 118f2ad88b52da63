// Volumes made to attack the UDF session reader, each a good genisoimage UDF bridge with one
// structure bent: reading ends in a KException, in no tree, or in a finite tree whose names are
// safe to use as path components, and a file of it reads to an end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../iso/awkward_tree.h"
#include "../session_trees.h"
#include "core/exception.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/udf/udf_session_reader.h"

namespace {

using namespace isotest;
using sessiontest::ListTree;
using sessiontest::OpenImage;

constexpr size_t kSector = 2048;

struct Volume {
  std::string bytes;

  uint16_t Le16(size_t at) const {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
  }
  uint32_t Le32(size_t at) const {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  void SetLe16(size_t at, uint16_t v) { std::memcpy(bytes.data() + at, &v, 2); }
  void SetLe32(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  // ECMA-167 3/7.2.3: a tag whose checksum holds, so that it is no accident of the data.
  bool TagAt(size_t at, uint16_t id) const {
    if (at + 16 > bytes.size() || Le16(at) != id) return false;
    uint8_t sum = 0;
    for (size_t i = 0; i < 16; ++i) {
      if (i != 4) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[at + i]));
    }
    return sum == static_cast<uint8_t>(bytes[at + 4]);
  }
  // The byte offset of the first descriptor of the kind at the start of a sector.
  size_t Descriptor(uint16_t id, size_t from = 0) const {
    for (size_t at = from; at + kSector <= bytes.size(); at += kSector) {
      if (TagAt(at, id)) return at;
    }
    ADD_FAILURE() << "no descriptor " << id;
    return 0;
  }
  // The file identifier descriptor that names `name` (8-bit OSTA, as genisoimage writes it).
  size_t Identifier(const std::string& name) const {
    const std::string id = std::string(1, '\x08') + name;
    for (size_t at = 0; at + 40 < bytes.size(); at += 4) {
      if (!TagAt(at, 257)) continue;
      const size_t use = Le16(at + 36);
      if (static_cast<uint8_t>(bytes[at + 19]) == id.size() &&
          bytes.compare(at + 38 + use, id.size(), id) == 0) {
        return at;
      }
    }
    ADD_FAILURE() << "no identifier " << name;
    return 0;
  }
  // Where the identifier's name begins, after its compression id.
  size_t NameOf(size_t identifier) const { return identifier + 38 + Le16(identifier + 36) + 1; }
  // The sector of the entry that the identifier names, relative to the partition.
  uint32_t EntryBlock(size_t identifier) const { return Le32(identifier + 24); }
};

class UDFHostileImages : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(*scratch_ / "tree/sub/inner");
    std::ofstream(*scratch_ / "tree/sub/xx") << "xx";
    std::ofstream(*scratch_ / "tree/sub/inner/big", std::ios::binary) << Bytes(40000, 4);
    Shell("genisoimage -quiet -udf -o '" + (*scratch_ / "good.iso").string() + "' '" +
          (*scratch_ / "tree").string() + "'");
    good_.bytes = ReadAll(*scratch_ / "good.iso");
    partitionStart_ = good_.Le32(good_.Descriptor(5) + 188);
  }

  void Read(const char* name, const std::function<void(Volume&)>& bend) {
    SCOPED_TRACE(name);
    Volume volume = good_;
    bend(volume);
    const fs::path path = *scratch_ / "bent.iso";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << volume.bytes;
    auto device = OpenImage(path);
    try {
      const auto root = FileSys::ReadUDFSessionTree(*device, -1);
      if (!root) return;
      for (const auto& [entryPath, entry] : ListTree(*root)) {
        if (entry.directory) continue;
        FileSys::DiscFileReader reader(*device, *entry.node->AsFile());
        std::vector<uint8_t> buffer(64 * 1024);
        // A file reads to an end: its extents, or the disc, end it.
        for (int i = 0; i < 64 && reader.Read(buffer.data(), 65536) > 0; ++i) {
        }
      }
    } catch (const KException& e) {
      EXPECT_NE(e.Code(), VX_OK);
    }
  }

  // The tree of a bent volume, or null.
  std::unique_ptr<FileSys::DirectoryImpl> ReadBent(const Volume& volume) {
    const fs::path path = *scratch_ / "bent-tree.iso";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << volume.bytes;
    auto device = OpenImage(path);
    return FileSys::ReadUDFSessionTree(*device, -1);
  }

  size_t Block(uint32_t block) const { return (partitionStart_ + size_t{block}) * kSector; }

  // One folder per test: ctest runs the tests of a suite side by side.
  const Scratch scratch_{std::string("udf-hostile-") +
                         testing::UnitTest::GetInstance()->current_test_info()->name()};
  Volume good_;
  uint32_t partitionStart_ = 0;
};

TEST_F(UDFHostileImages, EndInAnErrorNoTreeOrASafeTree) {
  Read("a sequence that points at itself", [](Volume& v) {
    for (const size_t anchor : {size_t{256} * kSector}) {
      for (const size_t field : {anchor + 16, anchor + 24}) {
        const size_t at = size_t{v.Le32(field + 4)} * kSector;
        v.SetLe16(at, 3);  // a volume descriptor pointer ...
        v.SetLe32(at + 20, 2048);
        v.SetLe32(at + 24, v.Le32(field + 4));  // ... to itself
      }
    }
  });
  Read("a sequence beyond the disc", [](Volume& v) {
    v.SetLe32(256 * kSector + 20, 0x7FFFFFF0);
    v.SetLe32(256 * kSector + 28, 0x7FFFFFF0);
  });
  Read("four billion partition maps",
       [](Volume& v) { v.SetLe32(v.Descriptor(6) + 268, 0xFFFFFFFF); });
  Read("a partition map table of 4 GiB",
       [](Volume& v) { v.SetLe32(v.Descriptor(6) + 264, 0xFFFFFFF0); });
  Read("a partition map of no length", [](Volume& v) { v.bytes[v.Descriptor(6) + 441] = 0; });
  Read("a map of a partition that is not there",
       [](Volume& v) { v.SetLe16(v.Descriptor(6) + 444, 9); });
  Read("a file set that goes on in itself", [&](Volume& v) {
    const size_t fsd = v.Descriptor(256);
    v.SetLe32(fsd + 448, 2048);
    v.SetLe32(fsd + 452, v.Le32(fsd + 12));
  });
  Read("an integrity sequence that goes on in itself", [](Volume& v) {
    const size_t lvid = v.Descriptor(9);
    v.SetLe32(lvid + 32, 2048);
    v.SetLe32(lvid + 36, static_cast<uint32_t>(lvid / kSector));
  });
  Read("a folder that holds its parent", [&](Volume& v) {
    const size_t inner = v.Identifier("inner");
    v.SetLe32(inner + 24, v.Le32(v.Descriptor(256) + 404));
  });
  Read("a folder that holds itself", [&](Volume& v) {
    const size_t inner = v.Identifier("inner");
    v.SetLe32(inner + 24, v.EntryBlock(v.Identifier("sub")));
  });
  Read("an identifier of a partition that is not there",
       [&](Volume& v) { v.SetLe16(v.Identifier("xx") + 28, 7); });
  Read("an identifier longer than its folder",
       [&](Volume& v) { v.bytes[v.Identifier("xx") + 19] = static_cast<char>(255); });
  Read("names that would leave the folder", [&](Volume& v) {
    v.bytes.replace(v.NameOf(v.Identifier("xx")), 2, "..");
    v.bytes.replace(v.NameOf(v.Identifier("inner")), 5, std::string("a/\\\0b", 5));
  });
  Read("an entry whose descriptors run past its block",
       [&](Volume& v) { v.SetLe32(Block(v.EntryBlock(v.Identifier("big"))) + 172, 0xFFFFFF00); });
  Read("an entry of 2^63 bytes", [&](Volume& v) {
    const size_t entry = Block(v.EntryBlock(v.Identifier("big")));
    v.SetLe32(entry + 56, 0xFFFFFFFF);
    v.SetLe32(entry + 60, 0x7FFFFFFF);
  });
  Read("a folder of 2^63 bytes", [&](Volume& v) {
    const size_t entry = Block(v.EntryBlock(v.Identifier("sub")));
    v.SetLe32(entry + 56, 0xFFFFFFFF);
    v.SetLe32(entry + 60, 0x7FFFFFFF);
  });
  Read("an extent beyond its partition", [&](Volume& v) {
    const size_t entry = Block(v.EntryBlock(v.Identifier("big")));
    v.SetLe32(entry + 176 + v.Le32(entry + 168) + 4, 0x7FFFFFF0);
  });
  Read("allocation descriptors that go on in themselves", [&](Volume& v) {
    // The file's data block becomes an allocation extent descriptor whose only descriptor
    // continues in that same block.
    const size_t entry = Block(v.EntryBlock(v.Identifier("big")));
    const size_t ad = entry + 176 + v.Le32(entry + 168);
    const uint32_t data = v.Le32(ad + 4);
    v.SetLe32(ad, 2048 | 0xC0000000u);
    const size_t aed = Block(data);
    std::memset(v.bytes.data() + aed, 0, kSector);
    v.SetLe16(aed, 258);
    v.SetLe16(aed + 2, 2);
    v.SetLe32(aed + 12, data);
    v.SetLe32(aed + 20, 8);
    uint8_t sum = 0;
    for (size_t i = 0; i < 16; ++i) {
      if (i != 4) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(v.bytes[aed + i]));
    }
    v.bytes[aed + 4] = static_cast<char>(sum);
    v.SetLe32(aed + 24, 2048 | 0xC0000000u);
    v.SetLe32(aed + 28, data);
  });
  Read("a volume cut after its anchor", [](Volume& v) { v.bytes.resize(257 * kSector); });
  Read("a volume cut inside its descriptors", [](Volume& v) { v.bytes.resize(20 * kSector); });
}

// What the bent names become, read through the whole chain.
TEST_F(UDFHostileImages, NamesFromTheDiscAreSafe) {
  Volume volume = good_;
  volume.bytes.replace(volume.NameOf(volume.Identifier("xx")), 2, "..");
  volume.bytes.replace(volume.NameOf(volume.Identifier("inner")), 5, std::string("a/\\\0b", 5));
  const auto root = ReadBent(volume);
  ASSERT_TRUE(root);
  const auto found = ListTree(*root);
  EXPECT_TRUE(found.contains("sub/_"));
  EXPECT_TRUE(found.contains("sub/a___b/big"));
}

// ECMA-167 3/10.8: an unallocated space descriptor of many extents runs on into the next
// sector, which is no descriptor of its own; the terminating descriptor follows it.
TEST_F(UDFHostileImages, AnUnallocatedSpaceDescriptorSpansSectors) {
  Volume volume = good_;
  for (const size_t field : {size_t{256} * kSector + 20, size_t{256} * kSector + 28}) {
    const size_t sequence = size_t{volume.Le32(field)} * kSector;
    const size_t unallocated = volume.Descriptor(7, sequence);
    const size_t terminating = unallocated + kSector;
    ASSERT_TRUE(volume.TagAt(terminating, 8));
    volume.bytes.replace(terminating + kSector, kSector, volume.bytes, terminating, kSector);
    constexpr uint32_t kExtents = 260;  // 24 + 260 * 8 bytes: 56 into the next sector
    volume.SetLe32(unallocated + 20, kExtents);
    for (uint32_t i = 0; i < kExtents; ++i) {
      volume.SetLe32(unallocated + 24 + i * 8, 0x01010101);
      volume.SetLe32(unallocated + 28 + i * 8, 0x01010101);
    }
  }
  const auto root = ReadBent(volume);
  ASSERT_TRUE(root);
  EXPECT_TRUE(ListTree(*root).contains("sub/inner/big"));
}

// Identifiers that name nothing to list: a deleted file, the parent, an entry of no length.
TEST_F(UDFHostileImages, IdentifiersThatNameNoNodeAreSkipped) {
  const struct {
    const char* name;
    std::function<void(Volume&, size_t)> bend;
  } cases[] = {
      {"deleted", [](Volume& v, size_t fid) { v.bytes[fid + 18] |= 0x04; }},
      {"parent", [](Volume& v, size_t fid) { v.bytes[fid + 18] |= 0x08; }},
      {"no entry", [](Volume& v, size_t fid) { v.SetLe32(fid + 20, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Volume volume = good_;
    c.bend(volume, volume.Identifier("xx"));
    const auto root = ReadBent(volume);
    ASSERT_TRUE(root);
    const auto found = ListTree(*root);
    EXPECT_FALSE(found.contains("sub/xx"));
    EXPECT_TRUE(found.contains("sub/inner/big"));
    EXPECT_EQ(found.size(), 3u);
  }
}

}  // namespace

namespace {

// Where a volume keeps copies, a damaged original is read from its copy.
TEST_F(UDFHostileImages, DamagedStructuresAreReadFromTheirCopies) {
  const auto readable = [&](Volume& volume, const char* what) {
    SCOPED_TRACE(what);
    const auto root = ReadBent(volume);
    EXPECT_TRUE(root);
    if (root) {
      EXPECT_TRUE(ListTree(*root).contains("sub/inner/big"));
    }
  };
  {
    // The anchor at sector 256 alone.
    Volume volume = good_;
    const size_t last = volume.bytes.size() / kSector - 1;
    for (const size_t s : {last, last - 256}) {
      if (s != 256) std::memset(volume.bytes.data() + s * kSector, 0, kSector);
    }
    readable(volume, "one anchor");
  }
  {
    // The main sequence gone: the reserve sequence holds the same descriptors.
    Volume volume = good_;
    const size_t main = size_t{volume.Le32(256 * kSector + 20)} * kSector;
    const size_t length = volume.Le32(256 * kSector + 16);
    ASSERT_NE(volume.Le32(256 * kSector + 28), volume.Le32(256 * kSector + 20));
    std::memset(volume.bytes.data() + main, 0, length);
    readable(volume, "the reserve sequence");
  }
  {
    // The main sequence's logical volume descriptor does not read: the sequence ends without
    // it, and the reserve sequence is used.
    const fs::path path = *scratch_ / "unreadable.iso";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good_.bytes;
    const size_t main = size_t{good_.Le32(256 * kSector + 20)} * kSector;
    const auto logical = static_cast<uint32_t>(good_.Descriptor(6, main) / kSector);
    ASSERT_LT(logical, good_.Le32(256 * kSector + 28));
    sessiontest::DamagedImage device(path, {logical});
    const auto root = FileSys::ReadUDFSessionTree(device, -1);
    ASSERT_TRUE(root);
    EXPECT_TRUE(ListTree(*root).contains("sub/inner/big"));
  }
}

}  // namespace
