/*
 * Lays out a directory tree as a UDF volume and writes its structures into an image. The
 * constructor does the planning: it sets up the partitions, gives the nodes names and unique ids,
 * and allocates places for the file set, the entries and the directory data, kept in a
 * UDFBuildAttribs attribute on the node. AssignFiles then places file data, and
 * AddStreamDirectories extends its list with the files' streams. Build comes last, because it
 * turns the recorded places into descriptors and takes the image's size to find where the closing
 * anchor goes.
 */
#include "filesystems/udf/udf_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/disc_names.h"
#include "core/exception.h"
#include "core/fs_object_streams.h"
#include "core/time_convert.h"
#include "core/unique_name_generator.h"
#include "filesystems/disc_file_reader.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_primitives.h"

namespace FileSys::UDFLib {
namespace {

constexpr uint32_t kBlock = 2048;
constexpr uint32_t kReserveSequence = 48;
// UDF 2.3.4.2: a name has at most 255 bytes, 127 characters in 16-bit units.
constexpr NamingRule kUDFNamingRule = {127, 127, 127};
// 4/14.4.3: file characteristics.
constexpr uint8_t kCharHidden = 0x01;
constexpr uint8_t kCharDirectory = 0x02;
constexpr uint8_t kCharParent = 0x08;
// 3/10.10.3: integrity types.
constexpr uint32_t kIntegrityOpen = 0;
constexpr uint32_t kIntegrityClose = 1;
// 3/10.5.2: the partition is allocated.
constexpr uint16_t kPartitionAllocated = 1;
constexpr uint8_t kDomainLevel = 3;
constexpr uint8_t kVolumeLevel = 2;

uint16_t RevisionOf(const TUDFOptionsExData& options) {
  return static_cast<uint16_t>(options.Version);
}

// Views a sector's bytes as a descriptor, so that writing its fields fills the sector directly.
// The reference is good as long as the sector is.
template <typename T>
T& Descriptor(Sector& sector) {
  static_assert(sizeof(T) <= kBlock);
  return *reinterpret_cast<T*>(sector.data());
}

// The field has a fixed size and may be full, with no zero at its end: the text stops at the first
// zero or at the field's end.
std::string_view Bytes(const uint8_t* field, size_t size) {
  const auto* end = std::find(field, field + size, uint8_t{0});
  return {reinterpret_cast<const char*>(field), static_cast<size_t>(end - field)};
}

bool IsHidden(const FSObject& node) { return (node.GetAttributes() & kHiddenAttribute) != 0; }

// The logical block of a byte offset into a directory's identifier stream.
uint32_t BlockAt(const ExtentList& extents, uint64_t offset) {
  // An extent takes up whole blocks even if its length does not: one of 3000 bytes starting at
  // block 10 covers offsets 0 to 4095, so offset 2500 is in block 11 and offset 4096 in the next
  // extent. An offset past the last extent throws.
  for (const Extent& extent : extents.Extents()) {
    const uint64_t bytes = uint64_t{(extent.length + kBlock - 1) / kBlock} * kBlock;
    if (offset < bytes) return extent.start + static_cast<uint32_t>(offset / kBlock);
    offset -= bytes;
  }
  throw KException(VX_GENERAL_ERROR);
}

// Whether the tree refers to a file of an earlier session, whose data stays where it was.
bool HoldsEarlierFiles(Directory& root) {
  // Walks with its own list of folders instead of recursion, so a deep tree does not use up the
  // stack.
  std::vector<Directory*> folders{&root};
  while (!folders.empty()) {
    Directory* folder = folders.back();
    folders.pop_back();
    for (const auto& child : folder->Children()) {
      if (Directory* sub = child->AsDirectory()) {
        folders.push_back(sub);
      } else if (File* file = child->AsFile(); file && file->HasNoSourcePath()) {
        return true;
      }
    }
  }
  return false;
}

// Streams hang on a node as an attribute, not among its children, so a walk over Children() does
// not meet them. Null if the node has none.
Directory* StreamsOf(FSObject& node) {
  auto* attribute = dynamic_cast<StreamDirectory*>(node.GetAttribute(StreamDirectory::kKey));
  return attribute ? &attribute->GetStreams() : nullptr;
}

}  // namespace

// Finds the node's attributes or adds empty ones. Because it creates them, code that must tell
// whether a node takes part in the build asks GetAttribute instead.
UDFBuildAttribs& GetUDFBuildAttribs(FSObject& node) {
  if (auto* attribs = dynamic_cast<UDFBuildAttribs*>(node.GetAttribute(UDFBuildAttribs::kKey))) {
    return *attribs;
  }
  auto attribs = std::make_unique<UDFBuildAttribs>();
  UDFBuildAttribs& held = *attribs;
  node.AddAttribute(UDFBuildAttribs::kKey, std::move(attribs));
  return held;
}

// Looks without adding anything: a node that was never named answers an empty string.
KWideString GetUDFName(const FSObject& node) {
  const auto* attribs =
      dynamic_cast<const UDFBuildAttribs*>(node.GetAttribute(UDFBuildAttribs::kKey));
  return attribs ? attribs->name : KWideString();
}

std::unique_ptr<UDFBuilder> CreateUDFBuilder(Directory& root, IImage& image,
                                             const UDFBuilderParams& params) {
  return std::make_unique<UDFBuilder>(root, image, params);
}

// Takes over the parameters and works out places relative to the session's start; the partitions
// and the tree are left to the other constructor. Revision 1.02 gets two file set blocks, the
// second for a terminating descriptor.
UDFBuilder::UDFBuilder(Directory& root, IImage& image, const UDFBuilderParams& params,
                       std::unique_ptr<IImageAllocator> allocator)
    : root_(root),
      image_(image),
      params_(params),
      revision_(RevisionOf(params.options)),
      start_(image.GetStart()),
      allocator_(std::move(allocator)),
      implementation_(ImplementationText(
          Bytes(params.options.ImplementationID, sizeof params.options.ImplementationID))),
      mainSequence_(start_ + kMainSequenceOffset),
      reserveSequence_(start_ + kReserveSequence),
      integrity_(start_ + kIntegrityOffset),
      fileSetBlocks_(revision_ == kRevision102 ? 2 : 1) {
  config_ = {params.sixteenBitNames, revision_, DescriptorVersion(revision_)};
  entries_ = CreateFileEntryBuilder(revision_, params.icbFlags, implementation_);
}

// The order matters throughout: partitions before any allocation, names before directories are
// placed, because a directory's size depends on its children's names, and the root's entry before
// its contents.
UDFBuilder::UDFBuilder(Directory& root, IImage& image, const UDFBuilderParams& params)
    : UDFBuilder(root, image, params, std::make_unique<StdImageAllocator>(image.GetStart())) {
  // A second, non-owning pointer to the allocator just made, with its full type. AssignFiles needs
  // it and throws without it.
  standard_ = static_cast<StdImageAllocator*>(allocator_.get());
  IImageAllocator& allocator = *allocator_;
  const int32_t kind = params.options.PartitionType;
  const uint32_t reserved = params.reservedBlocks;
  // A later session that still refers to files of earlier ones, whose data lies before this
  // session's start.
  const bool continues = start_ != 0 && HoldsEarlierFiles(root_);
  if (continues && params.fixedPlaces) {
    // The partition grown from the first session's start covers this session's own
    // structures: they are named at the first session's places instead.
    shift_ = start_;
    // The structures are named at these places but written `shift_` sectors further on, by
    // PutDescriptor: in a session starting at 10000, what is named at sector 48 is written at
    // 10048.
    mainSequence_ = kMainSequenceOffset;
    reserveSequence_ = kReserveSequence;
    integrity_ = kIntegrityOffset;
  }
  switch (kind) {
    case VX_UDF_PHYSICAL:
    case VX_UDF_VIRTUAL:
      physical_ = std::make_unique<PhysicalPartition>(image, allocator, revision_, start_, reserved,
                                                      params.accessType, continues);
      break;
    case VX_UDF_SPARABLE:
      physical_ = std::make_unique<SparablePartition>(image, allocator, revision_, start_, reserved,
                                                      params.accessType, continues);
      break;
    default:
      throw KException(VX_INVALID_UDF_VERSION);
  }
  if (kind == VX_UDF_VIRTUAL) {
    // The second partition lies over the physical one and is handed a pointer to it. A virtual one
    // is chosen by the partition type alone, a metadata partition by revision 2.50 or later.
    second_ =
        std::make_unique<VirtualPartition>(revision_, start_, physical_.get(), params.volumeLabel,
                                           params.sixteenBitNames, implementation_);
  } else if (revision_ >= kRevision250) {
    second_ = std::make_unique<MetaPartition>(revision_, physical_.get(), start_,
                                              params.metadataBitmap, implementation_);
  }
  // `main_` is the partition that holds the entries and the file set: the second one if there is
  // one, else the physical.
  main_ = second_ ? second_.get() : physical_.get();
  // A virtual partition maps single blocks: identifier streams stay physical.
  directories_ = kind == VX_UDF_VIRTUAL ? physical_.get() : main_;

  UDFBuildAttribs& rootAttribs = GetUDFBuildAttribs(root_);
  // Attributes left on the tree by an earlier build are cleared, so that old places and ids do not
  // get into this one.
  rootAttribs = UDFBuildAttribs{};
  rootAttribs.parent = &root_;
  NameTree(root_);
  if (auto* vat = dynamic_cast<VirtualPartition*>(second_.get())) {
    // Comes after NameTree, which settles the counts and hands out the ids; the table takes the
    // next id for itself.
    vat->SetVATInfo(nextUniqueId_++, fileCount_, directoryCount_);
  }
  const ExtentList fileSet =
      main_->AllocateExtents(AllocationKind::Data, uint64_t{kBlock} * fileSetBlocks_, 1);
  fileSet_ = {fileSet.GetFirst(), fileSet.GetPartition()};
  const ExtentList rootEntry = main_->AllocateExtents(AllocationKind::Entry, kBlock, 1);
  rootAttribs.entry = {rootEntry.GetFirst(), rootEntry.GetPartition()};
  // The root's entry was placed just above, since PlaceDirectory places the entries of the
  // children but not that of the directory it is given.
  PlaceDirectory(root_);
}

UDFBuilder::~UDFBuilder() = default;

// At least 4096 bytes, the two sectors that WriteIntegrity fills with the descriptor and its
// terminator. Rewritable and overwritable media get four sectors.
uint32_t UDFBuilder::IntegrityExtentBytes(uint32_t accessType) {
  return accessType == kAccessRewritable || accessType == kAccessOverwritable ? 8192 : 4096;
}

// ---- Names, unique ids, imported extents

void UDFBuilder::NameTree(Directory& directory) {
  // One generator for each directory: names have to differ among siblings, not across the tree.
  UniqueNameGenerator names(kUDFNamingRule, kUDFNamingRule);
  for (const auto& child : directory.Children()) {
    UDFBuildAttribs& attribs = GetUDFBuildAttribs(*child);
    // Cleared before use, so that nothing of an earlier build remains; the fields are then set by
    // the steps below.
    attribs = UDFBuildAttribs{};
    attribs.parent = &directory;
    const KWideString udfName = BuildUDFName(child->GetName().str(), params_.sixteenBitNames);
    if (Directory* sub = child->AsDirectory()) {
      attribs.name = names.MakeDirectoryName(udfName.str());
      // The id is taken before the descent, so a directory has a lower one than anything inside
      // it.
      Identify(*child, attribs);
      NameStreams(*child, attribs);
      NameTree(*sub);
      ++directoryCount_;
    } else {
      attribs.name = names.MakeFileName(udfName.str());
      Identify(*child, attribs);
      NameStreams(*child, attribs);
      ++fileCount_;
    }
  }
}

void UDFBuilder::Identify(FSObject& node, UDFBuildAttribs& attribs) {
  attribs.uniqueId = nextUniqueId_++;
  // Files without a source path have their data on the disc already; their extents are settled
  // here, not in AssignFiles.
  if (File* file = node.AsFile(); file && file->HasNoSourcePath()) ImportedExtents(*file, attribs);
}

void UDFBuilder::NameStreams(FSObject& owner, UDFBuildAttribs& ownerAttribs) {
  Directory* streams = StreamsOf(owner);
  if (!streams) return;
  if (params_.options.WriteFileStreams == 0) {
    // Without its attributes every later step passes the stream directory by.
    streams->RemoveAttribute(UDFBuildAttribs::kKey);
    return;
  }
  UDFBuildAttribs& attribs = GetUDFBuildAttribs(*streams);
  attribs = UDFBuildAttribs{};
  // A stream directory and its streams take their owner's unique id and use up none of their own.
  attribs.uniqueId = ownerAttribs.uniqueId;
  attribs.parent = &owner;
  IdentifyStream(*streams, attribs);
  for (const auto& stream : streams->Children()) {
    UDFBuildAttribs& streamAttribs = GetUDFBuildAttribs(*stream);
    streamAttribs = UDFBuildAttribs{};
    // Streams keep their names as they are, without the conversion and the making unique that
    // NameTree applies to files.
    streamAttribs.name = stream->GetName();
    streamAttribs.uniqueId = ownerAttribs.uniqueId;
    streamAttribs.parent = streams;
    IdentifyStream(*stream, streamAttribs);
  }
}

// A file of an earlier session keeps its data where it was recorded. Data embedded in the old
// entry cannot be pointed at: the new entry embeds the bytes again.
void UDFBuilder::ImportedExtents(File& file, UDFBuildAttribs& attribs) {
  // Looks for the data in a fixed order: embedded in the old entry, then extents recorded with it,
  // then parts that lie apart, and last a single run from the file's address.
  const auto* alloc =
      dynamic_cast<const AllocAttributes*>(file.GetAttribute(AllocAttributes::kKey));
  if (alloc && alloc->embeddedOffset != 0) {
    // The new entry embeds exactly these bytes, so a count that differs from the file's size stops
    // the build.
    if (alloc->embeddedData.size() != static_cast<uint64_t>(file.GetSize())) {
      throw KException(VX_GENERAL_ERROR, u"The embedded data of an imported file is missing");
    }
    attribs.embedded = alloc->embeddedData;
    return;
  }
  const auto* parts =
      dynamic_cast<const FileExtentsAttr*>(file.GetAttribute(FileExtentsAttr::kKey));
  ExtentList sectors;
  if (alloc && alloc->extentsRecorded && !alloc->extents.IsEmpty()) {
    sectors = alloc->extents;
  } else if (parts && !parts->extents.IsEmpty()) {
    // An ISO 9660 file whose parts lie apart. ECMA-167 4/12.1: every extent of a file but the
    // last is whole blocks, so a part that ends inside its last sector cannot be followed here.
    sectors = parts->extents;
    const auto& extents = sectors.Extents();
    for (size_t i = 0; i + 1 < extents.size(); ++i) {
      // For example, a part of 3000 bytes with another after it is refused, since 3000 leaves 952
      // over; as the last part it is accepted.
      if (extents[i].Bytes() % kBlock != 0) {
        throw KException(VX_GENERAL_ERROR, u"An imported file's parts cannot be described in UDF");
      }
    }
  } else {
    // No extents are known, so the file is taken as one unbroken run.
    sectors =
        ExtentList(static_cast<uint32_t>(file.GetAddress()), static_cast<uint64_t>(file.GetSize()));
  }
  attribs.extents.Clear();
  // The extents found so far count sectors of the disc, while an entry needs blocks of the
  // physical partition: the loop below converts them one by one.
  attribs.extents.SetPartition(kPhysicalReference);
  for (const Extent& extent : sectors.Extents()) {
    // A hole has no place; a recorded extent before the partition cannot be addressed in it.
    if (ExtentTypeOf(extent.length) == kExtentUnallocated) {
      // The length goes in unchanged, because it also carries the mark that makes the extent a
      // hole.
      attribs.extents.Add({extent.length, 0});
    } else {
      attribs.extents.Add({extent.length, physical_->PhysicalToLogical(extent.start).block});
    }
  }
}

// ---- Placement

Directory* UDFBuilder::ActiveStreams(FSObject& node) {
  // The one test for whether a node's streams are written: they are null if the option is off or
  // if NameStreams left the directory without attributes. Placing and writing both ask here, so
  // they agree.
  if (params_.options.WriteFileStreams == 0) return nullptr;
  Directory* streams = StreamsOf(node);
  return streams && streams->GetAttribute(UDFBuildAttribs::kKey) ? streams : nullptr;
}

// Must count exactly what WriteIdentifiers writes, which uses the result as the size of its
// buffer: the nameless parent record, then one record for each child that has build attributes.
uint32_t UDFBuilder::DirectorySize(const Directory& directory) const {
  uint64_t size = FileIdentifierLength(0, true);
  for (const auto& child : directory.Children()) {
    const auto* attribs =
        dynamic_cast<const UDFBuildAttribs*>(child->GetAttribute(UDFBuildAttribs::kKey));
    if (!attribs) continue;
    size +=
        FileIdentifierLength(IdentifierBytes(attribs->name.str(), config_.sixteenBitNames), false);
  }
  // The sum is kept in 64 bits so that a total beyond the 32-bit result is noticed instead of
  // wrapping.
  if (size > 0xFFFFFFFFu) throw KException(VX_TOO_MUCH_DATA);
  return static_cast<uint32_t>(size);
}

// An entry takes one block of the main partition; the partition is recorded with it, as a block
// number means nothing alone.
void UDFBuilder::PlaceEntry(FSObject& node) {
  const ExtentList entry = main_->AllocateExtents(AllocationKind::Entry, kBlock, 1);
  GetUDFBuildAttribs(node).entry = {entry.GetFirst(), entry.GetPartition()};
}

// Allocates the directory's identifier data, then the children's entries, going down into each
// subdirectory before the next child. Stream directories are placed right after the entry of their
// owner.
void UDFBuilder::PlaceDirectory(Directory& directory) {
  GetUDFBuildAttribs(directory).extents =
      directories_->AllocateExtents(AllocationKind::Data, DirectorySize(directory), 1);
  for (const auto& child : directory.Children()) {
    PlaceEntry(*child);
    if (Directory* streams = ActiveStreams(*child)) {
      PlaceEntry(*streams);
      GetUDFBuildAttribs(*streams).extents =
          directories_->AllocateExtents(AllocationKind::Data, DirectorySize(*streams), 1);
      for (const auto& stream : streams->Children()) PlaceEntry(*stream);
    }
    if (Directory* sub = child->AsDirectory()) PlaceDirectory(*sub);
  }
}

uint32_t UDFBuilder::AssignFiles(const std::vector<File*>& files) {
  // File places are read off the standard allocator; a builder made with another allocator has
  // none to ask.
  if (!standard_) throw KException(VX_GENERAL_ERROR);
  for (File* file : files) {
    UDFBuildAttribs& attribs = GetUDFBuildAttribs(*file);
    // Read before AllocateData, which draws on the same allocator and moves it on; read
    // afterwards, it would no longer be the file's first sector.
    const uint32_t first = standard_->GetNext();
    attribs.extents = physical_->AllocateData(static_cast<uint64_t>(file->GetSize()));
    file->SetAddress(static_cast<int32_t>(first));
  }
  return physical_->GetUsedLength() + start_;
}

// Streams carry data like any file but are not among the children, so the caller's list lacks
// them. Those appended here can then get their places from AssignFiles with the rest.
void UDFBuilder::AddStreamDirectories(std::vector<File*>& files) {
  if (params_.options.WriteFileStreams == 0) return;
  // A lambda cannot name itself, so it is passed to itself as `self` to be able to recurse.
  const auto walk = [&](auto& self, Directory& directory) -> void {
    for (const auto& child : directory.Children()) {
      if (Directory* sub = child->AsDirectory()) {
        self(self, *sub);
      } else if (Directory* streams = ActiveStreams(*child)) {
        for (const auto& stream : streams->Children()) {
          if (File* file = stream->AsFile()) files.push_back(file);
        }
      }
    }
  };
  walk(walk, root_);
}

void UDFBuilder::Pad(uint32_t sectors) {
  // Takes the sectors from the allocator without giving them to anything, so that what is placed
  // next begins behind them.
  if (sectors != 0) allocator_->Allocate(uint64_t{sectors} * kBlock);
}

// ---- Writing

void UDFBuilder::Put(uint32_t sector, SectorPtr data) { image_.Write(sector, std::move(data)); }

// For descriptors whose tag and anchor name one sector while they are written at another; `shift_`
// is added here and nowhere else, so callers pass the named sector. Structures inside the
// partition and the anchors use Put.
void UDFBuilder::PutDescriptor(uint32_t sector, SectorPtr data) {
  Put(sector + shift_, std::move(data));
}

// Needs the node's places to be settled by the constructor and, for file data, by AssignFiles: the
// entry copies them.
void UDFBuilder::WriteEntry(FSObject& node, EntryKind kind) {
  UDFBuildAttribs& attribs = GetUDFBuildAttribs(node);
  // An entry that an earlier session recorded and nothing changed stays as it is on the disc.
  if (attribs.alloc && !attribs.alloc->writeEntry) return;
  IFileEntryBuilder& entry = *entries_;
  // One builder serves all entries, so what the previous node left in it has to go first.
  entry.Reset();
  const uint16_t partition = attribs.entry.partition;
  switch (kind) {
    case EntryKind::Directory:
      entry.SetupDirectoryEntry(*node.AsDirectory(), attribs.extents, partition, attribs.uniqueId);
      break;
    case EntryKind::File:
      entry.SetupFileEntry(*node.AsFile(), attribs.extents, partition, attribs.uniqueId);
      break;
    case EntryKind::Stream:
      entry.SetupStreamEntry(*node.AsFile(), attribs.extents, partition, attribs.uniqueId);
      break;
    case EntryKind::StreamDirectory:
      entry.SetupStreamDirectoryEntry(attribs.extents, partition, attribs.uniqueId);
      break;
  }
  // Set after the entry's setup, for imported files whose bytes lay in their old entry and have no
  // extents.
  if (!attribs.embedded.empty()) entry.SetEmbeddedData(attribs.embedded);
  if (kind == EntryKind::Directory || kind == EntryKind::File) {
    // Only directories and files can own streams. The entry records where the stream directory's
    // entry lies and how many bytes the streams hold together.
    if (Directory* streams = ActiveStreams(node)) {
      uint64_t bytes = 0;
      for (const auto& stream : streams->Children())
        bytes += static_cast<uint64_t>(stream->GetSize());
      entry.SetStreamDirectory(GetUDFBuildAttribs(*streams).entry, bytes);
    }
  }
  SectorPtr sector = NewSector();
  // The entry is told its block inside the partition, but the image is written by physical sector:
  // hence the two addresses.
  entry.BuildEntry(attribs.entry.block, *sector);
  Put(main_->LogicalToPhysical(attribs.entry), std::move(sector));
}

void UDFBuilder::WriteIdentifiers(Directory& directory, bool streamDirectory) {
  UDFBuildAttribs& attribs = GetUDFBuildAttribs(directory);
  if (attribs.alloc && !attribs.alloc->writeData) return;
  // Records are laid end to end in one buffer and cut into sectors at the end, so a record may run
  // across a block boundary.
  std::vector<uint8_t> stream(DirectorySize(directory));
  size_t at = 0;
  // Appends a child's record. It is told the block in which it starts: if the data begins at block
  // 50, a record at offset 2040 belongs to block 50 and one at 2100 to block 51.
  const auto add = [&](uint8_t characteristics, const KWideString& name, FSObject& target,
                       bool withUniqueId) {
    const UDFBuildAttribs& to = GetUDFBuildAttribs(target);
    const IdentifierRecord record{
        characteristics, name.str(), {to.entry, to.uniqueId}, withUniqueId};
    at += WriteFileIdentifier(config_, std::span(stream).subspan(at), BlockAt(attribs.extents, at),
                              record);
  };
  // The parent entry: the root is its own parent, a stream directory's is the file it serves.
  FSObject& parent =
      streamDirectory || &directory == &root_ ? *attribs.parent : *directory.GetParent();
  // The parent of a stream directory is not marked as a directory, since the owner is usually a
  // file.
  uint8_t parentCharacteristics = streamDirectory ? kCharParent : kCharParent | kCharDirectory;
  if (IsHidden(directory)) parentCharacteristics |= kCharHidden;
  const UDFBuildAttribs& parentAttribs = GetUDFBuildAttribs(parent);
  {
    // The parent's record has no name and carries a unique id in every revision, unlike the
    // children's below. For a stream directory this is the id shared with its owner.
    const IdentifierRecord record{
        parentCharacteristics,
        {},
        {parentAttribs.entry, streamDirectory ? attribs.uniqueId : parentAttribs.uniqueId},
        true};
    at += WriteFileIdentifier(config_, std::span(stream).subspan(at), BlockAt(attribs.extents, at),
                              record);
  }
  // Unique ids in the children's identifiers came with UDF 2.00.
  const bool ids = revision_ >= kRevision200;
  // Files are recorded first and directories in a second pass. Children without build attributes
  // are left out, as in DirectorySize.
  for (const auto& child : directory.Children()) {
    if (child->IsFile() && child->GetAttribute(UDFBuildAttribs::kKey)) {
      add(IsHidden(*child) ? kCharHidden : 0, GetUDFBuildAttribs(*child).name, *child, ids);
    }
  }
  for (const auto& child : directory.Children()) {
    if (!child->IsFile() && child->GetAttribute(UDFBuildAttribs::kKey)) {
      add(IsHidden(*child) ? kCharHidden | kCharDirectory : kCharDirectory,
          GetUDFBuildAttribs(*child).name, *child, ids);
    }
  }
  // Each block is translated to its sector separately, because the directory's extents need not
  // follow each other on the disc.
  for (size_t offset = 0; offset < stream.size(); offset += kBlock) {
    SectorPtr sector = NewSector();
    std::copy_n(stream.begin() + static_cast<ptrdiff_t>(offset),
                std::min<size_t>(kBlock, stream.size() - offset), sector->begin());
    Put(main_->LogicalToPhysical(
            {BlockAt(attribs.extents, offset), attribs.extents.GetPartition()}),
        std::move(sector));
  }
}

// Writes the stream directory's entry, its identifiers and then the streams' entries; does nothing
// for an owner without active streams.
void UDFBuilder::WriteStreams(FSObject& owner) {
  Directory* streams = ActiveStreams(owner);
  if (!streams) return;
  WriteEntry(*streams, EntryKind::StreamDirectory);
  WriteIdentifiers(*streams, true);
  for (const auto& stream : streams->Children()) {
    if (stream->IsFile()) WriteEntry(*stream, EntryKind::Stream);
  }
}

// Writes what is inside the directory, not its own entry: that is done by the caller, here for
// subdirectories and in Build for the root.
void UDFBuilder::WriteDirectory(Directory& directory) {
  WriteIdentifiers(directory, false);
  for (const auto& child : directory.Children()) {
    if (Directory* sub = child->AsDirectory()) {
      WriteEntry(*sub, EntryKind::Directory);
      WriteStreams(*sub);
      WriteDirectory(*sub);
    } else {
      WriteEntry(*child, EntryKind::File);
      WriteStreams(*child);
    }
  }
}

// Three sectors in a row by which a reader recognises the volume: BEA01 opens the area, NSR02 or
// NSR03 tells the descriptor version, TEA01 closes it.
void UDFBuilder::WriteRecognition() {
  const char* identifiers[] = {"BEA01", config_.descriptorVersion == 2 ? "NSR02" : "NSR03",
                               "TEA01"};
  for (uint32_t i = 0; i < 3; ++i) {
    SectorPtr sector = NewSector();
    auto& descriptor = Descriptor<VolumeStructureDescriptor>(*sector);
    descriptor.type = 0;
    std::memcpy(descriptor.identifier, identifiers[i], sizeof descriptor.identifier);
    descriptor.version = 1;
    Put(vrsSector_ + i, std::move(sector));
  }
}

void UDFBuilder::WriteFileSet() {
  const bool sixteen = params_.sixteenBitNames;
  SectorPtr sector = NewSector();
  auto& fsd = Descriptor<FileSetDescriptor>(*sector);
  // The tag of a descriptor inside a partition carries its block there, not the sector on the
  // disc.
  fsd.tag = MakeTag(kTagFileSet, revision_, fileSet_.block);
  fsd.recordingTime = MakeUDFTimestamp(now_);
  fsd.interchangeLevel = kDomainLevel;
  fsd.maxInterchangeLevel = kDomainLevel;
  fsd.characterSetList = 1;
  fsd.maxCharacterSetList = 1;
  fsd.volumeCharSet = OSTACharSpec();
  WriteDString(fsd.logicalVolumeIdentifier, params_.volumeLabel.str(), sixteen);
  fsd.fileSetCharSet = OSTACharSpec();
  WriteDString(fsd.fileSetIdentifier, params_.volumeLabel.str(), sixteen);
  fsd.rootDirectory.length = kBlock;
  fsd.rootDirectory.location = GetUDFBuildAttribs(root_).entry;
  fsd.domainIdentifier = DomainIdentifier(revision_);
  // Comes after the last field is set: a descriptor tag holds a checksum over the contents, and a
  // later change would make it wrong.
  FinishTag(*sector, sizeof fsd);
  Put(main_->LogicalToPhysical(fileSet_), std::move(sector));
  // The terminator uses the second block, which the constructor allocated together with the first.
  if (fileSetBlocks_ > 1) {
    const LbAddr next{fileSet_.block + 1, fileSet_.partition};
    SectorPtr terminator = NewSector();
    Descriptor<Tag>(*terminator) = MakeTag(kTagTerminating, revision_, next.block);
    FinishTag(*terminator, 512);
    Put(main_->LogicalToPhysical(next), std::move(terminator));
  }
}

// Writes six sectors from `first`: primary volume, implementation use, partition, logical volume,
// unallocated space and terminator. Build calls it for the main and the reserve sequence, which
// differ only in the places their tags name, so that either can stand in for the other.
void UDFBuilder::WriteVolumeSequence(uint32_t first) {
  const bool sixteen = params_.sixteenBitNames;
  const std::u16string& label = params_.volumeLabel.str();
  const EntityId implementation = ImplementationIdentifier(implementation_);
  {
    SectorPtr sector = NewSector();
    auto& pvd = Descriptor<PrimaryVolumeDescriptor>(*sector);
    pvd.tag = MakeTag(kTagPrimaryVolume, revision_, first);
    WriteDString(pvd.volumeIdentifier, label, sixteen);
    pvd.volumeSequenceNumber = 1;
    pvd.maxVolumeSequenceNumber = 1;
    pvd.interchangeLevel = kVolumeLevel;
    pvd.maxInterchangeLevel = kVolumeLevel;
    pvd.characterSetList = 1;
    pvd.maxCharacterSetList = 1;
    // UDF 2.2.2.5: the volume set identifier begins with a unique hexadecimal time.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(now_));
    const size_t digits = std::strlen(hex);
    // The field is a fixed-length string: first the compression id, 8 for one byte per character,
    // then the text, and in the last byte the count of bytes used, id included. Eight hexadecimal
    // digits give 9.
    pvd.volumeSetIdentifier[0] = 8;
    std::memcpy(pvd.volumeSetIdentifier + 1, hex, digits);
    pvd.volumeSetIdentifier[127] = static_cast<uint8_t>(digits + 1);
    pvd.descriptorCharSet = OSTACharSpec();
    pvd.explanatoryCharSet = OSTACharSpec();
    // The given creation date replaces the present time if dates are on and it can be converted;
    // -1 means that it cannot.
    int64_t recorded = now_;
    if (params_.datesOn && params_.creation.use) {
      const auto& d = params_.creation.date;
      const uint8_t fields[6] = {d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second};
      if (const int64_t moment = PackedDateToTime(std::span<const uint8_t, 6>(fields));
          moment != -1) {
        recorded = moment;
      }
    }
    pvd.recordingTime = MakeUDFTimestamp(recorded);
    pvd.implementationIdentifier = implementation;
    FinishTag(*sector, sizeof pvd);
    PutDescriptor(first, std::move(sector));
  }
  {
    SectorPtr sector = NewSector();
    auto& iuvd = Descriptor<ImplementationUseDescriptor>(*sector);
    iuvd.tag = MakeTag(kTagImplementationUse, revision_, first + 1);
    iuvd.sequenceNumber = 1;
    iuvd.implementationIdentifier = UDFIdentifier("*UDF LV Info", revision_);
    iuvd.volumeCharSet = OSTACharSpec();
    WriteDString(iuvd.logicalVolumeIdentifier, label, sixteen);
    iuvd.lvImplementationIdentifier = implementation;
    FinishTag(*sector, sizeof iuvd);
    PutDescriptor(first + 1, std::move(sector));
  }
  {
    SectorPtr sector = NewSector();
    auto& pd = Descriptor<PartitionDescriptor>(*sector);
    pd.tag = MakeTag(kTagPartition, revision_, first + 2);
    pd.sequenceNumber = 2;
    pd.flags = kPartitionAllocated;
    pd.partitionNumber = 0;
    pd.contents = UDFIdentifier(revision_ < kRevision200 ? "+NSR02" : "+NSR03", revision_);
    pd.contents.flags = params_.partitionContentsFlags;
    const PartitionInfo info = physical_->GetPartitionInfo();
    pd.accessType = params_.accessType;
    pd.start = info.start;
    pd.length = info.length;
    // A free-space bitmap is named only for overwritable media; otherwise the header field stays
    // untouched.
    if (params_.accessType == kAccessOverwritable) pd.header.unallocatedSpaceBitmap = info.bitmap;
    pd.implementationIdentifier = implementation;
    FinishTag(*sector, sizeof pd);
    PutDescriptor(first + 2, std::move(sector));
  }
  {
    SectorPtr sector = NewSector();
    auto& lvd = Descriptor<LogicalVolumeDescriptor>(*sector);
    lvd.tag = MakeTag(kTagLogicalVolume, revision_, first + 3);
    lvd.sequenceNumber = 3;
    lvd.descriptorCharSet = OSTACharSpec();
    WriteDString(lvd.logicalVolumeIdentifier, label, sixteen);
    lvd.blockSize = kBlock;
    lvd.domainIdentifier = DomainIdentifier(revision_);
    lvd.fileSetLocation.length = kBlock;
    lvd.fileSetLocation.location = fileSet_;
    std::span<uint8_t> maps = std::span(*sector).subspan(sizeof(LogicalVolumeDescriptor));
    // The maps follow the fixed part of the descriptor, and their order numbers the partitions:
    // the physical one is reference 0, the second, if there is one, reference 1.
    size_t mapBytes = physical_->WritePartitionMap(maps);
    uint32_t count = 1;
    if (second_) {
      mapBytes += second_->WritePartitionMap(maps.subspan(mapBytes));
      ++count;
    }
    lvd.mapTableLength = static_cast<uint32_t>(mapBytes);
    lvd.mapCount = count;
    lvd.implementationIdentifier = implementation;
    lvd.integritySequence.length = IntegrityExtentBytes(params_.accessType);
    lvd.integritySequence.location = integrity_;
    // The maps lie behind the structure, so their length is added for the tag's checksum to cover
    // them.
    FinishTag(*sector, sizeof lvd + mapBytes);
    PutDescriptor(first + 3, std::move(sector));
  }
  {
    SectorPtr sector = NewSector();
    auto& usd = Descriptor<UnallocatedSpaceDescriptor>(*sector);
    usd.tag = MakeTag(kTagUnallocatedSpace, revision_, first + 4);
    usd.sequenceNumber = 4;
    FinishTag(*sector, sizeof usd);
    PutDescriptor(first + 4, std::move(sector));
  }
  SectorPtr terminator = NewSector();
  Descriptor<Tag>(*terminator) = MakeTag(kTagTerminating, revision_, first + 5);
  FinishTag(*terminator, 512);
  PutDescriptor(first + 5, std::move(terminator));
}

void UDFBuilder::WriteIntegrity() {
  const uint32_t at = integrity_;
  SectorPtr sector = NewSector();
  auto& lvid = Descriptor<IntegrityDescriptor>(*sector);
  lvid.tag = MakeTag(kTagIntegrity, revision_, at);
  lvid.recordingTime = MakeUDFTimestamp(now_);
  // A virtual partition's volume stays open: the next session appends to it.
  lvid.integrityType =
      dynamic_cast<VirtualPartition*>(second_.get()) ? kIntegrityOpen : kIntegrityClose;
  // The next id after those handed out by the constructor, so that a later change to the volume
  // can go on from it without a clash.
  lvid.nextUniqueId = nextUniqueId_;
  std::vector<PartitionInfo> partitions{physical_->GetPartitionInfo()};
  if (second_) partitions.push_back(second_->GetPartitionInfo());
  lvid.partitionCount = static_cast<uint32_t>(partitions.size());
  lvid.implementationUseLength = sizeof(IntegrityImplementationUse);
  // Two tables follow the descriptor, first the free blocks of the partitions and then their
  // lengths. With two partitions, entries 0 and 1 are free blocks, 2 and 3 lengths, and the
  // implementation use begins 16 bytes in.
  auto* tables = reinterpret_cast<Le32*>(sector->data() + sizeof(IntegrityDescriptor));
  for (size_t i = 0; i < partitions.size(); ++i) {
    tables[i] = partitions[i].freeBlocks;
    tables[partitions.size() + i] = partitions[i].length;
  }
  auto& use = *reinterpret_cast<IntegrityImplementationUse*>(
      sector->data() + sizeof(IntegrityDescriptor) + 8 * partitions.size());
  use.implementationIdentifier = ImplementationIdentifier(implementation_);
  use.fileCount = fileCount_;
  use.directoryCount = directoryCount_;
  use.minReadRevision = MinReadRevision(revision_);
  use.minWriteRevision = revision_;
  use.maxWriteRevision = revision_;
  FinishTag(*sector, sizeof(IntegrityDescriptor) + 8 * partitions.size() + sizeof use);
  PutDescriptor(at, std::move(sector));
  SectorPtr terminator = NewSector();
  Descriptor<Tag>(*terminator) = MakeTag(kTagTerminating, revision_, at + 1);
  FinishTag(*terminator, 512);
  // The second sector of the integrity extent, which has room for it on any access type.
  PutDescriptor(at + 1, std::move(terminator));
}

// Written at the very sector it names, without `shift_`. The sequences it points to may be named
// at the first session's places if the partition was grown to reach back.
void UDFBuilder::WriteAnchor(uint32_t sector) {
  SectorPtr data = NewSector();
  auto& anchor = Descriptor<AnchorDescriptor>(*data);
  anchor.tag = MakeTag(kTagAnchor, revision_, sector);
  anchor.mainSequence = {kSequenceBytes, mainSequence_};
  anchor.reserveSequence = {kSequenceBytes, reserveSequence_};
  FinishTag(*data, sizeof anchor);
  Put(sector, std::move(data));
}

void UDFBuilder::Build() {
  // Taken once, so that the volume's descriptors agree on the time.
  now_ = std::time(nullptr);
  WriteRecognition();
  WriteFileSet();
  // The root has no parent to write its entry, so it is done here before its contents.
  WriteEntry(root_, EntryKind::Directory);
  WriteDirectory(root_);
  // Has to come before the image's size is taken below, as the size decides where the last anchor
  // lies.
  main_->WriteSpecialFiles(image_);
  WriteVolumeSequence(mainSequence_);
  WriteVolumeSequence(reserveSequence_);
  WriteIntegrity();
  WriteAnchor(start_ + kAnchorOffset);
  const uint32_t length = image_.GetSize();
  if (length == IImage::kUnknownSize) throw KException(VX_GENERAL_ERROR);
  // A virtual partition's last sector is the VAT's entry; the anchor lies 256 before it.
  // Otherwise the anchor is the session's last sector, the last of its recording unit.
  const bool vat = dynamic_cast<VirtualPartition*>(second_.get()) != nullptr;
  if (vat) {
    // For a length of 1000 the last sector is 999 and the anchor goes to 743, both counted from
    // the session's start.
    WriteAnchor(start_ + length - 257);
    return;
  }
  // A recording unit of 0 is taken as 1, since the remainder below cannot be formed with 0.
  const uint32_t unit = std::max<uint32_t>(params_.recordingUnit, 1);
  // Goes to the last sector of the unit in which the next free sector lies: with a unit of 32,
  // lengths 96 and 100 both give 127, so the session ends at 128 sectors.
  WriteAnchor(start_ + length + (unit - 1 - length % unit));
}

}  // namespace FileSys::UDFLib
