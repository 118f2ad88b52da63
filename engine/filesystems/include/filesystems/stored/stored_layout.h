#pragma once
// The layout in which a data disc stores its files compressed, encrypted or both, and the readers
// that produce it while a disc is burned.
//
// A compressed file is stored as its chunks, each one complete zlib stream of 8192 bytes of the
// file (the last one of the rest), then a chunk index of one 16-byte entry per chunk, then a
// 16-byte trailer: the file's size, the length of index and trailer, and the signature "YrwC".
// An empty file is the trailer alone. Encryption enciphers the stored stream (chunks and index,
// or the file's bytes without compression) in blocks of 2048 bytes counted from its first byte,
// each block from a fresh feedback register (see blowfish.h), so that a file can be deciphered
// sector by sector; the trailer stays plain. An encrypted file without compression keeps its
// length and has no trailer.
#include <cstdint>
#include <memory>
#include <span>

#include "core/byte_order.h"
#include "core/fs_object.h"
#include "filesystems/reader.h"

namespace Projects {

// Input bytes of one chunk.
inline constexpr uint32_t kChunkBytes = 8192;
// The most a chunk may take stored: the output room of its compression.
inline constexpr uint32_t kLargestStoredChunk = 8312;
// The unit of encryption, counted from the first stored byte.
inline constexpr uint32_t kCipherBlockBytes = 2048;
inline constexpr char kTrailerSignature[4] = {'Y', 'r', 'w', 'C'};

// One entry of the chunk index.
struct ChunkIndexEntry {
  Le64 offset;  // from the first stored byte
  Le64 length;  // stored bytes of the chunk
};
static_assert(sizeof(ChunkIndexEntry) == 16);

// The last 16 bytes of a compressed file, never encrypted.
struct StoredTrailer {
  Le64 fileSize;      // bytes of the file before it was stored
  Le32 tailLength;    // chunk index and trailer: (chunks + 1) x 16
  char signature[4];  // kTrailerSignature
};
static_assert(sizeof(StoredTrailer) == 16);

// What a file node occupies on the disc once its stored stream was written whole; the data
// disc's directories are built with it after the files were burned.
struct SizeOnDiscAttr final : FileSys::IAttribute {
  static constexpr FileSys::AttributeKey kKey{"SizeOnDiscAttr"};
  std::unique_ptr<FileSys::IAttribute> Clone() const override {
    return std::make_unique<SizeOnDiscAttr>(*this);
  }
  uint64_t size = 0;
};

// The node's attribute, made with 0 when it has none.
SizeOnDiscAttr& GetSizeOnDiscAttr(FileSys::FSObject& node);

// The readers of a stored file. Each takes over its source, which is read from its start; the
// file node (may be null for the encrypting reader) receives the stored size in its
// SizeOnDiscAttr when the reader goes, once everything was delivered. A source's failure
// (kReadError) or a compression that fails is kReadError here too, and a source's own error
// (a file that did not open or came short) is passed on through GetError.
//
// Compression: chunks, index and trailer. `level` is zlib's, 0 to 9.
std::unique_ptr<IReader> CreateCompressReader(FileSys::File* node, std::unique_ptr<IReader> source,
                                              int32_t level);
// Compression and encryption: chunks and index enciphered, then the plain trailer.
std::unique_ptr<IReader> CreateCompressEncryptReader(FileSys::File* node,
                                                     std::unique_ptr<IReader> source, int32_t level,
                                                     std::span<const uint8_t> key);
// Encryption alone: the file's bytes enciphered, nothing added.
std::unique_ptr<IReader> CreateEncryptReader(FileSys::File* node, std::unique_ptr<IReader> source,
                                             std::span<const uint8_t> key);

}  // namespace Projects
