#pragma once
// The stored form of a file in any layout: the reader that writes it, made over its source, and
// a file's bytes that compress well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "filesystems/stored/stored_file_decoder.h"
#include "filesystems/stored/stored_layout.h"

namespace Projects::storedtest {

inline std::unique_ptr<IReader> StoredWriter(StoredLayout layout, FileSys::File* node,
                                             std::unique_ptr<IReader> source, int32_t level,
                                             std::span<const uint8_t> key) {
  switch (layout) {
    case StoredLayout::Compressed:
      return CreateCompressReader(node, std::move(source), level);
    case StoredLayout::Encrypted:
      return CreateEncryptReader(node, std::move(source), key);
    case StoredLayout::CompressedEncrypted:
      return CreateCompressEncryptReader(node, std::move(source), level, key);
    case StoredLayout::Plain:
      break;
  }
  return source;
}

// `size` bytes of one line of text, again and again.
inline std::vector<uint8_t> CompressibleText(std::size_t size) {
  constexpr std::string_view kLine = "A line of text that compresses well, again and again.\n";
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(kLine[i % kLine.size()]);
  return bytes;
}

}  // namespace Projects::storedtest
