// The structures the UDF builder chooses: where they lie, unique ids, revision differences,
// the virtual partition's end, identifiers, streams and files of an earlier session.
#include <gtest/gtest.h>

#include <cstring>

#include "core/exception.h"
#include "core/fs_object_streams.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/udf/alloc_attributes.h"
#include "udf_image.h"

namespace {

using namespace udftest;
using FileSys::FileTimes;

// Views the bytes of a sector as a T, without a copy. The reference points into the map and is
// good only as long as the map is. Nothing checks the end, so `offset` plus the size of T has to
// stay within the sector.
template <typename T>
const T& At(const FileSysImage& map, uint32_t sector, size_t offset = 0) {
  const FileSys::Sector* data = map.Read(sector);
  // A sector that the layout wrote nothing to gives null. Throwing fails the test with the
  // sector's number, and saves each caller a check.
  if (!data) throw std::runtime_error("no sector " + std::to_string(sector));
  return *reinterpret_cast<const T*>(data->data() + offset);
}

// A file of `size` bytes that no host file backs.
std::unique_ptr<FileSys::FileImpl> Imported(int64_t size, int32_t address) {
  auto file = FileSys::NewFile({}, FileTimes(0, 0, 0), 0, size);
  // The address is the disc sector where the data already lies. With it and an empty host path the
  // builder refers to the data and has nothing to write.
  file->SetAddress(address);
  return file;
}

// The path is never opened. The layout needs only the size, so these tests get by without files on
// the host.
std::unique_ptr<FileSys::FileImpl> Local(int64_t size) {
  return FileSys::NewFile(u"/nonexistent", FileTimes(0, 0, 0), 0, size);
}

// The map holds the sectors that were laid out, and the session says how many there are and which
// files are still to be written.
struct Built {
  FileSysImage map;
  Session session;
};

// Besides filling the map, the layout leaves attributes such as unique ids and entry blocks on the
// nodes of `root`. The tests read them back from there, so the tree has to live on after the
// build.
std::unique_ptr<Built> Build(Directory& root, const UDFBuilderParams& params) {
  auto built = std::make_unique<Built>();
  built->session = LayOut(root, built->map, params);
  return built;
}

// The part for implementation use has no fixed place. It follows two tables of four bytes for each
// partition, hence 8 * partitionCount: one partition puts it 8 bytes after the fixed part, two put
// it 16 after.
const IntegrityImplementationUse& IntegrityUse(const FileSysImage& map) {
  const auto& lvid = At<IntegrityDescriptor>(map, 64);
  return At<IntegrityImplementationUse>(map, 64,
                                        sizeof(IntegrityDescriptor) + 8 * lvid.partitionCount);
}

// An empty root makes the smallest volume, so the places can be given as fixed sectors.
TEST(UDFStructures, OnlyTheRootTakesThePartitionsFirstBlocks) {
  struct Case {
    int32_t revision;
    uint32_t fileSet;  // sector
    uint16_t entryTag;
  };
  // From 2.50 the metadata file's entry and its first 32-block unit come first.
  for (const Case c :
       {Case{VX_UDF_102, 257, kTagFileEntry}, Case{VX_UDF_201, 257, kTagExtendedFileEntry},
        Case{VX_UDF_250, 320, kTagExtendedFileEntry}}) {
    SCOPED_TRACE(c.revision);
    auto root = FileSys::NewDirectory(FileTimes(), 0);
    auto built = Build(*root, Params(c.revision, VX_UDF_PHYSICAL));
    const FileSysImage& map = built->map;
    EXPECT_EQ(At<Tag>(map, c.fileSet).identifier, kTagFileSet);
    // At 1.02 a terminating descriptor follows the file set and takes a block of its own, which
    // moves the root's entry. The entry lies in sector 259 for 1.02, 258 for 2.01 and 321 for
    // 2.50.
    const uint32_t fileSetBlocks = c.revision == VX_UDF_102 ? 2 : 1;
    if (fileSetBlocks == 2) {
      EXPECT_EQ(At<Tag>(map, c.fileSet + 1).identifier, kTagTerminating);
    }
    const uint32_t entry = c.fileSet + fileSetBlocks;
    EXPECT_EQ(At<Tag>(map, entry).identifier, c.entryTag);
    // The root's identifiers begin in the block after its entry, and the first of them leads to
    // the parent.
    const auto& fid = At<FileIdentifierDescriptor>(map, entry + 1);
    EXPECT_EQ(fid.tag.identifier, kTagFileIdentifier);
    // 0x02 marks a folder and 0x08 the parent, so together 0x0A. The parent's identifier has no
    // name, hence the length of 0.
    EXPECT_EQ(fid.characteristics, 0x0A);
    EXPECT_EQ(fid.identifierLength, 0);
    EXPECT_EQ(fid.icb.uniqueId, 0u);  // the root is its own parent, with id 0
    EXPECT_EQ(IntegrityUse(map).fileCount, 0u);
    EXPECT_EQ(IntegrityUse(map).directoryCount, 1u);
    // The root has id 0 and uses up none, so this is still the id that the first child would get,
    // as `dir` does in the next test.
    EXPECT_EQ(At<IntegrityDescriptor>(map, 64).nextUniqueId, 53u);
  }
}

TEST(UDFStructures, UniqueIdsAndRevisionDifferences) {
  // `childIds` says whether an identifier repeats the unique id of its file, which it does from
  // 2.00 on. `minRead` can be lower than the revision written: a 2.60 volume can be read from 2.50
  // on.
  struct Case {
    int32_t revision;
    bool childIds;
    uint16_t minRead;
  };
  for (const Case c : {Case{VX_UDF_102, false, 0x102}, Case{VX_UDF_150, false, 0x150},
                       Case{VX_UDF_200, true, 0x200}, Case{VX_UDF_260, true, 0x250}}) {
    SCOPED_TRACE(c.revision);
    auto root = FileSys::NewDirectory(FileTimes(), 0);
    auto& dir = *root->AddChild(u"dir", FileSys::NewDirectory(FileTimes(), 0)).AsDirectory();
    dir.AddChild(u"inner", Local(10));
    root->AddChild(u"top", Local(0));
    auto built = Build(*root, Params(c.revision, VX_UDF_PHYSICAL));
    // Ids are given depth first: `dir` takes 53, `inner` within it 54, and only then `top` 55. The
    // next free one is therefore 56.
    EXPECT_EQ(GetUDFBuildAttribs(dir).uniqueId, 53u);
    EXPECT_EQ(GetUDFBuildAttribs(*dir.FindChild(u"inner")).uniqueId, 54u);
    EXPECT_EQ(GetUDFBuildAttribs(*root->FindChild(u"top")).uniqueId, 55u);
    // The layout leaves the nodes without a record of extents on a disc: only the Blu-ray
    // builder's own layout has one.
    const FileSys::FSObject* nodes[] = {root.get(), &dir, dir.FindChild(u"inner"),
                                        root->FindChild(u"top")};
    for (const FileSys::FSObject* node : nodes) {
      EXPECT_EQ(node->GetAttribute(AllocAttributes::kKey), nullptr);
    }
    const FileSysImage& map = built->map;
    const auto& use = IntegrityUse(map);
    EXPECT_EQ(use.minReadRevision, c.minRead);
    EXPECT_EQ(use.minWriteRevision, c.revision);
    EXPECT_EQ(use.maxWriteRevision, c.revision);
    EXPECT_EQ(use.fileCount, 2u);
    // The root counts as a folder, so it makes two with `dir`.
    EXPECT_EQ(use.directoryCount, 2u);
    EXPECT_EQ(At<IntegrityDescriptor>(map, 64).nextUniqueId, 56u);
    // The root's stream: the parent, the file, then the folder.
    const uint32_t stream = GetUDFBuildAttribs(*root).extents.GetFirst();
    // A stream's block counts from the start of the partition it lies in: sector 257 for a plain
    // physical one, but 320 from 2.50 on, where the blocks are those of the metadata partition.
    const uint32_t sector = c.revision >= VX_UDF_250 ? 320 + stream : 257 + stream;
    const auto& parent = At<FileIdentifierDescriptor>(map, sector);
    // The parent's identifier is 38 bytes without a name, padded to a multiple of four, so the
    // next one begins at 40.
    const auto& file = At<FileIdentifierDescriptor>(map, sector, 40);
    EXPECT_EQ(file.characteristics, 0);
    EXPECT_EQ(file.icb.uniqueId, c.childIds ? 55u : 0u);
    const size_t fileLength = FileIdentifierLength(2 * 3, false);
    // 0x02 marks the folder. It comes second in the stream although it was added first and has the
    // lower id, so the order of identifiers is not the order of ids.
    EXPECT_EQ(At<FileIdentifierDescriptor>(map, sector, 40 + fileLength).characteristics, 0x02);
    EXPECT_EQ(parent.icb.uniqueId, 0u);
  }
}

// A virtual partition is found from the end of the session, so the last sector must hold the entry
// of the allocation table, and nothing may follow it.
TEST(UDFStructures, AVirtualSessionEndsWithTheTablesEntry) {
  auto root = FileSys::NewDirectory(FileTimes(), 0);
  root->AddChild(u"a", Local(5000));
  auto built = Build(*root, Params(VX_UDF_201, VX_UDF_VIRTUAL));
  const FileSysImage& map = built->map;
  const uint32_t last = built->session.size - 1;
  // `last` is an index, so the size is last + 1, and it has to be a whole number of 16-sector
  // units: a session of 1008 sectors passes, one of 1007 does not.
  EXPECT_EQ((last + 1) % 16, 0u);
  const auto& vat = At<ExtendedFileEntry>(map, last);
  EXPECT_EQ(vat.tag.identifier, kTagExtendedFileEntry);
  EXPECT_EQ(vat.icb.fileType, kFileTypeVAT);
  EXPECT_EQ(At<AnchorDescriptor>(map, last - 256).tag.identifier, kTagAnchor);
  EXPECT_EQ(At<IntegrityDescriptor>(map, 64).integrityType, 0u);  // open
  const auto& pd = At<PartitionDescriptor>(map, 34);
  // The partition reaches to the very end of the session and so takes in the table's own entry.
  EXPECT_EQ(pd.start + pd.length, last + 1);
  // The table: its header, then one entry per virtual block (file set, root entry, file entry).
  const uint32_t tableSector =
      257 + At<ShortAd>(map, last, sizeof(ExtendedFileEntry) + 132).position;
  // The table's place comes from the first allocation descriptor of its entry, which stands after
  // the fixed part and 132 bytes of extended attributes. Its position counts from the partition's
  // start, so 257 is added.
  const auto& header = At<VATHeader>(map, tableSector);
  EXPECT_EQ(header.headerLength, 152);
  EXPECT_EQ(header.fileCount, 1u);
  // A header of 152 bytes and three entries of four make 164. The data blocks of `a` add none, so
  // only the structures go through the table.
  EXPECT_EQ(vat.informationLength, 152u + 4 * 3);
}

// The metadata mirror lies whole inside the partition, and the session's last anchor after it:
// its last block is part of the session even when nothing of the metadata file was written
// there, as the metadata file's own last block is.
TEST(UDFStructures, TheMetadataMirrorEndsBeforeTheLastAnchor) {
  // Searches the whole partition for the two metadata entries by their tag and file type, so the
  // test does not depend on where the layout puts them.
  auto root = FileSys::NewDirectory(FileTimes(), 0);
  root->AddChild(u"a", Local(5000));
  auto built = Build(*root, Params(VX_UDF_250, VX_UDF_PHYSICAL));
  const FileSysImage& map = built->map;
  const uint32_t last = built->session.size - 1;
  EXPECT_EQ(At<AnchorDescriptor>(map, last).tag.identifier, kTagAnchor);
  const auto& pd = At<PartitionDescriptor>(map, 34);
  // The last anchor comes right after the partition's last block and is not part of it.
  EXPECT_EQ(pd.start + pd.length, last);
  uint32_t mirrors = 0;
  for (uint32_t sector = pd.start; sector < last; ++sector) {
    const FileSys::Sector* data = map.Read(sector);
    // Read directly and not through At, which throws for a sector that was not written. Such gaps
    // are normal within the partition.
    if (!data) continue;
    const auto& entry = *reinterpret_cast<const ExtendedFileEntry*>(data->data());
    if (entry.tag.identifier != kTagExtendedFileEntry) continue;
    if (entry.icb.fileType != kFileTypeMetadata && entry.icb.fileType != kFileTypeMetadataMirror) {
      continue;
    }
    ++mirrors;
    for (uint32_t at = 0; at < entry.allocationDescriptorsLength; at += sizeof(ShortAd)) {
      const auto& extent =
          At<ShortAd>(map, sector, sizeof(ExtendedFileEntry) + entry.extendedAttributesLength + at);
      // The upper two bits of the length give the extent's type and have to be masked off. A
      // length of 65536 gives 32 blocks.
      const uint32_t blocks = (extent.length & 0x3FFFFFFF) / 2048;
      // The sum is the first sector after the extent, so it may equal the anchor's sector but not
      // pass it.
      EXPECT_LE(pd.start + extent.position + blocks, last) << "an extent runs past the anchor";
      EXPECT_TRUE(map.IsAllocated(pd.start + extent.position + blocks - 1));
    }
  }
  // Without this count the test would also pass if the search found no metadata entry at all.
  EXPECT_EQ(mirrors, 2u);
}

TEST(UDFStructures, ImplementationIdentifierAndIntegrityExtent) {
  // `extent` is the length in bytes of the space for integrity descriptors: two sectors for
  // read-only access, four for the rewritable and overwritable kinds.
  struct Case {
    const char* text;
    uint32_t accessType;
    const char* identifier;
    uint32_t extent;
  };
  // The field holds 23 bytes, and the leading asterisk takes one. Of the 25 characters in the last
  // case 22 remain, so XYZ is cut off, and an empty text gives the default name.
  for (const Case c :
       {Case{"", kAccessReadOnly, "*Quillmere  ", 4096},
        Case{"0123456789012345678901", kAccessRewritable, "*0123456789012345678901", 8192},
        Case{"0123456789012345678901XYZ", kAccessOverwritable, "*0123456789012345678901", 8192}}) {
    SCOPED_TRACE(c.text);
    auto root = FileSys::NewDirectory(FileTimes(), 0);
    UDFBuilderParams params = Params(VX_UDF_201, VX_UDF_PHYSICAL);
    // Copies no closing zero, so a short text counts on the field having been zero before.
    std::memcpy(params.options.ImplementationID, c.text,
                std::min(std::strlen(c.text), sizeof params.options.ImplementationID));
    params.accessType = c.accessType;
    auto built = Build(*root, params);
    const auto& pvd = At<PrimaryVolumeDescriptor>(built->map, 32);
    // strnlen stops at 23 because an identifier that fills the field has no closing zero.
    EXPECT_EQ(
        std::string(
            reinterpret_cast<const char*>(pvd.implementationIdentifier.identifier),
            strnlen(reinterpret_cast<const char*>(pvd.implementationIdentifier.identifier), 23)),
        c.identifier);
    EXPECT_EQ(At<LogicalVolumeDescriptor>(built->map, 35).integritySequence.length, c.extent);
  }
}

// Neither control character can stay in a name, so both names would become x_. The first file
// keeps that name, and the second must get a different one.
TEST(UDFStructures, NamesThatMeetGetUniqueAndStreamsFollowTheSwitch) {
  auto root = FileSys::NewDirectory(FileTimes(), 0);
  auto& a = *root->AddChild(u"x\u0001", Local(1)).AsFile();
  auto& b = *root->AddChild(u"x\u0002", Local(1)).AsFile();
  auto streams = FileSys::NewDirectory(FileTimes(), 0);
  streams->AddChild(u"meta", Local(100));
  a.AddAttribute(FileSys::StreamDirectory::kKey,
                 std::make_unique<FileSys::StreamDirectory>(std::move(streams)));
  // Without streams first: a build leaves attributes on the nodes, and the check that the stream
  // folder has none depends on no earlier build having laid it out.
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    auto built = Build(*root, Params(VX_UDF_201, VX_UDF_PHYSICAL, on));
    EXPECT_EQ(GetUDFName(a), u"x_");
    EXPECT_NE(GetUDFName(b), GetUDFName(a));
    // The files whose data is still to be written: `a` and `b`, and with streams on also the
    // stream `meta`, which has data of its own.
    EXPECT_EQ(built->session.files.size(), on ? 3u : 2u);
    auto& directory =
        dynamic_cast<FileSys::StreamDirectory*>(a.GetAttribute(FileSys::StreamDirectory::kKey))
            ->GetStreams();
    const auto& entry = At<ExtendedFileEntry>(built->map, 257 + GetUDFBuildAttribs(a).entry.block);
    if (!on) {
      EXPECT_EQ(directory.GetAttribute(UDFBuildAttribs::kKey), nullptr);
      // A length of 0 means that the entry refers to no stream folder.
      EXPECT_EQ(entry.streamDirectoryIcb.length, 0u);
      continue;
    }
    const auto& sd = GetUDFBuildAttribs(directory);
    EXPECT_EQ(entry.streamDirectoryIcb.location.block, sd.entry.block);
    // The object size counts the file's own byte and the 100 of its stream.
    EXPECT_EQ(entry.objectSize, 1u + 100u);
    const auto& sdEntry = At<ExtendedFileEntry>(built->map, 257 + sd.entry.block);
    EXPECT_EQ(sdEntry.icb.fileType, kFileTypeStreamDirectory);
    // The stream folder has no id of its own but shares that of its file.
    EXPECT_EQ(sd.uniqueId, GetUDFBuildAttribs(a).uniqueId);
    auto& stream = *directory.FindChild(u"meta");
    const auto& streamEntry =
        At<ExtendedFileEntry>(built->map, 257 + GetUDFBuildAttribs(stream).entry.block);
    EXPECT_EQ(streamEntry.icb.flags & kIcbStream, kIcbStream);
    EXPECT_EQ(streamEntry.informationLength, 100u);
  }
}

