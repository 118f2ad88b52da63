// Reading a stored file back into the bytes it had before it was compressed or encrypted.
#include "filesystems/stored/stored_file_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "devices/mm_device.h"
#include "filesystems/stored/stored_layout.h"
#include "vxdata.h"

namespace Projects {

// Any number but 1, 2 or 3 counts as plain, so such a file's bytes come out as they are stored.
StoredLayout StoredLayoutFromSignature(int32_t signature) {
  switch (signature) {
    case 1:
      return StoredLayout::Encrypted;
    case 2:
      return StoredLayout::Compressed;
    case 3:
      return StoredLayout::CompressedEncrypted;
    default:
      return StoredLayout::Plain;
  }
}

bool MemoryStoredSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  // The size is compared with what remains after `offset`, since adding the two could wrap around
  // and pass a range that lies outside.
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
  // An empty file's bytes may have no data at all, which memcpy must not be handed.
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}

// Serves byte ranges from a run of up to 32 sectors kept in memory, so that small reads in
// sequence share one device read. A range that crosses the run's end is completed from the next
// run.
bool DiscStoredSource::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  constexpr uint64_t kSector = 2048;
  constexpr uint64_t kRun = 32;
  if (offset > size_ || out.size() > size_ - offset) return false;
  while (!out.empty()) {
    const uint64_t sector = offset / kSector;
    const uint64_t heldSectors = held_.size() / kSector;
    if (held_.empty() || sector < heldFrom_ || sector >= heldFrom_ + heldSectors) {
      // The run stops at the file's last sector: 5000 bytes take 3 sectors, so a run from sector 2
      // has 1.
      const uint64_t count = std::min(kRun, (size_ + kSector - 1) / kSector - sector);
      if (uint64_t{first_} + sector + count > INT32_MAX) return false;
      // Emptied before the read, so that after a failure the old bytes cannot be taken for the new
      // run.
      held_.clear();
      std::vector<uint8_t> run(count * kSector);
      if (!device_.Read10(static_cast<int32_t>(first_ + sector), static_cast<uint16_t>(count),
                          run)) {
        return false;
      }
      held_ = std::move(run);
      heldFrom_ = sector;
    }
    const size_t at = static_cast<size_t>(offset - heldFrom_ * kSector);
    const size_t n = std::min(out.size(), held_.size() - at);
    std::memcpy(out.data(), held_.data() + at, n);
    out = out.subspan(n);
    offset += n;
  }
  return true;
}

StoredFileDecoder::StoredFileDecoder(IStoredFileSource& source, StoredLayout layout,
                                     std::span<const uint8_t> key)
    : source_(source), layout_(layout) {
  // With an empty key hasKey_ stays false, and Open answers VX_EMPTY_PASSWORD.
  if (IsEncrypted(layout) && !key.empty()) {
    BlowfishKeySchedule(schedule_, key);
    hasKey_ = true;
  }
}

