#include "filesystems/udf/udf_builder2.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/exception.h"
#include "filesystems/burn_item.h"
#include "filesystems/burn_items.h"
#include "filesystems/udf/alloc_attributes.h"

namespace FileSys::UDFLib {
namespace {

constexpr uint32_t kBlock = 2048;
// A pseudo-overwrite BD-R keeps its reserve sequence in the disc's last 32 sectors, the last
// of which holds the closing anchor (UDF 2.60 6.13.2.1).
constexpr uint32_t kReserveFromEnd = 32;

UDFBuilderParams BaseParams(const UDFBuilder2Params& params) {
  UDFBuilderParams base;
  base.creation = params.creation;
  base.datesOn = params.datesOn;
  base.options.Version = params.revision;
  base.options.PartitionType = VX_UDF_PHYSICAL;
  base.options.WriteFileStreams = params.writeFileStreams ? 1 : 0;
  std::memcpy(base.options.ImplementationID, params.implementation.data(),
              std::min(params.implementation.size(), sizeof base.options.ImplementationID));
  base.volumeLabel = params.volumeLabel;
  // UDF 2.60 2.1.2: d-strings and names keep every character.
  base.sixteenBitNames = true;
  base.partitionContentsFlags = params.partitionContentsFlags;
  base.icbFlags = 0;
  base.accessType = params.accessType;
  return base;
}

const UDFBuilder2Params& Checked(const UDFBuilder2Params& params) {
  if (!params.session || !params.items || !params.callbacks) throw KException(VX_GENERAL_ERROR);
  return params;
}

bool operator!=(const UDFSessionInfo::Extent& a, const UDFSessionInfo::Extent& b) {
  return a.length != b.length || a.location != b.location;
}

AllocAttributes* FindAlloc(FSObject& node) {
  return dynamic_cast<AllocAttributes*>(node.GetAttribute(AllocAttributes::kKey));
}

uint64_t WholeBlocks(const ExtentList& list) {
  uint64_t bytes = 0;
  for (const Extent& extent : list.Extents()) {
    bytes += (uint64_t{extent.Bytes()} + kBlock - 1) / kBlock * kBlock;
  }
  return bytes;
}

}  // namespace

std::unique_ptr<UDFBuilder2> CreateUDFBuilder2(Directory& root, FileSysImage2& image,
                                               std::unique_ptr<IImageAllocator> allocator,
                                               const UDFBuilder2Params& params) {
  return std::make_unique<UDFBuilder2>(root, image, std::move(allocator), params);
}

UDFBuilder2::UDFBuilder2(Directory& root, FileSysImage2& image,
                         std::unique_ptr<IImageAllocator> allocator,
                         const UDFBuilder2Params& params)
    : UDFBuilder(
          root, image, BaseParams(Checked(params)),
          allocator ? std::move(allocator) : std::make_unique<StdImageAllocator>(image.GetStart())),
      map_(image),
      params2_(params),
      first_(params.earlier == nullptr) {
  UDFSessionInfo& session = *params.session;
  const uint32_t length = image.GetSize();
  if (length == IImage::kUnknownSize || length <= kAnchorOffset + kReserveFromEnd) {
    throw KException(VX_GENERAL_ERROR);
  }
  // 1. The volume structures.
  integrityBytes_ = IntegrityExtentBytes(params.accessType);
  mainSequence_ = start_ + kMainSequenceOffset;
  reserveSequence_ = start_ + length - kReserveFromEnd;
  session.mainSequence = {kSequenceBytes, mainSequence_};
  session.reserveSequence = {kSequenceBytes, reserveSequence_};
  session.integritySequence = {integrityBytes_, start_ + kIntegrityOffset};
  sequencesChanged_ = first_ || session.mainSequence != params.earlier->mainSequence ||
                      session.reserveSequence != params.earlier->reserveSequence;

  // 2. A physical partition as the first session's, with the metadata partition on it.
  physical_ =
      std::make_unique<PhysicalPartition>(image, *allocator_, revision_, 0, 0, params.accessType);
  std::unique_ptr<MetaPartition> metadata;
  if (first_) {
    metadata =
        std::make_unique<MetaPartition>(revision_, physical_.get(), 0, false, implementation_);
  } else {
    metadata =
        std::make_unique<MetaPartition>(physical_.get(), 0, params.earlier->metadataFile.get(),
                                        params.earlier->mirrorFile.get(), implementation_);
  }
  metadata_ = metadata.get();
  second_ = std::move(metadata);
  main_ = directories_ = second_.get();

  // 3. Names and unique ids.
  UDFBuildAttribs& rootAttribs = GetUDFBuildAttribs(root_);
  rootAttribs = UDFBuildAttribs{};
  rootAttribs.parent = &root_;
  Identify(root_, rootAttribs);
  rootAttribs.uniqueId = 0;
  NameTree(root_);

  // 4. Placement.
  if (first_) {
    const ExtentList fileSet =
        main_->AllocateExtents(AllocationKind::Data, uint64_t{kBlock} * fileSetBlocks_, 1);
    fileSet_ = {fileSet.GetFirst(), fileSet.GetPartition()};
    session.fileSetDescriptorLength = kBlock * fileSetBlocks_;
  } else {
    session.fileSetDescriptorLength = params.earlier->fileSetDescriptorLength;
    // Only needed when the sequences are written again: they name the recorded file set.
    if (params.earlier->fileSetDescriptorSector != 0) {
      fileSet_ = metadata_->PhysicalToLogical(params.earlier->fileSetDescriptorSector);
    }
  }
  PlaceEntryOf(root_);
  PlaceDirectory2(root_);
  PlaceFiles(root_);

  nextUniqueId_ = session.nextUniqueId;
  fileCount_ = session.fileCount;
  directoryCount_ = session.directoryCount;
}

// ---- Names and unique ids

void UDFBuilder2::Identify(FSObject& node, UDFBuildAttribs& attribs) {
  AllocAttributes* alloc = FindAlloc(node);
  if (!alloc) {
    auto made = std::make_unique<AllocAttributes>();
    // A node the project did not number still needs an id of its own.
    made->SetUniqueID(params2_.session->nextUniqueId++);
    alloc = made.get();
    node.AddAttribute(AllocAttributes::kKey, std::move(made));
  }
  attribs.alloc = alloc;
  attribs.uniqueId = alloc->uniqueId;
}

void UDFBuilder2::IdentifyStream(FSObject& node, UDFBuildAttribs& attribs) {
  AllocAttributes* alloc = FindAlloc(node);
  if (!alloc) {
    auto made = std::make_unique<AllocAttributes>();
    made->uniqueId = attribs.uniqueId;
    alloc = made.get();
    node.AddAttribute(AllocAttributes::kKey, std::move(made));
  }
  attribs.alloc = alloc;
}

// ---- Placement

ExtentList UDFBuilder2::MetadataBlocks(const ExtentList& sectors) const {
  ExtentList blocks;
  blocks.SetPartition(kSecondReference);
  for (const Extent& extent : sectors.Extents()) {
    uint32_t left = extent.Bytes();
    for (uint32_t sector = extent.start; left > 0; ++sector) {
      const uint32_t bytes = std::min(left, kBlock);
      const uint32_t block = metadata_->PhysicalToLogical(sector).block;
      auto& runs = blocks.Extents();
      // Blocks that follow one another in the metadata file form one extent.
      if (!runs.empty() && runs.back().length % kBlock == 0 &&
          runs.back().start + runs.back().length / kBlock == block &&
          runs.back().length + bytes <= ExtentList::kMaxExtentBytes) {
        runs.back().length += bytes;
      } else {
        blocks.Add({bytes, block});
      }
      left -= bytes;
    }
  }
  return blocks;
}

bool UDFBuilder2::PlaceEntryOf(FSObject& node) {
  UDFBuildAttribs& attribs = GetUDFBuildAttribs(node);
  AllocAttributes& alloc = *attribs.alloc;
  if (alloc.entryRecorded) {
    attribs.entry = metadata_->PhysicalToLogical(alloc.entrySector);
    return false;
  }
  const ExtentList entry = main_->AllocateExtents(AllocationKind::Entry, kBlock, 1);
  attribs.entry = {entry.GetFirst(), entry.GetPartition()};
  // A new place is written, whatever the flags said.
  alloc.writeEntry = true;
  return true;
}

void UDFBuilder2::PlaceIdentifiers(Directory& directory) {
  UDFBuildAttribs& attribs = GetUDFBuildAttribs(directory);
  AllocAttributes& alloc = *attribs.alloc;
  const uint32_t size = DirectorySize(directory);
  if (alloc.extentsRecorded && !alloc.extents.IsEmpty() && WholeBlocks(alloc.extents) >= size) {
    attribs.extents = MetadataBlocks(alloc.extents);
    attribs.extents.SetSize(size);
    return;
  }
  attribs.extents = directories_->AllocateExtents(AllocationKind::Data, size, 1);
  // The stream moved: it is written there, and the entry that points at it is written too.
  alloc.writeData = true;
  alloc.writeEntry = true;
}

void UDFBuilder2::PlaceDirectory2(Directory& directory) {
  PlaceIdentifiers(directory);
  bool newChild = false;
  for (const auto& child : directory.Children()) {
    newChild = PlaceEntryOf(*child) || newChild;
    if (Directory* streams = ActiveStreams(*child)) {
      // The owner's entry names its stream directory's.
      if (PlaceEntryOf(*streams)) GetUDFBuildAttribs(*child).alloc->writeEntry = true;
      PlaceIdentifiers(*streams);
      for (const auto& stream : streams->Children()) {
        UDFBuildAttribs& streamAttribs = GetUDFBuildAttribs(*stream);
        const ExtentList entry = main_->AllocateExtents(AllocationKind::Entry, kBlock, 1);
        streamAttribs.entry = {entry.GetFirst(), entry.GetPartition()};
        streamAttribs.alloc->writeEntry = true;
      }
      // Its streams' entries are new: the identifiers that name them are written again.
      GetUDFBuildAttribs(*streams).alloc->writeData = true;
    }
    if (Directory* sub = child->AsDirectory()) PlaceDirectory2(*sub);
  }
  // A child whose entry is new is reached only through identifiers that name it, whatever
  // the folder's flags said: the identifiers are written again, and the entry that records
  // their length.
  if (newChild) {
    AllocAttributes& alloc = *GetUDFBuildAttribs(directory).alloc;
    alloc.writeData = true;
    alloc.writeEntry = true;
  }
}

void UDFBuilder2::PlaceData(File& file) {
  UDFBuildAttribs& attribs = GetUDFBuildAttribs(file);
  const AllocAttributes& alloc = *attribs.alloc;
  if (file.HasNoSourcePath() && (alloc.extentsRecorded || alloc.embeddedOffset != 0)) {
    // Recorded data stays where it is; the entry addresses it in the physical partition.
    ImportedExtents(file, attribs);
    return;
  }
  attribs.extents = physical_->AllocateData(static_cast<uint64_t>(file.GetSize()));
  if (attribs.extents.IsEmpty()) {
    file.SetAddress(0);
    return;
  }
  file.SetAddress(static_cast<int32_t>(
      physical_->LogicalToPhysical({attribs.extents.GetFirst(), kPhysicalReference})));
  uint64_t offset = 0;
  for (const Extent& extent : attribs.extents.Extents()) {
    auto item = Projects::CreateFilePartItem(file, *params2_.callbacks, offset, extent.Bytes());
    map_.Write(physical_->LogicalToPhysical({extent.start, kPhysicalReference}), *item);
    params2_.items->Add(std::move(item));
    offset += extent.Bytes();
  }
}

void UDFBuilder2::PlaceFiles(Directory& directory) {
  for (const auto& child : directory.Children()) {
    if (File* file = child->AsFile()) PlaceData(*file);
    if (Directory* streams = ActiveStreams(*child)) {
      for (const auto& stream : streams->Children()) {
        if (File* file = stream->AsFile()) PlaceData(*file);
      }
    }
    if (Directory* sub = child->AsDirectory()) PlaceFiles(*sub);
  }
}

// ---- Writing

void UDFBuilder2::Build() {
  now_ = std::time(nullptr);
  WriteRecognition();
  if (first_) WriteFileSet();
  WriteEntry(root_, EntryKind::Directory);
  WriteDirectory(root_);
  main_->WriteSpecialFiles(image_);
  // A later session keeps the sequences, and so the anchors that point at them, unless their
  // places changed: then both are written again.
  if (sequencesChanged_) {
    WriteVolumeSequence(mainSequence_);
    WriteVolumeSequence(reserveSequence_);
  }
  WriteIntegrity();
  if (sequencesChanged_) {
    WriteAnchor(start_ + kAnchorOffset);
    WriteAnchor(start_ + image_.GetSize() - 1);
  }
}

}  // namespace FileSys::UDFLib
