// The UDF session reader on volumes that others made: genisoimage's UDF bridge with a tree
// of files read back name by name and byte by byte through the disc file reader, and mkudffs
// volumes of every revision and partition kind it makes, one after another in one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../iso/awkward_tree.h"
#include "../session_trees.h"
#include "core/exception.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/iso_session_reader.h"
#include "filesystems/udf/udf_session_reader.h"
#include "udf_image.h"

namespace {

using namespace isotest;
using FileSys::ReadUDFSessionTree;
using FileSys::UDFLib::UDFSessionInfo;
using sessiontest::ListTree;
using sessiontest::OpenImage;

// Reads in 32 KiB pieces until the reader gives no more, so a longer file also tests that reading
// goes on across calls: 300000 bytes need at least ten reads with data and one that returns 0. It
// returns what it got even when an expectation fails, and the caller compares the bytes. Since it
// expects no unreadable sector, use it only on files that should read whole, also on a damaged
// image.
std::string ReadThrough(DrvLib::MMDevice& device, const FileSys::File& file) {
  FileSys::DiscFileReader reader(device, file);
  std::string out;
  std::vector<uint8_t> buffer(32 * 1024);
  while (true) {
    const int32_t got = reader.Read(buffer.data(), static_cast<uint32_t>(buffer.size()));
    // Zero is the end and a negative number an error. Both leave the loop, so an error cannot keep
    // it turning, and the expectation tells the two apart.
    if (got <= 0) {
      EXPECT_EQ(got, 0);
      break;
    }
    out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
  }
  // Checked apart from the result of Read, because a sector that did not read can show in this
  // count alone: a file with an unreadable entry returns 0 like an empty one.
  EXPECT_EQ(reader.GetUnreadableSectors(), 0u);
  return out;
}

// The reference points into an attribute of `root`, so the tree must outlive it. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
const UDFSessionInfo& InfoOf(const FileSys::Directory& root) {
  const auto* info = dynamic_cast<const UDFSessionInfo*>(root.GetAttribute(UDFSessionInfo::kKey));
  EXPECT_TRUE(info);
  // Static, so that the reference returned for a missing attribute stays valid. The caller's own
  // expectations then fail on its default values, where a null pointer would end the whole
  // process.
  static const UDFSessionInfo none;
  return info ? *info : none;
}

// Walks the host's tree and looks up each path in what the reader found, then compares the counts,
// so that both a missing name and a surplus one fail.
TEST(UDFSessionReader, ReadsTheBridgeOfGenisoimage) {
  const Scratch scratch("udf-bridge");
  const fs::path tree = scratch / "tree";
  fs::create_directories(tree / "sub/deeper");
  fs::create_directories(tree / "empty folder");
  std::ofstream(tree / "a.txt") << "alpha";
  // C3 A9 is one accented letter in UTF-8, which is why genisoimage is told the input character
  // set below. The name has to come back as the same bytes to be found. The 5000 bytes fill two
  // sectors and 904 bytes of a third.
  std::ofstream(tree / "caf\xC3\xA9 au lait.txt") << Bytes(5000, 2);
  std::ofstream(tree / "sub/deeper/big.bin", std::ios::binary) << Bytes(300000, 3);
  // The stream is opened and closed at once, which leaves a file of no bytes.
  std::ofstream(tree / "sub/empty.dat");
  // Sizes run from 0 to 119 * 33 = 3927 bytes, so they pass from one sector to two between i = 62
  // (2046 bytes) and i = 63 (2079). The 120 identifiers, each longer than 38 bytes, also take more
  // than one 2048-byte block, so the folder is read across a block's end.
  for (int i = 0; i < 120; ++i) {
    std::ofstream(tree / ("sub/file number " + std::to_string(i) + ".txt")) << Bytes(i * 33, i);
  }
  const fs::path image = scratch / "bridge.iso";
  Shell("genisoimage -quiet -udf -J -R -input-charset utf-8 -V Bridge -o '" + image.string() +
        "' '" + tree.string() + "'");
  auto device = OpenImage(image);
  const auto root = ReadUDFSessionTree(*device, -1);
  ASSERT_TRUE(root);
  const auto found = ListTree(*root);
  size_t seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    const std::string path = fs::relative(entry.path(), tree).string();
    // The keys of ListTree are paths below the root with forward slashes, the same form that
    // fs::relative gives here, so they compare without conversion.
    const auto it = found.find(path);
    if (it == found.end()) {
      // A missing name is noted and the walk goes on, so one run reports them all.
      ADD_FAILURE() << "missing " << path;
      continue;
    }
    ++seen;
    EXPECT_EQ(it->second.directory, entry.is_directory()) << path;
    // Folders have no bytes to compare, and their times are not compared either.
    if (entry.is_directory()) continue;
    EXPECT_EQ(ReadThrough(*device, *it->second.node->AsFile()), ReadAll(entry.path())) << path;
    const auto status = platform::files::GetStatus(entry.path().string());
    EXPECT_EQ(it->second.modification, status->modificationTime) << path;
  }
  // `seen` counts host paths that were found, so it can only fall short of found.size() if the
  // reader lists something the host does not have.
  EXPECT_EQ(seen, found.size());
  const auto& info = InfoOf(*root);
  EXPECT_EQ(info.revision, VX_UDF_102);
  EXPECT_EQ(info.partitionKind, FileSys::UDFLib::kPartitionPhysical);
  EXPECT_EQ(info.volumeLabel, u"Bridge");
  // Sector 0 lies in the area ahead of the volume's structures, so no root entry can be there and
  // a 0 would mean that the field was not filled in.
  EXPECT_NE(info.rootEntrySector, 0u);
}

