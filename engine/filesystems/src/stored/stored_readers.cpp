// The readers that store a file compressed, encrypted or both while it is burned.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_layout.h"
#include "vxdata.h"

namespace Projects {
namespace {

// Fills `buffer` from `source` until it is full or the source ends: the bytes read, or
// kReadError.
int64_t Fill(IReader& source, std::span<uint8_t> buffer) {
  size_t got = 0;
  // A short read does not end the filling, only a read of 0 does. Callers rely on this: a count
  // below the buffer's size means that the source has ended.
  while (got < buffer.size()) {
    const int64_t n = source.Read(buffer.subspan(got));
    if (n < 0) return IReader::kReadError;
    if (n == 0) break;
    got += std::min(static_cast<size_t>(n), buffer.size() - got);
  }
  return static_cast<int64_t>(got);
}

// Copies what is pending into the request; answers the bytes copied.
size_t TakePending(std::span<const uint8_t>& pending, std::span<uint8_t> out) {
  // `pending` is a view into the reader's own buffer, which may be refilled only once the view is
  // empty.
  const size_t n = std::min(pending.size(), out.size());
  std::memcpy(out.data(), pending.data(), n);
  pending = pending.subspan(n);
  return n;
}

// Chunks of the source, each one zlib stream, then the chunk index.
class KCompressReader final : public IReader {
 public:
  // The level is held to zlib's 0 to 9, so a negative one becomes 0, which stores without
  // compressing.
  KCompressReader(std::unique_ptr<IReader> source, int32_t level)
      : source_(std::move(source)), level_(std::clamp(level, 0, 9)) {}

  // Each turn does one step: hand out what is pending, else compress the next chunk, else, after
  // the source's end, lay out index entries. The buffer comes back short only when the index is
  // used up; the appender depends on that.
  int64_t Read(std::span<uint8_t> buffer) override {
    size_t done = 0;
    while (done < buffer.size()) {
      if (!pending_.empty()) {
        done += TakePending(pending_, buffer.subspan(done));
        continue;
      }
      if (!sourceEnded_) {
        if (!MakeChunk()) return kReadError;
        continue;
      }
      // Entries leave the list as they are laid out, so an empty list here means the index is
      // complete. A source without bytes has no entries and ends at once.
      if (entries_.empty()) break;
      MakeIndexBlock();
    }
    return static_cast<int64_t>(done);
  }
  uint32_t GetBlockSize() const override { return kCipherBlockBytes; }
  int32_t GetError() const override { return source_->GetError(); }

  uint64_t GetChunkCount() const { return chunks_; }
  uint64_t GetInputBytes() const { return inputBytes_; }

 private:
  bool MakeChunk() {
    const int64_t got = Fill(*source_, input_);
    if (got < 0) return false;
    // A source that is an exact multiple of the chunk size shows its end one call later, with a
    // fill of 0 bytes that makes no chunk.
    if (static_cast<size_t>(got) < input_.size()) sourceEnded_ = true;
    if (got == 0) return true;
    uLongf length = static_cast<uLongf>(output_.size());
    // The room of a chunk exceeds zlib's bound for its input: only a lack of memory fails here,
    // and a file whose chunks are not all stored must not pass for a whole one.
    if (compress2(output_.data(), &length, input_.data(), static_cast<uLong>(got), level_) !=
        Z_OK) {
      return false;
    }
    ChunkIndexEntry entry{};
    // Offsets count from the first stored byte and run on without gaps, which the decoder checks
    // chunk by chunk.
    entry.offset = offset_;
    entry.length = length;
    entries_.push_back(entry);
    offset_ += length;
    ++chunks_;
    inputBytes_ += static_cast<uint64_t>(got);
    pending_ = std::span<const uint8_t>(output_.data(), length);
    return true;
  }

