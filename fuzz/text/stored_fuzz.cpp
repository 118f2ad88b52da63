// The decoder of stored files (compressed, encrypted or both) over stored bytes in memory. The
// first byte picks the layout (bits 0-1) and whether the key is given (bit 2), the second the
// size of the reads; the rest are the stored bytes. Beyond not crashing: the decoder delivers
// no more than the file's size, which the stored bytes bound; it ends only after exactly that
// size and otherwise fails with a reason; a failure stays; and an encrypted file, enciphered
// again, is the stored bytes it came from.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "filesystems/stored/blowfish.h"
#include "filesystems/stored/stored_file_decoder.h"
#include "filesystems/stored/stored_layout.h"
#include "fuzz_check.h"
#include "pieces.h"
#include "vxdata.h"

namespace {

using namespace Projects;

const std::vector<uint8_t>& Key() {
  static const std::vector<uint8_t> key = PasswordKey(u"fuzz");
  return key;
}

// The file enciphered again as the writer enciphers it, block by block.
std::vector<uint8_t> Enciphered(std::vector<uint8_t> file) {
  static const BlowfishSchedule schedule = [] {
    BlowfishSchedule s;
    BlowfishKeySchedule(s, Key());
    return s;
  }();
  for (size_t at = 0; at < file.size(); at += kCipherBlockBytes) {
    const size_t n = std::min<size_t>(kCipherBlockBytes, file.size() - at);
    CipherStoredBlock(std::span(file).subspan(at, n), schedule, CipherDirection::Encrypt);
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Choices choices({data, size});
  const uint8_t mode = choices.Byte();
  const auto layout = static_cast<StoredLayout>(mode & 3);
  const bool keyed = (mode & 4) == 0;
  // 1 to 65536 bytes a read, odd sizes that cut chunks and cipher blocks among them.
  const size_t request = size_t{choices.Byte()} * 257 + 1;
  const std::span<const uint8_t> stored = choices.Rest();

  MemoryStoredSource source(stored);
  StoredFileDecoder decoder(source, layout, keyed ? std::span(Key()) : std::span<const uint8_t>());
  const int32_t opened = decoder.Open();
  if (IsEncrypted(layout) && !keyed) {
    FUZZ_CHECK(opened == VX_EMPTY_PASSWORD);
    return 0;
  }
  if (opened != VX_OK) {
    FUZZ_CHECK(opened == VX_NO_COMPRESSION_SIGNATURE || opened == VX_MEMORY_FILE_SEEK_ERROR ||
               opened == VX_NO_INDEX_TABLE);
    FUZZ_CHECK(IsCompressed(layout));
    std::vector<uint8_t> buffer(16);
    FUZZ_CHECK(decoder.Read(buffer) == IReader::kReadError);
    return 0;
  }
  const uint64_t fileSize = decoder.GetFileSize();
  if (IsCompressed(layout)) {
    // Each chunk of the file takes an index entry of 16 stored bytes at least.
    FUZZ_CHECK(fileSize <= stored.size() / sizeof(ChunkIndexEntry) * kChunkBytes);
  } else {
    FUZZ_CHECK(fileSize == stored.size());
  }

  std::vector<uint8_t> buffer(request);
  std::vector<uint8_t> file;
  uint64_t delivered = 0;
  for (;;) {
    const int64_t got = decoder.Read(buffer);
    if (got == IReader::kReadError) {
      const int32_t error = decoder.GetError();
      FUZZ_CHECK(error == VX_READ10_ERROR || error == VX_MEMORY_FILE_READ_ERROR ||
                 error == VX_GENERAL_ERROR);
      FUZZ_CHECK(decoder.Read(buffer) == IReader::kReadError && decoder.GetError() == error);
      FUZZ_CHECK(IsCompressed(layout));
      FUZZ_CHECK(delivered < fileSize);
      return 0;
    }
    FUZZ_CHECK(got >= 0 && static_cast<uint64_t>(got) <= request);
    if (got == 0) break;
    delivered += static_cast<uint64_t>(got);
    FUZZ_CHECK(delivered <= fileSize);
    if (layout == StoredLayout::Encrypted)
      file.insert(file.end(), buffer.begin(), buffer.begin() + got);
  }
  // A file that ends is whole.
  FUZZ_CHECK(delivered == fileSize);
  FUZZ_CHECK(decoder.Read(buffer) == 0);
  if (layout == StoredLayout::Encrypted) {
    const std::vector<uint8_t> again = Enciphered(std::move(file));
    FUZZ_CHECK(std::span<const uint8_t>(again).size() == stored.size() &&
               std::equal(again.begin(), again.end(), stored.begin()));
  }
  return 0;
}
