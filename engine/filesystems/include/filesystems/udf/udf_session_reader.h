#pragma once
// The UDF file system of a session already on a disc (or in an image opened as one), read into
// a file tree: names, sizes, times and attributes, and on every node where it was recorded
// (AllocAttributes), on every folder its directory's extent (DirectoryAllocAttr), and on the
// root the volume's information (UDFSessionInfo). ECMA-167 and OSTA UDF 1.02 to 2.60.
//
// The disc is hostile: every chain (descriptor pointers, integrity and file set extents,
// allocation extent descriptors, directories) is followed once at most, every length and count
// is checked against what holds it before anything is allocated, and every address goes through
// the partition its own reference names, which must exist and hold the block.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs_object.h"
#include "core/wide_string.h"
#include "devices/mm_device.h"
#include "filesystems/udf/alloc_attributes.h"
#include "vxdata.h"

namespace FileSys::UDFLib {

// Partition kinds, as the session information reports them.
enum PartitionKind : uint16_t {
  kPartitionPhysical = 0,
  kPartitionVirtual = 1,
  kPartitionSparable = 2,
  kPartitionMetadata = 3,
};

struct UDFSessionInfo final : IAttribute {
  static constexpr AttributeKey kKey{"UDFSessionInfo"};
  struct Extent {
    uint32_t length = 0;
    uint32_t location = 0;
  };

  UDFSessionInfo();
  // A copy whose metadata allocations are its own; copying the record shares them.
  std::unique_ptr<IAttribute> Clone() const override;

  uint16_t revision = 0;
  uint16_t partitionKind = kPartitionPhysical;
  uint32_t fileCount = 0;
  uint32_t directoryCount = 0;
  KWideString preparer;
  KWideString volumeLabel;
  uint64_t nextUniqueId = 16;
  Extent mainSequence;
  Extent reserveSequence;
  Extent integritySequence;
  uint32_t fileSetDescriptorLength = 0;
  // Bit n set: block n of the metadata partition holds no entry that was read.
  std::vector<uint32_t> metadataBitmap;
  std::shared_ptr<AllocAttributes> metadataFile;
  std::shared_ptr<AllocAttributes> mirrorFile;
  std::shared_ptr<AllocAttributes> bitmapFile;
  uint16_t basePartitionKind = kPartitionPhysical;
  uint32_t rootDirectorySector = 0;
  uint32_t rootEntrySector = 0;
  uint32_t partitionStart = 0;
  uint32_t partitionLength = 0;
  uint32_t logicalVolumeDescriptorLocation = 0;
  uint32_t primaryVolumeDescriptorLocation = 0;
  uint32_t fileSetDescriptorSector = 0;
  uint32_t vatSector = 0;
  uint32_t metadataFileSector = 0;
  uint32_t sparingTableLocation = 0;
  TPackedDateTime recordingTime;
};

// "2.50" for a revision code the engine knows, else "'unknown revision'".
KWideString FormatUDFRevision(uint16_t revision);

}  // namespace FileSys::UDFLib

namespace FileSys {

// The root of the UDF tree of track `track` (-1: the last), owned by the caller; null when
// the disc has no track or the track holds no readable UDF volume. KException
// VX_INVALID_SESSION for a track the disc does not have, and the device's result code when the
// track information cannot be read or a drive of several recorders finds them disagreeing.
std::unique_ptr<DirectoryImpl> ReadUDFSessionTree(DrvLib::MMDevice& device, int32_t track);

}  // namespace FileSys
