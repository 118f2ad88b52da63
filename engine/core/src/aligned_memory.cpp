#include "core/aligned_memory.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "platform/memory.h"

void AlignedFree::operator()(uint8_t* block) const noexcept { std::free(block); }

AlignedBuffer AlignedAlloc(size_t size, size_t alignment) {
  if (!std::has_single_bit(alignment)) return nullptr;
  // The C library asks for a size that is a multiple of the alignment, and the alignment at
  // least that of a pointer.
  alignment = std::max(alignment, sizeof(void*));
  if (size > SIZE_MAX - alignment) return nullptr;
  const size_t rounded = size == 0 ? alignment : (size + alignment - 1) & ~(alignment - 1);
  return AlignedBuffer(static_cast<uint8_t*>(std::aligned_alloc(alignment, rounded)));
}

size_t GetSystemPageSize() { return platform::PageSize(); }
