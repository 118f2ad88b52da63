// The structures an ISO layout writes, read back from the sector map.
#include "filesystems/iso/iso_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "../../core/host_folder.h"
#include "core/exception.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/iso/rock_ridge.h"
#include "iso_image.h"
#include "iso_parse.h"

namespace {

using namespace FileSys::ISOLib;
using FileSys::FileTimes;
using isotest::As;
using isotest::Bytes;
using isotest::Records;

std::unique_ptr<FileSys::DirectoryImpl> EmptyRoot() {
  return FileSys::NewDirectory(FileTimes(), 0);
}

// The size is declared, not measured: with /dev/null as the source a test can lay out a file of 5
// GiB without having one on the host.
FileSys::FSObject& AddFile(FileSys::Directory& dir, std::u16string name, int64_t size,
                           const FileTimes& times = FileTimes()) {
  return dir.AddChild(KWideString(std::move(name)), FileSys::NewFile(u"/dev/null", times, 0, size));
}

// Returns the new folder itself, so that calls nest: AddDir(AddDir(root, u"Banana"), u"z") puts z
// below Banana.
FileSys::Directory& AddDir(FileSys::Directory& dir, std::u16string name) {
  return *dir.AddChild(KWideString(std::move(name)), FileSys::NewDirectory(FileTimes(), 0))
              .AsDirectory();
}

// What a test needs after the builder is gone. The joliet descriptor is set only when the options
// asked for that tree, and the helpers below dereference it unchecked: pass joliet = true only for
// such a build.
struct Built {
  FileSys::FileSysImage image;
  uint32_t sectors = 0;
  VolumeDescriptor primary{};
  std::optional<VolumeDescriptor> joliet;
  uint32_t descriptors = 0;
};

// Lays the tree out as the ISO project does and writes it.
std::unique_ptr<Built> Build(FileSys::Directory& root, const ISOBuildOptions& options) {
  auto built = std::make_unique<Built>();
  ISOBuilder builder(root, options);
  built->descriptors = builder.GetVolumeDescriptorCount();
  // The layout has to come before the writing. Its sector count is kept to be compared with the
  // size the primary descriptor states.
  built->sectors = isotest::Layout(builder, root);
  builder.WriteToImage(built->image);
  built->primary = As<VolumeDescriptor>(Bytes(built->image, 16));
  // Descriptors fill consecutive sectors from 16, the primary first. A count of 4 makes this loop
  // read sectors 17, 18 and 19; boot record and terminator are passed over by their type.
  for (uint32_t s = 17; s < 16 + built->descriptors; ++s) {
    const auto vd = As<VolumeDescriptor>(Bytes(built->image, s));
    if (vd.type == kSupplementaryDescriptor) built->joliet = vd;
  }
  return built;
}

// The root's directory record lies inside the descriptor as plain bytes; it is the entry point
// from which a reader reaches the rest of a tree.
DirectoryRecord RootOf(const VolumeDescriptor& vd) {
  return As<DirectoryRecord>(
      std::vector<uint8_t>(vd.rootDirectoryRecord.begin(), vd.rootDirectoryRecord.end()));
}

// Finds the root as a reader would, through the descriptor and not the builder, so a wrong extent
// or length there fails these tests too. A directory's length is a multiple of the sector size:
// 4096 bytes are 2 sectors to parse.
std::vector<isotest::ParsedRecord> RootRecords(const Built& built, bool joliet = false) {
  const auto root = RootOf(joliet ? *built.joliet : built.primary);
  return Records(built.image, root.extent.le, root.dataLength.le / 2048);
}

// Hands over both copies of the table, the little-endian (L) and the big-endian (M) one, with the
// byte length they share.
std::vector<isotest::ParsedPathRecord> PathTableOf(const Built& built, bool joliet = false) {
  const VolumeDescriptor& vd = joliet ? *built.joliet : built.primary;
  return isotest::PathTable(built.image, vd.typeLPathTable, vd.typeMPathTable.value(),
                            vd.pathTableSize.le);
}

// Keeps blanks and zeros, so a comparison covers the full width of a field and its padding.
std::string Text(std::span<const uint8_t> field) { return {field.begin(), field.end()}; }

TEST(ISOBuilder, DescriptorsOfAnEmptyTree) {
  const auto emptyImage = std::filesystem::temp_directory_path() / "iso-builder-empty-boot.img";
  // Opening and at once closing the stream leaves a file of no bytes, which is enough for the
  // bootable cases to find an image.
  std::ofstream{emptyImage};
  struct Case {
    bool joliet, boot;
    // Primary descriptor and terminator are there in each case; Joliet and boot add one apiece, so
    // both together give 4.
    uint32_t descriptors;
  } cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 3}, {true, true, 4}};
  for (const auto& c : cases) {
    auto root = EmptyRoot();
    ISOBuildOptions options;
    options.volumeLabel = u"My Disc";
    options.joliet = c.joliet;
    options.bootable = c.boot;
    // Set in the cases without boot as well: the path alone must not add a boot record, only the
    // bootable option does.
    options.bootImagePath = KWideString::FromHost(emptyImage.string());
    options.info.publisherIdentifier = u"BS_NDEF";
    options.info.systemIdentifier = u"linux";
    const auto built = Build(*root, options);
    EXPECT_EQ(built->descriptors, c.descriptors);
    const VolumeDescriptor& pvd = built->primary;
    EXPECT_EQ(pvd.type, kPrimaryDescriptor);
    // The primary tree's label is converted to capitals with an underscore for the blank, then
    // filled up to 32 bytes: 7 + 25 here, 5 + 27 for the system identifier.
    EXPECT_EQ(Text(pvd.volumeIdentifier), "MY_DISC" + std::string(25, ' '));
    EXPECT_EQ(Text(pvd.systemIdentifier), "LINUX" + std::string(27, ' '));
    // The leave-unchanged marker is no text of a disc.
    EXPECT_EQ(Text(pvd.publisherIdentifier), std::string(128, ' '));
    // A primary descriptor names no character set: readers that find one reject the volume.
    EXPECT_EQ(Text(pvd.escapeSequences), std::string(32, '\0'));
    EXPECT_EQ(pvd.volumeSpaceSize.le.value(), built->sectors);
    // The root's entry alone: 8 fixed bytes, 1 byte of identifier and 1 byte that pads it to an
    // even length.
    EXPECT_EQ(pvd.pathTableSize.le.value(), 10u);
    EXPECT_EQ(pvd.fileStructureVersion, 1);
    // An unset date is sixteen digits '0' and a zero offset byte, not seventeen zero bytes.
    EXPECT_EQ(Text(pvd.expirationDate), std::string(16, '0') + '\0');

    const auto records = RootRecords(*built);
    ASSERT_EQ(records.size(), 2u);
    // The folder itself is named by a single zero byte and its parent by a single byte 1; the
    // lengths are given because a literal would end at the zero.
    EXPECT_EQ(records[0].identifier, std::string(1, '\0'));
    EXPECT_EQ(records[1].identifier, std::string(1, '\1'));
    // A folder without children still takes a whole sector.
    EXPECT_EQ(records[0].dataLength, 2048u);
    EXPECT_EQ(PathTableOf(*built).size(), 1u);

    // The terminator closes the set: with 4 descriptors it is at 16 + 4 - 1 = 19.
    const uint32_t last = 16 + c.descriptors - 1;
    EXPECT_EQ(As<VolumeDescriptor>(Bytes(built->image, last)).type, kTerminatorDescriptor);
    if (c.boot) {
      // El Torito fixes the boot record at sector 17, so with both options on, the Joliet
      // descriptor moves to 18.
      const auto boot = As<BootRecordDescriptor>(Bytes(built->image, 17));
      EXPECT_EQ(boot.type, kBootRecordDescriptor);
      EXPECT_EQ(std::string(boot.bootSystemIdentifier.data(), 23), "EL TORITO SPECIFICATION");
    }
    ASSERT_EQ(built->joliet.has_value(), c.joliet);
    if (c.joliet) {
      const VolumeDescriptor& svd = *built->joliet;
      // The escape sequence is what marks a supplementary descriptor as Joliet. The fourth byte is
      // compared too, so nothing may follow the three characters directly.
      EXPECT_EQ(Text(svd.escapeSequences).substr(0, 4), std::string("%/@\0", 4));
      // Joliet texts are filled up with UCS-2 blanks; a field of odd length ends in a zero.
      EXPECT_EQ(isotest::FromUCS2(Text(svd.volumeIdentifier)),
                std::u16string(u"My Disc") + std::u16string(9, u' '));
      EXPECT_EQ(isotest::FromUCS2(Text(svd.systemIdentifier)), u"linux" + std::u16string(11, u' '));
      EXPECT_EQ(isotest::FromUCS2(Text(svd.publisherIdentifier)), std::u16string(64, u' '));
      EXPECT_EQ(Text(svd.copyrightFileIdentifier), Text(svd.abstractFileIdentifier));
      const std::string copyright = Text(svd.copyrightFileIdentifier);
      // The field has 37 bytes: 18 blanks of two bytes make 36, and one byte is left over for the
      // closing zero.
      EXPECT_EQ(isotest::FromUCS2(copyright), std::u16string(18, u' '));
      EXPECT_EQ(copyright.back(), '\0');
      EXPECT_EQ(PathTableOf(*built, true).size(), 1u);
      EXPECT_EQ(RootRecords(*built, true).size(), 2u);
    }
  }
  std::filesystem::remove(emptyImage);
}

