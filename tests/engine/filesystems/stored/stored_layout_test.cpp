// The compressed and encrypted layout of stored files: what the readers write, byte for byte
// where the layout fixes it, and that the decoder gives back every file, empty and
// incompressible ones too, and refuses stored bytes that do not hold up.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/file_tree.h"
#include "filesystems/readers.h"
#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "filesystems/stored/stored_layout.h"
#include "stored_writer.h"
#include "vxdata.h"

namespace Projects {
namespace {

using Bytes = std::vector<uint8_t>;

// The standard fixes the output of mt19937, so a seed gives the same bytes in every run. Bytes
// like these do not shrink under zlib, which tests chunks that get no smaller.
Bytes Random(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

Bytes Text(size_t size) { return Projects::storedtest::CompressibleText(size); }

// Store encrypts with this key and Decode takes it by default, so a round trip that names no key
// uses the same one on both sides.
const Bytes kKey = PasswordKey(u"correct horse");

// Reads a reader to its end in requests of `request` bytes, as the cacher does.
Bytes Drain(IReader& reader, size_t request = 65536) {
  Bytes out;
  Bytes buffer(request);
  for (;;) {
    const int64_t got = reader.Read(buffer);
    // A failed read is reported here, and the next line then ends the loop for an error as well as
    // for the end of the data. A read shorter than the request is not the end; just the bytes it
    // returned are kept.
    EXPECT_GE(got, 0);
    if (got <= 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

// The stored bytes of `file` in `layout`, and the node's size on the disc afterwards.
struct Stored {
  Bytes bytes;
  // Stays 0 when the node carries no such attribute.
  uint64_t sizeOnDisc = 0;
};

// Runs the file through the writer of the layout and collects what comes out. The level is fixed
// at 5, and the key is passed for each layout though only the encrypted ones use it.
Stored Store(const Bytes& file, StoredLayout layout, size_t request = 65536) {
  auto node =
      FileSys::NewFile(u"/x", FileSys::FileTimes(0, 0, 0), 0, static_cast<int64_t>(file.size()));
  auto* fileNode = static_cast<FileSys::File*>(node.get());
  auto source = std::make_unique<KMemReader>(file);
  auto reader = storedtest::StoredWriter(layout, fileNode, std::move(source), 5, kKey);
  Stored stored;
  stored.bytes = Drain(*reader, request);
  // The reader holds a bare pointer to the node, so it goes first; the attribute is then read when
  // the reader can no longer change it.
  reader.reset();
  if (const auto* attr =
          dynamic_cast<const SizeOnDiscAttr*>(fileNode->GetAttribute(SizeOnDiscAttr::kKey))) {
    stored.sizeOnDisc = attr->size;
  }
  return stored;
}

// What the decoder makes of stored bytes: the result of Open, else of the reads, and the bytes.
struct Decoded {
  int32_t result = 0;
  Bytes bytes;
};

// The default request of 5000 bytes does not divide the chunk size of 8192, so requests need not
// end where chunks do.
Decoded Decode(const Bytes& stored, StoredLayout layout, const Bytes& key = kKey,
               size_t request = 5000) {
  MemoryStoredSource source(stored);
  StoredFileDecoder decoder(source, layout, key);
  Decoded decoded;
  // When Open refuses the stored bytes nothing is read, and its code is the result.
  if ((decoded.result = decoder.Open()) != VX_OK) return decoded;
  Bytes buffer(request);
  for (;;) {
    const int64_t got = decoder.Read(buffer);
    // A negative count only says that the read failed; the code comes from GetError. Bytes decoded
    // before the failure stay in the result.
    if (got < 0) {
      decoded.result = decoder.GetError();
      break;
    }
    if (got == 0) break;
    decoded.bytes.insert(decoded.bytes.end(), buffer.begin(), buffer.begin() + got);
  }
  // The size that the decoder reports is compared with the bytes it gave only after a full,
  // successful read.
  if (decoded.result == VX_OK) {
    EXPECT_EQ(decoder.GetFileSize(), decoded.bytes.size());
  }
  return decoded;
}

// The stored bytes must be at least as long as the trailer, or the copy would start before the
// buffer. Copying also avoids reading a struct at an address that may not be aligned for it.
StoredTrailer TrailerOf(const Bytes& stored) {
  StoredTrailer trailer{};
  std::memcpy(&trailer, stored.data() + stored.size() - sizeof trailer, sizeof trailer);
  return trailer;
}

TEST(StoredLayout, EveryLayoutRoundTripsEmptyIncompressibleAndUnevenFiles) {
  const StoredLayout layouts[] = {StoredLayout::Plain, StoredLayout::Compressed,
                                  StoredLayout::Encrypted, StoredLayout::CompressedEncrypted};
  // The sizes sit around the 8192-byte chunk: nothing, one byte, exactly one chunk, two chunks and
  // 3616 bytes, and three chunks and a single byte, which needs a fourth chunk.
  const std::vector<Bytes> files = {
      Bytes{},      Random(1, 1),           Text(2047), Random(8192, 2), Random(20000, 3),
      Text(100000), Random(3 * 8192 + 1, 4)};
  for (const StoredLayout layout : layouts) {
    for (const Bytes& file : files) {
      SCOPED_TRACE(testing::Message()
                   << "layout " << static_cast<int>(layout) << ", " << file.size() << " bytes");
      // Odd request sizes on both sides: nothing depends on them.
      const Stored stored = Store(file, layout, 6144);
      // For the plain layout StoredWriter hands back the source itself, so no size on the disc is
      // expected.
      if (layout != StoredLayout::Plain) {
        EXPECT_EQ(stored.sizeOnDisc, stored.bytes.size());
      }
      const Decoded decoded = Decode(stored.bytes, layout, kKey, 3000);
      EXPECT_EQ(decoded.result, VX_OK);
      EXPECT_TRUE(decoded.bytes == file);
    }
  }
}

TEST(StoredLayout, ACompressedFileIsItsChunksIndexAndTrailer) {
  const Bytes file = Random(20000, 7);
  const Bytes stored = Store(file, StoredLayout::Compressed).bytes;
  const StoredTrailer trailer = TrailerOf(stored);
  EXPECT_EQ(trailer.fileSize, 20000u);
  // The tail counts the index and the trailer itself: 3 entries of 16 bytes and 16 more make 64.
  EXPECT_EQ(trailer.tailLength, 64u);
  EXPECT_EQ(std::memcmp(trailer.signature, "YrwC", 4), 0);
  // Three entries just before the trailer; each chunk is one zlib stream of its part.
  const size_t index = stored.size() - 64;
  uint64_t offset = 0;
  const size_t parts[] = {8192, 8192, 3616};
  for (size_t k = 0; k < 3; ++k) {
    ChunkIndexEntry entry{};
    std::memcpy(&entry, stored.data() + index + 16 * k, 16);
    // Chunks lie back to back from the start of the stored bytes, so each offset is the sum of the
    // lengths before it.
    EXPECT_EQ(entry.offset, offset);
    Bytes part(8192);
    // In and out: the room in the buffer before the call, the bytes unpacked after it.
    uLongf length = static_cast<uLongf>(part.size());
    ASSERT_EQ(
        uncompress(part.data(), &length, stored.data() + offset, static_cast<uLong>(entry.length)),
        Z_OK);
    EXPECT_EQ(length, parts[k]);
    EXPECT_EQ(std::memcmp(part.data(), file.data() + k * 8192, parts[k]), 0);
    offset += entry.length;
  }
  // The last chunk ends exactly where the index begins, with no gap between them.
  EXPECT_EQ(offset, index);
}

TEST(StoredLayout, EmptyAndEncryptedFilesHaveTheirFixedForms) {
  // An empty file compressed is the trailer alone.
  const Bytes empty = Store({}, StoredLayout::Compressed).bytes;
  // An assertion that ends the test, because TrailerOf needs these 16 bytes.
  ASSERT_EQ(empty.size(), 16u);
  EXPECT_EQ(TrailerOf(empty).fileSize, 0u);
  EXPECT_EQ(TrailerOf(empty).tailLength, 16u);
  // Encryption alone keeps the length and adds nothing; the same bytes encrypt alike.
  const Bytes file = Random(4096, 9);
  const Bytes once = Store(file, StoredLayout::Encrypted).bytes;
  EXPECT_EQ(once.size(), file.size());
  EXPECT_EQ(once, Store(file, StoredLayout::Encrypted).bytes);
  EXPECT_NE(once, file);
  // With both, the trailer stays readable without the key.
  const Bytes both = Store(Text(30000), StoredLayout::CompressedEncrypted).bytes;
  EXPECT_EQ(TrailerOf(both).fileSize, 30000u);
  EXPECT_EQ(std::memcmp(TrailerOf(both).signature, "YrwC", 4), 0);
}

TEST(StoredLayout, DecodingRefusesWhatDoesNotHoldUp) {
  const Bytes file = Random(20000, 11);
  const Bytes compressed = Store(file, StoredLayout::Compressed).bytes;
  const Bytes both = Store(file, StoredLayout::CompressedEncrypted).bytes;
  // Applies a change to the trailer of a copy and leaves chunks and index as they were, so a case
  // differs from a good file in that one field.
  const auto withTrailer = [&](const Bytes& stored, auto change) {
    Bytes copy = stored;
    StoredTrailer trailer = TrailerOf(copy);
    change(trailer);
    std::memcpy(copy.data() + copy.size() - 16, &trailer, 16);
    return copy;
  };
  // Takes the bytes by value, so the shared originals stay intact for the other cases.
  const auto flipped = [](Bytes bytes, size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
  };
  struct Case {
    const char* what;
    Bytes stored;
    StoredLayout layout;
    Bytes key;
    int32_t result;
  };
  // The good file has 3 chunks. A size of 24577 would need 4 and 16384 only 2, so neither fits the
  // index. A tail of 40 leaves 24 bytes for entries, one and a half. The index starts 64 bytes
  // before the end: adding 16 reaches the second entry's offset, and adding 8 + 5 the sixth byte
  // of the first entry's length, which grows by 2^40. A wrong password still finds the signature,
  // as the trailer is not encrypted, and so ends in the general error. Cutting 200 bytes off the
  // front keeps index and trailer but shifts the chunks away from their offsets.
  const Case cases[] = {
      {"no password", both, StoredLayout::CompressedEncrypted, {}, VX_EMPTY_PASSWORD},
      {"encrypted alone, no password", both, StoredLayout::Encrypted, {}, VX_EMPTY_PASSWORD},
      {"wrong password", both, StoredLayout::CompressedEncrypted, PasswordKey(u"wrong"),
       VX_GENERAL_ERROR},
      {"shorter than a trailer", Bytes(10), StoredLayout::Compressed, kKey,
       VX_NO_COMPRESSION_SIGNATURE},
      {"no signature", flipped(compressed, compressed.size() - 1), StoredLayout::Compressed, kKey,
       VX_NO_COMPRESSION_SIGNATURE},
      {"tail longer than the file",
       withTrailer(compressed, [&](StoredTrailer& t) { t.tailLength = 0xFFFFFFF0u; }),
       StoredLayout::Compressed, kKey, VX_MEMORY_FILE_SEEK_ERROR},
      {"tail not whole entries",
       withTrailer(compressed, [](StoredTrailer& t) { t.tailLength = 40; }),
       StoredLayout::Compressed, kKey, VX_MEMORY_FILE_SEEK_ERROR},
      {"size beyond the chunks",
       withTrailer(compressed, [](StoredTrailer& t) { t.fileSize = 3 * 8192 + 1; }),
       StoredLayout::Compressed, kKey, VX_NO_INDEX_TABLE},
      {"size that leaves a chunk empty",
       withTrailer(compressed, [](StoredTrailer& t) { t.fileSize = 2 * 8192; }),
       StoredLayout::Compressed, kKey, VX_NO_INDEX_TABLE},
      {"no entries for a file",
       withTrailer(Store({}, StoredLayout::Compressed).bytes,
                   [](StoredTrailer& t) { t.fileSize = 5; }),
       StoredLayout::Compressed, kKey, VX_NO_INDEX_TABLE},
      {"an entry's offset off its place", flipped(compressed, compressed.size() - 64 + 16),
       StoredLayout::Compressed, kKey, VX_MEMORY_FILE_READ_ERROR},
      {"an entry's length beyond a chunk's room",
       flipped(compressed, compressed.size() - 64 + 8 + 5), StoredLayout::Compressed, kKey,
       VX_MEMORY_FILE_READ_ERROR},
      {"a flipped byte inside a chunk", flipped(compressed, 100), StoredLayout::Compressed, kKey,
       VX_GENERAL_ERROR},
      {"its first bytes missing", Bytes(compressed.begin() + 200, compressed.end()),
       StoredLayout::Compressed, kKey, VX_GENERAL_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result may come from Open or from a later read; the cases do not tell the two apart.
    EXPECT_EQ(Decode(c.stored, c.layout, c.key).result, c.result);
  }
}

// A source that fails after some bytes, as a file that cannot be read further does.
class FailingReader final : public IReader {
 public:
  explicit FailingReader(size_t good) : good_(good) {}
  int64_t Read(std::span<uint8_t> buffer) override {
    // Once the good bytes are used up, this and each later call fails; the end of the data is
    // never reported.
    if (good_ == 0) return kReadError;
    const size_t n = std::min(good_, buffer.size());
    std::memset(buffer.data(), 'x', n);
    good_ -= n;
    return static_cast<int64_t>(n);
  }
  uint32_t GetBlockSize() const override { return 2048; }

 private:
  size_t good_;
};

TEST(StoredLayout, ASourceThatFailsFailsTheStoredStreamAndLeavesNoSizeOnDisc) {
  for (const StoredLayout layout :
       {StoredLayout::Compressed, StoredLayout::Encrypted, StoredLayout::CompressedEncrypted}) {
    SCOPED_TRACE(static_cast<int>(layout));
    auto node = FileSys::NewFile(u"/x", FileSys::FileTimes(0, 0, 0), 0, 100000);
    auto* file = static_cast<FileSys::File*>(node.get());
    // 10000 bytes fill one chunk of 8192 and 1808 bytes of the next, so the failure comes in the
    // middle of a chunk and far short of the 100000 bytes the node states.
    auto source = std::make_unique<FailingReader>(10000);
    std::unique_ptr<IReader> reader =
        layout == StoredLayout::Compressed ? CreateCompressReader(file, std::move(source), 5)
        : layout == StoredLayout::Encrypted
            ? CreateEncryptReader(file, std::move(source), kKey)
            : CreateCompressEncryptReader(file, std::move(source), 5, kKey);
    Bytes buffer(65536);
    int64_t got = 0;
    // The reader may hand out bytes from before the failure first, so reading goes on until a
    // negative count. Ten requests of 65536 bytes go well past the file, and the limit ends the
    // loop even if no error ever comes.
    for (int i = 0; i < 10 && got >= 0; ++i) got = reader->Read(buffer);
    EXPECT_EQ(got, IReader::kReadError);
    // Destroyed before the check, so an attribute set during destruction would be noticed too.
    reader.reset();
    EXPECT_EQ(file->GetAttribute(SizeOnDiscAttr::kKey), nullptr);
  }
}

}  // namespace
}  // namespace Projects
