#pragma once
// The plain readers: memory, a host file, the composed sectors of a sector map, a source disc
// and zero blocks, with the functions that make them. Each copies straight into the caller's
// buffer and allocates nothing while reading.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/file.h"
#include "core/fs_object.h"
#include "devices/disc_reader.h"
#include "filesystems/reader.h"
#include "vxdata.h"

class CallBacks;

namespace FileSys {

class IImage;

// A file node whose data is held in memory rather than in its source file.
struct CachedAttr final : IAttribute {
  static constexpr AttributeKey kKey{"CachedAttr"};

  explicit CachedAttr(std::vector<uint8_t> bytes) : data(std::move(bytes)) {}
  std::unique_ptr<IAttribute> Clone() const override { return std::make_unique<CachedAttr>(*this); }

  std::vector<uint8_t> data;
};

}  // namespace FileSys

namespace Projects {

// A file node that holds a part of its source: the byte offset at which its data begins (its
// size is the part's length).
struct PartialFileAttr final : FileSys::IAttribute {
  static constexpr FileSys::AttributeKey kKey{"PartialFileAttr"};

  explicit PartialFileAttr(uint64_t start) : offset(start) {}
  std::unique_ptr<FileSys::IAttribute> Clone() const override {
    return std::make_unique<PartialFileAttr>(*this);
  }

  uint64_t offset;
};

// Bytes in memory that it does not own.
class KMemReader final : public IReader {
 public:
  explicit KMemReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return 2048; }

 private:
  std::span<const uint8_t> bytes_;  // what is left
};

// `length` bytes of a host file from where it stands. The reader always delivers its length: a
// file that could not be opened comes as zeros (GetError VX_CANNOT_OPEN_FILE), and one that
// ends before its length (it shrank since the layout) is padded with zeros (GetError
// VX_UNRECOVERED_READ_ERROR), so that whatever follows it keeps its place. A stream error of
// the file is kReadError.
class KFileReader final : public IReader {
 public:
  // `file` may be closed: the reader then delivers zeros and GetError answers `closedError`.
  KFileReader(KFile file, uint64_t length, int32_t closedError = VX_CANNOT_OPEN_FILE);
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return 2048; }
  int32_t GetError() const override { return error_; }

 private:
  KFile file_;
  uint64_t remaining_;
  int32_t error_ = 0;
};

// `count` sectors of a sector map from `first`; a sector the map holds no buffer for comes as
// zeros. Always delivers whole sectors but never writes past the request.
class KFileSysReader final : public IReader {
 public:
  KFileSysReader(const FileSys::IImage& image, uint32_t first, uint64_t count)
      : image_(image), next_(first), remaining_(count) {}
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return 2048; }

 private:
  const FileSys::IImage& image_;
  uint32_t next_;
  uint64_t remaining_;
};

// The sectors of a source that stayed unreadable and were written as zeros because the read
// settings allow it (BlankBadSectors), counted over every reader of one job.
using BlankedSectors = std::atomic<uint64_t>;

// Sectors of a source disc, in whole sectors of its sector size and requests of at most
// 64 KiB. Read errors are the disc reader's business: a request it failed delivers fewer
// bytes than asked (GetError VX_UNRECOVERED_READ_ERROR from then on). A sector it could not
// recover comes as zeros; unless the settings allow blank sectors, that ends the reader as a
// failed request does, since the data it stands for is lost.
class KDiscReader final : public IReader, private DrvLib::IReadErrorsCallBacks {
 public:
  using Open = std::function<std::unique_ptr<DrvLib::IDiscReader>(DrvLib::IReadErrorsCallBacks&)>;

  KDiscReader(std::unique_ptr<DrvLib::IDiscReader> reader, uint32_t sectorSize);
  // The disc reader made by `open` reports its lost sectors to this reader; `blanked` (may be
  // null; borrowed) counts those written as zeros where `blankAllowed`.
  KDiscReader(const Open& open, uint32_t sectorSize, bool blankAllowed, BlankedSectors* blanked);
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return sectorSize_; }
  int32_t GetError() const override { return error_; }

 private:
  void OnReadErrors(uint32_t, uint32_t) override {}
  void OnReadError(uint32_t sector) override;

  std::unique_ptr<DrvLib::IDiscReader> reader_;
  uint32_t sectorSize_;
  bool blankAllowed_ = false;
  BlankedSectors* blanked_ = nullptr;
  bool lostSector_ = false;
  int32_t error_ = 0;
};

// `count` blocks of zeros; a request smaller than a block gives 0 and ends nothing.
class BlankReader final : public IReader {
 public:
  BlankReader(uint64_t blockSize, uint64_t count) : blockSize_(blockSize), remaining_(count) {}
  int64_t Read(std::span<uint8_t> buffer) override;
  uint32_t GetBlockSize() const override { return static_cast<uint32_t>(blockSize_); }

 private:
  uint64_t blockSize_;
  uint64_t remaining_;
};

// CreateFileReader's length for the node's whole size.
inline constexpr int64_t kWholeFile = -1;

// The node's bytes from `offset` for `length` (kWholeFile: its size): a KMemReader over its
// CachedAttr when it carries one (KException VX_GENERAL_ERROR "Invalid cached file offset" /
// "Invalid cached file size" when the range does not lie in it), else a KFileReader over its
// source path. A source that does not open is reported to `callbacks` as an InfoText of
// text 139 with the path, and the reader delivers zeros.
std::unique_ptr<IReader> CreateFileReader(const FileSys::File& node, CallBacks& callbacks,
                                          uint64_t offset, int64_t length);
std::unique_ptr<IReader> CreateKFileSysReader(const FileSys::IImage& image, uint32_t first,
                                              uint64_t count);
// Throws what the disc reader throws (KException VX_GENERAL_ERROR "Invalid device", "Invalid
// number of sectors"). The device is not owned and must outlive the reader.
// `blanked` as KDiscReader's.
std::unique_ptr<IReader> CreateKDiscReader(DrvLib::MMDevice* device, uint32_t first, uint32_t count,
                                           uint32_t sectorSize,
                                           const DrvLib::ReadErrorParams& params,
                                           BlankedSectors* blanked = nullptr);
std::unique_ptr<IReader> CreateBlankReader(uint64_t blockSize, uint64_t count);

}  // namespace Projects