// Records never straddle a sector; one that ends on the boundary stays, and the measure
// counts the same as the writer.
TEST(ISOBuilder, RecordsEndingOnASectorBoundary) {
  for (const size_t extra : {0, 1}) {
    auto root = EmptyRoot();
    // "." and ".." take 68 bytes; fifteen 132-byte records (33 + 99, no pad) fill the rest.
    for (char16_t c = u'a'; c < u'a' + 15; ++c) {
      // With extra = 1 the first name has 100 characters: 33 + 100 = 133, padded to 134. The sum
      // becomes 2050, so the last record no longer fits and opens the second sector at offset
      // 2048.
      AddFile(*root, std::u16string(c == u'a' ? 99 + extra : 99, c), 1);
    }
    ISOBuildOptions options;
    options.info.isoLevel = 3;
    const auto built = Build(*root, options);
    const auto records = RootRecords(*built);
    ASSERT_EQ(records.size(), 17u);
    EXPECT_EQ(RootOf(built->primary).dataLength.le.value(), extra ? 4096u : 2048u);
    EXPECT_EQ(records.back().offset, extra ? 2048u : 2048u - 132);
  }
}

TEST(ISOBuilder, FilesAboveTwoGiBTakeSeveralExtents) {
  auto root = EmptyRoot();
  // One byte below 2 GiB, exactly 2 GiB, and 5 GiB: the longest file that stays in one record, the
  // shortest that is split, and one that needs more than two.
  const int64_t sizes[] = {(int64_t{1} << 31) - 1, int64_t{1} << 31, int64_t{5} << 30};
  AddFile(*root, u"a", sizes[0]);
  AddFile(*root, u"b", sizes[1]);
  AddFile(*root, u"c", sizes[2]);
  ISOBuildOptions options;
  options.info.isoLevel = 3;
  options.joliet = true;
  const auto built = Build(*root, options);
  for (const bool joliet : {false, true}) {
    const auto records = RootRecords(*built, joliet);
    // The two dot records, then one record for a, two for b and three for c.
    ASSERT_EQ(records.size(), 2u + 1 + 2 + 3);
    const auto& a = records[2];
    EXPECT_EQ(a.dataLength, 0x7FFFFFFFu);
    EXPECT_EQ(a.flags, 0);
    const uint32_t b = records[3].extent;
    EXPECT_EQ(records[3].flags, kRecordMultiExtent);
    // An extent with a successor is cut to whole sectors, 2 GiB - 2048 bytes, since the next one
    // starts on a sector of its own. For b that leaves 2048 bytes.
    EXPECT_EQ(records[3].dataLength, 0x7FFFF800u);
    EXPECT_EQ(records[4].flags, 0);
    EXPECT_EQ(records[4].dataLength, 2048u);
    // 0x7FFFF800 / 2048 = 1048575 sectors lie in front of the second part.
    EXPECT_EQ(records[4].extent, b + 1048575);
    EXPECT_EQ(records[4].identifier, records[3].identifier);
    uint64_t total = 0;
    for (size_t k = 5; k < 8; ++k) {
      EXPECT_EQ(records[k].extent, records[5].extent + (k - 5) * 1048575);
      // The flag says that another record of the same file follows, so the last part must not
      // carry it. For c the lengths are twice 0x7FFFF800 and then 1 GiB + 4096.
      EXPECT_EQ(records[k].flags, k < 7 ? kRecordMultiExtent : 0);
      total += records[k].dataLength;
    }
    EXPECT_EQ(total, uint64_t(sizes[2]));
  }
}