TEST(UDFSessionReader, ReadsEveryKindOfVolumeThatMkudffsMakes) {
  const Scratch scratch("udf-mkudffs");
  using FileSys::UDFLib::PartitionKind;
  // `revision` and `media` go to mkudffs as they stand, `code` and `kind` are what the reader has
  // to report. The medium decides the partition: in this table hd gives a physical one, cdrw a
  // sparable one and cdr a virtual one.
  const struct {
    const char* revision;
    const char* media;
    uint16_t code;
    PartitionKind kind;
  } volumes[] = {
      {"1.02", "hd", VX_UDF_102, FileSys::UDFLib::kPartitionPhysical},
      {"1.50", "hd", VX_UDF_150, FileSys::UDFLib::kPartitionPhysical},
      {"1.50", "cdrw", VX_UDF_150, FileSys::UDFLib::kPartitionSparable},
      {"1.50", "cdr", VX_UDF_150, FileSys::UDFLib::kPartitionVirtual},
      {"2.00", "dvdram", VX_UDF_200, FileSys::UDFLib::kPartitionPhysical},
      {"2.00", "cdrw", VX_UDF_200, FileSys::UDFLib::kPartitionSparable},
      {"2.01", "hd", VX_UDF_201, FileSys::UDFLib::kPartitionPhysical},
      {"2.01", "cdr", VX_UDF_201, FileSys::UDFLib::kPartitionVirtual},
      {"2.01", "cdrw", VX_UDF_201, FileSys::UDFLib::kPartitionSparable},
      // mkudffs makes 2.50 and 2.60 only on write-once media, with a virtual partition.
      {"2.50", "dvdr", VX_UDF_250, FileSys::UDFLib::kPartitionVirtual},
      {"2.50", "bdr", VX_UDF_250, FileSys::UDFLib::kPartitionVirtual},
      {"2.60", "cdr", VX_UDF_260, FileSys::UDFLib::kPartitionVirtual},
      {"2.60", "bdr", VX_UDF_260, FileSys::UDFLib::kPartitionVirtual},
  };
  for (const auto& v : volumes) {
    SCOPED_TRACE(std::string(v.revision) + " " + v.media);
    // Revision and medium together differ in each row, so no volume is written over another.
    const fs::path image = scratch / (std::string(v.revision) + v.media + ".iso");
    // The size is in blocks: 20000 of 2048 bytes, about 39 MiB. The label holds a space and so
    // needs its quotes.
    Shell("mkudffs --new-file -b 2048 -m " + std::string(v.media) + " -r " + v.revision +
          " -l 'Volume " + v.revision + "' '" + image.string() + "' 20000");
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    // `root` is dereferenced below, so a null tree has to end the test here, and the rows after it
    // do not run.
    ASSERT_TRUE(root);
    const auto& info = InfoOf(*root);
    EXPECT_EQ(info.revision, v.code);
    EXPECT_EQ(info.partitionKind, v.kind);
    EXPECT_EQ(info.volumeLabel, KWideString::FromAnsi(std::string("Volume ") + v.revision));
    // The way back from number to text has to give the very string that mkudffs was called with.
    EXPECT_EQ(FileSys::UDFLib::FormatUDFRevision(info.revision), KWideString::FromAnsi(v.revision));
    // Empty, but for the file that a 1.50 sparable volume keeps its spare packets in.
    for (const auto& [path, entry] : ListTree(*root)) {
      // An empty volume never gets here. Whatever is listed must have this name somewhere in its
      // path, and any other entry fails.
      EXPECT_NE(path.find("Non-Allocatable Space"), std::string::npos) << path;
    }
    EXPECT_NE(info.rootDirectorySector, 0u);
    // Compares two truth values, so it fails both when a virtual partition comes without the
    // sector of its table and when another kind reports one.
    EXPECT_EQ(info.vatSector != 0, v.kind == FileSys::UDFLib::kPartitionVirtual);
  }
}