// Must succeed before Read. Sizes, marks and caches are set anew, so another call starts again
// from the file's first byte.
int32_t StoredFileDecoder::Open() {
  opened_ = false;
  error_ = 0;
  if (IsEncrypted(layout_) && !hasKey_) return error_ = VX_EMPTY_PASSWORD;
  storedSize_ = source_.GetSize();
  fileSize_ = cipheredEnd_ = storedSize_;
  if (IsCompressed(layout_)) {
    StoredTrailer trailer{};
    if (storedSize_ < sizeof trailer) return error_ = VX_NO_COMPRESSION_SIGNATURE;
    const uint64_t trailerAt = storedSize_ - sizeof trailer;
    if (!source_.ReadAt(trailerAt,
                        std::span(reinterpret_cast<uint8_t*>(&trailer), sizeof trailer))) {
      return error_ = VX_READ10_ERROR;
    }
    if (std::memcmp(trailer.signature, kTrailerSignature, sizeof trailer.signature) != 0) {
      return error_ = VX_NO_COMPRESSION_SIGNATURE;
    }
    const uint64_t tail = trailer.tailLength;
    if (tail < sizeof trailer || tail % sizeof(ChunkIndexEntry) != 0 || tail > storedSize_) {
      return error_ = VX_MEMORY_FILE_SEEK_ERROR;
    }
    // The tail is the index and the trailer, which counts as one more entry: a tail of four
    // entries means three chunks.
    chunks_ = tail / sizeof(ChunkIndexEntry) - 1;
    fileSize_ = trailer.fileSize;
    // Every chunk but the last holds a whole chunk of the file, the last one at least a byte.
    const bool fits = chunks_ == 0 ? fileSize_ == 0
                                   : fileSize_ > (chunks_ - 1) * kChunkBytes &&
                                         fileSize_ <= chunks_ * uint64_t{kChunkBytes};
    if (!fits) return error_ = VX_NO_INDEX_TABLE;
    // The index is enciphered along with the chunks, the trailer is not.
    cipheredEnd_ = trailerAt;
    indexStart_ = storedSize_ - tail;
    nextChunk_ = nextOffset_ = 0;
    stored_.resize(kLargestStoredChunk);
    inflated_.resize(kChunkBytes);
    // Equal marks mean that nothing inflated is left, so the first Read begins with NextChunk.
    inflatedAt_ = inflatedEnd_ = 0;
  }
  dataCache_ = {};
  indexCache_ = {};
  delivered_ = 0;
  opened_ = true;
  return VX_OK;
}

// Keeps the first error against later ones, and answers kReadError so that a caller can return the
// result directly.
int64_t StoredFileDecoder::Fail(int32_t code) {
  if (error_ == 0) error_ = code;
  return IReader::kReadError;
}

// Deciphering needs whole blocks, so the last one is kept in `cache`. Index and chunks have a
// cache each, because NextChunk alternates between them and would otherwise decipher the same
// blocks again.
bool StoredFileDecoder::ReadStored(uint64_t offset, std::span<uint8_t> out, BlockCache& cache) {
  if (!IsEncrypted(layout_)) return source_.ReadAt(offset, out);
  while (!out.empty()) {
    if (offset >= cipheredEnd_) return source_.ReadAt(offset, out);  // the plain trailer
    const uint64_t block = offset / kCipherBlockBytes;
    const uint64_t start = block * kCipherBlockBytes;
    if (cache.block != block) {
      // No block has this number: if the read fails, the half-filled cache matches nothing.
      cache.block = UINT64_MAX;
      // The last block may be short: with 5000 enciphered bytes, block 2 starts at 4096 and has
      // 904.
      cache.bytes.resize(
          static_cast<size_t>(std::min<uint64_t>(kCipherBlockBytes, cipheredEnd_ - start)));
      if (!source_.ReadAt(start, cache.bytes)) return false;
      CipherStoredBlock(cache.bytes, schedule_, CipherDirection::Decrypt);
      cache.block = block;
    }
    const size_t at = static_cast<size_t>(offset - start);
    const size_t n = std::min(out.size(), cache.bytes.size() - at);
    std::memcpy(out.data(), cache.bytes.data() + at, n);
    out = out.subspan(n);
    offset += n;
  }
  return true;
}

