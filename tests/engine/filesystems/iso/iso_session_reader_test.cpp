// The ISO session reader on images that we lay out and on images that genisoimage and xorriso
// made: every tree finds the names, sizes, times and bytes that were written, one image after
// another in one process; damaged and hostile images end in an error or in a tree whose names
// are safe to use as paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../session_trees.h"
#include "awkward_tree.h"
#include "core/exception.h"
#include "devices/image_reader.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/iso9660.h"
#include "filesystems/iso/iso_session_reader.h"
#include "iso_image.h"

namespace {

using namespace isotest;
using FileSys::ISOLib::ISOSessionInfoAttr;
using FileSys::ISOLib::ISOSessionReader;
using sessiontest::Found;
using sessiontest::ListTree;
using sessiontest::OpenImage;

// Our own names as the reader must give them back: the identifier without its version and
// without the dot of an empty extension.
std::string Shown(KWideString name) {
  if (const int semicolon = name.ReverseFind(u';'); semicolon >= 0) name.Truncate(semicolon);
  if (name.EndsWith(u".")) name.Truncate(name.GetLength() - 1);
  return name.GetUTF8();
}

void Expect(const FileSys::Directory& dir, const std::string& prefix,
            const std::function<KWideString(const FileSys::FSObject&)>& nameOf,
            std::map<std::string, std::string>& out) {
  for (const auto& child : dir.Children()) {
    const std::string path = prefix + Shown(nameOf(*child));
    if (const auto* file = child->AsFile()) {
      out[path] = file->GetSourcePath().GetHost();
    } else {
      out[path] = "";
      Expect(*child->AsDirectory(), path + "/", nameOf, out);
    }
  }
}

TEST(ISOSessionReader, ReadsBackEachTreeOfOurLayout) {
  const ScopedZone zone(kZone);
  const Scratch scratch("reader-ours");
  MakeAwkwardTree(scratch / "tree");
  auto root = TreeOf(scratch / "tree");
  ISOBuildOptions options;
  options.volumeLabel = u"Awkward \u00E9";
  options.info.isoLevel = 2;
  options.info.publisherIdentifier = u"The publisher";
  options.joliet = true;
  options.rockRidge = true;
  const fs::path image = scratch / "image.iso";
  WriteImage(*root, options, image);
  auto device = OpenImage(image);

  ISOSessionReader reader(*device, -1);
  EXPECT_EQ(reader.GetStartSector(), 0u);
  const struct {
    const char* tree;
    std::function<std::unique_ptr<FileSys::DirectoryImpl>()> read;
    std::function<KWideString(const FileSys::FSObject&)> name;
  } cases[] = {
      {"ISO 9660", [&] { return reader.ReadISO9660Tree(); }, GetISOName},
      {"Joliet", [&] { return reader.ReadJolietTree(); }, GetJolietName},
      {"Rock Ridge", [&] { return reader.ReadRockRidgeTree(); }, GetRockRidgeName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tree);
    const auto tree = c.read();
    ASSERT_TRUE(tree);
    std::map<std::string, std::string> expected;
    Expect(*root, "", c.name, expected);
    const auto found = ListTree(*tree);
    std::set<std::string> seen;
    for (const auto& [path, entry] : found) {
      seen.insert(path);
      const auto it = expected.find(path);
      if (it == expected.end()) {
        ADD_FAILURE() << "unexpected " << path;
        continue;
      }
      if (it->second.empty()) {
        EXPECT_TRUE(entry.directory) << path;
        continue;
      }
      EXPECT_EQ(entry.bytes(*device), ReadAll(it->second)) << path;
      const auto status = platform::files::GetStatus(it->second);
      EXPECT_EQ(entry.modification, status->modificationTime) << path;
    }
    for (const auto& [path, source] : expected) EXPECT_TRUE(seen.contains(path)) << path;

    const auto* info =
        dynamic_cast<const ISOSessionInfoAttr*>(tree->GetAttribute(ISOSessionInfoAttr::kKey));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->descriptorSector, std::string(c.tree) == "Joliet" ? 17u : 16u);
    EXPECT_EQ(info->info.publisherIdentifier,
              std::string(c.tree) == "Joliet" ? u"The publisher" : u"THE PUBLISHER");
    if (std::string(c.tree) == "Joliet") {
      EXPECT_EQ(info->volumeIdentifier, u"Awkward \u00E9");
    }
    // An unset expiration date.
    EXPECT_EQ(info->info.expirationDate.Year, 71);
    EXPECT_EQ(info->info.expirationDate.Month, 1);
  }
  EXPECT_FALSE(reader.ReadBootTree());
}

