#include "platform/memory.h"

#include <unistd.h>

namespace platform {

size_t PageSize() {
  const long size = ::sysconf(_SC_PAGESIZE);
  // sysconf cannot fail for the page size on Linux; 4096 keeps callers sane if it ever did.
  return size > 0 ? static_cast<size_t>(size) : 4096;
}

}  // namespace platform