// A file of an earlier session whose parts lie apart keeps them: one record for each, in both
// trees, rather than a run from its first sector.
TEST(ISOBuilder, AFileOfAnEarlierSessionKeepsItsPartsApart) {
  auto root = EmptyRoot();
  // The file's size is the sum of its parts; nothing is read from the host, as the source path is
  // left empty.
  auto& file =
      *root->AddChild(u"apart", FileSys::NewFile({}, FileTimes(), 0, 1000 + 3000)).AsFile();
  file.SetAddress(5000);
  FileSys::ExtentList parts(5000, 1000);
  // The constructor takes sector then bytes, but an extent is written length first: this is 3000
  // bytes at sector 6000. A run from the file's address would instead give one record of 4000
  // bytes at sector 5000.
  parts.Add({3000, 6000});
  file.AddAttribute(FileSys::FileExtentsAttr::kKey,
                    std::make_unique<FileSys::FileExtentsAttr>(parts));
  ISOBuildOptions options;
  options.joliet = true;
  const auto built = Build(*root, options);
  for (const bool joliet : {false, true}) {
    SCOPED_TRACE(joliet);
    const auto records = RootRecords(*built, joliet);
    ASSERT_EQ(records.size(), 2u + 2);
    EXPECT_EQ(records[2].extent, 5000u);
    EXPECT_EQ(records[2].dataLength, 1000u);
    EXPECT_EQ(records[2].flags, kRecordMultiExtent);
    EXPECT_EQ(records[3].extent, 6000u);
    EXPECT_EQ(records[3].dataLength, 3000u);
    EXPECT_EQ(records[3].flags, 0);
    EXPECT_EQ(records[3].identifier, records[2].identifier);
  }
}