TEST(ISOSessionReader, RefusesATrackTheDiscDoesNotHave) {
  const Scratch scratch("reader-tracks");
  std::ofstream(scratch / "a.txt") << "a";
  Shell("genisoimage -quiet -o '" + (scratch / "image.iso").string() + "' '" +
        (scratch / "a.txt").string() + "'");
  auto device = OpenImage(scratch / "image.iso");
  for (const int32_t track : {0, 2, -2}) {
    try {
      ISOSessionReader reader(*device, track);
      ADD_FAILURE() << track;
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_INVALID_SESSION) << track;
    }
  }
  ISOSessionReader reader(*device, 1);
  const auto tree = reader.ReadISO9660Tree();
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->FindFile(u"A.TXT"));
  EXPECT_FALSE(reader.ReadJolietTree());
  EXPECT_FALSE(reader.ReadRockRidgeTree());
}

// genisoimage relocates folders nested deeper than eight levels; xorriso keeps them in place.
// Both trees of each image are checked against the host folder.
TEST(ISOSessionReader, ReadsImagesThatOthersMade) {
  const Scratch scratch("reader-others");
  MakeAwkwardTree(scratch / "tree");
  // genisoimage has no Joliet name for a character beyond UCS-2, and cuts long names to the
  // same one.
  fs::remove(scratch / "tree/\xF0\x9F\x98\x80 smile.txt");
  fs::remove(scratch / "tree" / (std::string(150, 'L') + ".data"));
  fs::create_directories(scratch / "tree/v;2");
  std::ofstream(scratch / "tree/v;2/x") << "x";
  fs::create_directories(scratch / "tree/a/b/c/d/e/f/g/h/i/j/k");
  std::ofstream(scratch / "tree/a/b/c/d/e/f/g/h/i/j/k/nine deep.txt") << "nine";
  // A name of 255 bytes is recorded in two NM entries, the second in a continuation area.
  std::ofstream(scratch / "tree" / (std::string(250, 'N') + ".long")) << "long";
  fs::create_directories(scratch / "boot");
  std::ofstream(scratch / "boot/boot.img", std::ios::binary) << Bytes(2048, 9);
  const std::string tree = "'" + (scratch / "tree").string() + "'";
  const struct {
    const char* name;
    std::string command;
  } makers[] = {
      {"genisoimage", "genisoimage -quiet -R -J -joliet-long -input-charset utf-8 -o "},
      {"xorriso", "xorriso -as mkisofs -quiet -R -J -joliet-long -o "},
  };
  for (const auto& maker : makers) {
    SCOPED_TRACE(maker.name);
    const fs::path image = scratch / (std::string(maker.name) + ".iso");
    Shell(maker.command + "'" + image.string() + "' " + tree);
    auto device = OpenImage(image);
    ISOSessionReader reader(*device, -1);

    const auto rr = reader.ReadRockRidgeTree();
    ASSERT_TRUE(rr);
    const auto found = ListTree(*rr);
    std::set<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(scratch / "tree")) {
      // A backslash cannot stand in a name, and the tree ignores case: of two names that
      // differ only there, one gets the prefix "New_".
      std::string path = fs::relative(entry.path(), scratch / "tree").string();
      std::replace(path.begin(), path.end(), '\\', '_');
      auto it = found.find(path);
      if (it == found.end()) {
        const size_t slash = path.rfind('/') + 1;
        it = found.find(path.substr(0, slash) + "New_" + path.substr(slash));
      }
      if (it == found.end()) {
        ADD_FAILURE() << "missing " << path;
        continue;
      }
      seen.insert(it->first);
      EXPECT_EQ(it->second.directory, entry.is_directory()) << path;
      if (entry.is_directory()) continue;
      EXPECT_EQ(it->second.bytes(*device), ReadAll(entry.path())) << path;
      const auto status = platform::files::GetStatus(entry.path().string());
      EXPECT_EQ(it->second.modification, status->modificationTime) << path;
    }
    // Only the folder that holds the relocated folders is more.
    for (const auto& [path, entry] : found) {
      if (!seen.contains(path)) {
        EXPECT_NE(path.find("rr_moved"), std::string::npos) << path;
      }
    }

    // The Joliet and ISO 9660 trees name the same files at the same places.
    std::map<int32_t, int64_t> extents;
    for (const auto& [path, entry] : found) {
      if (!entry.directory && entry.size > 0) extents[entry.address] = entry.size;
    }
    for (const auto& other : {reader.ReadJolietTree(), reader.ReadISO9660Tree()}) {
      ASSERT_TRUE(other);
      size_t files = 0;
      for (const auto& [path, entry] : ListTree(*other)) {
        if (entry.directory || entry.size == 0) continue;
        ++files;
        EXPECT_EQ(extents[entry.address], entry.size) << path;
      }
      EXPECT_EQ(files, extents.size());
    }
    const auto joliet = ListTree(*reader.ReadJolietTree());
    EXPECT_TRUE(joliet.contains("caf\xC3\xA9.txt"));
    EXPECT_TRUE(joliet.contains("readme.txt.bak"));
    // Both write a ";" as "_" in Joliet names.
    EXPECT_TRUE(joliet.contains("semi_colon.txt"));
    EXPECT_TRUE(joliet.contains("v_2/x"));
    EXPECT_TRUE(joliet.contains("many/entry 299 with a longer name.txt"));
  }
}

