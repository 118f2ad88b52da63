#pragma once
// Heap blocks with a chosen alignment, for transfer buffers that a device or a direct read
// needs aligned to a sector or a page.
#include <cstddef>
#include <cstdint>
#include <memory>

struct AlignedFree {
  void operator()(uint8_t* block) const noexcept;
};

using AlignedBuffer = std::unique_ptr<uint8_t[], AlignedFree>;

// `size` bytes aligned to `alignment`, which must be a power of two; null when the alignment
// is not one or the memory cannot be had. A size of 0 still gives a block that can be freed.
AlignedBuffer AlignedAlloc(size_t size, size_t alignment);

// The memory page size of the machine.
size_t GetSystemPageSize();
