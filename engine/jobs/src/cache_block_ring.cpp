/*
 * Passes units from a writer to a reader through two indexes into blocks_, whose entries point
 * into memory_. Writing pairs GetWriteSpace with Commit at write_; reading pairs ReadBlock with
 * Consume at read_. Equal indexes mean both sides are on the same block, and write_ just behind
 * read_ means no free block is left.
 */
#include "cache_block_ring.h"

#include <cstring>
#include <new>

namespace Projects {

bool CacheBlockRing::Allocate(uint64_t blocks) {
  Clear();
  // A request for 5 tries 5, then 2; below 2 the loop never allocates and memory_ stays null.
  for (; blocks >= 2; blocks /= 2) {
    // Not value-initialised: pages are touched only as the worker fills them.
    memory_.reset(
        static_cast<uint8_t*>(::operator new[](blocks* kBlockBytes, kAlignment, std::nothrow)));
    if (memory_) break;
  }
  if (!memory_) return false;
  blocks_.resize(blocks);
  for (uint64_t i = 0; i < blocks; ++i) blocks_[i].data = memory_.get() + i * kBlockBytes;
  return true;
}

void CacheBlockRing::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  memory_.reset();
  write_ = read_ = 0;
}

bool CacheBlockRing::IsFull(const Block& block) const {
  // Full means no further whole unit fits: 27 units of 2352 bytes leave 2032 bytes, so that block
  // is full.
  return block.units > 0 && kBlockBytes - block.units * block.unitSize < block.unitSize;
}

bool CacheBlockRing::CanOffer(uint64_t unit) const {
  if (blocks_.empty()) return false;
  const Block& block = blocks_[write_];
  if (block.units == 0) return true;
  if (block.unitSize == unit && !IsFull(block)) return true;
  return Next(write_) != read_;
}

std::span<uint8_t> CacheBlockRing::GetWriteSpace(uint64_t unit) {
  if (!CanOffer(unit)) return {};
  Block* block = &blocks_[write_];
  if (block->units > 0 && (block->unitSize != unit || IsFull(*block))) {
    // CanOffer has already ruled out that the next block is read_; Consume left it with zero
    // units.
    write_ = Next(write_);
    block = &blocks_[write_];
  }
  if (block->units == 0) block->unitSize = unit;
  const uint64_t used = block->units * unit;
  const uint64_t room = (kBlockBytes - used) / unit * unit;
  return {block->data + used, static_cast<size_t>(room)};
}

void CacheBlockRing::Commit(uint64_t units) {
  Block& block = blocks_[write_];
  block.units += units;
  // If the next block is read_, write_ stays on the full block and a later GetWriteSpace moves it.
  if (IsFull(block) && Next(write_) != read_) write_ = Next(write_);
}

void CacheBlockRing::MoveOn() {
  if (!blocks_.empty() && blocks_[write_].units > 0 && Next(write_) != read_) {
    write_ = Next(write_);
  }
}

bool CacheBlockRing::IsReadBlockSealed() const {
  return !blocks_.empty() && (read_ != write_ || IsFull(blocks_[write_]));
}

void CacheBlockRing::Consume(uint64_t units) {
  Block& block = blocks_[read_];
  if (units < block.units) {
    block.units -= units;
    // Source and target may overlap, hence memmove; units already holds the reduced count.
    std::memmove(block.data, block.data + units * block.unitSize, block.units * block.unitSize);
    return;
  }
  block.units = 0;
  block.unitSize = 0;
  if (read_ != write_) read_ = Next(read_);
}

uint64_t CacheBlockRing::GetFilledBytes() const {
  if (blocks_.empty()) return 0;
  // Adding the size first avoids unsigned wraparound: with 8 blocks, write_ 1 and read_ 6 give 3.
  const uint64_t between = (write_ + blocks_.size() - read_) % blocks_.size();
  const Block& block = blocks_[write_];
  // Blocks before write_ count as whole even when short or partly consumed, so this can exceed the
  // bytes really held.
  return between * kBlockBytes + block.units * block.unitSize;
}

}  // namespace Projects
