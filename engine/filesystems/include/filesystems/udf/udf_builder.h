#pragma once
// FileSys::UDFLib::UDFBuilder lays one session's UDF file system out over a file tree, from
// UDF 1.02 to 2.60: the volume recognition sequence, the two volume descriptor sequences, the
// integrity sequence, the anchors, the file set descriptor, an entry for every directory, file
// and named stream, the identifier streams of the directories and the structures of the
// partition kind. It writes them into a sector map; file data reaches the disc through the
// project's burn items, at the sectors AssignFiles gives.
//
// One builder serves one layout pass: create it (names, unique ids and every structure's place
// are settled then), SetVRSLocation, AddStreamDirectories, AssignFiles, Build. Failures are
// KException: VX_INVALID_UDF_VERSION for an unknown partition kind, VX_GENERAL_ERROR with a
// text for what a partition or an entry cannot hold.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "filesystems/extent_list.h"
#include "filesystems/sector_map.h"
#include "filesystems/udf/ecma167.h"
#include "filesystems/udf/udf_entries.h"
#include "filesystems/udf/udf_partitions.h"
#include "vxdata.h"

namespace FileSys::UDFLib {

struct AllocAttributes;

struct UDFBuilderParams {
  struct Date {
    bool use = false;
    TPackedDateTime date{};
  };
  // The recording time of the volume, when both it and `datesOn` are set.
  Date creation;
  bool datesOn = false;
  TUDFOptionsExData options{};
  KWideString volumeLabel;
  // Names and d-strings in 16-bit OSTA Compressed Unicode; without, ASCII with "_".
  bool sixteenBitNames = true;
  uint8_t partitionContentsFlags = 0;
  uint16_t icbFlags = 0;
  // Sectors the first session keeps free for another file system after sector 257.
  uint32_t reservedBlocks = 0;
  uint32_t accessType = kAccessReadOnly;
  bool metadataBitmap = false;
  // The medium is written in place and its readers look at fixed places: a later session that
  // continues the volume names its volume descriptor sequences and integrity sequence where
  // the first session has them (32, 48, 64), outside the partition it grows; they are laid out
  // at the session's start and copied there once the session is written.
  bool fixedPlaces = false;
  // Sectors of the recording unit (ECC block, cluster) of a medium that is recorded in whole
  // units from the session's start: the last anchor moves to the last sector of the unit it
  // falls in, the track's last sector once the drive pads the unit. 1: no unit.
  uint32_t recordingUnit = 1;
};

// What the builder settled for a node.
struct UDFBuildAttribs final : IAttribute {
  static constexpr AttributeKey kKey{"UDFBuildAttributes"};

  // The parent and the allocation link are the tree's, not the copy's.
  std::unique_ptr<IAttribute> Clone() const override {
    auto copy = std::make_unique<UDFBuildAttribs>(*this);
    copy->parent = nullptr;
    copy->alloc = nullptr;
    return copy;
  }

  KWideString name;
  uint64_t uniqueId = 0;
  LbAddr entry{};
  // A file's data, a directory's identifier stream.
  ExtentList extents;
  // The data of an imported file whose old entry embedded it.
  std::vector<uint8_t> embedded;
  // For a stream directory the file that owns it, for a stream its stream directory.
  FSObject* parent = nullptr;
  AllocAttributes* alloc = nullptr;
};

UDFBuildAttribs& GetUDFBuildAttribs(FSObject& node);
// The name the last layout gave the node; empty when it has none.
KWideString GetUDFName(const FSObject& node);

class UDFBuilder {
 public:
  // Settles names, unique ids and the place of every structure. The tree and the image must
  // not change until the builder is gone.
  UDFBuilder(Directory& root, IImage& image, const UDFBuilderParams& params);
  virtual ~UDFBuilder();
  UDFBuilder(const UDFBuilder&) = delete;
  UDFBuilder& operator=(const UDFBuilder&) = delete;