  // Lays out as many whole entries as `output_` holds and removes them from the list. The buffer
  // is shared with the chunks, so this must wait until the last chunk has been handed out.
  void MakeIndexBlock() {
    size_t n = 0;
    while (!entries_.empty() && (n + 1) * sizeof(ChunkIndexEntry) <= output_.size()) {
      std::memcpy(output_.data() + n * sizeof(ChunkIndexEntry), &entries_.front(),
                  sizeof(ChunkIndexEntry));
      entries_.pop_front();
      ++n;
    }
    pending_ = std::span<const uint8_t>(output_.data(), n * sizeof(ChunkIndexEntry));
  }

  std::unique_ptr<IReader> source_;
  int32_t level_;
  bool sourceEnded_ = false;
  std::deque<ChunkIndexEntry> entries_;
  std::vector<uint8_t> input_ = std::vector<uint8_t>(kChunkBytes);
  std::vector<uint8_t> output_ = std::vector<uint8_t>(kLargestStoredChunk);
  std::span<const uint8_t> pending_;
  uint64_t offset_ = 0;
  // Counted apart from `entries_`, which is already empty when the trailer needs the number.
  uint64_t chunks_ = 0;
  uint64_t inputBytes_ = 0;
};

// The source enciphered in blocks of 2048 bytes, each from a fresh register.
class KEncryptReader final : public IReader {
 public:
  KEncryptReader(FileSys::File* node, std::unique_ptr<IReader> source, std::span<const uint8_t> key)
      : node_(node), source_(std::move(source)) {
    BlowfishKeySchedule(schedule_, key);
  }
  ~KEncryptReader() override {
    // The size is recorded when the reader goes, and only if the source's end was reached; a
    // reader dropped halfway leaves the node's attribute alone.
    if (node_ && complete_) GetSizeOnDiscAttr(*node_).size = delivered_;
  }

  int64_t Read(std::span<uint8_t> buffer) override {
    size_t done = 0;
    while (done < buffer.size()) {
      if (!pending_.empty()) {
        done += TakePending(pending_, buffer.subspan(done));
        continue;
      }
      if (sourceEnded_) break;
      const int64_t got = Fill(*source_, block_);
      if (got < 0) return kReadError;
      // After a source of whole blocks the last fill is empty: 4096 bytes give two blocks and then
      // a part of 0 bytes.
      if (static_cast<size_t>(got) < block_.size()) sourceEnded_ = complete_ = true;
      const std::span<uint8_t> part(block_.data(), static_cast<size_t>(got));
      // A short last part is enciphered at its own length, in place: 5000 bytes give parts of
      // 2048, 2048 and 904, still 5000 in total.
      CipherStoredBlock(part, schedule_, CipherDirection::Encrypt);
      pending_ = part;
    }
    delivered_ += done;
    return static_cast<int64_t>(done);
  }
  uint32_t GetBlockSize() const override { return kCipherBlockBytes; }
  int32_t GetError() const override { return source_->GetError(); }

 private:
  FileSys::File* node_;
  std::unique_ptr<IReader> source_;
  BlowfishSchedule schedule_{};
  std::vector<uint8_t> block_ = std::vector<uint8_t>(kCipherBlockBytes);
  std::span<const uint8_t> pending_;
  uint64_t delivered_ = 0;
  bool sourceEnded_ = false;
  bool complete_ = false;
};

// The chain's stream, then the plain trailer.
class KCompressIndeciesAppender final : public IReader {
 public:
  KCompressIndeciesAppender(FileSys::File* node, std::unique_ptr<IReader> top,
                            const KCompressReader& compressor)
      : node_(node), top_(std::move(top)), compressor_(compressor) {
    // The signature is known from the start; the two sizes are filled in when the chain ends.
    std::memcpy(trailer_.signature, kTrailerSignature, sizeof trailer_.signature);
  }
  ~KCompressIndeciesAppender() override {
    // The chain is destroyed first, so that the size recorded below is written after anything its
    // readers do on destruction.
    top_.reset();
    // Only a stream read through to the trailer's last byte has its size recorded, chunks, index
    // and trailer together.
    if (node_ && trailerLeft_ == 0) GetSizeOnDiscAttr(*node_).size = delivered_;
  }