// Names are given in tree order (the first keeps a contested name), then records and path
// tables go in the order of the written identifiers, each tree by its own.
TEST(ISOBuilder, RecordsAndPathTablesInIdentifierOrder) {
  auto root = EmptyRoot();
  // Both names become A_B in the ISO tree. The differing sizes show later which file got the plain
  // name and which the suffix.
  AddFile(*root, u"a b", 1);
  AddFile(*root, u"a_b", 2);
  AddFile(*root, u"cherry", 3);
  AddDir(AddDir(*root, u"Banana"), u"z");
  AddDir(AddDir(*root, u"apple"), u"y");
  ISOBuildOptions options;
  options.info.isoLevel = 2;
  options.joliet = true;
  const auto built = Build(*root, options);

  std::vector<std::string> iso;
  for (const auto& r : RootRecords(*built)) iso.push_back(r.identifier);
  // Capitals sort before the underscore, so APPLE precedes A_B.
  EXPECT_EQ(iso, (std::vector<std::string>{std::string(1, '\0'), std::string(1, '\1'), "APPLE",
                                           "A_B", "A_B_1", "BANANA", "CHERRY"}));
  EXPECT_EQ(RootRecords(*built)[3].dataLength, 1u);  // "a b" came first and kept A_B

  std::vector<std::u16string> joliet;
  for (const auto& r : RootRecords(*built, true)) joliet.push_back(isotest::FromUCS2(r.identifier));
  // In Joliet names case is kept and 'B' sorts before 'a', which puts Banana ahead of apple, the
  // reverse of the ISO tree. The dot records have one-byte identifiers, less than a UCS-2 unit,
  // and so read as empty.
  EXPECT_EQ(joliet, (std::vector<std::u16string>{u"", u"", u"Banana", u"a b", u"a_b", u"apple",
                                                 u"cherry"}));

  const auto path = PathTableOf(*built);
  // Entries are numbered from 1 for the root and go level by level, within a level by parent
  // number. APPLE is 2 and BANANA 3, so Y with parent 2 comes before Z with parent 3.
  ASSERT_EQ(path.size(), 5u);
  EXPECT_EQ(path[1].identifier, "APPLE");
  EXPECT_EQ(path[2].identifier, "BANANA");
  EXPECT_EQ(path[3].identifier, "Y");
  EXPECT_EQ(path[3].parent, 2);
  EXPECT_EQ(path[4].identifier, "Z");
  EXPECT_EQ(path[4].parent, 3);
  const auto jpath = PathTableOf(*built, true);
  ASSERT_EQ(jpath.size(), 5u);
  // With the order reversed Banana is number 2 and apple 3, so z now comes before y: parent
  // numbers must be taken from each tree's own order.
  EXPECT_EQ(isotest::FromUCS2(jpath[1].identifier), u"Banana");
  EXPECT_EQ(isotest::FromUCS2(jpath[3].identifier), u"z");
  EXPECT_EQ(jpath[3].parent, 2);
  EXPECT_EQ(jpath[4].parent, 3);

  // Each path table record points at the directory its parent's record points at.
  for (const bool j : {false, true}) {
    const auto records = RootRecords(*built, j);
    const auto table = PathTableOf(*built, j);
    EXPECT_EQ(table[0].extent, records[0].extent);
    for (const auto& r : records) {
      // Files have no path table entry, and the one-byte identifiers of the dot records are not
      // names to look up.
      if (!(r.flags & kRecordDirectory) || r.identifier.size() == 1) continue;
      const bool found = std::any_of(table.begin(), table.end(), [&](const auto& p) {
        return p.identifier == r.identifier && p.extent == r.extent && p.parent == 1;
      });
      EXPECT_TRUE(found) << r.identifier;
    }
  }
}

