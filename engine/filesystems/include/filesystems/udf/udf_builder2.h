#pragma once
// FileSys::UDFLib::UDFBuilder2 lays out the UDF 2.60 file system of a BD-R recorded with
// pseudo-overwrite: the whole disc is one logical space (the map starts at sector 0 and covers
// the disc), and a later session rewrites in place what it changes. It always writes a physical
// partition with a metadata partition, takes every node's unique id from its AllocAttributes,
// keeps each entry and identifier stream where an earlier session recorded it while it still
// fits, places the new files' data through the allocator and puts their burn items into the
// map. The volume descriptor sequences (at 32 and at the disc's last 32 sectors), the file set
// descriptor and the anchors (256 and the last sector) are written by the first session only;
// every session rewrites the integrity descriptor at 64.
//
// It is UDFBuilder's writers over another layout: an entry whose AllocAttributes' write-entry
// flag is clear, or an identifier stream whose write-data flag is clear, keeps what the disc
// holds. Failures are KException VX_GENERAL_ERROR, and VX_TOO_MUCH_DATA when the allocator runs
// out of space.
#include <cstdint>
#include <memory>
#include <string>

#include "filesystems/udf/udf_builder.h"
#include "filesystems/udf/udf_primitives.h"
#include "filesystems/udf/udf_session_reader.h"

class CallBacks;
class BurnItemList;

namespace FileSys {
class FileSysImage2;
}

namespace FileSys::UDFLib {

struct UDFBuilder2Params {
  // Only the creation date is used: the recording time of the primary volume descriptor.
  UDFBuilderParams::Date creation;
  bool datesOn = false;
  uint16_t revision = kRevision260;
  KWideString volumeLabel;
  uint8_t partitionContentsFlags = 0;
  // Pseudo-overwritable: the partition ends 32 sectors before the disc and reports no free
  // space count.
  uint32_t accessType = kAccessPseudoOverwritable;
  bool writeFileStreams = false;
  // The implementation identifier text (up to 23 bytes); empty: the engine's own.
  std::string implementation;
  // The session already on the disc, or null for the first session; borrowed.
  const UDFSessionInfo* earlier = nullptr;
  // The session being built: its counts and next unique id are read, the places of its volume
  // structures written. Borrowed; required.
  UDFSessionInfo* session = nullptr;
  // The new files' burn items are added here, and the map refers to them; they report a
  // source that does not open to `callbacks`. Both borrowed; required.
  BurnItemList* items = nullptr;
  CallBacks* callbacks = nullptr;
};

class UDFBuilder2 final : public UDFBuilder {
 public:
  // Settles every structure's place and the files' data (the map receives the burn items
  // now). The allocator is the builder's from here on.
  UDFBuilder2(Directory& root, FileSysImage2& image, std::unique_ptr<IImageAllocator> allocator,
              const UDFBuilder2Params& params);

  // Writes every structure of the session into the map.
  void Build() override;
  bool IsFirstSession() const { return first_; }
  bool SequencesChanged() const { return sequencesChanged_; }

 private:
  void Identify(FSObject& node, UDFBuildAttribs& attribs) override;
  void IdentifyStream(FSObject& node, UDFBuildAttribs& attribs) override;
  // The node's entry block: where it was recorded, else a new one (then true).
  bool PlaceEntryOf(FSObject& node);
  void PlaceIdentifiers(Directory& directory);
  void PlaceDirectory2(Directory& directory);
  void PlaceData(File& file);
  void PlaceFiles(Directory& directory);
  // The metadata partition's blocks of physical sectors.
  ExtentList MetadataBlocks(const ExtentList& sectors) const;

  FileSysImage2& map_;
  UDFBuilder2Params params2_;
  MetaPartition* metadata_ = nullptr;
  bool first_;
  bool sequencesChanged_;
  uint32_t integrityBytes_;
};

// As the Blu-ray project makes one: `allocator` null gives a standard one from sector 0.
std::unique_ptr<UDFBuilder2> CreateUDFBuilder2(Directory& root, FileSysImage2& image,
                                               std::unique_ptr<IImageAllocator> allocator,
                                               const UDFBuilder2Params& params);

}  // namespace FileSys::UDFLib
