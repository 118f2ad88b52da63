#pragma once
// The data cacher's ring of 64 KiB blocks in one allocation. Each block holds units of one size
// from its first byte on. The worker fills the write block; the consumer takes from the read
// block; the write index never moves onto the read index. Not locked: the cacher guards it.
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <vector>

namespace Projects {

class CacheBlockRing {
 public:
  static constexpr uint64_t kBlockBytes = 65536;

  struct Block {
    uint8_t* data = nullptr;
    uint64_t units = 0;
    uint64_t unitSize = 0;  // 0 while the block is empty
  };

  // Replaces the ring by one of `blocks` blocks, halving the count while memory cannot be had;
  // false, with no ring, when not even two blocks can.
  bool Allocate(uint64_t blocks);
  // Frees the ring.
  void Clear();
  uint64_t GetBlockCount() const { return blocks_.size(); }

  // Room in the write block for whole units of `unit` bytes (1 to kBlockBytes), moving on to
  // the next block when the write block is full or holds another size; empty when the next
  // block is the read block. CanOffer answers whether this would offer anything.
  std::span<uint8_t> GetWriteSpace(uint64_t unit);
  bool CanOffer(uint64_t unit) const;
  // `units` units were written into the space last offered. When no further unit fits, the
  // write index moves on if it can.
  void Commit(uint64_t units);
  // Moves the write index on from a write block that holds units, if the next block is free:
  // the worker will not add to that block any more.
  void MoveOn();

  const Block& ReadBlock() const { return blocks_[read_]; }
  const Block& WriteBlock() const { return blocks_[write_]; }
  // The worker no longer writes into the read block: it is not the write block, or the write
  // block is full.
  bool IsReadBlockSealed() const;
  // `units` units from the front of the read block are done with: the rest moves to the
  // block's start; an emptied block is left for the next one, unless it is the write block,
  // which then starts again from its beginning.
  void Consume(uint64_t units);

  uint64_t GetFilledBytes() const;
  uint64_t GetCapacityBytes() const { return blocks_.size() * kBlockBytes; }

 private:
  size_t Next(size_t index) const { return (index + 1) % blocks_.size(); }
  bool IsFull(const Block& block) const;

  // Page-aligned: the system copies file pages into the blocks and out of them again, and it
  // does so fastest when every block starts on a page of its own.
  static constexpr std::align_val_t kAlignment{4096};
  struct AlignedDelete {
    void operator()(uint8_t* memory) const { ::operator delete[](memory, kAlignment); }
  };
  std::unique_ptr<uint8_t[], AlignedDelete> memory_;
  std::vector<Block> blocks_;
  size_t write_ = 0;
  size_t read_ = 0;
};

}  // namespace Projects
