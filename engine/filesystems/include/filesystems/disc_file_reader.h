#pragma once
// FileSys::DiscFileReader: one file of a session already on a disc, read in order through the
// device across the file's extents. Extents that are allocated but not recorded, or not even
// allocated, read as zeros without touching the disc; a sector the drive cannot read arrives
// as zeros too (the disc reader's error correction), and is counted, so that a caller never
// takes a damaged file for a good one.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/fs_object.h"
#include "devices/disc_reader.h"
#include "devices/mm_device.h"
#include "filesystems/extent_list.h"

namespace FileSys {

// The extents of a file read from a disc whose parts do not follow one another, where no
// other attribute tells them (an ISO 9660 file of several extents that lie apart).
struct FileExtentsAttr final : IAttribute {
  static constexpr AttributeKey kKey{"FileExtentsAttr"};
  explicit FileExtentsAttr(ExtentList list) : extents(std::move(list)) {}
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<FileExtentsAttr>(*this);
  }
  ExtentList extents;
};

// A file whose entry on the disc could not be read (its sector did not read, or what it holds
// is no entry), or a folder whose contents could not be read. The file stands in the tree,
// empty, so that the folder still lists it, and the folder holds what of it did read; their
// data are nowhere to be had, and every reader of them reports them as unreadable.
struct UnreadableEntryAttr final : IAttribute {
  static constexpr AttributeKey kKey{"UnreadableEntryAttr"};
  std::unique_ptr<IAttribute> Clone() const override {
    return std::make_unique<UnreadableEntryAttr>(*this);
  }
};

// Whether the file's entry, or the folder's contents, could not be read.
inline bool HasUnreadableEntry(const FSObject& node) {
  return node.GetAttribute(UnreadableEntryAttr::kKey) != nullptr;
}

class DiscFileReader {
 public:
  // Sectors asked of the drive at most in one request.
  static constexpr uint16_t kSectorsPerRequest = 32;

  // The extents come from the node's UDFAllocAttributes or FileExtentsAttr, else one run from
  // its address over its size (data embedded in a UDF entry: from the embedded offset of the
  // entry's sector). Without a factory the reader makes DrvLib::DiscReader objects. Device and node
  // are borrowed and outlive the reader.
  DiscFileReader(DrvLib::MMDevice& device, const File& file,
                 std::unique_ptr<DrvLib::IDiscReaderFactory> factory = nullptr);
  ~DiscFileReader();
  DiscFileReader(const DiscFileReader&) = delete;
  DiscFileReader& operator=(const DiscFileReader&) = delete;

  // Copies up to `count` bytes from the position on and advances: the bytes copied, 0 at the
  // end of the file (or where its extents end, which counts the rest as unreadable), -1 when
  // the disc failed before any byte came.
  // KException from the disc reader when a run lies beyond the medium.
  int32_t Read(uint8_t* buffer, uint32_t count);
  // Clamped to 0 and to the file's size.
  void Seek(int64_t position);
  int64_t GetPosition() const { return position_; }
  int64_t GetSize() const { return size_; }
  const ExtentList& GetExtents() const { return extents_; }
  // The sectors delivered as zeros because the drive could not read them, and those of the
  // file that its extents do not reach, so far; a file whose entry could not be read counts
  // as one such sector from the start.
  uint32_t GetUnreadableSectors() const { return unreadable_; }
  // Reads ask the drive only for the sectors that hold the bytes asked for, instead of running
  // ahead to a whole request: a sector that does not read beyond them is then not counted.
  void SetExactReads(bool exact) { exact_ = exact; }

 private:
  class Errors;

  // Copies `count` bytes that start `within` bytes into a recorded run of sectors from
  // `sector`; false when the disc failed.
  bool ReadRecorded(uint32_t sector, uint32_t runSectors, uint32_t within, uint8_t* out,
                    uint32_t count);

  DrvLib::MMDevice& device_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  ExtentList extents_;
  // Bytes of the first extent before the file's first byte.
  uint32_t embeddedOffset_ = 0;
  std::unique_ptr<DrvLib::IDiscReaderFactory> factory_;
  std::unique_ptr<Errors> errors_;
  // The disc reader of the run last read, kept while reads go on where it stopped.
  std::unique_ptr<DrvLib::IDiscReader> reader_;
  uint32_t readerNext_ = 0;
  uint32_t readerEnd_ = 0;
  // The sectors read last, from bufferFirst_ on.
  std::vector<uint8_t> buffer_;
  uint32_t bufferFirst_ = 0;
  uint32_t bufferCount_ = 0;
  uint32_t unreadable_ = 0;
  bool extentsShort_ = false;
  bool exact_ = false;
};

}  // namespace FileSys