// ECMA-119 lets the extents of one file lie apart: a file of two records whose first extent
// ends inside its sector reads its bytes from both.
TEST(ISOSessionReader, JoinsTheExtentsOfAFileWhereverTheyLie) {
  const Scratch scratch("reader-extents");
  fs::create_directories(scratch / "tree");
  std::ofstream(scratch / "tree/a") << Bytes(100, 1);
  std::ofstream(scratch / "tree/b") << Bytes(3000, 2);
  const fs::path image = scratch / "image.iso";
  Shell("genisoimage -quiet -o '" + image.string() + "' '" + (scratch / "tree").string() + "'");
  std::string bytes = ReadAll(image);
  // The root's records: ".", "..", "A.;1", "B.;1". A continues in B's extent, under A's name.
  uint32_t root = 0;
  std::memcpy(&root, bytes.data() + 16 * 2048 + 158, 4);
  const size_t dir = size_t{root} * 2048;
  size_t at = dir;
  at += static_cast<uint8_t>(bytes[at]);
  at += static_cast<uint8_t>(bytes[at]);
  ASSERT_EQ(bytes.substr(at + 33, 4), "A.;1");
  bytes[at + 25] = static_cast<char>(bytes[at + 25] | 0x80);
  at += static_cast<uint8_t>(bytes[at]);
  ASSERT_EQ(bytes.substr(at + 33, 4), "B.;1");
  bytes[at + 33] = 'A';
  const fs::path bent = scratch / "bent.iso";
  std::ofstream(bent, std::ios::binary) << bytes;

  auto device = OpenImage(bent);
  ISOSessionReader reader(*device, -1);
  const auto tree = reader.ReadISO9660Tree();
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->GetSize(), 1);
  const auto* file = tree->FindFile(u"A");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetSize(), 3100);
  FileSys::DiscFileReader read(*device, *file);
  std::string got(4000, '\0');
  got.resize(static_cast<size_t>(
      read.Read(reinterpret_cast<uint8_t*>(got.data()), static_cast<uint32_t>(got.size()))));
  EXPECT_EQ(got, Bytes(100, 1) + Bytes(3000, 2));
}