// Our own volumes of every revision and partition kind, the metadata partitions of 2.50 and
// 2.60 among them, read back one after another: names, bytes, times and what the volume says.
TEST(UDFSessionReader, ReadsBackEveryKindOfOurLayout) {
  const Scratch scratch("udf-ours");
  MakeAwkwardTree(scratch / "tree");
  // Sixteen pairs: 1.02 with a physical partition alone, since virtual and sparable ones came with
  // 1.50, and each later revision with all three.
  const struct {
    int32_t revision;
    int32_t partition;
  } kinds[] = {
      {VX_UDF_102, VX_UDF_PHYSICAL}, {VX_UDF_150, VX_UDF_PHYSICAL}, {VX_UDF_150, VX_UDF_VIRTUAL},
      {VX_UDF_150, VX_UDF_SPARABLE}, {VX_UDF_200, VX_UDF_PHYSICAL}, {VX_UDF_200, VX_UDF_VIRTUAL},
      {VX_UDF_200, VX_UDF_SPARABLE}, {VX_UDF_201, VX_UDF_PHYSICAL}, {VX_UDF_201, VX_UDF_VIRTUAL},
      {VX_UDF_201, VX_UDF_SPARABLE}, {VX_UDF_250, VX_UDF_PHYSICAL}, {VX_UDF_250, VX_UDF_VIRTUAL},
      {VX_UDF_250, VX_UDF_SPARABLE}, {VX_UDF_260, VX_UDF_PHYSICAL}, {VX_UDF_260, VX_UDF_VIRTUAL},
      {VX_UDF_260, VX_UDF_SPARABLE},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(testing::Message() << std::hex << kind.revision << " " << kind.partition);
    // The layout leaves attributes on the nodes it lays out, so each round starts from a new tree.
    // The image keeps one path, and the device of the round before is closed by then, as it ends
    // with the loop's body.
    auto source = TreeOf(scratch / "tree");
    const fs::path image = scratch / "ours.iso";
    udftest::WriteImage(*source, udftest::Params(kind.revision, kind.partition), image);
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root);
    const auto expected = udftest::ExpectedOf(*source);
    const auto found = ListTree(*root);
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [path, host] : expected) {
      const auto it = found.find(path);
      if (it == found.end()) {
        ADD_FAILURE() << "missing " << path;
        continue;
      }
      // An empty host path stands for a folder, which has no bytes or time to compare here.
      if (host.empty()) {
        EXPECT_TRUE(it->second.directory) << path;
        continue;
      }
      EXPECT_EQ(ReadThrough(*device, *it->second.node->AsFile()), ReadAll(host)) << path;
      EXPECT_EQ(it->second.modification, platform::files::GetStatus(host)->modificationTime)
          << path;
    }
    const auto& info = InfoOf(*root);
    EXPECT_EQ(info.revision, kind.revision);
    // From 2.50 a metadata partition lies over a physical or sparable one, but not over a virtual
    // one. So 2.50 sparable reports metadata with a sparable base, 2.50 virtual reports virtual
    // for both, and 2.01 physical reports physical for both.
    const bool metadata = kind.revision >= VX_UDF_250 && kind.partition != VX_UDF_VIRTUAL;
    EXPECT_EQ(info.partitionKind,
              metadata ? uint16_t{FileSys::UDFLib::kPartitionMetadata} : kind.partition);
    EXPECT_EQ(info.basePartitionKind, kind.partition);
    EXPECT_EQ(info.volumeLabel, u"Quill UDF");
    // Both numbers belong to the tree that MakeAwkwardTree makes and have to change with it. The
    // folder count includes the root, since a volume with nothing in it already counts one.
    EXPECT_EQ(info.fileCount, 326u);
    EXPECT_EQ(info.directoryCount, 13u);
    EXPECT_EQ(bool(info.metadataFile), metadata);
  }
}