  // The first sector of the volume recognition sequence (16 by default).
  void SetVRSLocation(uint32_t sector) { vrsSector_ = sector; }
  // Gives each file its data, contiguous in the list's order, and its first sector. Answers
  // the first sector after the session's data.
  uint32_t AssignFiles(const std::vector<File*>& files);
  // Appends every named stream of the tree, when streams are written, so that AssignFiles
  // gives them data.
  void AddStreamDirectories(std::vector<File*>& files);
  // Writes every structure of the session into the image.
  // Keeps `sectors` free after the files (the pad of a short track), so that the structures
  // written after the data follow it.
  void Pad(uint32_t sectors);
  virtual void Build();
  uint32_t GetUsedLength() const { return main_->GetUsedLength(); }
  // The allocator's next sector: before AssignFiles, the first sector of the files' data.
  uint32_t GetNextSector() const { return standard_ ? standard_->GetNext() : 0; }
  // The volume structures are named at the first session's places (UDFBuilderParams).
  bool UsesFixedPlaces() const { return shift_ != 0; }

 protected:
  // Where a session's volume structures lie, counted from its first sector (ECMA-167 3/8.4.2,
  // UDF 2.2.3): each sequence is 16 sectors, the integrity sequence follows them.
  static constexpr uint32_t kMainSequenceOffset = 32;
  static constexpr uint32_t kSequenceBytes = 16 * 2048;
  static constexpr uint32_t kIntegrityOffset = 64;
  static constexpr uint32_t kAnchorOffset = 256;
  // The integrity sequence's extent: larger where the volume is rewritten in place.
  static uint32_t IntegrityExtentBytes(uint32_t accessType);

  // The state every layout shares, over the given allocator: no partition, nothing placed.
  UDFBuilder(Directory& root, IImage& image, const UDFBuilderParams& params,
             std::unique_ptr<IImageAllocator> allocator);
  // Names the tree's nodes below `directory`; Identify gives each one its unique id.
  void NameTree(Directory& directory);
  virtual void Identify(FSObject& node, UDFBuildAttribs& attribs);
  // A written stream directory or one of its streams; the base gives it nothing beyond its
  // owner's unique id.
  virtual void IdentifyStream(FSObject&, UDFBuildAttribs&) {}
  void NameStreams(FSObject& owner, UDFBuildAttribs& ownerAttribs);
  void ImportedExtents(File& file, UDFBuildAttribs& attribs);
  void PlaceDirectory(Directory& directory);
  void PlaceEntry(FSObject& node);
  void WriteDirectory(Directory& directory);
  enum class EntryKind { Directory, File, Stream, StreamDirectory };
  void WriteEntry(FSObject& node, EntryKind kind);
  void WriteIdentifiers(Directory& directory, bool streamDirectory);
  void WriteStreams(FSObject& owner);
  void WriteRecognition();
  void WriteFileSet();
  void WriteVolumeSequence(uint32_t first);
  void WriteIntegrity();
  void WriteAnchor(uint32_t sector);
  void Put(uint32_t sector, SectorPtr data);
  // A descriptor of the volume structures, named at `sector`, laid out where the session
  // holds it.
  void PutDescriptor(uint32_t sector, SectorPtr data);
  // The stream directory of a node when streams are written and it has one.
  Directory* ActiveStreams(FSObject& node);
  uint32_t DirectorySize(const Directory& directory) const;

  Directory& root_;
  IImage& image_;
  UDFBuilderParams params_;
  uint16_t revision_;
  uint32_t start_;
  std::unique_ptr<IImageAllocator> allocator_;
  // The allocator when it is the standard one, else null.
  StdImageAllocator* standard_ = nullptr;
  std::unique_ptr<PhysicalPartition> physical_;
  std::unique_ptr<IPartition> second_;
  IPartition* main_;
  IPartition* directories_;
  UDFEntryConfig config_;
  std::string implementation_;
  std::unique_ptr<IFileEntryBuilder> entries_;
  uint64_t nextUniqueId_ = 53;
  uint32_t vrsSector_ = 16;
  // Where the volume structures lie, in absolute sectors; they are laid out `shift_` sectors
  // further on (fixed places).
  uint32_t mainSequence_;
  uint32_t reserveSequence_;
  uint32_t integrity_;
  uint32_t shift_ = 0;
  LbAddr fileSet_{};
  uint32_t fileSetBlocks_;
  uint32_t directoryCount_ = 1;
  uint32_t fileCount_ = 0;
  int64_t now_ = 0;
};

// As a project makes one.
std::unique_ptr<UDFBuilder> CreateUDFBuilder(Directory& root, IImage& image,
                                             const UDFBuilderParams& params);

}  // namespace FileSys::UDFLib