// Takes the next index entry, reads the chunk it names and inflates it into `inflated_`. The
// position moves on only after the checks have passed.
bool StoredFileDecoder::NextChunk() {
  ChunkIndexEntry entry{};
  if (!ReadStored(indexStart_ + nextChunk_ * sizeof entry,
                  std::span(reinterpret_cast<uint8_t*>(&entry), sizeof entry), indexCache_)) {
    Fail(VX_READ10_ERROR);
    return false;
  }
  // The chunks follow each other from the first stored byte up to the index.
  const uint64_t length = entry.length;
  // nextOffset_ never passes indexStart_, because each accepted length fits between them; the
  // subtraction therefore cannot wrap.
  if (entry.offset != nextOffset_ || length == 0 || length > kLargestStoredChunk ||
      length > indexStart_ - nextOffset_) {
    // A wrong key deciphers the index into noise: that cannot be told from damage, and is the
    // failure of a chunk that does not inflate.
    Fail(IsEncrypted(layout_) ? VX_GENERAL_ERROR : VX_MEMORY_FILE_READ_ERROR);
    return false;
  }
  const std::span<uint8_t> chunk(stored_.data(), static_cast<size_t>(length));
  if (!ReadStored(nextOffset_, chunk, dataCache_)) {
    Fail(VX_READ10_ERROR);
    return false;
  }
  const bool last = nextChunk_ + 1 == chunks_;
  // The last chunk holds the remainder: a file of two whole chunks and 10 bytes expects 10 from
  // its third.
  const uint64_t expected = last ? fileSize_ - nextChunk_ * kChunkBytes : kChunkBytes;
  uLongf produced = static_cast<uLongf>(inflated_.size());
  const int status =
      uncompress(inflated_.data(), &produced, chunk.data(), static_cast<uLong>(length));
  // The last chunk must also end where the index begins: nothing may lie between.
  if (status != Z_OK || produced != expected || (last && nextOffset_ + length != indexStart_)) {
    Fail(VX_GENERAL_ERROR);
    return false;
  }
  nextOffset_ += length;
  ++nextChunk_;
  inflatedAt_ = 0;
  inflatedEnd_ = static_cast<size_t>(produced);
  return true;
}

// Answers the bytes delivered, fewer than asked at the end and 0 after it. An error is lasting:
// later calls fail too, until Open is called again.
int64_t StoredFileDecoder::Read(std::span<uint8_t> out) {
  if (error_ != 0 || !opened_) return Fail(error_ ? error_ : VX_NOT_ALLOWED);
  size_t done = 0;
  if (!IsCompressed(layout_)) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), fileSize_ - delivered_));
    if (!ReadStored(delivered_, out.first(n), dataCache_)) return Fail(VX_READ10_ERROR);
    done = n;
  } else {
    while (done < out.size()) {
      if (inflatedAt_ == inflatedEnd_) {
        if (nextChunk_ == chunks_) break;
        if (!NextChunk()) return IReader::kReadError;
      }
      const size_t n = std::min(out.size() - done, inflatedEnd_ - inflatedAt_);
      std::memcpy(out.data() + done, inflated_.data() + inflatedAt_, n);
      inflatedAt_ += n;
      done += n;
    }
  }
  delivered_ += done;
  return static_cast<int64_t>(done);
}

namespace {

// `source_` is declared before `decoder_`, which refers to it: it is built first and destroyed
// last.
class StoredFileReader final : public IReader {
 public:
  StoredFileReader(std::unique_ptr<IStoredFileSource> source, StoredLayout layout,
                   std::span<const uint8_t> key)
      : source_(std::move(source)), decoder_(*source_, layout, key) {
    opened_ = decoder_.Open();
  }
  int64_t Read(std::span<uint8_t> buffer) override {
    return opened_ == VX_OK ? decoder_.Read(buffer) : kReadError;
  }
  uint32_t GetBlockSize() const override { return kCipherBlockBytes; }
  int32_t GetError() const override { return opened_ != VX_OK ? opened_ : decoder_.GetError(); }

 private:
  std::unique_ptr<IStoredFileSource> source_;
  StoredFileDecoder decoder_;
  int32_t opened_ = VX_OK;
};

}  // namespace

std::unique_ptr<IReader> CreateStoredFileReader(std::unique_ptr<IStoredFileSource> source,
                                                StoredLayout layout, std::span<const uint8_t> key) {
  // A failed Open still gives a reader; the failure shows in GetError and in the result of Read.
  return std::make_unique<StoredFileReader>(std::move(source), layout, key);
}

}  // namespace Projects