// A metadata file whose entry does not read is read through its mirror.
TEST(UDFSessionReader, ReadsThroughTheMirrorOfAMetadataFile) {
  // Reads the good image once to learn where the metadata file's entry lies, blanks that sector in
  // a copy, and reads the copy.
  const Scratch scratch("udf-mirror");
  fs::create_directories(scratch / "tree/sub");
  std::ofstream(scratch / "tree/sub/a.txt") << "alpha";
  auto source = TreeOf(scratch / "tree");
  const fs::path image = scratch / "mirror.iso";
  udftest::WriteImage(*source, udftest::Params(VX_UDF_250, VX_UDF_PHYSICAL), image);
  std::string bytes = ReadAll(image);
  // Declared outside the block, because the device and the tree that the number comes from end
  // with it.
  uint32_t metadataSector = 0;
  {
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root);
    // Makes sure that the good image has a mirror at all. Without one the second half of the test
    // would say nothing about falling back.
    ASSERT_TRUE(InfoOf(*root).metadataFile && InfoOf(*root).mirrorFile);
    metadataSector = InfoOf(*root).metadataFile->entrySector;
  }
  // The sector is widened before it is multiplied, since in 32 bits the product would wrap from
  // sector 2097152, at 4 GiB. The blanked sector still reads, but its tag is 0, which is not that
  // of a file entry, so the reader has to judge by content and not by a read error.
  std::fill_n(bytes.begin() + size_t{metadataSector} * 2048, 2048, '\0');
  const fs::path bent = scratch / "bent.iso";
  std::ofstream(bent, std::ios::binary) << bytes;
  auto device = OpenImage(bent);
  const auto root = ReadUDFSessionTree(*device, -1);
  ASSERT_TRUE(root);
  const auto found = ListTree(*root);
  ASSERT_TRUE(found.contains("sub/a.txt"));
  EXPECT_EQ(ReadThrough(*device, *found.at("sub/a.txt").node->AsFile()), "alpha");
  // metadataFile is still set, but its entry lies in another sector than the blanked one, which
  // shows that the reader took the entry from elsewhere.
  EXPECT_NE(InfoOf(*root).metadataFile->entrySector, metadataSector);
}