// Every time is the zone's local time with the zone's offset at that moment, in 15-minute
// steps: readers anywhere then see the same moment.
TEST(ISOBuilder, TimesCarryTheirZone) {
  // The sign in a POSIX zone counts westwards: 3:30 is UTC-3:30, and summer time is UTC-2:30.
  const isotest::ScopedZone zone("<-0330>3:30<-0230>,M3.2.0,M11.1.0");
  const int64_t january = 1704112496;  // 2024-01-01 12:34:56 UTC
  const int64_t july = 1719837296;     // 2024-07-01 12:34:56 UTC
  auto root = EmptyRoot();
  AddFile(*root, u"winter", 1, FileTimes(january, january, january));
  AddFile(*root, u"summer", 1, FileTimes(july, july, july));
  ISOBuildOptions options;
  options.rockRidge = true;
  options.info.useCreationDate = true;
  // The volume's creation date is in July while the fixed date below is in January, so a mix-up of
  // the two would show.
  options.info.creationDate = FileSys::MakePackedDate(july);
  options.fixedDates.enabled = true;
  options.fixedDates.modification = {true, FileSys::MakePackedDate(january)};
  const auto built = Build(*root, options);

  const auto records = RootRecords(*built);
  ASSERT_EQ(records.size(), 4u);
  // The year counts from 1900. In January 12:34:56 UTC less 3:30 is 09:04:56, with -3:30 as -14
  // quarters of an hour; in July less 2:30 is 10:04:56, with -10.
  const RecordingDate inWinter{124, 1, 1, 9, 4, 56, static_cast<uint8_t>(-14)};
  const RecordingDate inSummer{124, 7, 1, 10, 4, 56, static_cast<uint8_t>(-10)};
  EXPECT_EQ(records[0].date, inWinter);  // "." takes the fixed date
  // Files keep their own times beside the fixed date. SUMMER sorts before WINTER, though it was
  // added second.
  EXPECT_EQ(records[2].date, inSummer);
  EXPECT_EQ(records[3].date, inWinter);
  EXPECT_EQ(RootOf(built->primary).recordingDate, inWinter);
  // Descriptor dates are digits down to hundredths of a second, followed by the offset as one
  // binary byte.
  EXPECT_EQ(Text(built->primary.creationDate), "2024070110045600" + std::string(1, char(-10)));

  // Rock Ridge TF: creation, modification and access, each with the offset.
  const std::string su(records[3].systemUse.begin(), records[3].systemUse.end());
  // The header of the entry: length 0x1A = 26, that is 5 bytes and three stamps of 7; version 1;
  // and flags 7 for the three times listed.
  const size_t tf = su.find("TF\x1A\x01\x07");
  ASSERT_NE(tf, std::string::npos);
  for (size_t k = 0; k < 3; ++k) {
    RecordingDate date;
    // Stamp k starts 5 + 7k bytes into the entry, in the same 7-byte form as a record's date.
    std::copy_n(su.begin() + static_cast<long>(tf + 5 + 7 * k), 7, date.begin());
    EXPECT_EQ(date, inWinter);
  }
}