  int64_t Read(std::span<uint8_t> buffer) override {
    if (trailerLeft_ == 0) return 0;
    int64_t got = chainEnded_ ? 0 : top_->Read(buffer);
    if (got < 0) return kReadError;
    size_t done = static_cast<size_t>(got);
    // A short read is taken as the chain's end. That holds because both KCompressReader and
    // KEncryptReader fill the buffer as long as they have bytes.
    if (done < buffer.size()) {
      if (!chainEnded_) {
        chainEnded_ = true;
        // The size is what the chunks hold, which is the node's size whenever the source
        // delivered its length (a file reader pads one that came short).
        trailer_.fileSize = compressor_.GetInputBytes();
        trailer_.tailLength =
            static_cast<uint32_t>((compressor_.GetChunkCount() + 1) * sizeof(ChunkIndexEntry));
      }
      // The trailer may be split over several calls; `trailerLeft_` tells where the next one goes
      // on.
      const size_t n = std::min<size_t>(trailerLeft_, buffer.size() - done);
      std::memcpy(buffer.data() + done,
                  reinterpret_cast<const uint8_t*>(&trailer_) + (sizeof trailer_ - trailerLeft_),
                  n);
      trailerLeft_ -= n;
      done += n;
    }
    delivered_ += done;
    return static_cast<int64_t>(done);
  }
  uint32_t GetBlockSize() const override { return top_->GetBlockSize(); }
  int32_t GetError() const override { return top_->GetError(); }

 private:
  FileSys::File* node_;
  std::unique_ptr<IReader> top_;
  const KCompressReader& compressor_;  // inside top_
  StoredTrailer trailer_{};
  size_t trailerLeft_ = sizeof(StoredTrailer);
  uint64_t delivered_ = 0;
  bool chainEnded_ = false;
};

}  // namespace

// Finds the node's attribute or adds an empty one. The reference is taken before ownership passes
// to the node.
SizeOnDiscAttr& GetSizeOnDiscAttr(FileSys::FSObject& node) {
  if (auto* found = dynamic_cast<SizeOnDiscAttr*>(node.GetAttribute(SizeOnDiscAttr::kKey))) {
    return *found;
  }
  auto made = std::make_unique<SizeOnDiscAttr>();
  SizeOnDiscAttr& attr = *made;
  node.AddAttribute(SizeOnDiscAttr::kKey, std::move(made));
  return attr;
}

std::unique_ptr<IReader> CreateCompressReader(FileSys::File* node, std::unique_ptr<IReader> source,
                                              int32_t level) {
  auto compressor = std::make_unique<KCompressReader>(std::move(source), level);
  // The reference outlasts the move below: moving a unique_ptr leaves the object where it is.
  const KCompressReader& inner = *compressor;
  return std::make_unique<KCompressIndeciesAppender>(node, std::move(compressor), inner);
}

std::unique_ptr<IReader> CreateCompressEncryptReader(FileSys::File* node,
                                                     std::unique_ptr<IReader> source, int32_t level,
                                                     std::span<const uint8_t> key) {
  auto compressor = std::make_unique<KCompressReader>(std::move(source), level);
  const KCompressReader& inner = *compressor;
  // Encryption lies over compression, since enciphered bytes would hardly compress, and it covers
  // the index too. The null node leaves the recording of the size to the appender, which alone
  // sees the trailer.
  auto encryptor = std::make_unique<KEncryptReader>(nullptr, std::move(compressor), key);
  return std::make_unique<KCompressIndeciesAppender>(node, std::move(encryptor), inner);
}

std::unique_ptr<IReader> CreateEncryptReader(FileSys::File* node, std::unique_ptr<IReader> source,
                                             std::span<const uint8_t> key) {
  return std::make_unique<KEncryptReader>(node, std::move(source), key);
}

}  // namespace Projects
