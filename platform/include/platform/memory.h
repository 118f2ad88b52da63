#pragma once
// Facts about the machine's memory.
#include <cstddef>

namespace platform {

// The size of a memory page in bytes.
size_t PageSize();

}  // namespace platform