// A fixed System Use block (video CD's CD-XA record) opens every record of both trees: the
// node's own block, or zeros for a node without one.
TEST(ISOBuilder, FixedSystemUseBlocks) {
  auto root = EmptyRoot();
  const std::vector<uint8_t> folder = {0, 0, 0, 0, 0x8D, 0x55, 'X', 'A', 0, 0, 0, 0, 0, 0};
  // Only 9 bytes for a block of 14: the rest must come out as zeros.
  const std::vector<uint8_t> file = {0, 0, 0, 0, 0x0D, 0x55, 'X', 'A', 1};
  root->AddAttribute(ISOSystemUseAttrib::kKey, std::make_unique<ISOSystemUseAttrib>(folder));
  AddFile(*root, u"plain", 1);
  AddFile(*root, u"video", 1)
      .AddAttribute(ISOSystemUseAttrib::kKey, std::make_unique<ISOSystemUseAttrib>(file));
  ISOBuildOptions options;
  options.systemUseLength = 14;
  options.joliet = true;
  const auto built = Build(*root, options);
  std::vector<uint8_t> padded = file;
  padded.resize(14);
  for (const bool joliet : {false, true}) {
    const auto records = RootRecords(*built, joliet);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].systemUse, folder);
    // The root is its own parent, so its ".." carries the root's block as well.
    EXPECT_EQ(records[1].systemUse, folder);
    EXPECT_EQ(records[2].systemUse, std::vector<uint8_t>(14, 0));
    EXPECT_EQ(records[3].systemUse, padded);
    // The block length is even, but names of either parity occur, so the padding has to keep the
    // record length even.
    for (const auto& r : records) EXPECT_EQ(r.length % 2, 0);
  }
}

class ISOBoot : public HostFolderTest {};

