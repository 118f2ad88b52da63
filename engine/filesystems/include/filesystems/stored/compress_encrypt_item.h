#pragma once
// The burn item of a file that a data disc stores compressed, encrypted or both. A compressed
// file's size on the disc is known only once it was written: the item then counts no sectors.
// Encrypted alone, a file keeps its length and its sectors, which a source that comes short is
// padded to. The readers record the stored size in the node's SizeOnDiscAttr, and the item the
// sector the file begins at in the node.
#include <cstdint>
#include <memory>
#include <vector>

#include "filesystems/burn_item.h"

class CallBacks;

namespace FileSys {
class File;
}

namespace Projects {

class CompressEncryptItem final : public IBurnItem {
 public:
  // The node (borrowed) belongs to the project, which keeps it while the burn runs; its data
  // begins at `offset` of its source. `key` is read only with `encrypt`.
  CompressEncryptItem(FileSys::File& node, CallBacks& callbacks, uint64_t offset, bool compress,
                      int32_t level, bool encrypt, std::vector<uint8_t> key);
  std::unique_ptr<IReader> CreateReader(uint32_t address) override;
  int64_t GetSectorCount() const override;
  KWideString GetName() const override;

 private:
  FileSys::File* node_;
  CallBacks* callbacks_;
  uint64_t offset_;
  bool compress_;
  int32_t level_;
  bool encrypt_;
  std::vector<uint8_t> key_;
};

}  // namespace Projects
