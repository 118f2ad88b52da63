/*
 * Chains readers over a file of the tree so that its bytes come out compressed, encrypted or both,
 * starting from the item's offset, and tells how many sectors the result takes when that can be
 * known beforehand.
 */
#include "filesystems/stored/compress_encrypt_item.h"

#include "core/fs_object.h"
#include "filesystems/readers.h"
#include "filesystems/stored/stored_layout.h"

namespace Projects {

CompressEncryptItem::CompressEncryptItem(FileSys::File& node, CallBacks& callbacks, uint64_t offset,
                                         bool compress, int32_t level, bool encrypt,
                                         std::vector<uint8_t> key)
    : node_(&node),
      callbacks_(&callbacks),
      offset_(offset),
      compress_(compress),
      level_(level),
      encrypt_(encrypt),
      key_(std::move(key)) {}

std::unique_ptr<IReader> CompressEncryptItem::CreateReader(uint32_t address) {
  std::unique_ptr<IReader> source = CreateFileReader(*node_, *callbacks_, offset_, kWholeFile);
  std::unique_ptr<IReader> reader;
  if (compress_ && encrypt_) {
    reader = CreateCompressEncryptReader(node_, std::move(source), level_, key_);
  } else if (compress_) {
    reader = CreateCompressReader(node_, std::move(source), level_);
  } else {
    // Encrypted alone, the file keeps its size: there is nothing to record.
    reader = CreateEncryptReader(nullptr, std::move(source), key_);
  }
  node_->SetAddress(static_cast<int32_t>(address));
  return reader;
}

int64_t CompressEncryptItem::GetSectorCount() const {
  // The stored length depends on how well the chunks compress, which is known once they are read.
  if (compress_) return kUncounted;
  const int64_t size = node_->GetSize();
  // Rounds up to 2048-byte blocks, with one sector for an empty file: 2048 gives 1, 2049 gives 2.
  return size <= 0 ? 1 : (size + kCipherBlockBytes - 1) / kCipherBlockBytes;
}

KWideString CompressEncryptItem::GetName() const { return node_->GetName(); }

}  // namespace Projects