// A block of the metadata partition that does not read is read from the mirror: the file set
// descriptor, and a folder's identifiers.
TEST(UDFSessionReader, ReadsUnreadableMetadataBlocksFromTheMirror) {
  // Differs from the test above in that the entries stay whole and single blocks fail to read, so
  // the reader must turn to the mirror block by block.
  const Scratch scratch("udf-mirror-blocks");
  fs::create_directories(scratch / "tree/sub");
  // An identifier takes at least 38 bytes, so a hundred of them need 3800 or more. That is too
  // much for one block and puts them in an extent outside the folder's entry.
  for (int i = 0; i < 100; ++i) {
    std::ofstream(scratch / "tree/sub" / ("file number " + std::to_string(i))) << i;
  }
  auto source = TreeOf(scratch / "tree");
  const fs::path image = scratch / "mirror.iso";
  udftest::WriteImage(*source, udftest::Params(VX_UDF_250, VX_UDF_PHYSICAL), image);
  std::set<uint32_t> bad;
  {
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root);
    bad.insert(InfoOf(*root).fileSetDescriptorSector);
    const auto* sub = root->FindDirectory(u"sub");
    ASSERT_TRUE(sub);
    const auto* alloc = dynamic_cast<const FileSys::DirectoryAllocAttr*>(
        sub->GetAttribute(FileSys::DirectoryAllocAttr::kKey));
    ASSERT_TRUE(alloc);
    ASSERT_GT(alloc->extentSize, 2048u);  // in an extent of its own, not in the entry
    // Only the first block of the extent is made bad. The identifiers in the blocks after it are
    // still readable where they are.
    bad.insert(static_cast<uint32_t>(alloc->startSector));
  }
  // The image file itself is unchanged. The device fails on the sectors in `bad`.
  sessiontest::DamagedImage device(image, bad);
  const auto root = ReadUDFSessionTree(device, -1);
  ASSERT_TRUE(root);
  const auto found = ListTree(*root);
  // The hundred files and the folder `sub`. The root is not in the list.
  EXPECT_EQ(found.size(), 101u);
  ASSERT_TRUE(found.contains("sub/file number 99"));
  EXPECT_EQ(ReadThrough(device, *found.at("sub/file number 99").node->AsFile()), "99");
}

