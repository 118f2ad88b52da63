#pragma once
// Reading a stored file back: the decoding side of the compressed and encrypted layout
// (stored_layout.h), for the import and the verification of files on a disc.
//
// The decoder reads the stored bytes through a source of random access and delivers the file's
// own bytes in order. It trusts nothing it reads: the trailer, every index entry and every
// chunk are checked against the stored length and the layout before anything is read or
// allocated, and the file counts as complete only when the chunks inflate to exactly the size
// that the trailer gives. Open reads the trailer alone; then each chunk's index entry is read
// as the chunk is, a block at a time, so that no allocation grows with the file.
//
//   StoredFileDecoder decoder(source, StoredLayoutFromSignature(device.CheckSignature()), key);
//   if (const int32_t result = decoder.Open()) return result;
//   for (;;) {
//     const int64_t got = decoder.Read(buffer);
//     if (got < 0) return decoder.GetError();
//     if (got == 0) break;  // all of decoder.GetFileSize() bytes came
//     ...
//   }
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "filesystems/reader.h"
#include "filesystems/stored/blowfish.h"

namespace DrvLib {
class MMDevice;
}

namespace Projects {

enum class StoredLayout : uint8_t { Plain, Compressed, Encrypted, CompressedEncrypted };

// The layout that a disc's marker (MMDevice::CheckSignature: 1 encrypted, 2 compressed, 3 both,
// anything else plain) says its files have.
StoredLayout StoredLayoutFromSignature(int32_t signature);
inline bool IsCompressed(StoredLayout layout) {
  return layout == StoredLayout::Compressed || layout == StoredLayout::CompressedEncrypted;
}
inline bool IsEncrypted(StoredLayout layout) {
  return layout == StoredLayout::Encrypted || layout == StoredLayout::CompressedEncrypted;
}

// The stored bytes of one file as a disc or an image holds them.
class IStoredFileSource {
 public:
  virtual ~IStoredFileSource() = default;
  // The stored length in bytes: the size that the file's directory entry gives.
  virtual uint64_t GetSize() const = 0;
  // Exactly out.size() bytes from `offset`, which lie inside the stored length; false when they
  // cannot all be read.
  virtual bool ReadAt(uint64_t offset, std::span<uint8_t> out) = 0;
};

// Stored bytes in memory that it does not own.
class MemoryStoredSource final : public IStoredFileSource {
 public:
  explicit MemoryStoredSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t GetSize() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  std::span<const uint8_t> bytes_;
};

// Stored bytes in one run of 2048-byte sectors of a disc from `firstSector`, read with READ (10)
// up to 32 sectors at a time. A sector that does not read fails the read: nothing is taken for
// zeros. The device is borrowed.
class DiscStoredSource final : public IStoredFileSource {
 public:
  DiscStoredSource(DrvLib::MMDevice& device, uint32_t firstSector, uint64_t size)
      : device_(device), first_(firstSector), size_(size) {}
  uint64_t GetSize() const override { return size_; }
  bool ReadAt(uint64_t offset, std::span<uint8_t> out) override;

 private:
  DrvLib::MMDevice& device_;
  uint32_t first_;
  uint64_t size_;
  uint64_t heldFrom_ = 0;  // the first sector held, counted from first_
  std::vector<uint8_t> held_;
};

class StoredFileDecoder {
 public:
  // The source is borrowed. `key` is the password's key (PasswordKey); it is read only for an
  // encrypted layout.
  StoredFileDecoder(IStoredFileSource& source, StoredLayout layout, std::span<const uint8_t> key);

  // Reads and checks the trailer: VX_OK; VX_EMPTY_PASSWORD for an encrypted layout without a
  // key; for a compressed one VX_READ10_ERROR when the trailer cannot be read,
  // VX_NO_COMPRESSION_SIGNATURE without its signature, VX_MEMORY_FILE_SEEK_ERROR when its length
  // field does not fit the stored length, VX_NO_INDEX_TABLE when the index cannot hold the size
  // it gives (an empty file has no entries and is no error).
  int32_t Open();
  // The file's own size, once Open succeeded: the trailer's, else the stored length.
  uint64_t GetFileSize() const { return fileSize_; }
  // The next bytes of the file: their count, 0 once all came, kReadError on a failure, after
  // which GetError tells it: VX_READ10_ERROR for stored bytes that could not be read,
  // VX_MEMORY_FILE_READ_ERROR for an index entry that does not fit the layout,
  // VX_GENERAL_ERROR for a chunk that does not inflate to its part of the file, and for any
  // fault of an enciphered index (a wrong password gives this).
  int64_t Read(std::span<uint8_t> out);
  int32_t GetError() const { return error_; }

 private:
  // A deciphered block of the stored stream, so that reads within it need no new read.
  struct BlockCache {
    uint64_t block = UINT64_MAX;
    std::vector<uint8_t> bytes;
  };

  // Stored bytes at `offset`, deciphered where they are enciphered.
  bool ReadStored(uint64_t offset, std::span<uint8_t> out, BlockCache& cache);
  bool NextChunk();
  int64_t Fail(int32_t code);

  IStoredFileSource& source_;
  StoredLayout layout_;
  BlowfishSchedule schedule_{};
  bool hasKey_ = false;
  bool opened_ = false;
  int32_t error_ = 0;

  uint64_t storedSize_ = 0;
  uint64_t cipheredEnd_ = 0;  // the stored bytes below it are enciphered
  uint64_t fileSize_ = 0;
  uint64_t delivered_ = 0;

  // Compressed layouts: the index, and where the next chunk must begin.
  uint64_t chunks_ = 0;
  uint64_t indexStart_ = 0;
  uint64_t nextChunk_ = 0;
  uint64_t nextOffset_ = 0;
  std::vector<uint8_t> stored_;    // one chunk as stored
  std::vector<uint8_t> inflated_;  // one chunk of the file
  size_t inflatedAt_ = 0;
  size_t inflatedEnd_ = 0;

  BlockCache dataCache_;
  BlockCache indexCache_;
};

// The file's own bytes as a reader, for those who read files as streams (the verification of
// a burned disc): Read gives kReadError once the decoder fails or could not open the stored
// file, and GetError its code then. Owns the source.
std::unique_ptr<IReader> CreateStoredFileReader(std::unique_ptr<IStoredFileSource> source,
                                                StoredLayout layout, std::span<const uint8_t> key);

}  // namespace Projects