// System Use bytes are Rock Ridge entries only where the root's "." record says so, with its SP
// entry or, without one, with an ER entry.
TEST(ISOSessionReader, ReadsRockRidgeOnlyWhereTheVolumeNamesIt) {
  const Scratch scratch("reader-rock-ridge");
  fs::create_directories(scratch / "tree");
  std::ofstream(scratch / "tree/Mixed Case.txt") << "m";
  const fs::path image = scratch / "image.iso";
  Shell("genisoimage -quiet -R -o '" + image.string() + "' '" + (scratch / "tree").string() + "'");
  const std::string good = ReadAll(image);
  const size_t sp = good.find(std::string("SP\x07\x01\xBE\xEF", 6));
  const size_t er = good.find("RRIP_1991A");
  ASSERT_NE(sp, std::string::npos);
  ASSERT_NE(er, std::string::npos);
  ASSERT_EQ(good.substr(er - 8, 2), "ER");
  const struct {
    const char* name;
    std::vector<size_t> renamed;
    bool rockRidge;
  } cases[] = {
      {"SP and ER", {}, true},
      {"ER alone", {sp}, true},
      {"neither", {sp, er - 8}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = good;
    for (const size_t at : c.renamed) bytes.replace(at, 2, "XX");
    const fs::path bent = scratch / "bent.iso";
    std::ofstream(bent, std::ios::binary | std::ios::trunc) << bytes;
    auto device = OpenImage(bent);
    ISOSessionReader reader(*device, -1);
    const auto tree = reader.ReadRockRidgeTree();
    EXPECT_EQ(bool(tree), c.rockRidge);
    if (tree) {
      EXPECT_TRUE(tree->FindFile(u"Mixed Case.txt"));
    }
    EXPECT_TRUE(reader.ReadISO9660Tree()->FindFile(u"MIXED_CA.TXT"));
  }
}

// A supplementary descriptor is Joliet's only when its escape sequences say so: the enhanced
// descriptor of ISO 9660:1999 has the same type, and genisoimage writes it first.
TEST(ISOSessionReader, ReadsJolietOnlyFromItsOwnDescriptor) {
  const Scratch scratch("reader-joliet");
  fs::create_directories(scratch / "tree");
  std::ofstream(scratch / "tree/A Longer name.text") << "j";
  for (const bool joliet : {false, true}) {
    SCOPED_TRACE(joliet);
    const fs::path image = scratch / "image.iso";
    Shell("genisoimage -quiet -iso-level 4 " + std::string(joliet ? "-J " : "") + "-o '" +
          image.string() + "' '" + (scratch / "tree").string() + "'");
    auto device = OpenImage(image);
    ISOSessionReader reader(*device, -1);
    const auto tree = reader.ReadJolietTree();
    ASSERT_EQ(bool(tree), joliet);
    if (!tree) continue;
    EXPECT_EQ(ListTree(*tree).size(), 1u);
    EXPECT_TRUE(tree->FindFile(u"A Longer name.text"));
    const auto* info =
        dynamic_cast<const ISOSessionInfoAttr*>(tree->GetAttribute(ISOSessionInfoAttr::kKey));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->descriptorSector, 18u);

    // A volume that calls itself empty has no tree, whatever descriptors follow.
    std::string bytes = ReadAll(image);
    bytes.replace(16 * 2048 + 8, 11, "EMPTY MEDIA");
    const fs::path empty = scratch / "empty.iso";
    std::ofstream(empty, std::ios::binary | std::ios::trunc) << bytes;
    auto emptyDevice = OpenImage(empty);
    ISOSessionReader emptyReader(*emptyDevice, -1);
    EXPECT_FALSE(emptyReader.ReadISO9660Tree());
    EXPECT_FALSE(emptyReader.ReadJolietTree());
  }
}