// UDF 2.2.12: a packet that the drive spared elsewhere is read from there, a packet being the
// map's 32 blocks. Every file of the packet reads back, those of its second half too.
TEST(UDFSessionReader, ReadsAPacketFromWhereItWasSpared) {
  // Plays the part of a drive that spared a packet: it copies the packet that holds the data of
  // f40 to a spare one, enters that in the sparing table and blanks the old place. Each file must
  // then still read as it was written.
  const Scratch scratch("udf-spared");
  fs::create_directories(scratch / "tree");
  // Each file fills exactly one block, so the data alone takes 80 blocks, two and a half packets
  // of 32.
  constexpr int kFiles = 80;
  for (int i = 0; i < kFiles; ++i) {
    std::ofstream(scratch / "tree" / ("f" + std::to_string(i)), std::ios::binary)
        << Bytes(2048, static_cast<unsigned>(i));
  }
  auto source = TreeOf(scratch / "tree");
  const fs::path image = scratch / "sparable.iso";
  udftest::WriteImage(*source, udftest::Params(VX_UDF_201, VX_UDF_SPARABLE), image);
  std::string bytes = ReadAll(image);
  // Copies the four bytes in the host's order, so it gives the disc's little-endian value on a
  // little-endian host. memcpy lets `at` be unaligned.
  const auto le32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  uint32_t packet = 0;  // physical, the first sector of the packet spared
  uint32_t mapped = 0;  // and of its copy
  {
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root);
    const auto& info = InfoOf(*root);
    ASSERT_EQ(info.basePartitionKind, FileSys::UDFLib::kPartitionSparable);
    const auto* file = root->FindFile(u"f40");
    ASSERT_TRUE(file);
    const auto* alloc = dynamic_cast<const FileSys::UDFLib::AllocAttributes*>(
        file->GetAttribute(FileSys::UDFLib::AllocAttributes::kKey));
    ASSERT_TRUE(alloc && !alloc->extents.IsEmpty());
    // Packets are counted from the start of the partition, not from sector 0, so the start is
    // taken off before rounding down and added again after. Block 45 of the partition has 45 % 32
    // = 13, so its packet begins at block 32.
    const uint32_t block = alloc->extents.GetFirst() - info.partitionStart;
    packet = info.partitionStart + block - block % 32;
    // The first free entry of the table: the original packet, and the copy where it went.
    const size_t entry = size_t{info.sparingTableLocation} * 2048 + 56;
    // All ones mark a spare packet that is not in use. An entry in use must not be written over,
    // or the packet it stands for would be lost.
    ASSERT_EQ(le32(entry), 0xFFFFFFFFu);
    mapped = le32(entry + 4);
    // The two halves of an entry count differently: the original is a block of the partition,
    // while the mapped one is a sector of the disc. So `original` leaves out partitionStart, and
    // `mapped` is used below as it stands.
    const uint32_t original = block - block % 32;
    std::memcpy(bytes.data() + entry, &original, 4);
    // The copy has to come before the old place is blanked, or it would copy zeros. Both ranges
    // are 65536 bytes long, so the image keeps its size and nothing behind the spare packet moves.
    bytes.replace(size_t{mapped} * 2048, 32 * 2048, bytes, size_t{packet} * 2048, 32 * 2048);
    // With the old place blank, a reader that ignores the table gets zeros and fails the
    // comparison of bytes.
    std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(size_t{packet} * 2048), 32 * 2048, '\0');
  }
  const fs::path spared = scratch / "spared.iso";
  std::ofstream(spared, std::ios::binary) << bytes;
  auto device = OpenImage(spared);
  const auto root = ReadUDFSessionTree(*device, -1);
  ASSERT_TRUE(root);
  int secondHalf = 0;  // files read from the second half of the copy
  for (int i = 0; i < kFiles; ++i) {
    const auto* file = root->FindFile(KWideString::FromAnsi("f" + std::to_string(i)));
    ASSERT_TRUE(file) << i;
    // Compared inside EXPECT_TRUE, so a failure prints the file's number and not 2048 raw bytes
    // twice.
    EXPECT_TRUE(ReadThrough(*device, *file) == Bytes(2048, static_cast<unsigned>(i))) << i;
    const auto at = static_cast<uint32_t>(file->GetAddress());
    // The address counts after sparing, so it lies in the copy. With a copy at sector 1000 the
    // second half is 1016 to 1031, which a reader that took packets for 16 blocks would look for
    // in the wrong place.
    if (at >= mapped + 16 && at < mapped + 32) ++secondHalf;
  }
  EXPECT_GT(secondHalf, 0);
}

// The image has one track, number 1. The numbers on either side of it must be refused with the
// session error, and 1 itself accepted.
TEST(UDFSessionReader, RefusesATrackTheDiscDoesNotHave) {
  const Scratch scratch("udf-tracks");
  const fs::path image = scratch / "a.iso";
  Shell("mkudffs --new-file -b 2048 -m hd '" + image.string() + "' 2000");
  auto device = OpenImage(image);
  for (const int32_t track : {0, 2}) {
    try {
      ReadUDFSessionTree(*device, track);
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << track;
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_INVALID_SESSION);
    }
  }
  EXPECT_TRUE(ReadUDFSessionTree(*device, 1));
  // A number that is no known revision gives a fixed text, and the single quotes belong to it.
  EXPECT_EQ(FileSys::UDFLib::FormatUDFRevision(0x0110), u"'unknown revision'");
}