// Each child shows one way in which a file's data can already lie on the disc. The new entries
// must point there, or carry the embedded bytes along, without anything to write again.
TEST(UDFStructures, FilesOfAnEarlierSessionKeepTheirData) {
  // Recorded extents (one of them a hole), a recorded run, data embedded in the old entry.
  auto root = FileSys::NewDirectory(FileTimes(), 0);
  auto& runs = *root->AddChild(u"runs", Imported(3 * 2048, 3000)).AsFile();
  auto alloc = std::make_unique<AllocAttributes>();
  alloc->extentsRecorded = true;
  alloc->extents.Add({2048, 3000});
  // The extent's type goes into the upper two bits of the length. This sector has no place on the
  // disc, yet it counts in the file's size, so the three make 6144 bytes.
  alloc->extents.Add({(kExtentUnallocated << kExtentTypeShift) | 2048, 0});
  alloc->extents.Add({2048, 4000});
  runs.AddAttribute(AllocAttributes::kKey, std::move(alloc));
  auto& plain = *root->AddChild(u"plain", Imported(5000, 2000)).AsFile();
  // An ISO 9660 file of two parts that lie apart.
  auto& apart = *root->AddChild(u"apart", Imported(2048 + 3000, 5000)).AsFile();
  // The constructor takes sector and then length, while Add takes length and then sector. So this
  // is 2048 bytes at sector 5000, followed by 3000 bytes at sector 6000.
  FileSys::ExtentList aligned(5000, 2048);
  aligned.Add({3000, 6000});
  apart.AddAttribute(FileSys::FileExtentsAttr::kKey,
                     std::make_unique<FileSys::FileExtentsAttr>(aligned));
  // Used only in the last case below: its first part ends after 1000 bytes, in the middle of a
  // sector.
  FileSys::ExtentList parts(5000, 1000);
  parts.Add({3000, 6000});
  auto& small = *root->AddChild(u"small", Imported(5, 2500)).AsFile();
  auto embedded = std::make_unique<AllocAttributes>();
  // Where the data stood in the old entry: after 216 bytes of fixed fields and 132 of extended
  // attributes. The bytes that the new entry gets are those in embeddedData.
  embedded->embeddedOffset = 216 + 132;
  embedded->embeddedData = {'h', 'e', 'l', 'l', 'o'};
  small.AddAttribute(AllocAttributes::kKey, std::move(embedded));
  auto built = Build(*root, Params(VX_UDF_201, VX_UDF_PHYSICAL));
  const auto entry = [&](FileSys::FSObject& node) -> const ExtendedFileEntry& {
    return At<ExtendedFileEntry>(built->map, 257 + GetUDFBuildAttribs(node).entry.block);
  };
  // Gives descriptor `i` of a node's entry, at eight bytes each, behind the fixed part and the
  // extended attributes.
  const auto ads = [&](FileSys::FSObject& node, size_t i) -> const ShortAd& {
    return At<ShortAd>(built->map, 257 + GetUDFBuildAttribs(node).entry.block,
                       sizeof(ExtendedFileEntry) + 132 + 8 * i);
  };
  EXPECT_EQ(entry(runs).informationLength, 3u * 2048);
  // Three descriptors of eight bytes. The hole keeps its own, so the data after it stays at the
  // right offset in the file.
  EXPECT_EQ(entry(runs).allocationDescriptorsLength, 24u);
  // Positions count from the partition's start, so sector 3000 becomes 2743.
  EXPECT_EQ(ads(runs, 0).position, 3000u - 257);
  EXPECT_EQ(ads(runs, 1).length >> 30, kExtentUnallocated);
  EXPECT_EQ(ads(runs, 2).position, 4000u - 257);
  EXPECT_EQ(ads(plain, 0).position, 2000u - 257);
  EXPECT_EQ(ads(plain, 0).length, 5000u);
  EXPECT_EQ(entry(apart).allocationDescriptorsLength, 16u);
  EXPECT_EQ(ads(apart, 0).position, 5000u - 257);
  EXPECT_EQ(ads(apart, 0).length, 2048u);
  EXPECT_EQ(ads(apart, 1).position, 6000u - 257);
  EXPECT_EQ(ads(apart, 1).length, 3000u);
  EXPECT_EQ(entry(small).icb.flags & kIcbAllocationMask, kIcbEmbedded);
  EXPECT_EQ(entry(small).informationLength, 5u);
  // Embedded data stands where the descriptors would, so the address of the first descriptor is
  // that of the first byte.
  const auto* data = reinterpret_cast<const char*>(&ads(small, 0));
  EXPECT_EQ(std::string(data, 5), "hello");
  // Nothing has to be copied from the host, as the data stays on the disc or went into the entry.
  EXPECT_TRUE(built->session.files.empty());

  // Data before the partition cannot be addressed in it; embedded data that was not kept
  // cannot be written again.
  auto early = FileSys::NewDirectory(FileTimes(), 0);
  // Sector 100 lies before the partition's first sector, 257, and a position cannot be negative.
  early->AddChild(u"early", Imported(100, 100));
  EXPECT_THROW(Build(*early, Params(VX_UDF_201, VX_UDF_PHYSICAL)), KException);
  auto lost = FileSys::NewDirectory(FileTimes(), 0);
  auto& file = *lost->AddChild(u"lost", Imported(5, 3000)).AsFile();
  auto missing = std::make_unique<AllocAttributes>();
  // An offset without the bytes says that there was embedded data, but not what it was.
  missing->embeddedOffset = 216;
  file.AddAttribute(AllocAttributes::kKey, std::move(missing));
  EXPECT_THROW(Build(*lost, Params(VX_UDF_201, VX_UDF_PHYSICAL)), KException);
  // Nor can a part other than the last that ends inside a sector.
  auto unaligned = FileSys::NewDirectory(FileTimes(), 0);
  // The size of 4000 agrees with the two parts, so the refusal comes from the first part's 1000
  // bytes, which are not a multiple of 2048.
  auto& odd = *unaligned->AddChild(u"odd", Imported(1000 + 3000, 5000)).AsFile();
  odd.AddAttribute(FileSys::FileExtentsAttr::kKey,
                   std::make_unique<FileSys::FileExtentsAttr>(parts));
  EXPECT_THROW(Build(*unaligned, Params(VX_UDF_201, VX_UDF_PHYSICAL)), KException);
}