TEST_F(ISOBoot, CatalogAndImage) {
  struct Case {
    size_t bytes;
    // Sizes round up to sectors: 1 byte takes one, 2049 bytes take two, and an empty image takes
    // none but is accepted.
    uint32_t imageSectors;
  } cases[] = {{1, 1}, {0, 0}, {2049, 2}};
  for (const auto& c : cases) {
    Put("boot.img", std::string(c.bytes, '\x5A'));
    auto root = EmptyRoot();
    ISOBuildOptions options;
    options.bootable = true;
    options.bootImagePath = Host("boot.img");
    options.bootEntry.BootIndicator = 1;
    options.bootEntry.Emulation = VX_BOOT_EMULATION_NONE;
    options.bootEntry.SectorCount = 4;
    ISOBuilder builder(*root, options);
    const uint32_t n = builder.GetVolumeDescriptorCount();
    const uint32_t p = builder.GetPathTableSectors();
    // One sector for the root folder, one for the boot catalog, and the image: all are counted as
    // directory sectors.
    EXPECT_EQ(builder.GetDirectorySectors(), 1 + 1 + c.imageSectors);
    isotest::Layout(builder, *root);
    FileSys::FileSysImage image;
    builder.WriteToImage(image);

    const auto boot = As<BootRecordDescriptor>(Bytes(image, 17));
    // The catalog follows the system area, the 3 descriptors, the path tables and the root
    // folder's single sector.
    const uint32_t catalog = 16 + n + p + 1;
    EXPECT_EQ(boot.catalogSector.value(), catalog);
    const auto bytes = Bytes(image, catalog);
    const auto validation = As<BootValidationEntry>(bytes);
    EXPECT_EQ(validation.headerId, 1);
    EXPECT_EQ(validation.platformId, 0);
    // The default developer id is the leave-unchanged marker, never an id string.
    EXPECT_EQ(Text(validation.idString), std::string(24, '\0'));
    EXPECT_EQ(validation.key55, 0x55);
    EXPECT_EQ(validation.keyAA, 0xAA);
    uint16_t sum = 0;
    // The sixteen little-endian words of the validation entry must add up to 0 modulo 65536; the
    // cast drops the carries.
    for (size_t i = 0; i < 32; i += 2) sum = uint16_t(sum + bytes[i] + (bytes[i + 1] << 8));
    EXPECT_EQ(sum, 0);
    const auto initial = As<BootInitialEntry>(bytes, 32);
    EXPECT_EQ(initial.bootIndicator, kBootable);
    EXPECT_EQ(initial.mediaType, 0);
    // The load segment is not set above, yet the entry states the customary 0x7C0 rather than
    // zero.
    EXPECT_EQ(initial.loadSegment.value(), 0x7C0);
    EXPECT_EQ(initial.sectorCount.value(), 4);
    EXPECT_EQ(initial.loadRba.value(), catalog + 1);
    for (uint32_t s = 0; s < c.imageSectors; ++s) {
      const auto data = Bytes(image, catalog + 1 + s);
      // The last sector holds only the remainder: of 2049 bytes, 2048 go to the first sector and 1
      // to the second. An empty image never gets here, so the unsigned difference does not wrap.
      const size_t filled = std::min<size_t>(2048, c.bytes - s * 2048);
      EXPECT_EQ(std::count(data.begin(), data.end(), 0x5A), static_cast<long>(filled));
    }
    // The sector behind the image was never written, so the image took no more than was counted.
    EXPECT_EQ(image.Read(catalog + 1 + c.imageSectors), nullptr);
  }

  // A developer id of its own, and a boot indicator other than 1. A sector count beyond what
  // the entry holds loads as much as it can say, not the count's low 16 bits.
  auto root = EmptyRoot();
  ISOBuildOptions options;
  options.bootable = true;
  options.bootImagePath = Host("boot.img");
  // Four characters and the terminating zero, hence 5. The accented letter must arrive as the
  // single byte E9.
  std::copy_n(u"Dev\u00E9", 5, options.bootEntry.DeveloperID);
  // The low 16 bits of 0x10000 are 0, so cutting the count would load nothing; it is capped at
  // 0xFFFF.
  options.bootEntry.SectorCount = 0x10000;
  const auto built = Build(*root, options);
  const auto bytes =
      Bytes(built->image, As<BootRecordDescriptor>(Bytes(built->image, 17)).catalogSector.value());
  // The id string starts at byte 4 of the validation entry, which opens the catalog sector.
  EXPECT_EQ(Text(std::span(bytes).subspan(4, 5)), std::string("Dev\xE9\0", 5));
  EXPECT_EQ(As<BootInitialEntry>(bytes, 32).bootIndicator, 0);
  EXPECT_EQ(As<BootInitialEntry>(bytes, 32).sectorCount.value(), 0xFFFF);
}

// A disc asked to boot must boot: without its image the layout fails. Only a file is an
// image: a folder has no bytes, and opening a pipe would wait for a writer.
TEST_F(ISOBoot, AMissingImageFailsTheLayout) {
  std::filesystem::create_directory(dir_ / "folder.img");
  ASSERT_EQ(mkfifo((dir_ / "pipe.img").c_str(), 0600), 0);
  for (const KWideString& path : {Host("missing.img"), KWideString(), KWideString(u"BS_NDEF"),
                                  Host("folder.img"), Host("pipe.img")}) {
    auto root = EmptyRoot();
    ISOBuildOptions options;
    options.bootable = true;
    options.bootImagePath = path;
    try {
      // The constructor itself must throw, before a size is asked for or a sector is written.
      ISOBuilder builder(*root, options);
      ADD_FAILURE() << path.GetUTF8();
    } catch (const KException& e) {
      EXPECT_EQ(e.Code(), VX_INVALID_SOURCE_PATH);
    }
  }
}