// A file whose entry does not read, or holds no entry, is still listed, as an empty file, but
// marked: the disc file reader counts it as a sector that did not read. Its neighbours read
// whole.
TEST(UDFSessionReader, AFileWhoseEntryDoesNotReadIsNoGoodEmptyFile) {
  // One file is spoilt in two ways, by a sector that fails to read and by one that reads but holds
  // no entry, and both must look the same to whoever reads the tree.
  const Scratch scratch("udf-unreadable-entry");
  fs::create_directories(scratch / "tree");
  for (const char* name : {"a", "b", "c"}) {
    // The name's letter is also the seed of the content, so each file can be checked without
    // keeping its bytes.
    std::ofstream(scratch / "tree" / name, std::ios::binary) << Bytes(5000, name[0]);
  }
  const fs::path image = scratch / "udf.iso";
  udftest::WriteFolderImage(scratch / "tree", image);
  uint32_t entry = 0;
  {
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root && root->FindFile(u"b"));
    entry = udftest::EntrySector(*root->FindFile(u"b"));
  }
  std::string bytes = ReadAll(image);
  // The sector still reads, but its tag identifier becomes 0x5A5A, which is not that of a file
  // entry.
  std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(size_t{entry} * 2048), 2048, '\x5A');
  const fs::path bent = scratch / "bent.iso";
  std::ofstream(bent, std::ios::binary) << bytes;

  // An ASSERT inside leaves only this lambda, so the second case runs even if the first one fails.
  const auto check = [&](DrvLib::MMDevice& device) {
    const auto root = ReadUDFSessionTree(device, -1);
    ASSERT_TRUE(root);
    const auto found = ListTree(*root);
    ASSERT_EQ(found.size(), 3u);
    const auto& b = *found.at("b").node->AsFile();
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_TRUE(FileSys::HasUnreadableEntry(b));
    FileSys::DiscFileReader reader(device, b);
    std::vector<uint8_t> buffer(2048);
    EXPECT_EQ(reader.Read(buffer.data(), 2048), 0);
    // Read a second time to show that the end stays the end and that the bad entry is counted
    // once, not once for each call.
    EXPECT_EQ(reader.Read(buffer.data(), 2048), 0);
    EXPECT_EQ(reader.GetUnreadableSectors(), 1u);
    for (const char* name : {"a", "c"}) {
      const auto& file = *found.at(name).node->AsFile();
      EXPECT_FALSE(FileSys::HasUnreadableEntry(file)) << name;
      EXPECT_EQ(ReadThrough(device, file), Bytes(5000, name[0])) << name;
    }
  };
  {
    SCOPED_TRACE("the entry's sector does not read");
    sessiontest::DamagedImage device(image, {entry});
    check(device);
  }
  {
    SCOPED_TRACE("the entry's sector holds no entry");
    auto device = OpenImage(bent);
    check(*device);
  }
}

// A folder whose identifiers do not read stays in the tree as an empty folder, but marked as
// a file whose entry does not read is; the folders and files beside it read as they are.
TEST(UDFSessionReader, AFolderWhoseContentsDoNotReadIsNoGoodEmptyFolder) {
  // Here the folder's own entry reads and only the block with its identifiers does not, so the
  // reader knows that `d` is a folder but not what is in it.
  const Scratch scratch("udf-unreadable-folder");
  fs::create_directories(scratch / "tree" / "d");
  fs::create_directories(scratch / "tree" / "e");
  std::ofstream(scratch / "tree" / "a", std::ios::binary) << Bytes(5000, 'a');
  std::ofstream(scratch / "tree" / "d" / "x", std::ios::binary) << Bytes(3000, 'x');
  std::ofstream(scratch / "tree" / "e" / "y", std::ios::binary) << Bytes(3000, 'y');
  const fs::path image = scratch / "udf.iso";
  udftest::WriteFolderImage(scratch / "tree", image);
  uint32_t contents = 0;
  {
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root && root->FindDirectory(u"d"));
    const FileSys::Directory& d = *root->FindDirectory(u"d");
    // Only the number leaves this block. `d` refers to a node of a tree that ends here.
    contents = udftest::ContentsSector(d);
    // The identifiers lie in a block of their own, not inside the entry.
    ASSERT_NE(contents, udftest::EntrySector(d));
  }
  sessiontest::DamagedImage device(image, {contents});
  const auto root = ReadUDFSessionTree(device, -1);
  ASSERT_TRUE(root);
  // The mark stays on the folder concerned and does not climb to its parent.
  EXPECT_FALSE(FileSys::HasUnreadableEntry(*root));
  const auto found = ListTree(*root);
  // The file x in `d` is gone from the list, since its name stood in the block that does not read.
  ASSERT_EQ(found.size(), 4u);  // a, d, e, e\y
  const auto& d = *found.at("d").node;
  ASSERT_TRUE(d.AsDirectory());
  EXPECT_TRUE(d.AsDirectory()->Children().empty());
  EXPECT_TRUE(FileSys::HasUnreadableEntry(d));
  for (const char* name : {"a", "e", "e/y"}) {
    EXPECT_FALSE(FileSys::HasUnreadableEntry(*found.at(name).node)) << name;
  }
  EXPECT_EQ(ReadThrough(device, *found.at("e/y").node->AsFile()), Bytes(3000, 'y'));
}

}  // namespace