// A folder whose sectors do not read (a plain one, or a relocated one whose child link names
// its first sector) stays in the tree, marked as unreadable, with what of it did read; the
// rest of the tree reads as it is. A root of which nothing reads fails the tree.
TEST(ISOSessionReader, AFolderThatDoesNotReadIsMarkedAndTheRestReads) {
  const Scratch scratch("reader-damaged-folder");
  // genisoimage moves the folder of the eighth level below rr_moved and links it from its
  // place.
  fs::create_directories(scratch / "tree/a/b/c/d/e/f/g/h");
  std::ofstream(scratch / "tree/a/b/c/d/e/f/g/h/deep.txt") << "deep";
  fs::create_directories(scratch / "tree/lost");
  std::ofstream(scratch / "tree/lost/gone.txt") << "gone";
  std::ofstream(scratch / "tree/kept.txt") << "kept";
  const fs::path image = scratch / "image.iso";
  Shell("genisoimage -quiet -R -o '" + image.string() + "' '" + (scratch / "tree").string() + "'");
  std::map<std::string, uint32_t> folderSector;
  uint32_t rootSector = 0;
  {
    auto device = OpenImage(image);
    ISOSessionReader reader(*device, -1);
    const auto tree = reader.ReadRockRidgeTree();
    ASSERT_TRUE(tree);
    const auto found = ListTree(*tree);
    ASSERT_TRUE(found.contains("a/b/c/d/e/f/g/h/deep.txt"));
    ASSERT_TRUE(found.contains("rr_moved"));
    for (const char* folder : {"a/b/c/d/e/f/g/h", "lost"}) {
      const auto* alloc = dynamic_cast<const FileSys::DirectoryAllocAttr*>(
          found.at(folder).node->GetAttribute(FileSys::DirectoryAllocAttr::kKey));
      ASSERT_TRUE(alloc) << folder;
      folderSector[folder] = static_cast<uint32_t>(alloc->startSector);
    }
    const auto* info =
        dynamic_cast<const ISOSessionInfoAttr*>(tree->GetAttribute(ISOSessionInfoAttr::kKey));
    ASSERT_TRUE(info);
    rootSector = info->rootExtent;
  }
  for (const auto& [folder, sector] : folderSector) {
    SCOPED_TRACE(folder);
    sessiontest::DamagedImage device(image, {sector});
    ISOSessionReader reader(device, -1);
    const auto tree = reader.ReadRockRidgeTree();
    ASSERT_TRUE(tree);
    const auto found = ListTree(*tree);
    ASSERT_TRUE(found.contains(folder));
    const auto& damaged = *found.at(folder).node;
    ASSERT_TRUE(damaged.AsDirectory());
    EXPECT_TRUE(damaged.AsDirectory()->Children().empty());
    EXPECT_TRUE(FileSys::HasUnreadableEntry(damaged));
    EXPECT_FALSE(FileSys::HasUnreadableEntry(*tree));
    ASSERT_TRUE(found.contains("kept.txt"));
    EXPECT_EQ(found.at("kept.txt").bytes(device), "kept");
    EXPECT_FALSE(FileSys::HasUnreadableEntry(*found.at("kept.txt").node));
    const std::string other = folder == "lost" ? "a/b/c/d/e/f/g/h/deep.txt" : "lost/gone.txt";
    EXPECT_TRUE(found.contains(other));
  }
  for (const auto read :
       {&ISOSessionReader::ReadISO9660Tree, &ISOSessionReader::ReadRockRidgeTree}) {
    sessiontest::DamagedImage device(image, {rootSector});
    ISOSessionReader reader(device, -1);
    try {
      const auto tree = (reader.*read)();
      ADD_FAILURE() << "a tree of " << (tree ? ListTree(*tree).size() : 0) << " entries";
    } catch (const KException& e) {
      EXPECT_NE(e.Code(), VX_OK);
    }
  }
}

// genisoimage's image of a root that holds the folder "lost" (with gone.txt) and kept.txt, and
// where LOST's record lies in the root's directory.
struct LostAndKept {
  std::string bytes;
  size_t root = 0;  // the primary volume descriptor's root record
  size_t lost = 0;
};

LostAndKept MakeLostAndKept(const Scratch& scratch, const std::string& options) {
  fs::create_directories(scratch / "tree/lost");
  std::ofstream(scratch / "tree/lost/gone.txt") << "gone";
  std::ofstream(scratch / "tree/kept.txt") << "kept";
  const fs::path image = scratch / "image.iso";
  Shell("genisoimage -quiet " + options + " -o '" + image.string() + "' '" +
        (scratch / "tree").string() + "'");
  LostAndKept made{ReadAll(image), 16 * 2048 + 156};
  uint32_t rootSector = 0;
  std::memcpy(&rootSector, made.bytes.data() + made.root + 2, 4);
  const size_t root = size_t{rootSector} * 2048;
  size_t& at = made.lost;
  for (at = root; at < root + 2048 && made.bytes[at] != 0;) {
    if (made.bytes.compare(at + 33, 4, "LOST") == 0) break;
    at += static_cast<uint8_t>(made.bytes[at]);
  }
  EXPECT_EQ(made.bytes.compare(at + 33, 4, "LOST"), 0);
  return made;
}

