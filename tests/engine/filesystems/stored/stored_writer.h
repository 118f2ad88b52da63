#pragma once
// The stored form of a file in any layout: the reader that writes it, made over its source.
#include <cstdint>
#include <memory>
#include <span>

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

}  // namespace Projects::storedtest