// A path table names a parent in 16 bits: a directory numbered above 65535 cannot be one.
TEST(ISOBuilder, ParentNumbersBeyondSixteenBitsFail) {
  for (const bool fits : {true, false}) {
    auto root = EmptyRoot();
    // Numbers 2 to 65536 for the root's children; the child with number 65535 or 65536 gets
    // one subdirectory.
    FileSys::Directory* parent = nullptr;
    // The zero-padded names sort as they were created, so folder i gets number i + 2: d65533 is
    // 65535, the largest parent 16 bits can hold, and d65534 is 65536.
    for (uint32_t i = 0; i < 65535; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "d%05u", i);
      FileSys::Directory& dir = AddDir(*root, KWideString::FromAnsi(name).str());
      if (i == (fits ? 65533u : 65534u)) parent = &dir;
    }
    // Both builds have equally many folders. Only the number of the one with a child differs, so
    // it is the parent number that fails and not the count.
    AddDir(*parent, u"sub");
    ISOBuildOptions options;
    options.info.isoLevel = 2;
    int32_t code = VX_OK;
    try {
      ISOBuilder builder(*root, options);
    } catch (const KException& e) {
      code = e.Code();
    }
    EXPECT_EQ(code, fits ? VX_OK : VX_TOO_MANY_DIRECTORIES);
  }
}

// SUSP entries: SP first in the root's ".", every record even, continuation entries where
// the entries do not fit, and long identifiers cut so that one always does.
TEST(ISOBuilder, RockRidgeInTheRecords) {
  auto root = EmptyRoot();
  auto& dir = AddDir(*root, u"folder");
  for (int i = 0; i < 40; ++i) {
    AddFile(dir, std::u16string(150, u'n') + KWideString::FromAnsi(std::to_string(i)).str(), i);
  }
  AddFile(*root, std::u16string(210, u'x') + u".bin", 1);
  ISOBuildOptions options;
  options.rockRidge = true;
  options.info.isoLevel = 3;
  options.info.longISONames = true;
  const auto built = Build(*root, options);

  const auto records = RootRecords(*built);
  const auto& dot = records[0].systemUse;
  // SP takes 7 bytes, PX 44, TF 26 and CE 28. The CE therefore starts at 77, where it is looked
  // for below.
  ASSERT_GE(dot.size(), 7u + 44 + 26 + 28);
  EXPECT_EQ(std::string(dot.begin(), dot.begin() + 7), std::string("SP\x07\x01\xBE\xEF\x00", 7));
  const size_t ce = 7 + 44 + 26;
  EXPECT_EQ(std::string(dot.begin() + ce, dot.begin() + ce + 2), "CE");
  // A CE entry holds its block at byte 4 and the offset in that block at byte 12, each
  // little-endian first. The low bytes read here are enough for an image this small.
  const uint32_t block = dot[ce + 4] | dot[ce + 5] << 8 | dot[ce + 6] << 16;
  const uint32_t offset = dot[ce + 12] | dot[ce + 13] << 8;
  const auto area = Bytes(built->image, block);
  EXPECT_EQ(std::string(area.begin() + offset, area.begin() + offset + 2), "ER");
  // The root folder fills one sector, and its continuation area follows directly.
  EXPECT_EQ(block, RootOf(built->primary).extent.le.value() + 1);

  const auto long_ = records.back();
  // A record may have 254 bytes at an even length: 33 fixed, 193 of identifier and 28 for a CE.
  // The name of 214 characters must be cut, or no entry would fit.
  EXPECT_LE(long_.identifier.size(), 193u);
  EXPECT_EQ(long_.length % 2, 0);
  const auto& su = long_.systemUse;
  // The CE is the last entry, 28 bytes from the end. An odd size means that a padding byte was
  // parsed along with the entries, and it is skipped.
  EXPECT_EQ(std::string(su.end() - 28 - (su.size() % 2), su.end() - 26 - (su.size() % 2)), "CE");

  size_t continued = 0;
  // FOLDER sorts before the long X name, so it is the first record after the dots; its extent
  // leads to the forty files.
  for (const auto& r : Records(built->image, records[2].extent, records[2].dataLength / 2048)) {
    EXPECT_EQ(r.length % 2, 0);
    EXPECT_LE(r.length, 254);
    continued +=
        std::string(r.systemUse.begin(), r.systemUse.end()).find("CE") != std::string::npos;
  }
  // The forty long names need a continuation, while the folder's own "." and ".." fit without one.
  EXPECT_EQ(continued, 40u);
}

}  // namespace