// The image bent, as a file beside it.
fs::path WriteBent(const Scratch& scratch, const std::string& bytes) {
  const fs::path bent = scratch / "bent.iso";
  std::ofstream(bent, std::ios::binary | std::ios::trunc) << bytes;
  return bent;
}

// A number recorded in both byte orders (ECMA-119 7.3.3).
void SetBoth32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>(value >> (8 * i));
    bytes[at + 7 - i] = static_cast<char>(value >> (8 * i));
  }
}

// A folder whose record in its parent points outside the volume is damaged, not the session:
// it stays, marked as unreadable, and the rest of the tree reads.
TEST(ISOSessionReader, AFolderRecordOutsideTheVolumeIsMarkedAndTheRestReads) {
  const Scratch scratch("reader-folder-outside");
  LostAndKept image = MakeLostAndKept(scratch, "-R");
  // The record of LOST in the root's directory gets an extent far past the volume's end.
  SetBoth32(image.bytes, image.lost + 2, 0x7FFFFFF0);
  auto device = OpenImage(WriteBent(scratch, image.bytes));
  for (const auto read :
       {&ISOSessionReader::ReadISO9660Tree, &ISOSessionReader::ReadRockRidgeTree}) {
    ISOSessionReader reader(*device, -1);
    const auto tree = (reader.*read)();
    ASSERT_TRUE(tree);
    const auto found = ListTree(*tree);
    const std::string lost = found.contains("lost") ? "lost" : "LOST";
    ASSERT_TRUE(found.contains(lost));
    EXPECT_TRUE(FileSys::HasUnreadableEntry(*found.at(lost).node));
    EXPECT_TRUE(found.at(lost).node->AsDirectory()->Children().empty());
    const std::string kept = found.contains("kept.txt") ? "kept.txt" : "KEPT.TXT";
    ASSERT_TRUE(found.contains(kept));
    EXPECT_EQ(found.at(kept).bytes(*device), "kept");
  }
}

// A folder whose record claims far more sectors than the track holds (in a volume that claims
// as much) is read as far as the track goes: its first sector lists what it holds, the rest is
// lost as unreadable, and the drive is not asked for every sector beyond the disc.
TEST(ISOSessionReader, AFolderLongerThanTheTrackIsReadAsFarAsTheTrack) {
  const Scratch scratch("reader-folder-past-track");
  const LostAndKept image = MakeLostAndKept(scratch, "");
  const size_t pvd = 16 * 2048;
  uint32_t rootSector = 0;
  std::memcpy(&rootSector, image.bytes.data() + image.root + 2, 4);

  // Counts the sectors the reader asks for.
  class CountingImage final : public DrvLib::VDImageDevice {
   public:
    using VDImageDevice::VDImageDevice;
    bool Read10(int32_t lba, uint16_t count, DrvLib::DataBuffer buffer) override {
      asked += count;
      return VDImageDevice::Read10(lba, count, buffer);
    }
    uint64_t asked = 0;
  };
  struct Bend {
    const char* name;
    std::vector<size_t> lengths;  // the data length fields set to 2 GiB less a sector
    std::string damaged;          // the folder marked as unreadable ("" the root)
    std::string listed;           // a node its first sector lists
  };
  const Bend bends[] = {
      {"the root", {image.root + 10, size_t{rootSector} * 2048 + 10}, "", "LOST"},
      {"a folder", {image.lost + 10}, "LOST", "LOST/GONE.TXT"},
  };
  for (const Bend& bend : bends) {
    SCOPED_TRACE(bend.name);
    std::string bytes = image.bytes;
    SetBoth32(bytes, pvd + 80, 0xFFFFFFF0);
    for (const size_t at : bend.lengths) SetBoth32(bytes, at, 0x7FFFF800);
    CountingImage device(KWideString::FromHost(WriteBent(scratch, bytes).string()), false);
    ISOSessionReader reader(device, -1);
    const auto tree = reader.ReadISO9660Tree();
    ASSERT_TRUE(tree);
    const auto found = ListTree(*tree);
    EXPECT_TRUE(found.contains(bend.listed));
    ASSERT_TRUE(bend.damaged.empty() || found.contains(bend.damaged));
    const FileSys::FSObject& damaged = bend.damaged.empty() ? *tree : *found.at(bend.damaged).node;
    EXPECT_TRUE(FileSys::HasUnreadableEntry(damaged));
    ASSERT_TRUE(found.contains("KEPT.TXT"));
    EXPECT_EQ(found.at("KEPT.TXT").bytes(device), "kept");
    // The image holds a few dozen sectors; the folder claims a million.
    EXPECT_LT(device.asked, 1000u);
  }
}

