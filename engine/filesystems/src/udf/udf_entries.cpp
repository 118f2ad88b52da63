#include "filesystems/udf/udf_entries.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/exception.h"
#include "core/fs_object_streams.h"
#include "filesystems/udf/alloc_attributes.h"
#include "filesystems/udf/udf_primitives.h"
#include "platform/files.h"
#include "vxdata.h"

namespace FileSys::UDFLib {
namespace {

constexpr uint32_t kBlock = 2048;
// 4/14.6.2: strategy 4, one direct entry.
constexpr uint16_t kStrategy4 = 4;
// 4/14.9.5: read and execute for owner, group and others; nobody may write or delete.
constexpr uint32_t kReadExecute = 0x14A5;
constexpr uint32_t kNoOwner = 0xFFFFFFFF;
// 4/14.10.8, UDF 3.3.4: an implementation use attribute.
constexpr uint32_t kImplementationAttributeType = 2048;
constexpr uint32_t kAttributesLength = 132;
constexpr uint32_t kFreeSpaceAttributeLength = 52;
constexpr uint32_t kCGMSAttributeLength = 56;
constexpr uint32_t kNoApplicationAttributes = 0xFFFFFFFF;

[[noreturn]] void NoRoom() { throw KException(VX_GENERAL_ERROR); }

// UDF 2.01 2.3.5.2: the stream files of a BDMV or BDAV tree, the folders "\BDMV\STREAM" and
// "\BDAV\STREAM" below the root, named exactly so, are real-time files.
bool InRealTimeFolder(const File& file) {
  const Directory* stream = file.GetParent();
  if (!stream || stream->GetName().str() != u"STREAM") return false;
  const Directory* top = stream->GetParent();
  if (!top || !top->GetParent() || top->GetParent()->GetParent()) return false;
  return top->GetName().str() == u"BDMV" || top->GetName().str() == u"BDAV";
}

template <typename T>
T& At(std::span<uint8_t> out, size_t offset) {
  if (offset + sizeof(T) > out.size()) NoRoom();
  return *reinterpret_cast<T*>(out.data() + offset);
}

// 4/14.10.1 and UDF 3.3.4.5, 3.3.4.6: the header and the two attributes the engine records
// in every entry, free EA space and DVD copy management, both empty.
void WriteAttributes(std::span<uint8_t> out, uint32_t block, uint16_t revision) {
  if (out.size() < kAttributesLength) NoRoom();
  auto& header = At<ExtendedAttributeHeader>(out, 0);
  header.tag = MakeTag(kTagExtendedAttributeHeader, revision, block);
  header.implementationAttributesLocation = sizeof(ExtendedAttributeHeader);
  header.applicationAttributesLocation =
      revision < kRevision200 ? kAttributesLength : kNoApplicationAttributes;
  FinishTag(out.first(sizeof header), sizeof header);
  const auto attribute = [&](size_t offset, uint32_t length, const char* identifier) {
    auto& ea = At<ImplementationUseAttribute>(out, offset);
    ea.type = kImplementationAttributeType;
    ea.subtype = 1;
    ea.length = length;
    ea.implementationUseLength = length - sizeof(ImplementationUseAttribute);
    ea.identifier = UDFIdentifier(identifier, revision);
    SetEAHeaderChecksum(out.subspan(offset, length));
  };
  attribute(24, kFreeSpaceAttributeLength, "*UDF FreeEASpace");
  attribute(24 + kFreeSpaceAttributeLength, kCGMSAttributeLength, "*UDF DVD CGMS Info");
}

template <typename Header>
class EntryBuilder final : public IFileEntryBuilder {
  static constexpr bool kExtended = std::is_same_v<Header, ExtendedFileEntry>;

 public:
  EntryBuilder(uint16_t revision, uint16_t icbFlags, std::string implementation)
      : IFileEntryBuilder(revision),
        icbFlags_(icbFlags),
        implementation_(std::move(implementation)) {
    Reset();
  }

