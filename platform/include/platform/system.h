#pragma once
// Facts about the machine that the engine writes into its log when it starts.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::system {

struct Facts {
  std::string systemName;    // the kernel's name, "Linux"
  std::string release;       // the kernel release, "6.1.0-18-amd64"
  std::string machine;       // the hardware name, "x86_64"
  unsigned processors = 0;   // processors online
  uint64_t memoryBytes = 0;  // physical memory
};

// Nothing when the kernel does not say what it is.
std::optional<Facts> GetFacts();

}  // namespace platform::system