// No two folders share a sector: one whose sectors were listed as another's shows as unreadable
// rather than listing their records again, so that folders laid over one another cannot make
// the tree grow as the square of what the disc holds.
TEST(ISOSessionReader, ASectorListsItsRecordsInOneFolderOnly) {
  const Scratch scratch("reader-folders-overlap");
  LostAndKept image = MakeLostAndKept(scratch, "");
  uint32_t rootSector = 0;
  uint32_t lostSector = 0;
  std::memcpy(&rootSector, image.bytes.data() + image.root + 2, 4);
  std::memcpy(&lostSector, image.bytes.data() + image.lost + 2, 4);
  ASSERT_EQ(lostSector, rootSector + 1);
  // The root claims LOST's sector as its second.
  for (const size_t at : {image.root + 10, size_t{rootSector} * 2048 + 10}) {
    SetBoth32(image.bytes, at, 2 * 2048);
  }
  auto device = OpenImage(WriteBent(scratch, image.bytes));
  ISOSessionReader reader(*device, -1);
  const auto tree = reader.ReadISO9660Tree();
  ASSERT_TRUE(tree);
  const auto found = ListTree(*tree);
  ASSERT_TRUE(found.contains("LOST"));
  EXPECT_TRUE(FileSys::HasUnreadableEntry(*found.at("LOST").node));
  EXPECT_FALSE(found.contains("LOST/GONE.TXT"));
  EXPECT_TRUE(found.contains("GONE.TXT"));
  ASSERT_TRUE(found.contains("KEPT.TXT"));
  EXPECT_EQ(found.at("KEPT.TXT").bytes(*device), "kept");
}

TEST(ISOSessionReader, ReadsTheBootEntries) {
  const Scratch scratch("reader-boot");
  fs::create_directories(scratch / "tree");
  std::ofstream(scratch / "tree/boot.img", std::ios::binary) << Bytes(4096, 3);
  const fs::path image = scratch / "boot.iso";
  Shell("genisoimage -quiet -no-emul-boot -boot-load-size 8 -b boot.img -c boot.cat -o '" +
        image.string() + "' '" + (scratch / "tree").string() + "'");
  auto device = OpenImage(image);
  ISOSessionReader reader(*device, -1);
  const auto boot = reader.ReadBootTree();
  ASSERT_TRUE(boot);
  const auto* attr = dynamic_cast<const FileSys::ISOLib::BootSessionInfoAttr*>(
      boot->GetAttribute(FileSys::ISOLib::BootSessionInfoAttr::kKey));
  ASSERT_TRUE(attr);
  EXPECT_EQ(attr->descriptorSector, 17u);
  EXPECT_EQ(+attr->entry.BootIndicator, 1);
  EXPECT_EQ(+attr->entry.Emulation, VX_BOOT_EMULATION_NONE);
  EXPECT_EQ(+attr->entry.SectorCount, 8);
  EXPECT_EQ(+attr->entry.LoadSegment, 0);  // El Torito's "the traditional segment"
  const auto* catalog = boot->FindFile(u"BootCatalog.cat");
  const auto* loaded = boot->FindFile(u"BootImage.img");
  ASSERT_TRUE(catalog && loaded);
  EXPECT_EQ(catalog->GetSize(), 2048);
  // Eight virtual sectors of 512 bytes: the first 4096 bytes of the image file.
  const auto tree = ListTree(*boot);
  EXPECT_EQ(tree.at("BootImage.img").bytes(*device), Bytes(4096, 3));
  const auto iso = ListTree(*reader.ReadISO9660Tree());
  EXPECT_EQ(iso.at("BOOT.IMG").address, loaded->GetAddress());
  EXPECT_EQ(iso.at("BOOT.CAT").address, catalog->GetAddress());
}

}  // namespace