  void Reset() override {
    header_ = Header{};
    header_.tag = MakeTag(kExtended ? kTagExtendedFileEntry : kTagFileEntry, revision_, 0);
    header_.icb.strategyType = kStrategy4;
    header_.icb.maxEntries = 1;
    header_.icb.flags = icbFlags_;
    header_.uid = kNoOwner;
    header_.gid = kNoOwner;
    header_.permissions = kReadExecute;
    if constexpr (!kExtended) header_.linkCount = 1;
    const int64_t now = std::time(nullptr);
    SetTimes(now, now, now);
    header_.checkpoint = 1;
    header_.implementationIdentifier = ImplementationIdentifier(implementation_);
    extents_ = nullptr;
    embedded_ = {};
    streamSizes_ = 0;
    shortDescriptors_ = true;
    writeAttributes_ = true;
  }
  void SetFileType(uint8_t type) override { header_.icb.fileType = type; }
  void AddICBFlags(uint16_t bits) override {
    header_.icb.flags = static_cast<uint16_t>(header_.icb.flags | bits);
  }
  void SetLinkCount(uint16_t count) override { header_.linkCount = count; }
  void SetUniqueID(uint64_t id) override { header_.uniqueId = id; }
  void SetTimes(int64_t creation, int64_t modification, int64_t access) override {
    header_.accessTime = MakeUDFTimestamp(access);
    header_.modificationTime = MakeUDFTimestamp(modification);
    header_.attributeTime = header_.modificationTime;
    if constexpr (kExtended) header_.creationTime = MakeUDFTimestamp(creation);
  }
  void SetStreamDirectory(const LbAddr& entry, uint64_t streamBytes) override {
    if constexpr (kExtended) {
      header_.streamDirectoryIcb = LongAd{};
      header_.streamDirectoryIcb.length = kBlock;
      header_.streamDirectoryIcb.location = entry;
      streamSizes_ += streamBytes;
      header_.linkCount = static_cast<uint16_t>(header_.linkCount + 1);
    }
  }

  void BuildEntry(uint32_t block, std::span<uint8_t> out) override {
    std::fill(out.begin(), out.end(), uint8_t{0});
    Header header = header_;
    header.tag.location = block;
    const uint64_t length = InformationLength();
    header.informationLength = length;
    header.blocksRecorded = embedded_.empty() ? (length + kBlock - 1) / kBlock : 0;
    if constexpr (kExtended) header.objectSize = length + streamSizes_;
    uint16_t flags = header.icb.flags;
    const Tail tail = WriteTail(out, sizeof(Header), block, revision_, flags);
    header.icb.flags = flags;
    header.extendedAttributesLength = tail.attributes;
    header.allocationDescriptorsLength = tail.descriptors;
    std::memcpy(out.data(), &header, sizeof header);
    FinishTag(out, sizeof(Header) + tail.attributes + tail.descriptors);
  }

