/*
 * Collects the kernel's names, the online processors and the physical memory; only a failing uname
 * leaves the result empty.
 */
#include "platform/system.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace platform::system {

std::optional<Facts> GetFacts() {
  struct utsname names {};
  if (::uname(&names) != 0) return std::nullopt;
  Facts facts;
  facts.systemName = names.sysname;
  facts.release = names.release;
  facts.machine = names.machine;
  const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 for what it does not know, reported as 0 here.
  facts.processors = processors > 0 ? static_cast<unsigned>(processors) : 0;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0) {
    // Widened before multiplying, so a 32-bit long cannot overflow.
    facts.memoryBytes = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  }
  return facts;
}

}  // namespace platform::system
