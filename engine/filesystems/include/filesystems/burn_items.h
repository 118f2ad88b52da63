#pragma once
// The burn items of data, image and copy compilations: a host file or a part of it, the
// composed areas of a sector map, a pre-gap of zeros and a run of a source disc. None of them
// depends on the address at which it is written.
#include <cstdint>
#include <memory>

#include "devices/disc_reader.h"
#include "filesystems/burn_item.h"
#include "filesystems/readers.h"

class CallBacks;

namespace FileSys {
class File;
class FileSysImage;
class FileSysImage2;
}  // namespace FileSys

namespace Projects {

// `length` bytes of a file node from `offset`, in sectors of 2048 bytes. The node and the
// callbacks (to which a source that does not open is reported) are borrowed.
class FileItem final : public IBurnItem {
 public:
  FileItem(const FileSys::File& node, CallBacks& callbacks, uint64_t offset, uint64_t length)
      : node_(&node), callbacks_(&callbacks), offset_(offset), length_(length) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override;
  std::unique_ptr<IBurnItem> Clone() const override;
  KWideString GetName() const override;

  const FileSys::File& GetNode() const { return *node_; }
  uint64_t GetOffset() const { return offset_; }
  uint64_t GetLength() const { return length_; }

 private:
  const FileSys::File* node_;
  CallBacks* callbacks_;
  uint64_t offset_;
  uint64_t length_;
};

// The head or the tail area of a data compilation's sector map (borrowed).
class FileSysItem final : public IBurnItem {
 public:
  enum class Area : uint32_t { Head = 0, Tail = 1 };

  FileSysItem(const FileSys::FileSysImage& image, Area area) : image_(image), area_(area) {}
  // Null for a tail area of no sectors.
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override;
  KWideString GetName() const override { return u"file system"; }

 private:
  const FileSys::FileSysImage& image_;
  Area area_;
};

// A run of composed sectors of a pseudo-overwrite sector map (borrowed).
class FileSysItem2 final : public IBurnItem {
 public:
  FileSysItem2(const FileSys::FileSysImage2& image, uint32_t start, uint32_t count)
      : image_(image), start_(start), count_(count) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override { return count_; }
  KWideString GetName() const override { return u"file system"; }

 private:
  const FileSys::FileSysImage2& image_;
  uint32_t start_;
  uint32_t count_;
};

// `count` zero sectors of `sectorSize` bytes.
class PregapItem final : public IBurnItem {
 public:
  PregapItem(uint64_t count, uint64_t sectorSize) : count_(count), sectorSize_(sectorSize) {}
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override { return static_cast<int64_t>(count_); }
  KWideString GetName() const override { return u"pregap"; }

 private:
  uint64_t count_;
  uint64_t sectorSize_;
};

// `count` sectors of `sectorSize` bytes of a source disc from `start`. The device and the
// count of blanked sectors (may be null) are borrowed.
class DiscReaderItem final : public IBurnItem {
 public:
  DiscReaderItem(KWideString name, DrvLib::MMDevice* device, uint32_t start, uint32_t count,
                 uint32_t sectorSize, const DrvLib::ReadErrorParams& params,
                 BlankedSectors* blanked = nullptr)
      : name_(std::move(name)),
        device_(device),
        start_(start),
        count_(count),
        sectorSize_(sectorSize),
        params_(params),
        blanked_(blanked) {}
  // Throws what the disc reader throws when the range or the device is not usable.
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override { return count_; }
  KWideString GetName() const override { return name_; }

 private:
  KWideString name_;
  DrvLib::MMDevice* device_;
  uint32_t start_;
  uint32_t count_;
  uint32_t sectorSize_;
  DrvLib::ReadErrorParams params_;
  BlankedSectors* blanked_;
};

std::unique_ptr<FileItem> CreateWholeFileItem(const FileSys::File& node, CallBacks& callbacks);
std::unique_ptr<FileItem> CreateFilePartItem(const FileSys::File& node, CallBacks& callbacks,
                                             uint64_t offset, uint64_t length);
std::unique_ptr<FileSysItem> CreateFileSysItem(const FileSys::FileSysImage& image,
                                               FileSysItem::Area area);
std::unique_ptr<FileSysItem2> CreateFileSysItem2(const FileSys::FileSysImage2& image,
                                                 uint32_t start, uint32_t count);
std::unique_ptr<PregapItem> CreatePregapItem(uint64_t count, uint64_t sectorSize);
std::unique_ptr<DiscReaderItem> CreateDiscReaderItem(KWideString name, DrvLib::MMDevice* device,
                                                     uint32_t start, uint32_t count,
                                                     uint32_t sectorSize,
                                                     const DrvLib::ReadErrorParams& params,
                                                     BlankedSectors* blanked = nullptr);

}  // namespace Projects
