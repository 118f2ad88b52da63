#pragma once
// What a project hands every write task.
#include <cstdint>

namespace Projects {

struct WriteTaskParams {
  static constexpr int32_t kNextWritableAddress = -1;
  static constexpr uint32_t kNoLimit = 0xFFFFFFFF;

  bool testWrite = false;
  bool finalize = false;  // close the disc: no later session
  bool underrunProtection = false;
  bool performOPC = false;
  uint32_t writeSpeed = 0;  // KB/s: the recorder's write speed when the tasks were built
  int32_t startAddress = kNextWritableAddress;
  // The task closes its track or session and gives the recorder back its read state.
  bool close = true;
  uint32_t endAddressLimit = kNoLimit;
};

}  // namespace Projects