TEST(UDFStructures, StreamFilesOfABlurayTreeAreRealTimeFilesFrom201) {
  // The file type of a file in the folders `path` below the root.
  const auto typeOf = [](std::initializer_list<const char16_t*> path, int32_t revision) {
    // Each call builds a volume of its own, so no case sees the attributes of another.
    auto root = FileSys::NewDirectory(FileTimes(), 0);
    Directory* at = root.get();
    // Goes one folder deeper with each name, so `at` ends at the folder that gets the file.
    for (const char16_t* name : path) {
      at = at->AddChild(name, FileSys::NewDirectory(FileTimes(), 0)).AsDirectory();
    }
    FileSys::FSObject& file = at->AddChild(u"00000.m2ts", Local(10));
    auto built = Build(*root, Params(revision, VX_UDF_PHYSICAL));
    return At<ExtendedFileEntry>(built->map, 257 + GetUDFBuildAttribs(file).entry.block)
        .icb.fileType;
  };
  // The file type depends on the whole path from the root: BDMV or BDAV at the top and STREAM
  // directly in it, in capitals. The cases below change one condition each: the revision, the case
  // of either name, a missing STREAM, and a folder above.
  EXPECT_EQ(typeOf({u"BDMV", u"STREAM"}, VX_UDF_201), kFileTypeRealTime);
  EXPECT_EQ(typeOf({u"BDAV", u"STREAM"}, VX_UDF_201), kFileTypeRealTime);
  EXPECT_EQ(typeOf({u"BDMV", u"STREAM"}, VX_UDF_200), kFileTypeRegular);
  EXPECT_EQ(typeOf({u"bdmv", u"STREAM"}, VX_UDF_201), kFileTypeRegular);
  EXPECT_EQ(typeOf({u"BDMV", u"Stream"}, VX_UDF_201), kFileTypeRegular);
  EXPECT_EQ(typeOf({u"BDMV"}, VX_UDF_201), kFileTypeRegular);
  EXPECT_EQ(typeOf({u"X", u"BDMV", u"STREAM"}, VX_UDF_201), kFileTypeRegular);
}

TEST(UDFStructures, AnUnknownPartitionKindIsRefused) {
  auto root = FileSys::NewDirectory(FileTimes(), 0);
  try {
    // 3 is none of the partition kinds that the builder knows. The refusal uses the code for a
    // wrong UDF version, so a caller cannot tell the two apart by it.
    Build(*root, Params(VX_UDF_201, 3));
    FAIL();
  } catch (const KException& e) {
    EXPECT_EQ(e.Code(), VX_INVALID_UDF_VERSION);
  }
}

}  // namespace