namespace {

// A file of 5 GiB lies in several extents, in ISO 9660 (multi-extent records) as in UDF
// (extents of at most 1 GiB): each reader gives one file, and the disc file reader finds the
// bytes on either side of every extent's end. Source and images are sparse.
TEST(SessionReadersLarge, AFileOf5GiBReadsBackWhole) {
  const Scratch scratch("large-readers");
  fs::create_directories(scratch / "tree");
  const fs::path big = scratch / "tree" / "big.bin";
  // Widened before the shift, since 5 << 30 does not fit in an int.
  constexpr uint64_t kSize = uint64_t{5} << 30;
  // The two middle texts begin five bytes before an extent's end, so one read needs bytes from
  // both sides. 0x3FFFF800 is 1 GiB less one sector, the most whole sectors that a 30-bit length
  // can hold. Five such extents cover 5368698880 bytes, so the last 10240, with the last mark in
  // them, need a sixth. That mark is nine bytes long and ends exactly with the file.
  const std::pair<uint64_t, std::string> marks[] = {
      {0, "first bytes"},
      {0x3FFFF800 - 5, "across a UDF extent's end"},
      {0x7FFFF800 - 5, "across an ISO extent's end"},
      {kSize - 9, "last byte"},
  };
  isotest::WriteMarkedFile(big, kSize, marks);
  const auto check = [&](DrvLib::MMDevice& device, const FileSys::Directory& root) {
    const auto* file = root.FindFile(u"big.bin");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), static_cast<int64_t>(kSize));
    FileSys::DiscFileReader reader(device, *file);
    for (const auto& [at, text] : marks) {
      std::string got(text.size(), '\0');
      reader.Seek(static_cast<int64_t>(at));
      // A single call has to return the whole text. A short read at the extent's end fails here.
      ASSERT_EQ(
          reader.Read(reinterpret_cast<uint8_t*>(got.data()), static_cast<uint32_t>(got.size())),
          static_cast<int32_t>(text.size()));
      EXPECT_EQ(got, text) << at;
    }
  };
  {
    SCOPED_TRACE("ISO 9660");
    auto source = TreeOf(scratch / "tree");
    ISOBuildOptions options;
    // Level 3 is the one that lets a file have several extents, which 5 GiB needs, as one
    // directory record gives its length in 32 bits.
    options.info.isoLevel = 3;
    options.joliet = true;
    options.rockRidge = true;
    const fs::path image = scratch / "big.iso";
    isotest::WriteImage(*source, options, image);
    auto device = OpenImage(image);
    FileSys::ISOLib::ISOSessionReader reader(*device, -1);
    // The tree is a temporary that lives until the call returns, which is as long as `check` needs
    // it.
    check(*device, *reader.ReadRockRidgeTree());
    check(*device, *reader.ReadJolietTree());
    const auto iso = reader.ReadISO9660Tree();
    // The plain tree is only counted: the file's several directory records must come out as one
    // entry.
    EXPECT_EQ(iso->GetSize(), 1);
    // Removes the first image before the second is written, so the two do not take up space
    // together.
    fs::remove(image);
  }
  {
    SCOPED_TRACE("UDF");
    auto source = TreeOf(scratch / "tree");
    const fs::path image = scratch / "big-udf.iso";
    udftest::WriteImage(*source, udftest::Params(VX_UDF_201, VX_UDF_PHYSICAL), image);
    auto device = OpenImage(image);
    const auto root = ReadUDFSessionTree(*device, -1);
    ASSERT_TRUE(root);
    check(*device, *root);
  }
}

}  // namespace