 private:
  uint16_t icbFlags_;
  std::string implementation_;
  Header header_{};
  uint64_t streamSizes_ = 0;
};

}  // namespace

uint64_t IFileEntryBuilder::InformationLength() const {
  if (!embedded_.empty()) return embedded_.size();
  uint64_t total = 0;
  if (extents_) {
    for (const Extent& extent : extents_->Extents()) total += extent.length & kExtentLengthMask;
  }
  return total;
}

IFileEntryBuilder::Tail IFileEntryBuilder::WriteTail(std::span<uint8_t> out, size_t headerSize,
                                                     uint32_t block, uint16_t revision,
                                                     uint16_t& flags) const {
  Tail tail{0, 0};
  size_t at = headerSize;
  if (writeAttributes_) {
    WriteAttributes(out.subspan(at), block, revision);
    tail.attributes = kAttributesLength;
    at += kAttributesLength;
  }
  flags = static_cast<uint16_t>(flags & ~kIcbAllocationMask);
  if (!embedded_.empty()) {
    // 4/14.6.8: allocation type 3, the data itself in place of descriptors.
    if (at + embedded_.size() > out.size()) NoRoom();
    std::copy(embedded_.begin(), embedded_.end(), out.begin() + static_cast<ptrdiff_t>(at));
    tail.descriptors = static_cast<uint32_t>(embedded_.size());
    flags = static_cast<uint16_t>(flags | kIcbEmbedded);
    return tail;
  }
  if (!extents_) return tail;
  for (const Extent& extent : extents_->Extents()) {
    const uint32_t position = (extent.length & kExtentLengthMask) == 0 ? 0 : extent.start;
    if (shortDescriptors_) {
      auto& ad = At<ShortAd>(out, at);
      ad.length = extent.length;
      ad.position = position;
      at += sizeof(ShortAd);
    } else {
      auto& ad = At<LongAd>(out, at);
      ad.length = extent.length;
      ad.location.block = position;
      ad.location.partition = extents_->GetPartition();
      at += sizeof(LongAd);
    }
  }
  tail.descriptors = static_cast<uint32_t>(at - headerSize - tail.attributes);
  if (!shortDescriptors_) flags = static_cast<uint16_t>(flags | kIcbLongDescriptors);
  return tail;
}

void IFileEntryBuilder::SetupDirectoryEntry(const Directory& directory, const ExtentList& extents,
                                            uint16_t entryPartition, uint64_t uniqueId) {
  SetFileType(kFileTypeDirectory);
  SetLinkCount(static_cast<uint16_t>(directory.CountDirectories(false) + 1));
  SetUniqueID(uniqueId);
  SetExtents(&extents);
  SetShortDescriptors(extents.GetPartition() == entryPartition);
  const FileTimes& times = directory.GetTimes();
  SetTimes(times.creation, times.modification, times.access);
  SetWriteExtendedAttributes(true);
}

void IFileEntryBuilder::SetupFileEntry(const File& file, const ExtentList& extents,
                                       uint16_t entryPartition, uint64_t uniqueId) {
  SetFileType(revision_ >= kRevision201 && InRealTimeFolder(file) ? kFileTypeRealTime
                                                                  : kFileTypeRegular);
  SetLinkCount(1);
  SetUniqueID(uniqueId);
  SetExtents(&extents);
  SetShortDescriptors(extents.GetPartition() == entryPartition);
  const FileTimes& times = file.GetTimes();
  SetTimes(times.creation, times.modification, times.access);
  SetWriteExtendedAttributes(true);
}

void IFileEntryBuilder::SetupStreamEntry(const File& stream, const ExtentList& extents,
                                         uint16_t entryPartition, uint64_t uniqueId) {
  SetFileType(kFileTypeRegular);
  AddICBFlags(kIcbStream);
  SetLinkCount(1);
  SetUniqueID(uniqueId);
  SetExtents(&extents);
  SetShortDescriptors(extents.GetPartition() == entryPartition);
  if (!stream.HasNoSourcePath()) {
    if (const auto status = platform::files::GetStatus(stream.GetSourcePath().GetHost())) {
      SetTimes(status->creationTime, status->modificationTime, status->accessTime);
    }
  }
  SetWriteExtendedAttributes(false);
}

void IFileEntryBuilder::SetupStreamDirectoryEntry(const ExtentList& extents,
                                                  uint16_t entryPartition, uint64_t uniqueId) {
  SetFileType(kFileTypeStreamDirectory);
  SetLinkCount(0);
  SetUniqueID(uniqueId);
  SetExtents(&extents);
  SetShortDescriptors(extents.GetPartition() == entryPartition);
  SetWriteExtendedAttributes(false);
}

std::unique_ptr<IFileEntryBuilder> CreateFileEntryBuilder(uint16_t revision, uint16_t icbFlags,
                                                          std::string implementation) {
  if (revision < kRevision200) {
    return std::make_unique<EntryBuilder<FileEntry>>(revision, icbFlags, std::move(implementation));
  }
  return std::make_unique<EntryBuilder<ExtendedFileEntry>>(revision, icbFlags,
                                                           std::move(implementation));
}

size_t FileIdentifierLength(size_t nameBytes, bool parent) {
  const size_t identifier = parent ? 0 : nameBytes + 1;
  return (sizeof(FileIdentifierDescriptor) + identifier + 3) / 4 * 4;
}

size_t WriteFileIdentifier(const UDFEntryConfig& config, std::span<uint8_t> out, uint32_t tagBlock,
                           const IdentifierRecord& record) {
  const bool parent = record.name.empty();
  const size_t length =
      FileIdentifierLength(IdentifierBytes(record.name, config.sixteenBitNames), parent);
  if (out.size() < length) NoRoom();
  std::fill_n(out.begin(), length, uint8_t{0});
  auto& fid = At<FileIdentifierDescriptor>(out, 0);
  fid.tag = MakeTag(kTagFileIdentifier, config.revision, tagBlock);
  fid.tag.version = config.descriptorVersion;
  fid.fileVersion = 1;
  fid.characteristics = record.characteristics;
  fid.icb.length = kBlock;
  fid.icb.location = record.target.entry;
  if (record.withUniqueId) fid.icb.uniqueId = static_cast<uint32_t>(record.target.uniqueId);
  const size_t bytes = EncodeIdentifier(record.name, config.sixteenBitNames,
                                        out.subspan(sizeof(FileIdentifierDescriptor)));
  fid.identifierLength = static_cast<uint8_t>(bytes);
  FinishTag(out.first(length), length);
  return length;
}

}  // namespace FileSys::UDFLib
